/*
 * Calls the order client once for each row of a table and compares what reaches a local order
 * server with that row: method, path, fields in order, and headers. run() turns the success and
 * failure callbacks into a returned reply and a flag. init() builds a new server environment and
 * session for each test, and operation() expects the session's channel and token in requests whose
 * callers never pass them. Two further tests cover a reply that is not JSON and a connection that
 * is dropped.
 */
#include "Common/KTAccessNetInfo.h"
#include "Shop/KTIndentInterface.h"
#include "support/CommerceEnvironment.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace kt::test;

namespace {

KTIndentInterface& orders()
{
    return KTIndentInterface::sharedKTIndentInterface();
}

// Values that must travel as one value each.
const QString kTricky = QStringLiteral("a+b&c=d 包月");
// In a form body a bare "+" reads as a space, "&" begins the next field and "=" ends a name.
// Unless the client percent-encodes them, these values come back changed or split in two. kTricky
// adds a space and non-ASCII text.
const QString kToken = QStringLiteral("tok+en&=1");

struct Case {
    const char* name;
    std::function<void(KTSuccess, KTFailure)> call;
    QByteArray method;
    QString path;
    Pairs fields;  // query for GET, form body for POST, in order
};

std::vector<Case> cases()
{
    using S = KTSuccess;
    using F = KTFailure;
    return {
        {"addorder",
         [](S s, F f) {
             // The channel is not an argument: "62" comes from the session filled by init(). The
             // app_version, goods_type and client_ fields are not passed either, so the client
             // itself must add them.
             orders().produceIndentWithToken(kToken, "7", kTricky, "29.9", "ag&1", "热点=1", "weixinpay",
                                             "13900000000", "88", "1440", s, f);
         },
         "POST",
         "/api/addorder",
         {{"token", kToken},
          {"channel", "62"},
          {"app_version", "ios_2.1"},
          {"goods_id", "7"},
          {"goods_type", "0"},
          {"goods_name", kTricky},
          {"goods_price", "29.9"},
          {"channel_agency", "ag&1"},
          {"channel_name", "热点=1"},
          {"client_system", "ios"},
          {"client_version", "2.1"},
          {"paymode", "weixinpay"},
          {"goods_target", "13900000000"},
          {"goods_channel", "88"},
          {"goods_online", "1440"}}},
        {"cancelorder",
         [](S s, F f) { orders().cancelIndentWithToken(kToken, "9+1", s, f); },
         "GET",
         "/api/cancelorder",
         {{"token", kToken}, {"ordid", "9+1"}}},
        {"getstatus",
         [](S s, F f) { orders().queryIndentStateWithToken(kToken, "42", s, f); },
         "GET",
         "/api/getstatus",
         {{"token", kToken}, {"ordid", "42"}}},
        {"getlist",
         [](S s, F f) { orders().queryIndentListWithToken(kToken, s, f); },
         "GET",
         "/api/getlist",
         {{"token", kToken}}},
        {"gethistorychannel",
         [](S s, F f) { orders().queryIndentHistoryChannelWithToken(kToken, s, f); },
         "GET",
         "/api/gethistorychannel",
         {{"token", kToken}}},
        {"recharge/addorder",
         [](S s, F f) {
             // No token is passed here, so the expected one is the session's. The mode comes
             // before the region in the call but after it in the body, which would show the two
             // being swapped.
             orders().rechargeAddorderWithTargetMobile("13900000000", "3", "50", "49.5", "alipay", kTricky, s,
                                                       f);
         },
         "POST",
         "/api/recharge/addorder",
         {{"token", "session+token"},
          {"target_mobile", "13900000000"},
          {"app_version", "ios_2.1"},
          {"goods_id", "3"},
          {"original_price", "50"},
          {"discount_price", "49.5"},
          {"client_system", "ios"},
          {"client_version", "2.1"},
          {"mobile_region", kTricky},
          {"paymode", "alipay"}}},
        {"recharge/getstatus",
         [](S s, F f) { orders().rechargeGetstatesWithOrdId("77", s, f); },
         "GET",
         "/api/recharge/getstatus",
         {{"token", "session+token"}, {"ordid", "77"}}},
        {"recharge/getlist",
         [](S s, F f) { orders().rechargeGetlist(s, f); },
         "GET",
         "/api/recharge/getlist",
         {{"token", "session+token"}}},
    };
}

// What any HTTP client sends by itself; the order client adds nothing to it.
bool isTransportHeader(const QByteArray& name)
{
    // Entries must be lower case, since the name is lowered before an exact lookup.
    static const QList<QByteArray> known = {"host",       "content-type",    "content-length",
                                            "connection", "accept-encoding", "accept-language",
                                            "user-agent"};
    return known.contains(name.toLower());
}

}  // namespace

