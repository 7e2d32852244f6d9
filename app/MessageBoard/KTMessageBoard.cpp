#include "MessageBoard/KTMessageBoard.h"

#include "AppDelegate.h"
#include "Common/KTAccessNetInfo.h"
#include "Common/KTAppInterface.h"
#include "Common/KTDisplayAlert.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTNavigationController.h"
#include "Common/KTNetworkFailer.h"
#include "Common/KTNotificationNames.h"
#include "Common/KTPageToVLog.h"
#include "Common/KTTabBarController.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTUtility.h"
#include "Common/KTVlogSingleton.h"
#include "Common/UIViewController+HUD.h"
#include "External/KTWebViewControl/KTWebViewController.h"
#include "MessageBoard/KTBrowseURLPhotos.h"
#include "MessageBoard/KTMessageReport.h"
#include "MessageBoard/KTMessageTableCell.h"
#include "MessageBoard/KTReleaseMessage.h"
#include "MessageBoard/KTStandInScreen.h"
#include "MessageBoard/KTUserComment.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "PrivateChat/Common/KTChatMessgeExt.h"
#include "UserCenter/KTGetPackage.h"
#include "UserTopic/KTTopicDetail.h"
#include "kit/core/Clock.h"
#include "kit/core/Localization.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Strings.h"
#include "kit/core/UserDefaults.h"
#include "kit/core/Value.h"
#include "kit/location/Geocoder.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/Toast.h"
#include "kit/ui/Window.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

// The board's own artwork is compiled into the static app library: registered on first use.
static void initBoardScreenResources()
{
    Q_INIT_RESOURCE(boardscreen);
}

namespace {

const QString kCellIdentifier = QStringLiteral("messageTableCell");
const QString kNewCacheKey = QStringLiteral("kRecordNewMessageHistoryInfo");
const QString kHotCacheKey = QStringLiteral("kRecordHotMessageHistoryInfo");
const QString kBoardPage = QStringLiteral("KTMessageBoard");
const QString kBoardHotPage = QStringLiteral("KTMessageBoard2");
const QString kTransferFailed = QStringLiteral("网络不太顺畅哦~ ");
constexpr int kControlTagBase = 10000;
constexpr int kPageSize = 10;
constexpr double kOnlineCheckSeconds = 60;
constexpr double kWifiFrameSeconds = 0.5;
constexpr int kWifiFrames = 4;

// Dialog tags.
constexpr int kBuyAlert = 8000;
constexpr int kExpiredAlert = 8008;
constexpr int kReloginAlert = 8009;
constexpr int kOtherDeviceAlert = 8014;
constexpr int kRemovedAlert = 8015;

const QString kOtherDeviceText = QStringLiteral(
    "你的账号已在其他设备登录，如果该操作非本人操作，请您及时修改账号密码防止账号丢失导致信息泄露和无法"
    "正常使用网络。您将在重新登录后继续使用网络！");

qint64 s_wifiImageFrame = 0;
qint64 s_tabReTapCount = -1;

double screenWidth()
{
    return kit::Screen::mainScreen().bounds().width();
}

KTAccessNetInfo& session()
{
    return KTAccessNetInfo::shareKTAccessNetInfo();
}

kit::ChatManager* chat()
{
    return kit::Messaging::sharedInstance().chatManager();
}

QString mapped(const QString& page)
{
    const QString tag = KTPageToVLog::vlogWithPage(page);
    return tag.isNull() ? page : tag;
}

bool isStatus200(const QJsonValue& reply)
{
    return kit::describe(reply[QStringLiteral("status")]) == u"200";
}

// Only web addresses leave the app or load in a page; anything else in a post is data.
QUrl webURL(const QString& text)
{
    const QUrl url(text.trimmed());
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty() ? url : QUrl();
}

}  // namespace

struct KTMessageBoard::ListState {
    bool newest = true;
    QString order, cacheKey, pageName;
    QPointer<kit::View> view;
    QPointer<kit::TableView> table;
    ItemList items;
    bool itemsLoaded = false;
    qint64 pageIndex = 2;
    // Bumped by every reload; an answer to a request sent before the latest reload is dropped.
    quint64 generation = 0;
};

KTMessageBoard::KTMessageBoard(QObject* parent)
    : KTViewController(parent), m_new(std::make_unique<ListState>()), m_hot(std::make_unique<ListState>())
{
    m_new->newest = true;
    m_new->order = QStringLiteral("1");
    m_new->cacheKey = kNewCacheKey;
    m_new->pageName = kBoardPage;
    m_hot->newest = false;
    m_hot->order = QStringLiteral("2");
    m_hot->cacheKey = kHotCacheKey;
    m_hot->pageName = kBoardHotPage;
    static const bool resources = (initBoardScreenResources(), true);
    Q_UNUSED(resources);
    KTRegisterBoardStandInScreens();
}

KTMessageBoard::~KTMessageBoard()
{
    unregisterNotifications();
    if (m_checkOnlineTimer)
        m_checkOnlineTimer->invalidate();
    if (m_loopWifiTimer)
        m_loopWifiTimer->invalidate();
}

qint64 KTMessageBoard::hotPageIndex() const
{
    return m_hot->pageIndex;
}

qint64 KTMessageBoard::newPageIndex() const
{
    return m_new->pageIndex;
}

qint64 KTMessageBoard::wifiImageFrame()
{
    return s_wifiImageFrame;
}

qint64 KTMessageBoard::tabReTapCount()
{
    return s_tabReTapCount;
}

void KTMessageBoard::resetClassState()
{
    s_wifiImageFrame = 0;
    s_tabReTapCount = -1;
}

// ---------------------------------------------------------------------------------------
// Start-up, appearance and the views

void KTMessageBoard::viewDidLoad()
{
    KTViewController::viewDidLoad();
    m_chatMessageExt = std::make_unique<KTChatMessgeExt>();
    setNavigationBar();
    initSubViews();
    m_new->pageIndex = 2;
    m_hot->pageIndex = 2;
    m_lastId = QStringLiteral("0");
    m_isPopBuyAlert = false;
    entrySettingTabBar();
    kit::NotificationCenter::defaultCenter().addObserver(
        this, kKTWifiStatusNotification, [this](const kit::Notification& n) { updateOlvanoStatus(&n); });
    locationManager()->startUpdatingLocation();
}

void KTMessageBoard::viewWillAppear(bool animated)
{
    KTViewController::viewWillAppear(animated);
    getNewMessage();
    const QJsonValue stored = KTUtility::getUserDefaults(QStringLiteral("kRecordOldAppVersion"));
    if (!stored.isString() || stored.toString() != KTUtility::getAppVersion())
        loginAgain();
}

