#include "kit/core/Localization.h"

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
        if (entry != found->constEnd())
            return entry.value();
    }
    return defaultValue.isEmpty() ? key : defaultValue;
}

void Localization::setTable(const QString& table, const QHash<QString, QString>& entries)
{
    tables().insert(tableName(table), entries);
}

void Localization::clear()
{
    tables().clear();
}

}  // namespace kit
