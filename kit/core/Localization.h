#pragma once

#include <QHash>
#include <QString>

// Localised texts, looked up as the platform looks them up in the main bundle's
// strings tables. The main table ("Localizable") is keyed by the Chinese text itself.
namespace kit {

// The text for key in table ("" = the main table). With no entry, the default value
// when it is not empty, else the key itself.
QString localized(const QString& key, const QString& defaultValue = {}, const QString& table = {});

class Localization {
public:
    // Replaces a table's entries (key → text). "" names the main table.
    static void setTable(const QString& table, const QHash<QString, QString>& entries);
    // Forgets every table (tests).
    static void clear();
    // Qt's own texts (its file dialog, its standard buttons) in `language` ("zh_CN"), from
    // the translations Qt installs: only its base module's, which holds those dialogs.
    // False, and Qt stays in English, when none is installed for the language. Replaces
    // what an earlier call loaded.
    static bool loadQtTranslations(const QString& language);
};

}  // namespace kit