void KTMessageBoard::setNavigationBar()
{
    navigationItem()->setRightBarButtonItem(new kit::BarButtonItem(
        kit::Image::named(QStringLiteral("PublishMessage")), kit::BarButtonItem::StylePlain, this,
        &KTMessageBoard::onClickRightButtonItem));
    auto* left = new kit::Button(QRectF(0, 0, 60, 44));
    left->setImage(kit::Image::named(QStringLiteral("MyPublishMessage")), kit::ControlStateNormal);
    left->setImageEdgeInsets(kit::EdgeInsets{0, -30, 0, 0});
    left->addTarget(this, &KTMessageBoard::onClickLeftButtonItem, kit::ControlEventTouchUpInside);
    left->addSubview(smallCircle());
    navigationItem()->setLeftBarButtonItem(new kit::BarButtonItem(left));
    navigationItem()->setTitleView(segmented());
}

kit::Label* KTMessageBoard::smallCircle()
{
    if (!m_smallCircle) {
        m_smallCircle = new kit::Label(QRectF(20, 10, 8, 8));
        m_smallCircle->setCornerRadius(4);
        m_smallCircle->setMasksToBounds(true);
        m_smallCircle->setBackgroundColor(Qt::red);
        m_smallCircle->setHidden(true);
        m_smallCircle->setObjectName(QStringLiteral("smallCircle"));
    }
    return m_smallCircle;
}

void KTMessageBoard::initSubViews()
{
    view()->addSubview(contentView());
    contentView()->addSubview(messageHotView());
    contentView()->addSubview(messageNewView());
    messageHotView()->addSubview(messageHotTable());
    messageNewView()->addSubview(messageNewTable());
    olvanoWIFIHeadView()->addSubview(olvanoWIFIImage());
    olvanoWIFIHeadView()->addSubview(olvanoWIFILabel());
    olvanoWIFIHeadView()->addSubview(olvanoWIFIButton());
    messageNewTable()->setTableHeaderView(olvanoWIFIHeadView());
}

kit::ScrollView* KTMessageBoard::contentView()
{
    if (!m_contentView) {
        const QRectF screen = kit::Screen::mainScreen().bounds();
        const double w = screen.width();
        m_contentView = new kit::ScrollView(QRectF(0, 0, w, screen.height() - 49 - 64));
        m_contentView->setBackgroundColor(Qt::transparent);
        m_contentView->setPagingEnabled(true);
        m_contentView->setDelegate(this);
        m_contentView->setShowsHorizontalScrollIndicator(false);
        m_contentView->setBounces(false);
        m_contentView->setScrollsToTop(false);
        m_contentView->setContentOffset(QPointF(0, 0));
        m_contentView->setContentSize(QSizeF(2 * w, 0));
        m_contentView->setObjectName(QStringLiteral("contentView"));
    }
    return m_contentView;
}

kit::View* KTMessageBoard::messageNewView()
{
    if (!m_new->view) {
        m_new->view = new kit::View(contentView()->bounds());
        m_new->view->setBackgroundColor(Qt::transparent);
        m_new->view->setObjectName(QStringLiteral("messageNewView"));
    }
    return m_new->view;
}

kit::View* KTMessageBoard::messageHotView()
{
    if (!m_hot->view) {
        m_hot->view = new kit::View(contentView()->bounds().translated(screenWidth(), 0));
        m_hot->view->setBackgroundColor(Qt::transparent);
        m_hot->view->setObjectName(QStringLiteral("messageHotView"));
    }
    return m_hot->view;
}

kit::SegmentedControl* KTMessageBoard::segmented()
{
    if (!m_segmented) {
        const double w = screenWidth();
        m_segmented = new kit::SegmentedControl({QStringLiteral("最新"), QStringLiteral("最热")});
        m_segmented->setFrame(QRectF(w / 3, 0, w / 3, 30));
        m_segmented->setBackgroundColor(Qt::transparent);
        m_segmented->setCornerRadius(15);
        m_segmented->setMasksToBounds(true);
        m_segmented->setBorderColor(Qt::white);
        m_segmented->setBorderWidth(1);
        m_segmented->setSelectedSegmentIndex(0);
        m_segmented->addTarget(this, &KTMessageBoard::onSwitchSegmented, kit::ControlEventValueChanged);
        m_segmented->setObjectName(QStringLiteral("segmented"));
    }
    return m_segmented;
}

kit::TableView* KTMessageBoard::makeTable(const QRectF& frame, void (KTMessageBoard::*reload)(),
                                          void (KTMessageBoard::*more)())
{
    auto* table = new kit::TableView(frame, kit::TableView::Plain);
    table->setBackgroundColor(kit::Color::groupTableViewBackground());
    table->setSeparatorStyle(kit::TableView::SeparatorNone);
    table->setDelegate(this);
    table->setDataSource(this);
    table->setTableFooterView(new kit::View(QRectF()));
    auto* header = new kit::RefreshHeader([this, reload] { (this->*reload)(); }, this);
    header->setImages(headerIdleImageArray(), kit::RefreshHeader::Idle);
    header->setImages(headerPullingImageArray(), kit::RefreshHeader::Pulling);
    header->setImages(headerRefreshingImageArray(), kit::RefreshHeader::Refreshing);
    table->setRefreshHeader(header);
    table->setLoadMoreFooter(new kit::LoadMoreFooter([this, more] { (this->*more)(); }, this));
    header->beginRefreshing();
    auto* press = new kit::LongPressGestureRecognizer;
    press->setDelegate(this);
    press->addTarget(this, &KTMessageBoard::handleLongPressTableCell);
    kit::addGestureRecognizer(table, press);
    return table;
}

kit::TableView* KTMessageBoard::messageNewTable()
{
    if (!m_new->table) {
        m_new->table = makeTable(messageNewView()->bounds(), &KTMessageBoard::loadMessageNewData,
                                 &KTMessageBoard::loadMessageNewMoreInfo);
        m_new->table->setObjectName(QStringLiteral("messageNewTable"));
    }
    return m_new->table;
}

kit::TableView* KTMessageBoard::messageHotTable()
{
    if (!m_hot->table) {
        m_hot->table = makeTable(messageNewView()->bounds(), &KTMessageBoard::loadMessageHotData,
                                 &KTMessageBoard::loadMessageHotMoreInfo);
        m_hot->table->setScrollsToTop(false);
        m_hot->table->setObjectName(QStringLiteral("messageHotTable"));
    }
    return m_hot->table;
}

KTMessageBoard::ItemList& KTMessageBoard::itemsOf(ListState& list)
{
    if (!list.itemsLoaded) {
        list.itemsLoaded = true;
        list.items = list.newest ? messageNewItemsInit() : messageHotItemsInit();
    }
    return list.items;
}

KTMessageBoard::ItemList& KTMessageBoard::messageHotArray()
{
    return itemsOf(*m_hot);
}

KTMessageBoard::ItemList& KTMessageBoard::messageNewArray()
{
    return itemsOf(*m_new);
}

KTMessageBoard::ListState* KTMessageBoard::listOf(const QObject* table)
{
    if (table && table == m_new->table)
        return m_new.get();
    if (table && table == m_hot->table)
        return m_hot.get();
    return nullptr;
}

