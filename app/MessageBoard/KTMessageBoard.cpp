/*
 * Assembles the board from its parts and routes events between them. Views and tables are built on
 * first use by their getters, and viewDidLoad hangs them together before it resets paging and
 * starts the hotspot and location updates. Swipes and segment taps meet in
 * settingCurrentScrollsToTop, which takes the selected segment as the truth about which list is
 * shown. Loading goes to the two list objects, with the page logged beside each request, and
 * location answers go to the status bar. The tab re-tap counter is shared by the whole process, so
 * it outlives a single board.
 */
#include "MessageBoard/KTMessageBoard.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTApp.h"
#include "Common/KTListTables.h"
#include "Common/KTNotificationNames.h"
#include "Common/KTRootTabs.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "MessageBoard/KTBoardPageLog.h"
#include "MessageBoard/KTBoardTables.h"
#include "MessageBoard/KTBoardTopBar.h"
#include "MessageBoard/KTHotspotStatusBar.h"
#include "MessageBoard/KTMessageBoardList.h"
#include "MessageBoard/KTMessageTableCell.h"
#include "MessageBoard/KTReleaseMessage.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Strings.h"
#include "kit/core/Value.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/Window.h"

// The board's own artwork is compiled into the static app library: registered on first use.
static void initBoardScreenResources()
{
    // Kept outside the unnamed namespace because Q_INIT_RESOURCE cannot be used inside a
    // namespace.
    Q_INIT_RESOURCE(boardscreen);
}

namespace {

// Selections of the first tab in a row: -1 means none yet, 0 means the next one refreshes the list
// on show.
qint64 s_tabReTapCount = -1;

using KTApp::session;

}  // namespace

// Members are initialised in the order the header declares them, so the two lists have to stay
// declared above m_tables, which is handed references to them. The status bar gets the board both
// as its host and as its parent.
KTMessageBoard::KTMessageBoard(QObject* parent)
    : KTViewController(parent),
      m_new(new KTMessageBoardList(KTMessageBoardList::Kind::Newest, this)),
      m_hot(new KTMessageBoardList(KTMessageBoardList::Kind::Hottest, this)),
      m_statusBar(new KTHotspotStatusBar(*this, this)),
      m_topBar(new KTBoardTopBar(this)),
      m_tables(new KTBoardTables(this, *m_new, *m_hot,
                                 [this](kit::ViewController* screen) { pushScreen(screen); }))
{
    connect(m_topBar, &KTBoardTopBar::composeTapped, this, &KTMessageBoard::onClickRightButtonItem);
    connect(m_topBar, &KTBoardTopBar::ownPostsTapped, this, &KTMessageBoard::onClickLeftButtonItem);
    connect(m_topBar, &KTBoardTopBar::segmentChosen, this, &KTMessageBoard::onSwitchSegmented);
    for (KTMessageBoardList* list : {m_new, m_hot})
        list->setPusher([this](kit::ViewController* screen, bool animated) { pushScreen(screen, animated); });
    // A function-local static runs the registration once, for the first board built; the comma
    // expression only supplies a value to initialise it with.
    static const bool resources = (initBoardScreenResources(), true);
    Q_UNUSED(resources);
}

KTMessageBoard::~KTMessageBoard()
{
    // Done in the destructor's body, while the board is still a complete host for the bar to call
    // back.
    m_statusBar->unregisterNotifications();
}

qint64 KTMessageBoard::hotPageIndex() const
{
    return m_hot->pageIndex();
}

qint64 KTMessageBoard::newPageIndex() const
{
    return m_new->pageIndex();
}

QString KTMessageBoard::lastId() const
{
    return m_new->lastId();
}

qint64 KTMessageBoard::wifiImageFrame()
{
    return KTHotspotStatusBar::imageFrame();
}

qint64 KTMessageBoard::tabReTapCount()
{
    return s_tabReTapCount;
}

