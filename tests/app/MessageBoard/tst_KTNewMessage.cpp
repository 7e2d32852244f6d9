#include "PostsEnvironment.h"

#include "Common/KTNavigationController.h"
#include "MessageBoard/KTNewMessage.h"
#include "MessageBoard/KTNewMessageCell.h"
#include "MessageBoard/KTUserComment.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"
#include "support/TestRegistry.h"

#include <QPointer>
#include <QTest>

using kt::test::PostsEnvironment;
using kt::test::Reply;
namespace fx = kt::test::fixtures;

// The new-comment notices: the three requests and the footer's states, answers early and
// late, failures, the rows and what a row opens.
class TestKTNewMessage : public QObject {
    Q_OBJECT
    std::unique_ptr<PostsEnvironment> env;
    QPointer<KTNewMessage> screen;
    int dismissed = 0;

    static QString list() { return PostsEnvironment::community("getCommentList"); }
    QString footer() const { return screen->tableFootButton()->titleForState(kit::ControlStateNormal); }
    // The count is the total of list requests since the test began, not of further ones: the
    // second fetch is awaited with 2.
    void waitForLists(int count) { env->waitFor(env->communityServer, list(), count); }
    // The screen, opened with `pageSize`, pushed over a plain root.
    void open(const QString& pageSize, bool push = true)
    {
        env->nav = new KTNavigationController(new kit::ViewController);
        env->window->setRootViewController(env->nav);
        env->settle();
        screen = new KTNewMessage;
        // The block is set before the page size, because setting the page size starts the request.
        screen->setDismissBlock([this] { ++dismissed; });
        screen->setMaxPageSize(pageSize);
        if (push) {
            env->nav->pushViewController(screen, false);
            env->settle();
        }
    }
    void tapFooter()
    {
        screen->tableFootButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        env->settle();
    }

private slots:
    void init()
    {
        env = std::make_unique<PostsEnvironment>();
        dismissed = 0;
    }
    void cleanup()
    {
        env.reset();
        screen = nullptr;
    }

    void newOnesThenAll()
    {
        open("3");
        const auto first = env->communityServer.waitForRequest(list());
        QCOMPARE(first.queryValue("pagesize"), QString("3"));
        QCOMPARE(first.queryValue("only_new"), QString("1"));
        QCOMPARE(first.queryValue("pageidx"), QString("1"));
        QCOMPARE(first.queryValue("userid"), QString("me"));
        QCOMPARE(first.queryValue("display"), QString("1"));
        waitForLists(1);
        QCOMPARE(footer(), QString("查看更多评论"));
        QCOMPARE(screen->messageArray().size(), 3);
        QCOMPARE(screen->messageTable()->numberOfRowsInSection(0), 3);

        // The tap is sent without settling, unlike in tapFooter(), so that the loading title can
        // be read before the answer is handled.
        screen->tableFootButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(footer(), QString("评论正在加载..."));
        // A tap while loading does nothing.
        tapFooter();
        waitForLists(2);
        QCOMPARE(env->communityServer.requests(list()).size(), 2);
        const auto all = env->communityServer.requests(list()).last();
        QCOMPARE(all.queryValue("pagesize"), QString("10000"));
        QCOMPARE(all.queryValue("only_new"), QString(""));
        QVERIFY(screen->isClickMoreComment());
        // Asking for everything sends 10000 but leaves the page size the screen was opened with.
        QCOMPARE(screen->maxPageSize(), QString("3"));
        // The full list replaces the first rows. It has 5 entries, as allAtOnce() shows, so
        // appending it to the 3 would give 8.
        QCOMPARE(screen->messageArray().size(), 5);
        QCOMPARE(footer(), QString("没有更多评论了"));
        tapFooter();
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(env->communityServer.requests(list()).size(), 2);
    }

