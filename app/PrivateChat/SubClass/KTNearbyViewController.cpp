/*
 * Drives the nearby-people screen from a pull or a filter choice to rows in the table.
 * reloadDataSource paints the cached reply and starts the location manager; the first position
 * reaches didUpdateToLocation, which hands the coordinates and m_sex to userLongitude. The reply
 * goes on to answered, and cached and fresh replies both reach the table through showRecords. The
 * location manager's delegate is the switch for this chain: each load that may use the location
 * sets it, and it is cleared after one position, on leaving the screen and on destruction.
 */
#include "PrivateChat/SubClass/KTNearbyViewController.h"

#include "Common/KTNavigator.h"
#include "Common/KTPeopleResources.h"
#include "Common/KTPushScreen.h"
#include "Common/KTReply.h"
#include "Common/KTStyle.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTUtility.h"
#include "PrivateChat/CoreData/KTPeopleCache.h"
#include "PrivateChat/CoreData/UserProfileManager.h"
#include "PrivateChat/ParserData/KTNearbyDataParser.h"
#include "PrivateChat/SubClass/KTNearbyModel.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Toast.h"
#include "kit/ui/Window.h"

namespace {

constexpr double KTNearbyTitleViewWidth = 200;
constexpr double KTNearbyTitleViewHeight = 30;
constexpr int kKTAlertViewLocation = 1000;

}  // namespace

// The manager is a child of this object, and Qt deletes children only after this destructor has
// run. Clearing the delegate first keeps a late position from calling into a half-destroyed
// controller.
KTNearbyViewController::~KTNearbyViewController()
{
    if (m_locationManager) {
        m_locationManager->setDelegate(nullptr);
        m_locationManager->stopUpdatingLocation();
    }
}

void KTNearbyViewController::loadView()
{
    KTBaseIMViewController::loadView();
    KTPeopleResources::load();
    navigationItem()->setLeftBarButtonItem(new kit::BarButtonItem(
        kit::Image::named(QStringLiteral("LeftNavigationBar")), kit::BarButtonItem::StylePlain, this,
        &KTNearbyViewController::onClickLeftButtonItem));
    navigationItem()->setRightBarButtonItem(
        new kit::BarButtonItem(QStringLiteral("筛选"), kit::BarButtonItem::StylePlain, this,
                               &KTNearbyViewController::rightBarButtonItemActive));
    // The title bar view is 200 by 30. The text takes the left three quarters (150) and is aligned
    // right, so it ends next to the remaining 50, where the sex icon sits as a 20 by 20 square, 5
    // in from the left and top.
    auto* titleView = new kit::View(QRectF(0, 0, KTNearbyTitleViewWidth, KTNearbyTitleViewHeight));
    auto* title =
        new kit::Label(QRectF(0, 0, KTNearbyTitleViewWidth * 3 / 4, KTNearbyTitleViewHeight), titleView);
    title->setText(QStringLiteral("附近的人"));
    title->setTextColor(kit::Color::whiteColor());
    title->setTextAlignment(kit::TextAlignment::Right);
    title->setFont(KTStyle::nearbyTitleFont());
    auto* right = new kit::Label(
        QRectF(KTNearbyTitleViewWidth * 3 / 4, 0, KTNearbyTitleViewWidth / 4, KTNearbyTitleViewHeight),
        titleView);
    right->setTextAlignment(kit::TextAlignment::Left);
    right->addSubview(sixImageView());
    sixImageView()->setFrame(QRectF(5, 5, KTNearbyTitleViewHeight - 10, KTNearbyTitleViewHeight - 10));
    navigationItem()->setTitleView(titleView);

    // The parser has to exist before beginRefreshing below, because the header's action is
    // reloadDataSource and a cached reply would go straight to showRecords, which uses it.
    m_parser = std::make_unique<KTNearbyDataParser>();
    auto* header = new kit::RefreshHeader([this] { reloadDataSource(); }, this);
    header->setImages(headerIdleImageArray(), kit::RefreshHeader::Idle);
    header->setImages(headerPullingImageArray(), kit::RefreshHeader::Pulling);
    header->setImages(headerRefreshingImageArray(), kit::RefreshHeader::Refreshing);
    m_tableView->setRefreshHeader(header);
    m_tableView->setLoadMoreFooter(new kit::LoadMoreFooter([this] { reloadMoreDataSource(); }, this));
    m_sex = 0;
    header->beginRefreshing();
    m_tableView->setScrollsToTop(true);
    view()->addSubview(noDataLabel());
    noDataLabel()->setHidden(true);
}

// Built on first use, so loadView and the filter handler share one icon whichever asks first. It
// has no image until a sex is chosen.
kit::ImageView* KTNearbyViewController::sixImageView()
{
    if (!m_sixImageView) {
        m_sixImageView = new kit::ImageView;
        m_sixImageView->setObjectName(QStringLiteral("sixImageView"));
    }
    return m_sixImageView;
}

