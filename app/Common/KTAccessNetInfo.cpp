#include "KTAccessNetInfo.h"

#include "KTApp.h"
#include "KTServerValues.h"
#include "KTUtility.h"
#include "kit/core/CredentialStore.h"
#include "kit/core/Log.h"
#include "kit/core/UserDefaults.h"
#include "kit/core/Value.h"

#include <QLoggingCategory>
#include <memory>

// The session's values (phone number, ids, MACs) are personal data: the getters' lines
// stay out of the log unless the user turns this category on
// (QT_LOGGING_RULES="kt.session.debug=true"); secrets stay masked even then.
Q_LOGGING_CATEGORY(ktSession, "kt.session", QtInfoMsg)

namespace {

using Field = KTAccessNetInfo::Field;

// When a set value reaches the store.
enum class Rule {
    NonEmpty,  // a text of length 1 or more
    NotNil,    // every non-null text, "" included
    Mac,       // non-empty and not the all-zero MAC
    PhoneMac,  // a MAC (stored in its bare form) other than the all-zero one
    Always,    // every value; null clears the stored one
};

struct FieldInfo {
    const char* name;
    const char* key;
    Rule rule;
    bool secret;
};

const FieldInfo& info(Field field)
{
    static const FieldInfo table[] = {
        {"chan_id", "kKTAccessNetInfoChanID", Rule::NonEmpty, false},
        {"router_mac", "kKTAccessNetInfoRouterMac", Rule::Mac, false},
        {"access_token", "kKTAccessNetInfoAccessToken", Rule::NotNil, true},
        {"channel_expires", "kKTAccessNetInfoChannelExpires", Rule::NonEmpty, false},
        {"channel_online", "kKTAccessNetInfoChannelOnline", Rule::NonEmpty, false},
        {"username", "kKTAccessNetInfoUserName", Rule::NonEmpty, false},
        {"nickname", "kKTAccessNetInfoNickname", Rule::Always, false},
        {"online_expires", "kKTAccessNetInfoOnlineExpires", Rule::NonEmpty, false},
        {"channel_type", "kKTAccessNetInfoChannel_type", Rule::NonEmpty, false},
        {"channel_expires_date", "kKTAccessNetInfoChannel_expires_date", Rule::NonEmpty, false},
        {"imcloudid", "kKTAccessNetInfoImcloudid", Rule::NonEmpty, false},
        {"imcloudpwd", "kKTAccessNetInfoImcloudpwd", Rule::NonEmpty, true},
        {"avatar", "kKTAccessNetInfoAvatar", Rule::NotNil, false},
        {"sex", "kKTAccessNetInfoSex", Rule::Always, false},
        {"birthday", "kKTAccessNetInfoBirthday", Rule::Always, false},
        {"uuid", "kKTAccessNetInfoUuid", Rule::NonEmpty, false},
        {"networkIPAddress", "kKTAccessNetInfoNetworkIPAddress", Rule::NonEmpty, false},
        {"mobileMac", "kKTAccessNetInfoMobileMac", Rule::PhoneMac, false},
    };
    return table[static_cast<int>(field)];
}

const QString kZeroMac = QStringLiteral("000000000000");

bool accepts(Rule rule, const QString& value)
{
    switch (rule) {
        case Rule::NonEmpty:
            return !value.isEmpty();
        case Rule::NotNil:
            return !value.isNull();
        case Rule::Mac:
            return !value.isEmpty() && value != kZeroMac;
        case Rule::PhoneMac: {
            const QString mac = KTServerValues::mac(value);
            return !mac.isNull() && mac != kZeroMac;
        }
        case Rule::Always:
            return true;
    }
    return false;
}

std::unique_ptr<KTAccessNetInfo>& sharedSession()
{
    static std::unique_ptr<KTAccessNetInfo> shared;
    return shared;
}

}  // namespace

KTAccessNetInfo& KTAccessNetInfo::shareKTAccessNetInfo()
{
    auto& shared = sharedSession();
    if (!shared)
        shared.reset(new KTAccessNetInfo);
    return *shared;
}

KTAccessNetInfo& KTApp::session()
{
    return KTAccessNetInfo::shareKTAccessNetInfo();
}

void KTAccessNetInfo::resetShared()
{
    sharedSession().reset();
}

QString KTAccessNetInfo::defaultsKey(Field field)
{
    return QString::fromLatin1(info(field).key);
}

KTAccessNetInfo::KTAccessNetInfo()
{
    const QJsonValue storedName = KTUtility::getUserDefaults(defaultsKey(Field::username));
    if (kit::textOrEmpty(storedName).isEmpty())
        writeFirstRunValues();
    m_isInUserLogin = false;
}

void KTAccessNetInfo::writeFirstRunValues()
{
    // Logged out, no MAC known, default channel. The user name "0" marks the run done.
    const std::pair<Field, const char*> values[] = {
        {Field::chan_id, "45"},        {Field::router_mac, "000000000000"},
        {Field::access_token, "0"},    {Field::channel_expires, "0"},
        {Field::channel_type, ""},     {Field::channel_expires_date, ""},
        {Field::imcloudid, ""},        {Field::imcloudpwd, ""},
        {Field::avatar, ""},           {Field::sex, "0"},
        {Field::birthday, ""},         {Field::channel_online, "0"},
        {Field::username, "0"},        {Field::nickname, ""},
        {Field::online_expires, ""},   {Field::uuid, "2015101010101010101010"},
        {Field::networkIPAddress, ""}, {Field::mobileMac, "000000000000"},
    };
    // One write of the preferences file for all of them, at the first start.
    kit::UserDefaults::Batch batch;
    for (const auto& [field, value] : values) {
        if (info(field).secret)
            storeSecret(defaultsKey(field), QString::fromLatin1(value));
        else
            KTUtility::setUserDefaults(QString::fromLatin1(value), defaultsKey(field));
    }
}

