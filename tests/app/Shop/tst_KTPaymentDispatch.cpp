/*
 * Checks how the shared dispatcher passes an order to Alipay, UnionPay or WeChat and what it makes
 * of the service's answer. A test puts up a screen double of a given kind, starts a payment with
 * judgePayModeBy() and then plays the wallet's answer. The screen's kind decides the notice and
 * whether the order's state is looked up, and a lookup that finds the order paid goes on to the
 * expiry request. The answer carries no order, so it belongs to the payment started last.
 */
#include "Common/KTAlertView.h"
#include "Common/KTNotificationNames.h"
#include "PayingScreenDouble.h"
#include "Shop/KTIndentStateCheck.h"
#include "Shop/KTPaymentDispatch.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Settings.h"
#include "kit/pay/Alipay.h"
#include "kit/pay/PayWallet.h"
#include "kit/pay/UnionPay.h"
#include "kit/pay/WeChatPay.h"
#include "support/CommerceEnvironment.h"
#include "support/TestRegistry.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTest>

using namespace kt::test;
using Kind = KTPayingScreen::Kind;

namespace {

// Looked up at each call and not kept, because cleanup() resets the shared instance between tests.
KTPaymentDispatch& dispatch()
{
    return KTPaymentDispatch::shared();
}

// Pay data of an order as the order server sends it.
QJsonObject payData()
{
    // One block holds the data of all three services, and the pay mode picks the part that is
    // used. The order to check comes from the id passed to judgePayModeBy() and not from ord_id: a
    // payment started with "9" on this same data is checked as 9.
    return {{"Result", 0},
            {"ord_id", 7},
            {"alipay_client", "partner=\"2088\"&sign=\"abc\""},
            {"unionpay_client", "201512010000001"},
            {"weixinpay_client",
             QJsonObject{{"mch_id", "1230000109"}, {"prepay_id", "wx2015120100001"}, {"key", "k3y"}}}};
}

}  // namespace

class TestKTPaymentDispatch : public QObject {
    Q_OBJECT
    std::unique_ptr<CommerceEnvironment> env;
    QObject urlSink;

    // Each call replaces the window's root screen, so a pointer from an earlier call should not be
    // used after the next one.
    PayingScreenDouble* showScreen(Kind kind)
    {
        auto* screen = new PayingScreenDouble(kind);
        env->window->setRootViewController(screen);
        env->settle();
        return screen;
    }

    // The wallets answer through the tests, not by themselves.
    void walletsAnswerHere()
    {
        // The wallet counts as present, but the empty handler swallows the URL that would bring
        // its answer. The payment thus stays open until alipayAnswers() or wechatAnswers() is
        // called. Rows with "none" leave this out.
        kit::PayWallet::setOutcome(kit::PayWallet::Outcome::Success);
        kit::PayWallet::setOpenUrlHandler(&urlSink, [](const QUrl&) {});
    }

