/*
 * Drives the profile page through a scripted server, covering loading, layout, scrolling and the
 * actions on another user. A test first sets the server's answer for a call, then opens the page,
 * waits until the answer has arrived, and checks the page's views, its record and the notices,
 * toasts and chat messages that came of it. The answer has to be set before the page opens,
 * because opening sends the load request. Delays are passed by advancing the environment's clock,
 * not by sleeping. The layout and name-line rules that need no page are tested directly on static
 * functions or a bare record.
 */
#include "ProfileEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTActionSheet.h"
#include "Common/KTAlertView.h"
#include "Common/KTChatMessgeExt.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "MessageBoard/KTBrowseURLPhotos.h"
#include "MessageBoard/KTMessageReport.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "PrivateChat/SubClass/ChatView/ChatViewController.h"
#include "Profile/KTEditMyInfoTabelCell.h"
#include "Profile/KTEditMyInfoViewController.h"
#include "Profile/KTMyInfoInterestsView.h"
#include "Profile/KTMyInfoTableHeaderView.h"
#include "Profile/KTMyInforModel.h"
#include "Profile/KTUserInfo.h"
#include "kit/messaging/Message.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationItem.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QTest>

using kt::test::ProfileEnvironment;
using kt::test::Reply;
namespace fx = kt::test::fixtures;

namespace {

// Three accounts that the page treats differently by id: the first gets no bottom bar, the other
// two get a bar filled by the chat button and no item at the top right. The rows of
// barAndItemByAccount_data show the effect.
const QString kOfficial = QStringLiteral("20150425182331703432383583");
const QString kChatOnly1 = QStringLiteral("20150425182331707309736546");
const QString kChatOnly2 = QStringLiteral("20150417184100687006207050");

// A page without a right item gives an empty text, so a table can ask for "no item" with "".
QString rightItem(KTUserInfo* page)
{
    kit::BarButtonItem* item = page->navigationItem()->rightBarButtonItem();
    return item ? item->title() : QString();
}

// A small successful answer for another user, with the statuses as texts. It has no region,
// position or postinfo, so tests of those parts use the fixture answer instead. Callers that need
// another value insert it over the one set here.
QJsonObject otherReply(const QString& follow, const QString& defriend = "0", const QString& im = "kt_peer")
{
    return QJsonObject{
        {"Result", 0},
        {"msg", "成功"},
        {"uuid", "peer"},
        {"imcloudid", im},
        {"nickname", QStringLiteral("小红")},
        {"avatars", QJsonArray{"http://127.0.0.1/photos/1.jpg", "http://127.0.0.1/photos/2.jpg"}},
        {"follow_status", follow},
        {"defriend_status", defriend},
        {"chat_status", "0"}};
}

}  // namespace

// The environment is the state that the slots share. It is rebuilt for each test, so requests,
// messages and cached answers don't carry over from one row to the next.
class TestKTUserInfo : public QObject {
    Q_OBJECT
    std::unique_ptr<ProfileEnvironment> env;

    // Sets the answer first and returns once it has arrived, so callers can use userModel() right
    // away. The wait counts one getuserdomain answer, hence a test calls this once.
    KTUserInfo* openPeer(const QJsonObject& reply)
    {
        env->account.on(ProfileEnvironment::path("getuserdomain"), Reply::json(reply));
        KTUserInfo* page = env->open("peer");
        env->waitForAnswer(1, "getuserdomain");
        return page;
    }
    QList<kit::MessagePtr> sent() { return env->chat->sentMessages(); }

private slots:
    // Qt Test runs init and cleanup around each test function and also around each row of its
    // table.
    void init() { env = std::make_unique<ProfileEnvironment>(); }
    void cleanup() { env.reset(); }

    void ownPageLoadsWithTheTokenAndCachesTheAnswer()
    {
        KTUserInfo* page = env->open("me");
        QVERIFY(page->isOwnPage());
        QCOMPARE(page->webImageOptions(), 1u);
        env->waitForAnswer(1, "getuserinfo");
        // The user's own record is asked for by token. The call that serves other users' pages
        // must not be made as well.
        QCOMPARE(env->requests("getuserinfo").first().queryValue("token"), QString("token-0123456789"));
        QVERIFY(env->requests("getuserdomain").isEmpty());
        QVERIFY(page->userModel());
        QCOMPARE(page->myInfoHeaderView()->nameLabel()->text(), QString("热点用户 金牛座"));
        QCOMPARE(page->myInfoHeaderView()->iconsArray().size(), 3);
        QVERIFY(page->myInfoHeaderView()->GPSView()->isHidden());
        QCOMPARE(page->myInfoFooterView()->myInterestsArray().size(), 5);
        QCOMPARE(rightItem(page), QString("编辑"));
        // Cached whole, nulls included.
        const QJsonObject cached = KTUtility::getUserDefaults(ProfileEnvironment::kUsername).toObject();
        // The cache holds the answer as it was sent: the location is still the code 3155 and not
        // the place name that the model makes of it.
        QCOMPARE(cached.value("location").toString(), QString("3155"));
        // Reading the value as text would give an empty text for a null and for a missing key
        // alike. contains() tells them apart.
        QVERIFY(cached.contains("region"));
        // The own page never shows the bar or thumbnails; its activity row reads "查看更多动态".
        QVERIFY(page->bottomBlacView()->frame().top() >= page->backgroundView()->frame().height());
        auto* cell = static_cast<KTEditMyInfoTabelCell*>(
            page->rows()->cellForRowAtIndexPath(page->userInfoTableView(), {0, 0}));
        QCOMPARE(cell->textLabel()->text(), QString("查看更多动态"));
        QVERIFY(cell->isSearchMoreCell());
        // The plain row is 45 high. With thumbnails it is 63.75, as activityRow checks.
        QCOMPARE(page->rows()->heightForRowAtIndexPath(page->userInfoTableView(), {0, 0}), 45.0);
    }

