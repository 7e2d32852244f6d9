#include "Shop/KTGetPackage.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTAnimationView.h"
#include "Common/KTCommonResources.h"
#include "Common/KTReply.h"
#include "Common/KTStyle.h"
#include "Common/KTUserAccountInterface.h"
#include "Shop/KTGetPackageCell.h"
#include "Shop/KTGetPackageInterface.h"
#include "Shop/KTIndentInterface.h"
#include "Shop/KTIndentTexts.h"
#include "Shop/KTMyIndent.h"
#include "Shop/KTPacageHeaderView.h"
#include "Shop/KTPackageRefresh.h"
#include "Shop/KTPayForOrder.h"
#include "UserCenter/KTShop.h"
#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Strings.h"
#include "kit/core/Value.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Toast.h"

namespace {

using KTShop::H;
using KTShop::session;
using KTShop::W;

const QString kOlvanoWiFi = QStringLiteral("OlvanoWiFi");
const QString kSecret = QStringLiteral("保密");
const QString kNoPackage = QStringLiteral("尚未购买上网套餐");
const QString kNoValidity = QStringLiteral("  —— ");
const QString kDefaultChannel = QStringLiteral("45");
constexpr int kMobileLength = 11;

}  // namespace

KTGetPackage::KTGetPackage(QObject* parent) : KTViewController(parent) {}

KTGetPackage::~KTGetPackage()
{
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_accountAlert)
        m_accountAlert->deleteLater();
    for (QWidget* view : std::initializer_list<QWidget*>{m_pacageHeaderView, m_tableView, m_backGroundView})
        if (view && !view->parentWidget())
            delete view;
}

void KTGetPackage::setCurrentAddress(const QString& address)
{
    if (m_currentAddress.isEmpty())
        m_currentAddress = address;
}

bool KTGetPackage::isPaidChannel() const
{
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
    KTShop::showNotice(backGroundView(), frame, text, type, std::move(then));
}

void KTGetPackage::showNetworkToast()
{
    KTShop::showNetworkToast(backGroundView());
}

void KTGetPackage::onClickLogout()
{
    setStatusBarNetworkActivity(false);
    loginAgain();
}

void KTGetPackage::loginAgainWithoutScreen()
{
    setStatusBarNetworkActivity(false);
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
    m_orderChannelID = session().chan_id();
    m_phoneNumber = session().username();
    KTCommonResources::load();
    navigationItem()->setLeftBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, &KTGetPackage::onClickLeftButtonItem));
    m_channelName = kOlvanoWiFi;
    view()->addSubview(backGroundView());
    backGroundView()->addSubview(tableView());
    m_refresh = new KTPackageRefresh(pacageHeaderView()->updateButton(), this);
    pacageHeaderView()->changeAddressButton()->addTarget(this, &KTGetPackage::onClickChangeAddress,
                                                         kit::ControlEventTouchUpInside);
    pacageHeaderView()->payForFrendsButton()->addTarget(this, &KTGetPackage::onClickChangeAccount,
                                                        kit::ControlEventTouchUpInside);
    pacageHeaderView()->updateButton()->addTarget(this, &KTGetPackage::updateInternetTime,
                                                  kit::ControlEventTouchUpInside);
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
    auto settle = KTShop::startLoading(this, QStringLiteral("正在获取"));
    QPointer<KTGetPackage> self = this;
    KTGetPackageInterface::shareKTAppInterface().getChannelPachageWithChannelId(
        m_orderChannelID,
        [self, settle](const QJsonValue& reply) {
            const KTReply answer = KTReply::status(reply);
            if (settle())
                self->packageListAnswered(reply);
            else if (answer.isDictionary() && kit::describe(answer.value("Result")) == u"-2")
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
    const KTReply answer = KTReply::status(reply);
    KT_LOG(QStringLiteral("获取套餐列表->->->%1").arg(kit::describe(answer.value("status"))));
    if (answer.isSuccess()) {
        m_channelName = kit::describe(kit::valueAt(answer.payload(), {"chan_name"}));
        setCurrentAddress(m_channelName);
        m_dataDic = reply.toObject();
        const QJsonValue list = kit::valueAt(answer.payload(), {"datalist"});
        m_datalistArray = list.isArray() ? std::optional<QJsonArray>(list.toArray()) : std::nullopt;
        pacageHeaderView()->addressLabel()->setText(m_channelName);
        tableView()->reloadData();
        return;
    }
    if (answer.isDictionary()) {
        QPointer<KTGetPackage> self = this;
        if (kit::describe(answer.value("Result")) == u"-2") {
            showNotice(kit::describe(answer.value("mags")), 2,
                       QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight), [self] {
                           if (self)
                               self->onClickLogout();
                       });
        } else {
            const std::optional<qint64> status = answer.code();
            showNotice(status ? appInterfaceHttpStatus(*status) : QString(), 2, QRectF(0, 0, W(), H()),
                       [self] {
                           if (!self)
                               return;
                           self->m_datalistArray.reset();
                           self->tableView()->reloadData();
                       });
        }
    }
    setCurrentAddress(kOlvanoWiFi);
    pacageHeaderView()->addressLabel()->setText(kOlvanoWiFi);
}