// Puts both process-wide counters back to their starting values; a new board does not do this by
// itself.
void KTMessageBoard::resetClassState()
{
    KTHotspotStatusBar::resetImageFrame();
    s_tabReTapCount = -1;
}

// ---------------------------------------------------------------------------------------
// Start-up, appearance and the views

void KTMessageBoard::viewDidLoad()
{
    KTViewController::viewDidLoad();
    setNavigationBar();
    initSubViews();
    // Paging and the pop-up flag are reset before entrySettingTabBar, because that call may run
    // updateStatus at once. The bar's views are already in the table header by then.
    m_new->resetPaging();
    m_hot->resetPaging();
    m_statusBar->setIsPopBuyAlert(false);
    entrySettingTabBar();
    kit::NotificationCenter::defaultCenter().addObserver(
        this, kKTWifiStatusNotification,
        [this](const kit::Notification& n) { m_statusBar->updateStatus(&n); });
    m_statusBar->locationManager()->startUpdatingLocation();
}

void KTMessageBoard::viewWillAppear(bool animated)
{
    KTViewController::viewWillAppear(animated);
    getNewMessage();
    // A missing, non-string or different stored version logs in again. The key is not written
    // here, so the check repeats on every appearance until the stored string equals the current
    // version.
    const QJsonValue stored = KTUtility::getUserDefaults(QStringLiteral("kRecordOldAppVersion"));
    if (!stored.isString() || stored.toString() != KTUtility::getAppVersion())
        loginAgain();
}

void KTMessageBoard::setNavigationBar()
{
    m_topBar->install(navigationItem());
}

kit::Label* KTMessageBoard::smallCircle()
{
    return m_topBar->newCommentDot();
}

void KTMessageBoard::initSubViews()
{
    view()->addSubview(contentView());
    contentView()->addSubview(messageHotView());
    contentView()->addSubview(messageNewView());
    messageHotView()->addSubview(messageHotTable());
    messageNewView()->addSubview(messageNewTable());
    kit::View* bar = m_statusBar->headView();
    bar->addSubview(m_statusBar->image());
    bar->addSubview(m_statusBar->label());
    bar->addSubview(m_statusBar->button());
    // Set once the icon, label and button are in the bar, so the table receives a complete header.
    // The bar belongs to the newest list only and scrolls away with it.
    messageNewTable()->setTableHeaderView(bar);
}

kit::ScrollView* KTMessageBoard::contentView()
{
    // m_contentView is a QPointer, so it turns null if the view is destroyed and the next call
    // builds a new one.
    if (!m_contentView)
        m_contentView = KTListTables::listsContentView(this, 2);
    return m_contentView;
}

kit::View* KTMessageBoard::messageNewView()
{
    if (!m_new->view()) {
        m_new->setView(KTListTables::listPage(contentView(), 0, QStringLiteral("messageNewView")));
    }
    return m_new->view();
}

kit::View* KTMessageBoard::messageHotView()
{
    if (!m_hot->view()) {
        m_hot->setView(KTListTables::listPage(contentView(), 1, QStringLiteral("messageHotView")));
    }
    return m_hot->view();
}

kit::SegmentedControl* KTMessageBoard::segmented()
{
    return m_topBar->segments();
}

kit::TableView* KTMessageBoard::messageNewTable()
{
    if (!m_new->table()) {
        // The getter returns the list's own pointer, not this result, so make() has to store the
        // table in the list; otherwise every call would build another. The two callbacks are the
        // reload and the next-page request.
        kit::TableView* table = m_tables->make(
            *m_new, messageNewView()->bounds(), [this] { loadMessageNewData(); },
            [this] { loadMessageNewMoreInfo(); });
        table->setObjectName(QStringLiteral("messageNewTable"));
    }
    return m_new->table();
}

