/*
 * Checks that names and texts of other people stay out of the log. The canned replies carry one
 * marker string as name and text; each row of the table opens a screen or calls a helper, waits
 * until its request has been answered, then searches the gathered log lines for that marker. A
 * sink set before the action collects the lines, with the debug category on and private content
 * off, so that a leak into warnings or debug lines would be seen. The log settings belong to the
 * whole process and are put back after each row.
 */
#include "PeopleEnvironment.h"

#include "Common/KTFollowHelper.h"
#include "Common/KTHotMessageInterface.h"
#include "MessageBoard/KTCommentTextView.h"
#include "MessageBoard/KTNewMessage.h"
#include "MessageBoard/KTUserComment.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "PrivateChat/SubClass/KTDefriendListController.h"
#include "PrivateChat/SubClass/KTFansListController.h"
#include "PrivateChat/SubClass/KTNearbyViewController.h"
#include "PrivateChat/SubClass/KTOfficialMessage.h"
#include "kit/core/Log.h"
#include "kit/core/Settings.h"
#include "kit/location/PushedPositionSource.h"
#include "kit/ui/Button.h"
#include "support/TestRegistry.h"
#include "support/TestTurns.h"
#include "support/fixtures/CommentFixtures.h"
#include "support/fixtures/PostsFixtures.h"

#include <QJsonArray>
#include <QPlainTextEdit>
#include <QTest>

using kt::test::PeopleEnvironment;
using kt::test::Reply;
namespace fx = kt::test::fixtures;

namespace {

// One marker for all people makes a single search enough. It is plain ASCII letters and digits, so
// writing it as JSON leaves it unchanged and the search still finds it.
const QString kSentinel = QStringLiteral("S3ntinelNick");

// A reply of every people list's shape, each person and message named by the sentinel.
QJsonObject peopleReply()
{
    // One reply holds the keys for user lists and message lists together, so the same answer can
    // be installed for whichever account call a row makes.
    const QJsonObject person{{"userid", "p1"},       {"uuid", "p1"},   {"nickname", kSentinel},
                             {"imcloudid", "kt_p1"}, {"distance", 12}, {"sign", kSentinel}};
    const QJsonObject message{{"title", kSentinel}, {"msg", kSentinel}, {"addtime", "1700000000000"}};
    return {{"Result", 0},
            {"userlist", QJsonArray{person}},
            {"msglist", QJsonArray{message}},
            {"rest", 0},
            {"nickname", kSentinel}};
}

const QString kCommunity = QStringLiteral("/Interfaces/Appv27/");
// These calls go to the community server, the others to the account server; the test uses this
// list both to install answers and to choose which server to wait on.
const QStringList kCommunityCalls = {"getPostsAndComments", "replyPost", "getCommentList",
                                     "getPrivatePostList"};

QJsonObject named(QJsonObject record, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        record[key] = kSentinel;
    return record;
}

// The community server's answers that carry people, each name and text the sentinel: a
// post's page (the post, its likers, a reply to another's comment), a comment sent, the
// comments on the user's posts, and a user's posts page.
QJsonObject communityReply(const QString& call)
{
    const QJsonObject post =
        named(fx::releasePost("2001", "p1", 1700000000, QString()), {"nickname", "content"});
    const QJsonObject comment =
        named(fx::commentOf("31", "p2", 1700000000, QString(), "p1"), {"nickname", "content", "tonickname"});
    // The shape depends on the call: an object for a post's page or a user's page, a bare comment
    // for a reply, an array for the comment list. The last branch takes any other name, here
    // getPrivatePostList.
    QJsonValue objlist;
    if (call == "getPostsAndComments")
        objlist = QJsonObject{{"subject", post},
                              {"likelist", QJsonArray{named(fx::personalInfo("p3", {}, "0"), {"nickname"})}},
                              {"lists", QJsonArray{comment}}};
    else if (call == "replyPost")
        objlist = comment;
    else if (call == "getCommentList")
        objlist = QJsonArray{fx::newCommentOf("p2", kSentinel, "2001", 1700000000, kSentinel, {}, kSentinel)};
    else
        objlist = QJsonObject{{"personal_info", named(fx::personalInfo("p1", {}, "0"), {"nickname", "sign"})},
                              {"lists", QJsonArray{post}}};
    return {{"status", 200}, {"objlist", objlist}, {"mags", "ok"}, {"pagecount", 1}, {"new_comment", 0}};
}

}  // namespace

