/*
 * Runs the three payment clients against a simulated wallet whose outcome is forced by a test or
 * taken from a setting. WeChat and Alipay results come back as URLs through the application's
 * open-URL entry, while UnionPay answers its callback directly. Answers arrive only after the
 * paying call has returned, so tests pay, let the event loop turn, and then compare what was
 * heard. The wallet state is shared by the whole process, which is why it is reset before each
 * test.
 */
#include "kit/core/Settings.h"
#include "kit/pay/Alipay.h"
#include "kit/pay/PayWallet.h"
#include "kit/pay/UnionPay.h"
#include "kit/pay/WeChatPay.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// The id doubles as the URL scheme of WeChat's results: the URLs below start with it, and
// handleOpenUrl turns down other schemes.
const QString kAppId = "wx0123456789abcdef";
const QString kScheme = "ktalipay";

// Lets posted answers arrive, including those posted by an earlier one, such as a result that
// first has to travel through the URL handler.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The application's open-URL entry, as the app delegate routes it: "safepay" to
// Alipay first, then every URL to WeChat.
struct AppUrlRouting {
    QStringList seen;
    // The handler is bound to this object, so it goes when the struct does. It captures this, and
    // must not be called after that.
    QObject context;
    AppUrlRouting()
    {
        kit::PayWallet::setOpenUrlHandler(&context, [this](const QUrl& url) {
            if (url.host() == "safepay")
                kit::Alipay::processPaymentResultUrl(url, [this](const QJsonObject& r) {
                    seen << "standby " + r.value("resultStatus").toString();
                });
            // Reached for "safepay" URLs too. WeChat ignores those because their scheme is not the
            // registered id, so seen gets no entry for them.
            kit::WeChatPay::handleOpenUrl(url, [this](const kit::WeChatResponse& r) {
                seen << QString("wechat %1 %2").arg(r.isPayResponse).arg(r.errCode);
            });
        });
    }
};

}  // namespace

