// The reading side of the message extension: what a received (or sent) message's ext
// means for the reader. Kept apart from the sending side, which needs the session and the
// chat manager; reading needs neither. The relation notice's line reads the chat's
// emoticon codes, so it lives with the chat (PrivateChat/Common/KTChatRelationLine.cpp).
#include "Common/KTChatMessgeExt.h"

int KTChatMessgeExt::followStatusAfter(int statusBefore, int followType)
{
    if (followType == FollowTypeFollow && statusBefore == FollowNone)
        return FollowsReceiver;
    if (followType == FollowTypeFollow && statusBefore == FollowedByReceiver)
        return FollowMutual;
    if (followType == FollowTypeUnfollow && statusBefore == FollowsReceiver)
        return FollowNone;
    if (followType == FollowTypeUnfollow && statusBefore == FollowMutual)
        return FollowedByReceiver;
    return statusBefore;
}

int KTChatMessgeExt::followStatusForReader(const QJsonObject& ext, bool sentByReader)
{
    const int status = ext.value(CHAT_FOLLOW_STATUS).toInt();
    if (sentByReader)
        return status;
    if (status == FollowsReceiver)
        return FollowedByReceiver;
    if (status == FollowedByReceiver)
        return FollowsReceiver;
    return status;
}