KTMessageBoard::ListState& KTMessageBoard::currentList()
{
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
    QPointer<KTMessageBoard> self(this);
    composer->setDismissBlock([self] {
        if (!self)
            return;
        self->loadMessageNewData();
        self->segmented()->setSelectedSegmentIndex(0);
        self->contentView()->setContentOffset(QPointF(0, 0), false);
        self->messageNewTable()->scrollRectToVisible(
            QRectF(0, 0, screenWidth(), 20 * KTMessageTableCell::screenScale()), true);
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
    screen->setHidesBottomBarWhenPushed(true);
    if (kit::NavigationController* nav = navigationController())
        nav->pushViewController(screen, animated);
    else
        kit::releaseController(screen);
}

void KTMessageBoard::entrySettingTabBar()
{
    kit::TabBarController* tabs = tabBarController();
    if (!tabs)
        return;
    tabs->setDelegate(this);
    if (auto* root = qobject_cast<KTTabBarController*>(tabs); root && root->isDirectJumpToIM())
        updateOlvanoStatus(nullptr);
}

void KTMessageBoard::getNewMessage()
{
    QPointer<kit::Label> dot = smallCircle();
    KTHotMessageInterface::shareInterface().getNewComment(
        [dot](const QJsonValue& reply) {
            if (!dot)
                return;
            const bool show = reply.isObject() && isStatus200(reply) &&
                              kit::integerValue(kit::describe(kit::valueAt(
                                  reply, {QStringLiteral("objlist"), QStringLiteral("new_comment")}))) >= 1;
            dot->setHidden(!show);
        },
        [dot](const kit::HttpError&) {
            if (dot)
                dot->setHidden(true);
        },
        this);
}

void KTMessageBoard::tabBarController_didSelectViewController(kit::TabBarController* tabBarController,
                                                              kit::ViewController*)
{
    if (tabBarController->selectedIndex() != 0) {
        s_tabReTapCount = -1;
        return;
    }
    ++s_tabReTapCount;
    if (s_tabReTapCount == 1) {
        const qint64 page = qint64(contentView()->contentOffset().x() / screenWidth());
        kit::TableView* table = page != 0 ? messageHotTable() : messageNewTable();
        table->refreshHeader()->beginRefreshing();
        s_tabReTapCount = 0;
    }
}

// ---------------------------------------------------------------------------------------
// Loading the lists

void KTMessageBoard::loadMessageNewData()
{
    m_new->pageIndex = 1;
    m_lastId = QStringLiteral("0");
    ++m_new->generation;
    loadMessageNewDataOfPageIndex(QStringLiteral("1"));
    upLoadLogWithIndex(kit::Strings::format("%lli", static_cast<long long>(m_new->pageIndex)));
}

void KTMessageBoard::loadMessageHotData()
{
    m_hot->pageIndex = 1;
    ++m_hot->generation;
    loadMessageHotDataOfPageIndex(QStringLiteral("1"));
    upLoadLogWithIndex(kit::Strings::format("%lli", static_cast<long long>(m_hot->pageIndex)));
}

void KTMessageBoard::loadMessageNewMoreInfo()
{
    const QString page = kit::Strings::format("%lli", static_cast<long long>(m_new->pageIndex));
    loadMessageNewDataOfPageIndex(page);
    upLoadLogWithIndex(page);
}

void KTMessageBoard::loadMessageHotMoreInfo()
{
    const QString page = kit::Strings::format("%lli", static_cast<long long>(m_hot->pageIndex));
    loadMessageHotDataOfPageIndex(page);
    upLoadLogWithIndex(page);
}

void KTMessageBoard::loadMessageNewDataOfPageIndex(const QString& pageIndex)
{
    loadPage(*m_new, pageIndex);
}

void KTMessageBoard::loadMessageHotDataOfPageIndex(const QString& pageIndex)
{
    loadPage(*m_hot, pageIndex);
}

void KTMessageBoard::loadPage(ListState& list, const QString& pageIndex)
{
    setStatusBarNetworkActivity(true);
    const quint64 generation = list.generation;
    ListState* target = &list;
    const QString lastId = list.newest ? m_lastId : QStringLiteral("0");
    KTHotMessageInterface::shareInterface().getPostListWithOrder(
        list.order, pageIndex, lastId,
        [this, target, generation, pageIndex](const QJsonValue& reply) {
            if (generation != target->generation)
                return;  // a newer reload superseded this request
            handlePage(*target, pageIndex, reply);
        },
        [this, target, generation](const kit::HttpError& error) {
            KT_LOG(QStringLiteral("getPostList failed: ") + error.message);
            if (generation != target->generation)
                return;
            setStatusBarNetworkActivity(false);
            if (target->table) {
                target->table->refreshHeader()->endRefreshing();
                target->table->loadMoreFooter()->endRefreshingWithNoMoreData();
            }
            kit::Toast::show(target->view, kTransferFailed);
        },
        this);
}

void KTMessageBoard::handlePage(ListState& list, const QString& pageIndex, const QJsonValue& reply)
{
    setStatusBarNetworkActivity(false);
    kit::TableView* table = list.table;
    if (!table)
        return;
    kit::LoadMoreFooter* footer = table->loadMoreFooter();
    table->refreshHeader()->endRefreshing();
    if (!reply.isObject()) {
        footer->endRefreshingWithNoMoreData();
        return;
    }
    if (!isStatus200(reply)) {
        auto* notice = new KTAlertView(list.view->bounds(), kit::describe(reply[QStringLiteral("mags")]), 1);
        notice->show(list.view, [] {});
        // The footer would otherwise spin on after a refused next page.
        if (footer->isRefreshing())
            footer->endRefreshing();
        return;
    }
    const QJsonValue objlist = reply[QStringLiteral("objlist")];
    const QJsonValue lists = objlist[QStringLiteral("lists")];
    if (!lists.isArray()) {
        footer->endRefreshingWithNoMoreData();
        return;
    }
    ItemList& items = itemsOf(list);
    // A first page is the one the request asked for as page 1, whatever the cursor is now.
    if (pageIndex == u"1") {
        KTUtility::setUserDefaults(objlist, list.cacheKey);
        items.clear();
        const QJsonValue superdata = objlist[QStringLiteral("superdata")];
        if (list.newest && superdata.isObject())
            items.prepend(KTMessageTableItem::detailModelWithDict(superdata));
    }
    const QJsonArray posts = lists.toArray();
    for (const QJsonValue& post : posts) {
        KTMessageTableItemPtr item = KTMessageTableItem::detailModelWithDict(post);
        if (!list.newest &&
            std::any_of(items.cbegin(), items.cend(),
                        [&item](const KTMessageTableItemPtr& held) { return held->isEqual(item.get()); }))
            continue;
        items.append(item);
    }
    if (posts.size() < kPageSize) {
        footer->endRefreshingWithNoMoreData();
    } else {
        ++list.pageIndex;
        footer->endRefreshing();
        if (list.newest && !items.isEmpty())
            m_lastId = items.last()->postID();
    }
    table->reloadData();
}

KTMessageBoard::ItemList KTMessageBoard::messageNewItemsInit()
{
    ItemList items;
    const QJsonValue cached = KTUtility::getUserDefaults(kNewCacheKey);
    const QJsonArray lists = cached[QStringLiteral("lists")].toArray();
    if (lists.isEmpty())
        return items;
    for (const QJsonValue& post : lists)
        items.append(KTMessageTableItem::detailModelWithDict(post));
    const QJsonValue superdata = cached[QStringLiteral("superdata")];
    if (superdata.isObject())
        items.prepend(KTMessageTableItem::detailModelWithDict(superdata));
    m_lastId = items.last()->postID();
    return items;
}

KTMessageBoard::ItemList KTMessageBoard::messageHotItemsInit()
{
    ItemList items;
    const QJsonArray lists = KTUtility::getUserDefaults(kHotCacheKey)[QStringLiteral("lists")].toArray();
    for (const QJsonValue& post : lists)
        items.append(KTMessageTableItem::detailModelWithDict(post));
    return items;
}

// ---------------------------------------------------------------------------------------
// Rows

int KTMessageBoard::numberOfRowsInSection(kit::TableView* tableView, int)
{
    ListState* list = listOf(tableView);
    return list ? int(itemsOf(*list).size()) : 0;
}

kit::TableViewCell* KTMessageBoard::cellForRowAtIndexPath(kit::TableView* tableView,
                                                          const kit::IndexPath& indexPath)
{
    auto* cell = qobject_cast<KTMessageTableCell*>(tableView->dequeueReusableCell(kCellIdentifier));
    if (!cell)
        cell = new KTMessageTableCell(kit::TableViewCell::StyleDefault, kCellIdentifier);
    ListState* list = listOf(tableView);
    if (!list || indexPath.row < 0 || indexPath.row >= itemsOf(*list).size())
        return cell;
    const KTMessageTableItemPtr& item = itemsOf(*list).at(indexPath.row);
    const int tag = kControlTagBase + indexPath.row;
    auto wire = [this, tag](kit::Button* control, void (KTMessageBoard::*action)(kit::Button*)) {
        control->addTarget(this, action, kit::ControlEventTouchUpInside);
        control->setTag(tag);
    };
    wire(cell->headImage(), &KTMessageBoard::onClickHeadImage);
    wire(cell->sexAndAge(), &KTMessageBoard::onClickHeadImage);
    wire(cell->userName(), &KTMessageBoard::onClickHeadImage);
    wire(cell->comeFrom(), &KTMessageBoard::onClickComeFrom);
    wire(cell->attention(), &KTMessageBoard::onClickAttention);
    static constexpr void (KTMessageBoard::*photoActions[9])(kit::Button*) = {
        &KTMessageBoard::onClickImageButton1, &KTMessageBoard::onClickImageButton2,
        &KTMessageBoard::onClickImageButton3, &KTMessageBoard::onClickImageButton4,
        &KTMessageBoard::onClickImageButton5, &KTMessageBoard::onClickImageButton6,
        &KTMessageBoard::onClickImageButton7, &KTMessageBoard::onClickImageButton8,
        &KTMessageBoard::onClickImageButton9};
    for (int i = 0; i < 9; ++i)
        wire(cell->attachments()[size_t(i)], photoActions[i]);
    wire(cell->webLink(), &KTMessageBoard::onClickWebLink);
    wire(cell->likeButton(), &KTMessageBoard::onClickLikeButton);
    wire(cell->commentButton(), &KTMessageBoard::onClickCommentButton);
    wire(cell->collectButton(), &KTMessageBoard::onClickCollectButton);
    cell->setMessageItem(item);
    return cell;
}

double KTMessageBoard::heightForRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath)
{
    ListState* list = listOf(tableView);
    if (!list || indexPath.row < 0 || indexPath.row >= itemsOf(*list).size())
        return 0;
    return KTMessageTableCell::heightForMessageItem(*itemsOf(*list).at(indexPath.row));
}

void KTMessageBoard::didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    ListState* list = listOf(tableView);
    if (!list || indexPath.row < 0 || indexPath.row >= itemsOf(*list).size())
        return;
    const KTMessageTableItemPtr item = itemsOf(*list).at(indexPath.row);
    if (item->iosAdvertURL().size() < 2) {
        auto* page = new KTUserComment;
        page->setPostID(item->postID());
        page->setDismissBlock([](bool) {});
        pushScreen(page);
        return;
    }
    if (internetGateOpen()) {
        if (const QUrl url = webURL(item->iosAdvertURL()); url.isValid())
            kit::Application::sharedApplication().openURL(url);
        else
            KT_LOG(QStringLiteral("promotion link is not a web address; not opened"));
        return;
    }
    auto* failer = new KTNetworkFailer;
    failer->setTitle(QStringLiteral("找不到网页"));
    pushScreen(failer);
}