    // The rows cross the two kinds of page with refusals, an answer of the wrong shape and a
    // dropped connection. A refusal shows the server's text as a notice, while a dropped
    // connection shows a toast.
    void loadAnswers_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<int>("kind");  // 0 reply, 1 dropped connection
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("toast");
        // Result -2 is the one that also leads to a new log-in. The row with -9 shows a refusal
        // without it.
        const QJsonValue expired = QJsonObject{{"Result", -2}, {"msg", "token无效"}};
        const QJsonValue other = QJsonObject{{"Result", -9}, {"msg", "没有这个人"}};
        QTest::newRow("own -2") << true << 0 << expired << false << false << "token无效"
                                << "";
        QTest::newRow("own other result") << true << 0 << other << false << false << "没有这个人"
                                          << "";
        // An answer that is not a dictionary has no text to show, so the page stays empty without
        // a notice or a toast.
        QTest::newRow("own no dictionary") << true << 0 << QJsonValue(QJsonArray{1}) << false << false << ""
                                           << "";
        // The user's own page falls back to the cached answer when the connection drops, and still
        // tells the user about the network.
        QTest::newRow("own transfer, cache") << true << 1 << QJsonValue() << true << true << ""
                                             << "网络不太顺畅哦~";
        QTest::newRow("own transfer, no cache") << true << 1 << QJsonValue() << false << false << ""
                                                << "网络不太顺畅哦~";
        QTest::newRow("other -2") << false << 0 << expired << false << false << "token无效"
                                  << "";
        // The cache is filled in this row, yet the page must stay empty: the cached record belongs
        // to the logged-in user and would show the wrong person.
        QTest::newRow("other transfer reads no cache") << false << 1 << QJsonValue() << true << false << ""
                                                       << "网络不太顺畅哦~";
    }
    void loadAnswers()
    {
        QFETCH(bool, own);
        QFETCH(int, kind);
        QFETCH(QJsonValue, reply);
        QFETCH(bool, cached);
        QFETCH(bool, shown);
        QFETCH(QString, notice);
        QFETCH(QString, toast);
        // The cache has to be filled before the page opens, as the failed load reads it.
        if (cached)
            KTUtility::setUserDefaults(fx::ownProfileReply(), ProfileEnvironment::kUsername);
        const QString call = own ? "getuserinfo" : "getuserdomain";
        env->account.on(ProfileEnvironment::path(call), kind == 1 ? Reply::drop() : Reply::json(reply));
        KTUserInfo* page = env->open(own ? "me" : "peer");
        env->waitForAnswer(1, call);
        QCOMPARE(bool(page->userModel()), shown);
        // Joining gives "" for an empty list, so a row can expect no notice. A second notice would
        // lengthen the text and fail the comparison.
        QCOMPARE(env->notices().join(""), notice);
        QCOMPARE(env->toasts().join(""), toast);
        // Rows with a dropped connection hold a null reply, whose Result reads 0, so they skip
        // this part.
        if (reply.toObject().value("Result").toInt() == -2) {
            // The user goes back; the re-log-in still runs 1.5 s after the box.
            env->nav->popViewControllerAnimated(false);
            env->settle();
            // Checked before the clock moves, to show that the token isn't dropped at once while
            // the user may still be reading the box.
            QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(), QString("token-0123456789"));
            env->clock.advance(1.6);
            // The token becomes "0" although the page has left the stack, so the delayed step
            // can't depend on the page still being shown.
            QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(), QString("0"));
        }
    }

    void answerBeforeTheViewLoads()
    {
        // Builds the page by hand instead of using env->open(), which leaves time for the answer
        // to arrive before the page is on the stack. The environment's default answer is used.
        auto* page = new KTUserInfo;
        page->setUUID("peer");
        // Nothing but setUUID() has been called so far, so the load must start there and not when
        // the view appears.
        QTRY_VERIFY(page->userModel());
        // Guards the point of the test: if loading the record had touched the view, the case of an
        // early answer would no longer be covered.
        QVERIFY(!page->isViewLoaded());
        env->nav->pushViewController(page, false);
        env->settle();
        // The cast gives both sides the same pointer type, which QCOMPARE requires. The header and
        // footer must fill from the record that is already held, as no second answer comes.
        QCOMPARE(page->userInfoTableView()->tableFooterView(),
                 static_cast<QWidget*>(page->myInfoFooterView()));
        QVERIFY(!page->myInfoHeaderView()->nameLabel()->text().isEmpty());
    }

    void nameLine_data()
    {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QString>("line");
        QTest::newRow("no nickname") << ""
                                     << "1990-05-17"
                                     << "Olvano用户 金牛座";
        QTest::newRow("(null)") << "(null)"
                                << ""
                                << "Olvano用户";
        QTest::newRow("<null>") << "<null>"
                                << ""
                                << "Olvano用户";
        QTest::newRow("name alone") << "小红"
                                    << ""
                                    << "小红";
        // A birthday without a day gives no star sign, and the line ends without a trailing space.
        QTest::newRow("short birthday") << "小红"
                                        << "1990-5"
                                        << "小红";
    }
    void nameLine()
    {
        QFETCH(QString, nickname);
        QFETCH(QString, birthday);
        QFETCH(QString, line);
        KTMyInforModel record;
        record.nickname = nickname;
        record.birthday = birthday;
        QCOMPARE(record.nameLine(), line);
    }

    // A chat button 320 wide fills the bar, which leaves no room for the follow button; at 160 the
    // two share it. Statuses 0 and 2 can still be followed and get both buttons, while 1 and 3 are
    // followed already.
    void barAndItemByAccount_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("follow");
        QTest::addColumn<QString>("chatStatus");
        QTest::addColumn<bool>("fromChat");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<double>("chatWidth");
        QTest::addColumn<QString>("item");
        QTest::newRow("0") << "peer"
                           << "0"
                           << "0" << false << true << 160.0 << "更多";
        QTest::newRow("1") << "peer"
                           << "1"
                           << "0" << false << true << 320.0 << "更多";
        QTest::newRow("2") << "peer"
                           << "2"
                           << "0" << false << true << 160.0 << "更多";
        QTest::newRow("3") << "peer"
                           << "3"
                           << "0" << false << true << 320.0 << "更多";
        // An unknown follow status still brings up the bar, but the chat button gets no width.
        QTest::newRow("7: bar without buttons") << "peer"
                                                << "7"
                                                << "0" << false << true << 0.0 << "更多";
        QTest::newRow("official") << kOfficial << "0"
                                  << "0" << false << false << 0.0 << "更多";
        QTest::newRow("chat-only 1") << kChatOnly1 << "0"
                                     << "0" << false << true << 320.0 << "";
        QTest::newRow("chat-only 2") << kChatOnly2 << "0"
                                     << "0" << false << true << 320.0 << "";
        // A page opened from a conversation has no bar but keeps the item at the top right. A
        // chat_status of -1 in the next row has the same effect.
        QTest::newRow("from a conversation") << "peer"
                                             << "0"
                                             << "0" << true << false << 0.0 << "更多";
        QTest::newRow("chat_status -1") << "peer"
                                        << "0"
                                        << "-1" << false << false << 0.0 << "更多";
    }
    void barAndItemByAccount()
    {
        QFETCH(QString, uuid);
        QFETCH(QString, follow);
        QFETCH(QString, chatStatus);
        QFETCH(bool, fromChat);
        QFETCH(bool, bar);
        QFETCH(double, chatWidth);
        QFETCH(QString, item);
        QJsonObject reply = otherReply(follow);
        // insert() replaces the values that otherReply() set for these keys.
        reply.insert("uuid", uuid);
        reply.insert("chat_status", chatStatus);
        env->account.on(ProfileEnvironment::path("getuserdomain"), Reply::json(reply));
        KTUserInfo* page = env->open(uuid, fromChat);
        env->waitForAnswer(1, "getuserdomain");
        env->clock.advance(1);
        const double h = page->backgroundView()->frame().height();
        // The bar counts as shown when its top lies above the lower edge of the page.
        QCOMPARE(page->bottomBlacView()->frame().top() < h, bar);
        // The width is compared just for rows with a bar, so the 0.0 in the other rows is a
        // filler.
        if (bar)
            QCOMPARE(page->privateChatButton()->frame().width(), chatWidth);
        QCOMPARE(rightItem(page), item);
    }

    void activityRow()
    {
        // The fixture is given kNow, so its stamps keep a fixed distance to the clock and the age
        // text below stays at 30 minutes.
        KTUserInfo* page = openPeer(fx::userDomainReply("peer", *env->data, ProfileEnvironment::kNow));
        QCOMPARE(page->rows()->heightForRowAtIndexPath(page->userInfoTableView(), {0, 0}), 63.75);
        auto* cell = static_cast<KTEditMyInfoTabelCell*>(
            page->rows()->cellForRowAtIndexPath(page->userInfoTableView(), {0, 0}));
        QCOMPARE(cell->textLabel()->text(), QString("个人动态\n12"));
        // The count in the text and the thumbnails are separate values: the row says 12 posts and
        // carries six pictures.
        QCOMPARE(cell->imglist().size(), 6);
        // The places show as the server wrote them.
        auto detail = [page](int row) {
            // Asks the row source directly rather than the table, so a row doesn't have to be
            // scrolled into view first.
            return page->rows()->cellForRowAtIndexPath(page->userInfoTableView(), {1, row})->detailTextLabel()->text();
        };
        QCOMPARE(detail(3), QString("广东省   深圳市"));
        QCOMPARE(detail(4), QString("上海市   黄浦区"));
        QVERIFY(!page->myInfoHeaderView()->GPSView()->isHidden());
        QCOMPARE(page->myInfoHeaderView()->distanceLabel()->text(), QString("1.2km"));
        QCOMPARE(page->myInfoHeaderView()->timeLabel()->text(), QString("30分钟前"));
        page->rows()->didSelectRowAtIndexPath(page->userInfoTableView(), {0, 0});
        env->clock.advance(1);
        auto* posts = qobject_cast<KTUserReleaseMessage*>(env->top());
        QVERIFY(posts);
        // The list of posts has to receive the id of the user shown, not that of the logged-in
        // user.
        QCOMPARE(posts->userReleaseID(), QString("peer"));
    }

    // Lengths grow with the width, by w / 320. At 320 the line where the title appears is 330 -
    // 128 = 202, and alpha is the offset divided by that. The table rests at -64, so -94 means
    // pulled by 30. Alpha is not clamped here: it goes below 0 and above 1.
    void scrollRules_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<double>("pinned");  // NaN: none
        QTest::addColumn<QRectF>("cover");   // empty: unchanged
        QTest::addColumn<bool>("title");
        const double nan = qQNaN();
        QTest::newRow("320 rest") << 320.0 << -64.0 << -64.0 / 202 << nan << QRectF() << false;
        QTest::newRow("320 top") << 320.0 << 0.0 << 0.0 << nan << QRectF() << false;
        // Exactly on the line the bar is fully tinted but the title is still off. It needs an
        // offset beyond the line, as in the next row.
        QTest::newRow("320 at the line") << 320.0 << 202.0 << 1.0 << nan << QRectF() << false;
        QTest::newRow("320 past it") << 320.0 << 203.0 << 203.0 / 202 << nan << QRectF() << true;
        // The cover is 260 high at rest and grows by the pull: 260 + 30 = 290. It starts at the
        // offset itself, so its top stays at the top of the page.
        QTest::newRow("320 pulled 30")
            << 320.0 << -94.0 << -94.0 / 202 << nan << QRectF(0, -94, 320, 290) << false;
        // 60 is the longest pull: the offset is held at -64 - 60 = -124 and the cover stops at 260
        // + 60 = 320. Pulling by 90 in the next row gives the same result.
        QTest::newRow("320 pulled 60")
            << 320.0 << -124.0 << -124.0 / 202 << -124.0 << QRectF(0, -124, 320, 320) << false;
        QTest::newRow("320 pulled 90")
            << 320.0 << -154.0 << -154.0 / 202 << -124.0 << QRectF(0, -124, 320, 320) << false;
        // For a width of 375 the factor is 1.171875. The line lies at 386.71875 - 128 = 258.71875,
        // and the longest pull ends at -64 - 70.3125 = -134.3125. The 64 and the 128 are not
        // scaled.
        const double s = 375.0 / 320;
        QTest::newRow("375 past the line")
            << 375.0 << 330 * s - 127 << (330 * s - 127) / (330 * s - 128) << nan << QRectF() << true;
        QTest::newRow("375 pulled far") << 375.0 << -200.0 << -200 / (330 * s - 128) << -64 - 60 * s
                                        << QRectF(0, -64 - 60 * s, 375, 375) << false;
    }
    void scrollRules()
    {
        QFETCH(double, w);
        QFETCH(double, y);
        QFETCH(double, alpha);
        QFETCH(double, pinned);
        QFETCH(QRectF, cover);
        QFETCH(bool, title);
        const KTUserInfo::ScrollRules rules = KTUserInfo::scrollRules(y, w);
        // qFuzzyCompare is relative and doesn't work when one value is 0, as alpha is in the row
        // "320 top". Adding 1 to both sides avoids that.
        QVERIFY(qFuzzyCompare(rules.alpha + 1, alpha + 1));
        // NaN doesn't compare equal even to itself, so the "none" marker has to be tested with
        // qIsNaN.
        QCOMPARE(bool(rules.pinnedOffsetY), !qIsNaN(pinned));
        if (rules.pinnedOffsetY)
            QVERIFY(qFuzzyCompare(*rules.pinnedOffsetY, pinned));
        // An empty rectangle in the table asks for no cover frame at all, which leaves the cover
        // as it is.
        QCOMPARE(bool(rules.coverFrame), !cover.isEmpty());
        if (rules.coverFrame)
            QVERIFY(qFuzzyCompare(rules.coverFrame->height(), cover.height()) &&
                    qFuzzyCompare(rules.coverFrame->y(), cover.y()));
        QCOMPARE(rules.showsTitle, title);
    }

    void barIsTransparentWhileThePageShows()
    {
        KTUserInfo* page = openPeer(otherReply("0"));
        kit::NavigationBar* bar = env->nav->navigationBar();
        QVERIFY(bar->hasBackgroundImage());
        // An image is set but it is a null one. Setting it is what makes the bar transparent, so
        // both checks are needed.
        QVERIFY(bar->backgroundImage().isNull());
        QCOMPARE(page->navigationBarView()->parentWidget(), static_cast<QWidget*>(bar));
        // 300 is beyond the line at 202, so the title shows. The rule gives an alpha of about
        // 1.49, and the tint view must end up at 1.0.
        page->userInfoTableView()->setContentOffset(QPointF(0, 300));
        env->settle();
        QCOMPARE(page->title(), QString("用户资料"));
        QCOMPARE(page->navigationBarView()->backgroundColor().alphaF(), 1.0);
        // Scrolling back above the line has to take the title away again, not just fade the tint.
        page->userInfoTableView()->setContentOffset(QPointF(0, 10));
        env->settle();
        QCOMPARE(page->title(), QString(""));
        // The navigation bar is shared by the screens on the stack, so the page has to undo its
        // changes when another screen covers it: the bar gets a real image back and the tint view
        // leaves it.
        env->nav->pushViewController(new kit::ViewController, false);
        env->settle();
        QVERIFY(!bar->backgroundImage().isNull());
        QVERIFY(page->navigationBarView()->parentWidget() != bar);
    }

    // The cover runs up under the transparent bar, where it draws and takes the touches,
    // so the bar's white items sit on the photo. Scrolled, the tint covers the whole bar
    // and the title shows over it.
    void coverRunsUnderTheBarAndTheTitleOverTheTint()
    {
        KTUserInfo* page = openPeer(otherReply("0"));
        kit::NavigationBar* bar = env->nav->navigationBar();
        kit::View* root = page->view();
        QWidget* cover = page->myInfoHeaderView()->iconButton();
        // The bar and the page have different origins, so the point is carried over through global
        // coordinates.
        const QPoint underBar = root->mapFromGlobal(bar->mapToGlobal(QPoint(160, 2)));
        QWidget* hit = root->childAt(underBar);
        // childAt() returns the innermost widget, which may be a child of the cover and not the
        // cover itself.
        QVERIFY(hit == cover || cover->isAncestorOf(hit));
        const QColor empty = kit::Color::groupTableViewBackground();
        // If the cover ended below the bar, this point would show the plain table background.
        QVERIFY(root->grab().toImage().pixelColor(underBar) != empty);

        page->userInfoTableView()->setContentOffset(QPointF(0, 300));
        env->settle();
        const QImage image = bar->grab().toImage();
        const QColor tint = KTStyle::profileTint();
        // One point near the top of the bar and one near its lower edge, both close to the left
        // side and away from the title, show that the tint covers the full height.
        QCOMPARE(image.pixelColor(5, 2), tint);
        QCOMPARE(image.pixelColor(5, 62), tint);
        int title = 0;
        // Counts the pixels in the middle of the bar that differ from the tint. A title hidden
        // under the tint would give 0. The limit of 20 leaves the test independent of the exact
        // font drawing.
        for (int y = 20; y < 64; ++y)
            for (int x = 100; x < 220; ++x)
                title += image.pixelColor(x, y) != tint;
        QVERIFY(title > 20);
    }

    // --- actions ---

    void followAndUnfollow_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("sheetIndex");  // 0: the bar's follow button
        QTest::addColumn<QJsonValue>("answerStatus");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("after");
        QTest::addColumn<double>("chatWidth");
        QTest::addColumn<QString>("nextEntry");
        QTest::addColumn<int>("noticeStatus");
        QTest::addColumn<int>("noticeType");
        QTest::newRow("follow 0 by the bar") << "0" << 0 << QJsonValue("1") << "follow"
                                             << "1" << 320.0 << "取消关注" << 1 << 1;
        QTest::newRow("follow 2 by the sheet") << "2" << 3 << QJsonValue(3) << "follow"
                                               << "3" << 320.0 << "取消关注" << 3 << 1;
        // When the answer lacks the new status, or has null for it, the page works it out from the
        // old one: 2 becomes 3 here and 0 becomes 1 in the next row.
        QTest::newRow("follow, no status in the answer")
            << "2" << 3 << QJsonValue(QJsonValue::Undefined) << "follow"
            << "3" << 320.0 << "取消关注" << 3 << 1;
        QTest::newRow("follow, null status") << "0" << 3 << QJsonValue(QJsonValue::Null) << "follow"
                                             << "1" << 320.0 << "取消关注" << 1 << 1;
        QTest::newRow("unfollow 1") << "1" << 3 << QJsonValue() << "cancelfollow"
                                    << "0" << 160.0 << "关注" << 0 << 2;
        QTest::newRow("unfollow 3") << "3" << 3 << QJsonValue() << "cancelfollow"
                                    << "2" << 160.0 << "关注" << 2 << 2;
    }
    void followAndUnfollow()
    {
        QFETCH(QString, before);
        QFETCH(int, sheetIndex);
        QFETCH(QJsonValue, answerStatus);
        QFETCH(QString, path);
        QFETCH(QString, after);
        QFETCH(double, chatWidth);
        QFETCH(QString, nextEntry);
        QFETCH(int, noticeStatus);
        QFETCH(int, noticeType);
        QJsonObject answer{{"Result", 0}, {"msg", "成功"}};
        // Undefined stands for an answer without the key. The QJsonValue() of the unfollow rows is
        // a null, so those answers do contain follow_status, with a null value.
        if (!answerStatus.isUndefined())
            answer.insert("follow_status", answerStatus);
        env->account.on(ProfileEnvironment::path(path), Reply::json(answer));
        KTUserInfo* page = openPeer(otherReply(before));
        // Sheet positions count up from the last title: 1 is the report, 2 the block entry and 3
        // the follow entry. The handler is called without a sheet and so has to decide by the
        // position.
        if (sheetIndex == 0)
            page->followButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        else
            page->actions()->KTActionSheet_clickedButtonAtIndex(nullptr, sheetIndex);
        env->waitForAnswer(1, path);
        env->clock.advance(1);
        QCOMPARE(env->requests(path).first().queryValue("uuid"), QString("peer"));
        QCOMPARE(page->userModel()->follow_status, after);
        QCOMPARE(page->privateChatButton()->frame().width(), chatWidth);
        QCOMPARE(page->actions()->moreSheetTitles(), (QStringList{nextEntry, "拉黑", "举报"}));
        // A change of status sends one chat message to the other user. Its text is empty, and the
        // news travels in the extension fields.
        QCOMPARE(sent().size(), 1);
        const kit::MessagePtr notice = sent().first();
        QCOMPARE(notice->to(), QString("kt_peer"));
        QCOMPARE(notice->firstBody()->text(), QString(""));
        const QJsonObject ext = notice->ext().value_or(QJsonObject());
        // The message carries the status after the change, not the one the page had before.
        QCOMPARE(ext.value(CHAT_FOLLOW_STATUS).toInt(), noticeStatus);
        QCOMPARE(ext.value(CHAT_FOLLOW_TYPE).toInt(), noticeType);
        QCOMPARE(ext.value(CHAT_TO_UUID).toString(), QString("peer"));
        QCOMPARE(ext.value(CHAT_TO_NICKNAME).toString(), QString("小红"));
        QCOMPARE(ext.value(CHAT_FROM_UUID).toString(), QString("me"));
        QCOMPARE(ext.value(CHAT_DEFRIEND_STATUS).toInt(), 0);
    }

    void followFailuresChangeNothing_data()
    {
        QTest::addColumn<int>("kind");  // 0 transfer, 1 -2, 2 other, 3 {}, 4 other without "msg"
        QTest::newRow("transfer") << 0;
        QTest::newRow("-2") << 1;
        QTest::newRow("other result") << 2;
        // Nothing to say: no "(null)" box.
        QTest::newRow("empty answer") << 3;
        QTest::newRow("other result without msg") << 4;
    }
    void followFailuresChangeNothing()
    {
        QFETCH(int, kind);
        // Indexed by kind. Entry 0 is a filler, because that row drops the connection instead of
        // answering.
        const QJsonObject answers[] = {{},
                                       {{"Result", -2}, {"msg", "不行"}},
                                       {{"Result", -5}, {"msg", "不行"}},
                                       {},
                                       {{"Result", -5}}};
        env->account.on(ProfileEnvironment::path("follow"), kind == 0 ? Reply::drop() : Reply::json(answers[kind]));
        KTUserInfo* page = openPeer(otherReply("0"));
        page->actions()->KTActionSheet_clickedButtonAtIndex(nullptr, 3);
        env->waitForAnswer(1, "follow");
        // The status, the sheet and the bar must all stay as they were, and no message may go out,
        // since the server hasn't accepted the follow.
        QCOMPARE(page->userModel()->follow_status, QString("0"));
        QCOMPARE(page->actions()->moreSheetTitles().first(), QString("关注"));
        QCOMPARE(page->privateChatButton()->frame().width(), 160.0);
        QVERIFY(sent().isEmpty());
        QCOMPARE(env->toasts().join(""), kind == 0 ? QString("网络不太顺畅哦~") : QString());
        QCOMPARE(env->notices().join(""), kind == 1 || kind == 2 ? QString("不行") : QString());
        // Goes past the 1.5 s delay of the new log-in, so that the rows without -2 also show that
        // their token survives it.
        env->clock.advance(1.6);
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(),
                 kind == 1 ? QString("0") : QString("token-0123456789"));
    }

    // The model stores "(null)" or "<null>" when the id is missing or null, so these texts must
    // count as no id, just like an empty one.
    void noMessagingId_data()
    {
        QTest::addColumn<QString>("im");
        QTest::newRow("empty") << "";
        QTest::newRow("(null)") << "(null)";
        QTest::newRow("<null>") << "<null>";
    }
    void noMessagingId()
    {
        QFETCH(QString, im);
        KTUserInfo* page = openPeer(otherReply("0", "0", im));
        page->privateChatButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        env->settle();
        QCOMPARE(env->notices(), QStringList{"对方账号保护中,无法聊天!"});
        // The chat must not open without an id to write to: the profile page is still on top.
        QVERIFY(qobject_cast<KTUserInfo*>(env->top()));
        env->clock.advance(2);
        page->followButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        env->waitForAnswer(1, "follow");
        // The follow itself doesn't need the messaging id, so it goes through. What fails is the
        // message about it, and the user is told so.
        QCOMPARE(page->userModel()->follow_status, QString("1"));
        // Expects this notice alone, so the one from the chat button must be gone by now. Hence
        // the clock moves on by 2 s before the second tap.
        QCOMPARE(env->notices(), QStringList{"对方账号保护中,消息通知失败!"});
        env->clock.advance(1);
        QVERIFY(sent().isEmpty());
    }

    // The server holds its answer until release(), so the page can be destroyed while the request
    // is still under way.
    void followAnsweredAfterThePageClosed()
    {
        env->account.on(ProfileEnvironment::path("follow"),
                        Reply::hold(Reply::json(QJsonObject{{"Result", 0}, {"follow_status", "1"}})));
        QPointer<KTUserInfo> page = openPeer(otherReply("0"));
        page->followButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        // Waits for the request and not the answer, which is being held. Closing the page before
        // the request is out would test a different case.
        env->account.waitForRequest(ProfileEnvironment::path("follow"));
        env->nav->popViewControllerAnimated(false);
        env->settle();
        // The QPointer turns null once the page is deleted, so from here on the answer can't lean
        // on the page.
        QTRY_VERIFY(!page);
        env->account.release(ProfileEnvironment::path("follow"));
        // The follow took effect on the server, so the other user still gets the message, with the
        // new status, and no notice comes up.
        QTRY_COMPARE(sent().size(), 1);
        QCOMPARE(sent().first()->ext().value_or(QJsonObject()).value(CHAT_FOLLOW_STATUS).toInt(), 1);
        QVERIFY(env->notices().isEmpty());
    }

    void blockAsksFirstAndUnblockDoesNot()
    {
        KTUserInfo* page = openPeer(otherReply("0", "0"));
        page->actions()->KTActionSheet_clickedButtonAtIndex(nullptr, 2);
        env->settle();
        KTAlertView* dialog = nullptr;
        // Picks the dialog by its tag, because the window may hold other alert views.
        for (KTAlertView* alert : env->window->findChildren<KTAlertView*>())
            if (alert->tag() == KTProfileActions::kDefriendAlertTag)
                dialog = alert;
        QVERIFY(dialog);
        QVERIFY(env->requests("defriend").isEmpty());
        // "取消" (the confirm position) only closes.
        page->actions()->KTAlertView_withButtonIndex(dialog, 1);
        env->settle();
        QVERIFY(env->requests("defriend").isEmpty());
        page->actions()->KTActionSheet_clickedButtonAtIndex(nullptr, 2);
        env->settle();
        // Searches again, since the sheet entry has opened the question a second time and the
        // earlier pointer may no longer be the one shown.
        for (KTAlertView* alert : env->window->findChildren<KTAlertView*>())
            if (alert->tag() == KTProfileActions::kDefriendAlertTag)
                dialog = alert;
        // Position 0 carries out the block. The record and the sheet change once the server has
        // answered.
        page->actions()->KTAlertView_withButtonIndex(dialog, 0);
        env->waitForAnswer(1, "defriend");
        QCOMPARE(page->userModel()->defriend_status, QString("1"));
        QCOMPARE(page->actions()->moreSheetTitles(), (QStringList{"关注", "取消拉黑", "举报"}));
        // The same sheet position now lifts the block, and the request goes out without a question
        // in between.
        page->actions()->KTActionSheet_clickedButtonAtIndex(nullptr, 2);
        env->waitForAnswer(1, "canceldefriend");
        QCOMPARE(page->userModel()->defriend_status, QString("0"));
        // Unlike a follow, neither blocking nor unblocking sends the other user a message.
        QVERIFY(sent().isEmpty());
    }

    // One unknown status is enough to drop both the follow and the block entry, whichever of the
    // two it is. The report stays available.
    void sheetWithOddStatusesOffersReportAlone()
    {
        KTUserInfo* page = openPeer(otherReply("7", "0"));
        QCOMPARE(page->actions()->moreSheetTitles(), QStringList{"举报"});
        // Changing the record is enough, since the titles are worked out from it when they are
        // asked for.
        page->userModel()->follow_status = "0";
        page->userModel()->defriend_status = "5";
        QCOMPARE(page->actions()->moreSheetTitles(), QStringList{"举报"});
    }

    void chatReportAndPhotosOpenTheirScreens()
    {
        KTUserInfo* page = openPeer(otherReply("2", "1"));
        page->privateChatButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        env->clock.advance(1);
        auto* chat = qobject_cast<ChatViewController*>(env->top());
        QVERIFY(chat);
        QCOMPARE(chat->chatter(), QString("kt_peer"));
        QCOMPARE(chat->chatterUUID(), QString("peer"));
        QCOMPARE(chat->title(), QString("小红"));
        // An ordinary chat carries type 0, where the follow messages have 1 or 2, along with both
        // statuses from the record.
        QCOMPARE(chat->messageExt().value(CHAT_FOLLOW_TYPE).toInt(), 0);
        QCOMPARE(chat->messageExt().value(CHAT_FOLLOW_STATUS).toInt(), 2);
        QCOMPARE(chat->messageExt().value(CHAT_DEFRIEND_STATUS).toInt(), 1);
        // Goes back to the profile page, so that the next screen found on top can't be the one
        // before.
        env->nav->popViewControllerAnimated(false);
        env->clock.advance(1);

        // Position 1 is the report entry, the last title of the sheet.
        page->actions()->KTActionSheet_clickedButtonAtIndex(nullptr, 1);
        env->clock.advance(1);
        auto* report = qobject_cast<KTMessageReport*>(env->top());
        QVERIFY(report);
        QCOMPARE(report->userID(), QString("peer"));
        QVERIFY(report->hidesBottomBarWhenPushed());
        env->nav->popViewControllerAnimated(false);
        env->clock.advance(1);

        page->myInfoHeaderView()->iconButton1()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        env->clock.advance(1);
        auto* photos = qobject_cast<KTBrowseURLPhotos*>(env->top());
        QVERIFY(photos);
        // The second thumbnail opens the viewer at index 1, counted from 0, with both photos of
        // the answer in the list.
        QCOMPARE(photos->photoIndex(), 1);
        QCOMPARE(photos->photoImageUrls().size(), 2);
    }

    // With an empty photo list a tap on the first thumbnail does nothing, as there would be no
    // photo to start at.
    void noViewerWithoutPhotos()
    {
        QJsonObject reply = otherReply("0");
        reply.insert("avatars", QJsonArray{});
        KTUserInfo* page = openPeer(reply);
        page->myInfoHeaderView()->iconButton0()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        env->clock.advance(1);
        QCOMPARE(env->top(), static_cast<kit::ViewController*>(page));
    }

    void editorGetsTheRecordAndHandsItBack()
    {
        KTUserInfo* page = env->open("me");
        env->waitForAnswer(1, "getuserinfo");
        page->editMyInfo();
        env->clock.advance(1);
        auto* editor = qobject_cast<KTEditMyInfoViewController*>(env->top());
        QVERIFY(editor);
        // Compares the pointers: the editor works on the page's own record and not on a copy, so
        // the edit below reaches the page without being passed back.
        QCOMPARE(editor->myInfoModel().get(), page->userModel().get());
        editor->myInfoModel()->nickname = "新名字";
        editor->onClickLeftButtonItem();
        env->clock.advance(1);
        QCOMPARE(env->top(), static_cast<kit::ViewController*>(page));
        // The header must be filled anew on return. The star sign stays, because the birthday
        // wasn't changed.
        QCOMPARE(page->myInfoHeaderView()->nameLabel()->text(), QString("新名字 金牛座"));
    }
};

KT_TEST(TestKTUserInfo)
#include "tst_KTUserInfo.moc"
