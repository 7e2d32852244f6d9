/*
 * Starts payments with Alipay, UnionPay or WeChat Pay and turns each accepted result into a notice
 * or an order-state check. judgePayModeBy() describes the payment in a Pending, the method for the
 * service stores it in m_pending, and the result handler takes it out again, so a repeated result
 * finds nothing. There is one slot: a newer payment replaces the older one. Successful package
 * payments go on to paid(), while recharges end with a notice on the paying screen.
 */
#include "Shop/KTPaymentDispatch.h"

#include "Common/KTAlertView.h"
#include "Common/KTNotificationNames.h"
#include "Common/KTUtility.h"
#include "Common/SZKestrum.h"
#include "Shop/KTIndentStateCheck.h"
#include "UserCenter/KTShop.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Settings.h"
#include "kit/core/Value.h"
#include "kit/pay/Alipay.h"
#include "kit/pay/UnionPay.h"
#include "kit/pay/WeChatPay.h"
#include "kit/ui/ViewController.h"

#include <QRandomGenerator>
#include <memory>

namespace {

using Kind = KTPayingScreen::Kind;

std::unique_ptr<KTPaymentDispatch>& instance()
{
    // Made on first use. Holding it by unique_ptr lets resetShared() destroy the dispatch and a
    // later shared() build a fresh one.
    static std::unique_ptr<KTPaymentDispatch> dispatch;
    return dispatch;
}

KTPayingScreen* payingScreen(kit::ViewController* screen)
{
    // A cast across to the screen's second base class. It gives null for a screen that does not
    // implement KTPayingScreen, and callers treat that as nothing to do.
    return screen ? dynamic_cast<KTPayingScreen*>(screen) : nullptr;
}

QString notInstalledText(Kind kind)
{
    return KTPayingScreen::paysPackages(kind) ? QStringLiteral("您还未安装微信支付,请安装后再支付")
                                              : QStringLiteral("您还未安装微信支付\n请安装后再支付");
}

}  // namespace

KTPaymentDispatch& KTPaymentDispatch::shared()
{
    if (!instance())
        instance().reset(new KTPaymentDispatch);
    return *instance();
}

void KTPaymentDispatch::resetShared()
{
    // Running order-state checks go too, because they are children of the dispatch.
    instance().reset();
}

KTPaymentDispatch::KTPaymentDispatch()
{
    // WeChat's result comes as a notification and not through a callback given to sendReq(), so
    // the dispatch listens from its construction on.
    kit::NotificationCenter::defaultCenter().addObserver(
        this, kKTWecharPay, [this](const kit::Notification& n) { wechatPayNotification(n); });
}

QList<KTIndentStateCheck*> KTPaymentDispatch::checks() const
{
    // The child list serves as the register of running checks. A check that is deleted drops out
    // of it by itself, so no second list has to be kept in step.
    return findChildren<KTIndentStateCheck*>(Qt::FindDirectChildrenOnly);
}

KTIndentStateCheck* KTPaymentDispatch::checkFor(const QString& orderId) const
{
    for (KTIndentStateCheck* check : checks())
        if (check->orderId() == orderId)
            return check;
    return nullptr;
}

// --- starting ---------------------------------------------------------------------------

void KTPaymentDispatch::judgePayModeBy(kit::ViewController* screen, const QString& payMode,
                                       const QJsonValue& orderDictionary, const QString& orderId,
                                       const QString& expiryChannel)
{
    KTPayingScreen* paying = payingScreen(screen);
    if (!paying)
        return;
    Pending payment;
    // Distinguishes this payment from earlier ones with the same service when a result callback
    // comes back.
    payment.id = m_nextId++;
    payment.screen = screen;
    payment.kind = paying->payingKind();
    payment.orderId = orderId;
    payment.expiryChannel = expiryChannel;
    KT_LOG(QStringLiteral("支付方式: %1").arg(payMode));
    if (payMode == u"alipay") {
        payWithAlipay(payment, orderDictionary);
    } else if (payMode == u"unionpay") {
        payWithUnionPay(payment, orderDictionary);
    } else if (payment.kind != Kind::MyIndent || payMode == u"weixinpay") {
        // My orders pays only the three modes it knows; the other screens take any
        // other mode as WeChat Pay.
        payWithWeChat(payment, orderDictionary);
    }
}