bool KTMessageBoard::internetGateOpen()
{
    KTAccessNetInfo& info = session();
    const bool internetTime =
        kit::integerValue(info.channel_expires()) > 0 || kit::intValue(info.chan_id()) == 45;
    return internetTime && AppDelegate::isNetworkReachable();
}

// ---------------------------------------------------------------------------------------
// Page views, switching lists

void KTMessageBoard::upLoadLogWithIndex(const QString& pageIndex)
{
    auto& vlog = KTVlogSingleton::shareKTVlogSingleton();
    upLoadLogWithRefer_tag(mapped(vlog.pv_refer_tag()), mapped(vlog.pv_page_tag()), pageIndex);
}

void KTMessageBoard::upLoadLogWithRefer_tag(const QString& refer_tag, const QString& page_tag,
                                            const QString& page_idx)
{
    auto& vlog = KTVlogSingleton::shareKTVlogSingleton();
    const QString now = KTUtility::getTimestamp();
    const QString orderNumber = kit::Strings::format(
        "%lld", static_cast<long long>(kit::integerValue(now) - kit::integerValue(vlog.pv_order_number())));
    KTAppInterface::shareKTAppInterface().upLoadLogWithRefer_tag(
        refer_tag, page_tag, QStringLiteral("0"), orderNumber,
        page_idx.isNull() ? QStringLiteral("0") : page_idx, QStringLiteral("0"),
        [](const QJsonValue& reply) { KT_LOG(QStringLiteral("vLog = ") + kit::describe(reply)); },
        [](const kit::HttpError& error) { KT_LOG(QStringLiteral("vLog error : ") + error.message); }, &vlog);
    vlog.setPv_order_number(now);
    vlog.setPv_refer_tag(page_tag);
}

void KTMessageBoard::scrollViewDidEndDecelerating(kit::ScrollView* scrollView)
{
    if (scrollView != m_contentView)
        return;
    segmented()->setSelectedSegmentIndex(int(contentView()->contentOffset().x() / screenWidth()));
    settingCurrentScrollsToTop();
}

