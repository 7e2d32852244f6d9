/*
 * Shows a user's profile in one of two forms, chosen by setUUID(), which compares the id with the
 * session's and starts the matching request. Replies and the cached own record end in
 * setUserModel(), which passes the record to the actions and rows helpers and fills the header,
 * footer and bottom bar. Views are made on first use, so a record may arrive before or after
 * viewDidLoad(). Scrolling comes back through a signal of the rows helper to
 * scrollViewDidScroll(), which tints the navigation bar, stretches the cover and switches the
 * title.
 */
#include "Profile/KTUserInfo.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTScreenFeedback.h"
#include "Common/KTSettingKeys.h"
#include "Common/KTStyle.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTUtility.h"
#include "Profile/KTEditMyInfoViewController.h"
#include "Profile/KTMyInfoInterestsView.h"
#include "Profile/KTMyInfoTableHeaderView.h"
#include "Profile/KTMyInforModel.h"
#include "Profile/KTProfileResources.h"
#include "kit/core/Settings.h"
#include "kit/core/Value.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Animation.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ExtendedLayout.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/ScreenFactory.h"

#include <QUrl>

namespace {

constexpr double kBottomBarHeight = KTProfileBottomBar::kHeight;

// Height the bar takes at the top. The table uses it as its content inset, so the rest position is
// a content offset of -64, which scrollRules() relies on.
constexpr double kTopInset = 64;

using KTStyle::H;
using KTStyle::W;

QString setting(const char* key)
{
    return kit::Settings::value(QString::fromLatin1(key));
}

}  // namespace

QString KTUserInfo::officialAccountUUID()
{
    return setting(KTSettingKeys::kKTOfficialUserID);
}

QString KTUserInfo::firstChatOnlyUUID()
{
    return setting("kKTChatOnlyAccountUUID1");
}

QString KTUserInfo::secondChatOnlyUUID()
{
    return setting("kKTChatOnlyAccountUUID2");
}

bool KTUserInfo::isChatOnlyAccount(const QString& uuid)
{
    // The check for an empty id keeps a page without a user from matching a setting that is empty.
    return !uuid.isEmpty() && (uuid == firstChatOnlyUUID() || uuid == secondChatOnlyUUID());
}

KTUserInfo::ScrollRules KTUserInfo::scrollRules(double y, double w)
{
    const double s = w / 320.0;
    ScrollRules rules;
    const double span = 330 * s - 128;
    // Not clamped: at w = 320 the span is 202, so y = 101 gives 0.5, while the rest position of
    // -64 gives about -0.32. Code that uses it as a colour alpha has to clamp it.
    rules.alpha = y / span;
    if (y < -kTopInset) {
        // Distance pulled below rest: y = -100 gives 36. The cover then starts at the offset
        // itself and grows by that amount, so it fills the gap above the content.
        const double pull = -(y + kTopInset);
        const double cover = KTMyInfoTableHeaderView::kKTMyInfoHeaderViewBackGroundViewY * s;
        // The pull ends when the cover has become a square of side w. At that exact point both
        // branches give the same frame, so the cover does not jump, and the pinned offset fed back
        // in yields itself again.
        if (pull >= w - cover) {
            rules.pinnedOffsetY = -kTopInset - (w - cover);
            rules.coverFrame = QRectF(0, -kTopInset - (w - cover), w, w);
        } else {
            rules.coverFrame = QRectF(0, y, w, cover + pull);
        }
    }
    rules.showsTitle = y > span;
    return rules;
}

KTUserInfo::KTUserInfo(QObject* parent)
    : KTViewController(parent),
      m_actions(new KTProfileActions(this, this)),
      m_rows(new KTProfileRows(this, this))
{
    KTProfileResources::load();
    // The page lies under the transparent bar.
    kit::setExtendsUnderTopBar(this, true);
    connect(m_rows, &KTProfileRows::scrolled, this, &KTUserInfo::scrollViewDidScroll);
    // Keeps the button's width in step when the follow state changes on this page: full width when
    // following, half otherwise, as layoutBootmBlackViewFrameWithFollowState() does for a loaded
    // record.
    connect(m_actions, &KTProfileActions::followChanged, this, [this](bool following) {
        bottomBlacView()->layoutPrintButtonFrameWithPrintButtonWidth(following ? W() : W() / 2);
    });
}

