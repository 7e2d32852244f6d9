#pragma once

#include <QJsonValue>
#include <QString>
#include <memory>

// One comment written on one of the signed-in user's posts, as the new-comment notices list
// it. Every value is the reply's "%@" text ("(null)" for a missing key).
class KTNewMessageItem {
public:
    static std::shared_ptr<KTNewMessageItem> detailModelWithDict(const QJsonValue& dict);

    const QString& headerUrl() const { return m_headerUrl; }
    void setHeaderUrl(const QString& v) { m_headerUrl = v; }
    const QString& nickName() const { return m_nickName; }
    void setNickName(const QString& v) { m_nickName = v; }
    const QString& postID() const { return m_postID; }
    void setPostID(const QString& v) { m_postID = v; }
    // The commented post's picture; fewer than 10 characters: the post has none.
    const QString& contentUrl() const { return m_contentUrl; }
    void setContentUrl(const QString& v) { m_contentUrl = v; }
    const QString& contentText() const { return m_contentText; }
    void setContentText(const QString& v) { m_contentText = v; }
    const QString& commentText() const { return m_commentText; }
    void setCommentText(const QString& v) { m_commentText = v; }
    // "yyyy-MM-dd HH:mm" in the device's time zone, from Unix seconds as text.
    const QString& addTime() const { return m_addTime; }
    void setAddTime(const QString& unixTimeText);
    const QString& userId() const { return m_userId; }
    void setUserId(const QString& v) { m_userId = v; }

private:
    QString m_headerUrl;
    QString m_nickName;
    QString m_postID;
    QString m_contentUrl;
    QString m_contentText;
    QString m_commentText;
    QString m_addTime;
    QString m_userId;
};

using KTNewMessageItemPtr = std::shared_ptr<KTNewMessageItem>;
