#include "Common/KTAccountSwitch.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTUtility.h"

namespace KTAccountSwitch {

namespace {

bool anotherUser = false;

// The user defaults that hold what one user saw or wrote.
constexpr const char* kUserBound[] = {
    "kRecordNewMessageHistoryInfo",   // the board's newest first page
    "kRecordHotMessageHistoryInfo",   // the board's hottest first page
    "kRecordMyattentionHistoryInfo",  // the followed topics' first page
    "kKTNearbyListDataDic",           // the people nearby
    "kKTChatMementoKey",              // the chat drafts
};

}  // namespace

QString currentUser()
{
    const KTAccessNetInfo& session = KTAccessNetInfo::shareKTAccessNetInfo();
    const QString username = session.username();
    return username.isEmpty() || username == u"0" ? QString() : session.uuid();
}

void signedIn(const QString& before)
{
    anotherUser = !before.isEmpty() && before != currentUser();
    if (!anotherUser)
        return;
    for (const char* key : kUserBound)
        KTUtility::removeObjectForKey(QString::fromLatin1(key));
}

bool isAnotherUser()
{
    return anotherUser;
}

}  // namespace KTAccountSwitch
