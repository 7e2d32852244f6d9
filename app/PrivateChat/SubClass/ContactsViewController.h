#pragma once

#include "Common/KTViewController.h"
#include "PrivateChat/SubClass/KTContactsCell.h"
#include "PrivateChat/SubClass/KTContactsList.h"

#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QPointer>
#include <memory>
#include <optional>

class EMSearchBar;
class EMSearchDisplayController;
class EMSearchOwner;
class KTReply;

// The chat tab's "关注" page: the system accounts, then the followed people in letter
// groups with an index strip at the right. It shows the cached list at once and asks the
// account server on every appearance and pull; a tap opens the person's page (or the
// official messages), a swipe unfollows.
class ContactsViewController : public KTViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate,
                               public KTContactsCellDelegate {
    Q_OBJECT
public:
    explicit ContactsViewController(QObject* parent = nullptr);
    ~ContactsViewController() override;
    int transformType() const override { return 2; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The chat home's call when its messaging log-in completes on this page.
    void refreshDatsSourceAndView() { reloadDataSource(); }
    // Cache first (the server when nothing is cached).
    void reloadDataSource();
    void reloadInterfaceDataSource();
    void reloadDataFailMsg(const QString& message);
    void indexButtonPressed(kit::Button* sender);

    const KTContactsList& list() const { return m_list; }
    kit::TableView* tableView();
    kit::View* letterView();
    // The search over the people by nickname (nothing asks for it).
    EMSearchBar* searchBar();
    EMSearchDisplayController* searchController();

    // The messaging library's blocked list changed.
    void didUpdateBlockedList(const QStringList& blockedUsernames) override;
    void cellImageViewLongPressAtIndexPath(const kit::IndexPath& indexPath) override;
    // The blocking sheet's answer (no control shows that sheet).
    void actionSheet_clickedButtonAtIndex(int buttonIndex, int cancelButtonIndex);
    void setCurrentLongPressIndex(const std::optional<kit::IndexPath>& indexPath)
    {
        m_currentLongPressIndex = indexPath;
    }

    // Table.
    int numberOfSectionsInTableView(kit::TableView*) override;
    int numberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override { return 80; }
    double heightForHeaderInSection(kit::TableView*, int section) override;
    QWidget* viewForHeaderInSection(kit::TableView*, int section) override;
    void didSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    void commitEditingStyle(kit::TableView*, kit::TableViewCell::EditingStyle style,
                            const kit::IndexPath& indexPath) override;

private:
    void answered(const KTReply& reply);
    void loadEnded();
    // Takes the people listed under `uuid` off the list and their rows off the table.
    void removePeople(const QString& uuid);
    void removalFailed(const QString& hint);
    void push(kit::ViewController* screen);
    bool hasHeader(int section) const;

    KTContactsList m_list;
    std::optional<kit::IndexPath> m_currentLongPressIndex;
    QPointer<kit::TableView> m_tableView;
    QPointer<kit::View> m_letterView;
    std::unique_ptr<EMSearchOwner> m_search;
    QPointer<EMSearchBar> m_searchBar;
    QPointer<EMSearchDisplayController> m_searchController;
};
