/*
 * Filters a reply's list down to its objects; a missing key or a non-array value yields none.
 */
#include "PrivateChat/BaseClass/KTBaseParser.h"

#include <QJsonArray>

QList<QJsonObject> KTBaseParser::entries(const QJsonObject& dic, const QString& key)
{
    QList<QJsonObject> out;
    for (const QJsonValue& element : dic.value(key).toArray())
        if (element.isObject())
            out << element.toObject();
    return out;
}
