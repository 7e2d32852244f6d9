#pragma once

#include <QJsonValue>
#include <QString>
#include <memory>

// A topic's participant as "getTopicJoins" lists them. `attention` is the relation as
// the list shows it (a follow or an unfollow here changes it); `attentionStatus` is the
// relation as loaded, which the relation notice starts from. Relations: "-1" the user,
// "0" none, "1" the user follows them, "2" they follow the user, "3" both.
class KTUserJoinListItem {
public:
    // Every field is the value's "%@" text: a missing key reads "(null)".
    static std::shared_ptr<KTUserJoinListItem> detailModelWithDict(const QJsonValue& dict);

    QString headerUrl;
    QString nameText;
    QString attention;
    QString age;
    QString sex;
    QString userID;
    QString attentionStatus;
};

using KTUserJoinListItemPtr = std::shared_ptr<KTUserJoinListItem>;
