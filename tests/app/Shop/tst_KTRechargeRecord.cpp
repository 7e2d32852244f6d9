/*
 * Drives the recharge records screen and its card against scripted servers and a pretend wallet,
 * and compares what the user would see with the replies. A test either fills a lone card from one
 * order, or registers a reply, pushes the screen, waits for the answer and reads rows, notices and
 * toasts. Payment tests go on to tap a pay button, bring the wallet's result URL back into the
 * application and look for the notice on the paying screen. The environment is rebuilt for each
 * test, and a reply has to be registered before the action that asks for it.
 */
#include "AppDelegate.h"
#include "Common/KTAlertView.h"
#include "Common/KTStyle.h"
#include "Shop/KTPhoneRecharge.h"
#include "Shop/KTRechargeListCell.h"
#include "Shop/KTRechargeRecord.h"
#include "kit/core/Value.h"
#include "kit/device/AddressBook.h"
#include "kit/pay/Alipay.h"
#include "kit/pay/PayWallet.h"
#include "kit/pay/UnionPay.h"
#include "kit/pay/WeChatPay.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "support/CommerceEnvironment.h"
#include "support/TestRegistry.h"
#include "support/fixtures/CommerceFixtures.h"
#include "support/fixtures/RechargeFixtures.h"

#include <QJsonArray>
#include <QTest>

using namespace kt::test;

namespace {

// The arguments are QJsonValue so that a test can send the same field as a number, as text or not
// at all: 1 and "1" are different input here.
QJsonObject order(const QJsonValue& id, const QJsonValue& status, const QJsonValue& rechargeStatus,
                  const QJsonValue& paymode = "alipay", const QJsonValue& paid = "29.8",
                  const QJsonValue& time = 1735540200, const QJsonValue& carrier = "中国移动")
{
    QJsonObject o{{"ord_id", id},
                  {"target_mobile", "13912345678"},
                  {"original_price", "30"},
                  {"discount_price", paid},
                  {"ord_paymode", paymode},
                  {"ord_addtime", time},
                  {"ord_status", status},
                  {"recharge_status", rechargeStatus},
                  {"mobile_carrier", carrier}};
    // An undefined argument stands for an absent key, which is other input than null or an empty
    // text. keys() returns its own list, so removing while looping is fine.
    for (const QString& key : o.keys())
        if (o.value(key).isUndefined())
            o.remove(key);
    return o;
}

QJsonObject rechargeList(const QJsonArray& orders)
{
    return {{"Result", "0"}, {"orderList", orders}};
}

QStringList noticesOn(QWidget* view)
{
    QStringList texts;
    for (KTAlertView* alert : view->findChildren<KTAlertView*>())
        texts << alert->remindercontentText()->text();
    return texts;
}

}  // namespace

class TestKTRechargeRecord : public QObject {
    Q_OBJECT
    std::unique_ptr<CommerceEnvironment> env;
    // Does not own the screen and turns null once it is destroyed, so a pointer left from an
    // earlier test cannot be mistaken for a live screen.
    QPointer<KTRechargeRecord> screen;
    AppDelegate appDelegate;
    QObject urlSink;
    const QString getlist = CommerceEnvironment::order("recharge/getlist");
    const QString getstatus = CommerceEnvironment::order("recharge/getstatus");

