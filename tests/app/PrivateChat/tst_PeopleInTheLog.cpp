#include "PeopleEnvironment.h"

#include "Common/KTFollowHelper.h"
#include "PrivateChat/SubClass/KTDefriendListController.h"
#include "PrivateChat/SubClass/KTFansListController.h"
#include "PrivateChat/SubClass/KTNearbyViewController.h"
#include "PrivateChat/SubClass/KTOfficialMessage.h"
#include "kit/core/Log.h"
#include "kit/location/PushedPositionSource.h"
#include "kit/ui/Button.h"
#include "support/TestRegistry.h"
#include "support/TestTurns.h"

#include <QJsonArray>
#include <QTest>

using kt::test::PeopleEnvironment;
using kt::test::Reply;

namespace {

const QString kSentinel = QStringLiteral("S3ntinelNick");

// A reply of every people list's shape, each person and message named by the sentinel.
QJsonObject peopleReply()
{
    const QJsonObject person{{"userid", "p1"},       {"uuid", "p1"},   {"nickname", kSentinel},
                             {"imcloudid", "kt_p1"}, {"distance", 12}, {"sign", kSentinel}};
    const QJsonObject message{{"title", kSentinel}, {"msg", kSentinel}, {"addtime", "1700000000000"}};
    return {{"Result", 0},
            {"userlist", QJsonArray{person}},
            {"msglist", QJsonArray{message}},
            {"rest", 0},
            {"nickname", kSentinel}};
}

}  // namespace

// Replies that carry other people (people lists, official messages, follow answers) never
// reach the log of a release run: not its warnings, and not its debug category either
// (they go there only where private content is enabled, in debug builds).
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
        kit::Log::setDebugEnabled(true);
        kit::Log::setPrivateContentEnabled(false);
    }
    void cleanup()
    {
        env.reset();
        kit::Log::setSink(nullptr);
        kit::Log::setDebugEnabled(debugWas);
#ifdef NDEBUG
        kit::Log::setPrivateContentEnabled(false);
#else
        kit::Log::setPrivateContentEnabled(true);
#endif
    }

    void repliesWithPeopleStayOut_data()
    {
        QTest::addColumn<QString>("call");
        for (const char* call :
             {"getnearby", "getfanslist", "getdefriendlist", "getpushmsglist", "follow", "cancelfollow"})
            QTest::newRow(call) << QString(call);
    }
    void repliesWithPeopleStayOut()
    {
        QFETCH(QString, call);
        env->account.on(env->path(call), Reply::json(peopleReply()));
        if (call == "getnearby") {
            env->show(new KTNearbyViewController);
            QVERIFY(QTest::qWaitFor([this] { return env->position && env->position->isRunning(); },
                                    kt::test::kWaitMs));
            env->position->push(31.2304, 121.4737);
            env->settle();
        } else if (call == "getfanslist") {
            env->show(new KTFansListController);
        } else if (call == "getdefriendlist") {
            env->show(new KTDefriendListController);
        } else if (call == "getpushmsglist") {
            env->show(new KTOfficialMessage(QStringLiteral("hx_official"), 0));
        } else if (call == "follow") {
            KTFollowHelper::follow({"p1", kSentinel, QString(), "0"}, [] { return 1; }, nullptr, {});
        } else {
            KTFollowHelper::unfollow("p1");
        }
        env->waitFor(call);
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        env->settle();
        for (const QString& line : std::as_const(lines))
            QVERIFY2(!line.contains(kSentinel), qPrintable(line));
    }
};

KT_TEST(TestPeopleInTheLog)
#include "tst_PeopleInTheLog.moc"
