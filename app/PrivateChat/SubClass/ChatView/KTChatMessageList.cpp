/*
 * Turns stored and newly added messages into table rows by running the formatting on a serial
 * queue and applying each result on the GUI thread. Loading, adding and reformatting take the same
 * route: they copy the shared formatter and the chat identity into a job, and its callback updates
 * m_messages, m_chatTagDate, m_dataSource and the table. Later changes to a single message look
 * its row up again by message id, since indexes shift while jobs are under way. The table has to
 * be set before the first loaded page is applied, because applyPage uses it unchecked. Taps and
 * the long-press menu work on the same rows.
 */
#include "KTChatMessageList.h"

#include "Common/KTViewController.h"
#include "External/EMAlertView/EMAlertView.h"
#include "KTChatScreenHost.h"
#include "MessageView/ChatCell/ChatCellBubble/EMChatAudioBubbleView.h"
#include "MessageView/ChatCell/ChatCellBubble/EMChatImageBubbleView.h"
#include "MessageView/ChatCell/ChatCellBubble/EMChatLocationBubbleView.h"
#include "MessageView/ChatCell/ChatCellBubble/EMChatTextBubbleView.h"
#include "MessageView/ChatCell/ChatCellBubble/EMChatVideoBubbleView.h"
#include "MessageView/ChatCell/EMChatTimeCell.h"
#include "MessageView/ChatCell/EMChatViewCell.h"
#include "MessageView/MessageModelManager.h"
#include "kit/core/NotificationCenter.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/EditMenu.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Label.h"

#include <QSet>

KTChatMessageList::KTChatMessageList(const QString& chatter, bool isGroup,
                                     const kit::ConversationPtr& conversation, KTChatScreenHost* host,
                                     QObject* parent)
    : QObject(parent), m_chatter(chatter), m_isGroup(isGroup), m_conversation(conversation), m_host(host)
{
}

KTChatMessageList::~KTChatMessageList()
{
    // m_table is null if the table was destroyed first; one that is still alive must not go on
    // calling this object as its delegate and data source.
    if (m_table) {
        m_table->setDelegate(nullptr);
        m_table->setDataSource(nullptr);
    }
    // Queued jobs still run; their results go nowhere once the queue is gone.
    m_messageQueue.reset();
    // Made without a parent in showMenuViewController, so it is deleted here; it is null if no
    // menu was ever shown.
    delete m_menuController;
}

void KTChatMessageList::start()
{
    // The queue's existence marks the list as started: before this, loading, adding and reloadData
    // return without effect, while runQueued and markReadAcked do their work at once.
    m_messageQueue = std::make_unique<kit::SerialQueue>(QStringLiteral("chat messages"));
    loadMoreMessagesFrom(kNewestPage, kPageSize, false);
}

void KTChatMessageList::setTable(kit::TableView* table)
{
    m_table = table;
    table->setDelegate(this);
    table->setDataSource(this);
    auto* press = new kit::LongPressGestureRecognizer(this);
    press->setMinimumPressDuration(0.5);
    press->addTarget(this, &KTChatMessageList::handleLongPress);
    kit::addGestureRecognizer(table, press);
}

void KTChatMessageList::loadMoreMessagesFrom(qint64 timestamp, qint64 count, bool append)
{
    if (!m_messageQueue)
        return;
    // The job gets copies of the formatter's shared pointer, the conversation and the identity
    // instead of this, so it can still finish after the list is gone.
    auto formatter = m_formatter;
    auto conversation = m_conversation;
    const ChatIdentity id = m_host->chatIdentity();
    // The count is held within 0 to 1,000,000 before it narrows to int: -5 becomes 0, and
    // 3,000,000,000 becomes 1,000,000 instead of overflowing.
    const int pageCount = int(std::clamp<qint64>(count, 0, 1'000'000));
    m_messageQueue->run(
        [formatter, conversation, id, timestamp, pageCount, append] {
            // With append the timestamp is not passed on: the formatter finds the start of the
            // older page itself when the job runs. Without it, the timestamp says where the page
            // is read.
            return append ? formatter->loadOlderPage(conversation, pageCount, id)
                          : formatter->loadPage(conversation, timestamp, pageCount, id);
        },
        this, [this, append](const ChatMessageFormatter::Page& page) { applyPage(page, append); });
}

