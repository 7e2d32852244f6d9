/*
 * Builds the tab's views on first use and fills them from the session and the row table. Loading
 * the view assembles the tree once; each appearance then lays out the profile header again, asks
 * for the end of the Internet access unless the channel type is "0", and takes a new snapshot of
 * the rows. The answer to that request ends up as the title and enabled state of the renewal
 * button. Drawing and taps both read the snapshot in m_rows, and the screens opened from here go
 * through push(), which ignores a null one.
 */
#include "UserCenter/KTUserCenter.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTApp.h"
#include "Common/KTAppInterface.h"
#include "Common/KTBoardResources.h"
#include "Common/KTNavigator.h"
#include "Common/KTNetworkFailer.h"
#include "Common/KTNotificationNames.h"
#include "Common/KTOwnedViews.h"
#include "Common/KTPushScreen.h"
#include "Common/KTReply.h"
#include "Common/KTScreenFeedback.h"
#include "Common/KTStyle.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTUtility.h"
#include "Common/KTWebLink.h"
#include "UserCenter/KTUserCenterResources.h"
#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/UserDefaults.h"
#include "kit/core/Value.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenFactory.h"
#include "kit/ui/TableViewCell.h"

namespace {

// Points by which the content starts above the top of the view; the header button's offset counts
// it again.
constexpr double kStatusBarHeight = 20;
// The badge keeps this size at any scale, while the row it sits in grows with s();
// settingUserInfo() centres one in the other.
constexpr double kSexAndAgeWidth = 35;
constexpr double kSexAndAgeHeight = 18;
constexpr double kSpaceNickNameAndSexAndAge = 8;

using KTApp::session;

using KTStyle::H;
using KTStyle::W;

using KTStyle::s;

}  // namespace

KTUserCenter::KTUserCenter(QObject* parent) : KTViewController(parent) {}

KTUserCenter::~KTUserCenter()
{
    // The registered callback captures this, so it has to be gone before the object is.
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    // The accessor creates the view without a parent and viewDidLoad() is what puts it into the
    // tree, so a screen whose view never loaded still has it to free.
    KTDeleteUnparented(m_contentViewBG);
}

bool KTUserCenter::showsPackage()
{
    // The stored text must be exactly "1"; any other text hides the rows.
    return kit::UserDefaults::standard().string(QString::fromLatin1(KTUserCenterInfo::kRecordShowPackage)) ==
           u"1";
}

void KTUserCenter::viewDidLoad()
{
    KTViewController::viewDidLoad();
    initUserCenterView();
}

void KTUserCenter::initUserCenterView()
{
    // Comes before the accessors below, which look up their images by name a single time, when
    // they create the view.
    KTUserCenterResources::load();
    // Registered under this, the same key the destructor removes.
    kit::NotificationCenter::defaultCenter().addObserver(this, kKTUserCenterPopToRootVC,
                                                         [this](const kit::Notification&) { popToRootVC(); });
    view()->addSubview(contentViewBG());
    contentViewBG()->addSubview(userTable());
    userTable()->setTableHeaderView(userHeaderView());
    userHeaderView()->addSubview(nicknameLable());
    userHeaderView()->addSubview(sexAndAgeButton());
    userHeaderView()->addSubview(iconImageView());
    userHeaderView()->addSubview(renewalFeesBtn());
    userHeaderView()->addSubview(entryMyInfoButton());
    reloadRows();
}

// --- views ------------------------------------------------------------------------------

kit::View* KTUserCenter::contentViewBG()
{
    if (!m_contentViewBG) {
        // Starting at -20 and being 20 taller puts the bottom edge at H() - kTabBarHeight, so the
        // content reaches up under the status bar and still ends at the tab bar.
        m_contentViewBG =
            new kit::View(QRectF(0, -kStatusBarHeight, W(), H() - KTStyle::kTabBarHeight + kStatusBarHeight));
        m_contentViewBG->setBackgroundColor(kit::Color::groupTableViewBackground());
    }
    return m_contentViewBG;
}

