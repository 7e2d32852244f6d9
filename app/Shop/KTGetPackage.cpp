/*
 * Drives a screen that sells Internet packages for a chosen address and account and shows how long
 * the account's access still runs. Loading copies the channel and number from the session, builds
 * the views and asks for the package list, while each appearance refreshes the validity. The
 * address and account helpers report a choice back through host methods, which change
 * m_orderChannelID or m_phoneNumber and repeat the requests that depend on them. Answers arrive in
 * callbacks holding a QPointer, since the screen may be closed by then. A buy button hands the
 * current channel, number and package to an order form.
 */
#include "Shop/KTGetPackage.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTAnimationView.h"
#include "Common/KTApp.h"
#include "Common/KTCommonResources.h"
#include "Common/KTOwnedViews.h"
#include "Common/KTScreenFeedback.h"
#include "Common/KTStyle.h"
#include "Common/KTUserAccountInterface.h"
#include "Shop/KTGetPackageCell.h"
#include "Shop/KTGetPackageInterface.h"
#include "Shop/KTIndentTexts.h"
#include "Shop/KTMyIndent.h"
#include "Shop/KTPacageHeaderView.h"
#include "Shop/KTPackageAccount.h"
#include "Shop/KTPackageAddress.h"
#include "Shop/KTPackageRefresh.h"
#include "Shop/KTPayForOrder.h"
#include "Shop/KTShopAnswers.h"
#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Toast.h"

namespace {

using KTApp::session;
using KTStyle::H;
using KTStyle::W;

// Added to the row to form a buy button's tag, and subtracted again in onClickBuyBackage(): row 2
// is tagged 6303.
constexpr int kBuyTagBase = 6301;

const QString kPackageNetworkName = QStringLiteral("OlvanoWiFi");
// Stands in for the validity when the account is not the user's own. It is also state:
// updateInternetTime() compares the header's text with it to decide whether to ask the server, so
// both uses must share this constant.
const QString kSecret = QStringLiteral("保密");
const QString kNoPackage = QStringLiteral("尚未购买上网套餐");
const QString kNoValidity = QStringLiteral("  —— ");
const QString kDefaultChannel = QStringLiteral("45");

}  // namespace

KTGetPackage::KTGetPackage(QObject* parent)
    : KTViewController(parent),
      m_account(new KTPackageAccount(this, this)),
      m_address(new KTPackageAddress(this, this))
{
}

KTGetPackage::~KTGetPackage()
{
    // The lazy getters create these views without a parent. One that was never placed in a view
    // tree has no other owner to delete it.
    KTDeleteUnparented(m_pacageHeaderView, m_tableView, m_backGroundView);
}

void KTGetPackage::setCurrentAddress(const QString& address)
{
    // Whichever comes first wins: the name from a package answer, the fallback after a failed one,
    // or the default that openingAddress() stores. An empty string does not take the place, so a
    // later name can still fill it.
    if (m_currentAddress.isEmpty())
        m_currentAddress = address;
}

bool KTGetPackage::isPaidChannel() const
{
    // Both conditions look at the channel of the session, not at m_orderChannelID, so picking
    // another purchase address does not change the result.
    return session().chan_id() != kDefaultChannel && session().channel_type() == u"1";
}

bool KTGetPackage::isOwnNumber() const
{
    return m_phoneNumber == session().username();
}

// --- views ------------------------------------------------------------------------------

kit::View* KTGetPackage::backGroundView()
{
    if (!m_backGroundView) {
        m_backGroundView = new kit::View(QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight));
        m_backGroundView->setBackgroundColor(kit::Color::clear());
    }
    return m_backGroundView;
}

kit::TableView* KTGetPackage::tableView()
{
    // The first call also builds the background view, for its frame, and the header view, so
    // whatever the header takes at construction has to be set before this runs.
    if (!m_tableView) {
        m_tableView = new kit::TableView(backGroundView()->frame(), kit::TableView::Plain);
        m_tableView->setBackgroundColor(kit::Color::clear());
        m_tableView->setDataSource(this);
        m_tableView->setDelegate(this);
        m_tableView->setTableFooterView(new kit::View);
        m_tableView->setTableHeaderView(pacageHeaderView());
        m_tableView->setShowsVerticalScrollIndicator(false);
    }
    return m_tableView;
}

