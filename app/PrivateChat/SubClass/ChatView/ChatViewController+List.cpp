/*
 * Keeps the table's rows in step with the conversation. Loading, adding and reloading follow one
 * path: the identity is read on the GUI thread, the formatter works on the message queue, and the
 * result is applied back here to m_dataSource, followed by a table reload. The table callbacks
 * only read m_dataSource, in which time rows and message rows are mixed, so a row index is not a
 * message index. Clearing has to reach both the screen's lists and the formatter's own copy.
 */
#include "ChatViewController.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTChatMessgeExt.h"
#include "Common/UIViewController+HUD.h"
#include "External/EMAlertView/EMAlertView.h"
#include "MessageView/ChatCell/EMChatTimeCell.h"
#include "MessageView/ChatCell/EMChatViewCell.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Label.h"

// The message list: pages read and formatted on the queue, applied here in queue order.

ChatIdentity ChatViewController::identity() const
{
    const auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    ChatIdentity id;
    id.ownId = session.imcloudid();
    id.ownNickname = session.nickname();
    id.ownAvatar = session.avatar();
    // The delegate wins over what the opener handed over. With neither, knowsPeer stays false and
    // the formatter leaves the peer's names as the model has them. A null nickname from the
    // delegate ends up as the user name.
    if (ChatViewControllerDelegate* delegate = m_delelgate.get()) {
        id.knowsPeer = true;
        id.peerNickname = delegate->nickNameWithChatter(m_chatter);
        id.peerAvatar = delegate->avatarWithChatter(m_chatter);
    } else if (m_messageExt && m_messageExt->contains(CHAT_TO_NICKNAME)) {
        // Opened from a person's page: the nickname and picture the page handed over, so
        // the peer looks as they do everywhere else.
        id.knowsPeer = true;
        id.peerNickname = m_messageExt->value(CHAT_TO_NICKNAME).toString();
        id.peerAvatar = m_messageExt->value(CHAT_TO_AVATAR).toString();
    }
    return id;
}

void ChatViewController::loadMoreMessagesFrom(qint64 timestamp, qint64 count, bool append)
{
    if (!m_messageQueue)
        return;
    // The job captures these copies instead of the screen, so it touches no member while it runs
    // off the GUI thread.
    auto formatter = m_formatter;
    auto conversation = m_conversation;
    const ChatIdentity id = identity();
    // Bounds the count before it is narrowed to int: -5 becomes 0 and 3,000,000 becomes 1,000,000.
    const int pageCount = int(std::clamp<qint64>(count, 0, 1'000'000));
    m_messageQueue->run(
        [formatter, conversation, id, timestamp, pageCount, append] {
            // An older page starts from the formatter's oldest message, so the timestamp counts
            // only when the list is replaced.
            return append ? formatter->loadOlderPage(conversation, pageCount, id)
                          : formatter->loadPage(conversation, timestamp, pageCount, id);
        },
        this, [this, append](const ChatMessageFormatter::Page& page) { applyPage(page, append); });
}

void ChatViewController::applyPage(const ChatMessageFormatter::Page& page, bool append)
{
    // Returning here keeps the rows and the scroll position when there is nothing older to load.
    if (page.loaded.isEmpty())
        return;
    m_messages = page.messages;
    m_chatTagDate = page.tagDate;
    int kept = 0;
    if (append)
        kept = ChatMessageFormatter::joinOlderPage(m_dataSource, page.rows);
    else
        m_dataSource = page.rows;
    kit::TableView* table = tableView();
    table->reloadData();
    // The last row of the new page, counted from the end because joining may have dropped a time
    // row. Four page rows joined to three listed ones, one of them dropped, make 6 rows with 2
    // kept, so row 3 is scrolled to the top. For a replaced list nothing is kept, and it is the
    // last row of all.
    const int row = int(m_dataSource.size()) - kept - 1;
    if (row >= 0)
        table->scrollToRowAtIndexPath({0, row}, kit::TableView::ScrollPositionTop, false);
    for (const kit::MessagePtr& message : page.loaded)
        downloadMessageAttachments(message);
    ackMessages(page.loaded, false);
}