int KTGetPackage::numberOfRowsInSection(kit::TableView*, int)
{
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
    if (session().chan_id() == kDefaultChannel && m_orderChannelID == kDefaultChannel)
        return textRow(QStringLiteral("亲,当前购买地址没有可选择的上网套餐~"));
    if (!m_datalistArray || indexPath.row >= m_datalistArray->size())
        return textRow(QStringLiteral("免费哦!当前地址无需购买上网套餐哦亲~"));
    const QString identifier = QStringLiteral("cellID");
    auto* cell = qobject_cast<KTGetPackageCell*>(table->dequeueReusableCell(identifier));
    if (!cell)
        cell = new KTGetPackageCell(kit::TableViewCell::StyleDefault, identifier);
    cell->setSelectionStyle(kit::TableViewCell::SelectionStyleNone);
    const QJsonValue package = m_datalistArray->at(indexPath.row);
    cell->leftLable()->setText(kit::describe(kit::valueAt(package, {"name"})));
    kit::AttributedText regular(QStringLiteral("￥%1").arg(kit::describe(kit::valueAt(package, {"oprice"}))));
    regular.addStrike(0, regular.length());
    cell->middleLable()->setAttributedText(regular);
    kit::AttributedText discounted(
        QStringLiteral("￥%1").arg(kit::describe(kit::valueAt(package, {"dprice"}))));
    discounted.addColor(0, discounted.length(), KTStyle::green());
    cell->rightLable()->setAttributedText(discounted);
    cell->buyButton()->addTarget(this, &KTGetPackage::onClickBuyBackage, kit::ControlEventTouchUpInside);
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
    const int index = sender->tag() - kBuyTagBase;
    if (index < 0 || index >= m_datalistArray->size())
        return;
    const QJsonValue package = m_datalistArray->at(index);
    auto* form = new KTPayForOrder;
    form->getOrderDetailWithChannelID(m_orderChannelID, kit::textOrEmpty(kit::valueAt(package, {"fid"})),
                                      m_phoneNumber);
    form->setChan_userid(kit::textOrEmpty(kit::valueAt(m_dataDic, {"objlist", "chan_userid"})));
    form->setChannelName(m_channelName);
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
    // This answer's own reading: a missing "Result" reads as 0.
    if (!reply.isObject() || kit::intValue(kit::describe(reply.toObject().value("Result"))) != 0)
        return;
    m_refresh->setIsCanStop(true);
    m_refresh->stopTime();
    const QJsonValue expires = reply.toObject().value("online_expires");
    if (kit::integerValue(expires) == 0) {
        setValidity(kNoPackage);
        return;
    }
    m_orderTime = kit::describe(expires);
    const double end = kit::doubleValue(expires);
    setValidity(end > kit::Clock::now() ? KTIndentTexts::validityDate(end) : kNoPackage);
}

void KTGetPackage::internetTimeFailed()
{
    showNetworkToast();
    m_refresh->setIsUpdateTime(true);
    m_refresh->setIsCanStop(true);
    m_refresh->stopTime();
    setValidity(kNoValidity);
}

void KTGetPackage::updateInternetTime()
{
    KT_LOG(QStringLiteral("\n更新上网期效\n"));
    m_refresh->start();
    if (pacageHeaderView()->internetTime()->text() != kSecret && session().channel_type() == u"1")
        getInternetTime();
}

// --- the account ------------------------------------------------------------------------

void KTGetPackage::onClickChangeAccount()
{
    auto* alert = new kit::AlertView(QStringLiteral("请输入对方的手机号"), QStringLiteral("购买账号"), this,
                                     QStringLiteral("取消"), {QStringLiteral("确定")});
    alert->setAlertViewStyle(kit::AlertView::StylePlainTextInput);
    alert->setTag(kAccountAlertTag);
    kit::TextField* field = alert->textFieldAtIndex(0);
    field->setClearButtonMode(kit::TextField::ViewModeAlways);
    field->setText(m_phoneNumber);
    field->setKeyboardType(kit::TextField::KeyboardTypeNumberPad);
    m_accountAlert = alert;
    alert->show();
    // One observation per dialog; it ends with the dialog's field.
    kit::NotificationCenter::defaultCenter().addObserver(
        this, kit::UITextFieldTextDidChangeNotification,
        [this](const kit::Notification& n) { textViewEditChanged(n); }, field);
}

void KTGetPackage::textViewEditChanged(const kit::Notification& notification)
{
    auto* field = qobject_cast<kit::TextField*>(notification.object);
    if (field && field->text().size() > kMobileLength)
        field->setText(kit::Strings::cut(field->text(), kMobileLength));
}