kit::TableView* KTUserCenter::userTable()
{
    if (!m_userTable) {
        // Takes the bounds, not the frame: inside the content view the table starts at 0, not at
        // -20.
        m_userTable = new kit::TableView(contentViewBG()->bounds(), kit::TableView::Plain);
        m_userTable->setBackgroundColor(kit::Color::clear());
        m_userTable->setShowsVerticalScrollIndicator(false);
        m_userTable->setDataSource(this);
        m_userTable->setDelegate(this);
        m_userTable->setTableFooterView(new kit::View);
    }
    return m_userTable;
}

kit::ImageView* KTUserCenter::userHeaderView()
{
    if (!m_userHeaderView) {
        // Three fifths of the width: 192 high on a 320 wide screen. iconImageView() repeats the
        // formula to centre the avatar, so the two must change together.
        m_userHeaderView = new kit::ImageView(QRectF(0, 0, W(), 3 * W() / 5));
        m_userHeaderView->setImage(kit::Image::named(QStringLiteral("UserCenterHeadBG")));
        // The avatar and the buttons are children of this image view and need its touches.
        m_userHeaderView->setUserInteractionEnabled(true);
    }
    return m_userHeaderView;
}

kit::ImageView* KTUserCenter::iconImageView()
{
    if (!m_iconImageView) {
        const double side = 64 * s();
        // Centred in the header both ways. With W() 320 and s() 1 the side is 64, x is 128 and y
        // is (192 - 64) / 2 = 64, so the avatar ends at 128; the nickname row and the renewal
        // button are placed from that bottom edge.
        m_iconImageView = new kit::ImageView(QRectF((W() - side) / 2, (3 * W() / 5 - side) / 2, side, side));
        m_iconImageView->setContentMode(kit::ContentMode::ScaleAspectFill);
        m_iconImageView->setBackgroundColor(kit::Color::clear());
        m_iconImageView->setBorderColor(KTStyle::avatarRing());
        m_iconImageView->setBorderWidth(3);
        // Half the side, which makes the square a circle; it must follow any change of the 64
        // above.
        m_iconImageView->setCornerRadius(32 * s());
        m_iconImageView->setMasksToBounds(true);
        m_iconImageView->setUserInteractionEnabled(true);
        m_iconImageView->setObjectName(QStringLiteral("iconImageView"));
        auto* tap = new kit::TapGestureRecognizer;
        tap->setNumberOfTapsRequired(1);
        tap->addTarget(this, &KTUserCenter::onClickWithMyInfo);
        kit::addGestureRecognizer(m_iconImageView, tap);
    }
    return m_iconImageView;
}

kit::Label* KTUserCenter::nicknameLable()
{
    if (!m_nicknameLable) {
        m_nicknameLable = new kit::Label;
        m_nicknameLable->setFont(KTStyle::secondaryFont());
        m_nicknameLable->setTextColor(kit::Color::whiteColor());
        m_nicknameLable->setTextAlignment(kit::TextAlignment::Right);
    }
    return m_nicknameLable;
}

kit::Button* KTUserCenter::sexAndAgeButton()
{
    if (!m_sexAndAgeButton) {
        m_sexAndAgeButton = new kit::Button;
        m_sexAndAgeButton->setCornerRadius(3 * s());
        m_sexAndAgeButton->setMasksToBounds(true);
        m_sexAndAgeButton->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Center);
        m_sexAndAgeButton->titleLabel()->setFont(KTStyle::captionFont());
    }
    return m_sexAndAgeButton;
}

kit::Button* KTUserCenter::renewalFeesBtn()
{
    if (!m_renewalFeesBtn) {
        // Leaves one row of 30 * s() under the avatar for the nickname and badge. At W() 320 and
        // s() 1 the button runs from 158 to 188, just inside the 192 high header. Asking for the
        // avatar's frame creates the avatar if it isn't there yet.
        m_renewalFeesBtn =
            new kit::Button(QRectF(0, iconImageView()->frame().bottom() + 30 * s(), W(), 30 * s()));
        m_renewalFeesBtn->setBackgroundColor(kit::Color::clear());
        m_renewalFeesBtn->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Center);
        m_renewalFeesBtn->titleLabel()->setFont(KTStyle::secondaryFont());
        m_renewalFeesBtn->setTitleColor(kit::Color::whiteColor());
        m_renewalFeesBtn->addTarget(this, &KTUserCenter::renewalFeesClick, kit::ControlEventTouchUpInside);
    }
    return m_renewalFeesBtn;
}

