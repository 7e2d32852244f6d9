#pragma once

#include "Post/KTAuthoredItem.h"

#include <QJsonValue>
#include <QString>
#include <memory>

// One comment under a post, or a reply to another commenter, as the post page lists it.
// Built once from the server's dictionary: ids and flags as text, the like count folded to
// ten-thousands, the time as an absolute date. A null QString is an absent field.
class KTCommentTableItem : public KTAuthoredItem {
public:
    // Never fails: a missing value gives the text its "%@" form gives.
    static std::shared_ptr<KTCommentTableItem> detailModelWithDict(const QJsonValue& dict);

    // "yyyy-MM-dd HH:mm" in the phone's time zone, from the Unix time text.
    void setAddTime(const QString& unixTimeText);
    void setLikeCount(const QString& count);
    const QString& commentID() const { return m_commentID; }
    void setCommentID(const QString& v) { m_commentID = v; }
    const QString& userSex() const { return m_userSex; }
    void setUserSex(const QString& v) { m_userSex = v; }
    const QString& userlocation() const { return m_userlocation; }
    void setUserlocation(const QString& v) { m_userlocation = v; }
    // The commenter this comment answers.
    const QString& toNickname() const { return m_toNickname; }
    void setToNickname(const QString& v) { m_toNickname = v; }
    const QString& toUserID() const { return m_toUserID; }
    void setToUserID(const QString& v) { m_toUserID = v; }
    const QString& toRegion() const { return m_toRegion; }
    void setToRegion(const QString& v) { m_toRegion = v; }
    const QString& toSex() const { return m_toSex; }
    void setToSex(const QString& v) { m_toSex = v; }
    const QString& toAvatar() const { return m_toAvatar; }
    void setToAvatar(const QString& v) { m_toAvatar = v; }

    // A reply names whom it answers: both the nickname and the id differ from "" (a
    // missing key, read as "(null)", counts as named).
    bool isReply() const;
    // What the cell shows: "回复<nickname>:<content>" for a reply, else the content.
    QString shownText() const;

private:
    QString m_commentID;
    QString m_userSex;
    QString m_userlocation;
    QString m_toNickname;
    QString m_toUserID;
    QString m_toRegion;
    QString m_toSex;
    QString m_toAvatar;
};

using KTCommentTableItemPtr = std::shared_ptr<KTCommentTableItem>;
