/*
 * Looks up string constants in three layers: overrides first, then the settings file, then the
 * built-in defaults. All of them sit in one process-wide state, and the file is read on the first
 * lookup or override rather than at start. Whether a key is secret is known only from the
 * defaults, so secret values are registered with the log both after a load and when defaults
 * arrive later.
 */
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

struct SettingsState {
    bool loaded = false;
    QList<Settings::Default> defaults;
    QString path;
    QHash<QString, QString> file;
    QHash<QString, QString> overrides;
};

SettingsState& settingsState()
{
    static SettingsState s;
    return s;
}

QString findShippedFile()
{
    // The program runs from build/ (or build/tools/<name>/) inside the source tree,
    // or beside an installed config/ folder.
    QDir dir(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath());
    // Tries the program's folder and up to three parents. From /src/build/tools/x the fourth try
    // is /src/config/app.ini; from /src/build it is the second.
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
        KT_WARN(QStringLiteral("settings file not readable: ") + path);
        // An unreadable file counts as an empty one, so the defaults hold.
        return out;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Comment marks count only at the start of a line: "k = v # note" gives the value "v #
        // note".
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';') || line.startsWith(u'['))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines with no "=" and lines with nothing before it. The first "=" splits the line,
        // so "a = b=c" gives "b=c".
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // The length check leaves a lone quote character as it is; a pair of quotes with nothing
        // between gives an empty value.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        // When a key appears twice, the later line wins.
        out.insert(key, value);
    }
    return out;
}

const Settings::Default* builtIn(const QString& key)
{
    for (const Settings::Default& d : settingsState().defaults)
        if (key == d.key)
            return &d;
    // The pointer returned above points into the defaults list, so it must not be kept across
    // setDefaults().
    return nullptr;
}

void registerSecrets()
{
    const SettingsState& s = settingsState();
    for (const Settings::Default& d : s.defaults) {
        if (!d.secret)
            continue;
        // Every layer's value is registered, not just the one that wins, so a secret hidden by an
        // override is masked too.
        Log::addSecret(d.value);
        const QString& key = d.key;
        if (s.file.contains(key))
            Log::addSecret(s.file.value(key));
        if (s.overrides.contains(key))
            Log::addSecret(s.overrides.value(key));
    }
}

void ensureLoaded()
{
    SettingsState& s = settingsState();
    if (s.loaded)
        return;
    // Set even if the file turns out to be missing or unreadable, so it is not tried again until
    // reload().
    s.loaded = true;
    s.path = Settings::configPath();
    s.file = s.path.isEmpty() ? QHash<QString, QString>() : readIni(s.path);
    registerSecrets();
}

}  // namespace

QString Settings::configPath()
{
    const QString env = qEnvironmentVariable("KT_CONFIG");
    // A path from KT_CONFIG is taken without checking that it exists; there is no fallback to the
    // shipped file.
    return env.isEmpty() ? findShippedFile() : env;
}

QString Settings::value(const QString& key)
{
    ensureLoaded();
    const SettingsState& s = settingsState();
    // Presence decides, not content: a key set to an empty value here or in the file still hides
    // the layers below.
    if (auto it = s.overrides.constFind(key); it != s.overrides.constEnd())
        return it.value();
    if (auto it = s.file.constFind(key); it != s.file.constEnd())
        return it.value();
    if (const Default* d = builtIn(key))
        return d->value;
    return {};
}

void Settings::override(const QString& key, const QString& value)
{
    ensureLoaded();
    settingsState().overrides.insert(key, value);
    // A key not yet among the defaults is not secret at this point; setDefaults() registers its
    // override once the key is declared secret.
    if (isSecret(key))
        Log::addSecret(value);
}

void Settings::setDefaults(QList<Default> defaults)
{
    settingsState().defaults = std::move(defaults);
    // Secrets among the new defaults (and their file values) join the log's redaction.
    if (settingsState().loaded)
        registerSecrets();
}

void Settings::clearOverrides()
{
    settingsState().overrides.clear();
}

void Settings::reload()
{
    // Only the path and the file's values are replaced; overrides and defaults survive.
    settingsState().loaded = false;
    ensureLoaded();
}

QStringList Settings::builtInKeys()
{
    QStringList keys;
    for (const Default& d : settingsState().defaults)
        keys << d.key;
    return keys;
}

bool Settings::isSecret(const QString& key)
{
    const Default* d = builtIn(key);
    return d && d->secret;
}

}  // namespace kit
