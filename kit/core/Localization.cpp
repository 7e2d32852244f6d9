/*
 * Keeps the app's own texts in memory as tables of key to text, and installs Qt's translation for
 * one language. localized() reads what setTable() stored, and both pass the name through
 * tableName(), so "" and "Localizable" reach the same table. Qt's texts take a separate path,
 * through a translator that clear() does not touch.
 */
#include "kit/core/Localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace kit {

namespace {
const QString kMainTable = QStringLiteral("Localizable");

QHash<QString, QHash<QString, QString>>& tables()
{
    static QHash<QString, QHash<QString, QString>> all;
    return all;
}

QString tableName(const QString& table)
{
    return table.isEmpty() ? kMainTable : table;
}
}  // namespace

QString localized(const QString& key, const QString& defaultValue, const QString& table)
{
    const auto found = tables().constFind(tableName(table));
    if (found != tables().constEnd()) {
        const auto entry = found->constFind(key);
        // An entry with empty text still counts as found and is returned empty.
        if (entry != found->constEnd())
            return entry.value();
    }
    return defaultValue.isEmpty() ? key : defaultValue;
}

void Localization::setTable(const QString& table, const QHash<QString, QString>& entries)
{
    tables().insert(tableName(table), entries);
}

bool Localization::loadQtTranslations(const QString& language)
{
    static QPointer<QTranslator> installed;
    // The earlier translator goes before the new file is looked for, so a failed call leaves none
    // installed. It is a child of the application; the QPointer turns null if the application
    // deletes it first.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    // The file of that language exactly: no fall-back to a neighbouring one.
    const QString file = QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                             .filePath(QStringLiteral("qtbase_%1.qm").arg(language));
    if (language.isEmpty() || !QFileInfo::exists(file))
        return false;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(file) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}

void Localization::clear()
{
    tables().clear();
}

}  // namespace kit