class TestKTIndentInterface : public QObject {
    Q_OBJECT
    std::unique_ptr<CommerceEnvironment> env;

    // Runs a call and waits for its one callback.
    QJsonValue run(const std::function<void(KTSuccess, KTFailure)>& call, bool* failed)
    {
        // Both callbacks hold these locals by reference, so neither may run after run() has
        // returned.
        int callbacks = 0;
        QJsonValue reply;
        call(
            [&](const QJsonValue& body) {
                ++callbacks;
                reply = body;
                *failed = false;
            },
            [&](const kit::HttpError&) {
                ++callbacks;
                *failed = true;
            });
        // The QTest macros leave with a bare return, which does not compile in a function that
        // returns a value; hence the lambdas. A failed check ends only its lambda, and run() goes
        // on to the next line.
        [&] { QTRY_VERIFY(callbacks > 0); }();
        // Counting only after this wait lets a second callback, or a success followed by a
        // failure, show up as 2.
        [&] { QVERIFY(kt::test::waitForAnswers()); }();
        [&] { QCOMPARE(callbacks, 1); }();
        return reply;
    }

private slots:
    void init()
    {
        // A new environment for each test starts the request list empty, which operation() needs
        // to find exactly one request.
        env = std::make_unique<CommerceEnvironment>();
        // Answers the paths for which a test sets no reply with on().
        env->orderServer.setFallback([](const RecordedRequest&) {
            return Reply::json(QJsonObject{{"Result", 0}});
        });
        // Made before the session changes: what goes out is read when it is sent.
        orders();
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        session.setChan_id("62");
        session.setAccess_token("session+token");
    }
    void cleanup() { env.reset(); }

    void operation_data()
    {
        QTest::addColumn<int>("index");
        // The row carries only an index, so Case need not be a type QTest can store; operation()
        // builds the table again and picks the same entry.
        for (int i = 0; i < int(cases().size()); ++i)
            QTest::newRow(cases()[i].name) << i;
    }

    void operation()
    {
        QFETCH(int, index);
        const Case c = cases()[index];
        // Starts as the wrong outcome, so a call that never reports back cannot pass. The dropped
        // connection test starts from false for the same reason.
        bool failed = true;
        QCOMPARE(run(c.call, &failed), QJsonValue(QJsonObject{{"Result", 0}}));
        QVERIFY(!failed);
        const QList<RecordedRequest> requests = env->orderServer.requests();
        QCOMPARE(requests.size(), 1);
        const RecordedRequest& r = requests.first();
        QCOMPARE(r.method, c.method);
        QCOMPARE(r.path, c.path);
        if (c.method == "GET") {
            // List comparison, so a field that is missing, doubled or out of order fails.
            QCOMPARE(r.query, c.fields);
            QVERIFY(r.body.isEmpty());
        } else {
            QCOMPARE(r.form, c.fields);
            QVERIFY(r.query.isEmpty());
            QVERIFY(r.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
        }
        for (const auto& header : r.headers)
            QVERIFY2(isTransportHeader(header.first), header.first.constData());
    }

    void aBodyThatIsNotJsonIsASuccessWithNothing()
    {
        env->orderServer.on("/api/getstatus", Reply::text("<html>portal</html>"));
        bool failed = true;
        const QJsonValue reply = run(
            [](KTSuccess s, KTFailure f) { orders().queryIndentStateWithToken("t", "1", s, f); }, &failed);
        // This flag is what proves the success callback ran: the reply in run() is null from the
        // start.
        QVERIFY(!failed);
        QVERIFY(reply.isNull());
    }

    void aDroppedConnectionIsAFailure()
    {
        env->orderServer.on("/api/getlist", Reply::drop());
        bool failed = false;
        run([](KTSuccess s, KTFailure f) { orders().queryIndentListWithToken("t", s, f); }, &failed);
        QVERIFY(failed);
    }
};

KT_TEST(TestKTIndentInterface)
#include "tst_KTIndentInterface.moc"
