/*
 * Drives the order form from its package details to a paid order against scripted API, order and
 * account servers. A tap on the pay button may first ask for a temporary internet pass, then sends
 * the order, hands it to the wallet, polls the order's state and, once paid, asks for the new
 * expiry time. The environment is rebuilt for each test, while the session, wallet settings and
 * payment dispatcher are reached as shared objects. open() has to run before the form is used, and
 * the wallet's outcome has to be set before the tap that pays.
 */
#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTNotificationNames.h"
#include "Shop/KTMyIndent.h"
#include "Shop/KTPayForOrder.h"
#include "Shop/KTPaymentDispatch.h"
#include "Shop/KTWriteOrderHeaderView.h"
#include "kit/core/NotificationCenter.h"
#include "kit/pay/Alipay.h"
#include "kit/pay/PayWallet.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenFactory.h"
#include "support/CommerceEnvironment.h"
#include "support/TestRegistry.h"
#include "support/fixtures/CommerceFixtures.h"

#include <QJsonDocument>
#include <QTest>

using namespace kt::test;

class TestKTPayForOrder : public QObject {
    Q_OBJECT
    std::unique_ptr<CommerceEnvironment> env;
    // Becomes null when the form is destroyed, which is how theCheckGoesOnAfterTheFormWasLeft
    // knows that the form is really gone.
    QPointer<KTPayForOrder> form;
    QObject observer;

    const QString details = CommerceEnvironment::api("getFeesetInfo");
    const QString pass = CommerceEnvironment::api("tempInternet");
    const QString addorder = CommerceEnvironment::order("addorder");
    const QString getstatus = CommerceEnvironment::order("getstatus");
    const QString expiry = CommerceEnvironment::account("app/wifi/getonlineexpires");

    // The form as the package screen opens it: details asked first, then pushed.
    void open(const QString& account = CommerceEnvironment::kOwnNumber, const QString& agency = "agency-61",
              const QString& package = "102")
    {
        // A plain screen lies under the form, so that leaving the form has somewhere to go back
        // to.
        env->showInNavigation(new kit::ViewController);
        form = new KTPayForOrder;
        form->getOrderDetailWithChannelID("61", package, account);
        form->setChan_userid(agency);
        form->setChannelName("南门");
        env->push(form);
        // This uses up the first details request, so a test that asks for details again has to
        // wait for a count of 2.
        env->waitFor(env->apiServer, details);
    }
    void tapPay() { form->footerButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside); }
    // Payments answer through the application's URL entry, as the wallet would.
    void walletPays()
    {
        // The outcome and the handler work together: the first makes the wallet report success,
        // the second feeds the resulting URL back to Alipay. Call this before tapPay().
        kit::PayWallet::setOutcome(kit::PayWallet::Outcome::Success);
        kit::PayWallet::setOpenUrlHandler(
            &observer, [](const QUrl& url) { kit::Alipay::processPaymentResultUrl(url, {}); });
    }