void KTChatMessageList::loadOlderPage()
{
    // An empty list has no oldest message to page back from, so no job is queued.
    if (!m_messages.isEmpty())
        loadMoreMessagesFrom(m_messages.first()->timestamp(), kPageSize, true);
}

void KTChatMessageList::applyPage(const ChatMessageFormatter::Page& page, bool append)
{
    // When the read brought nothing, the rows, the scroll position and the tag date stay as they
    // are and pageLoaded is not emitted, so a listener cannot count on the signal to learn that a
    // read has ended.
    if (page.loaded.isEmpty())
        return;
    // page.messages replaces the list whole even for an older page; only the rows are joined to
    // the ones already there.
    m_messages = page.messages;
    m_chatTagDate = page.tagDate;
    int kept = 0;
    if (append)
        kept = ChatMessageFormatter::joinOlderPage(m_dataSource, page.rows);
    else
        m_dataSource = page.rows;
    m_table->reloadData();
    // kept is the number of rows at the end to leave below the target, so this is the last row in
    // front of them: 45 rows with 24 kept give 45 - 24 - 1 = 20. Without append kept is 0 and the
    // target is the newest row. With no row in front the result is -1 and the table does not
    // scroll.
    const int row = int(m_dataSource.size()) - kept - 1;
    if (row >= 0)
        m_table->scrollToRowAtIndexPath({0, row}, kit::TableView::ScrollPositionTop, false);
    // Started once the rows are in place, since a fetched thumbnail finds its row by message id.
    for (const kit::MessagePtr& message : page.loaded)
        downloadMessageAttachments(message);
    emit pageLoaded(page.loaded);
}

void KTChatMessageList::addMessage(const kit::MessagePtr& message)
{
    // addMessages does not look for null entries, so a null message is stopped here.
    if (message)
        addMessages({message});
}

void KTChatMessageList::addMessages(const QList<kit::MessagePtr>& messages)
{
    if (messages.isEmpty() || !m_messageQueue)
        return;
    auto formatter = m_formatter;
    const ChatIdentity id = m_host->chatIdentity();
    m_messageQueue->run([formatter, messages, id] { return formatter->addMessages(messages, id); }, this,
                        [this](const ChatMessageFormatter::Page& page) { appendRows(page); });
}

void KTChatMessageList::appendRows(const ChatMessageFormatter::Page& page)
{
    if (page.loaded.isEmpty())
        return;
    // Only the added messages and their rows arrive here and are joined on, unlike in applyPage,
    // which takes page.messages whole.
    m_messages += page.loaded;
    m_chatTagDate = page.tagDate;
    const int first = int(m_dataSource.size());
    m_dataSource += page.rows;
    // The rows are recorded by now, so without a table only the drawing is left out.
    if (!m_table)
        return;
    // first was taken before the rows were joined on: with 40 rows before and 3 added, it is 40
    // and the paths cover rows 40, 41 and 42.
    QList<kit::IndexPath> added;
    added.reserve(page.rows.size());
    for (int row = first; row < m_dataSource.size(); ++row)
        added << kit::IndexPath{0, row};
    // m_dataSource already holds the new rows, so the row count and the cells the table asks for
    // agree with the inserted paths.
    m_table->insertRowsAtIndexPaths(added);
    m_table->scrollToRowAtIndexPath({0, int(m_dataSource.size()) - 1}, kit::TableView::ScrollPositionBottom,
                                    page.loaded.size() == 1);
}

void KTChatMessageList::reloadData()
{
    if (!m_messageQueue)
        return;
    auto formatter = m_formatter;
    const ChatIdentity id = m_host->chatIdentity();
    // Queued like the adds, so the reformat runs after the messages queued before it, and its
    // result can replace the messages, the tag date and the rows together.
    m_messageQueue->run([formatter, id] { return formatter->reformat(id); }, this,
                        [this](const ChatMessageFormatter::Page& page) {
                            m_messages = page.messages;
                            m_chatTagDate = page.tagDate;
                            m_dataSource = page.rows;
                            m_table->reloadData();
                            emit reformatted();
                        });
}

