/*
 * Builds one model per entry of "userlist", each field read by key through text() or integer() and
 * passed by position, so the argument order must match the factory's parameters.
 */
#include "PrivateChat/ParserData/KTDefriendListParser.h"

#include "PrivateChat/SubClass/KTDefriendListModel.h"

QList<KTBaseModelPtr> KTDefriendListParser::dataParserFormDic(const QJsonObject& dic) const
{
    QList<KTBaseModelPtr> records;
    for (const QJsonObject& e : entries(dic, QStringLiteral("userlist")))
        records << KTDefriendListModel::deFriendListWithImagePath(
            text(e, "avatar"), text(e, "nickname"), text(e, "addtime"), text(e, "uuid"), text(e, "imcloudid"),
            integer(e, "sex"), text(e, "sign"), integer(e, "follow_status"));
    return records;
}
