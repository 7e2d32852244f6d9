#pragma once

#include <QString>

// What a post and a comment on it share: who wrote it, the text, when, and its likes. The
// records set the time and the like count by their own rules (a post's time is relative, a
// comment's a date), so those two setters are theirs. A null QString is an absent field.
class KTAuthoredItem {
public:
    const QString& avatorUrl() const { return m_avatorUrl; }
    void setAvatorUrl(const QString& v) { m_avatorUrl = v; }
    const QString& nickName() const { return m_nickName; }
    void setNickName(const QString& v) { m_nickName = v; }
    const QString& content() const { return m_content; }
    void setContent(const QString& v) { m_content = v; }
    // The time as the record's rule wrote it.
    const QString& addTime() const { return m_addTime; }
    // The text the cell shows ("1万＋" from 10000 on), and beside it the leading integer of
    // the text last given, which a like changes.
    const QString& likeCount() const { return m_likeCount; }
    qint64 likeCountValue() const { return m_likeCountValue; }
    // "99": liked by the signed-in user.
    const QString& isLike() const { return m_isLike; }
    void setIsLike(const QString& v) { m_isLike = v; }
    const QString& userID() const { return m_userID; }
    void setUserID(const QString& v) { m_userID = v; }

protected:
    KTAuthoredItem() = default;
    ~KTAuthoredItem() = default;
    KTAuthoredItem(const KTAuthoredItem&) = default;
    KTAuthoredItem& operator=(const KTAuthoredItem&) = default;

    QString m_addTime;
    QString m_likeCount;
    qint64 m_likeCountValue = 0;

private:
    QString m_avatorUrl;
    QString m_nickName;
    QString m_content;
    QString m_isLike;
    QString m_userID;
};
