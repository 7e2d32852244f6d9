/*
 * Shows one user's profile, the signed-in user's own or another's, as a table under a transparent
 * navigation bar. setUUID decides which of the two it is and sends the request, so the answer may
 * come before or after the view is built. For that reason the views are made on first use,
 * setUserModel fills them in either case, and initSubViews attaches what is there already. The
 * uuid has to be set before the view loads, because the titles and the bar buttons are chosen from
 * it then. Scrolling drives the bar's tint, the cover picture and the title.
 */
#include "UserCenter/KTUserInfo.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTDisplayAlert.h"
#include "Common/KTReply.h"
#include "Common/KTScreenFeedback.h"
#include "Common/KTSettingKeys.h"
#include "Common/KTStyle.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTUtility.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "UserCenter/KTEditMyInfoTabelCell.h"
#include "UserCenter/KTEditMyInfoViewController.h"
#include "UserCenter/KTMyInfoInterestsView.h"
#include "UserCenter/KTMyInfoTableHeaderView.h"
#include "UserCenter/KTMyInforModel.h"
#include "UserCenter/KTProfileResources.h"
#include "kit/core/Clock.h"
#include "kit/core/Settings.h"
#include "kit/core/Value.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ExtendedLayout.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/ScreenFactory.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

const QString kRowCell = QStringLiteral("KTEditMyInfoTabelCell");
// Height of the bar that the page lies under. The table rests at offset -64, so scrollRules takes
// a smaller offset as a pull beyond the top.
constexpr double kTopInset = 64;
constexpr double kRowHeight = 45;

double W()
{
    return KTStyle::W();
}

double H()
{
    return KTStyle::H();
}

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
    // An empty uuid is refused first, so it cannot match a setting that holds no text.
    return !uuid.isEmpty() && (uuid == firstChatOnlyUUID() || uuid == secondChatOnlyUUID());
}

KTUserInfo::ScrollRules KTUserInfo::scrollRules(double y, double w)
{
    const double s = w / 320.0;
    ScrollRules rules;
    // Scroll distance over which the bar goes from clear to full tint: 202 points at a width of
    // 320. Offset 101 then gives alpha 0.5 and the resting offset -64 about -0.32, so alpha is not
    // limited to 0..1 here and the callers clamp it.
    const double span = 330 * s - 128;
    rules.alpha = y / span;
    if (y < -kTopInset) {
        const double pull = -(y + kTopInset);
        const double cover = KTMyInfoTableHeaderView::kKTMyInfoHeaderViewBackGroundViewY * s;
        // The picture may grow until it is a square of the page's width. From there the offset is
        // pinned; at exactly that pull both branches give the same frame, so there is no jump.
        if (pull >= w - cover) {
            rules.pinnedOffsetY = -kTopInset - (w - cover);
            rules.coverFrame = QRectF(0, -kTopInset - (w - cover), w, w);
        } else {
            // The picture's top follows the visible top and its height grows by the pull, so its
            // lower edge stays at cover - 64 and does not slide over the content below. At offset
            // -100 the pull is 36 and the picture is 36 points taller.
            rules.coverFrame = QRectF(0, y, w, cover + pull);
        }
    }
    // True from the point where alpha passes 1, so the title appears only on a fully tinted bar.
    rules.showsTitle = y > span;
    return rules;
}

double KTUserInfo::activityRowHeight(bool ownPage, double w)
{
    if (ownPage)
        return kRowHeight;
    const double s = w / 320.0;
    // A quarter of the width left after the fixed parts, plus 20. At 320 points: (220 - 30 - 15) /
    // 4 + 20 = 63.75.
    return ((w - 100) - 30 * s - 15) / 4 + 20;
}

QString KTUserInfo::nameLine(const KTMyInforModel& record)
{
    const QString& nickname = record.nickname;
    // The texts "(null)" and "<null>" count as missing, in the name as in the birthday.
    const bool missing =
        nickname.isEmpty() || nickname == QLatin1String("(null)") || nickname == QLatin1String("<null>");
    const QString name = missing ? QStringLiteral("Olvano用户") : nickname;
    const QString& birthday = record.birthday;
    // "yyyy-MM-dd": month at 5, day from 8; too short a text holds neither.
    if (birthday.size() < 8 || birthday == QLatin1String("(null)") || birthday == QLatin1String("<null>"))
        return name;
    const QString constellation = KTMyInforModel::calculateConstellationWithMonth(
        kit::intValue(birthday.mid(5, 2)), kit::intValue(birthday.mid(8)));
    return QStringLiteral("%1 %2").arg(name, constellation);
}