void KTMessageBoard::onSwitchSegmented(kit::SegmentedControl* control)
{
    contentView()->setContentOffset(QPointF(control->selectedSegmentIndex() * screenWidth(), 0), false);
    settingCurrentScrollsToTop();
}

void KTMessageBoard::settingCurrentScrollsToTop()
{
    const int index = segmented()->selectedSegmentIndex();
    tapMessageBoardIndex(kit::Strings::format("%d", index));
    messageNewTable()->setScrollsToTop(index == 0);
    messageHotTable()->setScrollsToTop(index != 0);
    const QString page = index == 0 ? kBoardPage : kBoardHotPage;
    auto& vlog = KTVlogSingleton::shareKTVlogSingleton();
    vlog.setPv_page_tag(page);
    upLoadLogWithRefer_tag(mapped(vlog.pv_refer_tag()), mapped(page), QStringLiteral("0"));
}

// ---------------------------------------------------------------------------------------
// Post actions

KTMessageBoard::ListState* KTMessageBoard::listOfControl(const kit::Control* control, qint64* row)
{
    if (!control)
        return nullptr;
    ListState* list = nullptr;
    for (const QObject* o = control->parent(); o && !list; o = o->parent())
        list = listOf(o);
    if (!list)
        return nullptr;
    const qint64 r = qint64(control->tag()) - kControlTagBase;
    if (r < 0 || r >= itemsOf(*list).size())
        return nullptr;
    *row = r;
    return list;
}

KTMessageTableItemPtr KTMessageBoard::itemOfControl(const kit::Control* control, ListState** list,
                                                    qint64* row)
{
    qint64 r = 0;
    ListState* owner = listOfControl(control, &r);
    if (!owner)
        return nullptr;
    if (list)
        *list = owner;
    if (row)
        *row = r;
    return itemsOf(*owner).at(r);
}

void KTMessageBoard::onClickCommentButton(kit::Button* sender)
{
    const KTMessageTableItemPtr item = itemOfControl(sender);
    if (!item)
        return;
    auto* page = new KTUserComment;
    page->setPostID(item->postID());
    page->setDismissBlock([](bool) {});
    pushScreen(page);
}

void KTMessageBoard::onClickLikeButton(kit::Button* sender)
{
    ListState* list = nullptr;
    const KTMessageTableItemPtr item = itemOfControl(sender, &list);
    if (!item)
        return;
    if (item->isLike() != u"1") {
        kit::Toast::show(list->view, QStringLiteral("用户已点过赞!"));
        return;
    }
    kit::Toast::show(list->view, QStringLiteral("点赞成功"));
    sender->setImage(kit::Image::named(QStringLiteral("HotMessageSupport")), kit::ControlStateNormal);
    item->setIsLike(QStringLiteral("99"));
    item->setLikeCount(kit::Strings::format("%lld", static_cast<long long>(item->likeCountValue() + 1)));
    list->table->reloadData();
    KTHotMessageInterface::shareInterface().supportPostWithID(
        item->postID(), QStringLiteral("post"),
        [](const QJsonValue& reply) { KT_LOG(QStringLiteral("supportPostWithID->") + kit::describe(reply)); },
        {});
}

void KTMessageBoard::onClickCollectButton(kit::Button* sender)
{
    ListState* list = nullptr;
    const KTMessageTableItemPtr item = itemOfControl(sender, &list);
    if (!item)
        return;
    const bool adding = item->isCollect() == u"1";
    kit::Toast::show(list->view, adding ? QStringLiteral("收藏成功") : QStringLiteral("取消收藏成功"));
    sender->setImage(kit::Image::named(adding ? QStringLiteral("HotMessageCollect")
                                              : QStringLiteral("HotMessageNoCollect")),
                     kit::ControlStateNormal);
    item->setIsCollect(adding ? QStringLiteral("99") : QStringLiteral("1"));
    // A count never goes below 0, and it is folded again from the raw number.
    const qint64 count = qMax<qint64>(0, item->collectcountValue() + (adding ? 1 : -1));
    item->setCollectcount(kit::Strings::format("%lld", static_cast<long long>(count)));
    list->table->reloadData();
    KTHotMessageInterface::shareInterface().collectionWithPostID(
        item->postID(), adding ? QStringLiteral("add") : QStringLiteral("cancel"),
        [](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("collectionWithPostID->") + kit::describe(reply));
        },
        {});
}

void KTMessageBoard::onClickHeadImage(kit::Button* sender)
{
    const KTMessageTableItemPtr item = itemOfControl(sender);
    if (!item)
        return;
    auto* page = new KTUserReleaseMessage;
    page->setUserReleaseID(item->userID());
    pushScreen(page);
}

void KTMessageBoard::onClickComeFrom(kit::Button* sender)
{
    const KTMessageTableItemPtr item = itemOfControl(sender);
    if (!item)
        return;
    auto* page = new KTTopicDetail;
    page->setTopicId(item->topicID());
    page->setDismissBlock([](bool) {});
    pushScreen(page);
}

void KTMessageBoard::onClickAttention(kit::Button* sender)
{
    ListState* list = nullptr;
    qint64 row = 0;
    const KTMessageTableItemPtr item = itemOfControl(sender, &list, &row);
    if (!item)
        return;
    if (!AppDelegate::isNetworkReachable()) {
        kit::Toast::show(list->view, QStringLiteral("关注失败，请检查网络设置!"));
        return;
    }
    kit::Toast::show(list->view, QStringLiteral("关注成功"));
    const QString status = item->attentionStatus();
    if (status == u"0" || status == u"2")
        attentionUserAdd(item, row);
    else
        attentionUserCancel(item, row);
}

void KTMessageBoard::attentionUserAdd(const KTMessageTableItemPtr& item, qint64)
{
    item->setAttentionStatus(QStringLiteral("1"));
    if (m_new->table)
        m_new->table->reloadData();
    if (m_hot->table)
        m_hot->table->reloadData();
    QPointer<KTMessageBoard> self(this);
    KTUserAccountInterface::shareKTAppInterface().concernBodyGetWithUUID(
        item->userID(),
        [self, item](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("concernBodyGetWithUUID = ") + kit::describe(reply));
            if (!self || !reply.isObject() || kit::intValue(reply[QStringLiteral("Result")]) != 0)
                return;
            self->m_followType = 1;
            self->messageWithFollowType(self->m_followType, item);
        },
        {}, this);
}

void KTMessageBoard::attentionUserCancel(const KTMessageTableItemPtr& item, qint64)
{
    item->setAttentionStatus(QStringLiteral("0"));
    if (m_new->table)
        m_new->table->reloadData();
    if (m_hot->table)
        m_hot->table->reloadData();
    KTUserAccountInterface::shareKTAppInterface().cancelConcernBodyGetWithUUID(
        item->userID(),
        [](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("cancelConcernBodyGetWithUUID = ") + kit::describe(reply));
        },
        {});
}

