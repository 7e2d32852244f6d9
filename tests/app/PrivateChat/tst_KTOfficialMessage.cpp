/*
 * Drives the official-message screen, its record and its cell through a simulated people
 * environment, and checks dates, card layout, paging, failures, taps and the unread count. The
 * screen tests follow one path: program the answer of getpushmsglist, call open(), wait with
 * answered(n), then inspect the rows, the toasts or the top of the navigation stack. Opening sends
 * the first request by itself; later ones come from pull(). The record and card tests need no
 * server answer and work on models built straight from JSON. URL opener, reachability, session and
 * screen size are process-wide objects, so a test sets them before the step that depends on them.
 */
#include "PeopleEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTNetworkFailer.h"
#include "External/KTWebViewControl/KTWebViewController.h"
#include "MessageBoard/KTUserComment.h"
#include "PrivateChat/SubClass/KTOfficialMessage.h"
#include "PrivateChat/SubClass/KTOfficialMessageCell.h"
#include "PrivateChat/SubClass/KTOfficialMessageModel.h"
#include "Profile/KTUserInfo.h"
#include "UserCenter/KTUserCenterHelp.h"
#include "UserTopic/KTTopicDetail.h"
#include "kit/core/Value.h"
#include "kit/messaging/InProcessChatManager.h"
#include "kit/messaging/Messaging.h"
#include "kit/net/Reachability.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/Screen.h"
#include "kit/ui/UrlOpener.h"
#include "support/TestRegistry.h"
#include "support/fixtures/OfficialMessageFixtures.h"

#include <QJsonArray>
#include <QTest>
#include <QTimeZone>

using kt::test::PeopleEnvironment;
using kt::test::Reply;
using namespace kt::test::fixtures;

namespace {

const QString kOfficial = QStringLiteral("hx_official");

// Builds the instant from Shanghai wall-clock time, so the expected dates do not shift with the
// time zone of the machine. The default hour is noon, 04:00 UTC on the same date, which keeps a
// plain date well away from midnight.
qint64 shanghaiMs(int y, int m, int d, int h = 12, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), QTimeZone(QByteArrayLiteral("Asia/Shanghai")))
        .toMSecsSinceEpoch();
}

KTOfficialMessageModelPtr makeRecord(const QJsonObject& fields)
{
    return KTOfficialMessageModel::detailModelWithDict(fields);
}

// Title and time are fixed, so in cardHeights the height can differ only through the picture, the
// text, the type and the screen width.
QJsonObject card(const QString& img, const QString& msg, int type)
{
    return {
        {"title", "标题"}, {"addtime", "1700000000000"}, {"img", img}, {"msg", msg}, {"redirect_type", type}};
}

}  // namespace

// The official record and card, and the official messages against the stand-in.
class TestKTOfficialMessage : public QObject {
    Q_OBJECT
    std::unique_ptr<PeopleEnvironment> env;
    // QPointer does not own the screen: Qt sets it to null once the screen is destroyed.
    QPointer<KTOfficialMessage> screen;

    // Returns without waiting for the first page. A test that reads the rows has to call
    // answered(1) first.
    KTOfficialMessage* open()
    {
        screen = new KTOfficialMessage(kOfficial, 0);
        env->show(screen);
        return screen;
    }
    int requests() const { return int(env->requests("getpushmsglist").size()); }
    // Waits for the `count`-th request's answer to be shown.
    void answered(int count)
    {
        // The count is the total since the environment was made, not the number of further
        // requests. Waiting for it first keeps the header check below from passing on the idle
        // state left by the page before.
        env->waitFor("getpushmsglist", count);
        QTRY_VERIFY(!screen->messageList()->refreshHeader()->isRefreshing());
        env->settle();
    }
    void pull() { screen->messageList()->refreshHeader()->beginRefreshing(); }
    // Follows the order of listArray, top row first, so the oldest card shown comes first and the
    // newest last.
    QStringList titles() const
    {
        QStringList out;
        for (const auto& m : screen->listArray())
            out << m->title();
        return out;
    }
    kit::InProcessChatManager& chat()
    {
        // static_cast checks nothing at run time, so this holds only while the shared chat manager
        // really is the in-process one.
        return *static_cast<kit::InProcessChatManager*>(kit::Messaging::sharedInstance().chatManager());
    }

private slots:
    // Qt Test runs this before each data row as well as each plain test, so request counts and
    // toasts start afresh. The fixtures are installed on env->account and so must come after the
    // environment.
    void init()
    {
        env = std::make_unique<PeopleEnvironment>();
        installOfficialMessageFixtures(env->account);
        // Reports success without starting a browser; taps() reads the addresses back from
        // UrlOpener::opened(). That list is shared by the process, so it is emptied before a test
        // begins.
        kit::UrlOpener::setHandler([](const QUrl&) { return true; });
        kit::UrlOpener::clearOpened();
    }
    void cleanup()
    {
        // The handler would otherwise outlive this test, as it belongs to the process and not to
        // the environment.
        kit::UrlOpener::setHandler({});
        env.reset();
    }