void KTPaymentDispatch::payWithAlipay(const Pending& payment, const QJsonValue& orderDictionary)
{
    Pending pending = payment;
    pending.service = Service::Alipay;
    // Stored before the service is called, so that a result delivered at once already finds its
    // payment.
    m_pending = pending;
    const QString orderString = kit::describe(kit::valueAt(orderDictionary, {"alipay_client"}));
    // The callback carries the id and not the payment. If payment 5 has replaced payment 4, the
    // late result of 4 does not match in take() and is dropped.
    const quint64 id = pending.id;
    kit::Alipay::payOrder(
        orderString, kit::Settings::value(QStringLiteral("kKTAliPayAppScheme")),
        [this, id](const QJsonObject& result) { alipayResult(id, result); }, this);
}

void KTPaymentDispatch::payWithUnionPay(const Pending& payment, const QJsonValue& orderDictionary)
{
    Pending pending = payment;
    pending.service = Service::UnionPay;
    m_pending = pending;
    const quint64 id = pending.id;
    // startPay() gets no owner object, unlike payOrder() above, so the callback itself checks that
    // the dispatch still exists.
    QPointer<KTPaymentDispatch> self = this;
    kit::UnionPay::startPay(kit::textOrEmpty(kit::valueAt(orderDictionary, {"unionpay_client"})),
                            kit::Settings::value(QStringLiteral("kKTUnionPayMode")), payment.screen.data(),
                            [self, id](const QString& result) {
                                if (self)
                                    self->unionPayResult(id, result);
                            });
}

void KTPaymentDispatch::payWithWeChat(const Pending& payment, const QJsonValue& orderDictionary)
{
    // Returns before m_pending is touched, so an earlier payment that still awaits its result
    // keeps its place.
    if (!kit::WeChatPay::isWXAppInstalled()) {
        notice(payment, notInstalledText(payment.kind));
        return;
    }
    const QJsonValue client = kit::valueAt(orderDictionary, {"weixinpay_client"});
    kit::PayReq request;
    request.partnerId = kit::describe(kit::valueAt(client, {"mch_id"}));
    request.prepayId = kit::describe(kit::valueAt(client, {"prepay_id"}));
    request.nonceStr = wechatNonce(payment.kind);
    // Read once and used twice, as a number in the request and as text in the sign. Two readings
    // could differ by a second, and the sign would not match the request.
    const QString timeStamp = KTUtility::getTimestamp();
    request.timeStamp = quint32(kit::integerValue(timeStamp));
    request.package = kit::Settings::value(QStringLiteral("kKTWeiXinPaySignPackage"));
    // The key serves this one sign and is kept nowhere.
    request.sign = wechatSign(kit::Settings::value(QStringLiteral("kKTWeiXinPayAppID")), request.nonceStr,
                              request.package, request.partnerId, request.prepayId, timeStamp,
                              kit::describe(kit::valueAt(client, {"key"})));
    Pending pending = payment;
    pending.service = Service::WeChat;
    m_pending = pending;
    kit::WeChatPay::sendReq(request);
}

QString KTPaymentDispatch::wechatNonce(Kind kind)
{
    QRandomGenerator* random = QRandomGenerator::system();
    // Masking the top bit keeps the number between 0 and 2147483647; the other kinds use the full
    // signed range. For the raw value 0xffffffff this gives "2147483647" here and "-1" below.
    if (kind == Kind::MyIndent)
        return QString::number(random->generate() & 0x7fffffffu);
    return QString::number(qint32(random->generate()));
}

QString KTPaymentDispatch::wechatSign(const QString& appId, const QString& nonce, const QString& package,
                                      const QString& partnerId, const QString& prepayId,
                                      const QString& timeStamp, const QString& key)
{
    // WeChat Pay's signing rule wants the fields in alphabetical order with the key last, so the
    // order must not change. The single arg() call fills all places in one pass, so a percent sign
    // inside a value is not taken for a placeholder.
    const QString text =
        QStringLiteral("appid=%1&noncestr=%2&package=%3&partnerid=%4&prepayid=%5&timestamp=%6&key=%7")
            .arg(appId, nonce, package, partnerId, prepayId, timeStamp, key);
    return SZKestrum::md5(text).toUpper();
}

// --- results ----------------------------------------------------------------------------

std::optional<KTPaymentDispatch::Pending> KTPaymentDispatch::take(quint64 id, Service service)
{
    // Both the id and the service must match. A mismatch leaves m_pending in place for its own
    // result; a match empties it, so the same result cannot be handled twice.
    if (!m_pending || m_pending->id != id || m_pending->service != service)
        return std::nullopt;
    return std::exchange(m_pending, std::nullopt);
}

