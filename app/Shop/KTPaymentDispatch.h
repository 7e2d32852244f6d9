#pragma once

#include "Shop/KTPayingScreen.h"
#include "kit/ui/Forward.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

namespace kit {
struct Notification;
}  // namespace kit
class KTIndentStateCheck;

// Starts a payment with Alipay, UnionPay or WeChat Pay from the pay data the order server
// gave, and turns the service's answer into the paying screen's notice and, for a package
// order, into the order-state check. It keeps the one payment under way (a newer one
// replaces it), so a result reaches only the screen that paid, for its own order; a WeChat
// result with no WeChat payment under way is dropped. Not a screen: a result that comes
// back after its screen closed still starts the check of its order (only the notices are
// skipped), and the checks it starts live here too.
class KTPaymentDispatch : public QObject {
    Q_OBJECT
public:
    enum class Service { Alipay, UnionPay, WeChat };

    static KTPaymentDispatch& shared();
    // Tests: drops the payment under way and every running check.
    static void resetShared();

    // `screen` must be a kit::ViewController that is a KTPayingScreen. `orderId` is the
    // order the check follows after a package payment; without one no check starts.
    // `expiryChannel` is the channel whose online expiry confirms the package (null: the
    // session's channel, read when it is asked).
    void judgePayModeBy(kit::ViewController* screen, const QString& payMode,
                        const QJsonValue& orderDictionary, const QString& orderId,
                        const QString& expiryChannel = QString());

    // The nonce of the WeChat request: "%d" of a random 32-bit value, or on my orders a
    // random number from 0 to 2147483647; from the system's random source.
    static QString wechatNonce(KTPayingScreen::Kind kind);
    // Upper-case MD5 of "appid=…&noncestr=…&package=…&partnerid=…&prepayid=…&timestamp=…&key=…".
    static QString wechatSign(const QString& appId, const QString& nonce, const QString& package,
                              const QString& partnerId, const QString& prepayId, const QString& timeStamp,
                              const QString& key);
    // The texts of the services' answers.
    static QString alipayAlertContent(int code);

    // The running order-state checks (tests, and the one-check-per-order rule).
    QList<KTIndentStateCheck*> checks() const;
    KTIndentStateCheck* checkFor(const QString& orderId) const;

private:
    struct Pending {
        quint64 id = 0;
        QPointer<kit::ViewController> screen;
        KTPayingScreen::Kind kind = KTPayingScreen::Kind::PayForOrder;
        Service service = Service::Alipay;
        QString orderId;
        QString expiryChannel;
    };

    KTPaymentDispatch();
    void payWithAlipay(const Pending& payment, const QJsonValue& orderDictionary);
    void payWithUnionPay(const Pending& payment, const QJsonValue& orderDictionary);
    void payWithWeChat(const Pending& payment, const QJsonValue& orderDictionary);
    // The result of payment `id`, when it is still the one under way.
    std::optional<Pending> take(quint64 id, Service service);
    void alipayResult(quint64 id, const QJsonObject& result);
    void unionPayResult(quint64 id, const QString& result);
    void wechatPayNotification(const kit::Notification& notification);
    // A service reported success: a package order is checked, a recharge only told.
    void paid(const Pending& payment);
    static void notice(const Pending& payment, const QString& text);

    std::optional<Pending> m_pending;
    quint64 m_nextId = 1;
};