void ChatViewController::addMessage(const kit::MessagePtr& message)
{
    if (!message || !m_messageQueue)
        return;
    auto formatter = m_formatter;
    const ChatIdentity id = identity();
    m_messageQueue->run([formatter, message, id] { return formatter->addMessage(message, id); }, this,
                        [this](const ChatMessageFormatter::Page& page) {
                            m_messages = page.messages;
                            m_chatTagDate = page.tagDate;
                            // The new rows go behind those already listed, without rebuilding
                            // them; one message can bring two rows, its time and itself.
                            m_dataSource += page.rows;
                            kit::TableView* table = tableView();
                            table->reloadData();
                            if (!m_dataSource.isEmpty())
                                table->scrollToRowAtIndexPath({0, int(m_dataSource.size()) - 1},
                                                              kit::TableView::ScrollPositionBottom, true);
                        });
}

void ChatViewController::reloadData()
{
    if (!m_messageQueue)
        return;
    auto formatter = m_formatter;
    // The identity is read again for each reload, so a nickname or avatar changed since the last
    // one reaches the existing rows.
    const ChatIdentity id = identity();
    m_messageQueue->run([formatter, id] { return formatter->reformat(id); }, this,
                        [this](const ChatMessageFormatter::Page& page) {
                            m_messages = page.messages;
                            m_chatTagDate = page.tagDate;
                            m_dataSource = page.rows;
                            tableView()->reloadData();
                            // Visibility is checked when the result arrives, not when the reload
                            // was queued: a screen covered in the meantime must not report its
                            // messages as read.
                            if (!m_isInvisible) {
                                ackMessages(m_messages, false);
                                if (m_conversation)
                                    m_conversation->markAllMessagesAsRead(true);
                            }
                        });
}

void ChatViewController::scrollViewToBottom(bool animated)
{
    kit::TableView* table = tableView();
    const double tableHeight = table->frame().height();
    // The largest offset that still fills the table: content 1200 high in a table of 500 is
    // scrolled to 700. Content that fits is left alone, as the offset would be zero or negative.
    if (table->contentSize().height() > tableHeight)
        table->setContentOffset(QPointF(0, table->contentSize().height() - tableHeight), animated);
}

void ChatViewController::downloadMessageAttachments(const kit::MessagePtr& message)
{
    const kit::MessageBodyPtr body = message ? message->firstBody() : nullptr;
    if (!body)
        return;
    auto* chat = kit::Messaging::sharedInstance().chatManager();
    const auto type = body->messageBodyType();
    if (type == kit::MessageBodyType::Image || type == kit::MessageBodyType::Video) {
        const auto status = body->thumbnailDownloadStatus();
        // Only a failed or pending thumbnail is fetched. Other states return, so loading the same
        // page again does not repeat a fetch that is running or done.
        if (status != kit::DownloadStatus::Failed && status != kit::DownloadStatus::Pending)
            return;
        chat->asyncFetchMessageThumbnail(
            message,
            [this](const kit::MessagePtr& fetched, const kit::OptionalError& error) {
                // A failure only shows a hint and leaves the status to decide on the next load; a
                // success redraws the message's row with its picture.
                if (error)
                    UIViewControllerHUD::showHint(this, QStringLiteral("缩略图获取失败!"));
                else if (fetched)
                    reloadTableViewDataWithMessage(fetched);
            },
            this);
    } else if (type == kit::MessageBodyType::Voice) {
        // A voice message has no thumbnail, so the attachment itself is checked and fetched ahead
        // of playing.
        const auto status = body->attachmentDownloadStatus();
        if (status == kit::DownloadStatus::Failed || status == kit::DownloadStatus::Pending)
            chat->asyncFetchMessage(message, {}, this);
    }
}