KTUserInfo::KTUserInfo(QObject* parent) : KTViewController(parent)
{
    KTProfileResources::load();
    // The page lies under the transparent bar.
    kit::setExtendsUnderTopBar(this, true);
}

// The table is told to forget this page before anything is destroyed. The tint view is deleted by
// hand, because it sits in the navigation bar or in nothing, not in the page. In the list below
// the containers come last: deleting one first would destroy the children attached to it, and the
// loop would then test dead pointers.
KTUserInfo::~KTUserInfo()
{
    if (m_userInfoTableView) {
        m_userInfoTableView->setDelegate(nullptr);
        m_userInfoTableView->setDataSource(nullptr);
    }
    if (m_navigationBarView)
        delete m_navigationBarView;
    // Views made before the screen's view was built belong to no parent.
    for (QWidget* view :
         std::initializer_list<QWidget*>{m_myInfoFooterView, m_myInfoHeaderView, m_baseInfoBackgroundView,
                                         m_bottomBlacView, m_userInfoTableView, m_backgroundView})
        if (view && !view->parentWidget())
            delete view;
}

// ---------------------------------------------------------------------------------------
// Entry and loading

void KTUserInfo::setUUID(const QString& uuid)
{
    m_uuid = uuid;
    // With no session uuid and no given uuid the two would be equal, so an empty one is never
    // taken for the own page.
    m_ownPage = !uuid.isEmpty() && uuid == KTAccessNetInfo::shareKTAccessNetInfo().uuid();
    if (m_ownPage) {
        // Has to be chosen before the header view is made, since myInfoHeaderView hands
        // m_webImageOptions over only then.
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
    auto stop = KTScreenFeedback::startLoading(this, QStringLiteral("正在获取"));
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    KTUserAccountInterface::shareKTAppInterface().getUserinfoWithToken(
        session.access_token(),
        [this, stop](const QJsonValue& reply) {
            if (stop())
                loaded(reply, true);
        },
        [this, stop](const kit::HttpError&) {
            if (!stop())
                return;
            const QString key = KTAccessNetInfo::shareKTAccessNetInfo().username();
            // The last own profile that loaded() stored under the username stands in when the
            // connection fails. The toast is shown with it too.
            const QJsonValue cached = key.isEmpty() ? QJsonValue() : KTUtility::getUserDefaults(key);
            if (cached.isObject())
                setUserModel(KTMyInforModel::detailWithNSDictionary(cached.toObject()));
            showNetworkToast();
        },
        this);
}

void KTUserInfo::getOtherUserInfo()
{
    auto stop = KTScreenFeedback::startLoading(this, QStringLiteral("正在获取"));
    // Other users' answers are not stored, so a lost connection leaves the page as it is and shows
    // only the toast.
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

// Shared end of both profile requests. Success shows the record, code -2 leads to a new login, and
// another refusal shows the server's message; a reply that is no dictionary is dropped.
void KTUserInfo::loaded(const QJsonValue& reply, bool ownProfile)
{
    const KTReply answer = KTReply::result(reply);
    if (!answer.isDictionary())
        return;
    if (answer.isSuccess()) {
        const QJsonObject dict = reply.toObject();
        setUserModel(ownProfile ? KTMyInforModel::detailWithNSDictionary(dict)
                                : KTMyInforModel::detailWithOhterUserInfoDictionary(dict));
        // Kept as received, nulls included, so that a cached answer reads back as a fresh one.
        const QString key = KTAccessNetInfo::shareKTAccessNetInfo().username();
        // Stored under the username, the key getMyinfo reads; without a username there is no key
        // to find it by.
        if (ownProfile && !key.isEmpty())
            KTUtility::setUserDefaults(dict, key);
        return;
    }
    if (answer.hasCode(-2)) {
        loginAgainAfterNotice(answer.message());
        return;
    }
    // A refusal without a "msg" has nothing to say: no "(null)" box.
    showNotice(answer.messageText());
}

void KTUserInfo::showNotice(const QString& text, std::function<void()> then)
{
    KTScreenFeedback::showNotice(backgroundView(), backgroundView()->bounds(), text, 2, std::move(then));
}

void KTUserInfo::showNoticeInFrame(const QString& text)
{
    KTScreenFeedback::showNotice(view(), QRectF(0, 0, W(), H() - kTopInset), text, 2);
}

void KTUserInfo::showNetworkToast()
{
    KTScreenFeedback::showNetworkToast(backgroundView());
}

void KTUserInfo::loginAgainAfterNotice(const QString& text)
{
    showNotice(text);
    // Bound to the application, not to the page: the user may go back within the 1.5 s.
    kit::after(QCoreApplication::instance(), 1.5, [] {
        KTViewController screen;
        screen.loginAgain();
    });
}

// ---------------------------------------------------------------------------------------
// Showing a record

void KTUserInfo::setUserModel(const std::shared_ptr<KTMyInforModel>& record)
{
    // Stored before the header is asked for, because myInfoHeaderView reads it when it makes the
    // view. A null record clears it and leaves the views showing what they had.
    m_userModel = record;
    if (!record)
        return;
    KTMyInfoTableHeaderView* header = myInfoHeaderView();
    header->setIconsArray(record->avatars());
    header->setSexType(kit::intValue(record->sex));
    kit::WebCache::setImageWithURL(header->iconButton(), QUrl(record->avatar()), kit::ControlStateNormal,
                                   kit::Image::named(QStringLiteral("DefaultHeadImage")));
    header->nameLabel()->setText(nameLine(*record));
    // Distance and time are shown only for another user, and only when both texts are there.
    if (!m_ownPage && record->positionDictionary && !record->distance().isEmpty() &&
        !record->addtime().isEmpty()) {
        header->setIsShowGPSView(true);
        header->distanceLabel()->setText(record->distance());
        header->timeLabel()->setText(record->addtime());
    }
    myInfoFooterView()->setMyInterestsArray(record->interests);
    // The own page and the official account get no bottom bar. A chat-only account is laid out as
    // if already followed, which gives the chat button the whole width.
    if (!m_ownPage && m_uuid != officialAccountUUID())
        layoutBootmBlackViewFrameWithFollowState(isChatOnlyAccount(m_uuid) ? QStringLiteral("1")
                                                                           : record->follow_status);
    // Before the view is built the table picks the record up when it is made.
    if (!isViewLoaded())
        return;
    kit::TableView* table = userInfoTableView();
    // initSubViews leaves the footer out while there is no record, so it may be attached here for
    // the first time.
    table->setTableHeaderView(header);
    table->setTableFooterView(myInfoFooterView());
    table->reloadData();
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
    m_sectionTitles[0] = {m_ownPage ? QStringLiteral("查看更多动态") : QStringLiteral("个人动态")};
    // The order has to match `values` in cellForRowAtIndexPath, which pairs title and value by
    // row.
    m_sectionTitles[1] = {QStringLiteral("个性签名"), QStringLiteral("QQ"), QStringLiteral("公司"),
                          QStringLiteral("家乡"), QStringLiteral("所在地")};
    setNavigationItems();
    view()->setBackgroundColor(kit::Color::groupTableViewBackground());
    view()->addSubview(backgroundView());
    backgroundView()->addSubview(userInfoTableView());
    // The bottom bar is added after the table, so it lies over it.
    backgroundView()->addSubview(bottomBlacView());
    userInfoTableView()->setTableHeaderView(myInfoHeaderView());
    if (m_userModel)
        userInfoTableView()->setTableFooterView(myInfoFooterView());
}

void KTUserInfo::setNavigationItems()
{
    auto* left =
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, &KTUserInfo::onClickLeftButtonItem);
    navigationItem()->setLeftBarButtonItem(left);
    // Without the right button a chat-only account's page has no way to open the "更多" sheet.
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
        table->setDataSource(this);
        table->setDelegate(this);
        // The page lies under the bar: the table starts its content below it.
        table->setContentInset({kTopInset, 0, 0, 0});
        // Matches the inset, so the content starts out below the bar. The member is set last; a
        // scroll callback during this call must use the view it is given, since the accessor would
        // make a second table.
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
            // showFullScreenImageView subtracts kIconButtonTag again to get the photo's index.
            photo->setTag(kIconButtonTag + i);
            photo->addTarget(this, &KTUserInfo::showFullScreenImageView, kit::ControlEventTouchUpInside);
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
        // It spans the bar, so it must not take the taps meant for the bar's buttons.
        m_navigationBarView->setUserInteractionEnabled(false);
        m_navigationBarView->setObjectName(QStringLiteral("navigationBarView"));
    }
    return m_navigationBarView;
}

