#include "PrivateChat/ParserData/KTContactsDataParser.h"

#include "PrivateChat/SubClass/KTConstactsSystemModel.h"
#include "PrivateChat/SubClass/KTContactsModel.h"

QList<KTBaseModelPtr> KTContactsDataParser::dataParserFormDic(const QJsonObject& dic) const
{
    QList<KTBaseModelPtr> records;
    for (const QJsonObject& e : entries(dic, QStringLiteral("userlist")))
        records << KTContactsModel::contactsModelWithImagePath(
            text(e, "avatar"), text(e, "nickname"), text(e, "sign"), text(e, "uuid"), text(e, "imcloudid"),
            integer(e, "follow_status"), integer(e, "sex"), integer(e, "age"), text(e, "constellation"));
    return records;
}

QList<KTBaseModelPtr> KTContactsDataParser::dataSystemForDic(const QJsonObject& dic) const
{
    QList<KTBaseModelPtr> records;
    for (const QJsonObject& e : entries(dic, QStringLiteral("systemlist")))
        records << KTConstactsSystemModel::contactsSystemModelWithImagePath(
            text(e, "avatar"), text(e, "nickname"), text(e, "sign"), text(e, "uuid"), text(e, "imcloudid"),
            integer(e, "follow_status"), integer(e, "sex"), integer(e, "age"), text(e, "constellation"),
            text(e, "usertype"));
    return records;
}