KTUserInfo::~KTUserInfo()
{
    // The table was given the rows helper as delegate and data source; both links are cut before
    // the objects go away.
    if (m_userInfoTableView) {
        m_userInfoTableView->setDelegate(nullptr);
        m_userInfoTableView->setDataSource(nullptr);
    }
    // Deleted whether or not it has a parent: while the page is showing it hangs in the navigation
    // controller's bar, which can outlive this screen.
    if (m_navigationBarView)
        delete m_navigationBarView;
    // Views made before the screen's view was built belong to no parent.
    for (QWidget* view : std::initializer_list<QWidget*>{
             m_myInfoFooterView, m_myInfoHeaderView, m_bottomBlacView, m_userInfoTableView, m_backgroundView})
        if (view && !view->parentWidget())
            delete view;
}

// ---------------------------------------------------------------------------------------
// Entry and loading

void KTUserInfo::setUUID(const QString& uuid)
{
    m_uuid = uuid;
    // With nobody signed in the session's id may be empty too, so an empty id is ruled out before
    // comparing and never counts as the own page.
    m_ownPage = !uuid.isEmpty() && uuid == KTAccessNetInfo::shareKTAccessNetInfo().uuid();
    // Both helpers get the id before the request starts, so they already know the user when the
    // record reaches them.
    m_actions->setUUID(uuid);
    m_rows->setUser(uuid, m_ownPage);
    if (m_ownPage) {
        // Set ahead of the request because myInfoHeaderView() reads the options once, when it
        // makes the header.
        m_webImageOptions = kit::ImageLoaderRetryFailed;
        m_titleName = QStringLiteral("我的资料");
        myInfoFooterView()->setNoInterestLabelText(QStringLiteral("选择兴趣，让人更了解你"));
        getMyinfo();
    } else {
        m_webImageOptions = kit::ImageLoaderCacheMemoryOnly;
        m_titleName = QStringLiteral("用户资料");
        myInfoFooterView()->setNoInterestLabelText(QStringLiteral("TA还没添加兴趣"));
        getOtherUserInfo();
    }
}

void KTUserInfo::getMyinfo()
{
    auto stop = startLoading(QStringLiteral("正在获取"));
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    KTUserAccountInterface::shareKTAppInterface().getUserinfoWithToken(
        session.access_token(),
        [this, stop](const QJsonValue& reply) {
            // The success and failure callbacks share this function and go no further when it
            // returns false.
            if (stop())
                loaded(reply, true);
        },
        [this, stop](const kit::HttpError&) {
            if (!stop())
                return;
            // The same key loaded() stores under. Without a user name there is nothing to look up,
            // and the page stays as it was.
            const QString key = KTAccessNetInfo::shareKTAccessNetInfo().username();
            const QJsonValue cached = key.isEmpty() ? QJsonValue() : KTUtility::getUserDefaults(key);
            // The stored object is the raw reply, so it goes through the same parser as a fresh
            // one.
            if (cached.isObject())
                setUserModel(KTMyInforModel::detailWithNSDictionary(cached.toObject()));
            // Shown even when a cached record was found, since that data may be out of date.
            showNetworkToast();
        },
        this);
}

// Unlike getMyinfo() this has no cached copy to fall back on: a failure leaves the page unchanged
// and shows the toast.
void KTUserInfo::getOtherUserInfo()
{
    auto stop = startLoading(QStringLiteral("正在获取"));
    KTUserAccountInterface::shareKTAppInterface().lookAtUserGetWithUUID(
        m_uuid,
        [this, stop](const QJsonValue& reply) {
            if (stop())
                loaded(reply, false);
        },
        [this, stop](const kit::HttpError&) {
            if (stop())
                showNetworkToast();
        },
        this);
}

void KTUserInfo::loaded(const QJsonValue& reply, bool ownProfile)
{
    // The block captures the parameters by reference, so it must run before answered() returns and
    // must not be kept.
    answered(&reply, [&] {
        const QJsonObject dict = reply.toObject();
        setUserModel(ownProfile ? KTMyInforModel::detailWithNSDictionary(dict)
                                : KTMyInforModel::detailWithOhterUserInfoDictionary(dict));
        // Kept as received, nulls included, so that a cached answer reads back as a fresh one.
        const QString key = KTAccessNetInfo::shareKTAccessNetInfo().username();
        // Other users' records are not stored; they would overwrite the own profile under the
        // signed-in user's key.
        if (ownProfile && !key.isEmpty())
            KTUtility::setUserDefaults(dict, key);
    });
}

std::function<bool()> KTUserInfo::startLoading(const QString& text)
{
    return KTScreenFeedback::startLoading(this, text);
}