    void allAtOnce()
    {
        // Opened with the maximum, the screen gets the full list in its first request, so the
        // footer goes straight to its final title.
        open(kKTNewMessageMax);
        const auto request = env->communityServer.waitForRequest(list());
        QCOMPARE(request.queryValue("pagesize"), QString("10000"));
        QCOMPARE(request.queryValue("only_new"), QString("0"));
        waitForLists(1);
        QCOMPARE(footer(), QString("没有更多评论了"));
        QCOMPARE(screen->messageArray().size(), 5);
        QCOMPARE(screen->title(), QString("评论信息"));
    }

    void anAnswerBeforeTheScreenIsShown()
    {
        // The request leaves when the page size is set, before the screen's view exists.
        open("3", false);
        waitForLists(1);
        QVERIFY(!screen->isViewLoaded());
        QCOMPARE(screen->messageArray().size(), 3);
        QCOMPARE(footer(), QString("查看更多评论"));
        // The table is built from the rows that arrived earlier; pushing the screen must show them
        // without a new answer.
        env->nav->pushViewController(screen, false);
        env->settle();
        QCOMPARE(screen->messageTable()->numberOfRowsInSection(0), 3);
        QVERIFY(screen->messageTable()->isVisible());
    }

    void anAnswerAfterTheScreenHasGone()
    {
        // The answer is held so that it can be let through after the screen has been deleted. The
        // dismiss block must have run once by then and must not run again.
        env->communityServer.once(
            list(), Reply::hold(Reply::json(QJsonObject{{"status", 200}, {"objlist", QJsonArray{}}})));
        open("3");
        env->communityServer.waitForRequest(list());
        screen->onClickLeftButtonItem();
        env->clock.advance(1);
        QCOMPARE(dismissed, 1);
        QTRY_VERIFY(!screen);
        env->communityServer.release();
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(dismissed, 1);
    }