KTPacageHeaderView* KTGetPackage::pacageHeaderView()
{
    // The header receives the name, number and time as they are at this moment. Later changes to
    // the fields do not reach it by themselves, which is why the methods below write to its labels
    // as well.
    if (!m_pacageHeaderView)
        m_pacageHeaderView = new KTPacageHeaderView(QRectF(0, 0, W(), 150), m_channelName, m_phoneNumber,
                                                    m_orderTime.value_or(QString()));
    return m_pacageHeaderView;
}

void KTGetPackage::setValidity(const QString& text)
{
    pacageHeaderView()->internetTime()->setText(text);
}

void KTGetPackage::showNotice(const QString& text, int type, const QRectF& frame, std::function<void()> then)
{
    KTScreenFeedback::showNotice(backGroundView(), frame, text, type, std::move(then));
}

void KTGetPackage::showNetworkToast()
{
    KTScreenFeedback::showNetworkToast(backGroundView());
}

void KTGetPackage::onClickLogout()
{
    setStatusBarNetworkActivity(false);
    loginAgain();
}

void KTGetPackage::loginAgainWithoutScreen()
{
    setStatusBarNetworkActivity(false);
    // loginAgain() needs a controller to run on, and the screen that asked is gone, so a temporary
    // one serves. deleteLater() keeps it alive until control is back in the event loop.
    auto* stand = new KTViewController;
    stand->loginAgain();
    stand->deleteLater();
}

// --- building and appearing -------------------------------------------------------------

void KTGetPackage::viewDidLoad()
{
    KTViewController::viewDidLoad();
    initPackageView();
}

void KTGetPackage::initPackageView()
{
    setTitle(QStringLiteral("我的套餐"));
    // Channel and number are copied before any view is built, because the header reads the number
    // when tableView() first creates it. From here on they can differ from the session, as the
    // user may pick another address or a friend's number.
    m_orderChannelID = session().chan_id();
    m_phoneNumber = session().username();
    KTCommonResources::load();
    navigationItem()->setLeftBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, &KTGetPackage::onClickLeftButtonItem));
    m_channelName = kPackageNetworkName;
    view()->addSubview(backGroundView());
    backGroundView()->addSubview(tableView());
    // Has to exist before viewWillAppear() or the update button can reach getInternetTime(), which
    // uses m_refresh without a null check.
    m_refresh = new KTPackageRefresh(pacageHeaderView()->updateButton(), this);
    pacageHeaderView()->changeAddressButton()->addTarget(this, &KTGetPackage::onClickChangeAddress,
                                                         kit::ControlEventTouchUpInside);
    pacageHeaderView()->payForFrendsButton()->addTarget(this, &KTGetPackage::onClickChangeAccount,
                                                        kit::ControlEventTouchUpInside);
    pacageHeaderView()->updateButton()->addTarget(this, &KTGetPackage::updateInternetTime,
                                                  kit::ControlEventTouchUpInside);
    // Without a request m_datalistArray stays unset, and the table shows its single text row.
    if (isPaidChannel())
        getPackageDetail();
    navigationItem()->setRightBarButtonItem(new kit::BarButtonItem(
        QStringLiteral("我的订单"), kit::BarButtonItem::StylePlain, this, &KTGetPackage::myIndent));
    tableView()->reloadData();
}

void KTGetPackage::viewWillAppear(bool animated)
{
    KTViewController::viewWillAppear(animated);
    if (!isPaidChannel())
        return;
    // This runs on each appearance, so coming back from the order form or the order list asks for
    // the validity again. For another person's number no request is made and the placeholder is
    // put back.
    if (isOwnNumber()) {
        getInternetTime();
    } else {
        m_orderTime = kSecret;
        setValidity(kSecret);
    }
}

void KTGetPackage::onClickLeftButtonItem()
{
    kit::NavigationController* nav = navigationController();
    if (!nav)
        return;
    if (m_comeFrom == u"AlertView")
        nav->dismissViewControllerAnimated(true);
    else
        nav->popViewControllerAnimated(true);
}

void KTGetPackage::myIndent()
{
    if (kit::NavigationController* nav = navigationController())
        nav->pushViewController(new KTMyIndent, true);
    KT_LOG(QStringLiteral("我的订单"));
}