kit::View* KTUserInfo::baseInfoBackgroundView()
{
    if (!m_baseInfoBackgroundView) {
        // Its height is the 40 that heightForHeaderInSection returns for this section; the label
        // fills the lower two thirds, 13.3 + 26.7.
        m_baseInfoBackgroundView = new kit::View(QRectF(10, 0, W(), 40));
        m_baseInfoBackgroundView->setBackgroundColor(kit::Color::groupTableViewBackground());
        auto* label = new kit::Label(QRectF(10, 40.0 / 3, W() / 2 - 10, 80.0 / 3));
        label->setText(QStringLiteral("基本资料"));
        label->setTextColor(kit::Color::gray());
        m_baseInfoBackgroundView->addSubview(label);
    }
    return m_baseInfoBackgroundView;
}

// ---------------------------------------------------------------------------------------
// Appearing

void KTUserInfo::viewWillAppear(bool animated)
{
    KTViewController::viewWillAppear(animated);
    kit::NavigationController* nav = navigationController();
    if (!nav)
        return;
    kit::NavigationBar* bar = nav->navigationBar();
    // Empty images clear the bar's own background and shadow line, so the tint view behind its
    // items is what shows.
    bar->setBackgroundImage(kit::Image());
    bar->setShadowImage(kit::Image());
    // m_alpha holds the last scroll's value, so returning from a pushed screen brings back the
    // same tint.
    navigationBarView()->setBackgroundColor(
        kit::Color::withAlpha(KTStyle::profileTint(), std::clamp(m_alpha, 0.0, 1.0)));
    bar->addSubview(navigationBarView());
    // Moved below the bar's other views, or it would cover the title and the buttons.
    navigationBarView()->lower();
}

