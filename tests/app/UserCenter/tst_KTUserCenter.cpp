/*
 * Checks the user centre's home screen and the calculations behind it: which rows show, what they
 * open, the financing address, the age badge and the line telling how long online access is valid.
 * Tests that need the screen put values in the shared session or the user defaults first and then
 * call `open`, since the screen is built and its expiry request sent from them.
 * `financingAddress`, `age` and `expiresLine` call KTUserCenterInfo directly and need no screen.
 * Taps go through the table's selection callback and move the test clock, after which the top
 * controller shows where the tap led.
 */
#include "Common/KTAccessNetInfo.h"
#include "Common/KTNetworkFailer.h"
#include "Common/KTNotificationNames.h"
#include "Common/KTStyle.h"
#include "Common/SZKestrum.h"
#include "External/KTWebViewControl/KTWebViewController.h"
#include "Profile/KTUserInfo.h"
#include "UserCenter/KTUserCenter.h"
#include "UserCenter/KTUserCenterInfo.h"
#include "UserCentreEnvironment.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Settings.h"
#include "kit/core/UserDefaults.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenFactory.h"
#include "kit/ui/TableViewCell.h"
#include "support/TestContrast.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QTest>
#include <QUrlQuery>
#include <cmath>
#include <ctime>

using namespace kt::test;

class TestKTUserCenter : public QObject {
    Q_OBJECT
    std::unique_ptr<UserCentreEnvironment> env;
    // The navigation controller holds the screen; this pointer only watches it and turns null if
    // it is destroyed.
    QPointer<KTUserCenter> screen;
    const QString onlineExpires = CommerceEnvironment::account("app/wifi/getonlineexpires");

    // One session object serves the screen and the test, so a value set here is what the screen
    // reads.
    KTAccessNetInfo& session() { return KTAccessNetInfo::shareKTAccessNetInfo(); }