void KTChatMessageList::scrollViewToBottom(bool animated)
{
    kit::TableView* table = m_table;
    const double tableHeight = table->frame().height();
    // Content no taller than the table keeps its offset. Otherwise the offset brings the content's
    // end to the table's lower edge: content 1500 high in a table 600 high gives 900.
    if (table->contentSize().height() > tableHeight)
        table->setContentOffset(QPointF(0, table->contentSize().height() - tableHeight), animated);
}

void KTChatMessageList::downloadMessageAttachments(const kit::MessagePtr& message)
{
    const kit::MessageBodyPtr body = message ? message->firstBody() : nullptr;
    if (!body)
        return;
    auto* chat = kit::Messaging::sharedInstance().chatManager();
    const auto type = body->messageBodyType();
    if (type == kit::MessageBodyType::Image || type == kit::MessageBodyType::Video) {
        const auto status = body->thumbnailDownloadStatus();
        // Only a failed or pending thumbnail is fetched, so passing the same message again does
        // not repeat a fetch that is done or under way.
        if (status != kit::DownloadStatus::Failed && status != kit::DownloadStatus::Pending)
            return;
        chat->asyncFetchMessageThumbnail(
            message,
            [this](const kit::MessagePtr& fetched, const kit::OptionalError& error) {
                if (error)
                    m_host->chatHint(QStringLiteral("缩略图获取失败!"));
                else if (fetched)
                    reloadTableViewDataWithMessage(fetched);
            },
            this);
    } else if (type == kit::MessageBodyType::Voice) {
        // The voice file is fetched with an empty callback, so neither its arrival nor a failure
        // redraws the row or shows a hint from here.
        const auto status = body->attachmentDownloadStatus();
        if (status == kit::DownloadStatus::Failed || status == kit::DownloadStatus::Pending)
            chat->asyncFetchMessage(message, {}, this);
    }
}

std::optional<int> KTChatMessageList::rowOfMessage(const QString& messageId) const
{
    // Rows without a model or a message are passed over but still counted, so the result is a
    // table row and not a position in m_messages.
    for (int i = 0; i < m_dataSource.size(); ++i) {
        const MessageModelPtr& model = m_dataSource[i].model;
        if (model && model->message && model->messageId() == messageId)
            return i;
    }
    return std::nullopt;
}

kit::MessagePtr KTChatMessageList::listedMessage(const QString& messageId) const
{
    const auto row = rowOfMessage(messageId);
    // rowOfMessage returns only rows that have a model with a message, so the model needs no
    // further check.
    return row ? m_dataSource[*row].model->message : nullptr;
}

void KTChatMessageList::redrawMessage(const QString& messageId, bool rebuild)
{
    const auto row = rowOfMessage(messageId);
    if (!row)
        return;
    // A rebuild makes the new model at once on the calling thread, from the message the row
    // already holds, unlike reloadTableViewDataWithMessage, which builds it on the queue. Without
    // a rebuild the existing model is drawn again.
    if (rebuild)
        replaceRow(messageId, MessageModelManager::modelWithMessage(m_dataSource[*row].model->message));
    else
        reloadRow(*row);
}

void KTChatMessageList::reloadTableViewDataWithMessage(const kit::MessagePtr& message)
{
    // A message of another chatter has no row here, so it is dropped before a model is built for
    // it.
    if (!message || message->conversationChatter() != m_chatter)
        return;
    // The model is built on the queue; its row is found by id when it is applied, and a
    // message no longer listed changes nothing.
    const ChatIdentity id = m_host->chatIdentity();
    // modelFor is called without a formatter object, so this job leaves m_formatter alone and can
    // also run directly on this thread when there is no queue.
    auto build = [message, id] { return ChatMessageFormatter::modelFor(message, id); };
    const QString messageId = message->messageId();
    if (!m_messageQueue)
        return replaceRow(messageId, build());
    m_messageQueue->run(build, this,
                        [this, messageId](const MessageModelPtr& model) { replaceRow(messageId, model); });
}