void KTUserInfo::showNotice(const QString& text)
{
    KTScreenFeedback::showNotice(backgroundView(), backgroundView()->bounds(), text, 2);
}

void KTUserInfo::showNoticeInFrame(const QString& text)
{
    // Uses the screen's own view and a height reduced by the bar, where showNotice() uses the
    // background view and its full bounds.
    KTScreenFeedback::showNotice(view(), QRectF(0, 0, W(), H() - kTopInset), text, 2);
}

void KTUserInfo::showNetworkToast()
{
    KTScreenFeedback::showNetworkToast(backgroundView());
}

// ---------------------------------------------------------------------------------------
// Showing a record

void KTUserInfo::setUserModel(const std::shared_ptr<KTMyInforModel>& record)
{
    // The helpers are updated even for a null record, but the views below then keep what they last
    // showed.
    m_userModel = record;
    m_actions->setUserModel(record);
    m_rows->setUserModel(record);
    if (!record)
        return;
    KTMyInfoTableHeaderView* header = myInfoHeaderView();
    header->setIconsArray(record->avatars());
    header->setSexType(kit::intValue(record->sex));
    kit::WebCache::setImageWithURL(header->iconButton(), QUrl(record->avatar()), kit::ControlStateNormal,
                                   kit::Image::named(QStringLiteral("DefaultHeadImage")));
    header->nameLabel()->setText(record->nameLine());
    // The place and time appear on another user's page and need all three parts: the position
    // data, a distance and a time.
    if (!m_ownPage && record->positionDictionary && !record->distance().isEmpty() &&
        !record->addtime().isEmpty()) {
        header->setIsShowGPSView(true);
        header->distanceLabel()->setText(record->distance());
        header->timeLabel()->setText(record->addtime());
    }
    myInfoFooterView()->setMyInterestsArray(record->interests);
    // The own page and the official account get no bottom bar. A chat-only account is laid out as
    // state "1" whatever its record says, which gives the full-width button.
    if (!m_ownPage && m_uuid != officialAccountUUID())
        layoutBootmBlackViewFrameWithFollowState(isChatOnlyAccount(m_uuid) ? QStringLiteral("1")
                                                                           : record->follow_status);
    // Before the view is built the table picks the record up when it is made.
    if (!isViewLoaded())
        return;
    kit::TableView* table = userInfoTableView();
    table->setTableHeaderView(header);
    table->setTableFooterView(myInfoFooterView());
    table->reloadData();
}

void KTUserInfo::layoutBootmBlackViewFrameWithFollowState(const QString& state)
{
    // Returning here leaves the bar where bottomBlacView() first put it, below the screen's lower
    // edge, and the table at its full height.
    if (m_isNotAllowChat || !m_userModel || m_userModel->chat_status == QLatin1String("-1"))
        return;
    const double h = backgroundView()->frame().height();
    // The block may run after the page has been closed, so it holds a guarded pointer and checks
    // it.
    QPointer<KTUserInfo> self(this);
    kit::animate(0.2, [self, h] {
        if (!self)
            return;
        self->bottomBlacView()->setFrame(QRectF(0, h - kBottomBarHeight, W(), kBottomBarHeight));
        // The table gives up the bar's height, so that its last rows do not end up behind the bar.
        self->userInfoTableView()->setFrame(QRectF(0, 0, W(), H() - kBottomBarHeight));
    });
    // "0" and "2" give half the width, "1" and "3" the whole. With another state the bar still
    // slides in, but the button keeps its width.
    if (state == QLatin1String("0") || state == QLatin1String("2"))
        bottomBlacView()->layoutPrintButtonFrameWithPrintButtonWidth(W() / 2);
    else if (state == QLatin1String("1") || state == QLatin1String("3"))
        bottomBlacView()->layoutPrintButtonFrameWithPrintButtonWidth(W());
}

// ---------------------------------------------------------------------------------------
// Building the screen

void KTUserInfo::viewDidLoad()
{
    KTViewController::viewDidLoad();
    initSubViews();
}

void KTUserInfo::initSubViews()
{
    m_alpha = 0;
    setNavigationItems();
    view()->setBackgroundColor(kit::Color::groupTableViewBackground());
    view()->addSubview(backgroundView());
    backgroundView()->addSubview(userInfoTableView());
    backgroundView()->addSubview(bottomBlacView());
    userInfoTableView()->setTableHeaderView(myInfoHeaderView());
    // Before a record arrives the footer is left off, so the text for missing interests does not
    // show while loading; setUserModel() adds it later.
    if (m_userModel)
        userInfoTableView()->setTableFooterView(myInfoFooterView());
}

