#pragma once

#include <QString>
#include <QStringList>

// What the system fixes at build time (server base URLs, signing constants, client
// credentials, messaging/object-store/payment identifiers, fixed device values),
// read once from config/app.ini, or from the file named by KT_CONFIG. A key the file
// does not set keeps its built-in default, which is the same value the shipped file
// carries. Secret values are registered with the log's redaction when read.
namespace kit {

class Settings {
public:
    // The value of a constant, named as the system names it ("kKTAppAPIMsQuorin").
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
