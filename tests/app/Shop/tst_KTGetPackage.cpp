/*
 * Drives the package purchase screen against scripted API, account and order servers and a virtual
 * clock, then reads the result from labels, table rows, notices and request counts. A typical case
 * replaces a server's reply, calls open() to push the screen, triggers an action and waits for the
 * matching request. Replies and session values have to be in place before open(), since the screen
 * asks for its package list and validity when it appears. Later cases follow the account and
 * address choices, the refresh animation, an expired token and a complete WeChat purchase.
 */
#include "AppDelegate.h"
#include "Common/KTAccessNetInfo.h"
#include "Common/KTNavigationController.h"
#include "Common/KTNotificationNames.h"
#include "Shop/KTChangeAddressAlertView.h"
#include "Shop/KTGetPackage.h"
#include "Shop/KTGetPackageCell.h"
#include "Shop/KTMyIndent.h"
#include "Shop/KTPacageHeaderView.h"
#include "Shop/KTPackageRefresh.h"
#include "Shop/KTPayForOrder.h"
#include "Shop/KTWriteOrderHeaderView.h"
#include "kit/core/NotificationCenter.h"
#include "kit/pay/PayWallet.h"
#include "kit/pay/WeChatPay.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TextField.h"
#include "support/CommerceEnvironment.h"
#include "support/TestRegistry.h"
#include "support/fixtures/CommerceFixtures.h"

#include <QJsonDocument>
#include <QTest>
#include <ctime>

using namespace kt::test;

// The members below are shared by the cases, but env is rebuilt for each of them, so replies and
// request counts do not carry over.
class TestKTGetPackage : public QObject {
    Q_OBJECT
    std::unique_ptr<CommerceEnvironment> env;
    // A QPointer, because navigation may delete the screen during a case; it then reads as null,
    // which backPopsOrDismisses() relies on.
    QPointer<KTGetPackage> screen;

    // These paths serve both to script a reply and to look up the requests received, so one
    // constant keeps the two in step.
    const QString packages = CommerceEnvironment::api("getChanFeeset");
    const QString expiry = CommerceEnvironment::account("app/wifi/getonlineexpires");
    const QString checkuser = CommerceEnvironment::account("api/checkuser");
    const QString history = CommerceEnvironment::order("gethistorychannel");

    // Pushes the screen above a plain root controller, so there is something to go back to. By
    // default it returns once the package list and the validity have been asked for and answered,
    // which makes the next request of either kind number 2. Channel "45" sends neither on opening,
    // so waiting there would be in vain.
    void open(bool waitForAnswers = true)
    {
        screen = new KTGetPackage;
        env->showInNavigation(new kit::ViewController);
        env->push(screen);
        if (waitForAnswers && KTAccessNetInfo::shareKTAccessNetInfo().chan_id() != "45") {
            env->waitFor(env->apiServer, packages);
            env->waitFor(env->accountServer, expiry);
        }
    }
    QString validity() { return screen->pacageHeaderView()->internetTime()->text(); }
    QString address() { return screen->pacageHeaderView()->addressLabel()->text(); }
    QString account() { return screen->pacageHeaderView()->phoneNumberLable()->text(); }
    // Asks the screen for its cells directly, so the result does not depend on what the table has
    // drawn. A package becomes "name|old price|price", such as "包|￥2|￥1.5"; a row of another cell
    // type, like the message that nothing needs buying, gives its plain text.
    QStringList rows()
    {
        QStringList texts;
        kit::TableView* table = screen->tableView();
        for (int row = 0; row < screen->numberOfRowsInSection(table, 0); ++row) {
            kit::TableViewCell* cell = screen->cellForRowAtIndexPath(table, {0, row});
            auto* package = qobject_cast<KTGetPackageCell*>(cell);
            texts << (package ? package->leftLable()->text() + "|" + package->middleLable()->text() + "|" +
                                    package->rightLable()->text()
                              : cell->textLabel()->text());
        }
        return texts;
    }
    // Gives null while no dialog is in the window, so callers check the result first.
    kit::AlertView* accountDialog() { return env->window->findChild<kit::AlertView*>(); }
    // Looks below the screen's background view, where the pop-up is placed; null means it has gone
    // or was not opened.
    KTChangeAddressAlertView* popup()
    {
        return screen->backGroundView()->findChild<KTChangeAddressAlertView*>();
    }

private slots:
    // Validity is shown in local time, so the zone is fixed once before the first case, and
    // tzset() makes the C library take it up. Without this, 1735540200 would read 06:30 on a
    // machine set to UTC instead of 14:30.
    void initTestCase()
    {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }
    void init()
    {
        env = std::make_unique<CommerceEnvironment>();
        env->installShopFixtures();
    }
    void cleanup() { env.reset(); }