void KTUserInfo::viewWillDisappear(bool animated)
{
    KTViewController::viewWillDisappear(animated);
    // The navigation bar is shared with the other screens, so its picture is put back and the tint
    // view taken out. The view then has no parent, and the destructor deletes it.
    if (kit::NavigationController* nav = navigationController())
        nav->navigationBar()->setBackgroundImage(
            kit::Image::named(QStringLiteral("NavigationBarBG")).stretchableImage(10, 10));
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
        KTActionSheetWithOthersButtonTitlesAndTag(moreSheetTitles(), this, kMoreSheetTag);
        return;
    }
    kit::ViewController* editor = kit::ScreenFactory::create(QStringLiteral("KTEditMyInfoViewController"));
    if (auto* form = qobject_cast<KTEditMyInfoViewController*>(editor)) {
        form->setMyInfoModel(m_userModel);
        QPointer<KTUserInfo> self(this);
        // The edited record comes back through setUserModel, which refreshes the page. The guarded
        // pointer covers a call that comes after the page is gone.
        form->setMyInfoBlcok([self](const std::shared_ptr<KTMyInforModel>& record) {
            if (self)
                self->setUserModel(record);
        });
    }
    pushScreen(editor);
}

void KTUserInfo::pushScreen(kit::ViewController* screen, bool hideTabBar)
{
    // Takes over the screen in both cases: the navigation controller gets it, or it is released
    // when there is none. Null is accepted, so callers pass factory results unchecked.
    if (!screen)
        return;
    if (hideTabBar)
        screen->setHidesBottomBarWhenPushed(true);
    if (kit::NavigationController* nav = navigationController())
        nav->pushViewController(screen, true);
    else
        kit::releaseController(screen);
}

// ---------------------------------------------------------------------------------------
// The table

