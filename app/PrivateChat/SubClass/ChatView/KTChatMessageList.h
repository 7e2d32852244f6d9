#pragma once

#include "ChatMessageFormatter.h"
#include "KTChatRows.h"
#include "kit/core/SerialQueue.h"
#include "kit/messaging/Conversation.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class EMChatViewCell;
class KTChatScreenHost;
namespace kit {
struct Notification;
}  // namespace kit

// The conversation's message list: the stored messages of one peer as rows, paged back
// from the local store, with the added ones at the end. Pages and added messages are
// formatted on the list's own queue (ChatMessageFormatter); their rows replace the list
// here, on the GUI thread, in the order they were queued. Not a widget: the screen builds
// the table and hands it over; the list is its data source, owns the long-press menu and
// passes the rows' taps on as typed signals. Owned by the screen, whose host outlives it;
// queued jobs still run after it goes, their results go nowhere.
class KTChatMessageList : public QObject,
                          public KTChatRows,
                          public kit::TableViewDataSource,
                          public kit::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    // A time stamp of kNewestPage reads the newest messages, whatever the device clock says
    // (a server's times may lie ahead of a slow one).
    static constexpr qint64 kNewestPage = 0;

    KTChatMessageList(const QString& chatter, bool isGroup, const kit::ConversationPtr& conversation,
                      KTChatScreenHost* host, QObject* parent = nullptr);
    ~KTChatMessageList() override;

    // Makes the formatting queue and reads the newest page.
    void start();
    void setTable(kit::TableView* table);
    kit::TableView* table() const { return m_table; }

    const QList<kit::MessagePtr>& messages() const { return m_messages; }
    const ChatRows& dataSource() const { return m_dataSource; }
    // The time-row reference as the rows applied last left it (ms; 0 when cleared).
    qint64 chatTagDate() const { return m_chatTagDate; }
    kit::SerialQueue* messageQueue() const { return m_messageQueue.get(); }
    kit::EditMenu* menuController() const { return m_menuController; }
    // The message whose menu is open; empty when none.
    QString longPressMessageId() const { return m_longPressMessageId; }

    void loadMoreMessagesFrom(qint64 timestamp, qint64 count, bool append);
    // The page before the oldest listed message (the pull on the list).
    void loadOlderPage();
    void addMessage(const kit::MessagePtr& message) override;
    // Messages that came together: formatted in one job, their rows inserted in one update
    // at the end (the rows above are not measured again), then the list scrolls down (at
    // once for several, so a burst never draws every row on the way).
    void addMessages(const QList<kit::MessagePtr>& messages);
    // Every listed message formatted again; `reformatted` follows.
    void reloadData();
    void scrollViewToBottom(bool animated);
    void downloadMessageAttachments(const kit::MessagePtr& message);
    // With a notification: a group's clearing; with none: asks first.
    void removeAllMessages(const kit::Notification* notification);
    // The index of the message row with that id, if it is listed.
    std::optional<int> rowOfMessage(const QString& messageId) const;
    // A fresh model for a listed message, built on the queue; its row is found by id when
    // it is applied.
    void reloadTableViewDataWithMessage(const kit::MessagePtr& message);
    // The peer read these of the user's messages: their rows only are drawn again, once the
    // rows queued before are in.
    void markReadAcked(const QStringList& messageIds);
    // Work that must keep its order with the rows' jobs (read states, the reference).
    void runQueued(std::function<void()> job);
    void clearTagDate();

    // --- KTChatRows ---
    kit::MessagePtr listedMessage(const QString& messageId) const override;
    void redrawMessage(const QString& messageId, bool rebuild) override;

    // --- the long-press menu ---
    void handleLongPress(kit::GestureRecognizer* recognizer);
    void showMenuViewController(kit::View* showInView, int row, qint64 messageType);
    void copyMenuAction();
    void deleteMenuAction();
    void hideMenu();

    int numberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    // A row only passes its bubble's tap on: it keeps no selection (a picture's row stays
    // plain behind the photo viewer and after it).
    void didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath) override;
    void scrollViewDidEndDragging(kit::ScrollView*, bool willDecelerate) override;

signals:
    // A page came from the store; `loaded` is what it brought.
    void pageLoaded(const QList<kit::MessagePtr>& loaded);
    void reformatted();
    void dragEnded();
    // The rows' taps.
    void avatarTapped(const MessageModelPtr& model);
    void linkTapped(const QUrl& url);
    void voiceTapped(const MessageModelPtr& model);
    void imageTapped(const MessageModelPtr& model);
    void videoTapped(const MessageModelPtr& model);
    void locationTapped(const MessageModelPtr& model);
    void resendTapped(const MessageModelPtr& model);

private:
    void applyPage(const ChatMessageFormatter::Page& page, bool append);
    void appendRows(const ChatMessageFormatter::Page& page);
    void applyReadAcked(const QStringList& messageIds);
    void replaceRow(const QString& messageId, const MessageModelPtr& model);
    void reloadRow(int row);
    void clearChat();
    void connectCell(EMChatViewCell* cell);

    QString m_chatter;
    bool m_isGroup = false;
    kit::ConversationPtr m_conversation;
    KTChatScreenHost* m_host;

    QList<kit::MessagePtr> m_messages;
    ChatRows m_dataSource;
    qint64 m_chatTagDate = 0;
    // Touched only by the queue's jobs once the queue exists.
    std::shared_ptr<ChatMessageFormatter> m_formatter = std::make_shared<ChatMessageFormatter>();
    std::unique_ptr<kit::SerialQueue> m_messageQueue;

    QPointer<kit::TableView> m_table;
    kit::EditMenu* m_menuController = nullptr;
    QString m_longPressMessageId;
};