    // Lets the outstanding requests finish. A failed QVERIFY leaves only this helper: the test is
    // marked as failed, but its caller runs on with whatever state the screen has.
    void answered()
    {
        QVERIFY(waitForAnswers([this] { env->settle(); }));
        env->settle();
    }
    // The reply is registered first because the screen asks for its list by itself. The plain
    // controller underneath gives the stack a root, so the records sit on it as a pushed screen.
    void open(const Reply& answer)
    {
        env->orderServer.on(getlist, answer);
        screen = new KTRechargeRecord;
        env->showInNavigation(new kit::ViewController);
        env->push(screen);
        answered();
    }
    KTRechargeListCell* cell(int row)
    {
        return qobject_cast<KTRechargeListCell*>(
            screen->cellForRowAtIndexPath(screen->recordList(), {0, row}));
    }
    // The wallet pays and answers through the application's URL entry, as on the phone.
    void walletAnswers(kit::PayWallet::Outcome outcome)
    {
        kit::PayWallet::setOutcome(outcome);
        kit::Application::sharedApplication().setDelegate(&appDelegate);
    }

private slots:
    void init()
    {
        env = std::make_unique<CommerceEnvironment>();
        fixtures::installRechargeApiFixtures(env->apiServer);
        fixtures::installRechargeOrderFixtures(env->orderServer);
        kit::AddressBook::setProvider(std::make_shared<kit::FakeAddressBook>());
    }
    void cleanup()
    {
        // The application object outlives the test, so the delegate set by walletAnswers() has to
        // be taken away or the next test would start with it.
        kit::Application::sharedApplication().setDelegate(nullptr);
        kit::AddressBook::setProvider(nullptr);
        env.reset();
    }