kit::Label* KTNearbyViewController::noDataLabel()
{
    if (!m_noDataLabel) {
        m_noDataLabel = new kit::Label(kit::Screen::mainScreen().bounds());
        m_noDataLabel->setObjectName(QStringLiteral("noDataLabel"));
        m_noDataLabel->setText(QStringLiteral("附近的小伙伴都藏起来了!"));
        m_noDataLabel->setTextAlignment(kit::TextAlignment::Center);
        m_noDataLabel->setTextColor(KTStyle::detailGrey());
        // The label is as large as the screen and lies over the table, so it must let touches
        // through; otherwise an empty list could not be pulled to refresh.
        m_noDataLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    return m_noDataLabel;
}

// Created on the first load that gets past the denied check, so the permission request is not made
// before then. The delegate is left unset here because reloadDataSource sets it for every load.
kit::LocationManager* KTNearbyViewController::locationManager()
{
    if (!m_locationManager) {
        m_locationManager = new kit::LocationManager(this);
        m_locationManager->setDesiredAccuracy(kit::LocationManager::kAccuracyBest);
        m_locationManager->setDistanceFilter(kit::LocationManager::kDistanceFilterNone);
        m_locationManager->requestWhenInUseAuthorization();
    }
    return m_locationManager;
}

// Ends every sign of loading at once: the network indicator, the header and the footer. It is
// called from several paths, also when nothing is loading, and it leaves the rows as they are.
void KTNearbyViewController::settle()
{
    setStatusBarNetworkActivity(false);
    if (m_tableView->refreshHeader())
        m_tableView->refreshHeader()->endRefreshing();
    if (m_tableView->loadMoreFooter())
        m_tableView->loadMoreFooter()->endRefreshing();
}

void KTNearbyViewController::showFooter(bool shown)
{
    if (m_tableView->loadMoreFooter())
        m_tableView->loadMoreFooter()->setHidden(!shown);
}

// Common end of the cached and the fresh path. The rows are replaced as a whole, not appended, so
// a repeated load gives no duplicates. The "nobody here" label and the footer are opposites: an
// empty list shows the label and hides the footer, and one row is enough to swap them.
void KTNearbyViewController::showRecords(const QJsonObject& reply)
{
    m_dataSource = m_parser->dataParserFormDic(reply);
    UserProfileManager::sharedInstance().savePeopleInMemory(reply);
    noDataLabel()->setHidden(!m_dataSource.isEmpty());
    showFooter(!m_dataSource.isEmpty());
    m_tableView->reloadData();
}

void KTNearbyViewController::reloadDataSource()
{
    const QJsonValue cached = KTPeopleCache::cached(KTPeopleCache::nearbyKey());
    // Without a usable cached reply this block is skipped, and the header goes on refreshing until
    // the request ends. With one, the refresh ends now and the new reply later replaces the rows
    // quietly.
    if (cached.isObject()) {
        settle();
        // Comes after settle, which also ends the footer's refresh, so that "no more data" is the
        // state the footer is left in.
        if (m_tableView->loadMoreFooter())
            m_tableView->loadMoreFooter()->endRefreshingWithNoMoreData();
        showRecords(cached.toObject());
    }
    // With location denied no position would arrive to end the refresh, so it is ended here.
    // Cached rows stay on screen behind the alert, whose button leads to the settings.
    if (kit::LocationManager::authorizationStatus() == kit::LocationManager::Denied) {
        settle();
        showFooter(false);
        auto* alert =
            new kit::SystemAlert(QStringLiteral("定位失败"), QStringLiteral("请打开设置->隐私->定位服务"),
                                 this, QStringLiteral("取消"), {QStringLiteral("设置")});
        alert->setTag(kKTAlertViewLocation);
        alert->show();
        return;
    }
    // Needed on every load, since the previous position or leaving the screen has cleared the
    // delegate.
    locationManager()->setDelegate(this);
    locationManager()->startUpdatingLocation();
}

void KTNearbyViewController::reloadMoreDataSource()
{
    KT_LOG(QStringLiteral("加载更多"));
}

void KTNearbyViewController::didUpdateToLocation(kit::LocationManager* manager,
                                                 const kit::Location& newLocation,
                                                 const std::optional<kit::Location>&)
{
    if (!manager)
        return;
    // One position gives one request.
    manager->setDelegate(nullptr);
    // Updates would otherwise go on, as there is no distance filter, and keep the positioning
    // hardware busy.
    manager->stopUpdatingLocation();
    // Longitude goes first, then latitude. Single precision is fine enough here: between 64 and
    // 128 degrees its steps are about 0.0000076 degree, less than a metre on the ground.
    userLongitude(float(newLocation.coordinate.longitude), float(newLocation.coordinate.latitude), m_sex);
}

void KTNearbyViewController::userLongitude(float longitude, float latitude, int sex)
{
    setStatusBarNetworkActivity(true);
    // Set before sending, so that a screen left while waiting knows a reply will still come to
    // settle it. Both answered and failed clear it.
    m_requestOut = true;
    // The callbacks can run after the controller is gone. The guarded pointer is null by then, so
    // they skip the screen and do only the work that doesn't need it.
    QPointer<KTNearbyViewController> self(this);
    // No context: the answer is kept even when the screen has been popped by then.
    KTUserAccountInterface::shareKTAppInterface().nearbyListGetWithLongitude(
        longitude, latitude, sex,
        [self](const QJsonValue& reply) {
            KT_LOG_PRIVATE(QStringLiteral("nearby: %1").arg(kit::describe(reply)));
            const KTReply answer = KTReply::result(reply);
            // A good reply becomes the cache even when its screen has gone in the meantime.
            if (answer.isSuccess())
                KTPeopleCache::keep(KTPeopleCache::nearbyKey(), reply);
            if (self)
                self->answered(answer);
        },
        [self](const kit::HttpError& error) {
            KT_LOG(QStringLiteral("nearby failed: %1").arg(error.message));
            if (self)
                self->failed();
        });
}

// The waiting state is cleared before the reply is looked at, so each early return below leaves
// the header at rest. Only a successful reply touches the rows; after any other one the cached
// list stays visible.
void KTNearbyViewController::answered(const KTReply& reply)
{
    m_requestOut = false;
    settle();
    if (m_tableView->loadMoreFooter())
        m_tableView->loadMoreFooter()->endRefreshingWithNoMoreData();
    if (!reply.isDictionary())
        return;
    if (reply.isSuccess()) {
        showRecords(reply.raw().toObject());
        return;
    }
    // This code asks for a new login and shows no toast of its own.
    if (reply.hasCode(-2)) {
        loginAgain();
        return;
    }
    // A reply without "Result" says only what it has to say.
    const bool hasResult = !reply.value(QStringLiteral("Result")).isUndefined();
    if (hasResult || !reply.messageText().isEmpty())
        kit::Toast::show(view(), hasResult ? reply.message() : reply.messageText());
}

// The rows already shown stay, but the footer is hidden even when there are some; the next
// successful load with rows brings it back.
void KTNearbyViewController::failed()
{
    m_requestOut = false;
    settle();
    showFooter(false);
    kit::Toast::show(view(), QStringLiteral("网络不太顺畅哦~"));
}

void KTNearbyViewController::rightBarButtonItemActive()
{
    auto* sheet = new KTActionSheet(this, QStringLiteral("取消"),
                                    {QStringLiteral("全部"), QStringLiteral("男"), QStringLiteral("女")});
    sheet->show();
}

void KTNearbyViewController::KTActionSheet_clickedButtonAtIndex(KTActionSheet*, int buttonIndex)
{
    // Index 2 is the men's filter and sends 1, index 1 is the women's filter and sends 2. Every
    // other index clears the filter to 0 and hides the icon. Each choice then loads again, so the
    // new value goes out with the next position.
    if (buttonIndex == 2) {
        m_sex = 1;
        sixImageView()->setImage(kit::Image::named(QStringLiteral("EditMyInfoMan")));
        sixImageView()->setHidden(false);
    } else if (buttonIndex == 1) {
        m_sex = 2;
        sixImageView()->setImage(kit::Image::named(QStringLiteral("EditMyInfoWoman")));
        sixImageView()->setHidden(false);
    } else {
        m_sex = 0;
        sixImageView()->setHidden(true);
    }
    reloadDataSource();
}

void KTNearbyViewController::clickedButtonAtIndex(kit::SystemAlert* alert, int buttonIndex)
{
    // Only button 1 of the location alert, the one that opens the settings, gets past this test;
    // the tag keeps other alerts out.
    if (alert->tag() != kKTAlertViewLocation || buttonIndex != 1)
        return;
    KT_LOG(QStringLiteral("system version %1").arg(KTUtility::getSystemVersion()));
    kit::Application::openSettings();
}

void KTNearbyViewController::didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    table->deselectRowAtIndexPath(indexPath, true);
    // The base class holds rows of the general person type. The cast gives null for a missing row
    // or another kind of record, and the tap is then ignored.
    const auto* person = dynamic_cast<const KTNearbyModel*>(recordAt(indexPath.row).get());
    if (!person)
        return;
    kit::ViewController* page = KTNavigator::shared().profile(person->buddyUUID());
    KTPushScreen(this, page);
}

void KTNearbyViewController::viewDidDisappear(bool animated)
{
    KTBaseIMViewController::viewDidDisappear(animated);
    // Clearing the delegate means a position that arrives after leaving sends no request. A
    // request already sent is not cancelled, and its reply still updates the cache and the rows.
    if (m_locationManager) {
        m_locationManager->setDelegate(nullptr);
        m_locationManager->stopUpdatingLocation();
    }
    // Left before a fix: no request will come to end the refresh, so it ends here.
    if (!m_requestOut)
        settle();
    else
        setStatusBarNetworkActivity(false);
}

void KTNearbyViewController::onClickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}
