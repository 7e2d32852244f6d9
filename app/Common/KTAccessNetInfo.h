#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

// The session: what the hotspot authorisation and the log-in learnt about the phone,
// the hotspot channel and the user. Eighteen text properties survive restarts: sixteen
// in the user defaults, and the two secrets (access token, messaging password) in the
// credential store, loaded once at start and kept in memory. A missing value reads as
// a null QString (the platform's nil).
class KTAccessNetInfo : public QObject {
    Q_OBJECT
public:
    static KTAccessNetInfo& shareKTAccessNetInfo();

    // Reads the two secrets from the credential store once, before anything needs the
    // token (start-up waits for `done`). A value set meanwhile wins over the stored one.
    void loadSecrets(std::function<void()> done = {});
    bool secretsLoaded() const { return m_secretsLoaded; }

    QString chan_id() const;
    void setChan_id(const QString& value);
    QString router_mac() const;
    void setRouter_mac(const QString& value);
    QString access_token() const;
    void setAccess_token(const QString& value);
    QString channel_expires() const;
    void setChannel_expires(const QString& value);
    QString channel_online() const;
    void setChannel_online(const QString& value);
    QString username() const;
    void setUsername(const QString& value);
    QString nickname() const;
    void setNickname(const QString& value);
    QString online_expires() const;
    void setOnline_expires(const QString& value);
    QString channel_type() const;
    void setChannel_type(const QString& value);
    QString channel_expires_date() const;
    void setChannel_expires_date(const QString& value);
    QString imcloudid() const;
    void setImcloudid(const QString& value);
    QString imcloudpwd() const;
    void setImcloudpwd(const QString& value);
    QString avatar() const;
    void setAvatar(const QString& value);
    QString sex() const;
    void setSex(const QString& value);
    QString birthday() const;
    void setBirthday(const QString& value);
    QString uuid() const;
    void setUuid(const QString& value);
    QString networkIPAddress() const;
    void setNetworkIPAddress(const QString& value);
    QString mobileMac() const;
    void setMobileMac(const QString& value);

    // Memory only.
    QString sessionid() const { return m_sessionid; }
    void setSessionid(const QString& value) { m_sessionid = value; }
    bool isInUserLogin() const { return m_isInUserLogin; }
    void setIsInUserLogin(bool value) { m_isInUserLogin = value; }

    // Tests: drops the instance, as a process end would; the next call builds a new one.
    static void resetShared();

    enum class Field {
        chan_id,
        router_mac,
        access_token,
        channel_expires,
        channel_online,
        username,
        nickname,
        online_expires,
        channel_type,
        channel_expires_date,
        imcloudid,
        imcloudpwd,
        avatar,
        sex,
        birthday,
        uuid,
        networkIPAddress,
        mobileMac
    };
    static QString defaultsKey(Field field);
    // One field by its enum, under the same rule as its setter.
    void setField(Field field, const QString& value) { set(field, value); }

private:
    KTAccessNetInfo();
    void writeFirstRunValues();
    QString get(Field field) const;
    void set(Field field, const QString& value);
    void storeSecret(const QString& key, const QString& value);

    QHash<QString, QString> m_secrets;  // defaults key -> value, for the two secrets
    QHash<QString, bool> m_setBeforeLoad;
    bool m_secretsLoaded = false;
    QString m_sessionid;
    bool m_isInUserLogin = false;
};
