/*
 * Maps each entry of "userlist" to a fan model; uuid and imcloudid come before nickname here,
 * unlike in the block list's call, so the argument order can't be copied across.
 */
#include "PrivateChat/ParserData/KTFansListDataParser.h"

#include "PrivateChat/SubClass/KTFansListModel.h"

QList<KTBaseModelPtr> KTFansListDataParser::dataParserFormDic(const QJsonObject& dic) const
{
    QList<KTBaseModelPtr> records;
    for (const QJsonObject& e : entries(dic, QStringLiteral("userlist")))
        records << KTFansListModel::fansListWithimagePath(
            text(e, "avatar"), text(e, "uuid"), text(e, "imcloudid"), text(e, "nickname"), text(e, "sign"),
            integer(e, "sex"), integer(e, "follow_status"));
    return records;
}