void KTChatMessageList::markReadAcked(const QStringList& messageIds)
{
    if (messageIds.isEmpty())
        return;
    if (!m_messageQueue)
        return applyReadAcked(messageIds);
    // The empty job only holds a place in the queue: applied at once, the mark would miss a
    // message whose row is still being formatted.
    m_messageQueue->run([] {}, this, [this, messageIds] { applyReadAcked(messageIds); });
}

void KTChatMessageList::applyReadAcked(const QStringList& messageIds)
{
    QSet<QString> wanted(messageIds.cbegin(), messageIds.cend());
    // Acknowledgements are of recent messages: looked for from the end. The mark leaves the
    // row's height as it is, so only the cells in view are drawn again; the table is not
    // measured again.
    for (int row = int(m_dataSource.size()) - 1; row >= 0 && !wanted.isEmpty(); --row) {
        const MessageModelPtr& model = m_dataSource[row].model;
        // QSet::remove tells whether the id was there, so one call both tests the row and strikes
        // the id off. The loop ends when the last id is found; an id that is not listed makes it
        // run to the top.
        if (!model || !model->message || !wanted.remove(model->messageId()))
            continue;
        // The mark is set on the message the row shares, so a row without a cell at the moment
        // needs nothing more.
        model->message->setIsReadAcked(true);
        if (auto* cell =
                m_table ? qobject_cast<EMChatViewCell*>(m_table->cellForRowAtIndexPath({0, row})) : nullptr)
            cell->setMessageModel(model);
    }
}

void KTChatMessageList::runQueued(std::function<void()> job)
{
    // With a queue the job runs on it, away from the GUI thread, and must not touch the rows or
    // the table. Without one there are no jobs to keep in order with, so it runs at once on the
    // calling thread.
    if (m_messageQueue)
        m_messageQueue->run(std::move(job));
    else
        job();
}

void KTChatMessageList::clearTagDate()
{
    // Goes through the queue because the formatter belongs to the jobs. m_chatTagDate keeps its
    // value until a later result is applied.
    if (m_messageQueue) {
        auto formatter = m_formatter;
        m_messageQueue->run([formatter] { formatter->clearTagDate(); });
    }
}

void KTChatMessageList::replaceRow(const QString& messageId, const MessageModelPtr& model)
{
    // Found by id when applied: a page inserted meanwhile moves the row, never swaps it.
    const auto row = rowOfMessage(messageId);
    // The message may have been deleted while its model was being built; the late model is then
    // dropped.
    if (!row || !model)
        return;
    m_dataSource[*row].model = model;
    reloadRow(*row);
}

// The index must be current, so callers look it up by id immediately before, on the same thread.
// The row goes through the table's own reload, which suits a model whose height may differ from
// the old one.
void KTChatMessageList::reloadRow(int row)
{
    m_table->beginUpdates();
    m_table->reloadRowsAtIndexPaths({kit::IndexPath{0, row}}, kit::TableView::RowAnimationNone);
    m_table->endUpdates();
}

void KTChatMessageList::clearChat()
{
    if (m_conversation)
        m_conversation->removeAllMessages();
    m_messages.clear();
    m_chatTagDate = 0;
    m_dataSource.clear();
    // The formatter keeps messages of its own, which reformat works from, so without this job the
    // next reloadData would bring the cleared rows back.
    if (m_messageQueue) {
        auto formatter = m_formatter;
        m_messageQueue->run([formatter] { formatter->clear(); });
    }
    m_table->reloadData();
}

void KTChatMessageList::removeAllMessages(const kit::Notification* notification)
{
    // A list that is already empty gets the hint straight away, without the question.
    if (m_dataSource.isEmpty()) {
        m_host->chatHint(QStringLiteral("消息已经清空"));
        return;
    }
    if (notification) {
        // Only a group's own clearing counts; one-to-one chats ignore it.
        const QString groupId = notification->userInfo.value(QStringLiteral("groupId")).toString();
        if (m_isGroup && groupId == m_chatter) {
            clearChat();
            m_host->chatHint(QStringLiteral("消息已经清空"));
        }
        return;
    }
    // The alert may be answered after the list is gone, and the guarded pointer then makes the
    // answer do nothing. Only button 1 clears the chat.
    QPointer<KTChatMessageList> self(this);
    EMAlertView::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("确定删除"),
                                    [self](int buttonIndex, EMAlertView*) {
                                        if (self && buttonIndex == 1)
                                            self->clearChat();
                                    },
                                    QStringLiteral("取消"), {QStringLiteral("确定")});
}

