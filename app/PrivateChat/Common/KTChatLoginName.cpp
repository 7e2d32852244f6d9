/*
 * Asks afresh on each call and caches nothing; a log-in record, once present, wins even if its
 * username entry is empty.
 */
#include "KTChatLoginName.h"

#include "Common/KTAccessNetInfo.h"
#include "kit/messaging/Messaging.h"

namespace KTChatLoginName {

QString currentUsername()
{
    if (auto* chat = kit::Messaging::sharedInstance().chatManager())
        if (const auto info = chat->loginInfo())
            return info->value(QStringLiteral("username")).toString();
    return KTAccessNetInfo::shareKTAccessNetInfo().imcloudid();
}

}  // namespace KTChatLoginName