// Replies that carry other people (people lists, official messages, follow answers, comments
// and replies, a user's posts) never reach the log of a release run: not its warnings, and
// not its debug category either (they go there only where private content is enabled, in
// debug builds).
class TestPeopleInTheLog : public QObject {
    Q_OBJECT
    std::unique_ptr<PeopleEnvironment> env;
    QStringList lines;
    bool debugWas = false;

private slots:
    void init()
    {
        env = std::make_unique<PeopleEnvironment>();
        lines.clear();
        kit::Log::setSink([this](const QString& line) { lines << line; });
        debugWas = kit::Log::debugEnabled();
        // Debug lines must reach the sink, or a leak in that category would go unnoticed; the old
        // setting is kept in debugWas for cleanup.
        kit::Log::setDebugEnabled(true);
        kit::Log::setPrivateContentEnabled(false);
        // The API stand-in answers for the community server too.
        kit::Settings::override("kKTAppChatQuorin", env->api.url(kCommunity).toString());
        // Dropped after the address is overridden, so that an instance made with an earlier
        // address is not used here.
        KTShared<KTHotMessageInterface>::reset();
    }
    void cleanup()
    {
        env.reset();
        KTShared<KTHotMessageInterface>::reset();
        // The sink captures this, so it must be gone before the test object is.
        kit::Log::setSink(nullptr);
        kit::Log::setDebugEnabled(debugWas);
#ifdef NDEBUG
        // This setting is not saved in init, so it is set by build kind: off where NDEBUG is
        // defined, on otherwise.
        kit::Log::setPrivateContentEnabled(false);
#else
        kit::Log::setPrivateContentEnabled(true);
#endif
    }

    void repliesWithPeopleStayOut_data()
    {
        // The act column chooses what the test does, the call column names the request it waits
        // for. They differ in the profile rows, where "profile follow" ends in the request
        // "follow".
        QTest::addColumn<QString>("act");
        QTest::addColumn<QString>("call");
        for (const char* call :
             {"getnearby", "getfanslist", "getdefriendlist", "getpushmsglist", "follow", "cancelfollow",
              "getPostsAndComments", "replyPost", "getCommentList", "getPrivatePostList"})
            QTest::newRow(call) << QString(call) << QString(call);
        QTest::newRow("follow from a profile") << "profile follow"
                                               << "follow";
        QTest::newRow("unfollow from a profile") << "profile unfollow"
                                                 << "cancelfollow";
    }
    void repliesWithPeopleStayOut()
    {
        QFETCH(QString, act);
        QFETCH(QString, call);
        env->account.on(env->path(call), Reply::json(peopleReply()));
        for (const QString& path : kCommunityCalls)
            env->api.on(kCommunity + path, Reply::json(communityReply(path)));
        if (act == "getnearby") {
            env->show(new KTNearbyViewController);
            // The position source may not exist until the screen is up, so the wait tests the
            // pointer first; the coordinates are pushed once it runs.
            QVERIFY(QTest::qWaitFor([this] { return env->position && env->position->isRunning(); },
                                    kt::test::kWaitMs));
            env->position->push(31.2304, 121.4737);
            env->settle();
        } else if (act == "getfanslist") {
            env->show(new KTFansListController);
        } else if (act == "getdefriendlist") {
            env->show(new KTDefriendListController);
        } else if (act == "getpushmsglist") {
            env->show(new KTOfficialMessage(QStringLiteral("hx_official"), 0));
        } else if (act == "follow") {
            KTFollowHelper::follow({"p1", kSentinel, QString(), "0"}, [] { return 1; }, nullptr, {});
        } else if (act == "cancelfollow") {
            KTFollowHelper::unfollow("p1");
        } else if (act.startsWith(QLatin1String("profile"))) {
            KTFollowHelper::changeProfileRelation(
                act == "profile follow", {"p1", "kt_p1", kSentinel, QString(), "1", "0"}, nullptr, {}, {});
        } else if (act == "getPostsAndComments" || act == "replyPost") {
            auto* page = new KTUserComment;
            page->setPostID("2001");
            env->show(page);
            // A reply is sent from the page of a loaded post, so the page's own request and its
            // answer have to be through before the text is typed.
            if (act == "replyPost") {
                env->api.waitForRequest(kCommunity + "getPostsAndComments");
                QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
                page->replayText()->editor()->insertPlainText(QStringLiteral("同感"));
                page->onClickInputSend();
            }
        } else if (act == "getCommentList") {
            auto* screen = new KTNewMessage;
            screen->setMaxPageSize("10");
            env->show(screen);
        } else {
            auto* page = new KTUserReleaseMessage;
            page->setUserReleaseID("p1");
            env->show(page);
        }
        if (kCommunityCalls.contains(call))
            env->api.waitForRequest(kCommunity + call);
        else
            env->waitFor(call);
        // A request that has been seen may still be unanswered. Searching now could pass for want
        // of lines, so the answers are let through first.
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        env->settle();
        for (const QString& line : std::as_const(lines))
            QVERIFY2(!line.contains(kSentinel), qPrintable(line));
    }
};

KT_TEST(TestPeopleInTheLog)
#include "tst_PeopleInTheLog.moc"
