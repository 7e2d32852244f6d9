/*
 * Turns stored and newly arrived messages into the rows the conversation screen shows, with a time
 * row wherever the gap to the last one is long enough. The loading and formatting jobs go through
 * appendRows(), which moves one running time reference and asks modelFor() for the message's row;
 * they hand back a Page for the screen to apply. The jobs share the message list and the
 * reference, so they have to run one at a time in the order they were queued.
 */
#include "ChatMessageFormatter.h"

#include "Common/KTChatMessgeExt.h"
#include "PrivateChat/Common/NSDate+Category.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatTextBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/MessageModelManager.h"
#include "kit/core/Log.h"

#include <cstdlib>

namespace {

// Messages further than this from the reference get a time row of their own.
constexpr qint64 kTimeRowGapMs = 60'000;

QDateTime dateOf(const kit::MessagePtr& message)
{
    return NSDateCategory::dateWithTimeIntervalInMilliSecondSince1970(double(message->timestamp()));
}

}  // namespace

ChatMessageFormatter::Page ChatMessageFormatter::result(QList<kit::MessagePtr> loaded, ChatRows rows) const
{
    // QList is implicitly shared, so the page gets a snapshot of the list without copying its
    // elements, and a later job's change to m_messages does not show in it.
    return Page{std::move(loaded), m_messages, std::move(rows), m_tagDateMs};
}

ChatMessageFormatter::Page ChatMessageFormatter::loadPage(const kit::ConversationPtr& conversation,
                                                          qint64 beforeMs, int count,
                                                          const ChatIdentity& identity)
{
    const QList<kit::MessagePtr> loaded =
        conversation ? conversation->loadNumbersOfMessages(count, beforeMs) : QList<kit::MessagePtr>();
    if (loaded.isEmpty())
        return result({}, {});
    m_messages = loaded;
    ChatRows rows = formatMessages(loaded, identity);
    return result(loaded, rows);
}

ChatMessageFormatter::Page ChatMessageFormatter::loadOlderPage(const kit::ConversationPtr& conversation,
                                                               int count, const ChatIdentity& identity)
{
    // The older messages are formatted as if nothing came before them. Compared with the newest
    // time row instead, a page lying within a minute of it would start without a time.
    clearTagDate();
    if (m_messages.isEmpty() || !conversation)
        return result({}, {});
    // The list is kept oldest first, so its first message's timestamp is where the older page has
    // to end.
    const QList<kit::MessagePtr> loaded =
        conversation->loadNumbersOfMessages(count, m_messages.first()->timestamp());
    if (loaded.isEmpty())
        return result({}, {});
    ChatRows rows = formatMessages(loaded, identity);
    // The older page goes in front, which keeps first() the oldest message and so the starting
    // point of the next older page.
    m_messages = loaded + m_messages;
    // The next added message is compared with the newest one listed.
    m_tagDateMs = dateOf(m_messages.last()).toMSecsSinceEpoch();
    return result(loaded, rows);
}

ChatMessageFormatter::Page ChatMessageFormatter::addMessages(const QList<kit::MessagePtr>& messages,
                                                             const ChatIdentity& identity)
{
    Page page;
    for (const kit::MessagePtr& message : messages) {
        if (!message)
            continue;
        KT_LOG_PRIVATE(QStringLiteral("from %1 to %2").arg(message->from(), message->to()));
        appendRows(message, identity, page.rows);
        m_messages.append(message);
        page.loaded.append(message);
    }
    page.tagDate = m_tagDateMs;
    return page;
}

ChatMessageFormatter::Page ChatMessageFormatter::reformat(const ChatIdentity& identity)
{
    // Without this the first message would be compared with the last time row of the previous
    // pass, and a conversation shorter than a minute would lose its only time row.
    clearTagDate();
    ChatRows rows = formatMessages(m_messages, identity);
    return result(m_messages, rows);
}

void ChatMessageFormatter::removeMessage(const QString& messageId)
{
    // Only the queue's list changes here: the reference stays, and the rows are the screen's to
    // take out.
    m_messages.removeIf([&messageId](const kit::MessagePtr& m) { return m->messageId() == messageId; });
}

void ChatMessageFormatter::clear()
{
    m_messages.clear();
    clearTagDate();
}

ChatRows ChatMessageFormatter::formatMessages(const QList<kit::MessagePtr>& messages,
                                              const ChatIdentity& identity)
{
    ChatRows rows;
    for (const kit::MessagePtr& message : messages)
        appendRows(message, identity, rows);
    return rows;
}

// The gap is measured from the last time row, not from the previous message, because the reference
// moves only when a row is added. With a time row at 12:00:00, a message at 12:00:40 shares it,
// while one at 12:01:20 is 80 seconds away and gets its own, though it follows its predecessor by
// 40.
void ChatMessageFormatter::appendRows(const kit::MessagePtr& message, const ChatIdentity& identity,
                                      ChatRows& rows)
{
    if (!message)
        return;
    const QDateTime date = dateOf(message);
    const qint64 ms = date.toMSecsSinceEpoch();
    // Exactly a minute either way still shares the row.
    if (std::llabs(ms - m_tagDateMs) > kTimeRowGapMs) {
        rows.append(ChatRow::timeRow(NSDateCategory::formattedTime(date)));
        m_tagDateMs = ms;
    }
    if (MessageModelPtr model = modelFor(message, identity))
        rows.append(ChatRow::messageRow(model));
}

MessageModelPtr ChatMessageFormatter::modelFor(const kit::MessagePtr& message, const ChatIdentity& identity)
{
    MessageModelPtr model = MessageModelManager::modelWithMessage(message);
    if (!model || !model->message)
        return nullptr;
    if (model->username == identity.ownId) {
        model->nickName = identity.ownNickname;
        model->headImageURL = QUrl(identity.ownAvatar);
    } else if (identity.knowsPeer) {
        // Only a null nickname falls back to the user name; an empty one that is not null is shown
        // as it is. When the peer is not known, the names MessageModelManager gave the model stay.
        model->nickName = identity.peerNickname.isNull() ? model->username : identity.peerNickname;
        model->headImageURL = QUrl(identity.peerAvatar);
    }
    // This has to come before the measuring below, or the bubble would be sized for the empty text
    // instead of the notice.
    if (model->content.isEmpty() && model->type == qint64(kit::MessageBodyType::Text)) {
        const QString notice = KTChatMessgeExt::relationLine(*message, identity.ownId);
        if (!notice.isEmpty())
            model->content = notice;
    }
    // Measured here, on the queue: the GUI thread only reads the size when it lays the row out.
    if (model->type == qint64(kit::MessageBodyType::Text))
        model->textSize = EMChatTextBubbleView::textSize(model->content);
    return model;
}

// Example: a page of time 10:00, a, time 10:05, b joined to time 10:05, c, d drops the list's own
// 10:05, giving six rows and the answer 2. Times are compared by their text, searching from the
// page's end, where the match is likeliest.
int ChatMessageFormatter::joinOlderPage(ChatRows& rows, const ChatRows& page)
{
    if (!rows.isEmpty() && rows.first().isTime()) {
        for (auto it = page.crbegin(); it != page.crend(); ++it) {
            if (it->isTime() && it->time == rows.first().time) {
                rows.removeFirst();
                break;
            }
        }
    }
    const int kept = int(rows.size());
    rows = page + rows;
    return kept;
}
