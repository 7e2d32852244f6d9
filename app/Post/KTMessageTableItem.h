#pragma once

#include "Post/KTAuthoredItem.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <memory>
#include <optional>

// One post as the community server lists it, turned into display-ready text once when
// it is built: ids and flags as text, counts folded to ten-thousands, the post time as
// a relative text. Shared by the board, the post page, the topic pages and a user's
// posts page. A null QString is an absent field.
class KTMessageTableItem : public KTAuthoredItem {
public:
    KTMessageTableItem() = default;
    virtual ~KTMessageTableItem() = default;

    // Always builds a KTMessageTableItem; never fails (a missing or odd value gives
    // the text that the value's "%@" form gives).
    static std::shared_ptr<KTMessageTableItem> detailModelWithDict(const QJsonValue& dict);

    // The relative post time ("刚刚", "5分钟前", "3小时前", "2天前", "MM-dd"), computed
    // from the Unix time text on the clock's current time; the raw time is not kept.
    void setAddTime(const QString& unixTimeText);

    // Counts: the text as the cell shows it ("1万＋" from 10000 on), and beside it the
    // leading integer of the text last given, which a like or favourite changes.
    const QString& commentCount() const { return m_commentCount; }
    void setCommentCount(const QString& count);
    qint64 commentCountValue() const { return m_commentCountValue; }
    void setLikeCount(const QString& count);
    const QString& collectcount() const { return m_collectcount; }
    void setCollectcount(const QString& count);
    qint64 collectcountValue() const { return m_collectcountValue; }

    const QString& url() const { return m_url; }
    void setUrl(const QString& v) { m_url = v; }
    bool isTop() const { return m_isTop; }
    void setIsTop(bool v) { m_isTop = v; }
    // "99": favourited by the user, as isLike() "99" is liked; "1": not yet.
    const QString& isCollect() const { return m_isCollect; }
    void setIsCollect(const QString& v) { m_isCollect = v; }
    const QString& postID() const { return m_postID; }
    void setPostID(const QString& v) { m_postID = v; }
    const QString& topicID() const { return m_topicID; }
    void setTopicID(const QString& v) { m_topicID = v; }

    // The photos, each {"filepath", "width", "height"}; absent unless the reply held a list.
    const std::optional<QJsonArray>& attachment() const { return m_attachment; }
    void setAttachment(const std::optional<QJsonArray>& v) { m_attachment = v; }
    int attachmentCount() const { return m_attachment ? int(m_attachment->size()) : 0; }

    const QString& sex() const { return m_sex; }
    void setSex(const QString& v) { m_sex = v; }
    const QString& age() const { return m_age; }
    void setAge(const QString& v) { m_age = v; }
    const QString& extend() const { return m_extend; }
    void setExtend(const QString& v) { m_extend = v; }
    const QString& showTemplateURL() const { return m_showTemplateURL; }
    void setShowTemplateURL(const QString& v) { m_showTemplateURL = v; }
    // "-1" own post, "0" none, "1" following, "2" followed by, "3" both; the follow
    // action rewrites it, while followStatus keeps what the server sent.
    const QString& attentionStatus() const { return m_attentionStatus; }
    void setAttentionStatus(const QString& v) { m_attentionStatus = v; }
    const QString& comefrom() const { return m_comefrom; }
    void setComefrom(const QString& v) { m_comefrom = v; }
    bool isShowTotalText() const { return m_isShowTotalText; }
    void setIsShowTotalText(bool v) { m_isShowTotalText = v; }

    // The post time as "yyyy-MM-dd HH:mm", for the whole-text presentation.
    const QString& commentAddTime() const { return m_commentAddTime; }
    void setCommentAddTime(const QString& unixTimeText);

    // Two or more characters make the record an app-promotion row.
    const QString& iosAdvertURL() const { return m_iosAdvertURL; }
    void setIosAdvertURL(const QString& v) { m_iosAdvertURL = v; }
    const QString& followStatus() const { return m_followStatus; }
    void setFollowStatus(const QString& v) { m_followStatus = v; }

    // Same class, same post and same relative time (the hottest list skips a post it holds).
    bool isEqual(const KTMessageTableItem* other) const;
    size_t hash() const;

    // The rules the setters apply, for callers that need them without a record.
    static QString relativeTime(const QString& unixTimeText);
    static QString absoluteTime(const QString& unixTimeText);
    static QString foldedCount(const QString& count);

protected:
    // Reads what every list's post carries (the author's name and picture, the text, time,
    // counts, flags, ids, photos, template and topic); the board's reader adds the pin, the
    // author row, the promotion link and the relation.
    void readPostKeys(const QJsonObject& dict);

private:
    QString m_commentCount;
    QString m_collectcount;
    QString m_url;
    bool m_isTop = false;
    QString m_isCollect;
    QString m_postID;
    QString m_topicID;
    std::optional<QJsonArray> m_attachment;
    QString m_sex;
    QString m_age;
    QString m_extend;
    QString m_showTemplateURL;
    QString m_attentionStatus;
    QString m_comefrom;
    bool m_isShowTotalText = false;
    QString m_commentAddTime;
    QString m_iosAdvertURL;
    QString m_followStatus;
    qint64 m_commentCountValue = 0;
    qint64 m_collectcountValue = 0;
};

using KTMessageTableItemPtr = std::shared_ptr<KTMessageTableItem>;
