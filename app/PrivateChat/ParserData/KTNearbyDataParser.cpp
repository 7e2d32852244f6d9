#include "PrivateChat/ParserData/KTNearbyDataParser.h"

#include "PrivateChat/SubClass/KTNearbyModel.h"

QList<KTBaseModelPtr> KTNearbyDataParser::dataParserFormDic(const QJsonObject& dic) const
{
    QList<KTBaseModelPtr> records;
    for (const QJsonObject& e : entries(dic, QStringLiteral("userlist")))
        records << KTNearbyModel::nearbyModelWithImagePath(
            text(e, "avatar"), text(e, "nickname"), text(e, "sign"), text(e, "uuid"), text(e, "imcloudid"),
            integer(e, "follow_status"), integer(e, "sex"), integer(e, "age"), text(e, "constellation"),
            text(e, "birthday"), text(e, "distance"), e.value(QLatin1String("addtime")));
    return records;
}
