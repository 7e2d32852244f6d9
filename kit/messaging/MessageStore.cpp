#include "kit/messaging/MessageStore.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <limits>

namespace kit {

quint64 newConversationList()
{
    static std::atomic<quint64> lists{0};
    return ++lists;
}

ConversationChanges MessageStore::conversationChangesSince(const ConversationListMark& mark) const
{
    // The count of changes, read before the list: a change written meanwhile makes the
    // mark older than the list, which is read again next time.
    const quint64 now = generation();
    if (mark.list == m_list && mark.version == now)
        return {false, {}, {}, mark};
    return {true, conversationSummaries(), {}, {m_list, now}};
}

QList<MessagePtr> MessageStore::messagesDelivering() const
{
    QList<MessagePtr> delivering;
    for (const ConversationRecord& c : conversations())
        for (const MessagePtr& m : messagesBefore(c.chatter, 0, std::numeric_limits<int>::max()))
            if (m->deliveryState() == MessageDeliveryState::Delivering)
                delivering << m;
    std::stable_sort(delivering.begin(), delivering.end(), [](const MessagePtr& a, const MessagePtr& b) {
        return a->timestamp() < b->timestamp();
    });
    return delivering;
}

void MessageStore::removeOwnFiles(const Message& message) const
{
    if (m_attachmentFolder.isEmpty())
        return;
    // The whole path is resolved: a link anywhere in it (a linked folder inside the
    // attachment folder) could otherwise lead out of it.
    const QString folder = QFileInfo(m_attachmentFolder).canonicalFilePath();
    if (folder.isEmpty())
        return;
    for (const MessageBodyPtr& body : message.messageBodies()) {
        for (const QString& path : {body->localPath(), body->thumbnailLocalPath()}) {
            if (path.isEmpty())
                continue;
            // Only what the library wrote itself: a voice recording or a picked file
            // elsewhere stays where the user keeps it.
            const QFileInfo info(path);
            const QString real = info.canonicalFilePath();
            if (!real.isEmpty() && !info.isSymLink() && real.startsWith(folder + QLatin1Char('/')))
                QFile::remove(real);
        }
    }
}

}  // namespace kit