void KTUserInfo::setNavigationItems()
{
    auto* left =
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, &KTUserInfo::onClickLeftButtonItem);
    navigationItem()->setLeftBarButtonItem(left);
    // Chat-only accounts get the back button alone. The id and the own-page flag are read once
    // here, so setUUID() has to run before the view loads.
    if (isChatOnlyAccount(m_uuid))
        return;
    auto* right = new kit::BarButtonItem(m_ownPage ? QStringLiteral("编辑") : QStringLiteral("更多"),
                                         kit::BarButtonItem::StylePlain, this, &KTUserInfo::editMyInfo);
    navigationItem()->setRightBarButtonItem(right);
}

kit::View* KTUserInfo::backgroundView()
{
    if (!m_backgroundView) {
        m_backgroundView = new kit::View(QRectF(0, 0, W(), H()));
        m_backgroundView->setBackgroundColor(kit::Color::groupTableViewBackground());
        m_backgroundView->setObjectName(QStringLiteral("backgroundView"));
    }
    return m_backgroundView;
}

kit::TableView* KTUserInfo::userInfoTableView()
{
    if (!m_userInfoTableView) {
        auto* table = new kit::TableView(QRectF(0, 0, W(), H()), kit::TableView::Plain);
        table->setBackgroundColor(kit::Color::groupTableViewBackground());
        table->setShowsVerticalScrollIndicator(false);
        table->setObjectName(QStringLiteral("userInfoTableView"));
        // Rows and scroll events are handled by the helper, not by this class; the scrolling
        // returns through its scrolled signal.
        table->setDataSource(m_rows);
        table->setDelegate(m_rows);
        // The page lies under the bar: the table starts its content below it.
        table->setContentInset({kTopInset, 0, 0, 0});
        table->setContentOffset(QPointF(0, -kTopInset));
        m_userInfoTableView = table;
    }
    return m_userInfoTableView;
}

KTMyInfoTableHeaderView* KTUserInfo::myInfoHeaderView()
{
    if (!m_myInfoHeaderView) {
        QStringList icons;
        QString nickname;
        qint64 sex = 0;
        // Without a record yet the header starts out empty, and setUserModel() fills it when one
        // comes.
        if (m_userModel) {
            icons = m_userModel->avatars();
            nickname = m_userModel->nickname;
            sex = kit::intValue(m_userModel->sex);
        }
        m_myInfoHeaderView = new KTMyInfoTableHeaderView(QRectF(), icons, nickname, sex);
        m_myInfoHeaderView->setWebImageOptionsStatus(m_webImageOptions);
        m_myInfoHeaderView->setObjectName(QStringLiteral("myInfoHeaderView"));
        for (int i = 0; i < 4; ++i) {
            kit::Button* photo = m_myInfoHeaderView->photoButton(i);
            // The four photos share one handler; consecutive tags let it tell them apart, the
            // first being kIconButtonTag and the last kIconButtonTag + 3.
            photo->setTag(KTProfileActions::kIconButtonTag + i);
            photo->addTarget(m_actions, &KTProfileActions::showFullScreenImageView,
                             kit::ControlEventTouchUpInside);
        }
    }
    return m_myInfoHeaderView;
}

KTMyInfoInterestsView* KTUserInfo::myInfoFooterView()
{
    if (!m_myInfoFooterView) {
        m_myInfoFooterView = new KTMyInfoInterestsView(QRectF(), 0);
        m_myInfoFooterView->setObjectName(QStringLiteral("myInfoFooterView"));
    }
    return m_myInfoFooterView;
}

kit::View* KTUserInfo::navigationBarView()
{
    if (!m_navigationBarView) {
        // Behind the status band and the bar's row: 20 points above the row, which in
        // the kit's bar lies below its status band.
        m_navigationBarView = new kit::View(QRectF(0, kit::NavigationBar::kStatusBand - 20, W(), 64));
        // It lies in the navigation bar purely as a coloured backing and must not take taps meant
        // for the bar's buttons.
        m_navigationBarView->setUserInteractionEnabled(false);
        m_navigationBarView->setObjectName(QStringLiteral("navigationBarView"));
    }
    return m_navigationBarView;
}