void KTGetPackage::clickedButtonAtIndex(kit::AlertView* alertView, int buttonIndex)
{
    KT_LOG(QStringLiteral("更换账号"));
    kit::TextField* field = alertView->textFieldAtIndex(0);
    const QString number = field ? field->text() : QString();
    if (field) {
        field->resignFirstResponder();
        kit::NotificationCenter::defaultCenter().removeObserver(this,
                                                                kit::UITextFieldTextDidChangeNotification);
    }
    if (buttonIndex == 1)
        kit::after(this, 0.2, [this, number] { dealWithMobileNumber(number); });
}

void KTGetPackage::dealWithMobileNumber(const QString& number)
{
    if (number.size() != kMobileLength) {
        showNotice(QStringLiteral("手机号码位数不正确"), 1, backGroundView()->bounds());
        return;
    }
    setStatusBarNetworkActivity(true);
    const bool friendNumber = number != session().username();
    QPointer<KTGetPackage> self = this;
    KTUserAccountInterface::shareKTAppInterface().checkPhoneNumberWithToken(
        session().access_token(), number,
        [self, number, friendNumber](const QJsonValue& reply) {
            setStatusBarNetworkActivity(false);
            if (self)
                self->phoneCheckAnswered(reply, number, friendNumber);
        },
        [self](const kit::HttpError&) {
            setStatusBarNetworkActivity(false);
            if (self)
                self->showNetworkToast();
        });
}

void KTGetPackage::phoneCheckAnswered(const QJsonValue& reply, const QString& number, bool friendNumber)
{
    const KTReply answer = KTReply::result(reply);
    if (!answer.isDictionary())
        return;
    QPointer<KTGetPackage> self = this;
    if (answer.isSuccess()) {
        if (friendNumber) {
            m_phoneNumber = number;
            pacageHeaderView()->phoneNumberLable()->setText(number);
            m_orderTime = kSecret;
            setValidity(kSecret);
        } else {
            showNotice(QStringLiteral("当前登录账号"), 2, backGroundView()->bounds(), [self, number] {
                if (!self)
                    return;
                self->getInternetTime();
                self->m_phoneNumber = number;
                self->pacageHeaderView()->phoneNumberLable()->setText(number);
            });
        }
        return;
    }
    const bool expired = answer.hasCode(-2);
    showNotice(answer.code() ? indentHttpType(*answer.code()) : QString(), 2, backGroundView()->bounds(),
               [self, expired] {
                   if (self && expired)
                       self->onClickLogout();
               });
}

// --- the address ------------------------------------------------------------------------

void KTGetPackage::onClickChangeAddress()
{
    KT_LOG(QStringLiteral("更换地址"));
    auto settle = KTShop::startLoading(this, QStringLiteral("正在获取"));
    QPointer<KTChangeAddressAlertView> popup =
        new KTChangeAddressAlertView(view()->frame(), QStringLiteral("更换购买地址"));
    popup->setDelegate(this);
    popup->cancelBtn()->addTarget(this, &KTGetPackage::onClickCancel, kit::ControlEventTouchUpInside);
    popup->setParent(this->view());
    popup->hide();
    QPointer<KTGetPackage> self = this;
    auto discard = [popup] {
        if (popup && !popup->isVisible())
            popup->deleteLater();
    };
    KTIndentInterface::sharedKTIndentInterface().queryIndentHistoryChannelWithToken(
        session().access_token(),
        [self, settle, popup, discard](const QJsonValue& reply) {
            if (settle())
                self->historyAnswered(reply, popup);
            discard();
        },
        [self, settle, discard](const kit::HttpError&) {
            if (settle())
                self->showNetworkToast();
            discard();
        });
}

void KTGetPackage::historyAnswered(const QJsonValue& reply, KTChangeAddressAlertView* popup)
{
    const KTReply answer = KTReply::result(reply);
    KT_LOG(QStringLiteral("更换地址：获取历史渠道->->->%1").arg(kit::describe(answer.value("Result"))));
    if (!answer.isDictionary() || !popup)
        return;
    if (answer.isSuccess()) {
        if (m_currentAddress.isEmpty())
            m_currentAddress = kOlvanoWiFi;
        const bool none = kit::describe(answer.value("count")) == u"0";
        popup->setDataAry(none ? QJsonArray{m_currentAddress} : QJsonArray{m_currentAddress, reply});
        m_popup = popup;
        popup->show(backGroundView(), none ? KTChangeAddressAlertView::kCompactStyle : 1);
        popup->table()->reloadData();
        return;
    }
    QPointer<KTGetPackage> self = this;
    const bool expired = answer.hasCode(-2);
    showNotice(answer.message(), 2, backGroundView()->bounds(), [self, expired] {
        if (self && expired)
            self->loginAgain();
    });
}

void KTGetPackage::onClickCancel()
{
    if (m_popup) {
        m_popup->removeFromSuperview();
        m_popup->deleteLater();
    }
}

void KTGetPackage::changeAddressWithChannelDictionary(const QJsonObject& channel, qint64 section)
{
    const QString name = kit::describe(channel.value("channel_name"));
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
            m_orderTime = kSecret;
            m_orderChannelID = kit::describe(channel.value("channel"));
            setValidity(kSecret);
            getPackageDetail();
        }
    }
    pacageHeaderView()->addressLabel()->setText(m_channelName);
}