    void answers_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("failureShown");
        // Each row describes the second answer, given when 3 rows are already shown. A success
        // without entries, or without objlist at all, empties the list, while a refusal or a
        // failure keeps the 3.
        QTest::newRow("empty list") << Reply::json(QJsonObject{{"status", 200}, {"objlist", QJsonArray{}}})
                                    << "没有更多评论了"
                                    << ""
                                    << "" << 0 << false;
        QTest::newRow("no objlist") << Reply::json(QJsonObject{{"status", 200}}) << "没有更多评论了"
                                    << ""
                                    << "" << 0 << false;
        QTest::newRow("refused") << Reply::json(QJsonObject{{"status", 403}, {"mags", "请先登录"}})
                                 << "没有更多评论了"
                                 << "请先登录"
                                 << "" << 3 << false;
        // An answer that is not a dictionary brings neither notice nor toast, and the footer keeps
        // its loading title.
        QTest::newRow("no dictionary") << Reply::text("busy") << "评论正在加载..."
                                       << ""
                                       << "" << 3 << false;
        QTest::newRow("dropped") << Reply::drop() << "网络不给力,请设置网络！"
                                 << ""
                                 << "网络不太顺畅哦~" << 3 << true;
    }

    void answers()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, footer);
        QFETCH(QString, notice);
        QFETCH(QString, toast);
        QFETCH(int, rows);
        QFETCH(bool, failureShown);
        open("3");
        waitForLists(1);
        QCOMPARE(screen->messageArray().size(), 3);
        // The second answer, after rows were shown (standing: a dropped connection may be tried again).
        env->communityServer.on(list(), reply);
        tapFooter();
        waitForLists(2);
        // The fetched column hides the member function of the same name, hence this->.
        QCOMPARE(this->footer(), footer);
        QCOMPARE(env->notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(env->toasts(screen->viewBg()), toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(screen->messageArray().size(), rows);
        QCOMPARE(!screen->emptyShowInfo()->isHidden(), failureShown);
        if (failureShown) {
            // The white notice covers the list; the footer no longer loads.
            QCOMPARE(screen->emptyShowInfo()->text(), QString("网络不给力,请设置网络！"));
            QCOMPARE(screen->emptyShowInfo()->frame(), screen->viewBg()->bounds());
            // The server is made to answer normally again, so if no request follows the tap, it is
            // the screen that held it back.
            fx::installPostsFixtures(env->communityServer, env->posts);
            // The count is read here rather than taken as 2, since a dropped request may have been
            // sent again.
            const qsizetype asked = env->communityServer.requests(list()).size();
            tapFooter();
            QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
            QCOMPARE(env->communityServer.requests(list()).size(), asked);
        }
        // A notice box goes by itself.
        env->clock.advance(2.5);
        QVERIFY(env->notices().isEmpty());
    }

    void rows_data()
    {
        QTest::addColumn<QString>("imgurl");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<double>("height");
        QTest::newRow("picture at 10") << "http://a/b"
                                       << "" << true << 81.0;
        QTest::newRow("text at 9") << "http://a/"
                                   << "" << false << 81.0;
        // "(null)" marks a notice whose imgurl key is removed before parsing, and a height of -1
        // skips the comparison with a fixed number.
        QTest::newRow("missing") << "(null)"
                                 << "好" << false << -1.0;
        QTest::newRow("long comment") << "" << QString(200, QChar(0x6C49)) << false << 81.0 + 35;
    }

    void rows()
    {
        QFETCH(QString, imgurl);
        QFETCH(QString, comment);
        QFETCH(bool, picture);
        QFETCH(double, height);
        QJsonObject notice = fx::newCommentOf("u_fan", "路人甲", "3001", 0, comment, imgurl, "原帖的文字");
        if (imgurl == u"(null)")
            notice.remove("imgurl");
        const auto item = KTNewMessageItem::detailModelWithDict(notice);
        // Unix 0 in the device's time zone (UTC+8 under the tests).
        QCOMPARE(item->addTime(), QString("1970-01-01 08:00"));
        KTNewMessageCell cell;
        cell.setMessageItem(item);
        QCOMPARE(!cell.contentImage()->isHidden(), picture);
        QCOMPARE(cell.contentLabel()->isHidden(), picture);
        QCOMPARE(cell.contentLabel()->text(), picture ? QString() : QString("原帖的文字"));
        QCOMPARE(cell.nickNameLabel()->text(), QString("路人甲"));
        QCOMPARE(cell.timeLabel()->text(), QString("1970-01-01 08:00"));
        // The height is worked out from the item alone, without a cell. The cell's background and
        // bottom line have to agree with it, or rows would overlap or leave gaps. The 200
        // character comment adds 35 to the 81 of an empty one.
        const double row = KTNewMessageCell::rowHeight(*item);
        if (height > 0)
            QCOMPARE(row, height);
        QCOMPARE(cell.cellBG()->frame().height(), row);
        QCOMPARE(cell.bottomLine()->frame().bottom(), row);
        QCOMPARE(KTNewMessageCell::textWidth(), 185.0);
        // The post's box reaches 75 points down, inside the row.
        const QRectF box = picture ? cell.contentImage()->frame() : cell.contentLabel()->frame();
        QCOMPARE(box, QRectF(240, 10, 65, 65));
    }

    void aRowOpensThePostWithTheReplyPreset()
    {
        open("3");
        waitForLists(1);
        const KTNewMessageItemPtr first = screen->messageArray().at(0);
        screen->didSelectRowAtIndexPath(screen->messageTable(), {0, 0});
        env->clock.advance(1);
        auto* post = qobject_cast<KTUserComment*>(env->nav->topViewController());
        QVERIFY(post);
        QCOMPARE(post->postID(), first->postID());
        // The comment's writer is handed to the post's screen as the one to reply to, together
        // with the nickname.
        QCOMPARE(post->commentUserId(), QString("u_mutual"));
        QCOMPARE(post->toNickname(), QString("老朋友"));
    }

    void backRunsTheBlockOnce()
    {
        open(kKTNewMessageMax);
        waitForLists(1);
        screen->onClickLeftButtonItem();
        env->clock.advance(1);
        QCOMPARE(dismissed, 1);
        // This also holds when the screen has already been deleted: the pointer is then null,
        // while the root is still on top.
        QVERIFY(env->nav->topViewController() != screen);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included after
// it.
KT_TEST(TestKTNewMessage)
#include "tst_KTNewMessage.moc"
