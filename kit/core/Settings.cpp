#include "kit/core/Settings.h"

#include "kit/core/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

namespace kit {

namespace {

struct BuiltIn {
    const char* key;
    const char* value;
    bool secret;
};

// The same values as config/app.ini. Hosts are the local stand-in servers, so nothing
// the project runs reaches beyond this machine.
constexpr BuiltIn kBuiltIns[] = {
    {"kKTAppAPIMsQuorin", "http://127.0.0.1:18080/kestrum/", false},
    {"kKTAppChatQuorin", "http://127.0.0.1:18081/Interfaces/Appv27/", false},
    {"kKTAppPassportQuorin", "https://127.0.0.1:18443/", false},
    {"kKTAppOrderQuorin", "https://127.0.0.1:18444/api/", false},
    {"kKTAppUpgradeQuorin", "http://127.0.0.1:18082/", false},
    {"kKTFinancingQuorin", "http://127.0.0.1:18083/kestrum/p2p?", false},
    {"kKTSignature1Prefix", "Kt7w3Qp9X", true},
    {"kKTSignature1Suffix", "m4Rz8", true},
    {"kKTApiSecret", "Hs8f2KqL0vN3xT6w", true},
    {"kKTUserAccountClientID", "3f9a6c1e8b2d47f0a5c9e1b7d3f60a28", false},
    {"KKTUserAccountClientSecret", "Z8pQ2vR7mK4tW1xY9nB6cD3fG5hJ0sLa", true},
    {"kKTIMAppKey", "kestrumwifi#hotspotchat01", false},
    {"kKTIMApnsCertName", "apns_olvano_sandbox", false},
    {"kKTObjectStoreAppID", "q3Vx8LmN2pR6tY9wB4cF7hJ1kD5sG0aZ3eU8iO2r", false},
    {"kKTObjectStoreClientKey", "T6yH1nM9bV4cX7zA2sD5fG8hJ3kL0qW6eR9tY4uI", true},
    {"kKTWeiXinPayAppID", "wx3c5e7a9b1d2f4680", false},
    {"kKTWeiXinPaySignPackage", "Sign=WXPay", false},
    {"kKTAliPayAppScheme", "kthotspot", false},
    {"kKTUnionPayMode", "00", false},
    {"kKTImei", "012555001197276", false},
    {"kKTDefaultChanID", "45", false},
    {"kKTReachabilityHost", "127.0.0.1:18080", false},
};

struct State {
    bool loaded = false;
    QString path;
    QHash<QString, QString> file;
    QHash<QString, QString> overrides;
};

State& state()
{
    static State s;
    return s;
}

QString findShippedFile()
{
    // The program runs from build/ (or build/tools/<name>/) inside the source tree,
    // or beside an installed config/ folder.
    QDir dir(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath());
    for (int up = 0; up < 4; ++up) {
        const QString candidate = dir.filePath(QStringLiteral("config/app.ini"));
        if (QFileInfo::exists(candidate))
            return candidate;
        if (!dir.cdUp())
            break;
    }
    return {};
}

// "key = value" lines; "#" and ";" start comments, "[section]" lines are ignored.
// A value may be wrapped in double quotes to keep blanks at its ends.
QHash<QString, QString> readIni(const QString& path)
{
    QHash<QString, QString> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        KT_LOG(QStringLiteral("settings file not readable: ") + path);
        return out;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';') || line.startsWith(u'['))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        out.insert(key, value);
    }
    return out;
}

const BuiltIn* builtIn(const QString& key)
{
    for (const BuiltIn& b : kBuiltIns)
        if (key == QLatin1String(b.key))
            return &b;
    return nullptr;
}

void registerSecrets()
{
    const State& s = state();
    for (const BuiltIn& b : kBuiltIns) {
        if (!b.secret)
            continue;
        Log::addSecret(QString::fromLatin1(b.value));
        const QString key = QString::fromLatin1(b.key);
        if (s.file.contains(key))
            Log::addSecret(s.file.value(key));
        if (s.overrides.contains(key))
            Log::addSecret(s.overrides.value(key));
    }
}

void ensureLoaded()
{
    State& s = state();
    if (s.loaded)
        return;
    s.loaded = true;
    s.path = Settings::configPath();
    s.file = s.path.isEmpty() ? QHash<QString, QString>() : readIni(s.path);
    registerSecrets();
}

}  // namespace

QString Settings::configPath()
{
    const QString env = qEnvironmentVariable("KT_CONFIG");
    return env.isEmpty() ? findShippedFile() : env;
}

QString Settings::value(const QString& key)
{
    ensureLoaded();
    const State& s = state();
    if (auto it = s.overrides.constFind(key); it != s.overrides.constEnd())
        return it.value();
    if (auto it = s.file.constFind(key); it != s.file.constEnd())
        return it.value();
    if (const BuiltIn* b = builtIn(key))
        return QString::fromLatin1(b->value);
    return {};
}

void Settings::override(const QString& key, const QString& value)
{
    ensureLoaded();
    state().overrides.insert(key, value);
    if (isSecret(key))
        Log::addSecret(value);
}

void Settings::clearOverrides()
{
    state().overrides.clear();
}

void Settings::reload()
{
    state().loaded = false;
    ensureLoaded();
}

QStringList Settings::builtInKeys()
{
    QStringList keys;
    for (const BuiltIn& b : kBuiltIns)
        keys << QString::fromLatin1(b.key);
    return keys;
}

bool Settings::isSecret(const QString& key)
{
    const BuiltIn* b = builtIn(key);
    return b && b->secret;
}

}  // namespace kit