QString KTPaymentDispatch::alipayAlertContent(int code)
{
    switch (code) {
        case 9000:
            return QStringLiteral("支付成功");
        case 8000:
            return QStringLiteral("正在处理中");
        case 4000:
            return QStringLiteral("订单支付失败");
        case 6001:
            return QStringLiteral("用户中途取消");
        case 6002:
            return QStringLiteral("网络连接出错");
        default:
            return QStringLiteral("未知错误");
    }
}

void KTPaymentDispatch::alipayResult(quint64 id, const QJsonObject& result)
{
    const std::optional<Pending> payment = take(id, Service::Alipay);
    if (!payment)
        return;
    const int code = kit::intValue(kit::describe(result.value("resultStatus")));
    KT_LOG(QStringLiteral("支付宝: %1").arg(code));
    // A paid package gets no notice here, since paid() has the order checked first. A recharge
    // with code 9000 falls through and shows the success text.
    if (code == 9000 && KTPayingScreen::paysPackages(payment->kind)) {
        paid(*payment);
        return;
    }
    notice(*payment, alipayAlertContent(code));
}

void KTPaymentDispatch::unionPayResult(quint64 id, const QString& result)
{
    const std::optional<Pending> payment = take(id, Service::UnionPay);
    if (!payment)
        return;
    KT_LOG(QStringLiteral("银联: %1").arg(result));
    if (result == u"success") {
        // No order check follows a recharge, so the notice is its whole outcome.
        if (KTPayingScreen::paysPackages(payment->kind))
            paid(*payment);
        else
            notice(*payment, QStringLiteral("支付成功"));
    } else {
        notice(*payment, result == u"cancel" ? QStringLiteral("用户取消支付") : QStringLiteral("支付失败"));
    }
}

void KTPaymentDispatch::wechatPayNotification(const kit::Notification& notification)
{
    const QString codeText = wecharPayCodeOf(notification);
    // Matched by service alone, as only the result code is read from the notification. With no
    // WeChat payment waiting, the code is just logged.
    if (!m_pending || m_pending->service != Service::WeChat) {
        KT_LOG(QStringLiteral("微信支付结果无对应订单: %1").arg(codeText));
        return;
    }
    const Pending payment = *std::exchange(m_pending, std::nullopt);
    const int code = kit::intValue(codeText);
    // Package screens react to 0, -1 and -2 and stay silent on other codes, while recharges call
    // anything but 0 and -2 a failure. Code -3 thus shows nothing for a package and "支付失败" for a
    // recharge.
    if (KTPayingScreen::paysPackages(payment.kind)) {
        if (code == 0)
            paid(payment);
        else if (code == -1)
            notice(payment, QStringLiteral("错误"));
        else if (code == -2)
            notice(payment, QStringLiteral("取消支付"));
        return;
    }
    if (code == 0)
        notice(payment, QStringLiteral("支付成功"));
    else if (code == -2)
        notice(payment, QStringLiteral("取消支付"));
    else
        notice(payment, QStringLiteral("支付失败"));
}

void KTPaymentDispatch::paid(const Pending& payment)
{
    // A check is looked up and made by order id, so without one there is nothing to follow.
    if (!KTPayingScreen::paysPackages(payment.kind) || payment.orderId.isEmpty())
        return;
    const bool noticeWhenPaid = payment.service != Service::Alipay;
    // One check per order: a second success for the same order renews the running check with the
    // present screen.
    if (KTIndentStateCheck* running = checkFor(payment.orderId)) {
        running->renew(payment.screen.data(), noticeWhenPaid);
        return;
    }
    // Being a child of the dispatch is what lets checkFor() find this check later.
    auto* check = new KTIndentStateCheck(payment.orderId, payment.kind, payment.screen.data(), noticeWhenPaid,
                                         payment.expiryChannel, this);
    check->checkIndentState();
}

void KTPaymentDispatch::notice(const Pending& payment, const QString& text)
{
    // The screen may have closed while the user was paying. The pointer is then null, and the text
    // is dropped.
    KTPayingScreen* paying = payingScreen(payment.screen.data());
    QWidget* view = paying ? paying->paymentNoticeView() : nullptr;
    if (!view)
        return;
    KTShop::showNotice(view, QRectF(QPointF(0, 0), view->size()), text, 2);
}