    // listRequests is both a count and a switch: 1 means the list and the validity are each asked
    // once, 0 means neither is. Channel "45" and type "0" each suffice to stop the requests, and
    // each has its own message row.
    void channelGating_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("listRequests");
        QTest::addColumn<QString>("firstRow");
        QTest::newRow("default") << "45"
                                 << "1" << 0 << "亲,当前购买地址没有可选择的上网套餐~";
        QTest::newRow("another type") << "62"
                                      << "0" << 0 << "免费哦!当前地址无需购买上网套餐哦亲~";
        QTest::newRow("paid") << "61"
                              << "1" << 1 << "1小时上网|￥2|￥1";
    }
    void channelGating()
    {
        QFETCH(QString, channel);
        QFETCH(QString, type);
        QFETCH(int, listRequests);
        QFETCH(QString, firstRow);
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        // Stored before open(), as the screen decides from the session whether to send anything.
        session.setChan_id(channel);
        session.setChannel_type(type);
        // The waiting form of open() exempts channel "45" only, so the row with channel "62" and
        // type "0" would wait for requests that are not sent.
        open(false);
        if (listRequests)
            env->waitFor(env->accountServer, expiry);
        // A count of 0 proves something only after pending work has run, so the environment is
        // settled before counting; a late request would then show up.
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        env->settle();
        QCOMPARE(env->apiServer.requests(packages).size(), listRequests);
        QCOMPARE(env->accountServer.requests(expiry).size(), listRequests);
        QCOMPARE(rows().first(), firstRow);
        QCOMPARE(account(), QString(CommerceEnvironment::kOwnNumber));
        QCOMPARE(address(), listRequests ? QString(fixtures::kShopChannelName) : QString("OlvanoWiFi"));
        if (!listRequests)
            QCOMPARE(validity(), QString("尚未购买上网套餐"));
        // A later appearance asks only the validity again.
        env->push(new kit::ViewController);
        // Covering the screen and uncovering it makes it appear a second time. On the paid channel
        // the validity count goes from 1 to 2 while the list stays at 1; on the others both stay
        // at 0.
        env->nav->popViewControllerAnimated(false);
        env->advance(0.5);
        if (listRequests)
            env->waitFor(env->accountServer, expiry, 2);
        QCOMPARE(env->apiServer.requests(packages).size(), listRequests);
        QCOMPARE(env->accountServer.requests(expiry).size(), 2 * listRequests);
    }

    // In the notice column "-" means that no notice is expected. The address column holds the
    // label after the answer: the fixed default name stays unless an answer with status 200
    // arrives.
    void packageListAnswers_data()
    {
        QTest::addColumn<QString>("answer");  // JSON, "html" or "drop"
        QTest::addColumn<QString>("addressNow");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("rowsAfter");
        const QString freeRow = "免费哦!当前地址无需购买上网套餐哦亲~";
        // One price comes as a number and the other as a string; both have to end up as text in
        // the row.
        QTest::newRow("rows")
            << R"({"status":200,"objlist":{"chan_name":"A","datalist":[{"name":"包","oprice":2,"dprice":"1.5"}]}})"
            << "A"
            << "-" << QStringList{"包|￥2|￥1.5"};
        // An empty list and a missing one differ: with an empty datalist the table has no rows,
        // while without the key it keeps the row saying that nothing needs buying.
        QTest::newRow("empty list") << R"({"status":200,"objlist":{"chan_name":"A","datalist":[]}})"
                                    << "A"
                                    << "-" << QStringList{};
        QTest::newRow("no datalist") << R"({"status":200,"objlist":{"chan_name":"A"}})"
                                     << "A"
                                     << "-" << QStringList{freeRow};
        // An accepted answer replaces the address even when it carries no name, and the label then
        // reads "(null)".
        QTest::newRow("no chan_name") << R"({"status":200,"objlist":{"datalist":[]}})"
                                      << "(null)"
                                      << "-" << QStringList{};
        // Here the server's own text in mags is the notice, and the session's token becomes "0",
        // which is checked at the end of packageListAnswers().
        QTest::newRow("-2") << R"({"status":400,"Result":"-2","mags":"重新登录"})"
                            << "OlvanoWiFi"
                            << "重新登录" << QStringList{freeRow};
        // The notice comes from the screen's own text for status 404; the "x" sent in mags is not
        // shown.
        QTest::newRow("status in the table") << R"({"status":404,"mags":"x"})"
                                             << "OlvanoWiFi"
                                             << "没有找到该套餐" << QStringList{freeRow};
        // The table has no text for it: a notice with nothing to say is not shown.
        QTest::newRow("status outside") << R"({"status":409,"mags":"x"})"
                                        << "OlvanoWiFi"
                                        << "-" << QStringList{freeRow};
        QTest::newRow("not a dictionary") << "html"
                                          << "OlvanoWiFi"
                                          << "-" << QStringList{freeRow};
        QTest::newRow("failure") << "drop"
                                 << "OlvanoWiFi"
                                 << "-" << QStringList{freeRow};
    }
    void packageListAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, addressNow);
        QFETCH(QString, notice);
        QFETCH(QStringList, rowsAfter);
        if (answer == "drop")
            env->apiServer.on(packages, Reply::drop());
        else if (answer == "html")
            env->apiServer.on(packages, Reply::text("<html/>"));
        else
            env->apiServer.on(packages, Reply::json(QJsonDocument::fromJson(answer.toUtf8()).object()));
        open();
        // A dropped transfer gives a toast on the background view, not a notice, and it may turn
        // up after open() returns, hence the retrying comparison.
        if (answer == "drop")
            QTRY_COMPARE(env->toasts(screen->backGroundView()), QStringList{"网络不太顺畅哦~"});
        QCOMPARE(address(), addressNow);
        QCOMPARE(env->notices(), notice == "-" ? QStringList() : QStringList{notice});
        // The rows are read after the clock has moved on, so they are the ones that remain once
        // the notice has had its time.
        env->advance(1.6);
        QCOMPARE(rows(), rowsAfter);
        // A failed transfer names no address.
        QCOMPARE(screen->currentAddress(), answer == "drop" ? QString() : addressNow);
        if (answer.contains("-2"))
            QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(), QString("0"));
    }

    // validityAnswers() sets the clock to 1700000000, which makes 1735540200 lie ahead and
    // 1600000000 behind.
    void validityAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");
        // 2024-12-30 14:30 in Shanghai: the calendar year, whatever the week says, and the
        // time, which tells when a package of an hour ends.
        QTest::newRow("future") << R"({"Result":0,"online_expires":1735540200})"
                                << "2024-12-30 14:30";
        // A missing Result counts as success, just like 0.
        QTest::newRow("no Result") << R"({"online_expires":1735540200})"
                                   << "2024-12-30 14:30";
        QTest::newRow("past") << R"({"Result":0,"online_expires":1600000000})"
                              << "尚未购买上网套餐";
        QTest::newRow("0") << R"({"Result":0,"online_expires":0})"
                           << "尚未购买上网套餐";
        // The time lies ahead here, yet the refusal decides: Result is looked at before
        // online_expires can count.
        QTest::newRow("refused") << R"({"Result":-1,"online_expires":1735540200})"
                                 << "尚未购买上网套餐";
        // A failed transfer leaves the dash, since nothing is known; the text for no package is
        // kept for answers that did arrive.
        QTest::newRow("failure") << "drop"
                                 << "  —— ";
    }
    void validityAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        // advance() takes a difference, so the current time is subtracted to land on exactly
        // 1700000000. It runs before open(), because the answer is compared with the clock as it
        // comes in.
        env->clock.advance(1'700'000'000 - env->clock.now());
        if (answer == "drop")
            env->accountServer.on(expiry, Reply::drop());
        else
            env->accountServer.on(expiry, Reply::json(QJsonDocument::fromJson(answer.toUtf8()).object()));
        open();
        QTRY_COMPARE(validity(), shown);
    }

    // Choosing channel "45" as the order address does fetch its package list, unlike opening with
    // it as the session's channel. The validity is not asked, so its count stays at the 1 from
    // opening and the label falls back to the dash.
    void validityOnTheDefaultOrderChannel()
    {
        open();
        screen->changeAddressWithChannelDictionary({{"channel_name", "默认"}, {"channel", "45"}}, 1);
        env->waitFor(env->apiServer, packages, 2);
        QCOMPARE(validity(), QString("  —— "));
        QCOMPARE(env->accountServer.requests(expiry).size(), 1);
    }

    void theAccountField()
    {
        open();
        screen->onClickChangeAccount();
        kit::AlertView* dialog = accountDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->tag(), KTGetPackage::kAccountAlertTag);
        QCOMPARE(dialog->title(), QString("请输入对方的手机号"));
        kit::TextField* field = dialog->textFieldAtIndex(0);
        QCOMPARE(field->text(), QString(CommerceEnvironment::kOwnNumber));
        // Typing or pasting past 11 characters keeps the first 11; a pair is never split.
        QTest::keyClick(field->editor(), Qt::Key_5);
        QCOMPARE(field->text(), QString(CommerceEnvironment::kOwnNumber));
        field->editor()->selectAll();
        // Ten digits and an emoji are 12 UTF-16 units, the emoji taking two. A cut at 11 would
        // leave half of it, so the whole emoji is dropped and 10 digits remain, which also sets up
        // the wrong length for the next step.
        field->editor()->insert(QString("1390000000") + QString::fromUtf8("😀"));
        QCOMPARE(field->text(), QString("1390000000"));
        // 10 digits: the notice 0.2 s after the dialog closed.
        dialog->pressButtonAtIndex(1);
        // Two steps close in on the delay: at 0.1 s there must be no notice yet, at 0.25 s it must
        // be there.
        env->clock.advance(0.1);
        QVERIFY(env->notices().isEmpty());
        env->clock.advance(0.15);
        QCOMPARE(env->notices(), QStringList{"手机号码位数不正确"});
        // The length is checked on the device, so a number that is too short does not reach the
        // account server.
        QVERIFY(env->accountServer.requests(checkuser).isEmpty());
    }

    // As on a phone, the dialog moves up above the keyboard its field brings up, and
    // comes back to the middle when the keyboard goes.
    void theAccountDialogSitsAboveTheKeyboard()
    {
        open();
        screen->onClickChangeAccount();
        kit::AlertView* dialog = accountDialog();
        QVERIFY(dialog && kit::Keyboard::shared().isVisible());
        // Gives a widget's lower edge in window coordinates, the same system as the keyboard
        // frame, so the two can be compared. A larger value is lower on the screen.
        const auto bottomOf = [this](const QWidget* w) {
            return w->mapTo(env->window.get(), QPoint(0, w->height())).y();
        };
        QList<kit::Button*> buttons;
        for (kit::Button* b : dialog->findChildren<kit::Button*>())
            if (b->currentTitle() == "取消" || b->currentTitle() == "确定")
                buttons << b;
        // Makes sure both buttons were found by their titles; with an empty list the loop below
        // would pass without checking anything.
        QCOMPARE(buttons.size(), 2);
        const double keyboardTop = kit::Keyboard::shared().frameInWindow(env->window.get()).top();
        for (const kit::Button* b : buttons)
            QVERIFY2(bottomOf(b) <= keyboardTop, qPrintable(QString::number(bottomOf(b))));

        const int raised = bottomOf(buttons.first());
        // Giving up the focus sends the keyboard away. The button must then sit lower than the
        // position kept in raised, but still inside the window.
        dialog->textFieldAtIndex(0)->resignFirstResponder();
        QVERIFY(bottomOf(buttons.first()) > raised);
        QVERIFY(bottomOf(buttons.first()) <= env->window->height());
    }

    // Only the friend's number replaces the account. A friend's validity is shown as secret, while
    // the refused and the own number leave the own account with its date.
    void accountChecks_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("accountAfter");
        QTest::addColumn<QString>("validityAfter");
        QTest::newRow("friend") << fixtures::kShopFriendNumber << "" << fixtures::kShopFriendNumber << "保密";
        QTest::newRow("refused") << fixtures::kShopUnknownNumber << "手机号码未注册"
                                 << CommerceEnvironment::kOwnNumber << "2027-01-15 16:00";
        QTest::newRow("own") << CommerceEnvironment::kOwnNumber << "当前登录账号"
                             << CommerceEnvironment::kOwnNumber << "2027-01-15 16:00";
    }
    void accountChecks()
    {
        QFETCH(QString, number);
        QFETCH(QString, notice);
        QFETCH(QString, accountAfter);
        QFETCH(QString, validityAfter);
        open();
        // Enters after the dialog, with the number as if it had been confirmed, so the 0.2 s delay
        // and the field's limit play no part here.
        screen->dealWithMobileNumber(number);
        env->waitFor(env->accountServer, checkuser);
        QCOMPARE(env->accountServer.requests(checkuser).first().queryValue("username"), number);
        QCOMPARE(env->notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        env->advance(1.6);
        // The own number makes the screen ask for the validity again, as request 2. Waiting for it
        // ensures that the label is read after the new answer.
        if (notice == "当前登录账号")
            env->waitFor(env->accountServer, expiry, 2);
        QCOMPARE(account(), accountAfter);
        QCOMPARE(validity(), validityAfter);
        // The list stays; the next buy carries the account.
        QCOMPARE(rows().size(), 3);
        // Buys the third row, whose package has fid "103". The form must receive the account that
        // the check left behind, together with the agency and name of the current channel.
        screen->onClickBuyBackage(
            qobject_cast<KTGetPackageCell*>(screen->cellForRowAtIndexPath(screen->tableView(), {0, 2}))
                ->buyButton());
        env->advance(0.5);
        auto* form = qobject_cast<KTPayForOrder*>(env->nav->topViewController());
        QVERIFY(form);
        env->waitFor(env->apiServer, CommerceEnvironment::api("getFeesetInfo"));
        QCOMPARE(form->accountNumber(), accountAfter);
        QCOMPARE(env->apiServer.requests(CommerceEnvironment::api("getFeesetInfo")).first().queryValue("fid"),
                 QString("103"));
        QCOMPARE(form->chan_userid(), QString(fixtures::kShopAgency));
        QCOMPARE(form->channelName(), QString(fixtures::kShopChannelName));
        // A later appearance keeps a friend's validity secret.
        env->nav->popViewControllerAnimated(false);
        // Going back makes the package screen appear again, which asks for the own validity on a
        // paid channel. With a friend's account that must not replace the secret text.
        env->advance(0.5);
        QCOMPARE(validity(), validityAfter);
    }

    // Without an answer the number counts as unconfirmed, so the own account stays in place.
    void aFailedCheckShowsTheToast()
    {
        env->accountServer.on(checkuser, Reply::drop());
        open();
        screen->dealWithMobileNumber(fixtures::kShopFriendNumber);
        QTRY_COMPARE(env->toasts(screen->backGroundView()), QStringList{"网络不太顺畅哦~"});
        QCOMPARE(account(), QString(CommerceEnvironment::kOwnNumber));
    }

    void addressChoices()
    {
        open();
        screen->onClickChangeAddress();
        env->waitFor(env->orderServer, history);
        KTChangeAddressAlertView* pop = popup();
        QVERIFY(pop);
        // Section 0 holds the located address and section 1 the earlier ones. The section is
        // handed on with the choice, and the screen uses it to tell whether the session's channel
        // or the chosen one applies.
        QCOMPARE(pop->numberOfSectionsInTableView(pop->table()), 2);
        QCOMPARE(pop->numberOfRowsInSection(pop->table(), 1), 2);
        QCOMPARE(pop->cellForRowAtIndexPath(pop->table(), {0, 0})->textLabel()->text(),
                 QString(fixtures::kShopChannelName));
        // An earlier address with the own number: its packages and its validity.
        pop->didSelectRowAtIndexPath(pop->table(), {1, 1});
        // The number given to waitFor() is the running total for the path: opening made request 1,
        // this choice makes 2 and the located address below makes 3.
        env->waitFor(env->apiServer, packages, 2);
        QCOMPARE(env->apiServer.requests(packages).last().queryValue("chan"), QString("63"));
        env->waitFor(env->accountServer, expiry, 2);
        QCOMPARE(env->accountServer.requests(expiry).last().queryValue("channel"), QString("63"));
        QCOMPARE(screen->orderChannelID(), QString("63"));
        // The pop-up takes a moment to leave after the choice, so its absence is retried instead
        // of checked once.
        QTRY_VERIFY(!popup());
        // The located address: back to the session's channel.
        screen->changeAddressWithChannelDictionary({{"channel_name", fixtures::kShopChannelName}}, 0);
        // Section 0 comes without a channel in its dictionary, so the order channel has to return
        // from "63" to the session's "61".
        env->waitFor(env->apiServer, packages, 3);
        QCOMPARE(screen->orderChannelID(), QString("61"));
        // A blank name changes nothing but the label.
        screen->changeAddressWithChannelDictionary({{"channel_name", " "}, {"channel", "99"}}, 1);
        QCOMPARE(screen->orderChannelID(), QString("61"));
        // With a friend's number: the validity stays secret, the list follows the address.
        screen->dealWithMobileNumber(fixtures::kShopFriendNumber);
        env->waitFor(env->accountServer, checkuser);
        // Taken after the friend's number was accepted, so the comparison at the end covers the
        // address change alone.
        const int expiries = env->accountServer.requests(expiry).size();
        screen->changeAddressWithChannelDictionary({{"channel_name", "图书馆"}, {"channel", "62"}}, 1);
        env->waitFor(env->apiServer, packages, 4);
        QCOMPARE(validity(), QString("保密"));
        QCOMPARE(env->accountServer.requests(expiry).size(), expiries);
    }

    // The first entry of data is the located name; an optional second one holds the history with
    // its count and list. The count may be a string or a number and limits the rows without
    // exceeding the list: "0" with two entries gives 0 rows, 5 with two gives 2. Without the
    // second entry there is one section.
    void addressPopUpRows_data()
    {
        QTest::addColumn<QJsonArray>("data");
        QTest::addColumn<QList<int>>("rowsPerSection");
        QTest::addColumn<QString>("locatedShown");
        const QJsonArray two = {QJsonObject{{"channel", "62"}, {"channel_name", "图书馆"}},
                                QJsonObject{{"channel", "63"}, {"channel_name", "咖啡馆"}}};
        QTest::newRow("located only") << QJsonArray{"南门"} << QList<int>{1} << "南门";
        QTest::newRow("blank located") << QJsonArray{" "} << QList<int>{1} << "OlvanoWiFi";
        QTest::newRow("count 0") << QJsonArray{"南门", QJsonObject{{"count", "0"}, {"channelList", two}}}
                                 << QList<int>{1, 0} << "南门";
        QTest::newRow("count past the list")
            << QJsonArray{"南门", QJsonObject{{"count", 5}, {"channelList", two}}} << QList<int>{1, 2}
            << "南门";
    }
    void addressPopUpRows()
    {
        QFETCH(QJsonArray, data);
        QFETCH(QList<int>, rowsPerSection);
        QFETCH(QString, locatedShown);
        // Records what the pop-up reports, both dictionary and section, so the choice can be
        // checked without the package screen. It is declared before the container and so outlives
        // it.
        struct Chooser : KTChangeAddressAlertViewDelegate {
            QList<QPair<QJsonObject, qint64>> chosen;
            void changeAddressWithChannelDictionary(const QJsonObject& c, qint64 s) override
            {
                chosen.append({c, s});
            }
        } chooser;
        auto* pop = new KTChangeAddressAlertView(QRectF(0, 0, 320, 504), "更换购买地址");
        pop->setDelegate(&chooser);
        pop->setDataAry(data);
        kit::View container(QRectF(0, 0, 320, 504));
        pop->show(&container, data.size() == 1 ? 2 : 1);
        QCOMPARE(pop->numberOfSectionsInTableView(pop->table()), rowsPerSection.size());
        for (int s = 0; s < rowsPerSection.size(); ++s)
            QCOMPARE(pop->numberOfRowsInSection(pop->table(), s), rowsPerSection[s]);
        QCOMPARE(pop->cellForRowAtIndexPath(pop->table(), {0, 0})->textLabel()->text(), locatedShown);
        pop->didSelectRowAtIndexPath(pop->table(), {0, 0});
        QCOMPARE(chooser.chosen.size(), 1);
        // The choice carries the located name as it was given, without a channel. For the blank
        // name that is " ", although the row displays the default name.
        QCOMPARE(chooser.chosen.first().first, (QJsonObject{{"channel_name", data.at(0)}}));
        QCOMPARE(chooser.chosen.first().second, 0);
    }

    // A count of "0" leaves the history out altogether, so the pop-up gets an array with just the
    // located name instead of an empty second section.
    void aHistoryWithoutEntriesOpensTheCompactPopUp()
    {
        env->orderServer.on(history, Reply::json(QJsonObject{{"Result", 0}, {"count", "0"}}));
        open();
        screen->onClickChangeAddress();
        env->waitFor(env->orderServer, history);
        QVERIFY(popup());
        QCOMPARE(popup()->dataAry(), QJsonArray{fixtures::kShopChannelName});
        QCOMPARE(popup()->backView()->frame().height(), 80 + 60.0);
        screen->onClickCancel();
        QTRY_VERIFY(!popup());
        // A refusal shows its message; no pop-up.
        env->orderServer.on(history, Reply::json(QJsonObject{{"Result", -1}, {"msg", "缺少参数"}}));
        screen->onClickChangeAddress();
        env->waitFor(env->orderServer, history, 2);
        QCOMPARE(env->notices(), QStringList{"缺少参数"});
        // The pop-up object may still exist, but it must not be visible.
        QVERIFY(!popup() || !popup()->isVisible());
    }

    void refreshAnimation()
    {
        env->accountServer.on(expiry,
                              Reply::json(QJsonObject{{"Result", 0}, {"online_expires", 1735540200}}));
        open();
        KTPackageRefresh* refresh = screen->refresh();
        // The answer comes at once; the animation still runs its 1.8 s.
        screen->updateInternetTime();
        // Opening made request 1, so this is the tap's own. Its answer is already in when the
        // animation is checked, which shows that success does not cut the animation short.
        env->waitFor(env->accountServer, expiry, 2);
        QVERIFY(refresh->isRunning());
        // Steps to either side of the end: still running at 1.7 s, stopped at 1.8 s.
        env->clock.advance(1.7);
        QVERIFY(refresh->isRunning());
        env->clock.advance(0.1);
        QVERIFY(!refresh->isRunning());

        // A failure ends it at once; a second tap is ended by the first tap's stop.
        env->accountServer.on(expiry, Reply::drop());
        screen->updateInternetTime();
        QTRY_VERIFY(!refresh->isRunning());
        QCOMPARE(validity(), QString("  —— "));
        // The failed tap ended its animation, but its stop at 1.8 s is still due. The next tap
        // comes 1.0 s later, so 0.8 s after that the old stop ends the new animation early.
        env->clock.advance(1.0);
        // Holding the reply keeps the second tap unanswered, so neither success nor failure can be
        // what stops the animation.
        env->accountServer.on(expiry, Reply::hold());
        screen->updateInternetTime();
        QVERIFY(refresh->isRunning());
        env->clock.advance(0.8);
        QVERIFY(!refresh->isRunning());
        // Lets the held answer go before the next part, which counts the requests on the same
        // path.
        env->accountServer.release();

        // A friend's secret validity: 1.8 s of animation and no request.
        screen->dealWithMobileNumber(fixtures::kShopFriendNumber);
        env->waitFor(env->accountServer, checkuser);
        const int asked = env->accountServer.requests(expiry).size();
        screen->updateInternetTime();
        env->clock.advance(1.8);
        QVERIFY(!refresh->isRunning());
        // Settles first, so that a request still on its way would be counted and break the
        // comparison.
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(env->accountServer.requests(expiry).size(), asked);
    }

    void backPopsOrDismisses()
    {
        open();
        screen->onClickLeftButtonItem();
        env->advance(0.5);
        // The pointer is null once the pop has finished, which shows that the screen was destroyed
        // and not merely taken off the stack.
        QVERIFY(!screen);

        auto* presented = new KTGetPackage;
        // This origin makes the back button dismiss. The screen is the root of its own navigation
        // stack here, so a pop would have nothing to return to.
        presented->setComeFrom("AlertView");
        QPointer<kit::NavigationController> stack = new KTNavigationController(presented);
        env->nav->presentViewController(stack, false);
        env->advance(0.5);
        presented->onClickLeftButtonItem();
        env->advance(1);
        QVERIFY(!env->nav->presentedViewController());
    }

    void anExpiredTokenOnThePresentedScreenBringsTheLogIn()
    {
        env->apiServer.on(packages,
                          Reply::json(QJsonObject{{"status", 400}, {"Result", "-2"}, {"mags", "过期"}}));
        // Does not use open(), which would push the screen; the presented form needs its own
        // navigation controller above the base one.
        env->showInNavigation(new kit::ViewController);
        auto* presented = new KTGetPackage;
        presented->setComeFrom("AlertView");
        env->nav->presentViewController(new KTNavigationController(presented), false);
        env->waitFor(env->apiServer, packages);
        QCOMPARE(env->notices(), QStringList{"过期"});
        env->advance(1.6);
        kit::ViewController* top = env->nav->presentedViewController();
        // The log-in has to appear on top of the presented stack, not in its place, so two levels
        // of presentation are checked after the notice's time has passed.
        QVERIFY(top && top->presentedViewController());
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(), QString("0"));
    }

    void anExpiredTokenAfterTheScreenClosed()
    {
        // Holds the refusal back, so that the screen can be closed while its request is under way.
        env->apiServer.on(packages, Reply::hold(Reply::json(QJsonObject{{"status", 400}, {"Result", "-2"}})));
        env->showInNavigation(new kit::ViewController);
        QPointer<KTGetPackage> presented = new KTGetPackage;
        presented->setComeFrom("AlertView");
        env->nav->presentViewController(new KTNavigationController(presented), false);
        // The request must have reached the server before the screen closes; otherwise there would
        // be no answer to arrive late.
        QTRY_COMPARE(env->apiServer.heldCount(), 1);
        presented->onClickLeftButtonItem();
        env->advance(1);
        // The screen has to be destroyed before the release, so that the answer finds it gone.
        // Even then the token must become "0" and a controller must be presented on the base
        // stack.
        QTRY_VERIFY(!presented);
        env->apiServer.release();
        QTRY_COMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(), QString("0"));
        env->advance(1);
        QVERIFY(env->nav->presentedViewController());
    }

    // From the package screen through a WeChat payment that comes back by the application's
    // URL entry, to the confirmation and the form popped.
    void aPurchaseRoad()
    {
        // The delegate receives the URL that WeChat returns with. It is a local object, so the
        // shared application is given nullptr again at the end, before the delegate goes out of
        // scope.
        AppDelegate delegate;
        kit::Application::sharedApplication().setDelegate(&delegate);
        // Chosen before the payment starts, as the wallet answers the request with this outcome.
        kit::PayWallet::setOutcome(kit::PayWallet::Outcome::Success);
        open();
        auto* cell =
            qobject_cast<KTGetPackageCell*>(screen->cellForRowAtIndexPath(screen->tableView(), {0, 1}));
        cell->buyButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        env->advance(0.5);
        auto* form = qobject_cast<KTPayForOrder*>(env->nav->topViewController());
        QVERIFY(form);
        env->waitFor(env->apiServer, CommerceEnvironment::api("getFeesetInfo"));
        // The payment method is picked first, because the footer button places the order with
        // whatever is selected at that moment.
        form->headerView()->weChatPayBtn()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        form->footerButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        env->waitFor(env->orderServer, CommerceEnvironment::order("addorder"));
        // One order must lead to exactly one payment request.
        QCOMPARE(kit::WeChatPay::sentRequests().size(), 1);
        // WeChat's answer comes back as a URL; the order is checked, then confirmed.
        env->waitFor(env->orderServer, CommerceEnvironment::order("getstatus"));
        QTRY_COMPARE(env->notices(), QStringList{"支付成功"});
        env->advance(1.6);
        // Validity request 1 came from opening and 2 follows the confirmed payment; request 3
        // further down belongs to the package screen appearing again after the form has been
        // popped.
        env->waitFor(env->accountServer, expiry, 2);
        QTRY_COMPARE(env->authorisations, 1);
        env->advance(0.5);
        // Compares with the original screen, so the form must have been popped and not covered by
        // a new package screen.
        QCOMPARE(env->nav->topViewController(), screen.data());
        // Back on the package screen the validity is asked again.
        env->waitFor(env->accountServer, expiry, 3);
        QCOMPARE(validity(), QString("2027-01-15 16:00"));
        kit::Application::sharedApplication().setDelegate(nullptr);
    }
};

KT_TEST(TestKTGetPackage)
#include "tst_KTGetPackage.moc"
