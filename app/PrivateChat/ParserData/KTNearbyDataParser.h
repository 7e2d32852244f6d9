#pragma once

#include "PrivateChat/BaseClass/KTBaseParser.h"

// The nearby reply: one person per element of "userlist".
class KTNearbyDataParser : public KTBaseParser {
public:
    QList<KTBaseModelPtr> dataParserFormDic(const QJsonObject& dic) const override;
};