    void record_data()
    {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<qint64>("directType");
        QTest::addColumn<QString>("addTime");
        QTest::addColumn<bool>("imgEmpty");
        QTest::addColumn<bool>("contentEmpty");
        QTest::addColumn<QString>("content");
        // The expected text is 11-15 although the UTC date is the 14th: the day is taken in
        // Shanghai, eight hours ahead, where it is already the next morning.
        const qint64 now = qint64(PeopleEnvironment::kNow) * 1000;  // 14 November 2023
        QTest::newRow("type as text") << QJsonObject{{"redirect_type", "2"},
                                                     {"addtime", QString::number(now)},
                                                     {"img", ""},
                                                     {"msg", ""}}
                                      << qint64(2) << "11-15" << true << true << "";
        // The server may send type and time as text or as numbers. Both forms must give the same
        // type and date.
        QTest::newRow("type as number")
            << QJsonObject{{"redirect_type", 2}, {"addtime", now}, {"img", "a"}, {"msg", "b"}} << qint64(2)
            << "11-15" << false << false << "b";
        // An absent key is not the same as an empty string: both empty flags stay false and the
        // content becomes the text "(null)".
        QTest::newRow("no img, no msg") << QJsonObject{{"addtime", QString::number(now)}} << qint64(0)
                                        << "11-15" << false << false << "(null)";
        // A time before the current year shows the year as well.
        QTest::newRow("31 December last year")
            << QJsonObject{{"addtime", QString::number(shanghaiMs(2022, 12, 31))}, {"img", ""}, {"msg", ""}}
            << qint64(0) << "2022-12-31" << true << true << "";
        QTest::newRow("2 January") << QJsonObject{{"addtime", QString::number(shanghaiMs(2023, 1, 2))},
                                                  {"img", ""},
                                                  {"msg", ""}}
                                   << qint64(0) << "01-02" << true << true << "";
        // March 2024 lies in another year than now, yet the short form is expected. The year is
        // therefore shown for times before this year, not for any time outside it.
        QTest::newRow("future") << QJsonObject{{"addtime", QString::number(shanghaiMs(2024, 3, 1))},
                                               {"img", ""},
                                               {"msg", ""}}
                                << qint64(0) << "03-01" << true << true << "";
        // Half a second past midnight on 1 January 2023 still gets the long form, so the year's
        // first second counts with the older dates.
        QTest::newRow("first second of the year")
            << QJsonObject{{"addtime", QString::number(shanghaiMs(2023, 1, 1, 0, 0, 0, 500))},
                           {"img", ""},
                           {"msg", ""}}
            << qint64(0) << "2023-01-01" << true << true << "";
    }
    void record()
    {
        QFETCH(QJsonObject, fields);
        QFETCH(qint64, directType);
        QFETCH(QString, addTime);
        QFETCH(bool, imgEmpty);
        QFETCH(bool, contentEmpty);
        QFETCH(QString, content);
        const KTOfficialMessageModelPtr m = makeRecord(fields);
        QCOMPARE(m->directType(), directType);
        QCOMPARE(m->addTime(), addTime);
        // The raw time is kept as text whether it came as text or as a number, because paging
        // sends it back as the cursor.
        QCOMPARE(m->recordTimeStamp(), kit::describe(fields.value("addtime")));
        QCOMPARE(m->imgUrlEmpty(), imgEmpty);
        QCOMPARE(m->contentEmpty(), contentEmpty);
        QCOMPARE(m->messageContent(), content);
    }

