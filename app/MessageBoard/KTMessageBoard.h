#pragma once

#include "Common/KTAlertView.h"
#include "Common/KTViewController.h"
#include "MessageBoard/KTHotspotStatusBar.h"
#include "Post/KTMessageTableItem.h"
#include "kit/location/LocationManager.h"
#include "kit/ui/Forward.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TabBarController.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

class KTBoardTables;
class KTBoardTopBar;
class KTMessageBoardList;
namespace kit {
class Timer;
struct Notification;
}  // namespace kit

// The message board, the first tab's root: the newest and hottest posts side by side in
// a paged scroll view, each list paged by 10 with its first page cached; and, above the
// newest list, the hotspot status bar with its online check. The screen is thin: the lists
// (KTMessageBoardList, each the host of the actions on its posts), their tables' rows
// (KTBoardTables), the navigation bar (KTBoardTopBar) and the status bar
// (KTHotspotStatusBar) are objects of their own, and the operations below that belong to
// them hand over to them; the post cards act on their own.
class KTMessageBoard : public KTViewController,
                       public kit::ScrollViewDelegate,
                       public kit::TabBarControllerDelegate,
                       public KTHotspotStatusBarHost {
    Q_OBJECT
public:
    using ItemList = QList<KTMessageTableItemPtr>;

    explicit KTMessageBoard(QObject* parent = nullptr);
    ~KTMessageBoard() override;

    // --- lists, paging and caches ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void setNavigationBar();
    kit::Label* smallCircle();
    void onClickRightButtonItem();
    void onClickLeftButtonItem();
    void entrySettingTabBar();
    void getNewMessage();
    void initSubViews();

    kit::ScrollView* contentView();
    kit::View* messageHotView();
    kit::View* messageNewView();
    kit::SegmentedControl* segmented();
    kit::TableView* messageNewTable();
    kit::TableView* messageHotTable();
    ItemList& messageHotArray();
    ItemList& messageNewArray();

    qint64 hotPageIndex() const;
    qint64 newPageIndex() const;
    QString lastId() const;

    void loadMessageHotData();
    void loadMessageNewData();
    void loadMessageHotMoreInfo();
    void loadMessageNewMoreInfo();
    void loadMessageHotDataOfPageIndex(const QString& pageIndex);
    void loadMessageNewDataOfPageIndex(const QString& pageIndex);

    void scrollViewDidEndDecelerating(kit::ScrollView* scrollView) override;
    void onSwitchSegmented(kit::SegmentedControl* segmented);
    void settingCurrentScrollsToTop();
    ItemList messageNewItemsInit();
    ItemList messageHotItemsInit();
    void tabBarController_didSelectViewController(kit::TabBarController* tabBarController,
                                                  kit::ViewController* viewController) override;

    // --- the hotspot status bar's host: the dialogs, the location, messaging notices ---
    KTViewController* statusScreen() override { return this; }
    kit::TableView* statusTable() override { return messageNewTable(); }
    kit::View* statusNoticeView() override { return messageNewView(); }
    void KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex) override
    {
        m_statusBar->alertAnswered(alertView, buttonIndex);
    }
    void didUpdateToLocation(kit::LocationManager* manager, const kit::Location& newLocation,
                             const std::optional<kit::Location>& oldLocation) override;
    void didLoginFromOtherDevice() override { m_statusBar->loggedInFromOtherDevice(); }
    void didRemovedFromServer() override { m_statusBar->removedFromServer(); }
    void didServersChanged() override;
    void didAppkeyChanged() override;
    void willAutoReconnect() override { m_statusBar->willAutoReconnect(); }
    void didAutoReconnectFinished(const kit::OptionalError& error) override
    {
        m_statusBar->autoReconnectFinished(error);
    }

    // The frame counter of the hotspot icon, shared by every board (0 to 3).
    static qint64 wifiImageFrame();
    // The tab re-tap counter, shared by the process (-1 at start).
    static qint64 tabReTapCount();
    static void resetClassState();

    // --- the board's parts ---
    KTMessageBoardList& newestList() { return *m_new; }
    KTMessageBoardList& hottestList() { return *m_hot; }
    // The list on screen (the segmented control's selection).
    KTMessageBoardList& currentList();
    // The tables' source and delegate: rows, taps and long presses.
    KTBoardTables& tables() { return *m_tables; }
    KTHotspotStatusBar& statusBar() { return *m_statusBar; }
    // Pushes with the tab bar hidden (released when there is no navigation controller).
    void pushScreen(kit::ViewController* screen, bool animated = true);

private:
    void loadMore(KTMessageBoardList& list);

    KTMessageBoardList* m_new;
    KTMessageBoardList* m_hot;
    KTHotspotStatusBar* m_statusBar;
    KTBoardTopBar* m_topBar;
    KTBoardTables* m_tables;
    QPointer<kit::ScrollView> m_contentView;
};