int KTChatMessageList::numberOfRowsInSection(kit::TableView*, int)
{
    return int(m_dataSource.size());
}

kit::TableViewCell* KTChatMessageList::cellForRowAtIndexPath(kit::TableView* table,
                                                             const kit::IndexPath& indexPath)
{
    const ChatRow& row = m_dataSource.at(indexPath.row);
    if (row.isTime()) {
        const QString identifier = QStringLiteral("MessageCellTime");
        // The cast relies on this identifier being used for time cells alone.
        auto* cell = static_cast<EMChatTimeCell*>(table->dequeueReusableCell(identifier));
        if (!cell)
            cell = new EMChatTimeCell(kit::TableViewCell::StyleDefault, identifier);
        cell->textLabel()->setText(row.time);
        return cell;
    }
    // The identifier comes from the model, so a dequeued cell already has a bubble of the fitting
    // kind; the cast below relies on that as well.
    const QString identifier = EMChatViewBaseCell::cellIdentifierForMessageModel(row.model);
    auto* cell = static_cast<EMChatViewCell*>(table->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new EMChatViewCell(row.model, identifier);
        connectCell(cell);
    }
    // Needed for new and reused cells alike, as a reused one still carries the model of the row it
    // showed before.
    cell->setMessageModel(row.model);
    return cell;
}

void KTChatMessageList::connectCell(EMChatViewCell* cell)
{
    // A cell keeps its bubble for life, so each cell is wired once, when it is made.
    connect(cell, &EMChatViewBaseCell::avatarTapped, this, &KTChatMessageList::avatarTapped);
    connect(cell, &EMChatViewCell::resendTapped, this, &KTChatMessageList::resendTapped);
    // The bubble's type decides which tap signal is passed on; a bubble that matches none of the
    // casts leaves the cell with the avatar and resend signals alone.
    EMChatBaseBubbleView* bubble = cell->bubbleView();
    if (auto* text = qobject_cast<EMChatTextBubbleView*>(bubble))
        connect(text, &EMChatTextBubbleView::linkTapped, this, &KTChatMessageList::linkTapped);
    if (auto* voice = qobject_cast<EMChatAudioBubbleView*>(bubble))
        connect(voice, &EMChatAudioBubbleView::voiceTapped, this, &KTChatMessageList::voiceTapped);
    if (auto* image = qobject_cast<EMChatImageBubbleView*>(bubble))
        connect(image, &EMChatImageBubbleView::imageTapped, this, &KTChatMessageList::imageTapped);
    if (auto* video = qobject_cast<EMChatVideoBubbleView*>(bubble))
        connect(video, &EMChatVideoBubbleView::videoTapped, this, &KTChatMessageList::videoTapped);
    if (auto* location = qobject_cast<EMChatLocationBubbleView*>(bubble))
        connect(location, &EMChatLocationBubbleView::locationTapped, this,
                &KTChatMessageList::locationTapped);
}

double KTChatMessageList::heightForRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    const ChatRow& row = m_dataSource.at(indexPath.row);
    if (row.isTime())
        return EMChatTimeCell::kRowHeight;
    // Measured from the model through a static function, so no cell has to be made here to learn a
    // row's height.
    return EMChatViewCell::tableView(table, indexPath, row.model);
}

void KTChatMessageList::didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    table->deselectRowAtIndexPath(indexPath, true);
}

void KTChatMessageList::scrollViewDidEndDragging(kit::ScrollView*, bool)
{
    emit dragEnded();
}