kit::Button* KTUserCenter::entryMyInfoButton()
{
    if (!m_entryMyInfoButton) {
        // The right edge lands exactly on W(), since x gives up the same 80 * s() that the width
        // takes. The status bar's 20 points are part of y because the header begins above the
        // view's top.
        m_entryMyInfoButton =
            new kit::Button(QRectF(W() - 80 * s(), (kStatusBarHeight + 10) * s(), 80 * s(), 30));
        m_entryMyInfoButton->setTitle(QStringLiteral("我的信息"));
        m_entryMyInfoButton->setTitleColor(kit::Color::whiteColor());
        m_entryMyInfoButton->titleLabel()->setFont(KTStyle::secondaryFont());
        m_entryMyInfoButton->addTarget(this, &KTUserCenter::onClickWithMyInfo,
                                       kit::ControlEventTouchUpInside);
    }
    return m_entryMyInfoButton;
}

// --- appearing --------------------------------------------------------------------------

void KTUserCenter::viewWillAppear(bool animated)
{
    KTViewController::viewWillAppear(animated);
    // Hidden for this screen alone: viewWillDisappear() brings the bar back for whatever comes
    // next.
    if (kit::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(true, false);
    setStatusBarHidden(false);
    // Read again at each appearance, so a nickname or avatar changed on another screen shows on
    // return.
    settingUserInfo();
    // Channel type "0" has no validity line, so its button is hidden and no request is sent.
    if (session().channel_type() == u"0") {
        renewalFeesBtn()->setHidden(true);
        renewalFeesBtn()->setEnabled(false);
    } else {
        renewalFeesBtn()->setHidden(false);
        // Stays enabled while the request runs; a successful answer then decides through
        // line.enabled.
        renewalFeesBtn()->setEnabled(true);
        getInternetTime();
    }
    // Picks up a package key that changed while another screen was in front.
    reloadRows();
}

void KTUserCenter::viewWillDisappear(bool animated)
{
    KTViewController::viewWillDisappear(animated);
    // The counterpart of viewWillAppear(); without it the pushed screen would have no navigation
    // bar.
    if (kit::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, false);
    setStatusBarHidden(false);
}

void KTUserCenter::reloadRows()
{
    // Cells and taps read this table, so a tap opens the row it shows even when the
    // package key changed since; the layout follows the key at the next appearance.
    m_rows = KTUserCenterInfo::userArray();
    userTable()->reloadData();
}

void KTUserCenter::settingUserInfo()
{
    KTAccessNetInfo& info = session();
    kit::WebCache::setImageWithURL(iconImageView(), QUrl(info.avatar()),
                                   kit::Image::named(QStringLiteral("DefaultHeadImage")));
    const QString nickname = info.nickname();
    // The limit handed over leaves room for the badge and the gap: at W() 320 it is 320 - 35 - 8 =
    // 277, and a name that wide makes the group fill the row from x 0.
    const double n =
        KTUtility::singleLineWidthWithString(nickname, KTStyle::secondaryFont(), W() - kSexAndAgeWidth - 8);
    const double iconBottom = iconImageView()->frame().bottom();
    // Centres name, gap and badge as one group. With W() 320 and a name 100 wide, x is (320 - 100
    // - 8 - 35) / 2 = 88.5; the badge then runs from 196.5 to 231.5, which leaves 88.5 on the
    // right too.
    nicknameLable()->setFrame(
        QRectF((W() - n - kSpaceNickNameAndSexAndAge - kSexAndAgeWidth) / 2, iconBottom, n, 30 * s()));
    // Reads the nickname's frame, so it must follow the call above. At s() 1 the badge sits (30 -
    // 18) / 2 = 6 points below the top of the row.
    sexAndAgeButton()->setFrame(QRectF(nicknameLable()->frame().right() + kSpaceNickNameAndSexAndAge,
                                       iconBottom + (30 * s() - kSexAndAgeHeight) / 2, kSexAndAgeWidth,
                                       kSexAndAgeHeight));
    nicknameLable()->setText(nickname);
    // The defaults stand for any sex value but "1" and "2", an empty one included.
    QColor colour = KTStyle::lightOrange();
    QString image = QStringLiteral("HotMessageSecret");
    if (info.sex() == u"1") {
        colour = KTStyle::blue();
        image = QStringLiteral("HotMessageMan");
    } else if (info.sex() == u"2") {
        colour = KTStyle::pink();
        image = QStringLiteral("HotMessageFemale");
    }
    KTBoardResources::load();
    sexAndAgeButton()->setBackgroundColor(colour);
    sexAndAgeButton()->setImage(kit::Image::named(image));
    // A null birthday is passed on as Undefined because QJsonValue would turn a null QString into
    // an empty string, and the age calculation could no longer tell missing from empty.
    const QString birthday = info.birthday();
    const QString age = KTUserCenterInfo::calculateAgeWithBirthday(
        birthday.isNull() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(birthday),
        kit::Clock::currentDateTime().date());
    // Ages of up to two characters get a leading space from the icon: "25" becomes " 25", "100"
    // stays as it is.
    sexAndAgeButton()->setTitle(age.size() <= 2 ? u' ' + age : age);
}

// --- the validity line ------------------------------------------------------------------

void KTUserCenter::getInternetTime()
{
    // Channel id "45" sends no request, so the button's title stays as it was.
    if (session().chan_id() == u"45")
        return;
    // Both callbacks switch the indicator off before anything else; a new way out of the request
    // has to do the same.
    setStatusBarNetworkActivity(true);
    KTUserAccountInterface::shareKTAppInterface().getInternetEndTimeWithToken(
        session().access_token(), session().chan_id(),
        [this](const QJsonValue& reply) {
            setStatusBarNetworkActivity(false);
            const KTReply answer = KTReply::result(reply);
            // An answer that isn't a success changes nothing: the button keeps its last title and
            // enabled state.
            if (answer.isSuccess())
                settingExpiresDateWithTime(kit::describe(answer.value(QStringLiteral("online_expires"))));
        },
        [this](const kit::HttpError&) {
            setStatusBarNetworkActivity(false);
            KTScreenFeedback::showNetworkToast(contentViewBG());
        },
        this);
}

void KTUserCenter::settingExpiresDateWithTime(const QString& time)
{
    // Checked again because the session is read anew here: it may have changed while the request
    // ran, and this public method can also be called directly.
    if (session().chan_id() == u"45")
        return;
    // The end time goes in as text and the current time as an integer; expiresLine() returns both
    // the wording and whether the button may be tapped.
    const KTUserCenterInfo::ExpiresLine line =
        KTUserCenterInfo::expiresLine(time, kit::integerValue(KTUtility::getTimestamp()));
    renewalFeesBtn()->setEnabled(line.enabled);
    renewalFeesBtn()->setAttributedTitle(line.title);
}

// --- opening screens --------------------------------------------------------------------

void KTUserCenter::push(kit::ViewController* screen)
{
    // Callers pass on what the navigator or the screen factory gave them without a check, so null
    // ends here and the tap does nothing.
    if (!screen)
        return;
    // Must be set before the push, which is when the navigation controller reads it.
    screen->setHidesBottomBarWhenPushed(true);
    KTPushScreen(this, screen);
}

void KTUserCenter::renewalFeesClick()
{
    push(KTNavigator::shared().shop());
}

void KTUserCenter::onClickWithMyInfo()
{
    // Reached from the avatar's tap and from the header button alike; the uuid is read at the tap,
    // so it belongs to the current session.
    push(KTNavigator::shared().profile(session().uuid()));
}

void KTUserCenter::popToRootVC()
{
    // Does nothing while the screen is in no navigation stack.
    if (kit::NavigationController* nav = navigationController())
        nav->popToRootViewControllerAnimated(false);
}

void KTUserCenter::openFinancing()
{
    // With the gate closed the network failure page opens under the financing title. The return
    // comes before the click log, so a tap that didn't get through isn't counted.
    if (!KTWebLink::internetGateOpen()) {
        auto* failer = new KTNetworkFailer;
        failer->setTitle(QStringLiteral("金元宝"));
        push(failer);
        return;
    }
    cl_chrematistics();
    // The address carries the token: nothing may hand it on.
    push(KTNavigator::shared().webPage(KTUserCenterInfo::financingAddress(), false));
}

void KTUserCenter::clickLog(const QString& pageTag)
{
    // Nothing waits for this call. Both callbacks capture nothing and just log, so an answer that
    // arrives after the screen has gone touches none of its members.
    KTAppInterface::shareKTAppInterface().upLoadLogWithRefer_tag(
        QStringLiteral("KTUserCenter"), pageTag, QStringLiteral("0"), QStringLiteral("0"),
        QStringLiteral("0"), QString(), [](const QJsonValue& reply) { KT_LOG(kit::describe(reply)); },
        [](const kit::HttpError&) { KT_LOG(QStringLiteral("click log failed")); }, nullptr,
        KTAppInterface::LogAction::Click);
}

void KTUserCenter::cl_chrematistics()
{
    clickLog(QStringLiteral("P2P"));
}

void KTUserCenter::cl_APPRecommend()
{
    clickLog(QStringLiteral("AppRecommend"));
}

// --- the rows ---------------------------------------------------------------------------

int KTUserCenter::numberOfRowsInSection(kit::TableView*, int section)
{
    // A section outside the snapshot, negative or past the end, has no rows.
    return section >= 0 && section < m_rows.size() ? int(m_rows.at(section).size()) : 0;
}

double KTUserCenter::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&)
{
    return 45 * s();
}

