/*
 * Holds the text fields of a profile and a dictionary of users in memory, behind one shared
 * instance. The setters store what they are given, without checks and without telling anyone of
 * the change.
 */
#pragma once

#include <QString>
#include <QVariantHash>
#include <functional>

namespace kit {
// Declared only, which is enough for the friend line below; the source file that calls instance()
// includes the full template.
template <class T>
class Singleton;
}

// A simpler holder of one chat user's profile. Nothing fills or reads it yet.
class KTUserProfileManager {
public:
    using Completion = std::function<void(bool success, const QString& error)>;

    static KTUserProfileManager& shareDataface();

    QString imcloudid() const { return m_imcloudid; }
    void setImcloudid(const QString& v) { m_imcloudid = v; }
    QString nickname() const { return m_nickname; }
    void setNickname(const QString& v) { m_nickname = v; }
    QString avatar() const { return m_avatar; }
    void setAvatar(const QString& v) { m_avatar = v; }
    QString followStatus() const { return m_followStatus; }
    void setFollowStatus(const QString& v) { m_followStatus = v; }
    QString uuid() const { return m_uuid; }
    void setUuid(const QString& v) { m_uuid = v; }
    QString signname() const { return m_signname; }
    void setSignname(const QString& v) { m_signname = v; }
    QString sex() const { return m_sex; }
    void setSex(const QString& v) { m_sex = v; }
    // Gives the map itself, not a copy: what a caller inserts or removes changes the shared
    // holder.
    QVariantHash& users() { return m_users; }

    // Loads nothing and never calls the completion.
    template <class Buddies>
    void loadUserProfileInBackgroundWithBuddy(const Buddies&, bool, Completion)
    {
    }

private:
    // The constructor is private, so the template needs this to build the instance.
    friend class kit::Singleton<KTUserProfileManager>;
    KTUserProfileManager() = default;
    QString m_imcloudid;
    QString m_nickname;
    QString m_avatar;
    QString m_followStatus;
    QString m_uuid;
    QString m_signname;
    QString m_sex;
    QVariantHash m_users;
};
