#pragma once

#include "Common/KTViewController.h"
#include "PrivateChat/SubClass/ChatView/ChatViewController.h"
#include "PrivateChat/SubClass/KTChatListModel.h"
#include "PrivateChat/SubClass/KTChatListRows.h"

#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QPointer>
#include <memory>

namespace kit {
class Timer;
}
class EMSearchBar;
class EMSearchDisplayController;
class EMSearchOwner;

// The chat tab's "消息" page: one row per conversation the messaging library keeps, newest
// first, rebuilt on every refresh from the latest messages and the drafts; the unread
// total goes on the chat tab's badge. A row opens its conversation (the official account's
// row its messages); a swipe deletes the conversation with its messages. A peer named by
// the people lists is renamed as soon as they name him, in his row and in the conversation
// opened from it. While the list is on screen it looks once a second whether the
// library's list changed (another process's commit to the store's file too) and shows the
// rows that did.
class ChatListViewController : public KTViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate,
                               public ChatViewControllerDelegate {
    Q_OBJECT
public:
    explicit ChatListViewController(QObject* parent = nullptr);
    ~ChatListViewController() override;
    int transformType() const override { return 1; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void refreshDataSource();
    // The chat home's call after its messaging log-in.
    void refreshDatsSourceAndView() { refreshDataSource(); }
    // Builds the rows and puts their unread total on the tab badge; `changes` (what changed
    // in the library's list) are taken instead of asking the library.
    QList<KTChatListModelPtr> loadDataSource(std::optional<kit::ConversationChanges> changes = std::nullopt);
    const QList<KTChatListModelPtr>& dataSource() const { return m_dataSource; }

    kit::TableView* tableView();
    kit::Label* noDataLabel();
    kit::View* networkStateView();
    // The search over the rows by nickname: made when the view loads, placed nowhere.
    EMSearchBar* searchBar();
    EMSearchDisplayController* searchController();

    // The disconnection header: shown for state 1 (disconnected), or for isConnect(false).
    void networkChanged(int connectionState);
    void isConnect(bool connected);

    // What the conversation screen asks: the peer opened last from this list.
    QString avatarWithChatter(const QString& chatter) override;
    QString nickNameWithChatter(const QString& chatter) override;
    int followStatusWithChatter(const QString& chatter) override;

    // Library callbacks.
    void didUnreadMessagesCountChanged() override;
    void didUpdateGroupList(const QList<kit::GroupPtr>& groups, const kit::OptionalError& error) override;
    void willReceiveOfflineMessages() override;
    void didReceiveOfflineMessages(const QList<kit::MessagePtr>& messages) override;
    void didFinishedReceiveOfflineMessages(const QList<kit::MessagePtr>& messages) override;

    // Table.
    int numberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override { return true; }
    void commitEditingStyle(kit::TableView*, kit::TableViewCell::EditingStyle style,
                            const kit::IndexPath& indexPath) override;

private:
    // Opens the conversation of a row (or of a search result) as the list does.
    void openChat(const KTChatListModelPtr& model);
    void push(kit::ViewController* screen);
    void showNoData();
    // refreshDataSource() with what changed in the library's list; given none, it is asked.
    void refreshWith(std::optional<kit::ConversationChanges> changes);
    // Shows what changed in the library's list since the rows were built, if anything did.
    void lookForChanges();
    // The rows again after the people lists named someone, and the open conversation's
    // title and peer where its row's name changed.
    void peopleRenamed();
    kit::TableViewCell* searchResultCell(kit::TableView* table, const kit::IndexPath& indexPath);

    QList<KTChatListModelPtr> m_dataSource;
    // A refresh after a change builds only the rows that changed.
    KTChatListRows::RowCache m_rowCache;
    // Runs lookForChanges() while the list is on screen.
    std::shared_ptr<kit::Timer> m_looks;
    QPointer<kit::TableView> m_tableView;
    QPointer<kit::Label> m_noDataLabel;
    QPointer<kit::View> m_networkStateView;
    QString m_nickName;
    QString m_avatarImage;
    // The conversation opened last from this list, while it is open.
    QPointer<ChatViewController> m_openChat;
    std::unique_ptr<EMSearchOwner> m_search;
    QPointer<EMSearchBar> m_searchBar;
    QPointer<EMSearchDisplayController> m_searchController;
};