int KTUserInfo::numberOfSectionsInTableView(kit::TableView*)
{
    return 2;
}

int KTUserInfo::numberOfRowsInSection(kit::TableView*, int section)
{
    return section == 0 ? 1 : 5;
}

kit::TableViewCell* KTUserInfo::cellForRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    // Every row uses this one identifier, and the cells made for it below are all of this class,
    // so the cast holds.
    auto* cell = static_cast<KTEditMyInfoTabelCell*>(table->dequeueReusableCell(kRowCell));
    if (!cell)
        cell = new KTEditMyInfoTabelCell(kit::TableViewCell::StyleValue1, kRowCell);
    // Every row sets both looks: a reused activity row must not keep its look.
    cell->setIsIndividualTrends(false);
    cell->setIsSearchMoreCell(false);
    cell->setImglist({});
    if (indexPath.section == 0) {
        cell->setAccessoryType(kit::TableViewCell::AccessoryDisclosureIndicator);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyleDefault);
        cell->detailTextLabel()->setText(QString());
        if (m_ownPage) {
            cell->setIsSearchMoreCell(true);
            cell->textLabel()->setText(QStringLiteral("查看更多动态"));
        } else {
            cell->setIsIndividualTrends(true);
            // The count goes on a second line of the same label; without a record it reads 0.
            cell->textLabel()->setText(
                QStringLiteral("个人动态\n%1").arg(m_userModel ? m_userModel->total() : QStringLiteral("0")));
            QStringList photos;
            if (m_userModel)
                if (const auto list = m_userModel->imglist())
                    for (const QJsonValue& photo : *list)
                        photos.append(photo.toString());
            cell->setImglist(photos);
        }
        return cell;
    }
    cell->setAccessoryType(kit::TableViewCell::AccessoryNone);
    cell->setSelectionStyle(kit::TableViewCell::SelectionStyleNone);
    cell->textLabel()->setText(m_sectionTitles[1].value(indexPath.row));
    QString detail;
    if (m_userModel) {
        const KTMyInforModel& r = *m_userModel;
        // Same order as m_sectionTitles[1]. The clamp keeps the index inside the five entries.
        const QString values[] = {r.sign, r.QQ, r.company, r.hometown, r.location};
        detail = values[std::clamp(indexPath.row, 0, 4)];
    }
    cell->detailTextLabel()->setText(detail);
    return cell;
}

double KTUserInfo::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath)
{
    return indexPath.section == 0 ? activityRowHeight(m_ownPage, W()) : kRowHeight;
}

double KTUserInfo::heightForHeaderInSection(kit::TableView*, int section)
{
    return section == 0 ? 1 : 40;
}

QWidget* KTUserInfo::viewForHeaderInSection(kit::TableView*, int section)
{
    return section == 1 ? baseInfoBackgroundView() : nullptr;
}

void KTUserInfo::didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    // Only the activity row leads anywhere; it opens the posts of the user shown.
    if (indexPath.section != 0)
        return;
    table->deselectRowAtIndexPath(indexPath, true);
    kit::ViewController* screen = kit::ScreenFactory::create(QStringLiteral("KTUserReleaseMessage"));
    if (auto* posts = qobject_cast<KTUserReleaseMessage*>(screen))
        posts->setUserReleaseID(m_uuid);
    pushScreen(screen);
}

void KTUserInfo::scrollViewDidScroll(kit::ScrollView* scrollView)
{
    const ScrollRules rules = scrollRules(scrollView->contentOffset().y(), W());
    m_alpha = rules.alpha;
    if (m_navigationBarView)
        m_navigationBarView->setBackgroundColor(
            kit::Color::withAlpha(KTStyle::profileTint(), std::clamp(m_alpha, 0.0, 1.0)));
    // Writing the pinned offset back stops the pull at the square picture; the frame set next is
    // meant for that same offset.
    if (rules.pinnedOffsetY)
        scrollView->setContentOffset(QPointF(0, *rules.pinnedOffsetY));
    if (rules.coverFrame)
        myInfoHeaderView()->iconButton()->setFrame(*rules.coverFrame);
    setTitle(rules.showsTitle ? m_titleName : QString(""));
}