QWidget* KTUserCenter::viewForHeaderInSection(kit::TableView*, int)
{
    auto* header = new kit::View;
    header->setBackgroundColor(kit::Color::groupTableViewBackground());
    return header;
}

kit::TableViewCell* KTUserCenter::cellForRowAtIndexPath(kit::TableView* table,
                                                        const kit::IndexPath& indexPath)
{
    const QString identifier = QStringLiteral("identifier");
    kit::TableViewCell* cell = table->dequeueReusableCell(identifier);
    if (!cell) {
        // The accessory is the same for all rows, so setting it at creation is enough; what
        // differs by row is set below on each use.
        cell = new kit::TableViewCell(kit::TableViewCell::StyleValue1, identifier);
        cell->setAccessoryType(kit::TableViewCell::AccessoryDisclosureIndicator);
    }
    // An index past the snapshot gets the cell without new content, since the table still expects
    // a cell.
    if (indexPath.section >= m_rows.size() || indexPath.row >= m_rows.at(indexPath.section).size())
        return cell;
    const KTUserCenterInfo::Row& row = m_rows.at(indexPath.section).at(indexPath.row);
    cell->imageView()->setImage(kit::Image::named(row.cellImage));
    cell->textLabel()->setTextColor(kit::Color::gray());
    if (KTUserCenterInfo::isFinancingRow(row)) {
        kit::AttributedText title(row.cellText);
        // The last seven characters are the partner's part, shown smaller and in blue: in a title
        // of 12 characters they start at 5. The financing row's text must therefore keep at least
        // seven characters, and the 7 has to change with its ending.
        const int partner = title.length() - 7;
        title.addColor(partner, 7, KTStyle::blue());
        title.addFont(partner, 7, KTStyle::captionFont());
        cell->textLabel()->setAttributedText(title);
    } else {
        cell->textLabel()->setText(row.cellText);
    }
    return cell;
}

void KTUserCenter::didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    // Comes before the range check, so the highlight goes even when the row opens nothing.
    table->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section >= m_rows.size() || indexPath.row >= m_rows.at(indexPath.section).size())
        return;
    // A copy, where drawing uses a reference: it stays valid even if reloadRows() replaces m_rows
    // while the screen opens.
    const KTUserCenterInfo::Row row = m_rows.at(indexPath.section).at(indexPath.row);
    if (KTUserCenterInfo::isFinancingRow(row)) {
        openFinancing();
        return;
    }
    // The row names its screen's class and the factory builds it by that name; a null result is
    // dropped in push().
    push(kit::ScreenFactory::create(row.entryClass));
}