namespace {

// "0" (logged out, or cleared by a forced new log-in) and "" hold no secret: the store
// keeps no entry for them, and a missing entry reads back as the logged-out value.
bool isPlaceholder(const QString& value)
{
    return value.isEmpty() || value == u"0";
}

QString placeholderOf(Field field)
{
    return field == Field::access_token ? QStringLiteral("0") : QStringLiteral("");
}

}  // namespace

void KTAccessNetInfo::loadSecrets(std::function<void()> done)
{
    const QList<Field> fields = {Field::access_token, Field::imcloudpwd};
    const QStringList keys = {defaultsKey(Field::access_token), defaultsKey(Field::imcloudpwd)};
    kit::CredentialStore::current().load(
        keys, this, [this, fields, done](const kit::CredentialStore::Values& values) {
            for (Field field : fields) {
                const QString key = defaultsKey(field);
                if (m_setBeforeLoad.value(key))
                    continue;
                const QString value = values.value(key, placeholderOf(field));
                m_secrets.insert(key, value);
                kit::Log::addSecret(value);
            }
            m_secretsLoaded = true;
            if (done)
                done();
        });
}

void KTAccessNetInfo::storeSecret(const QString& key, const QString& value)
{
    m_secrets.insert(key, value);
    if (!m_secretsLoaded)
        m_setBeforeLoad.insert(key, true);
    // Writing a placeholder would make a fresh desktop's keyring ask the user to create
    // a keyring for nothing (and hold up start-up while it asks): the entry goes instead.
    if (isPlaceholder(value)) {
        kit::CredentialStore::current().remove(key, this, {});
        return;
    }
    kit::Log::addSecret(value);
    kit::CredentialStore::current().store(key, value, this, {});
}

QString KTAccessNetInfo::get(Field field) const
{
    const FieldInfo& fi = info(field);
    QString value;
    if (fi.secret) {
        value = m_secrets.value(QString::fromLatin1(fi.key));
    } else {
        const QJsonValue stored = KTUtility::getUserDefaults(QString::fromLatin1(fi.key));
        if (!kit::isAbsent(stored))
            value = kit::describe(stored);
        // The phone's MAC goes into requests: whatever else the file holds there, nothing
        // included, is no MAC.
        if (fi.rule == Rule::PhoneMac) {
            const QString mac = KTServerValues::mac(value);
            value = mac.isNull() ? kZeroMac : mac;
        }
    }
    if (ktSession().isDebugEnabled())
        KT_LOG(QStringLiteral("%1 = %2").arg(QString::fromLatin1(fi.name), value.isNull()
                                                                               ? QStringLiteral("(null)")
                                                                           : fi.secret ? QStringLiteral("***")
                                                                                       : value));
    return value;
}

void KTAccessNetInfo::set(Field field, const QString& given)
{
    const FieldInfo& fi = info(field);
    if (!accepts(fi.rule, given))
        return;
    const QString value = fi.rule == Rule::PhoneMac ? KTServerValues::mac(given) : given;
    const QString key = QString::fromLatin1(fi.key);
    if (fi.secret)
        storeSecret(key, value);
    else
        KTUtility::setUserDefaults(value.isNull() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(value),
                                   key);
}

#define KT_SESSION_PROPERTY(name, setter)              \
    QString KTAccessNetInfo::name() const              \
    {                                                  \
        return get(Field::name);                       \
    }                                                  \
    void KTAccessNetInfo::setter(const QString& value) \
    {                                                  \
        set(Field::name, value);                       \
    }

KT_SESSION_PROPERTY(chan_id, setChan_id)
KT_SESSION_PROPERTY(router_mac, setRouter_mac)
KT_SESSION_PROPERTY(access_token, setAccess_token)
KT_SESSION_PROPERTY(channel_expires, setChannel_expires)
KT_SESSION_PROPERTY(channel_online, setChannel_online)
KT_SESSION_PROPERTY(username, setUsername)
KT_SESSION_PROPERTY(nickname, setNickname)
KT_SESSION_PROPERTY(online_expires, setOnline_expires)
KT_SESSION_PROPERTY(channel_type, setChannel_type)
KT_SESSION_PROPERTY(channel_expires_date, setChannel_expires_date)
KT_SESSION_PROPERTY(imcloudid, setImcloudid)
KT_SESSION_PROPERTY(imcloudpwd, setImcloudpwd)
KT_SESSION_PROPERTY(avatar, setAvatar)
KT_SESSION_PROPERTY(sex, setSex)
KT_SESSION_PROPERTY(birthday, setBirthday)
KT_SESSION_PROPERTY(uuid, setUuid)
KT_SESSION_PROPERTY(networkIPAddress, setNetworkIPAddress)
KT_SESSION_PROPERTY(mobileMac, setMobileMac)

#undef KT_SESSION_PROPERTY