    void loadsOnceWithTheToken()
    {
        open(Reply::json(fixtures::rechargeOrderList()));
        QCOMPARE(screen->title(), QString("充值记录"));
        const QList<RecordedRequest> asked = env->orderServer.requests(getlist);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().queryValue("token"), QString(CommerceEnvironment::kToken));
        QCOMPARE(screen->listArray().size(), 11);
        QCOMPARE(screen->numberOfRowsInSection(screen->recordList(), 0), 11);
        // A row is 10 taller than the 156 of the card's background, which leaves a gap between two
        // cards.
        QCOMPARE(screen->heightForRowAtIndexPath(screen->recordList(), {0, 0}), 166.0);
        QCOMPARE(cell(0)->listCellBG()->frame(), QRectF(0, 0, 320, 156));
        env->advance(5);
        QCOMPARE(env->orderServer.requests(getlist).size(), 1);
    }

    // One record as the card shows it (the tests run at UTC+8).
    void record_data()
    {
        QTest::addColumn<QJsonObject>("order");
        QTest::addColumn<QString>("state");  // the corner: a text, or "button:<title>"
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("image");
        const QString bill = "充值电话费 30元 中国移动", time = "交易时间:2024年12月30日 14:30";
        // 1735540200 is 06:30 UTC on 30 December 2024, hence 14:30 at UTC+8.
        QTest::newRow("unpaid") << order(1, 0, 0) << "button:待支付" << bill << time << "实付金额:29.80元"
                                << "PayModeForAliRecharge";
        // The order's state goes before the recharge's: this row and "closed" both carry
        // recharge_status 2, yet neither may show 充值成功.
        QTest::newRow("being confirmed")
            << order(2, "1", "2", "unionpay") << "付款确认中" << bill << time << "实付金额:29.80元"
            << "PayModeForYinLianPayRecharge";
        // Once the order is paid (2), recharge_status picks the text. Codes 0 to 4 have their own
        // and 5 stands for a code the card does not know.
        for (const auto& [code, text] : QList<QPair<int, const char*>>{{0, "等待充值"},
                                                                       {1, "充值处理中"},
                                                                       {2, "充值成功"},
                                                                       {3, "等待退款"},
                                                                       {4, "已退款"},
                                                                       {5, "未知状态"}})
            QTest::newRow(qPrintable(QString("paid, recharge %1").arg(code)))
                << order(3, 2, code, "weixinpay") << text << bill << time << "实付金额:29.80元"
                << "PayModeForWiXinRecharge";
        QTest::newRow("closed") << order(4, 3, 2) << "订单关闭" << bill << time << "实付金额:29.80元"
                                << "PayModeForAliRecharge";
        QTest::newRow("unknown state") << order(5, 7, 2) << "未知状态" << bill << time << "实付金额:29.80元"
                                       << "PayModeForAliRecharge";
        // Text is accepted as a state, as "1" above shows, but "2.0" does not become 2, or this
        // row would read 充值成功.
        QTest::newRow("state as text 2.0")
            << order(5, "2.0", 2) << "未知状态" << bill << time << "实付金额:29.80元"
            << "PayModeForAliRecharge";
        QTest::newRow("paid 30, empty mode")
            << order(6, 3, 0, "", 30) << "订单关闭" << bill << time << "实付金额:30.00元"
            << "PayModeForWiXinRecharge";
        // The absent time and amount count as zero: 0 seconds is midnight UTC on 1 January 1970,
        // which is 08:00 at UTC+8. An absent mode falls back to the WeChat image, as the empty one
        // above does.
        QTest::newRow("missing amount, mode and time")
            << order(7, 3, 0, kMissing, kMissing, kMissing) << "订单关闭" << bill
            << "交易时间:1970年01月01日 08:00"
            << "实付金额:0.00元"
            << "PayModeForWiXinRecharge";
        // Guards against single precision. Around 262144 a float moves in steps of 1/32, so
        // 262144.01 would be stored as 262144 and print as 262144.00.
        QTest::newRow("large amount")
            << order(8, 3, 0, "alipay", "262144.01") << "订单关闭" << bill << time << "实付金额:262144.01元"
            << "PayModeForAliRecharge";
        // 0.125 is exact in binary, so the tie is real: it goes to the even digit and prints 0.12,
        // where rounding half up would give 0.13.
        QTest::newRow("half a cent") << order(8, 3, 0, "alipay", 0.125) << "订单关闭" << bill << time
                                     << "实付金额:0.12元"
                                     << "PayModeForAliRecharge";
        QTest::newRow("no carrier") << order(9, 3, 0, "alipay", "29.8", 1735540200, kMissing) << "订单关闭"
                                    << "充值电话费 30元 (null)" << time << "实付金额:29.80元"
                                    << "PayModeForAliRecharge";
        // 1767024000 is 16:00 UTC on 29 December 2025, so midnight of the 30th at UTC+8. That day
        // belongs to ISO week 1 of 2026, and a date format using the week-based year would print
        // 2026 here.
        QTest::newRow("year's last days") << order(10, 3, 0, "alipay", "1", 1767024000) << "订单关闭" << bill
                                          << "交易时间:2025年12月30日 00:00"
                                          << "实付金额:1.00元"
                                          << "PayModeForAliRecharge";
    }
    void record()
    {
        QFETCH(QJsonObject, order);
        QFETCH(QString, state);
        QFETCH(QString, bill);
        QFETCH(QString, time);
        QFETCH(QString, money);
        QFETCH(QString, image);
        KTRechargeListCell card(kit::TableViewCell::StyleDefault, "recordListCell");
        card.setListModel(KTRechargeListModel::detailModelWithDict(order));
        QCOMPARE(card.rechargePhoneBill()->text(), bill);
        // mid(7) skips the seven characters of "button:". Both branches also check that the other
        // element is hidden, since the corner has room for one meaning at a time.
        if (state.startsWith("button:")) {
            QVERIFY(card.currentStatus()->isHidden());
            QVERIFY(!card.waitForPay()->isHidden());
            QCOMPARE(card.waitForPay()->titleForState(kit::ControlStateNormal), state.mid(7));
        } else {
            QVERIFY(!card.currentStatus()->isHidden());
            QVERIFY(card.waitForPay()->isHidden());
            QCOMPARE(card.currentStatus()->text(), state);
        }
        QCOMPARE(card.orderNumber()->text(), "订单编号:" + kit::describe(order.value("ord_id")));
        QCOMPARE(card.phoneNumber()->text(), QString("电话号码:13912345678"));
        QCOMPARE(card.tradeTime()->text(), time);
        const kit::AttributedText paid = card.tradeMoney()->attributedText();
        QCOMPARE(paid.text(), money);
        // Index 4 is the colon after the four characters 实付金额 and index 5 is the first digit, so
        // the colour has to change exactly where the amount begins.
        QCOMPARE(paid.styleAt(0).color, std::optional<QColor>(kit::Color::gray()));
        QCOMPARE(paid.styleAt(4).color, std::optional<QColor>(kit::Color::gray()));
        QCOMPARE(paid.styleAt(5).color, std::optional<QColor>(KTStyle::green()));
        QCOMPARE(card.listModel().ordPaymode(), image);
        QVERIFY(!card.tradeType()->image().isNull());  // drawn under that name
    }

    // Tables reuse cells, so a card must undo what its previous order left behind. The orders go
    // from button to text and back, which fails if either element is shown without hiding the
    // other.
    void cornerOnAReusedCard()
    {
        KTRechargeListCell card(kit::TableViewCell::StyleDefault, "recordListCell");
        card.setListModel(KTRechargeListModel::detailModelWithDict(order(1, 0, 0)));
        card.setListModel(KTRechargeListModel::detailModelWithDict(order(2, 2, 2)));
        QVERIFY(card.waitForPay()->isHidden());
        QCOMPARE(card.currentStatus()->text(), QString("充值成功"));
        card.setListModel(KTRechargeListModel::detailModelWithDict(order(3, 0, 0)));
        QVERIFY(card.currentStatus()->isHidden());
        QVERIFY(!card.waitForPay()->isHidden());
    }

    // Row 3 holds the order "R-4", so a request built from the row number or from a neighbouring
    // order would be noticed.
    void payButtonOfRow3()
    {
        walletAnswers(kit::PayWallet::Outcome::Success);
        open(Reply::json(rechargeList(
            {order(1, 2, 2), order(2, 0, 0), order(3, 3, 0), order("R-4", 0, 0), order(5, 1, 0)})));
        KTRechargeListCell* card = cell(3);
        QCOMPARE(card->waitForPay()->tag(), 9003);
        QCOMPARE(cell(1)->waitForPay()->tag(), 9001);
        // Another answer than "0" ends it quietly.
        env->orderServer.once(getstatus,
                              Reply::json(QJsonObject{{"Result", -4003}, {"msg", "订单已经支付"}}));
        env->orderServer.once(getstatus, Reply::json(QJsonArray{}));
        QJsonObject payData = fixtures::shopPayData();
        payData.insert("Result", 0);
        // The order was listed with "alipay", yet UnionPay has to start: the mode in this reply
        // decides, not the one in the list.
        payData.insert("paymode", "unionpay");
        // The two single replies are used up first, in the order given; from the third tap on this
        // standing one answers.
        env->orderServer.on(getstatus, Reply::json(payData));
        for (int round = 0; round < 3; ++round) {
            tap(cell(3)->waitForPay());
            answered();
        }
        const QList<RecordedRequest> asked = env->orderServer.requests(getstatus);
        QCOMPARE(asked.size(), 3);
        for (const RecordedRequest& r : asked) {
            QCOMPARE(r.queryValue("ordid"), QString("R-4"));
            QCOMPARE(r.queryValue("token"), QString(CommerceEnvironment::kToken));
        }
        // Only the third answer paid: UnionPay with the order's transaction number.
        QCOMPARE(kit::UnionPay::startedTransactions(), QStringList{"201512010000001001"});
        env->advance(0.5);
        QCOMPARE(noticesOn(screen->backgroundView()), QStringList{"支付成功"});
        env->orderServer.on(getstatus, Reply::drop());
        tap(cell(3)->waitForPay());
        answered();
        QCOMPARE(env->toasts(screen->backgroundView()), QStringList{"网络不太顺畅哦~"});
    }

    void listAnswers_data()
    {
        // An empty notice or toast means that none may appear, and reply is used only when kind is
        // "json".
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("toast");
        QTest::newRow("token no longer valid")
            << "json" << QJsonValue(QJsonObject{{"Result", -2}, {"msg", "当前token失效，请重新登录"}}) << 0
            << "当前token失效，请重新登录"
            << "";
        // A list without a Result is not taken as success, so its order is not shown. The notice
        // is the absent msg, printed as (null).
        QTest::newRow("no Result") << "json"
                                   << QJsonValue(QJsonObject{{"orderList", QJsonArray{order(1, 0, 0)}}}) << 0
                                   << "(null)"
                                   << "";
        QTest::newRow("not a dictionary") << "json" << QJsonValue(QJsonArray{order(1, 0, 0)}) << 0 << ""
                                          << "";
        QTest::newRow("no list") << "json" << QJsonValue(QJsonObject{{"Result", 0}}) << 0 << ""
                                 << "";
        QTest::newRow("list not a list")
            << "json" << QJsonValue(QJsonObject{{"Result", 0}, {"orderList", "x"}}) << 0 << ""
            << "";
        QTest::newRow("empty list") << "json" << QJsonValue(rechargeList({})) << 0 << ""
                                    << "";
        // Elements that are not objects are dropped and the rest stay: four elements give 2 rows.
        QTest::newRow("an element not an order")
            << "json" << QJsonValue(rechargeList({order(1, 0, 0), "x", QJsonArray{}, order(2, 2, 2)})) << 2
            << ""
            << "";
        // An answer that arrives but cannot be parsed stays silent; of these rows only the failed
        // transport brings the toast.
        QTest::newRow("not JSON") << "text" << QJsonValue() << 0 << ""
                                  << "";
        QTest::newRow("transport failure") << "drop" << QJsonValue() << 0 << ""
                                           << "网络不太顺畅哦~";
    }
    void listAnswers()
    {
        QFETCH(QString, kind);
        QFETCH(QJsonValue, reply);
        QFETCH(int, rows);
        QFETCH(QString, notice);
        QFETCH(QString, toast);
        open(kind == "json" ? Reply::json(reply) : kind == "text" ? Reply::text("<html/>") : Reply::drop());
        QCOMPARE(screen->listArray().size(), rows);
        QCOMPARE(noticesOn(screen->backgroundView()), notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(env->toasts(screen->backgroundView()), toast.isEmpty() ? QStringList() : QStringList{toast});
        // No code leads to the log-in screen.
        env->advance(2);
        QCOMPARE(env->nav->topViewController(), static_cast<kit::ViewController*>(screen.data()));
        QVERIFY(!env->window->findChild<QWidget*>("KTUserLogin"));
    }

    // Each service, from each recharge screen, answering through the application's URL entry.
    void payments_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("payMode");
        for (const char* from : {"recharge", "records"})
            for (const char* mode : {"alipay", "unionpay", "weixinpay"})
                QTest::newRow(qPrintable(QString("%1, %2").arg(from, mode))) << from << mode;
    }
    // The two screens reach the service differently: the recharge screen lets the user pick it,
    // while the records take it from the paymode in the reply to the pay button.
    void payments()
    {
        QFETCH(QString, from);
        QFETCH(QString, payMode);
        walletAnswers(kit::PayWallet::Outcome::Success);
        QWidget* noticeView = nullptr;
        if (from == "recharge") {
            auto* recharge = new KTPhoneRecharge;
            env->showInNavigation(recharge);
            QTest::keyClicks(recharge->phoneText()->editor(), fixtures::kRechargeNumber);
            answered();
            tap(recharge->amountView()->button(2));
            KTSelectPayTypeView* pop = recharge->popViewIfMade();
            tap(payMode == "alipay"     ? pop->aliPayBtn()
                : payMode == "unionpay" ? pop->uniconPayBtn()
                                        : pop->weichatPayBtn());
            tap(pop->goPayBtn());
            noticeView = recharge->backgroundView();
        } else {
            QJsonObject payData = fixtures::shopPayData();
            payData.insert("Result", "0");
            payData.insert("paymode", payMode);
            env->orderServer.on(getstatus, Reply::json(payData));
            open(Reply::json(fixtures::rechargeOrderList()));
            tap(cell(0)->waitForPay());
            noticeView = screen->backgroundView();
        }
        answered();
        env->advance(0.5);
        QCOMPARE(noticesOn(noticeView), QStringList{"支付成功"});
        if (payMode == "alipay")
            QCOMPARE(kit::Alipay::paidOrders().size(), 1);
        else if (payMode == "unionpay")
            QCOMPARE(kit::UnionPay::startedTransactions().size(), 1);
        else
            QCOMPARE(kit::WeChatPay::sentRequests().size(), 1);
        // Nothing follows a recharge payment.
        env->advance(6);
        // This is the path order("getstatus"), not the recharge/getstatus held in the member, so
        // the request made by the records' pay button does not count here.
        QCOMPARE(env->orderServer.requests(CommerceEnvironment::order("getstatus")).size(), 0);
        QCOMPARE(env->authorisations, 0);
    }

    // With the recharge screen and the records both alive, a WeChat result reaches only the
    // screen that paid.
    void onlyThePayerHearsWeChat()
    {
        kit::PayWallet::setOutcome(kit::PayWallet::Outcome::Success);
        QList<QUrl> results;
        // Result URLs are queued instead of being handed to the application at once, so the test
        // can wait until both screens are alive before it delivers one.
        kit::PayWallet::setOpenUrlHandler(&urlSink, [&results](const QUrl& url) { results << url; });
        auto* recharge = new KTPhoneRecharge;
        env->showInNavigation(recharge);
        QTest::keyClicks(recharge->phoneText()->editor(), fixtures::kRechargeNumber);
        answered();
        tap(recharge->amountView()->button(1));
        tap(recharge->popViewIfMade()->weichatPayBtn());
        tap(recharge->popViewIfMade()->goPayBtn());
        answered();
        QTRY_COMPARE(results.size(), 1);
        recharge->onClickRightButtonItem();
        env->advance(0.5);
        screen = qobject_cast<KTRechargeRecord*>(env->nav->topViewController());
        QVERIFY(screen);
        answered();
        // Plays the part of the system handing a URL to the application. takeFirst() empties the
        // queue again, so the later wait for one result sees the second payment and not the first.
        auto deliver = [this, &results] {
            appDelegate.application_openURL(&kit::Application::sharedApplication(), results.takeFirst(), {},
                                            {});
            env->advance(0.5);
        };
        deliver();
        QCOMPARE(noticesOn(recharge->backgroundView()), QStringList{"支付成功"});
        QCOMPARE(noticesOn(screen->backgroundView()), QStringList());
        // Gives the first notice time to go away; the recharge screen is expected to have none
        // after the second payment.
        env->advance(2);

        // Now the records pay a pending WeChat recharge (row 3).
        tap(cell(3)->waitForPay());
        answered();
        QTRY_COMPARE(results.size(), 1);
        deliver();
        QCOMPARE(noticesOn(screen->backgroundView()), QStringList{"支付成功"});
        QCOMPARE(noticesOn(recharge->backgroundView()), QStringList());
        // A result nobody waits for shows nowhere.
        appDelegate.application_openURL(&kit::Application::sharedApplication(), kit::WeChatPay::resultUrl(-2),
                                        {}, {});
        env->advance(0.5);
        QCOMPARE(noticesOn(recharge->backgroundView()), QStringList());
        // Counts only the cancel text, since the 支付成功 of the payment just made may still be on
        // this screen.
        QCOMPARE(noticesOn(screen->backgroundView()).count("取消支付"), 0);
    }
};

KT_TEST(TestKTRechargeRecord)
#include "tst_KTRechargeRecord.moc"
