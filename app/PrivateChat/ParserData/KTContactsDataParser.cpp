/*
 * Turns one reply into two separate lists of models, one from "userlist" and one from
 * "systemlist"; the two methods share no state, so each can be called alone, and the records keep
 * the order entries() yields.
 */
#include "PrivateChat/ParserData/KTContactsDataParser.h"

#include "PrivateChat/SubClass/KTConstactsSystemModel.h"
#include "PrivateChat/SubClass/KTContactsModel.h"

QList<KTBaseModelPtr> KTContactsDataParser::dataParserFormDic(const QJsonObject& dic) const
{
    QList<KTBaseModelPtr> records;
    for (const QJsonObject& e : entries(dic, QStringLiteral("userlist")))
        records << std::make_shared<KTContactsModel>(e);
    return records;
}

QList<KTBaseModelPtr> KTContactsDataParser::dataSystemForDic(const QJsonObject& dic) const
{
    QList<KTBaseModelPtr> records;
    for (const QJsonObject& e : entries(dic, QStringLiteral("systemlist")))
        records << std::make_shared<KTConstactsSystemModel>(e);
    return records;
}