kit::TableView* KTMessageBoard::messageHotTable()
{
    if (!m_hot->table()) {
        // Takes its size from the newest page's bounds, so this call also builds that page if it
        // does not exist yet.
        kit::TableView* table = m_tables->make(
            *m_hot, messageNewView()->bounds(), [this] { loadMessageHotData(); },
            [this] { loadMessageHotMoreInfo(); });
        table->setScrollsToTop(false);
        table->setObjectName(QStringLiteral("messageHotTable"));
    }
    return m_hot->table();
}

KTMessageBoard::ItemList& KTMessageBoard::messageHotArray()
{
    return m_hot->items();
}

KTMessageBoard::ItemList& KTMessageBoard::messageNewArray()
{
    return m_new->items();
}

KTMessageBoardList& KTMessageBoard::currentList()
{
    // Follows the segment, not the scroll offset: during a swipe this stays the old list until
    // scrolling has come to rest and the segment is updated.
    return segmented()->selectedSegmentIndex() == 0 ? *m_new : *m_hot;
}

// ---------------------------------------------------------------------------------------
// Bar items, the tab bar and the new-comment dot

void KTMessageBoard::onClickRightButtonItem()
{
    auto* composer = new KTReleaseMessage;
    composer->setReleaseFrom(0);
    composer->setTopicId(QString(""));
    composer->setTopicName(QString(""));
    composer->setShowTemplateURL(QString(""));
    // The dismiss block can run after the board is gone; the QPointer is then null and the block
    // does nothing. Otherwise it reloads the newest list and brings its top into view, whichever
    // list was showing before.
    QPointer<KTMessageBoard> self(this);
    composer->setDismissBlock([self] {
        if (!self)
            return;
        self->loadMessageNewData();
        self->segmented()->setSelectedSegmentIndex(0);
        self->contentView()->setContentOffset(QPointF(0, 0), false);
        self->messageNewTable()->scrollRectToVisible(
            QRectF(0, 0, KTStyle::W(), 20 * KTMessageTableCell::screenScale()), true);
    });
    pushScreen(composer);
}

void KTMessageBoard::onClickLeftButtonItem()
{
    auto* page = new KTUserReleaseMessage;
    page->setUserReleaseID(session().uuid());
    pushScreen(page);
}

void KTMessageBoard::pushScreen(kit::ViewController* screen, bool animated)
{
    // Takes over the screen: with no navigation controller it is released at once, so callers must
    // not use the pointer after this call.
    screen->setHidesBottomBarWhenPushed(true);
    if (kit::NavigationController* nav = navigationController())
        nav->pushViewController(screen, animated);
    else
        kit::releaseController(screen);
}

void KTMessageBoard::entrySettingTabBar()
{
    // Without a tab bar controller nothing below happens, including the status update for a direct
    // jump. That update passes nullptr because no notification lies behind it.
    kit::TabBarController* tabs = tabBarController();
    if (!tabs)
        return;
    tabs->setDelegate(this);
    if (auto* root = KTRootTabs::of(this); root && root->isDirectJumpToIM())
        m_statusBar->updateStatus(nullptr);
}

void KTMessageBoard::getNewMessage()
{
    m_topBar->refreshNewCommentDot();
}

void KTMessageBoard::tabBarController_didSelectViewController(kit::TabBarController* tabBarController,
                                                              kit::ViewController*)
{
    if (tabBarController->selectedIndex() != 0) {
        s_tabReTapCount = -1;
        return;
    }
    // From -1, the first selection gives 0 and does nothing; the next gives 1, refreshes and falls
    // back to 0, so each further re-tap refreshes again. Choosing another tab returns the count to
    // -1.
    ++s_tabReTapCount;
    if (s_tabReTapCount == 1) {
        // The table comes from the scroll offset, truncated to a page: with a width of 375, offset
        // 375 gives page 1, the hottest list.
        const qint64 page = qint64(contentView()->contentOffset().x() / KTStyle::W());
        kit::TableView* table = page != 0 ? messageHotTable() : messageNewTable();
        table->refreshHeader()->beginRefreshing();
        s_tabReTapCount = 0;
    }
}