// Answers an index into m_dataSource, time rows included: with a time row, A and B listed, B is
// row 2. The index holds only until the rows change, since an older page moves them all down. No
// match is nullopt, as 0 is a valid row.
std::optional<int> ChatViewController::rowOfMessage(const QString& messageId) const
{
    for (int i = 0; i < m_dataSource.size(); ++i) {
        const MessageModelPtr& model = m_dataSource[i].model;
        if (model && model->message && model->messageId() == messageId)
            return i;
    }
    return std::nullopt;
}

void ChatViewController::clearChat()
{
    if (m_conversation)
        m_conversation->removeAllMessages();
    m_messages.clear();
    m_chatTagDate = 0;
    m_dataSource.clear();
    if (m_messageQueue) {
        auto formatter = m_formatter;
        // The formatter's list belongs to the queue's jobs, so it is cleared by a job as well. If
        // it kept its messages, the next reloadData() would bring the removed ones back.
        m_messageQueue->run([formatter] { formatter->clear(); });
    }
    tableView()->reloadData();
}

// Serves two callers: a notification clears without asking, but only for this group, while a call
// with null asks the user first.
void ChatViewController::removeAllMessages(const kit::Notification* notification)
{
    if (m_dataSource.isEmpty()) {
        UIViewControllerHUD::showHint(this, QStringLiteral("消息已经清空"));
        return;
    }
    if (notification) {
        // Only a group's own clearing counts; one-to-one chats ignore it.
        const QString groupId = notification->userInfo.value(QStringLiteral("groupId")).toString();
        if (isChatGroup() && groupId == m_chatter) {
            clearChat();
            UIViewControllerHUD::showHint(this, QStringLiteral("消息已经清空"));
        }
        // A notification ends here whether it matched or not, so one meant for another group never
        // opens the question below.
        return;
    }
    QPointer<ChatViewController> self(this);
    EMAlertView::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("确定删除"),
                                    [self](int buttonIndex, EMAlertView*) {
                                        // Only the confirming button, index 1, clears. The alert
                                        // can outlast the screen, hence the check on self.
                                        if (self && buttonIndex == 1)
                                            self->clearChat();
                                    },
                                    QStringLiteral("取消"), {QStringLiteral("确定")});
}

int ChatViewController::numberOfRowsInSection(kit::TableView*, int)
{
    return int(m_dataSource.size());
}

kit::TableViewCell* ChatViewController::cellForRowAtIndexPath(kit::TableView* table,
                                                              const kit::IndexPath& indexPath)
{
    const ChatRow& row = m_dataSource.at(indexPath.row);
    if (row.isTime()) {
        const QString identifier = QStringLiteral("MessageCellTime");
        // The cast relies on this identifier being used for time cells alone; sharing it with
        // another cell class would break it.
        auto* cell = static_cast<EMChatTimeCell*>(table->dequeueReusableCell(identifier));
        if (!cell)
            cell = new EMChatTimeCell(kit::TableViewCell::StyleDefault, identifier);
        cell->textLabel()->setText(row.time);
        return cell;
    }
    // The identifier comes from the model, so a cell is reused only for messages that yield the
    // same identifier as the one it was built for.
    const QString identifier = EMChatViewBaseCell::cellIdentifierForMessageModel(row.model);
    auto* cell = static_cast<EMChatViewCell*>(table->dequeueReusableCell(identifier));
    if (!cell)
        cell = new EMChatViewCell(row.model, identifier);
    // Set on new and reused cells alike, because a reused cell still shows the message it had
    // before.
    cell->setMessageModel(row.model);
    return cell;
}

double ChatViewController::heightForRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    const ChatRow& row = m_dataSource.at(indexPath.row);
    // The split has to match the one in cellForRowAtIndexPath(): a time row has no model to
    // measure.
    if (row.isTime())
        return EMChatTimeCell::kRowHeight;
    return EMChatViewCell::tableView(table, indexPath, row.model);
}

void ChatViewController::scrollViewDidEndDragging(kit::ScrollView*, bool)
{
    keyBoardHidden();
}
