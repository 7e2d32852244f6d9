/*
 * Hands each entry of "userlist" whole to the model's constructor, so which keys are read is
 * decided there.
 */
#include "PrivateChat/ParserData/KTNearbyDataParser.h"

#include "PrivateChat/SubClass/KTNearbyModel.h"

QList<KTBaseModelPtr> KTNearbyDataParser::dataParserFormDic(const QJsonObject& dic) const
{
    QList<KTBaseModelPtr> records;
    for (const QJsonObject& e : entries(dic, QStringLiteral("userlist")))
        records << std::make_shared<KTNearbyModel>(e);
    return records;
}