// ---------------------------------------------------------------------------------------
// Switching lists

void KTMessageBoard::scrollViewDidEndDecelerating(kit::ScrollView* scrollView)
{
    if (scrollView != m_contentView)
        return;
    // The segment must be set before the call below, which reads it to decide which list is on
    // show.
    segmented()->setSelectedSegmentIndex(int(contentView()->contentOffset().x() / KTStyle::W()));
    settingCurrentScrollsToTop();
}

void KTMessageBoard::onSwitchSegmented(kit::SegmentedControl* control)
{
    contentView()->setContentOffset(QPointF(control->selectedSegmentIndex() * KTStyle::W(), 0), false);
    settingCurrentScrollsToTop();
}

void KTMessageBoard::settingCurrentScrollsToTop()
{
    const int index = segmented()->selectedSegmentIndex();
    tapMessageBoardIndex(kit::Strings::format("%d", index));
    // Exactly one table has the flag at a time, the one on show.
    messageNewTable()->setScrollsToTop(index == 0);
    messageHotTable()->setScrollsToTop(index != 0);
    KTBoardPageLog::listShown(index);
}

// ---------------------------------------------------------------------------------------
// Loading the lists: each list pages on its own, one request at a time

void KTMessageBoard::loadMessageNewData()
{
    m_new->reload();
    // The index is read after reload(), so the page logged is the one the list holds once the
    // reload has been asked for.
    KTBoardPageLog::pageAsked(kit::Strings::format("%lli", static_cast<long long>(m_new->pageIndex())));
}

void KTMessageBoard::loadMessageHotData()
{
    m_hot->reload();
    KTBoardPageLog::pageAsked(kit::Strings::format("%lli", static_cast<long long>(m_hot->pageIndex())));
}

void KTMessageBoard::loadMore(KTMessageBoardList& list)
{
    // Read before the request, so the log names the page held at that moment even if loadMore()
    // changes the index: with index 2 it logs "2", or nothing when the request is refused.
    const QString page = kit::Strings::format("%lli", static_cast<long long>(list.pageIndex()));
    // Not sent while the list's reload is out: that answer decides what the next page is.
    if (list.loadMore())
        KTBoardPageLog::pageAsked(page);
}

void KTMessageBoard::loadMessageNewMoreInfo()
{
    loadMore(*m_new);
}

void KTMessageBoard::loadMessageHotMoreInfo()
{
    loadMore(*m_hot);
}

void KTMessageBoard::loadMessageNewDataOfPageIndex(const QString& pageIndex)
{
    // Goes straight to the list and, unlike the reload and load-more paths, logs no page.
    m_new->requestPage(kit::integerValue(pageIndex));
}

void KTMessageBoard::loadMessageHotDataOfPageIndex(const QString& pageIndex)
{
    m_hot->requestPage(kit::integerValue(pageIndex));
}

KTMessageBoard::ItemList KTMessageBoard::messageNewItemsInit()
{
    // Returned by value: changing the result does not alter the list, whereas messageNewArray()
    // gives access to the live items.
    return m_new->cachedItems();
}

KTMessageBoard::ItemList KTMessageBoard::messageHotItemsInit()
{
    return m_hot->cachedItems();
}

// ---------------------------------------------------------------------------------------
// What the status bar does not keep on its own

void KTMessageBoard::didUpdateToLocation(kit::LocationManager* manager, const kit::Location& newLocation,
                                         const std::optional<kit::Location>&)
{
    // Only the new location is passed on; the previous one is ignored.
    m_statusBar->locationUpdated(manager, newLocation);
}

void KTMessageBoard::didServersChanged()
{
    // A change of servers is reported as a login state of false, the same as a change of app key
    // below.
    postLoginStateChange(false);
}

void KTMessageBoard::didAppkeyChanged()
{
    postLoginStateChange(false);
}