void KTChatMessageList::handleLongPress(kit::GestureRecognizer* recognizer)
{
    // A long press goes on to report further states as the finger moves and lifts; acting on Began
    // alone opens the menu once per press.
    if (!recognizer || recognizer->state() != kit::GestureRecognizer::Began || m_dataSource.isEmpty())
        return;
    kit::TableView* table = m_table;
    // The point is taken within the scrolled content, not the visible frame, so it matches the row
    // under the finger at any scroll offset.
    const auto indexPath =
        table->indexPathForRowAtPoint(recognizer->locationInView(table->contentContainer()));
    if (!indexPath || indexPath->row >= m_dataSource.size())
        return;
    const ChatRow& row = m_dataSource.at(indexPath->row);
    if (row.isTime())
        return;
    auto* cell = qobject_cast<EMChatViewCell*>(table->cellForRowAtIndexPath(*indexPath));
    if (!cell)
        return;
    cell->setFocus();
    // The menu acts on this message, wherever its row is when an item is chosen.
    m_longPressMessageId = row.model->messageId();
    showMenuViewController(cell->bubbleView(), indexPath->row, cell->messageModel()->type);
}

void KTChatMessageList::showMenuViewController(kit::View* showInView, int, qint64 messageType)
{
    // Made at the first long press and used again for the later ones.
    if (!m_menuController)
        m_menuController = new kit::EditMenu;
    const kit::MenuItem copy{QStringLiteral("复制"), [this] { copyMenuAction(); }};
    const kit::MenuItem remove{QStringLiteral("删除"), [this] { deleteMenuAction(); }};
    // Copying puts the model's content on the clipboard as a string, so it is offered for text
    // messages only; other types can just be deleted.
    if (messageType == qint64(kit::MessageBodyType::Text))
        m_menuController->setMenuItems({copy, remove});
    else
        m_menuController->setMenuItems({remove});
    // A view's frame is given in its superview's coordinates, so the superview goes along as the
    // view the rectangle belongs to.
    if (showInView)
        m_menuController->setTargetRect(showInView->frame(), showInView->superview());
    m_menuController->setMenuVisible(true, true);
}

void KTChatMessageList::hideMenu()
{
    // The items are set afresh at each showing, so emptying them here loses nothing the next menu
    // needs.
    if (m_menuController)
        m_menuController->setMenuItems({});
}

void KTChatMessageList::copyMenuAction()
{
    // The id is taken and cleared first, so longPressMessageId is empty again even when the
    // message is no longer listed and nothing is copied.
    const QString messageId = m_longPressMessageId;
    m_longPressMessageId.clear();
    if (const auto row = rowOfMessage(messageId); row && *row > 0)
        kit::Clipboard::setString(m_dataSource[*row].model->content);
}

void KTChatMessageList::deleteMenuAction()
{
    const QString messageId = m_longPressMessageId;
    m_longPressMessageId.clear();
    const auto found = rowOfMessage(messageId);
    // The code below reads the row above the message, so a message at row 0 is left alone.
    if (!found || *found <= 0)
        return;
    const int row = *found;
    const MessageModelPtr model = m_dataSource[row].model;
    if (m_conversation)
        m_conversation->removeMessage(model->message);
    // The message has to leave the store, this list, the formatter and the rows; one left in the
    // formatter would return with the next reloadData.
    m_messages.removeIf([&messageId](const kit::MessagePtr& m) { return m->messageId() == messageId; });
    if (m_messageQueue) {
        auto formatter = m_formatter;
        m_messageQueue->run([formatter, messageId] { formatter->removeMessage(messageId); });
    }
    QList<kit::IndexPath> rows{{0, row}};
    // With a time at row 4, the message at 5 and another time at 6, or no row 6, rows 4 and 5 both
    // go. If row 6 is a message, the time still heads it and only row 5 goes.
    const bool nextIsMessage = row + 1 < m_dataSource.size() && !m_dataSource[row + 1].isTime();
    // A time row that would head no message goes with it.
    if (!nextIsMessage && m_dataSource[row - 1].isTime())
        rows.prepend({0, row - 1});
    // Removed from the highest index down: taking row 4 out first would move the message from 5 to
    // 4, and the second removal would hit the wrong row.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        m_dataSource.removeAt(it->row);
    // The rows are already gone from m_dataSource, so the count the table asks for agrees with the
    // deleted paths.
    m_table->beginUpdates();
    m_table->deleteRowsAtIndexPaths(rows, kit::TableView::RowAnimationFade);
    m_table->endUpdates();
}