void KTMessageBoard::messageWithFollowType(int followType, const KTMessageTableItemPtr& messageItem)
{
    QPointer<KTMessageBoard> self(this);
    const int statusBefore = kit::intValue(messageItem->followStatus());
    KTUserAccountInterface::shareKTAppInterface().getChatUserInfoWithUUID(
        messageItem->userID(),
        [self, followType, messageItem, statusBefore](const QJsonValue& reply) {
            if (!self)
                return;
            // Only a messaging id the lookup really gave is a recipient.
            const QJsonValue imcloudid = reply[QStringLiteral("imcloudid")];
            if (!reply.isObject() || !imcloudid.isString())
                return;
            if (imcloudid.toString().isEmpty()) {
                self->sendMessageFailAlertView();
                return;
            }
            const int defriend = kit::intValue(reply[QStringLiteral("isdefriend")]);
            if (defriend != 0)
                return;
            const int status = KTChatMessgeExt::followStatusAfter(statusBefore, followType);
            const QJsonObject ext = self->m_chatMessageExt->messageWithMessageExtNickname(
                messageItem->nickName(), messageItem->avatorUrl(), status, followType, messageItem->userID(),
                defriend);
            self->m_chatMessageExt->sendMessageWithChatter(imcloudid.toString(), QString(""), ext);
        },
        {}, this);
}

void KTMessageBoard::sendMessageFailAlertView()
{
    showNotice(currentList().view, QStringLiteral("对方账号保护中,消息通知失败!"), 2);
}

void KTMessageBoard::showNotice(kit::View* view, const QString& text, int alertType)
{
    if (!view)
        return;
    auto* notice = new KTAlertView(view->bounds(), text, alertType);
    notice->show(view, [] {});
}

void KTMessageBoard::onClickImageButton(kit::Button* sender, qint64 photoIndex)
{
    const KTMessageTableItemPtr item = itemOfControl(sender);
    if (!item || !item->attachment())
        return;
    auto* viewer = new KTBrowseURLPhotos;
    viewer->setPhotoImageUrls(*item->attachment());
    viewer->setPhotoIndex(int(photoIndex));
    pushScreen(viewer, false);
}

void KTMessageBoard::onClickWebLink(kit::Button* sender)
{
    const KTMessageTableItemPtr item = itemOfControl(sender);
    if (!item)
        return;
    if (!internetGateOpen()) {
        auto* failer = new KTNetworkFailer;
        failer->setTitle(QStringLiteral("找不到网页"));
        pushScreen(failer);
        return;
    }
    const QUrl url = webURL(item->url());
    if (!url.isValid()) {
        KT_LOG(QStringLiteral("post link is not a web address; not opened"));
        return;
    }
    auto* page = new KTWebViewController;
    page->setUrl(url);
    pushScreen(page);
}

void KTMessageBoard::handleLongPressTableCell(kit::LongPressGestureRecognizer* recognizer)
{
    if (!recognizer || recognizer->state() != kit::GestureRecognizer::Began)
        return;
    auto* table = qobject_cast<kit::TableView*>(recognizer->view());
    ListState* list = listOf(table);
    if (!list)
        return;
    const auto indexPath =
        table->indexPathForRowAtPoint(recognizer->locationInView(table->contentContainer()));
    if (!indexPath || indexPath->row < 0 || indexPath->row >= itemsOf(*list).size())
        return;
    const KTMessageTableItemPtr item = itemsOf(*list).at(indexPath->row);
    m_longPressIndex = indexPath->row;
    m_longPressPostID = item->postID();
    m_longPressList = list;
    const bool own = item->userID() == session().uuid();
    KTActionSheetWithOthersButtonTitles({own ? QStringLiteral("删除") : QStringLiteral("举报")}, this);
}

void KTMessageBoard::KTActionSheet_clickedButtonAtIndex(KTActionSheet*, int buttonIndex)
{
    if (buttonIndex != 1 || !m_longPressList)
        return;
    ListState& list = *m_longPressList;
    ItemList& items = itemsOf(list);
    // The list may have been reloaded under the sheet: act on the pressed post or on nothing.
    const auto it = std::find_if(items.cbegin(), items.cend(), [this](const KTMessageTableItemPtr& item) {
        return item->postID() == m_longPressPostID;
    });
    if (it == items.cend())
        return;
    m_longPressIndex = it - items.cbegin();
    const KTMessageTableItemPtr item = *it;
    if (item->userID() == session().uuid()) {
        deleteRecordByDateArray(items, list.table, list.view);
        return;
    }
    auto* report = new KTMessageReport;
    report->setReportMessageType(QStringLiteral("post"));
    report->setReportID(item->postID());
    pushScreen(report);
}

void KTMessageBoard::deleteRecordByDateArray(ItemList& array, kit::TableView* tableView,
                                             kit::View* messageView)
{
    const QString postID = m_longPressPostID;
    const bool held = std::any_of(array.cbegin(), array.cend(), [&postID](const KTMessageTableItemPtr& item) {
        return item->postID() == postID;
    });
    if (!held)
        return;
    ListState* list = listOf(tableView);
    QPointer<kit::View> view = messageView;
    KTHotMessageInterface::shareInterface().deleteRecordWithID(
        postID, QStringLiteral("post"),
        [this, list, view, postID](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("deleteRecord->") + kit::describe(reply));
            if (!view)
                return;
            if (!reply.isObject()) {
                showNotice(view, QString(""), 1);
                return;
            }
            if (!isStatus200(reply)) {
                showNotice(view, kit::describe(reply[QStringLiteral("mags")]), 1);
                return;
            }
            auto* notice = new KTAlertView(view->bounds(), QStringLiteral("贴子删除成功!"), 0);
            QPointer<KTMessageBoard> self(this);
            notice->show(view, [self, list, postID] {
                if (!self || !list)
                    return;
                ItemList& items = self->itemsOf(*list);
                // Removed by id: the row it had may hold another post by now.
                const auto gone =
                    std::find_if(items.begin(), items.end(),
                                 [&postID](const KTMessageTableItemPtr& i) { return i->postID() == postID; });
                if (gone == items.end())
                    return;
                items.erase(gone);
                if (list->table)
                    list->table->reloadData();
            });
        },
        {}, this);
}

// ---------------------------------------------------------------------------------------
// The hotspot status bar

kit::View* KTMessageBoard::olvanoWIFIHeadView()
{
    if (!m_olvanoWIFIHeadView) {
        m_olvanoWIFIHeadView = new kit::View(QRectF(0, 0, screenWidth(), 40));
        m_olvanoWIFIHeadView->setBackgroundColor(kit::Color::rgb(253, 231, 219));
        m_olvanoWIFIHeadView->setObjectName(QStringLiteral("olvanoWIFIHeadView"));
    }
    return m_olvanoWIFIHeadView;
}