    // Here the screen is the root of the stack, so popping to the root always comes back to it.
    void open()
    {
        screen = new KTUserCenter;
        env->showInNavigation(screen);
    }
    // Section and row refer to the table as it is shown, which matters when the package key
    // changes after `open`.
    void tapRow(int section, int row)
    {
        screen->didSelectRowAtIndexPath(screen->userTable(), {section, row});
        env->advance(0.5);
    }
    // Flattens the table into one list with a "|" before each section. Counting the bars gives the
    // number of sections, and a row that moves to another section changes the list even if the
    // order of titles stays the same.
    QStringList rowTitles()
    {
        QStringList titles;
        for (const auto& section : screen->shownRows()) {
            titles << "|";
            for (const auto& row : section)
                titles << row.cellText;
        }
        return titles;
    }
    // The validity line after an expiry answer.
    void answerExpiry(const Reply& reply)
    {
        // The request goes out as the screen opens, so its answer must be in place first.
        env->accountServer.on(onlineExpires, reply);
        open();
        env->waitFor(env->accountServer, onlineExpires);
    }

private slots:
    void initTestCase()
    {
        // The expiry texts below are Shanghai times, eight hours ahead of UTC; in another zone
        // both hours and dates would differ.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }
    void init() { env = std::make_unique<UserCentreEnvironment>(); }
    void cleanup() { env.reset(); }

    void rowTable_data()
    {
        QTest::addColumn<QJsonValue>("showPackage");
        QTest::addColumn<QStringList>("titles");
        const QStringList two = {"|", "我的热聊", "我的收藏", "我的话题", "|", "设置", "帮助"};
        // A key that was never stored must give the same two sections as a stored "0". Only "1"
        // adds the package section, which goes between the other two.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << two;
        QTest::newRow("0") << QJsonValue("0") << two;
        QTest::newRow("1")
            << QJsonValue("1")
            << QStringList{
                   "|", "我的热聊", "我的收藏", "我的话题", "|", "上网套餐", KTUserCenterInfo::kFinancingName,
                   "|", "设置",     "帮助"};
    }
    void rowTable()
    {
        QFETCH(QJsonValue, showPackage);
        QFETCH(QStringList, titles);
        // Undefined stands for a key that is not there, so nothing is written in that case.
        if (!showPackage.isUndefined())
            kit::UserDefaults::standard().set(showPackage, KTUserCenterInfo::kRecordShowPackage);
        open();
        QCOMPARE(rowTitles(), titles);
        QCOMPARE(screen->numberOfSectionsInTableView(screen->userTable()), titles.count("|"));
    }

    void rowsOpenTheirScreens()
    {
        kit::UserDefaults::standard().set("1", KTUserCenterInfo::kRecordShowPackage);
        open();
        // The financing row, (1, 1), is left out because what it opens depends on the session and
        // the network; `financingGate` covers it.
        const QList<QPair<kit::IndexPath, QString>> rows = {
            {{0, 0}, "KTUserReleaseMessage"},    {{0, 1}, "KTMyCollection"},
            {{0, 2}, "KTMyTopicViewController"}, {{1, 0}, "KTGetPackage"},
            {{2, 0}, "KTSettingViewController"}, {{2, 1}, "KTUserCenterHelp"}};
        // A stub takes the place of the settings screen, as only the opening by name is tested
        // here. It is registered with the factory, not with this test's environment, so it is
        // taken out again at the end.
        kit::ScreenFactory::registerStub("KTSettingViewController");
        for (const auto& [path, name] : rows) {
            tapRow(path.section, path.row);
            QVERIFY2(env->waitForTop(name), qPrintable(name));
            QVERIFY(env->top()->hidesBottomBarWhenPushed());
            // Going back to the root each time makes the next tap start from the home screen with
            // its own rows.
            env->nav->popToRootViewControllerAnimated(false);
            env->advance(0.5);
        }
        kit::ScreenFactory::unregisterClass("KTSettingViewController");
    }

    void aTapOpensTheRowShownAfterTheKeyChanged()
    {
        open();
        kit::ScreenFactory::registerStub("KTSettingViewController");
        // The key turns on while the table still shows two sections: row (1, 0) is "设置".
        kit::UserDefaults::standard().set("1", KTUserCenterInfo::kRecordShowPackage);
        // In the new layout (1, 0) would be "上网套餐", but the user still sees "设置" there. The tap
        // has to follow the rows on show, not a fresh reading of the key.
        tapRow(1, 0);
        QVERIFY(env->waitForTop("KTSettingViewController"));
        kit::ScreenFactory::unregisterClass("KTSettingViewController");
        // Back on the home, the layout follows the key.
        env->nav->popToRootViewControllerAnimated(false);
        env->advance(0.5);
        // The third section appears only on coming back, so the rows do not shift under the user's
        // finger before that.
        QCOMPARE(screen->numberOfSectionsInTableView(screen->userTable()), 3);
    }

    void financingRowLooks()
    {
        kit::UserDefaults::standard().set("1", KTUserCenterInfo::kRecordShowPackage);
        open();
        kit::TableViewCell* cell = screen->cellForRowAtIndexPath(screen->userTable(), {1, 1});
        const kit::AttributedText& title = cell->textLabel()->attributedText();
        QCOMPARE(title.text(), QString(KTUserCenterInfo::kFinancingName));
        // Positions count from 0. The first four characters have no colour of their own and keep
        // the label's; the blue begins at position 4 and still holds at 10.
        QCOMPARE(title.styleAt(3).color, std::nullopt);
        QCOMPARE(title.styleAt(4).color, std::optional<QColor>(KTStyle::blue()));
        QCOMPARE(title.styleAt(10).color, std::optional<QColor>(KTStyle::blue()));
        QCOMPARE(cell->reuseIdentifier(), QString("identifier"));
    }

    void financingGate_data()
    {
        QTest::addColumn<QString>("expires");
        QTest::addColumn<QString>("chan");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("opens");
        // Being reachable is needed in every case. Beyond that, either time left or the default
        // channel, 45, is enough to open the page.
        QTest::newRow("time left") << "3600"
                                   << "61" << true << true;
        QTest::newRow("default channel") << "0"
                                         << "45" << true << true;
        // With no time left and a channel other than 45, the failure page comes up although the
        // network can be reached.
        QTest::newRow("no time") << "0"
                                 << "12" << true << false;
        QTest::newRow("unreachable") << "3600"
                                     << "61" << false << false;
    }
    void financingGate()
    {
        QFETCH(QString, expires);
        QFETCH(QString, chan);
        QFETCH(bool, reachable);
        QFETCH(bool, opens);
        kit::UserDefaults::standard().set("1", KTUserCenterInfo::kRecordShowPackage);
        session().setChannel_expires(expires);
        session().setChan_id(chan);
        kit::Reachability::shared().setFake(reachable);
        open();
        // Opening the screen may already have sent log requests. They are dropped so that only
        // those caused by the tap are counted.
        env->apiServer.clearRequests();
        tapRow(1, 1);
        // Both outcomes push something: a refused tap leads to the failure page and never leaves
        // the user on the home screen.
        QVERIFY(env->top() != screen);
        QVERIFY(env->top()->hidesBottomBarWhenPushed());
        if (opens) {
            auto* page = qobject_cast<KTWebViewController*>(env->top());
            QVERIFY(page);
            QVERIFY(!page->showActionButton());
            QCOMPARE(page->url().host(), QUrl(kit::Settings::value("kKTFinancingQuorin")).host());
            // Page views and clicks go to the same address and differ only in logaction, so the
            // clicks, "cl", have to be picked out.
            auto clickLogs = [this] {
                QList<RecordedRequest> logs;
                for (const RecordedRequest& r : env->apiServer.requests(CommerceEnvironment::api("vLog")))
                    if (r.queryValue("logaction") == "cl")
                        logs << r;
                return logs;
            };
            // The log request arrives some time after the tap, so the count is polled until
            // exactly one click is there.
            QTRY_COMPARE(clickLogs().size(), 1);
            const RecordedRequest log = clickLogs().first();
            QCOMPARE(log.queryValue("page_tag"), QString("P2P"));
            QCOMPARE(log.queryValue("refer_tag"), QString("KTUserCenter"));
        } else {
            auto* failer = qobject_cast<KTNetworkFailer*>(env->top());
            QVERIFY(failer);
            // The failure page has a fixed short title for this row, not the row's full text.
            QCOMPARE(failer->title(), QString("金元宝"));
            // The failure page's own page view comes; no click log before it.
            env->apiServer.waitForRequest(CommerceEnvironment::api("vLog"));
            for (const RecordedRequest& r : env->apiServer.requests(CommerceEnvironment::api("vLog")))
                QCOMPARE(r.queryValue("logaction"), QString("pv"));
        }
    }

    void financingAddress_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("username");
        QTest::newRow("plain") << "abc123"
                               << "13800138000";
        // These characters have a meaning in an address or lie outside ASCII. Unescaped, the "&"
        // would cut the token off after "a" and the "#" would drop everything behind it from the
        // query.
        QTest::newRow("specials") << "a&b#c+d e=f"
                                  << "张三/?";
    }
    void financingAddress()
    {
        QFETCH(QString, token);
        QFETCH(QString, username);
        session().setAccess_token(token);
        session().setUsername(username);
        session().setChan_id("61");
        session().setUuid("u1");
        // Built from the session and the clock alone, so no screen is opened in this test.
        const QUrl url = KTUserCenterInfo::financingAddress();
        const QString base = kit::Settings::value("kKTFinancingQuorin");
        QVERIFY(url.toString(QUrl::FullyEncoded).startsWith(base));
        // Each value comes back exactly, and the sign is signature 2 over the raw values.
        const QUrlQuery query(url);
        const QStringList keys = {"chan", "uuid", "userid", "token", "client_version", "timestamp", "sign"};
        QStringList seen;
        for (const auto& item : query.queryItems(QUrl::FullyDecoded))
            seen << item.first;
        // Compares the order as well as the names; a parameter added, dropped or moved fails here.
        QCOMPARE(seen, keys);
        QCOMPARE(query.queryItemValue("token", QUrl::FullyDecoded), token);
        QCOMPARE(query.queryItemValue("userid", QUrl::FullyDecoded), username);
        kit::Params params;
        // The first six keys are the parameters that are signed. The seventh is the sign itself
        // and must stay out of its own calculation.
        for (const QString& key : keys.mid(0, 6))
            params.append({key, query.queryItemValue(key, QUrl::FullyDecoded)});
        // The signature is appended as the last pair, which is why `last` finds it. Signing the
        // escaped text instead of the raw values would give another result for the row with
        // special characters.
        const kit::Params signed_ = SZKestrum::dictionaryWithSignature2(params);
        QCOMPARE(query.queryItemValue("sign"), signed_.last().second.toString());
        // With plain values nothing needs escaping, so the complete address can be written out,
        // with the environment's fixed time as its timestamp.
        if (QTest::currentDataTag() == QString("plain")) {
            QCOMPARE(url.toString(QUrl::FullyEncoded),
                     base +
                         "chan=61&uuid=u1&userid=13800138000&token=abc123&client_version=ios_2.1&timestamp=" +
                         QString::number(qint64(CommerceEnvironment::kNow)) +
                         "&sign=" + signed_.last().second.toString());
        }
    }

