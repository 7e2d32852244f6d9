#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The program's build-time constants, read once from config/app.ini, or from the file
// named by KT_CONFIG. A key the file does not set keeps its built-in default, which
// the program hands over at start (setDefaults); the kit has none of its own. Secret
// values are registered with the log's redaction when read.
namespace kit {

class Settings {
public:
    struct Default {
        QString key;
        QString value;
        bool secret = false;  // never written to the log
    };

    // The program's built-in constants; replaces any handed over before.
    static void setDefaults(QList<Default> defaults);

    // The value of a constant, named as the program names it.
    // "" for a key that is neither built in nor in the file.
    static QString value(const QString& key);

    // Tests: a value that wins over the file and the defaults, until clearOverrides().
    static void override(const QString& key, const QString& value);
    static void clearOverrides();
    // Reads the file again (after KT_CONFIG changed).
    static void reload();

    // The file read: KT_CONFIG, else config/app.ini found beside or above the program;
    // "" when there is none (the built-in defaults then hold).
    static QString configPath();
    static QStringList builtInKeys();
    static bool isSecret(const QString& key);
};

}  // namespace kit