kit::ImageView* KTMessageBoard::olvanoWIFIImage()
{
    if (!m_olvanoWIFIImage) {
        m_olvanoWIFIImage = new kit::ImageView(QRectF(0, 0, 50, 40));
        m_olvanoWIFIImage->setContentMode(kit::ContentMode::Center);
        m_olvanoWIFIImage->setImage(kit::Image::named(QStringLiteral("KestrumNoWIFIImage")));
        m_olvanoWIFIImage->setObjectName(QStringLiteral("olvanoWIFIImage"));
    }
    return m_olvanoWIFIImage;
}

kit::Label* KTMessageBoard::olvanoWIFILabel()
{
    if (!m_olvanoWIFILabel) {
        const double scale = screenWidth() / 320;
        m_olvanoWIFILabel = new kit::Label(QRectF(olvanoWIFIImage()->frame().right(), 0, scale * 150, 40));
        m_olvanoWIFILabel->setFont(kit::Font::systemFontOfSize(scale <= 1 ? 16 : 17));
        m_olvanoWIFILabel->setBackgroundColor(Qt::transparent);
        m_olvanoWIFILabel->setTextAlignment(kit::TextAlignment::Left);
        m_olvanoWIFILabel->setTextColor(kit::Color::darkGray());
        m_olvanoWIFILabel->setText(QStringLiteral("正在开启极速上网"));
        m_olvanoWIFILabel->setObjectName(QStringLiteral("olvanoWIFILabel"));
    }
    return m_olvanoWIFILabel;
}

kit::Button* KTMessageBoard::olvanoWIFIButton()
{
    if (!m_olvanoWIFIButton) {
        const double w = screenWidth();
        const bool narrow = w / 320 <= 1;
        const QColor green = kit::Color::rgb(91, 194, 164);
        m_olvanoWIFIButton = new kit::Button(QRectF(w - 70, 7.5, 60, 25));
        m_olvanoWIFIButton->setTitle(QStringLiteral("开启"), kit::ControlStateNormal);
        m_olvanoWIFIButton->titleLabel()->setFont(kit::Font::systemFontOfSize(narrow ? 15 : 16));
        m_olvanoWIFIButton->setCornerRadius(10);
        m_olvanoWIFIButton->setMasksToBounds(true);
        m_olvanoWIFIButton->setBorderWidth(1);
        m_olvanoWIFIButton->setBorderColor(green);
        m_olvanoWIFIButton->setTitleColor(green, kit::ControlStateNormal);
        m_olvanoWIFIButton->setTitleColor(kit::Color::darkGray(), kit::ControlStateDisabled);
        m_olvanoWIFIButton->setEnabled(false);
        m_olvanoWIFIButton->addTarget(this, &KTMessageBoard::onClickOlvanoWIFIButton,
                                      kit::ControlEventTouchUpInside);
        m_olvanoWIFIButton->setObjectName(QStringLiteral("olvanoWIFIButton"));
        if (!m_loopWifiTimer)
            m_loopWifiTimer = kit::Timer::scheduled(
                kWifiFrameSeconds, true, [this] { loopWifiImage(); }, this);
    }
    return m_olvanoWIFIButton;
}

kit::LocationManager* KTMessageBoard::locationManager()
{
    if (!m_locationManager) {
        m_locationManager = new kit::LocationManager(this);
        m_locationManager->setDelegate(this);
        m_locationManager->setDesiredAccuracy(kit::LocationManager::kAccuracyBest);
        m_locationManager->setDistanceFilter(kit::LocationManager::kDistanceFilterNone);
        m_locationManager->requestWhenInUseAuthorization();
    }
    return m_locationManager;
}

void KTMessageBoard::updateOlvanoStatus(const kit::Notification* notification)
{
    olvanoWIFIButton()->setEnabled(true);
    if (m_loopWifiTimer) {
        m_loopWifiTimer->invalidate();
        m_loopWifiTimer.reset();
    }
    if (m_checkOnlineTimer) {
        m_checkOnlineTimer->invalidate();
        m_checkOnlineTimer.reset();
    }
    if (notification && !notification->userInfo.value(kKTAuth2InternetSuccess).toBool()) {
        olvanoWIFILabel()->setText(QStringLiteral("极速上网开启失败!"));
        olvanoWIFIImage()->setImage(kit::Image::named(QStringLiteral("KestrumNoWIFIImage")));
        kit::Toast::show(messageNewView(), kTransferFailed);
        return;
    }
    KTAccessNetInfo& info = session();
    if (info.chan_id() == u"45") {
        registerNotifications();
        messageNewTable()->setTableHeaderView(nullptr);
    } else if (kit::integerValue(info.channel_expires()) > 0) {
        registerNotifications();
        messageNewTable()->setTableHeaderView(nullptr);
        if (!m_checkOnlineTimer)
            m_checkOnlineTimer = kit::Timer::scheduled(
                kOnlineCheckSeconds, true, [this] { checkOnlineContinue(); }, this);
        kit::Toast::show(messageNewView(), QStringLiteral("极速上网已成功开启"));
    } else {
        messageNewTable()->setTableHeaderView(olvanoWIFIHeadView());
        olvanoWIFILabel()->setText(QStringLiteral("未开启极速上网"));
        olvanoWIFIImage()->setImage(kit::Image::named(QStringLiteral("KestrumNoWIFIImage")));
        if (m_isPopBuyAlert)
            KTAlertWithMessageTwoButtonDelegateTag(
                QStringLiteral("当前账号未购买套餐呢,点击购买前去购买套餐!"), QStringLiteral("切换账号"),
                QStringLiteral("购买"), this, kBuyAlert);
    }
    m_isPopBuyAlert = false;
}

void KTMessageBoard::onClickOlvanoWIFIButton(kit::Button* sender)
{
    if (auto* tabs = qobject_cast<KTTabBarController*>(tabBarController()))
        tabs->olvanoNetworkChanged();
    if (sender)
        sender->setEnabled(false);
    m_isPopBuyAlert = true;
    if (!m_loopWifiTimer) {
        m_loopWifiTimer = kit::Timer::scheduled(
            kWifiFrameSeconds, true, [this] { loopWifiImage(); }, this);
        olvanoWIFILabel()->setText(QStringLiteral("正开启极速上网"));
    }
}

void KTMessageBoard::loopWifiImage()
{
    olvanoWIFIImage()->setImage(kit::Image::named(
        kit::Strings::format("KestrumWIFIImage%lli", static_cast<long long>(s_wifiImageFrame))));
    s_wifiImageFrame = (s_wifiImageFrame + 1) % kWifiFrames;
}

void KTMessageBoard::checkOnlineContinue()
{
    const QString mac = session().mobileMac();
    if (mac.size() != 12)
        return;
    QPointer<KTMessageBoard> self(this);
    KTAppInterface::shareKTAppInterface().checkOnlineWithPmac(
        mac,
        [self](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("checkOnline = ") + kit::describe(reply));
            if (!self || !reply.isObject())
                return;
            const QJsonValue status = reply[QStringLiteral("status")];
            if (!status.isDouble() && !status.isString())
                return;
            self->raiseOnlineDialog(kit::integerValue(status));
        },
        {}, this);
}

