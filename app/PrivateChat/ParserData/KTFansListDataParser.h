#pragma once

#include "PrivateChat/BaseClass/KTBaseParser.h"

// The fans reply: one fan per element of "userlist".
class KTFansListDataParser : public KTBaseParser {
public:
    QList<KTBaseModelPtr> dataParserFormDic(const QJsonObject& dic) const override;
};
