#include "AccountEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "UserLogin/KTLoginFlow.h"
#include "support/TestRegistry.h"
#include "support/fixtures/AccountFixtures.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace kt::test;

namespace {

// What the host hears, in order: every "waiting" has its "answered", then one outcome.
void listen(KTLoginFlow& flow, QStringList& events)
{
    // The lambdas write to the caller's list through a reference, so that list has to outlive the
    // flow; outcomes() declares it first, and the flow is therefore destroyed first.
    QObject::connect(&flow, &KTLoginFlow::waiting, [&events] { events << "waiting"; });
    QObject::connect(&flow, &KTLoginFlow::answered, [&events] { events << "answered"; });
    QObject::connect(&flow, &KTLoginFlow::transferFailed, [&events] { events << "failed"; });
    QObject::connect(&flow, &KTLoginFlow::refused,
                     [&events](const QString& text) { events << "refused " + text; });
    QObject::connect(&flow, &KTLoginFlow::loggedIn,
                     [&events](bool completed) { events << (completed ? "in" : "in, profile to fill"); });
}

}  // namespace

class TestKTLoginFlow : public QObject {
    Q_OBJECT
    std::unique_ptr<AccountEnvironment> env;

private slots:
    // QTest runs init() before and cleanup() after each data row, so a row starts with servers of
    // its own.
    void init() { env = std::make_unique<AccountEnvironment>(); }
    void cleanup() { env.reset(); }

    // The device facts come first, whatever their status; the log-in's answer decides the
    // outcome, and the session is filled only on a log-in with a token.
    void outcomes_data()
    {
        QTest::addColumn<Reply>("uLogin");
        QTest::addColumn<Reply>("login");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("token");
        // Status 500 and a numeric chan_id are deliberate: the channel must still be taken, and 88
        // must come out as the text "88".
        const Reply facts = Reply::json(QJsonObject{
            {"status", 500},
            {"objlist", QJsonArray{QJsonObject{{"chan_id", 88}, {"router_mac", "AABBCCDDEEFF"}}}}});
        const QStringList twice{"waiting", "answered", "waiting", "answered"};
        QJsonObject noToken = fixtures::demoLogin();
        noToken.remove("access_token");
        QJsonObject noResult = fixtures::demoLogin();
        noResult.remove("Result");
        // An access token of "0" is how the session reads when no log-in has filled it.
        const QString none = QStringLiteral("0");
        QTest::newRow("completed") << facts << Reply::json(fixtures::demoLogin()) << twice + QStringList{"in"}
                                   << QString(fixtures::kDemoAccessToken);
        QTest::newRow("profile to fill")
            << facts << Reply::json(fixtures::demoLogin("0")) << twice + QStringList{"in, profile to fill"}
            << QString(fixtures::kDemoAccessToken);
        QTest::newRow("refused") << facts << Reply::json(QJsonObject{{"Result", -4}, {"msg", "密码不正确"}})
                                 << twice + QStringList{"refused 密码不正确"} << none;
        // Result still reports success here, so the refusal carries the reply's own success text.
        QTest::newRow("no token") << facts << Reply::json(noToken) << twice + QStringList{"refused 成功"}
                                  << none;
        // Without a Result the flow reports no outcome: the list ends at the second "answered".
        QTest::newRow("no Result") << facts << Reply::json(noResult) << twice << none;
        QTest::newRow("log-in dropped") << facts << Reply::drop() << twice + QStringList{"failed"} << none;
        QTest::newRow("facts dropped") << Reply::drop() << Reply::json(fixtures::demoLogin())
                                       << QStringList{"waiting", "answered", "failed"} << none;
    }
    void outcomes()
    {
        QFETCH(Reply, uLogin);
        QFETCH(Reply, login);
        QFETCH(QStringList, expected);
        QFETCH(QString, token);
        env->servers.api().on("/kestrum/uLogin", uLogin);
        env->servers.account().on("/app/wifi/login", login);
        QStringList events;
        KTLoginFlow flow;
        listen(flow, events);
        flow.logIn(kNumber, kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(events, expected, kWaitMs);
        // The wait above ends as soon as the list matches, so a surplus signal could still follow;
        // letting the flow settle and comparing again catches it.
        QVERIFY(waitForAnswers([this] { env->settle(); }));
        QCOMPARE(events, expected);
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        QCOMPARE(session.access_token(), token);
        if (expected.count("waiting") < 2) {  // the log-in never went out
            QVERIFY(env->servers.account().requests("/app/wifi/login").isEmpty());
            return;
        }
        // The channel comes from the first answer, so it is stored even in rows where the log-in
        // is refused or dropped.
        QCOMPARE(session.chan_id(), QStringLiteral("88"));
        const QJsonObject body =
            env->servers.account().requests("/app/wifi/login").value(0).json().toObject();
        QCOMPARE(body.value("username").toString(), kNumber);
        QCOMPARE(body.value("channel").toString(), QStringLiteral("88"));
    }
};

KT_TEST(TestKTLoginFlow)
#include "tst_KTLoginFlow.moc"