// --- packages ---------------------------------------------------------------------------

void KTGetPackage::getPackageDetail()
{
    auto settle = KTScreenFeedback::startLoading(this, QStringLiteral("正在获取"));
    QPointer<KTGetPackage> self = this;
    KTGetPackageInterface::shareKTAppInterface().getChannelPachageWithChannelId(
        m_orderChannelID,
        [self, settle](const QJsonValue& reply) {
            // A true result from settle() is taken to mean that the screen still exists, so self
            // is used without a check of its own. When it is false the answer is dropped, except
            // that an expired session still leads to a new log-in.
            if (settle())
                self->packageListAnswered(reply);
            else if (KTPackageListAnswer::read(reply).outcome == KTShopAnswer::Outcome::Expired)
                loginAgainWithoutScreen();
        },
        [self, settle](const kit::HttpError& error) {
            KT_LOG(QStringLiteral("获取套餐列表->%1").arg(error.message));
            if (settle())
                self->showNetworkToast();
        });
}

void KTGetPackage::packageListAnswered(const QJsonValue& reply)
{
    using KTShopAnswer::Outcome;
    KT_LOG(QStringLiteral("获取套餐列表->->->%1").arg(kit::describe(kit::valueAt(reply, {"status"}))));
    const KTPackageListAnswer answer = KTPackageListAnswer::read(reply);
    // Only a successful answer returns early. Every other outcome runs on to the end, where the
    // label falls back to the network name while m_channelName and m_chanUserId keep their earlier
    // values.
    if (answer.outcome == Outcome::Done) {
        m_channelName = answer.channelName;
        setCurrentAddress(m_channelName);
        m_chanUserId = answer.chanUserId;
        m_datalistArray = answer.packages;
        pacageHeaderView()->addressLabel()->setText(m_channelName);
        tableView()->reloadData();
        return;
    }
    QPointer<KTGetPackage> self = this;
    if (answer.outcome == Outcome::Expired) {
        // The log-out is passed to the notice as its follow-up step and not run here. The screen
        // may close in the meantime, hence the check on self.
        showNotice(answer.notice, 2, QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight), [self] {
            if (self)
                self->onClickLogout();
        });
    } else if (answer.outcome == Outcome::Refused) {
        showNotice(answer.notice, 2, QRectF(0, 0, W(), H()), [self] {
            if (!self)
                return;
            // Resetting to "no list" rather than to an empty one matters: the table then shows one
            // explanatory row instead of none. Until this follow-up runs, the previous packages
            // stay listed.
            self->m_datalistArray.reset();
            self->tableView()->reloadData();
        });
    }
    setCurrentAddress(kPackageNetworkName);
    pacageHeaderView()->addressLabel()->setText(kPackageNetworkName);
}

int KTGetPackage::numberOfRowsInSection(kit::TableView*, int)
{
    // An unset list still gives one row, which cellForRowAtIndexPath() fills with a text; a list
    // that arrived empty gives no rows.
    return m_datalistArray ? int(m_datalistArray->size()) : 1;
}