    // Goes through Alipay's own URL entry, with the result URL built on the app's scheme. The
    // callback is empty, so the dispatcher has to learn the result by its own route.
    static void alipayAnswers(const QString& code)
    {
        kit::Alipay::processPaymentResultUrl(
            kit::Alipay::resultUrl(kit::Settings::value("kKTAliPayAppScheme"), {{"resultStatus", code}}), {});
    }
    // Posts the notification that the dispatcher listens for, with the code as text and no sender,
    // so nothing in it says which payment is meant.
    static void wechatAnswers(const QString& code)
    {
        kit::NotificationCenter::defaultCenter().post(kKTWecharPay, nullptr, {{kKTWecharPayCodeKey, code}});
    }

private slots:
    void init()
    {
        env = std::make_unique<CommerceEnvironment>();
        // The order is paid at the first poll and a valid expiry follows, so a check, once
        // started, runs to its end without waiting for a second poll.
        env->orderServer.on("/api/getstatus", Reply::json(QJsonObject{{"Result", 0}}));
        env->accountServer.on("/app/wifi/getonlineexpires",
                              Reply::json(QJsonObject{{"Result", 0}, {"online_expires", 1'800'000'000}}));
    }
    void cleanup()
    {
        // The dispatcher goes first, so that no running check is left holding on to servers and a
        // clock that are about to be destroyed.
        KTPaymentDispatch::resetShared();
        env.reset();
    }

    void signAndNonce()
    {
        // Worked out apart from the app's code.
        const QString text =
            "appid=wx3c5e7a9b1d2f4680&noncestr=-42&package=Sign=WXPay&partnerid=1230000109"
            "&prepayid=wx2015120100001&timestamp=1700000000&key=k3y";
        // The fields stand in alphabetical order with the key appended last, and the sign is the
        // MD5 of that text in upper-case hex. Changing the order, or leaving the key out, gives a
        // different sign.
        const QString expected =
            QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex())
                .toUpper();
        QCOMPARE(KTPaymentDispatch::wechatSign("wx3c5e7a9b1d2f4680", "-42", "Sign=WXPay", "1230000109",
                                               "wx2015120100001", "1700000000", "k3y"),
                 expected);

        // The request carries the sign of what it sends, the time stamp as a number.
        walletsAnswerHere();
        for (Kind kind : {Kind::PayForOrder, Kind::MyIndent}) {
            // Clears the requests of the previous kind, so that a count of 1 holds for each pass.
            // The app id is registered again right after, before the payment starts.
            kit::WeChatPay::reset();
            kit::WeChatPay::registerApp(kit::Settings::value("kKTWeiXinPayAppID"));
            PayingScreenDouble* screen = showScreen(kind);
            dispatch().judgePayModeBy(screen, "weixinpay", payData(), "7");
            QCOMPARE(kit::WeChatPay::sentRequests().size(), 1);
            const kit::PayReq req = kit::WeChatPay::sentRequests().first();
            QCOMPARE(req.partnerId, QString("1230000109"));
            QCOMPARE(req.prepayId, QString("wx2015120100001"));
            QCOMPARE(req.package, QString("Sign=WXPay"));
            // The request holds the time as a number, while the sign is worked out over its
            // decimal text, "1700000000".
            QCOMPARE(req.timeStamp, quint32(CommerceEnvironment::kNow));
            // The nonce is random, so the expected sign has to be worked out from the one in the
            // request itself.
            QCOMPARE(req.sign,
                     KTPaymentDispatch::wechatSign("wx3c5e7a9b1d2f4680", req.nonceStr, "Sign=WXPay",
                                                   "1230000109", "wx2015120100001", "1700000000", "k3y"));
        }
        // Nonces: a signed 32-bit "%d", or 0 to 2147483647 on my orders.
        bool negative = false;
        // About half of the signed 32-bit range is negative. With evenly spread values, 200 draws
        // without a single negative one have a chance of about 1 in 2^200, so the check after the
        // loop does not fail by bad luck.
        for (int i = 0; i < 200; ++i) {
            bool ok = false;
            const qint64 form = KTPaymentDispatch::wechatNonce(Kind::PayForOrder).toLongLong(&ok);
            QVERIFY(ok && form >= INT32_MIN && form <= INT32_MAX);
            negative = negative || form < 0;
            const QString mine = KTPaymentDispatch::wechatNonce(Kind::MyIndent);
            // Digits only, which also rules out a minus sign.
            QVERIFY(QRegularExpression("^[0-9]+$").match(mine).hasMatch());
            QVERIFY(mine.toLongLong() <= 2147483647);
        }
        QVERIFY(negative);
    }

    // What each screen shows for each service's answer, and when the order-state check
    // starts: "now" (with the service's answer), "paid" (the "支付成功" notice waits for
    // the check to find the order paid) or "never".
    void result_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("payMode");
        QTest::addColumn<QString>("answer");  // service:code, or "none" for no wallet
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("check");
        // The kinds travel through the table as plain ints and are turned back with Kind(kind) in
        // result().
        const int form = int(Kind::PayForOrder), mine = int(Kind::MyIndent),
                  recharge = int(Kind::PhoneRecharge);
        // Alipay's success is not announced on this screen; the check of the order starts straight
        // away.
        QTest::newRow("form alipay 9000") << form << "alipay"
                                          << "9000"
                                          << ""
                                          << "now";
        // A payment still being processed is reported as such, but no check is started for it.
        QTest::newRow("form alipay 8000") << form << "alipay"
                                          << "8000"
                                          << "正在处理中"
                                          << "never";
        QTest::newRow("form alipay 6001") << form << "alipay"
                                          << "6001"
                                          << "用户中途取消"
                                          << "never";
        QTest::newRow("form alipay 6002") << form << "alipay"
                                          << "6002"
                                          << "网络连接出错"
                                          << "never";
        QTest::newRow("form alipay unknown") << form << "alipay"
                                             << "1234"
                                             << "未知错误"
                                             << "never";
        QTest::newRow("form alipay no wallet") << form << "alipay"
                                               << "none"
                                               << "订单支付失败"
                                               << "never";
        QTest::newRow("mine alipay 9000") << mine << "alipay"
                                          << "9000"
                                          << ""
                                          << "now";
        // The notice is empty because it is compared before the check has answered. "支付成功" appears
        // only once the order server confirms the payment.
        QTest::newRow("form union success") << form << "unionpay"
                                            << "success"
                                            << ""
                                            << "paid";
        QTest::newRow("form union cancel") << form << "unionpay"
                                           << "cancel"
                                           << "用户取消支付"
                                           << "never";
        QTest::newRow("form union fail") << form << "unionpay"
                                         << "fail"
                                         << "支付失败"
                                         << "never";
        // Any text other than the two known answers, here "ok?", is treated as a failure and not
        // ignored.
        QTest::newRow("form union other text") << form << "unionpay"
                                               << "ok?"
                                               << "支付失败"
                                               << "never";
        QTest::newRow("form union no wallet") << form << "unionpay"
                                              << "none"
                                              << "支付失败"
                                              << "never";
        QTest::newRow("form wechat 0") << form << "weixinpay"
                                       << "0"
                                       << ""
                                       << "paid";
        QTest::newRow("form wechat -1") << form << "weixinpay"
                                        << "-1"
                                        << "错误"
                                        << "never";
        QTest::newRow("form wechat -2") << form << "weixinpay"
                                        << "-2"
                                        << "取消支付"
                                        << "never";
        // An unlisted WeChat code passes without a notice on the order form, while the recharge
        // screen reports the same -3 as a failed payment.
        QTest::newRow("form wechat -3") << form << "weixinpay"
                                        << "-3"
                                        << ""
                                        << "never";
        // The order form takes an unknown mode for WeChat, so the answer 0 counts as a success.
        QTest::newRow("form other mode is wechat") << form << "paypal"
                                                   << "0"
                                                   << ""
                                                   << "paid";
        QTest::newRow("form wechat not installed") << form << "weixinpay"
                                                   << "none"
                                                   << "您还未安装微信支付,请安装后再支付"
                                                   << "never";
        QTest::newRow("mine wechat 0") << mine << "weixinpay"
                                       << "0"
                                       << ""
                                       << "paid";
        // My orders does not fall back to WeChat: the payment is not started, and the answer sent
        // afterwards finds nothing to end.
        QTest::newRow("mine unknown mode") << mine << "paypal"
                                           << "0"
                                           << ""
                                           << "never";
        // The recharge screen believes the service's answer: it announces success at once and does
        // not ask the order server, whichever of the three services was used.
        QTest::newRow("recharge alipay 9000") << recharge << "alipay"
                                              << "9000"
                                              << "支付成功"
                                              << "never";
        QTest::newRow("recharge union success") << recharge << "unionpay"
                                                << "success"
                                                << "支付成功"
                                                << "never";
        QTest::newRow("recharge wechat 0") << recharge << "weixinpay"
                                           << "0"
                                           << "支付成功"
                                           << "never";
        QTest::newRow("recharge wechat -1") << recharge << "weixinpay"
                                            << "-1"
                                            << "支付失败"
                                            << "never";
        QTest::newRow("recharge wechat -3") << recharge << "weixinpay"
                                            << "-3"
                                            << "支付失败"
                                            << "never";
        // Same cause as on the order form, but this screen's text breaks the line where the other
        // has a comma.
        QTest::newRow("recharge wechat not installed") << recharge << "weixinpay"
                                                       << "none"
                                                       << "您还未安装微信支付\n请安装后再支付"
                                                       << "never";
    }

    void result()
    {
        QFETCH(int, kind);
        QFETCH(QString, payMode);
        QFETCH(QString, answer);
        QFETCH(QString, notice);
        QFETCH(QString, check);
        if (answer != "none")
            walletsAnswerHere();
        // UnionPay's answer has to be set before the payment starts, because it comes back from
        // the call itself, while the other two are answered afterwards.
        if (payMode == "unionpay" && answer != "none")
            kit::UnionPay::setAnswer(answer);
        PayingScreenDouble* screen = showScreen(Kind(kind));
        dispatch().judgePayModeBy(screen, payMode, payData(), "7");
        env->settle();
        // Every mode but the two named ones is answered as WeChat, which covers the "paypal" rows
        // too.
        const bool wechat = payMode != "alipay" && payMode != "unionpay";
        if (answer != "none" && payMode == "alipay")
            alipayAnswers(answer);
        else if (answer != "none" && wechat)
            wechatAnswers(answer);
        env->settle();
        // Read before the test waits for the order server, so a "paid" row must still show nothing
        // here.
        QCOMPARE(env->notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        if (wechat && answer == "none")
            QVERIFY(kit::WeChatPay::sentRequests().isEmpty());
        if (check == "never") {
            QVERIFY(dispatch().checks().isEmpty());
            // Gives a wrongly started request time to arrive before its absence is taken as proof.
            QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
            QVERIFY(env->orderServer.requests().isEmpty());
            return;
        }
        // The check is registered under the order id that was passed in, and is there as soon as
        // the answer has been handled.
        QVERIFY(dispatch().checkFor("7"));
        env->waitFor(env->orderServer, "/api/getstatus");
        QCOMPARE(env->orderServer.requests().first().queryValue("ordid"), QString("7"));
        // In these rows the success notice holds up the next step: no expiry request may be out
        // while it shows, and 1.5 s on the clock lets it end. In the "now" rows the request
        // follows without that pause.
        if (check == "paid") {
            QCOMPARE(env->notices(), QStringList{"支付成功"});
            QVERIFY(env->accountServer.requests().isEmpty());
            env->clock.advance(1.5);
        }
        env->waitFor(env->accountServer, "/app/wifi/getonlineexpires");
        // A check that ran to its end confirms once on the screen that paid.
        QTRY_COMPARE(screen->confirmations, 1);
    }

    void aResultReachesOnlyThePayer()
    {
        walletsAnswerHere();
        QStringList auth;
        QObject observer;
        // Listens for the authorisation directly, since the paying screen will be gone when it
        // comes. The observer is declared after the list and so is destroyed before it, which
        // keeps the handler from writing to a dead list.
        kit::NotificationCenter::defaultCenter().addObserver(
            &observer, kKTAuth2InternetNotification, [&auth](const kit::Notification& n) { auth << n.name; });
        // No payment under way: dropped.
        PayingScreenDouble* form = showScreen(Kind::PayForOrder);
        wechatAnswers("0");
        env->settle();
        QVERIFY(dispatch().checks().isEmpty());

        // Two paying screens alive; the later payment (my orders, order 9) is the one under way.
        QPointer<PayingScreenDouble> mine = new PayingScreenDouble(Kind::MyIndent);
        // The second screen is presented by the first, so both stay alive and either could wrongly
        // pick up the answer.
        form->presentViewController(mine, false);
        env->settle();
        dispatch().judgePayModeBy(form, "weixinpay", payData(), "7");
        // Starting the payment for order 9 takes the place of the one for order 7, so the cancel
        // below belongs to this screen alone.
        dispatch().judgePayModeBy(mine, "weixinpay", payData(), "9");
        wechatAnswers("-2");
        env->settle();
        QCOMPARE(env->notices(), QStringList{"取消支付"});
        // The notice is looked for under each screen's own view, because the overall list does not
        // tell which screen showed it.
        QCOMPARE(mine->paymentNoticeView()->findChildren<KTAlertView*>().size(), 1);
        QVERIFY(form->paymentNoticeView()->findChildren<KTAlertView*>().isEmpty());
        // The answer ended that payment: a second one is dropped.
        wechatAnswers("0");
        env->settle();
        // Had the cancel left the payment open, this success would have started a check.
        QVERIFY(dispatch().checks().isEmpty());

        // A payment whose screen closed still has its order checked, without notices.
        dispatch().judgePayModeBy(mine, "weixinpay", payData(), "9");
        // Dismissing from the presenting screen closes the one on top of it, whose payment is
        // still waiting for its answer.
        form->dismissViewControllerAnimated(false);
        env->settle();
        // The screen must really be destroyed before the answer arrives, otherwise the test would
        // not cover a payer that is gone.
        QTRY_VERIFY(!mine);
        wechatAnswers("0");
        env->waitFor(env->orderServer, "/api/getstatus");
        env->waitFor(env->accountServer, "/app/wifi/getonlineexpires");
        QTRY_COMPARE(auth.size(), 1);
        // Being the first request of the whole test, it also shows that neither the dropped
        // answers nor order 7 led to a lookup.
        QCOMPARE(env->orderServer.requests().first().queryValue("ordid"), QString("9"));
    }

    void noCheckWithoutAnOrderId()
    {
        walletsAnswerHere();
        PayingScreenDouble* form = showScreen(Kind::PayForOrder);
        // Same screen, mode and answer as the first row of result_data(), which does start a
        // check. Only the null order id differs, so it alone must prevent the check.
        dispatch().judgePayModeBy(form, "alipay", payData(), QString());
        env->settle();
        alipayAnswers("9000");
        env->settle();
        QVERIFY(dispatch().checks().isEmpty());
    }
};

KT_TEST(TestKTPaymentDispatch)
#include "tst_KTPaymentDispatch.moc"
