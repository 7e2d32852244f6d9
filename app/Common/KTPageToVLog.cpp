/*
 * Translates page names into log tags through one fixed table, which is built anew on each call.
 * Both lookups match the whole name, case included, and differ only in what a miss gives.
 */
#include "KTPageToVLog.h"

QHash<QString, QString> KTPageToVLog::pageToVlog()
{
    return {
        {"KTMessageBoard", "ChatNewestFragment"},
        {"KTMessageBoard2", "ChatHotestFragment"},
        {"KTUserComment", "MessageDetailActivity"},
        {"KTReleaseMessage", "PostHotActivity"},
        {"KTSelectHotTopic", "PoshHotSelectTopicActivity"},
        {"KTUserReleaseMessage", "ChatHistoryActivity"},
        {"KTUserTopic", "TopicAllFragment"},
        {"KTUserTopic2", "TopicMyFragment"},
        {"KTTopicDetail", "TopicDetailActivity"},
        {"KTTopicIntroduce", "ViewTopicActivity"},
        {"KTUserJoinTopic", "TopicJoinActivity"},
        {"ChatListViewController", "OVChatListFragment"},
        {"ContactsViewController", "FollowListFragment"},
        {"ChatViewController", "OVChatActivity"},
        {"KTNearbyViewController", "NearByActivity"},
        {"KTUserCenter", "MyselfFragment"},
        {"KTMyCollection", "ChatCollectActivity"},
        {"KTMyTopicViewController", "TopicMyAcitivity"},
        {"KTGetPackage", "SurfComboActivity"},
        {"KTSettingViewController", "SettingsActivity"},
    };
}

QString KTPageToVLog::vlogWithPage(const QString& page)
{
    // QHash::value gives a null QString for an absent key, and tagOrPage relies on that.
    return pageToVlog().value(page);
}

QString KTPageToVLog::tagOrPage(const QString& page)
{
    const QString tag = vlogWithPage(page);
    // "KTUserCenter" gives "MyselfFragment", while a name outside the table comes back unchanged.
    // Only null counts as a miss, not an empty tag.
    return tag.isNull() ? page : tag;
}