class TestPay : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // With no forced outcome the "kitPayWallet" setting decides, and clearing the overrides
        // puts that back to its default as well.
        kit::PayWallet::setOutcome(std::nullopt);
        kit::Settings::clearOverrides();
        kit::WeChatPay::reset();
        kit::Alipay::reset();
        kit::UnionPay::reset();
        // Has to follow the reset, since results are matched against the registered id.
        kit::WeChatPay::registerApp(kAppId);
    }

    void noWalletByDefault()
    {
        AppUrlRouting app;
        QVERIFY(!kit::WeChatPay::isWXAppInstalled());
        // A request that cannot be sent returns false and leaves no trace in sentRequests().
        QVERIFY(!kit::WeChatPay::sendReq(
            {"1900000109", "wx201410272009395522657a690389285100", "n", 1, "Sign=WXPay", "S"}));
        QVERIFY(kit::WeChatPay::sentRequests().isEmpty());

        QStringList results;
        QObject screen;
        kit::Alipay::payOrder("order", kScheme,
                              [&](const QJsonObject& r) { results << r.value("resultStatus").toString(); });
        kit::UnionPay::startPay("tn1", "00", &screen, [&](const QString& r) { results << r; });
        // Even an immediate failure is delivered later, never from inside the paying call.
        QVERIFY(results.isEmpty());
        settle();
        QCOMPARE(results, QStringList({"4000", "fail"}));
        QVERIFY(app.seen.isEmpty());  // failed at once, no wallet reopened the app
    }

    void walletOutcomes_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("wechat");
        QTest::addColumn<QString>("alipay");
        QTest::addColumn<QString>("unionpay");
        // Each row gives one wallet outcome in the three clients' own codes: success is 0 for
        // WeChat, "9000" for Alipay and "success" for UnionPay.
        QTest::newRow("success") << int(kit::PayWallet::Outcome::Success) << 0 << "9000"
                                 << "success";
        QTest::newRow("fail") << int(kit::PayWallet::Outcome::Fail) << -1 << "4000"
                              << "fail";
        QTest::newRow("cancel") << int(kit::PayWallet::Outcome::Cancel) << -2 << "6001"
                                << "cancel";
    }
    void walletOutcomes()
    {
        QFETCH(int, outcome);
        QFETCH(int, wechat);
        QFETCH(QString, alipay);
        QFETCH(QString, unionpay);
        kit::PayWallet::setOutcome(kit::PayWallet::Outcome(outcome));
        AppUrlRouting app;
        QVERIFY(kit::WeChatPay::isWXAppInstalled());
        QVERIFY(kit::WeChatPay::sendReq({"1900000109", "prepay", "nonce", 1412000000, "Sign=WXPay", "SIGN"}));
        QCOMPARE(kit::WeChatPay::sentRequests().value(0).timeStamp, quint32(1412000000));

        QStringList results;
        QObject screen;
        kit::Alipay::payOrder("partner=\"2088\"&sign=\"x\"", kScheme,
                              [&](const QJsonObject& r) { results << r.value("resultStatus").toString(); });
        kit::UnionPay::startPay("tn1", "00", &screen, [&](const QString& r) { results << r; });
        settle();
        // Alipay's result comes back through the app's URL and reaches the pay call, not the standby.
        QCOMPARE(results, QStringList({alipay, unionpay}));
        // One entry only, for example "wechat 1 -2" on cancel, where the 1 is isPayResponse
        // printed as a number. A "standby" entry here would mean that Alipay's result had missed
        // the waiting pay call.
        QCOMPARE(app.seen, QStringList({QString("wechat 1 %1").arg(wechat)}));
        // The order string is recorded unchanged, quotes and ampersands included.
        QCOMPARE(kit::Alipay::paidOrders(), QStringList({"partner=\"2088\"&sign=\"x\""}));
    }

    void urlRouting()
    {
        QStringList heard;
        const auto listen = [&](const kit::WeChatResponse& r) {
            heard << QString("%1 %2").arg(r.isPayResponse).arg(r.errCode);
        };
        // Only URLs addressed to our registered WeChat id are WeChat's.
        QVERIFY(!kit::WeChatPay::handleOpenUrl(QUrl("wxffffffffffffffff://pay/?ret=0"), listen));
        QVERIFY(!kit::WeChatPay::handleOpenUrl(kit::Alipay::resultUrl(kScheme, {{"resultStatus", "9000"}}),
                                               listen));
        // All three URLs are accepted, but they read differently: "oauth" is not a pay response
        // and gives "0 0", ret=-2 gives "1 -2", and the non-numeric "zero" becomes the general
        // failure, "1 -1".
        QVERIFY(kit::WeChatPay::handleOpenUrl(QUrl(kAppId + "://oauth?code=1&ret=0"), listen));
        QVERIFY(kit::WeChatPay::handleOpenUrl(QUrl(kAppId + "://pay/?returnKey=&ret=-2"), listen));
        QVERIFY(kit::WeChatPay::handleOpenUrl(QUrl(kAppId + "://pay/?ret=zero"), listen));
        QCOMPARE(heard, QStringList({"0 0", "1 -2", "1 -1"}));

        // Alipay takes only "safepay" URLs carrying a result dictionary; with no pay call
        // waiting, the standby callback hears it.
        QStringList standby;
        const auto keep = [&](const QJsonObject& r) { standby << r.value("resultStatus").toString(); };
        // The first URL has the wrong host and the second has the right host but no readable
        // dictionary; both are dropped without calling back, so only "8000" is heard.
        kit::Alipay::processPaymentResultUrl(QUrl(kAppId + "://pay/?ret=0"), keep);
        kit::Alipay::processPaymentResultUrl(QUrl(kScheme + "://safepay/?not-json"), keep);
        kit::Alipay::processPaymentResultUrl(kit::Alipay::resultUrl(kScheme, {{"resultStatus", "8000"}}),
                                             keep);
        QCOMPARE(standby, QStringList({"8000"}));
    }

    void settingChoosesTheSimulator_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("outcome");
        QTest::newRow("unset") << "" << int(kit::PayWallet::Outcome::Unavailable);
        QTest::newRow("success") << "success" << int(kit::PayWallet::Outcome::Success);
        QTest::newRow("fail") << "fail" << int(kit::PayWallet::Outcome::Fail);
        // The capital letter is deliberate input: the setting is matched without regard to case.
        QTest::newRow("cancel") << "Cancel" << int(kit::PayWallet::Outcome::Cancel);
        QTest::newRow("not installed") << "notinstalled" << int(kit::PayWallet::Outcome::Unavailable);
    }
    void settingChoosesTheSimulator()
    {
        QFETCH(QString, setting);
        QFETCH(int, outcome);
        // Takes effect because init() left no forced outcome, which would otherwise come before
        // the setting.
        kit::Settings::override("kitPayWallet", setting);
        QCOMPARE(int(kit::PayWallet::outcome()), outcome);
    }

    void walletReopensTheApplicationByDefault()
    {
        struct Delegate : kit::ApplicationDelegate {
            QList<QUrl> urls;
            bool application_openURL(kit::Application*, const QUrl& url, const QString&,
                                     const QVariant&) override
            {
                urls << url;
                return true;
            }
        } delegate;
        auto& app = kit::Application::sharedApplication();
        auto* previous = app.delegate();
        app.setDelegate(&delegate);
        // Removes any handler left by another test, so that the result URL goes to the
        // application's delegate.
        kit::PayWallet::setOpenUrlHandler(nullptr, nullptr);
        kit::PayWallet::setOutcome(kit::PayWallet::Outcome::Cancel);
        QVERIFY(kit::WeChatPay::sendReq({"1900000109", "prepay", "nonce", 1, "Sign=WXPay", "SIGN"}));
        settle();
        app.setDelegate(previous);
        // The delegate receives exactly one URL, the one WeChat builds for code -2, which stands
        // for cancel.
        QCOMPARE(delegate.urls, QList<QUrl>({kit::WeChatPay::resultUrl(-2)}));
    }

    void goneReceiversHearNothing()
    {
        kit::PayWallet::setOutcome(kit::PayWallet::Outcome::Success);
        int heard = 0;
        {
            // The answers are still pending when this block ends and destroys the receivers.
            // UnionPay takes the screen as its third argument and Alipay as its last; both must
            // drop the callback once it is gone.
            QObject screen;
            kit::UnionPay::startPay("tn1", "00", &screen, [&](const QString&) { ++heard; });
            kit::Alipay::payOrder(
                "o", kScheme, [&](const QJsonObject&) { ++heard; }, &screen);
            AppUrlRouting app;  // the app entry goes too
        }
        // Runs after the block on purpose: turning the event loop inside it would deliver the
        // answers while the receivers were still alive.
        settle();
        QCOMPARE(heard, 0);
    }
};

KT_TEST(TestPay)
#include "tst_Pay.moc"