    void cardHeights_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<double>("cardHeight");  // < 0: computed from the text height
        QTest::addColumn<double>("lineY");       // < 0: no link row
        // Long enough to pass the height cap at both widths, so the row tests the cap and not the
        // font's measurements.
        const QString longText = QString(400, QChar(u'字'));
        for (double w : {320.0, 375.0}) {
            const QByteArray at = QByteArray::number(int(w));
            // 65 is 50 for the top part plus a margin of 15. With type 0 there is no link row,
            // hence no line position.
            QTest::newRow("title only " + at) << w << card("", "", 0) << 65.0 << -1.0;
            // The link row adds 46 to the 65 above: a line taking 1 point at y 65 and a label of
            // 45 under it, 111 in all.
            QTest::newRow("title and link " + at) << w << card("", "", 3) << 111.0 << 65.0;
            // At width 320 the picture is (320 - 50) / 3 = 90 high, so the line sits at 50 + 90 +
            // 15 = 155 and the card is 216 high. At 375 the picture is about 108.33; w is a
            // double, so the division keeps its fraction.
            QTest::newRow("picture and link " + at)
                << w << card("http://127.0.0.1:1/p.jpg", "", 4) << 50 + (w - 50) / 3 + 15 + 15 + 46
                << 50 + (w - 50) / 3 + 15;
            // Type 7 gets a link row like any type other than 0, although taps() expects a tap on
            // it to open nothing.
            QTest::newRow("type 7 " + at) << w << card("", "", 7) << 111.0 << 65.0;
            QTest::newRow("every part " + at)
                << w << card("http://127.0.0.1:1/p.jpg", longText, 1) << -1.0 << -1.0;
        }
    }
    void cardHeights()
    {
        QFETCH(double, width);
        QFETCH(QJsonObject, fields);
        QFETCH(double, cardHeight);
        QFETCH(double, lineY);
        // cardFor() and rowHeight() take no width, so the screen size has to be set before either
        // is called and before the cell lays itself out.
        kit::Screen::mainScreen().setSize(QSizeF(width, width == 320 ? 568 : 667));
        const KTOfficialMessageModelPtr m = makeRecord(fields);
        // The same record goes through the static calculation and through a real cell. The two
        // must agree, or the table would reserve a row height that does not fit the card drawn in
        // it.
        const KTOfficialMessageCell::Card c = KTOfficialMessageCell::cardFor(*m);
        KTOfficialMessageCell cell;
        cell.setMessageModel(m);
        if (cardHeight < 0) {
            // Picture a third of the inner width, the text capped at 75 points a 320-point width.
            QCOMPARE(c.pictureHeight, (width - 50) / 3);
            QCOMPARE(c.textHeight, 75 * width / 320);
            // At width 320 this is 50 + 90 + 15 + 75 + 15 + 46 = 291. The line then lies at 50 +
            // 90 + 75 + 30 = 245, which leaves exactly the 46 of the link row below it.
            QCOMPARE(c.height, 50 + (width - 50) / 3 + 15 + c.textHeight + 15 + 46);
            QCOMPARE(cell.content->frame().height(), c.textHeight);
            QCOMPARE(cell.middleLine->frame().y(), 50 + c.pictureHeight + c.textHeight + 15 + 15);
        } else {
            QCOMPARE(c.height, cardHeight);
        }
        // The card starts 45 below the top of the row, so a title-only card of 65 needs a row of
        // 110.
        QCOMPARE(KTOfficialMessageCell::rowHeight(*m), 45 + c.height);
        QCOMPARE(cell.contentBG->frame(), QRectF(15, 45, width - 30, c.height));
        QCOMPARE(cell.middleLine->isHidden(), m->directType() == 0);
        if (lineY >= 0) {
            QCOMPARE(cell.middleLine->frame().y(), lineY);
            // The label begins at x 10 and is w - 65 wide, so it ends at w - 55, just where the
            // arrow starts: 265 on a 320-point screen.
            QCOMPARE(cell.lookAtOnce->frame(), QRectF(10, lineY + 1, width - 50 - 15, 45));
            QCOMPARE(cell.arrowImage->frame().x(), width - 55);
            QCOMPARE(cell.lookAtOnce->text(), QStringLiteral("立即查看"));
        }
        QCOMPARE(cell.image->isHidden(), m->imgUrlEmpty());
        QCOMPARE(cell.content->isHidden(), m->contentEmpty());
    }

    // Pages by the oldest card's time stamp, each above the rows shown; "rest" "0" ends it.
    void paging()
    {
        // The fixture lists notices from newest to oldest while the screen shows the oldest on
        // top. Index 9 of the fixture is therefore the top row of the first page and index 0 the
        // bottom one.
        const QJsonArray all = officialNotices(PeopleEnvironment::kNow);
        open();
        answered(1);
        QCOMPARE(env->requests("getpushmsglist").first().queryValue("timestamp"), QStringLiteral("0"));
        QCOMPARE(env->requests("getpushmsglist").first().queryValue("num"), QStringLiteral("10"));
        QCOMPARE(screen->listArray().size(), 10);
        QCOMPARE(titles().first(), all.at(9).toObject().value("title").toString());
        QCOMPARE(titles().last(), all.at(0).toObject().value("title").toString());
        QCOMPARE(screen->recordTimeStamp(), all.at(9).toObject().value("addtime").toString());
        // The selected row tells where the list was scrolled to. After the first page that is the
        // last row, the newest notice.
        QCOMPARE(screen->messageList()->indexPathForSelectedRow(), std::optional<kit::IndexPath>({0, 9}));

        pull();
        answered(2);
        // The ten older cards went in above, so the former top row now has index 10. Its time
        // stamp is the cursor this request must have carried.
        QCOMPARE(env->requests("getpushmsglist").at(1).queryValue("timestamp"),
                 screen->listArray().at(10)->recordTimeStamp());
        QCOMPARE(screen->listArray().size(), 20);
        pull();
        answered(3);
        // The last page brings the remaining 3 of 23 notices, which moves the former top row from
        // index 0 to index 3.
        QCOMPARE(screen->listArray().size(), 23);
        QCOMPARE(titles().first(), all.at(22).toObject().value("title").toString());
        // The former top row stays in view, at the top.
        QCOMPARE(screen->messageList()->indexPathForSelectedRow(), std::optional<kit::IndexPath>({0, 3}));
        QVERIFY(screen->recordEmpty());

        // Once the end is known a pull sends nothing, so answered(4) would wait for a request that
        // never comes. Settling is enough before checking the count, the toast and the stopped
        // header.
        pull();
        env->settle();
        QCOMPARE(requests(), 3);
        QVERIFY(env->toasts().contains("数据已加载完毕!"));
        QVERIFY(!screen->messageList()->refreshHeader()->isRefreshing());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("notice");
        // The expired log-in is reported as a notice carrying the server's msg, not as a toast,
        // and the log-in screen must stay down.
        QTest::newRow("Result -2") << "refused"
                                   << ""
                                   << "登录已过期";
        QTest::newRow("not a dictionary") << "list"
                                          << "网络不太顺畅哦~ "
                                          << "";
        // An absent list shows the "all loaded" toast, while the empty list in the next row shows
        // nothing. Neither ends the paging, since both replies carry "rest" "1".
        QTest::newRow("no msglist") << "nolist"
                                    << "数据已加载完毕!"
                                    << "";
        QTest::newRow("empty msglist") << "empty"
                                       << ""
                                       << "";
        QTest::newRow("transfer failure") << "drop"
                                          << "网络不太顺畅哦~ "
                                          << "";
    }
    // After a good first page, a bad second one keeps the rows and the cursor.
    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, toast);
        QFETCH(QString, notice);
        open();
        answered(1);
        const QString cursor = screen->recordTimeStamp();
        const QString path = PeopleEnvironment::path("getpushmsglist");
        // The answer is replaced only after the first page is in, so there are ten rows and a
        // cursor for the bad reply to damage.
        if (kind == u"refused")
            env->account.on(path,
                            Reply::json(QJsonObject{{"Result", -2}, {"msg", "登录已过期"}, {"rest", "1"}}));
        else if (kind == u"list")
            env->account.on(path, Reply::json(QJsonArray{1, 2}));
        else if (kind == u"nolist")
            env->account.on(path, Reply::json(QJsonObject{{"Result", 0}, {"rest", "1"}}));
        else if (kind == u"empty")
            env->account.on(
                path, Reply::json(QJsonObject{{"Result", 0}, {"rest", "1"}, {"msglist", QJsonArray()}}));
        else
            env->account.on(path, Reply::drop());
        pull();
        answered(2);
        QCOMPARE(screen->listArray().size(), 10);
        QCOMPARE(screen->recordTimeStamp(), cursor);
        QCOMPARE(env->toasts().contains(toast), !toast.isEmpty());
        if (!notice.isEmpty())
            QCOMPARE(env->notices(), QStringList{notice});
        QVERIFY(!KTViewController::isLoginScreenUp());
        // The next pull asks for the same page.
        installOfficialMessageFixtures(env->account);
        pull();
        answered(3);
        // An unchanged cursor means the failed page is asked for again rather than skipped; its
        // ten cards then bring the list to 20.
        QCOMPARE(env->requests("getpushmsglist").at(2).queryValue("timestamp"), cursor);
        QCOMPARE(screen->listArray().size(), 20);
    }

    void errorReplyMayEndThePaging()
    {
        // "rest" counts even when Result reports an error: "0" marks the list as finished, so the
        // pull below sends no second request.
        env->account.on(PeopleEnvironment::path("getpushmsglist"),
                        Reply::json(QJsonObject{{"Result", 1}, {"msg", "系统繁忙"}, {"rest", "0"}}));
        open();
        answered(1);
        QVERIFY(screen->recordEmpty());
        pull();
        env->settle();
        QCOMPARE(requests(), 1);
    }

    void taps_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("channel");  // chan_id, channel_expires
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("opened");  // the pushed screen's class, or "browser:" + URL
        QTest::newRow("0") << 0 << ""
                           << "45,0" << true << "";
        QTest::newRow("1 post") << 1 << "1001"
                                << "45,0" << true << "KTUserComment";
        QTest::newRow("2 topic") << 2 << "7"
                                 << "45,0" << true << "KTTopicDetail";
        QTest::newRow("3 user") << 3 << "u_10"
                                << "45,0" << true << "KTUserInfo";
        // Type 4 opens the built-in web screen without regard to the network; types 4 and 6 differ
        // here, as the row "6 unreachable" shows.
        QTest::newRow("4 page, unreachable") << 4 << "http://127.0.0.1:1/a.html"
                                             << "12,0" << false << "KTWebViewController";
        // An address that is not a web address is dropped silently: no screen is pushed and
        // nothing reaches the opener.
        QTest::newRow("4 not a web address") << 4 << "file:///etc/passwd"
                                             << "45,0" << true << "";
        QTest::newRow("5 help") << 5 << ""
                                << "45,0" << true << "KTUserCenterHelp";
        // Channel 45 opens the browser even with 0 as its expiry. Channel 12 in the next two rows
        // needs time left: 0 leads to the failure screen, 3600 to the browser.
        QTest::newRow("6 default channel") << 6 << "http://127.0.0.1:1/b.html"
                                           << "45,0" << true << "browser:http://127.0.0.1:1/b.html";
        QTest::newRow("6 no time left") << 6 << "http://127.0.0.1:1/b.html"
                                        << "12,0" << true << "KTNetworkFailer";
        QTest::newRow("6 time left") << 6 << "http://127.0.0.1:1/b.html"
                                     << "12,3600" << true << "browser:http://127.0.0.1:1/b.html";
        QTest::newRow("6 unreachable") << 6 << "http://127.0.0.1:1/b.html"
                                       << "45,0" << false << "KTNetworkFailer";
        // A scheme other than the web's opens neither the browser nor the failure screen, even
        // with the network up.
        QTest::newRow("6 other scheme") << 6 << "tel:10086"
                                        << "45,0" << true << "";
        QTest::newRow("7") << 7 << "anything"
                           << "45,0" << true << "";
    }
    void taps()
    {
        QFETCH(int, type);
        QFETCH(QString, target);
        QFETCH(QString, channel);
        QFETCH(bool, reachable);
        QFETCH(QString, opened);
        // One card and "rest" "0" give a list of a single row, so the tap below can address {0, 0}
        // for any type.
        env->account.on(
            PeopleEnvironment::path("getpushmsglist"),
            Reply::json(QJsonObject{{"Result", 0},
                                    {"rest", "0"},
                                    {"msglist", QJsonArray{QJsonObject{{"title", "t"},
                                                                       {"addtime", "1700000000000"},
                                                                       {"img", ""},
                                                                       {"msg", ""},
                                                                       {"redirect_type", type},
                                                                       {"redirect_to", target}}}}}));
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        // The column packs two values: "12,3600" gives the channel id "12" and the expiry "3600".
        // They are set with the reachability before the tap, whose outcome depends on them.
        session.setChan_id(channel.section(',', 0, 0));
        session.setChannel_expires(channel.section(',', 1, 1));
        kit::Reachability::shared().setFake(reachable);
        open();
        answered(1);
        // Calls the table's delegate method directly, so no touch or scroll position is involved.
        screen->didSelectRowAtIndexPath(screen->messageList(), {0, 0});
        env->settle();
        kit::ViewController* top = env->nav->topViewController();
        if (opened.startsWith("browser:")) {
            QCOMPARE(top, screen.data());
            // "browser:" is 8 characters long, so mid(8) leaves the bare address. The list must
            // hold just that one, and the official screen must still be on top.
            QCOMPARE(kit::UrlOpener::opened(), QList<QUrl>{QUrl(opened.mid(8))});
        } else if (opened.isEmpty()) {
            QCOMPARE(top, screen.data());
            QVERIFY(kit::UrlOpener::opened().isEmpty());
        } else {
            QCOMPARE(top->className(), opened);
            // The casts give null for other classes, so these further checks run only for the
            // screen that was pushed.
            if (auto* failer = qobject_cast<KTNetworkFailer*>(top))
                QCOMPARE(failer->title(), QStringLiteral("找不到网页"));
            if (auto* user = qobject_cast<KTUserInfo*>(top))
                QCOMPARE(user->UUID(), target);
            if (auto* web = qobject_cast<KTWebViewController*>(top))
                QCOMPARE(web->url(), QUrl(target));
        }
    }

    // The conversation is read when the screen is made and at each appearance.
    void marksTheConversationRead()
    {
        // Looks the conversation up anew at each call, so the count is the current one and not a
        // saved copy.
        auto unread = [this] {
            return chat().conversationForChatter(kOfficial, kit::MessageType::Chat)->unreadMessagesCount();
        };
        auto receive = [this](const QString& text) {
            chat().insertMessageToDB(
                kit::InProcessChatManager::incoming(kOfficial, "hx_me", kit::MessageBody::text(text)), false);
        };
        receive("a");
        QCOMPARE(unread(), 1);
        open();
        QCOMPARE(unread(), 0);
        QCOMPARE(screen->title(), QStringLiteral("小助手"));
        // A message that arrives while the screen is showing stays unread: the count goes to 1 and
        // is cleared only when the screen appears again.
        receive("b");
        QCOMPARE(unread(), 1);
        // Covering the screen with a blank one and popping that makes the official screen appear a
        // second time without creating it anew.
        env->push(new kit::ViewController);
        env->nav->popViewControllerAnimated(false);
        env->settle();
        QCOMPARE(unread(), 0);
    }
};

KT_TEST(TestKTOfficialMessage)
#include "tst_KTOfficialMessage.moc"