private slots:
    // Qt Test runs this before every test function and every data row, so a reply changed by one
    // row does not reach the next.
    void init()
    {
        env = std::make_unique<CommerceEnvironment>();
        env->installShopFixtures();
    }
    // Runs even when a check has failed. QCOMPARE and QVERIFY return from the test function at
    // once, so teardown at the end of a test body could be skipped.
    void cleanup() { env.reset(); }

    void durations_data()
    {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("text");
        // The rows sit on both sides of each change of unit: minutes up to 119, whole hours from
        // 120 to 2879, whole days from 2880. Fractions are cut off, not rounded: 2879 / 60 is
        // 47.98 and gives 47 hours, and 4320 / 1440 gives 3 days.
        for (const auto& [m, t] : QList<QPair<const char*, const char*>>{{"0", "0分钟"},
                                                                         {"119", "119分钟"},
                                                                         {"120", "2小时"},
                                                                         {"1440", "24小时"},
                                                                         {"2879", "47小时"},
                                                                         {"2880", "2天"},
                                                                         {"4320", "3天"}})
            QTest::newRow(m) << m << t;
    }
    void durations()
    {
        QFETCH(QString, minutes);
        QFETCH(QString, text);
        // The argument is a number of minutes given as text, whatever the method's name suggests.
        QCOMPARE(KTPayForOrder::transformTimeBySecond(minutes), text);
    }

    // The stand-in's longest package name shows whole on the form.
    void aLongPackageNameShowsWhole()
    {
        open(CommerceEnvironment::kOwnNumber, "agency-61", "103");
        kit::Label* name = form->headerView()->orderNameLabel();
        QCOMPARE(name->text(), QStringLiteral("30天无限畅享上网套餐（含夜间加速服务）"));
        // The text comparison reads the stored string and would pass even if the label had no room
        // for it, so the drawing is checked on its own.
        QVERIFY(!name->isTruncated());
    }

    void detailsFillTheForm()
    {
        open();
        KTWriteOrderHeaderView* header = form->headerView();
        QCOMPARE(header->orderNameLabel()->text(), QString("1天上网"));
        // The package lasts 1440 minutes, which is below the 2880 where days begin, so the time
        // reads 24 hours although the name says one day.
        QCOMPARE(header->orderTimeLabel()->text(), QString("24小时"));
        QCOMPARE(header->accountNumberLable()->text(), QString("为13800138000购买上网套餐"));
        // Index 0 is the leading "为" and the eleven digits take 1 to 11. Index 1 is thus the first
        // coloured character, and 12, the "购" after the number, must be back to no colour of its
        // own.
        QCOMPARE(header->accountNumberLable()->attributedText().styleAt(1).color,
                 std::optional<QColor>(QColor(91, 194, 164)));
        QVERIFY(!header->accountNumberLable()->attributedText().styleAt(12).color);
        QCOMPARE(form->footerLabel()->text(), QString("实付:￥5.5"));
        // The address title row and the three addresses.
        QCOMPARE(form->numberOfRowsInSection(form->tableView(), 0), 4);

        // Details that come after the form is up, without an account and without "objlist".
        env->apiServer.on(details, Reply::json(QJsonObject{{"status", 404}, {"mags", "没有找到该套餐"}}));
        // The null account is deliberate: the heading must then show blanks where the number
        // stood, not the number left from open().
        form->getOrderDetailWithChannelID("61", "999", QString());
        env->waitFor(env->apiServer, details, 2);
        // A missing name or price is printed as "(null)", while a missing time counts as 0
        // minutes.
        QCOMPARE(header->orderNameLabel()->text(), QString("(null)"));
        QCOMPARE(header->orderTimeLabel()->text(), QString("0分钟"));
        QCOMPARE(header->accountNumberLable()->text(), QString("为           购买上网套餐"));
        QCOMPARE(form->footerLabel()->text(), QString("实付:￥(null)"));
        // Only the title row is left of the earlier four, so new details replace the old addresses
        // and are not added to them.
        QCOMPARE(form->numberOfRowsInSection(form->tableView(), 0), 1);
        // Such details make no order: the tap says why and keeps the button.
        tapPay();
        QCOMPARE(env->notices(), QStringList{"没有找到该套餐"});
        QVERIFY(form->footerButton()->isEnabled());
        // That no request was sent can only be judged once pending work has had time to finish.
        // Without this wait the check below could pass too early.
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QVERIFY(env->orderServer.requests(addorder).isEmpty());
    }

    void noOrderWithoutWhatItNames()
    {
        // The purchase address's agency is unset.
        open(CommerceEnvironment::kOwnNumber, QString());
        // Package details and account are in place here, so the unset agency alone has to stop the
        // order.
        tapPay();
        QVERIFY(form->footerButton()->isEnabled());
        // The details never came.
        env->apiServer.on(details, Reply::drop());
        // open() had already loaded this package. The failed second request must still block the
        // order, so details from an earlier answer do not count any more.
        form->getOrderDetailWithChannelID("61", "102", CommerceEnvironment::kOwnNumber);
        QTRY_COMPARE(env->toasts(form->backgroundView()).size(), 1);
        // With the agency set, the next tap gets past the first obstacle and meets only the lack
        // of details, which it reports with a second toast.
        form->setChan_userid("agency-61");
        tapPay();
        QCOMPARE(env->toasts(form->backgroundView()).size(), 2);
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QVERIFY(env->orderServer.requests(addorder).isEmpty());
    }

    void internetTimeGate_data()
    {
        QTest::addColumn<QString>("expires");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("passAnswer");  // "" none asked; "drop"; "html"; else JSON
        QTest::addColumn<bool>("ordered");
        QTest::addColumn<bool>("enabledAfter");  // once everything settled
        // From 300 upwards the order goes out without asking for a pass; 299 is the first value
        // that needs one.
        QTest::newRow("300") << "300"
                             << "61"
                             << "" << true << true;
        // Channel 45 is exempt: the same 299 that asks for a pass on channel 61 goes straight to
        // the order here.
        QTest::newRow("299 on 45") << "299"
                                   << "45"
                                   << "" << true << true;
        QTest::newRow("299, 200") << "299"
                                  << "61"
                                  << R"({"status":200})" << true << true;
        // A 429 lets the order through just as 200 does, unlike the other refusals below.
        QTest::newRow("299, 429") << "299"
                                  << "61"
                                  << R"({"status":429})" << true << true;
        // The status comes as text here and as a number in the other rows, so both forms have to
        // be understood. This answer also resets the session's access token to "0", which the end
        // of the test checks.
        QTest::newRow("299, 422") << "299"
                                  << "61"
                                  << R"({"status":"422","mags":"登录"})" << false << true;
        QTest::newRow("299, 500") << "299"
                                  << "61"
                                  << R"({"status":500,"mags":"忙"})" << false << true;
        QTest::newRow("299, not a dictionary") << "299"
                                               << "61"
                                               << "html" << false << true;
        QTest::newRow("299, failure") << "299"
                                      << "61"
                                      << "drop" << false << true;
    }
    void internetTimeGate()
    {
        QFETCH(QString, expires);
        QFETCH(QString, channel);
        QFETCH(QString, passAnswer);
        QFETCH(bool, ordered);
        QFETCH(bool, enabledAfter);
        // The gate reads the shared session and not the form, so both values are put there before
        // the tap.
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        session.setChannel_expires(expires);
        session.setChan_id(channel);
        if (passAnswer == "drop")
            env->apiServer.on(pass, Reply::drop());
        else if (passAnswer == "html")
            env->apiServer.on(pass, Reply::text("<html/>"));
        else if (!passAnswer.isEmpty())
            env->apiServer.on(pass, Reply::json(QJsonDocument::fromJson(passAnswer.toUtf8()).object()));
        // Holding the answer keeps the order in flight, so the button can be examined before
        // release() lets the refusal through. The refusal also ends the row with a notice, before
        // any payment.
        env->orderServer.on(addorder,
                            Reply::hold(Reply::json(QJsonObject{{"Result", -3000}, {"msg", "商品不存在"}})));
        open();
        tapPay();
        // The button is locked from the tap onwards, before any answer, so a second tap cannot
        // start another order.
        QVERIFY(!form->footerButton()->isEnabled());
        if (!passAnswer.isEmpty()) {
            env->waitFor(env->apiServer, pass);
            QCOMPARE(env->apiServer.requests(pass).first().queryValue("pmac"), QString("3C15C2D8A9F0"));
            // The pass's answer handled, whatever it led to.
            QTRY_VERIFY(!env->notices().isEmpty() || form->footerButton()->isEnabled() ||
                        env->orderServer.heldCount() > 0);
        }
        // heldCount() reaching 1 proves that the order was sent and is still unanswered. In the
        // other rows the test must wait before it can say that no order came.
        if (ordered) {
            QTRY_COMPARE(env->orderServer.heldCount(), 1);
            QVERIFY(!form->footerButton()->isEnabled());
            env->orderServer.release();
            QTRY_COMPARE(env->notices(), QStringList{"商品不存在"});
        } else {
            QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
            QVERIFY(env->orderServer.requests(addorder).isEmpty());
        }
        env->settle();
        // 1.6 s is enough for a notice to run out. The button is released only then, so looking
        // earlier would find it still locked.
        env->advance(1.6);
        QCOMPARE(form->footerButton()->isEnabled(), enabledAfter);
        if (passAnswer.contains("422"))
            QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(), QString("0"));
    }

    void theOrderCarriesTheFormsValues()
    {
        // A cancelled payment stops the flow after the order, so no polling follows.
        kit::PayWallet::setOutcome(kit::PayWallet::Outcome::Cancel);
        open(fixtures::kShopFriendNumber);
        // The form starts with Alipay, as orderAnswers shows, so the choice of WeChat has to be
        // made through the header for paymode to change.
        form->headerView()->weChatPayBtn()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(form->payWay(), QString("weixinpay"));
        tapPay();
        env->waitFor(env->orderServer, addorder);
        const RecordedRequest r = env->orderServer.requests(addorder).first();
        // The whole form is compared, so a missing or an extra field fails as well. The agency and
        // channel name come from the setters in open(), the name and price from the details. The
        // duration is sent as raw minutes, 1440, not as the text on screen.
        const Pairs expected = {{"token", CommerceEnvironment::kToken},
                                {"channel", "61"},
                                {"app_version", "ios_2.1"},
                                {"goods_id", "102"},
                                {"goods_type", "0"},
                                {"goods_name", "1天上网"},
                                {"goods_price", "5.5"},
                                {"channel_agency", "agency-61"},
                                {"channel_name", "南门"},
                                {"client_system", "ios"},
                                {"client_version", "2.1"},
                                {"paymode", "weixinpay"},
                                {"goods_target", fixtures::kShopFriendNumber},
                                {"goods_channel", "61"},
                                {"goods_online", "1440"}};
        QCOMPARE(r.form, expected);
    }

    void orderAnswers_data()
    {
        QTest::addColumn<QString>("answer");  // JSON, "html" or "drop"
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("enabledAtOnce");
        QTest::addColumn<bool>("enabledAfterNotice");
        QTest::addColumn<bool>("paying");
        // The button is free again as soon as the order is accepted and the payment starts.
        QTest::newRow("0") << R"({"Result":0,"ord_id":5})"
                           << "" << true << true << true;
        // The one answer in this table that leaves the button locked even after its notice has
        // gone. The code arrives as text.
        QTest::newRow("-2") << R"({"Result":"-2","msg":"过期"})"
                            << "过期" << false << false << false;
        QTest::newRow("other code") << R"({"Result":-3003,"msg":"商品已下架"})"
                                    << "商品已下架" << false << true << false;
        // Without a Result the answer is a refusal, but its msg is still shown.
        QTest::newRow("no Result") << R"({"msg":"?"})"
                                   << "?" << false << true << false;
        // With nothing to show there is no notice to wait for, so the button comes back at once.
        QTest::newRow("no Result, no msg") << R"({"ord_id":5})"
                                           << "" << true << true << false;
        QTest::newRow("not a dictionary") << "html"
                                          << "" << true << true << false;
        QTest::newRow("failure") << "drop"
                                 << "" << true << true << false;
    }
    void orderAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, notice);
        QFETCH(bool, enabledAtOnce);
        QFETCH(bool, enabledAfterNotice);
        QFETCH(bool, paying);
        // Cancelling still records the order as handed to Alipay, so paidOrders() tells whether
        // payment began without the flow going on to the polling.
        kit::PayWallet::setOutcome(kit::PayWallet::Outcome::Cancel);
        if (answer == "drop")
            env->orderServer.on(addorder, Reply::drop());
        else if (answer == "html")
            env->orderServer.on(addorder, Reply::text("<html/>"));
        else
            env->orderServer.on(addorder, Reply::json(QJsonDocument::fromJson(answer.toUtf8()).object()));
        open();
        tapPay();
        env->waitFor(env->orderServer, addorder);
        // A dropped connection reports through a toast on the form and not through a notice, hence
        // the separate check.
        if (answer == "drop")
            QTRY_COMPARE(env->toasts(form->backgroundView()), QStringList{"网络不太顺畅哦~"});
        QCOMPARE(env->notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(form->footerButton()->isEnabled(), enabledAtOnce);
        QCOMPARE(kit::Alipay::paidOrders().size(), paying ? 1 : 0);
        env->advance(1.6);
        QCOMPARE(form->footerButton()->isEnabled(), enabledAfterNotice);
    }

    void tooManyUnpaidOrdersOpensMyOrders()
    {
        // The server's "x" must not turn up: for this code the dialog has its own fixed text.
        env->orderServer.on(addorder, Reply::json(QJsonObject{{"Result", -4005}, {"msg", "x"}}));
        open();
        tapPay();
        env->waitFor(env->orderServer, addorder);
        // Unlike the refusals that show a notice, this one frees the button while the dialog is
        // still open.
        QVERIFY(form->footerButton()->isEnabled());
        KTAlertView* dialog = env->dialog(KTPayForOrder::kKTAlertViewMoreOrderTag);
        QVERIFY(dialog);
        QCOMPARE(dialog->alertViewContentText()->text(),
                 QString("您有过多的未支付订单!请在我的订单中管理您的订单后，再购买新的套餐。"));
        QCOMPARE(dialog->cancelButton()->currentTitle(), QString("确认前往"));
        // Index 0 is the cancel button, yet here it carries the title that leads on to the orders
        // screen.
        form->KTAlertView_withButtonIndex(dialog, 0);
        // Gives the change of screen time to finish before the top of the stack is read.
        env->advance(0.5);
        QVERIFY(qobject_cast<KTMyIndent*>(env->nav->topViewController()));
    }

    void theCheckPollsUntilPaid()
    {
        walletPays();
        // Only the last answer means paid. A 1, a "-2" and an answer without Result all have to
        // keep the polling alive.
        QList<QJsonValue> answers = {QJsonObject{{"Result", 1}}, QJsonObject{{"Result", "-2"}}, QJsonObject{},
                                     QJsonObject{{"Result", 0}}};
        // Shared, because the handler is const and stored by the server: it can take answers off
        // the list only through a pointer.
        auto queue = std::make_shared<QList<QJsonValue>>(answers);
        env->orderServer.on(getstatus, [queue](const RecordedRequest&) {
            return Reply::json(queue->isEmpty() ? QJsonValue(QJsonObject{{"Result", 0}})
                                                : queue->takeFirst());
        });
        open();
        tapPay();
        env->waitFor(env->orderServer, getstatus, 1);
        QCOMPARE(env->orderServer.requests(getstatus).first().queryValue("ordid"), QString("1001"));
        // Every 5 s on the clock, the token read at each poll.
        for (int poll = 2; poll <= 4; ++poll) {
            // Stopping at 4.9 s shows that no poll comes early, and the remaining 0.1 s brings the
            // next one. The first poll follows the payment directly, so polls 2, 3 and 4 fall at
            // 5, 10 and 15 s.
            env->clock.advance(4.9);
            QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
            QCOMPARE(env->orderServer.requests(getstatus).size(), poll - 1);
            // The token changes between the third and fourth poll. A check that had kept the token
            // from its start would still send the old one.
            if (poll == 4)
                KTAccessNetInfo::shareKTAccessNetInfo().setAccess_token("token-new");
            env->clock.advance(0.1);
            env->waitFor(env->orderServer, getstatus, poll);
        }
        QCOMPARE(env->orderServer.requests(getstatus).last().queryValue("token"), QString("token-new"));
        // The expiry is asked for only after the order is found paid, and its answer leads to a
        // single authorisation and to leaving the form.
        env->waitFor(env->accountServer, expiry);
        QCOMPARE(env->accountServer.requests(expiry).first().queryValue("channel"), QString("61"));
        QTRY_COMPARE(env->authorisations, 1);
        env->advance(0.5);
        QVERIFY(env->nav->topViewController() != form.data());
    }

    void theCheckEnds_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("not a dictionary") << "html";
        QTest::newRow("failure") << "drop";
    }
    void theCheckEnds()
    {
        QFETCH(QString, answer);
        walletPays();
        env->orderServer.on(getstatus, answer == "drop" ? Reply::drop() : Reply::text("<html/>"));
        open();
        tapPay();
        env->waitFor(env->orderServer, getstatus, 1);
        // A check that has ended is removed from the dispatcher, so an empty list means that no
        // timer is left for this order.
        QTRY_VERIFY(KTPaymentDispatch::shared().checks().isEmpty());
        QCOMPARE(env->toasts(form->backgroundView()).size(), answer == "drop" ? 1 : 0);
        // (A dropped connection may be tried again by the network stack: count from here.)
        const auto polls = env->orderServer.requests(getstatus).size();
        // Longer than the 5 s between polls, so a check still alive would show itself as one more
        // request.
        env->advance(6);
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(env->orderServer.requests(getstatus).size(), polls);
    }

    void anExpiryWithoutTimeShowsItsText_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("notice");
        // An expiry of 0 counts as no time at all, so the answer's own text is shown although
        // Result is 0.
        QTest::newRow("msg") << QJsonObject{{"Result", 0}, {"online_expires", 0}, {"msg", "暂无"}} << "暂无";
        QTest::newRow("mags") << QJsonObject{{"Result", 0}, {"online_expires", 0}, {"mags", "无"}} << "无";
        // The answer carries no text, so the notice is chosen by the code alone.
        QTest::newRow("code") << QJsonObject{{"Result", -3}} << "手机号码无效";
        // Nothing to say: no empty box.
        QTest::newRow("no Result") << QJsonObject{{"online_expires", 1800000000}} << "";
    }
    void anExpiryWithoutTimeShowsItsText()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, notice);
        walletPays();
        env->accountServer.on(expiry, Reply::json(answer));
        open();
        tapPay();
        env->waitFor(env->accountServer, expiry);
        QCOMPARE(env->notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        // Without a usable time the flow stops here: nothing is authorised and the form stays on
        // top.
        QCOMPARE(env->authorisations, 0);
        QCOMPARE(env->nav->topViewController(), form.data());
    }

    void theCheckGoesOnAfterTheFormWasLeft()
    {
        walletPays();
        // Keeps the order unpaid while the form closes, so that the check is still running when
        // its screen disappears.
        env->orderServer.on(getstatus, Reply::json(QJsonObject{{"Result", 1}}));
        open();
        tapPay();
        env->waitFor(env->orderServer, getstatus, 1);
        form->onClickLeftButtonItem();
        // Enough for the form to leave, but short of the 5 s at which the second poll is due.
        env->advance(1);
        QTRY_VERIFY(!form);
        env->orderServer.on(getstatus, Reply::json(QJsonObject{{"Result", 0}}));
        // Together with the second above this makes 6 s, past the poll due at 5 s, which now finds
        // the order paid with no form left.
        env->advance(5);
        env->waitFor(env->orderServer, getstatus, 2);
        env->waitFor(env->accountServer, expiry);
        QTRY_COMPARE(env->authorisations, 1);
        // Two more intervals go by: a paid order must be neither polled nor authorised a second
        // time.
        env->advance(10);
        QCOMPARE(env->authorisations, 1);
        QCOMPARE(env->orderServer.requests(getstatus).size(), 2);
    }
};

// The moc include below has to stay after the class, since the code generated for Q_OBJECT needs
// its full definition.
KT_TEST(TestKTPayForOrder)
#include "tst_KTPayForOrder.moc"
