#pragma once

#include "Shop/KTPayingScreen.h"
#include "kit/ui/Forward.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>

// Follows one package order after its payment: asks the order server for the order's
// state every 5 s until it answers that the order is paid, then asks the account server
// for the account's new online expiry and, once that confirms the package, asks the app
// core to authorise the phone on the hotspot again. It keeps the order id it was started
// for and reads the token at each poll. Not a screen, so it goes on after the screen that
// paid is left; the screen's part (the "支付成功" notice of UnionPay and WeChat, the pop
// or the reload, the failure notices) happens only while the screen lives.
class KTIndentStateCheck : public QObject {
    Q_OBJECT
public:
    // `noticeWhenPaid`: show "支付成功" once the order is paid, and ask for the expiry when
    // that notice goes. `expiryChannel` null: the session's channel at that moment.
    KTIndentStateCheck(const QString& orderId, KTPayingScreen::Kind kind, kit::ViewController* screen,
                       bool noticeWhenPaid, const QString& expiryChannel, QObject* parent);

    QString orderId() const { return m_orderId; }
    // A new payment of the same order from the same screen: its notice and screen count now.
    void renew(kit::ViewController* screen, bool noticeWhenPaid);

    // One poll of the order's state.
    void checkIndentState();
    // Asks the account server for the online expiry.
    void getIndentInternetTime();

signals:
    void finished();

private:
    KTPayingScreen* screen() const;
    QWidget* noticeView() const;
    void polled(const QJsonValue& reply);
    void pollAgain();
    void paid();
    void expiryAnswered(const QJsonValue& reply);
    void failed();
    void finish();

    QString m_orderId;
    KTPayingScreen::Kind m_kind;
    QPointer<kit::ViewController> m_screen;
    bool m_noticeWhenPaid;
    QString m_expiryChannel;
    bool m_expiryAsked = false;
    bool m_finished = false;
};
