#pragma once

#include "PrivateChat/BaseClass/KTBaseParser.h"

// The block list's reply: one blocked user per element of "userlist".
class KTDefriendListParser : public KTBaseParser {
public:
    QList<KTBaseModelPtr> dataParserFormDic(const QJsonObject& dic) const override;
};