    void age_data()
    {
        QTest::addColumn<QJsonValue>("birthday");
        QTest::addColumn<QString>("age");
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << "0";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "0";
        QTest::newRow("empty") << QJsonValue("") << "0";
        QTest::newRow("(null)") << QJsonValue("(null)") << "0";
        // Only the years are subtracted: on 1 January 2016 someone born on 31 December 1990 counts
        // as 2016 - 1990 = 26, with no regard to month or day.
        QTest::newRow("31 December") << QJsonValue("1990-12-31") << "26";
        // Three digits are kept as they are: 2016 - 1915 = 101.
        QTest::newRow("a hundred") << QJsonValue("1915-06-01") << "101";
        // A birthday without a readable year gives "0", as a missing one does, so the badge has a
        // number in any of these cases.
        QTest::newRow("letters") << QJsonValue("abcd-01-01") << "0";
        QTest::newRow("short") << QJsonValue("19") << "0";
    }
    void age()
    {
        QFETCH(QJsonValue, birthday);
        QFETCH(QString, age);
        QCOMPARE(KTUserCenterInfo::calculateAgeWithBirthday(birthday, QDate(2016, 1, 1)), age);
    }

    void badge_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("title");
        // The clock stands in 2023.
        QTest::newRow("male") << "1"
                              << "2000-05-01" << KTStyle::blue() << " 23";
        // An empty birthday gives age 0. Ages of one or two digits get a space in front, as in "
        // 0" and " 23", while 2023 - 1900 = 123 fills the badge without one.
        QTest::newRow("female") << "2"
                                << "" << KTStyle::pink() << " 0";
        QTest::newRow("secret, a hundred") << ""
                                           << "1900-01-01" << KTStyle::lightOrange() << "123";
    }
    // The colour follows the sex value: blue for "1", pink for "2" and light orange when it is
    // empty.
    void badge()
    {
        QFETCH(QString, sex);
        QFETCH(QString, birthday);
        QFETCH(QColor, colour);
        QFETCH(QString, title);
        // Set before `open`, so that the header is built with these values.
        session().setSex(sex);
        session().setBirthday(birthday);
        session().setNickname("小明");
        open();
        QCOMPARE(screen->sexAndAgeButton()->backgroundColor(), colour);
        QCOMPARE(screen->sexAndAgeButton()->titleForState(kit::ControlStateNormal), title);
        QCOMPARE(screen->nicknameLable()->text(), QString("小明"));
        // The nickname and the badge together sit centred under the avatar.
        const double left = screen->nicknameLable()->frame().left();
        // The middle between the nickname's left edge and the badge's right edge must lie within
        // half a point of the header's middle. The two are centred as a pair, so neither is
        // centred alone.
        const double right = screen->sexAndAgeButton()->frame().right();
        QVERIFY(qAbs((left + right) / 2 - screen->userHeaderView()->frame().width() / 2) < 0.5);
    }

    void expiresLine_data()
    {
        QTest::addColumn<QString>("expires");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("accentFrom");
        const qint64 now = qint64(CommerceEnvironment::kNow);  // 2023-11-15 06:13:20 in Shanghai
        // An expiry equal to the present second already counts as over. The accent begins at 10:
        // eight characters and two spaces come before "立即购买".
        QTest::newRow("now") << QString::number(now) << "尚未购买上网套餐  立即购买" << true << 10;
        // Text that is not a number is treated like an expiry that has passed.
        QTest::newRow("not a number") << "abc"
                                      << "尚未购买上网套餐  立即购买" << true << 10;
        // 259200 seconds are exactly three days, the last moment at which renewal is offered. Five
        // characters, " : ", sixteen characters of date and three spaces make 27, where "马上续费"
        // begins.
        QTest::newRow("three days") << QString::number(now + 259200)
                                    << "上网有效期 : 2023-11-18 06:13   马上续费" << true << 27;
        // One second past three days shows the same minute but offers no renewal and disables the
        // button. The -1 says there are no accent words to check.
        QTest::newRow("a second more")
            << QString::number(now + 259201) << "上网有效期 : 2023-11-18 06:13" << false << -1;
        // This is a Sunday in the week that holds 1 January 2025. A format using the year of the
        // week, with weeks starting on Sunday, would print 2025; the calendar year is wanted.
        QTest::newRow("29 December") << "1735423200"
                                     << "上网有效期 : 2024-12-29 06:00" << false << -1;
        // The number lies far beyond the year 9999, so the date is held at an upper limit that
        // still fits a four-digit year.
        QTest::newRow("far future") << "99999999999999"
                                    << "上网有效期 : 9999-12-31 07:59" << false << -1;
    }
    void expiresLine()
    {
        QFETCH(QString, expires);
        QFETCH(QString, title);
        QFETCH(bool, enabled);
        QFETCH(int, accentFrom);
        const auto line = KTUserCenterInfo::expiresLine(expires, qint64(CommerceEnvironment::kNow));
        QCOMPARE(line.title.text(), title);
        QCOMPARE(line.enabled, enabled);
        QCOMPARE(line.title.styleAt(0).color, std::optional<QColor>(kit::Color::whiteColor()));
        // Both accent words have four characters, so the first and last are checked, along with
        // the space before them, which has no colour of its own.
        if (accentFrom >= 0) {
            QCOMPARE(line.title.styleAt(accentFrom).color, std::optional<QColor>(KTStyle::green()));
            QCOMPARE(line.title.styleAt(accentFrom + 3).color, std::optional<QColor>(KTStyle::green()));
            QCOMPARE(line.title.styleAt(accentFrom - 1).color, std::nullopt);
        }
    }

    // The line's white words and its accent words ("立即购买", "马上续费") both stand out
    // from the header's picture behind them (at least 3:1, as for large text).
    void validityLineReadsOnTheHeader()
    {
        open();
        // Takes a strip 16 wide at the line's left edge, straight from the header, so the colours
        // are those really drawn there.
        const QRect line = screen->renewalFeesBtn()->frame().toRect();
        const QImage shot =
            screen->userHeaderView()->grab(QRect(line.left(), line.top(), 16, line.height())).toImage();
        using kt::test::contrastRatio;
        // Samples the middle of the strip at every fourth pixel downward, since the picture may be
        // lighter or darker at different heights. Both text colours must pass at each sample.
        for (int y = 0; y < shot.height(); y += 4) {
            const QColor behind = shot.pixelColor(8, y);
            QVERIFY2(contrastRatio(KTStyle::green(), behind) >= 3, qPrintable(behind.name()));
            QVERIFY2(contrastRatio(Qt::white, behind) >= 3, qPrintable(behind.name()));
        }
    }

    void validityLineAnswers_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<QString>("title");
        const QString buy = "尚未购买上网套餐  立即购买";
        const qint64 now = qint64(CommerceEnvironment::kNow);
        // An hour from now is 07:13 and well within three days, so the renewal words are shown
        // too. Result may be the number 0 or, as in the next row, the text "0".
        QTest::newRow("expiry") << QJsonValue(QJsonObject{{"Result", 0}, {"online_expires", now + 3600}})
                                << "上网有效期 : 2023-11-15 07:13   马上续费";
        QTest::newRow("missing expiry") << QJsonValue(QJsonObject{{"Result", "0"}}) << buy;
        // Without a Result that says success the expiry is not trusted, even when it is there, and
        // the line stays blank. Offering a purchase here could mislead someone who still has time
        // left.
        QTest::newRow("no Result") << QJsonValue(QJsonObject{{"online_expires", now + 3600}}) << "";
        QTest::newRow("-2") << QJsonValue(QJsonObject{{"Result", -2}, {"online_expires", now + 3600}}) << "";
        QTest::newRow("not a dictionary") << QJsonValue(QJsonArray{1}) << "";
    }
    void validityLineAnswers()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(QString, title);
        answerExpiry(Reply::json(answer));
        const RecordedRequest request = env->accountServer.requests(onlineExpires).first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.queryValue("token"), QString(CommerceEnvironment::kToken));
        QCOMPARE(request.queryValue("channel"), QString(CommerceEnvironment::kChannel));
        // The indicator goes off when the request is finished; only then does the title tell how
        // the answer was taken.
        QTRY_VERIFY(!kit::Application::sharedApplication().isNetworkActivityIndicatorVisible());
        QCOMPARE(screen->renewalFeesBtn()->attributedTitleForState(kit::ControlStateNormal).text(), title);
        QVERIFY(!screen->renewalFeesBtn()->isHidden());
        // An unusable answer passes silently. A toast is for a transfer that failed, as the next
        // test shows.
        QVERIFY(env->toasts().isEmpty());
    }

    void validityLineFailedTransfer()
    {
        answerExpiry(Reply::drop());
        QTRY_COMPARE(env->toasts(), QStringList{"网络不太顺畅哦~"});
        // The indicator must go off after a failure too, or it would keep turning with no request
        // under way.
        QVERIFY(!kit::Application::sharedApplication().isNetworkActivityIndicatorVisible());
        // The line can still be tapped, so a failed request does not close the way to the
        // packages.
        QVERIFY(screen->renewalFeesBtn()->isEnabled());
    }

    void validityLineHiddenOrNotAsked_data()
    {
        QTest::addColumn<QString>("channelType");
        QTest::addColumn<QString>("chan");
        QTest::addColumn<bool>("hidden");
        // Channel type 0 hides the line and disables it, whatever the channel id is.
        QTest::newRow("channel type 0") << "0"
                                        << "61" << true;
        // On the default channel the line stays visible and enabled but empty, since no expiry is
        // asked for.
        QTest::newRow("default channel") << "1"
                                         << "45" << false;
    }
    void validityLineHiddenOrNotAsked()
    {
        QFETCH(QString, channelType);
        QFETCH(QString, chan);
        QFETCH(bool, hidden);
        session().setChannel_type(channelType);
        session().setChan_id(chan);
        open();
        // Gives a request that should not be made time to go out, so that the empty list below
        // means something.
        env->advance(0.5);
        QCOMPARE(screen->renewalFeesBtn()->isHidden(), hidden);
        QCOMPARE(screen->renewalFeesBtn()->isEnabled(), !hidden);
        QVERIFY(env->accountServer.requests(onlineExpires).isEmpty());
        QVERIFY(!kit::Application::sharedApplication().isNetworkActivityIndicatorVisible());
        QVERIFY(screen->renewalFeesBtn()->attributedTitleForState(kit::ControlStateNormal).isEmpty());
    }

    void headerOpensPackagesAndOwnProfile()
    {
        // An expiry of 0 lies in the past, so the line offers a purchase and its button is enabled
        // for the tap.
        answerExpiry(Reply::json(QJsonObject{{"Result", 0}, {"online_expires", 0}}));
        screen->renewalFeesBtn()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QVERIFY(env->waitForTop("KTGetPackage"));
        QVERIFY(env->top()->hidesBottomBarWhenPushed());
        env->nav->popToRootViewControllerAnimated(false);
        env->advance(0.5);
        screen->entryMyInfoButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QVERIFY(env->waitForTop("KTUserInfo"));
        // The profile screen can show other users as well, so it must have been handed the user's
        // own id.
        QCOMPARE(qobject_cast<KTUserInfo*>(env->top())->UUID(), QString(UserCentreEnvironment::kMe));
        QVERIFY(env->top()->hidesBottomBarWhenPushed());
    }

    void popToRootOnNotice()
    {
        open();
        tapRow(0, 1);
        QVERIFY(env->waitForTop("KTMyCollection"));
        // The pop is checked right after posting, without moving the clock, so the notice has to
        // be handled at once and without waiting for an animation.
        kit::NotificationCenter::defaultCenter().post(kKTUserCenterPopToRootVC);
        QCOMPARE(env->top(), screen.data());
    }
};

KT_TEST(TestKTUserCenter)
#include "tst_KTUserCenter.moc"