void KTMessageBoard::raiseOnlineDialog(qint64 status)
{
    const bool loginUp = session().isInUserLogin();
    if (loginUp)
        return;
    const bool chatLoggedIn = chat() && chat()->isLoggedIn();
    if (status == 411) {
        KTAlertWithMessageTwoButtonDelegateTag(
            QStringLiteral(
                "您上网套餐已过期！请您及时续费获取上网权限，以免影响您的使用。您将在续费后继续使用网络!"),
            QStringLiteral("我知道了"), QStringLiteral("续费"), this, kExpiredAlert);
    } else if (status == 412 && !chatLoggedIn) {
        KTAlertWithMessageCancelButtonDelegateTag(kOtherDeviceText, QStringLiteral("确定"), this,
                                                  kReloginAlert);
    } else if (status == 413) {
        KTAlertWithMessageCancelButtonDelegateTag(
            QStringLiteral(
                "您账号的密码已被修改，如果该操作不是您执行的，请您及时选择忘记密码并修改密码防止账号丢失导"
                "致信息泄露和无法正常使用网络。您将在重新登录后继续使用网络！"),
            QStringLiteral("确定"), this, kReloginAlert);
    } else if (status == 414 || status == 415) {
        KTAlertWithMessageCancelButtonDelegateTag(
            QStringLiteral("您的账号异常，请重新登录。您将在重新登录后继续使用网络！"),
            QStringLiteral("确定"), this, kReloginAlert);
    } else {
        return;
    }
    if (m_checkOnlineTimer) {
        m_checkOnlineTimer->invalidate();
        m_checkOnlineTimer.reset();
    }
}

void KTMessageBoard::presentPackage()
{
    auto* package = new KTGetPackage;
    package->setComeFrom(QStringLiteral("AlertView"));
    auto* nav = new KTNavigationController(package);
    kit::Window* window = kit::Application::sharedApplication().delegateWindow();
    kit::ViewController* root = window ? window->rootViewController() : nullptr;
    if (root)
        root->presentViewController(nav, true);
    else
        kit::releaseController(nav);
}

void KTMessageBoard::KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex)
{
    const int tag = alertView->tag();
    alertView->removeFromSuperview();
    switch (tag) {
        case kBuyAlert:
            if (buttonIndex == 1)
                presentPackage();
            else
                loginAgain();
            break;
        case kExpiredAlert:
            if (buttonIndex == 1)
                presentPackage();
            break;
        case kReloginAlert:
            if (buttonIndex == 0)
                loginAgain();
            break;
        case kOtherDeviceAlert:
            if (buttonIndex == 0) {
                postLoginStateChange(false);
                loginAgain();
            }
            break;
        case kRemovedAlert:
            if (buttonIndex == 0) {
                loginAgain();
                postLoginStateChange(false);
            }
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------
// The one location upload

void KTMessageBoard::didUpdateToLocation(kit::LocationManager* manager, const kit::Location& newLocation,
                                         const std::optional<kit::Location>&)
{
    manager->stopUpdatingLocation();
    if (m_locationTaken)
        return;
    m_locationTaken = true;
    auto* geocoder = new kit::Geocoder(this);
    QPointer<kit::Geocoder> guard(geocoder);
    geocoder->reverseGeocodeLocation(newLocation,
                                     [this, guard, newLocation](const QList<kit::Placemark>& placemarks,
                                                                const std::optional<kit::GeocodeError>&) {
                                         if (guard)
                                             guard->deleteLater();
                                         if (placemarks.isEmpty()) {
                                             uploadLocation(newLocation, QString(""));
                                             return;
                                         }
                                         if (const auto& name = placemarks.first().name)
                                             uploadLocation(newLocation, *name);
                                     });
}

void KTMessageBoard::uploadLocation(const kit::Location& location, const QString& name)
{
    KTUserAccountInterface::shareKTAppInterface().uploadLocationWithlng(
        location.coordinate.longitude, location.coordinate.latitude, name,
        [](const QJsonValue& reply) { KT_LOG(QStringLiteral("uploadLocation = ") + kit::describe(reply)); },
        {});
}

// ---------------------------------------------------------------------------------------
// Messaging connection notices

void KTMessageBoard::registerNotifications()
{
    unregisterNotifications();
    if (auto* c = chat())
        c->addDelegate(this, kit::DelegateQueue::None);
}

void KTMessageBoard::unregisterNotifications()
{
    if (auto* c = chat())
        c->removeDelegate(this);
}

void KTMessageBoard::logoffThenDialog(int tag, bool unlessLoginUp)
{
    auto* c = chat();
    if (!c)
        return;
    QPointer<KTMessageBoard> self(this);
    c->asyncLogoff(
        true,
        [self, tag, unlessLoginUp](const QJsonObject&, const kit::OptionalError&) {
            if (!self || (unlessLoginUp && session().isInUserLogin()))
                return;
            if (tag == kOtherDeviceAlert)
                KTAlertWithMessageCancelButtonDelegateTag(kOtherDeviceText, QStringLiteral("确定"), self,
                                                          tag);
            else
                KTAlertWithMessageCancelButtonDelegateTag(QStringLiteral("你的账号已被从服务器端移除"),
                                                          QStringLiteral("确定"), self, tag);
        },
        this);
}

void KTMessageBoard::didLoginFromOtherDevice()
{
    logoffThenDialog(kOtherDeviceAlert, true);
}

void KTMessageBoard::didRemovedFromServer()
{
    logoffThenDialog(kRemovedAlert, false);
}

void KTMessageBoard::didServersChanged()
{
    postLoginStateChange(false);
}

void KTMessageBoard::didAppkeyChanged()
{
    postLoginStateChange(false);
}

namespace {

bool reconnectHintsOn()
{
    const QJsonValue flag =
        kit::UserDefaults::standard().object(QStringLiteral("identifier_showreconnect_enable"));
    return !flag.isUndefined() && !flag.isNull() && kit::boolValue(flag);
}

}  // namespace

void KTMessageBoard::willAutoReconnect()
{
    if (!reconnectHintsOn())
        return;
    UIViewControllerHUD::hideHud(this);
    UIViewControllerHUD::showHint(this, kit::localized(QStringLiteral("正在重连中..."), QString("")));
}

void KTMessageBoard::didAutoReconnectFinished(const kit::OptionalError& error)
{
    if (!reconnectHintsOn())
        return;
    UIViewControllerHUD::hideHud(this);
    const QString text = error ? QStringLiteral("重连失败，稍候将继续重连") : QStringLiteral("重连成功！");
    UIViewControllerHUD::showHint(this, kit::localized(text, QString("")));
}
