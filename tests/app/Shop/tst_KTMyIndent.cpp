/*
 * Drives the order list screen against local servers and checks its rows, notices, cancelling and
 * paying. open() sets the getlist answer, pushes the screen and waits for its first request; tests
 * then tap a cell's buttons, answer the dialogs through the screen's own callback and move time on
 * with env->advance(). The payment tests go on into the shared KTPaymentDispatch, which polls
 * getstatus until an order is paid and can outlive the screen. Answers have to be set before the
 * step that triggers their request, and init() gives each test a new environment.
 */
#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTNotificationNames.h"
#include "Common/KTStyle.h"
#include "Shop/KTIndentTargetLine.h"
#include "Shop/KTIndentTexts.h"
#include "Shop/KTMyIndent.h"
#include "Shop/KTMyIndentCell.h"
#include "Shop/KTPaymentDispatch.h"
#include "kit/core/NotificationCenter.h"
#include "kit/pay/Alipay.h"
#include "kit/pay/PayWallet.h"
#include "kit/pay/WeChatPay.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenFactory.h"
#include "support/CommerceEnvironment.h"
#include "support/TestRegistry.h"
#include "support/fixtures/CommerceFixtures.h"

#include <QTest>
#include <ctime>

using namespace kt::test;

namespace {

QJsonObject entry(int id, int status, const QString& target = CommerceEnvironment::kOwnNumber,
                  const QString& paymode = "weixinpay")
{
    // The expiry is 86400 seconds after the begin, one day, and ord_online gives the same day as
    // 1440 minutes. cellsByState() expects these as a validity period and as "24小时".
    return {{"ord_id", id},
            {"ord_name", QStringLiteral("套餐%1").arg(id)},
            {"ord_addtime", 1735540200},
            {"ord_cash", "5.5"},
            {"ord_status", status},
            {"ord_begin", 1735540200},
            {"ord_expires", 1735626600},
            {"ord_channel", "61"},
            {"ord_channel_name", "南门"},
            {"ord_online", 1440},
            {"ord_target", target},
            {"ord_paymode", paymode}};
}

QJsonObject list(const QJsonArray& orders, const QJsonValue& count = QJsonValue(QJsonValue::Undefined))
{
    // With no count given, the real number of orders goes out as a string, "5" for five entries.
    // loading() passes counts that disagree with the list.
    return {{"Result", 0},
            {"count", count.isUndefined() ? QJsonValue(QString::number(orders.size())) : count},
            {"orderList", orders}};
}

}  // namespace

class TestKTMyIndent : public QObject {
    Q_OBJECT
    std::unique_ptr<CommerceEnvironment> env;
    // Becomes null when the screen is deleted, which the last test waits for. Nothing here deletes
    // the screen directly.
    QPointer<KTMyIndent> screen;
    QObject observer;

    const QString getlist = CommerceEnvironment::order("getlist");
    const QString getstatus = CommerceEnvironment::order("getstatus");
    const QString cancelorder = CommerceEnvironment::order("cancelorder");