kit::TableViewCell* KTGetPackage::cellForRowAtIndexPath(kit::TableView* table,
                                                        const kit::IndexPath& indexPath)
{
    auto textRow = [](const QString& text) {
        auto* cell = new kit::TableViewCell(kit::TableViewCell::StyleDefault);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyleNone);
        cell->textLabel()->setFont(KTStyle::bodyFont());
        cell->textLabel()->setTextColor(kit::Color::gray());
        cell->textLabel()->setText(text);
        return cell;
    };
    // Two different texts: when both the session and the chosen address are on the default
    // channel, the row says that no package can be chosen there; in other cases a missing list is
    // presented as an address where none needs to be bought. The order of the checks decides which
    // one appears.
    if (session().chan_id() == kDefaultChannel && m_orderChannelID == kDefaultChannel)
        return textRow(QStringLiteral("亲,当前购买地址没有可选择的上网套餐~"));
    if (!m_datalistArray || indexPath.row >= m_datalistArray->size())
        return textRow(QStringLiteral("免费哦!当前地址无需购买上网套餐哦亲~"));
    const QString identifier = QStringLiteral("cellID");
    // The cast gives null both for an empty reuse pool and for a cell of another class, and a new
    // package cell is made in either case.
    auto* cell = qobject_cast<KTGetPackageCell*>(table->dequeueReusableCell(identifier));
    if (!cell)
        cell = new KTGetPackageCell(kit::TableViewCell::StyleDefault, identifier);
    cell->setSelectionStyle(kit::TableViewCell::SelectionStyleNone);
    const QJsonValue package = m_datalistArray->at(indexPath.row);
    cell->leftLable()->setText(kit::describe(kit::valueAt(package, {"name"})));
    // The regular price is struck through over its whole length, currency sign included, and the
    // discounted one is coloured green: an "oprice" of 30 becomes a struck "￥30".
    kit::AttributedText regular(QStringLiteral("￥%1").arg(kit::describe(kit::valueAt(package, {"oprice"}))));
    regular.addStrike(0, regular.length());
    cell->middleLable()->setAttributedText(regular);
    kit::AttributedText discounted(
        QStringLiteral("￥%1").arg(kit::describe(kit::valueAt(package, {"dprice"}))));
    discounted.addColor(0, discounted.length(), KTStyle::green());
    cell->rightLable()->setAttributedText(discounted);
    cell->buyButton()->addTarget(this, &KTGetPackage::onClickBuyBackage, kit::ControlEventTouchUpInside);
    // Set on every pass, because a reused cell still carries the tag of the row it showed before.
    cell->buyButton()->setTag(kBuyTagBase + indexPath.row);
    return cell;
}

void KTGetPackage::didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    table->deselectRowAtIndexPath(indexPath, true);
}

void KTGetPackage::onClickBuyBackage(kit::Button* sender)
{
    if (!sender || !m_datalistArray)
        return;
    // The list may have been reset or replaced since the button was tagged, so the index is
    // checked against the present one: with two packages left, tag 6303 gives 2 and is ignored.
    const int index = sender->tag() - kBuyTagBase;
    if (index < 0 || index >= m_datalistArray->size())
        return;
    const QJsonValue package = m_datalistArray->at(index);
    auto* form = new KTPayForOrder;
    form->getOrderDetailWithChannelID(m_orderChannelID, kit::textOrEmpty(kit::valueAt(package, {"fid"})),
                                      m_phoneNumber);
    form->setChan_userid(m_chanUserId);
    form->setChannelName(m_channelName);
    // Pushing passes the form to the navigation stack. Without a stack nobody would take it over,
    // so it is released here.
    if (kit::NavigationController* nav = navigationController())
        nav->pushViewController(form, true);
    else
        kit::releaseController(form);
}

// --- validity ---------------------------------------------------------------------------

void KTGetPackage::getInternetTime()
{
    KT_LOG(QStringLiteral("\n_orderChannelID=%1").arg(m_orderChannelID));
    KT_LOG(QStringLiteral("\nKTAccessNetInfoInstance.chan_id=%1").arg(session().chan_id()));
    KT_LOG(QStringLiteral("\nKTAccessNetInfoInstance.channel_expires_date=%1")
               .arg(session().channel_expires_date()));
    setStatusBarNetworkActivity(true);
    // On the default channel no request goes out, so no answer handler will run. The activity
    // indicator switched on just above and the refresh flags are therefore settled here, and the
    // validity shows dashes.
    if (m_orderChannelID == kDefaultChannel) {
        m_refresh->setIsUpdateTime(true);
        m_refresh->setIsCanStop(true);
        setStatusBarNetworkActivity(false);
        setValidity(kNoValidity);
        return;
    }
    QPointer<KTGetPackage> self = this;
    KTUserAccountInterface::shareKTAppInterface().getInternetEndTimeWithToken(
        session().access_token(), m_orderChannelID,
        [self](const QJsonValue& reply) {
            // Switched off before the check on self, so that the indicator does not keep running
            // when the screen was closed while waiting. The error handler keeps the same order.
            setStatusBarNetworkActivity(false);
            if (self)
                self->internetTimeAnswered(reply);
        },
        [self](const kit::HttpError& error) {
            setStatusBarNetworkActivity(false);
            KT_LOG(QStringLiteral("获取用户截至上网日期:error:%1").arg(error.message));
            if (self)
                self->internetTimeFailed();
        });
}