KTProfileBottomBar* KTUserInfo::bottomBlacView()
{
    if (!m_bottomBlacView) {
        // Starts just below the visible area, with y equal to the screen height; the follow-state
        // layout moves it into view.
        m_bottomBlacView = new KTProfileBottomBar(QRectF(0, H(), W(), kBottomBarHeight));
        m_bottomBlacView->privateChatButton()->addTarget(m_actions, &KTProfileActions::onclickPrivateChat,
                                                         kit::ControlEventTouchUpInside);
        m_bottomBlacView->followButton()->addTarget(m_actions, &KTProfileActions::onclickFollow,
                                                    kit::ControlEventTouchUpInside);
    }
    return m_bottomBlacView;
}

// ---------------------------------------------------------------------------------------
// Appearing, leaving and scrolling

void KTUserInfo::viewWillAppear(bool animated)
{
    KTViewController::viewWillAppear(animated);
    kit::NavigationController* nav = navigationController();
    if (!nav)
        return;
    kit::NavigationBar* bar = nav->navigationBar();
    // The bar is shared by the screens of the navigation controller. Its own images are emptied
    // here so that the tinted view can serve as the background.
    bar->setBackgroundImage(kit::Image());
    bar->setShadowImage(kit::Image());
    // Uses the last scroll value, so coming back from a pushed screen restores the tint that fits
    // the position. Clamping is needed because the value is negative at rest and exceeds 1 far
    // down the page.
    navigationBarView()->setBackgroundColor(
        kit::Color::withAlpha(KTStyle::profileTint(), std::clamp(m_alpha, 0.0, 1.0)));
    bar->addSubview(navigationBarView());
    // Moved behind its siblings, otherwise it would cover the title and buttons.
    navigationBarView()->lower();
}

void KTUserInfo::viewWillDisappear(bool animated)
{
    KTViewController::viewWillDisappear(animated);
    // Puts the standard background back for the next screen, undoing what viewWillAppear()
    // changed.
    if (kit::NavigationController* nav = navigationController())
        nav->navigationBar()->setBackgroundImage(
            kit::Image::named(QStringLiteral("NavigationBarBG")).stretchableImage(10, 10));
    // Taken out of the bar but not deleted, so the next viewWillAppear() can add it again; from
    // here on the destructor alone disposes of it.
    if (m_navigationBarView)
        m_navigationBarView->setParent(nullptr);
}

void KTUserInfo::onClickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void KTUserInfo::editMyInfo()
{
    if (!m_ownPage) {
        m_actions->showMoreSheet();
        return;
    }
    kit::ViewController* editor = kit::ScreenFactory::create(QStringLiteral("KTEditMyInfoViewController"));
    // A screen of another type, or none, skips the setup; pushScreen() copes with a null pointer.
    if (auto* form = qobject_cast<KTEditMyInfoViewController*>(editor)) {
        form->setMyInfoModel(m_userModel);
        // The editor keeps this callback and may call it after the profile page is gone. While the
        // page exists, an edited record refreshes it without another request.
        QPointer<KTUserInfo> self(this);
        form->setMyInfoBlcok([self](const std::shared_ptr<KTMyInforModel>& record) {
            if (self)
                self->setUserModel(record);
        });
    }
    pushScreen(editor);
}

void KTUserInfo::pushScreen(kit::ViewController* screen, bool hideTabBar)
{
    // The caller gives the screen away with this call: it is either pushed or, with no navigation
    // controller, released, so it must not be used as if still owned.
    if (!screen)
        return;
    if (hideTabBar)
        screen->setHidesBottomBarWhenPushed(true);
    if (kit::NavigationController* nav = navigationController())
        nav->pushViewController(screen, true);
    else
        kit::releaseController(screen);
}

void KTUserInfo::scrollViewDidScroll(kit::ScrollView* scrollView)
{
    const ScrollRules rules = scrollRules(scrollView->contentOffset().y(), W());
    m_alpha = rules.alpha;
    if (m_navigationBarView)
        m_navigationBarView->setBackgroundColor(
            kit::Color::withAlpha(KTStyle::profileTint(), std::clamp(m_alpha, 0.0, 1.0)));
    // Tests whether an offset is present, not whether it is zero; it is set only once the pull has
    // reached its limit.
    if (rules.pinnedOffsetY)
        scrollView->setContentOffset(QPointF(0, *rules.pinnedOffsetY));
    if (rules.coverFrame)
        myInfoHeaderView()->iconButton()->setFrame(*rules.coverFrame);
    // The title appears at the point where the tint reaches full strength: at a width of 320, once
    // the offset passes 202. Above that the bar stays without text.
    setTitle(rules.showsTitle ? m_titleName : QString(""));
}