    void open(const QJsonObject& answer)
    {
        // The answer must be in place before the push, since the screen asks for its list without
        // a further call. The plain controller underneath leaves something to return to when a
        // test pops the screen.
        env->orderServer.on(getlist, Reply::json(answer));
        screen = new KTMyIndent;
        env->showInNavigation(new kit::ViewController);
        env->push(screen);
        env->waitFor(env->orderServer, getlist);
    }
    // The row the table would show (made by the screen, whether in view or not).
    KTMyIndentCell* cell(int section)
    {
        // Each order is a section of its own with a single row 0, so the section number is the
        // order's place in the list. The result is null if the cell is of another type.
        auto* made = screen->table()->cellForRowAtIndexPath({section, 0});
        if (!made)
            made = screen->cellForRowAtIndexPath(screen->table(), {section, 0});
        return qobject_cast<KTMyIndentCell*>(made);
    }
    static void tap(kit::Button* button)
    {
        button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    }

private slots:
    void initTestCase()
    {
        // The expected texts are local times: 1735540200 is 06:30 UTC and 14:30 in Shanghai.
        // tzset() makes the C library read the new value, so it has to come second.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }
    void init()
    {
        env = std::make_unique<CommerceEnvironment>();
        env->installShopFixtures();
    }
    void cleanup() { env.reset(); }

    void cellsByState()
    {
        // The five entries take the states 0 to 4 in turn, so section i holds order i + 1 with
        // state i.
        open(list({entry(1, 0), entry(2, 1), entry(3, 2), entry(4, 3), entry(5, 4)}));
        QCOMPARE(screen->numberOfSectionsInTableView(screen->table()), 5);
        struct Row {
            bool buttons;
            double height;
            QString state;
            QString time;
        };
        const QString validity = "有效期：2024-12-30 14:30 - 2024-12-31 14:30";
        // Only state 0 gets the taller cell with buttons. States 0 and 3 show the length bought,
        // 1440 minutes as 24 hours, while the others show begin and expiry. State 4 has no text of
        // its own, so its label stays empty, yet it still shows the period.
        const QList<Row> rows = {{true, 230, "待支付", "套餐时长：24小时"},
                                 {false, 190, "已支付,待确认", validity},
                                 {false, 190, "购买完成", validity},
                                 {false, 190, "交易关闭", "套餐时长：24小时"},
                                 {false, 190, "", validity}};
        for (int i = 0; i < rows.size(); ++i) {
            KTMyIndentCell* c = cell(i);
            QVERIFY(c);
            QCOMPARE(qobject_cast<KTMyIndentButtonCell*>(c) != nullptr, rows[i].buttons);
            QCOMPARE(screen->heightForRowAtIndexPath(screen->table(), {i, 0}), rows[i].height);
            QCOMPARE(c->indentStateLabel()->text(), rows[i].state);
            // Whole, on two lines where it needs them.
            QVERIFY2(!c->indentStateLabel()->isTruncated(), qPrintable(rows[i].state));
            QCOMPARE(c->indentTimeLabel()->text(), rows[i].time);
            QCOMPARE(c->tradeTimeLabel()->text(), QString("交易时间：2024-12-30 14:30"));
            QCOMPARE(c->indentNumberLabel()->text(), QStringLiteral("订单号：%1").arg(i + 1));
        }
        // Pinned as numbers, so a change to either tag fails here.
        QCOMPARE(cell(0)->cancelBtn()->tag(), 4501);
        QCOMPARE(cell(0)->payBtn()->tag(), 4502);
    }

    // The stand-in's long package name shows whole in its order, in both kinds of row.
    void aLongPackageNameShowsWhole()
    {
        QJsonArray orders = fixtures::shopOrderList().value("orderList").toArray();
        // A copy: setting its state to 0 leaves the order in section 2 as it was.
        QJsonObject unpaid = orders.at(2).toObject();
        const QString name = unpaid.value("ord_name").toString();
        // Guards the fixture: with a shorter name the truncation checks below would prove little.
        QCOMPARE(name, QStringLiteral("30天无限畅享上网套餐（含夜间加速服务）"));
        unpaid.insert("ord_status", 0);
        orders.append(unpaid);
        open(list(orders));
        // The appended copy lands in section 4 only while the fixture holds four orders; adding or
        // removing one there means changing this number.
        for (int section : {2, 4}) {
            KTMyIndentCell* c = cell(section);
            QVERIFY(c);
            QCOMPARE(c->indentNamer()->text(), name);
            QVERIFY2(!c->indentNamer()->isTruncated(), qPrintable(QString::number(section)));
        }
    }

    void accountLineColours_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("numberOrange");
        QTest::newRow("own") << CommerceEnvironment::kOwnNumber << false;
        QTest::newRow("friend") << fixtures::kShopFriendNumber << true;
        // Three digits where a number has eleven: the line shrinks from 29 characters to 21, so a
        // range with fixed positions would run past its end.
        QTest::newRow("short") << "138" << true;
    }
    void accountLineColours()
    {
        QFETCH(QString, target);
        QFETCH(bool, numberOrange);
        const QString line = QStringLiteral("为%1购买上网套餐   实付:￥%2元").arg(target, "5.5");
        const kit::AttributedText text =
            KTIndentTexts::targetLine(line, target, CommerceEnvironment::kOwnNumber);
        for (const auto& range : text.ranges())
            QVERIFY(range.start >= 0 && range.start + range.length <= text.length());
        // Character 0 is "为", so 1 is the first digit of the number. It is orange when the order
        // is for a number other than the user's own.
        QCOMPARE(text.styleAt(1).color == KTStyle::orange(), numberOrange);
        // With eleven digits the number fills 1 to 11, and the text and three spaces after it run
        // to 20. "实付:" then takes 21 to 23 and "￥" stands at 24, where the orange must begin. In
        // the short line "￥" is at 16 and index 24 does not exist.
        if (target.size() == 11) {
            QCOMPARE(text.styleAt(24).color, std::optional<QColor>(KTStyle::orange()));
            QCOMPARE(text.styleAt(23).color == KTStyle::orange(), false);
        }
    }

