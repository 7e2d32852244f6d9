#pragma once

#include "PrivateChat/BaseClass/KTBaseModel.h"

#include <QJsonObject>
#include <QList>

// Turns an account-server reply into the records of a people list.
class KTBaseParser {
public:
    virtual ~KTBaseParser() = default;
    // The records of the reply's "userlist", in reply order; empty when it has none.
    virtual QList<KTBaseModelPtr> dataParserFormDic(const QJsonObject& dic) const
    {
        Q_UNUSED(dic);
        return {};
    }
    // The system accounts of a reply (the following list's only).
    virtual QList<KTBaseModelPtr> dataSystemForDic(const QJsonObject& dic) const
    {
        Q_UNUSED(dic);
        return {};
    }

protected:
    // The dictionaries of the reply's list under `key`; anything else in it is skipped.
    static QList<QJsonObject> entries(const QJsonObject& dic, const QString& key);
    // An entry's text and integer fields as the records keep them.
    static QString text(const QJsonObject& entry, const char* key)
    {
        return KTBaseModel::text(entry.value(QLatin1String(key)));
    }
    static int integer(const QJsonObject& entry, const char* key)
    {
        return KTBaseModel::integer(entry.value(QLatin1String(key)));
    }
};