void KTGetPackage::internetTimeAnswered(const QJsonValue& reply)
{
    KT_LOG(QStringLiteral("获取用户截至上网日期->->->%1").arg(kit::describe(kit::Log::redacted(reply))));
    const KTExpiryAnswer answer = KTExpiryAnswer::read(reply);
    if (!answer.readable)
        return;
    m_refresh->setIsCanStop(true);
    m_refresh->stopTime();
    const QJsonValue expires = answer.expires;
    // An expiry of zero means that nothing was bought. m_orderTime is left as it was in this case.
    if (kit::integerValue(expires) == 0) {
        setValidity(kNoPackage);
        return;
    }
    m_orderTime = kit::describe(expires);
    const double end = kit::doubleValue(expires);
    // The raw value is kept in m_orderTime even when it has passed; only the header's text depends
    // on the clock. The comparison is strict, so an end equal to the present moment already counts
    // as no package.
    setValidity(end > kit::Clock::now() ? KTIndentTexts::validityDate(end) : kNoPackage);
}

void KTGetPackage::internetTimeFailed()
{
    showNetworkToast();
    m_refresh->setIsUpdateTime(true);
    m_refresh->setIsCanStop(true);
    m_refresh->stopTime();
    // Dashes mark the validity as unknown, as distinct from the "no package" text, which needs an
    // actual answer from the server.
    setValidity(kNoValidity);
}

void KTGetPackage::updateInternetTime()
{
    KT_LOG(QStringLiteral("\n更新上网期效\n"));
    m_refresh->start();
    // The button's refresh starts in any case, but the server is asked only if the header does not
    // show the placeholder for another's account and the channel type is "1". The default channel
    // needs no test here because getInternetTime() handles it without a request.
    if (pacageHeaderView()->internetTime()->text() != kSecret && session().channel_type() == u"1")
        getInternetTime();
}

// --- the account ------------------------------------------------------------------------

void KTGetPackage::onClickChangeAccount()
{
    m_account->onClickChangeAccount();
}

void KTGetPackage::dealWithMobileNumber(const QString& number)
{
    m_account->dealWithMobileNumber(number);
}

void KTGetPackage::friendAccountChosen(const QString& number)
{
    m_phoneNumber = number;
    pacageHeaderView()->phoneNumberLable()->setText(number);
    // Writing the placeholder to the header also keeps the update button from asking for the
    // validity while this number is selected.
    m_orderTime = kSecret;
    setValidity(kSecret);
}

void KTGetPackage::ownAccountChosen(const QString& number)
{
    // The request identifies the account by the session's token and the chosen channel, not by
    // m_phoneNumber, so it does not matter that the number is assigned afterwards.
    getInternetTime();
    m_phoneNumber = number;
    pacageHeaderView()->phoneNumberLable()->setText(number);
}

// --- the address ------------------------------------------------------------------------

void KTGetPackage::onClickChangeAddress()
{
    m_address->onClickChangeAddress();
}

void KTGetPackage::onClickCancel()
{
    m_address->onClickCancel();
}

QString KTGetPackage::openingAddress()
{
    // The default is stored, not just returned, so a later setCurrentAddress() no longer has any
    // effect.
    if (m_currentAddress.isEmpty())
        m_currentAddress = kPackageNetworkName;
    return m_currentAddress;
}

void KTGetPackage::changeAddressWithChannelDictionary(const QJsonObject& channel, qint64 section)
{
    const QString name = kit::describe(channel.value("channel_name"));
    // Section 0 is the located address, whose dictionary carries only a name, so the channel comes
    // from the session; history entries bring their own "channel". In each branch m_orderChannelID
    // must be set before the requests, since both read it when called.
    if (section == 0) {
        m_channelName = name;
        m_orderChannelID = session().chan_id();
        getPackageDetail();
        if (isOwnNumber())
            getInternetTime();
    } else if (name != u" ") {
        if (isOwnNumber()) {
            m_channelName = name;
            m_orderChannelID = kit::describe(channel.value("channel"));
            getPackageDetail();
            getInternetTime();
        } else {
            // For a friend's number the validity is not requested but masked, and m_channelName
            // waits for the name in the package answer.
            m_orderTime = kSecret;
            m_orderChannelID = kit::describe(channel.value("channel"));
            setValidity(kSecret);
            getPackageDetail();
        }
    }
    pacageHeaderView()->addressLabel()->setText(m_channelName);
}