    void loading()
    {
        // Nothing to show: the empty text, and a table that takes no touches.
        open(list({}, "0"));
        QVERIFY(screen->table()->isAncestorOf(screen->noMoreIndentLabel()));
        QVERIFY(!screen->table()->userInteractionEnabled());

        // A "count" unlike the list: never past either.
        env->orderServer.on(getlist, Reply::json(list({entry(1, 0), entry(2, 2)}, 5)));
        screen->getData();
        // The number is the total of getlist requests so far. open() caused the first, so each
        // reload waits for one more.
        env->waitFor(env->orderServer, getlist, 2);
        QCOMPARE(screen->orders().count(), 2);
        QVERIFY(screen->table()->userInteractionEnabled());
        // The smaller figure wins: count 5 with two entries gave two rows, and "1" with two
        // entries gives one. The count is read as a number or as a string.
        env->orderServer.on(getlist, Reply::json(list({entry(1, 0), entry(2, 2)}, "1")));
        screen->getData();
        env->waitFor(env->orderServer, getlist, 3);
        QCOMPARE(screen->orders().count(), 1);

        // Another code: its text; the rows stay.
        env->orderServer.on(getlist, Reply::json(QJsonObject{{"Result", -1000}, {"msg", "x"}}));
        screen->getData();
        env->waitFor(env->orderServer, getlist, 4);
        // The notice is the text belonging to code -1000, not the "x" the server sent.
        QCOMPARE(env->notices(), QStringList{"渠道不存在"});
        QCOMPARE(screen->orders().count(), 1);
        // Gives the notice time to go, since the later check expects the log-in message alone in
        // the list.
        env->advance(2);

        // A failed transfer: the toast.
        env->orderServer.on(getlist, Reply::drop());
        screen->getData();
        QTRY_COMPARE(env->toasts(screen->backGround()), QStringList{"网络不太顺畅哦~"});

        // A token no longer valid: its message, then the log-in.
        env->orderServer.on(getlist, Reply::json(QJsonObject{{"Result", "-2"}, {"msg", "请重新登录"}}));
        screen->getData();
        QTRY_COMPARE(env->notices(), QStringList{"请重新登录"});
        // The old token still stands while the message is up; it becomes "0" only once the time
        // below has passed.
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(),
                 QString(CommerceEnvironment::kToken));
        env->advance(1.6);
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(), QString("0"));
    }

    void cancelling_data()
    {
        // Two markers are used in the rows: a null answer makes cancelling() send a body that is
        // not JSON, and the notice "-" means that none may appear.
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("cancelled") << QJsonValue(QJsonObject{{"Result", 0}}) << "成功" << 1;
        // Only a Result of 0 removes the row; after a refusal both orders stay.
        QTest::newRow("refused") << QJsonValue(QJsonObject{{"Result", -4001}}) << "订单已经关闭" << 2;
        // No code to name: a notice with nothing to say is not shown.
        QTest::newRow("no Result") << QJsonValue(QJsonObject{{"msg", "?"}}) << "-" << 2;
        QTest::newRow("not a dictionary") << QJsonValue() << "-" << 2;
    }
    void cancelling()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(QString, notice);
        QFETCH(int, rowsAfter);
        open(list({entry(7, 2), entry(8, 0)}));
        // Kept for the whole test so that the same button is checked before, during and after the
        // request. Section 1 is order 8, the unpaid one.
        kit::Button* cancel = cell(1)->cancelBtn();
        // "暂不取消" gives the button back.
        tap(cancel);
        QVERIFY(!cancel->isEnabled());
        // Index 0 keeps the order and 1 confirms the cancelling. The screen's callback is called
        // directly, with the dialog it opened.
        screen->KTAlertView_withButtonIndex(env->dialog(KTMyIndent::kGiveUpOrderAlertTag), 0);
        QVERIFY(cancel->isEnabled());

        env->orderServer.on(cancelorder, answer.isNull() ? Reply::text("<html/>") : Reply::json(answer));
        tap(cancel);
        // One entry, although the button was tapped twice: the dialog answered above must no
        // longer be listed.
        QCOMPARE(env->dialogs(), (QList<QPair<int, QString>>{{4560, "您确定要取消订单吗?"}}));
        screen->KTAlertView_withButtonIndex(env->dialog(KTMyIndent::kGiveUpOrderAlertTag), 1);
        env->waitFor(env->orderServer, cancelorder);
        // The id must be the order's own 8, not its section 1.
        QCOMPARE(env->orderServer.requests(cancelorder).first().queryValue("ordid"), QString("8"));
        if (notice == "-") {
            QVERIFY(env->notices().isEmpty());
            env->settle();
        } else {
            QCOMPARE(env->notices(), QStringList{notice});
            // While a notice shows, the button stays disabled, which keeps the order from being
            // cancelled again; it returns after the notice's time. With no notice it returns
            // without time being moved on.
            QVERIFY(!cancel->isEnabled());
            env->advance(1.6);
        }
        QVERIFY(cancel->isEnabled());
        QCOMPARE(screen->orders().count(), rowsAfter);
    }

    void cancellingTheLastOrderLeavesAnEmptyTable()
    {
        open(list({entry(8, 0)}));
        tap(cell(0)->cancelBtn());
        screen->KTAlertView_withButtonIndex(env->dialog(KTMyIndent::kGiveUpOrderAlertTag), 1);
        env->waitFor(env->orderServer, cancelorder);
        env->advance(1.6);
        QCOMPARE(screen->orders().count(), 0);
        // Removing the last row is not the same as loading an empty list: loading() finds the
        // empty text in the table, but here it must not be added.
        QVERIFY(!screen->table()->isAncestorOf(screen->noMoreIndentLabel()));
    }

    void payNowGate_data()
    {
        QTest::addColumn<QString>("expires");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QJsonValue>("pass");  // Undefined: no pass asked
        QTest::addColumn<bool>("paid");
        QTest::addColumn<QString>("notice");
        // The gate depends on the seconds left and the channel. At 300 payment goes straight on,
        // and at 299 it does so on channel 45; on 61 a pass is asked for first.
        QTest::newRow("300") << "300"
                             << "61" << QJsonValue(QJsonValue::Undefined) << true << "";
        QTest::newRow("299 on 45") << "299"
                                   << "45" << QJsonValue(QJsonValue::Undefined) << true << "";
        QTest::newRow("299, pass 200") << "299"
                                       << "61" << QJsonValue(QJsonObject{{"status", 200}}) << true << "";
        // 429 lets the payment through just as 200 does, and the status may be a string or a
        // number.
        QTest::newRow("299, pass 429") << "299"
                                       << "61" << QJsonValue(QJsonObject{{"status", "429"}}) << true << "";
        // Another status stops the payment and shows the text under the key "mags".
        QTest::newRow("299, pass 500")
            << "299"
            << "61" << QJsonValue(QJsonObject{{"status", 500}, {"mags", "稍后再试"}}) << false << "稍后再试";
        QTest::newRow("299, pass 422")
            << "299"
            << "61" << QJsonValue(QJsonObject{{"status", "422"}, {"mags", "请登录"}}) << false << "请登录";
    }
    void payNowGate()
    {
        QFETCH(QString, expires);
        QFETCH(QString, channel);
        QFETCH(QJsonValue, pass);
        QFETCH(bool, paid);
        QFETCH(QString, notice);
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        // Set before the tap, because the gate works from these session values.
        session.setChannel_expires(expires);
        session.setChan_id(channel);
        kit::PayWallet::setOutcome(kit::PayWallet::Outcome::Success);
        // The wallet's return URL is dropped here, so no payment result is passed on through it
        // and the test ends with the request sent.
        kit::PayWallet::setOpenUrlHandler(&observer, [](const QUrl&) {});
        if (!pass.isUndefined())
            env->apiServer.on(CommerceEnvironment::api("tempInternet"), Reply::json(pass));
        open(list({entry(8, 0)}));
        kit::Button* pay = cell(0)->payBtn();
        tap(pay);
        if (!pass.isUndefined())
            env->waitFor(env->apiServer, CommerceEnvironment::api("tempInternet"));
        if (paid) {
            // The pay data comes from getstatus, so this request has to come before anything is
            // sent to WeChat.
            env->waitFor(env->orderServer, getstatus);
            QCOMPARE(env->orderServer.requests(getstatus).first().queryValue("ordid"), QString("8"));
            // The pay data went to WeChat, the mode the order server named.
            QTRY_COMPARE(kit::WeChatPay::sentRequests().size(), 1);
            QCOMPARE(kit::WeChatPay::sentRequests().first().prepayId, QString("wx201512010000001001"));
        } else {
            QCOMPARE(env->notices(), QStringList{notice});
            // A refused pass must stop the payment before the order server is asked.
            QVERIFY(env->orderServer.requests(getstatus).isEmpty());
        }
        // Holds for both outcomes: the button must be usable again after a payment was started and
        // after one was refused.
        QVERIFY(pay->isEnabled());
    }

    void twoOrdersPaidInTurnAreCheckedEachForItsOwnId()
    {
        kit::PayWallet::setOutcome(kit::PayWallet::Outcome::Success);
        kit::PayWallet::setOpenUrlHandler(&observer, [](const QUrl&) {});
        // The first state asked of an order carries its pay data; then order 8 is paid and
        // order 9 stays unpaid.
        auto asked = std::make_shared<QStringList>();
        // The server keeps this handler after the test function has ended, so the list of ids is
        // shared by value and not held by reference.
        env->orderServer.on(getstatus, [asked](const RecordedRequest& r) {
            const QString id = r.queryValue("ordid");
            QJsonObject reply = fixtures::shopPayData();
            // The id is added to the list only after this line, so a first request always gets 0.
            // The sequence 9, 9, 8, 8, 9 is answered 0, 1, 0, 0, 1.
            reply.insert("Result", !asked->contains(id) || id == "8" ? 0 : 1);
            reply.insert("paymode", "weixinpay");
            *asked << id;
            return Reply::json(reply);
        });
        open(list({entry(8, 0), entry(9, 0)}));
        // Order 9, in section 1, is paid first, so the order that stays unpaid already has its
        // check when order 8 begins.
        tap(cell(1)->payBtn());
        env->waitFor(env->orderServer, getstatus, 1);
        // The notification carries a result code but no order id, so the dispatch itself has to
        // know which order the answer belongs to.
        kit::NotificationCenter::defaultCenter().post(kKTWecharPay, nullptr, {{kKTWecharPayCodeKey, "0"}});
        env->waitFor(env->orderServer, getstatus, 2);
        tap(cell(0)->payBtn());
        env->waitFor(env->orderServer, getstatus, 3);
        kit::NotificationCenter::defaultCenter().post(kKTWecharPay, nullptr, {{kKTWecharPayCodeKey, "0"}});
        env->waitFor(env->orderServer, getstatus, 4);
        // Starting the second payment must not replace the first one's check.
        QCOMPARE(KTPaymentDispatch::shared().checks().size(), 2);
        // Order 8 is paid ("支付成功", then its expiry); order 9 polls on, asking for itself.
        QTRY_COMPARE(env->notices(), QStringList{"支付成功"});
        // The expiry is requested only after the success notice has had its time.
        env->advance(1.6);
        env->waitFor(env->accountServer, CommerceEnvironment::account("app/wifi/getonlineexpires"));
        QTRY_COMPARE(env->authorisations, 1);
        // Long enough for the next poll of the order still unpaid, which makes the fifth getstatus
        // request.
        env->advance(5);
        env->waitFor(env->orderServer, getstatus, 5);
        QCOMPARE(env->orderServer.requests(getstatus).last().queryValue("ordid"), QString("9"));
        // A check lives until its order is paid: the one for 8 is gone, the one for 9 goes on.
        QVERIFY(KTPaymentDispatch::shared().checkFor("9"));
        QVERIFY(!KTPaymentDispatch::shared().checkFor("8"));
    }

    void aConfirmationAfterTheUserLeft()
    {
        kit::PayWallet::setOutcome(kit::PayWallet::Outcome::Success);
        // As the application's URL entry hands Alipay its answer.
        kit::PayWallet::setOpenUrlHandler(
            &observer, [](const QUrl& url) { kit::Alipay::processPaymentResultUrl(url, {}); });
        // Result 1 means not paid yet, so the dispatch has to keep polling while the user leaves.
        env->orderServer.on(getstatus, Reply::json(QJsonObject{{"Result", 1}, {"paymode", "alipay"}}));
        open(list({entry(8, 0)}));
        // Goes to the dispatch directly, without the button and its gate, since only what follows
        // the payment matters here.
        KTPaymentDispatch::shared().judgePayModeBy(screen, "alipay", fixtures::shopPayData(), "8");
        env->waitFor(env->orderServer, getstatus, 1);
        env->nav->popViewControllerAnimated(false);
        env->advance(1);
        // Waits for the screen to be really deleted, so that the next poll runs without it.
        QTRY_VERIFY(!screen);
        // The order turns paid only now; had it been paid earlier, the confirmation could have
        // arrived while the screen still existed.
        env->orderServer.on(getstatus, Reply::json(QJsonObject{{"Result", 0}}));
        env->advance(5);
        env->waitFor(env->orderServer, getstatus, 2);
        env->waitFor(env->accountServer, CommerceEnvironment::account("app/wifi/getonlineexpires"));
        QTRY_COMPARE(env->authorisations, 1);
        // The expiry is still asked for the right channel although the screen and its rows no
        // longer exist.
        QCOMPARE(env->accountServer.requests().last().queryValue("channel"), QString("61"));
    }
};

KT_TEST(TestKTMyIndent)
#include "tst_KTMyIndent.moc"
