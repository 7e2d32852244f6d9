#pragma once

#include "PrivateChat/BaseClass/KTBaseParser.h"

// The following list's reply: the followed users of "userlist" and the system accounts
// of "systemlist".
class KTContactsDataParser : public KTBaseParser {
public:
    QList<KTBaseModelPtr> dataParserFormDic(const QJsonObject& dic) const override;
    QList<KTBaseModelPtr> dataSystemForDic(const QJsonObject& dic) const override;
};
