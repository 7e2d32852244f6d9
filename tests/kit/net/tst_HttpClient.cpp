/*
 * Exercises the kit's HTTP client and its parameter encoding with QtTest, talking to a real server
 * on the loopback interface. One class compares encoding functions with tables; the other makes a
 * server for each test, sends requests through a client and checks both ends: what the server
 * recorded and what the callbacks delivered. Callback results are gathered in an Outcome on the
 * test's stack, so a test waits for the end of a call, then lets the event loop settle before it
 * counts calls, since a second callback would come late. Time-outs are reached by moving a virtual
 * clock, not by waiting. Extra CA certificates, settings overrides and the first-frame gate are
 * shared by the whole process, so tests that touch them depend on their being put back.
 */
#include "kit/core/Clock.h"
#include "kit/core/FirstFrame.h"
#include "kit/core/Settings.h"
#include "kit/core/Value.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/Window.h"
#include "support/OnOwnThread.h"
#include "support/StandinCertificates.h"
#include "support/StandinServer.h"
#include "support/TestRegistry.h"
#include "support/TestTurns.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>
#include <optional>

// A TLS handshake under the sanitizers on a loaded machine can pass QtTest's 5 s.
static constexpr int kWait = kt::test::kWaitMs;

using kt::test::Reply;
using kt::test::StandinServer;

namespace {

// Collects what a request's callbacks delivered.
struct Outcome {
    // Counters, not flags: a callback that comes twice must show as 2.
    int successes = 0;
    int failures = 0;
    // Starts as Undefined so that it differs from the Null a success delivers for an empty or
    // non-JSON answer.
    QJsonValue body = QJsonValue::Undefined;
    // Holds the latest failure only; it means something once `failures` is above 0.
    kit::HttpError error;

    // Tests wait on this sum where either end is possible: a wrong success then ends the wait at
    // once and fails the next check, where a wait on `failures` would run to its time limit.
    int calls() const { return successes + failures; }
    // The returned lambda keeps a pointer to this Outcome, so the Outcome must neither move nor go
    // out of scope while a callback can still come.
    kit::HttpClient::Success onSuccess()
    {
        return [this](const QJsonValue& value) {
            ++successes;
            body = value;
        };
    }
    kit::HttpClient::Failure onFailure()
    {
        // Copies the error, so it can be inspected after the callback has returned.
        return [this](const kit::HttpError& e) {
            ++failures;
            error = e;
        };
    }
};

// Lets stray second callbacks or late replies show up before asserting: every request is
// over (held replies aside) and what their ends left for later has run.
void settle()
{
    // A failing QVERIFY returns from settle() alone: the test is marked as failed, but its caller
    // goes on with the next line.
    QVERIFY(kt::test::waitForAnswers());
    kt::test::runPostedTurns();
}

// Processes events until `done` holds (false after the usual bound): QTRY_VERIFY would sleep
// 50 ms a time where a test waits hundreds of times for one loopback round trip each.
bool waitUntil(const std::function<bool()>& done)
{
    // The limit is read only after `done` has said no, so a condition that came true in the last
    // batch of events still counts, and one that holds from the start returns without running the
    // event loop.
    QDeadlineTimer deadline(kWait);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

}  // namespace

// Checks the text side of requests without a network: how one text is percent-encoded, how a JSON
// value turns into parameter text, and how a whole list is joined.
class TestPercentEncoding : public QObject {
    Q_OBJECT
private slots:
    void encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("encoded");
        // These are RFC 3986's unreserved characters, the ones that need no encoding anywhere in a
        // URL.
        QTest::newRow("unreserved stay") << "AZaz09-._~" << QByteArray("AZaz09-._~");
        QTest::newRow("space is %20, never +") << "a b" << QByteArray("a%20b");
        QTest::newRow("query delimiters") << "+&=#?" << QByteArray("%2B%26%3D%23%3F");
        QTest::newRow("path delimiters") << "a/b;c:d@e" << QByteArray("a%2Fb%3Bc%3Ad%40e");
        QTest::newRow("percent itself") << "100%" << QByteArray("100%25");
        // Each UTF-8 byte gets its own escape: 中 is the bytes E4 B8 AD and so becomes %E4%B8%AD.
        QTest::newRow("Chinese as UTF-8") << QString::fromUtf8("中文") << QByteArray("%E4%B8%AD%E6%96%87");
        // In a QString this character is two UTF-16 units. They have to be joined into one code
        // point before the conversion to UTF-8, which gives four bytes; units encoded one by one
        // would not be valid UTF-8.
        QTest::newRow("astral character") << QString::fromUtf8("😀") << QByteArray("%F0%9F%98%80");
        QTest::newRow("empty") << "" << QByteArray();
    }
    void encode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, encoded);
        // One table serves both functions, so a path component is encoded as strictly as a query
        // value: "a/b" becomes "a%2Fb" and cannot add a path segment.
        QCOMPARE(kit::percentEncode(text), encoded);
        QCOMPARE(kit::percentEncodePathComponent(text), encoded);
    }

    void paramText_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << QJsonValue("abc") << "abc";
        // JSON numbers are doubles, yet a whole number must be written without a decimal point or
        // exponent, as servers read it as an id or a count.
        QTest::newRow("integral double") << QJsonValue(200.0) << "200";
        // Too large for 32 bits, but below 2^53 and so exact in a double. Six significant digits,
        // the usual default for formatting a double, would turn it into 4.29497e+12.
        QTest::newRow("large id") << QJsonValue(double(4294967296123LL)) << "4294967296123";
        QTest::newRow("fraction") << QJsonValue(29.8) << "29.8";
        QTest::newRow("negative") << QJsonValue(-1) << "-1";
        // Booleans go out as 1 and 0, not as the words JSON uses.
        QTest::newRow("true") << QJsonValue(true) << "1";
        QTest::newRow("false") << QJsonValue(false) << "0";
        QTest::newRow("null is empty") << QJsonValue(QJsonValue::Null) << "";
        QTest::newRow("missing is empty") << QJsonValue(QJsonValue::Undefined) << "";
    }
    void paramText()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, text);
        QCOMPARE(kit::paramText(value), text);
    }

    void unsetValueKeepsTheRestOfTheList()
    {
        // Undefined and Null stand in the middle of the list, so a loop that stopped at an unset
        // value would lose "b".
        const kit::Params params{
            {"a", "1"}, {"gone", QJsonValue::Undefined}, {"nul", QJsonValue::Null}, {"b", "x&y=z"}};
        // Unset values keep their key with nothing after the "=", and the order of the list is
        // kept. The & and = inside "x&y=z" are escaped, so the server still sees four pairs and
        // not five.
        QCOMPARE(kit::encodeParams(params), QByteArray("a=1&gone=&nul=&b=x%26y%3Dz"));
    }
};

// Runs the client against a server that is new for each test and each data row. init() makes the
// server, client() makes the client on demand, and cleanup() removes both along with the CA
// certificates a test may have added.
class TestHttpClient : public QObject {
    Q_OBJECT
    StandinServer* m_server = nullptr;
    // Owned here and replaced by each call of client(); null until a test asks for one.
    kit::HttpClient* m_client = nullptr;

    // Deletes the client made before, so a pointer from an earlier call dangles and that client's
    // requests go with it. A test that sends several requests on one client keeps the returned
    // pointer or uses m_client. The server must be listening already, as its URL is the base
    // address.
    kit::HttpClient* client(kit::HttpClient::Encoding encoding = kit::HttpClient::Encoding::Form)
    {
        delete m_client;
        m_client = new kit::HttpClient(m_server->url("/api/"), encoding);
        return m_client;
    }

    // A read, or an upload of one file of `uploadBytes`, on a new client.
    void request(const QString& path, qsizetype uploadBytes, Outcome& outcome)
    {
        // Zero selects the read, so an empty file cannot be uploaded through this helper; the
        // client refuses such a part anyway, as a test below shows.
        if (uploadBytes == 0)
            client()->get(path, {}, outcome.onSuccess(), outcome.onFailure(), nullptr);
        else
            client()->multipart(path, {},
                                {{"photo", "photo.jpg", "image/jpeg", QByteArray(uploadBytes, 'p')}},
                                outcome.onSuccess(), outcome.onFailure(), nullptr);
    }

private slots:
    void init()
    {
        // Made before each test function and each data row, so recorded requests and prepared
        // replies do not carry over from one row to the next.
        m_server = new StandinServer;
        QVERIFY(m_server->listen());
        // The answer for paths a test sets no reply for: a 200 with a small JSON object, enough
        // for a success callback.
        m_server->setFallback([](const kt::test::RecordedRequest&) {
            return Reply::json(QJsonObject{{"status", 0}});
        });
    }
    void cleanup()
    {
        // The client goes first, while the server its connections lead to still exists.
        delete m_client;
        // Needed because client() deletes whatever this points to: left as it was, the next test
        // would delete the same object twice.
        m_client = nullptr;
        delete m_server;
        m_server = nullptr;
        // This list is static and outlives the client, so a certificate left in it would make
        // clients of later tests trust the test CA.
        kit::HttpClient::setExtraCaCertificates({});
    }

    void getPutsParamsInTheQuery_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<kit::Params>("params");
        QTest::addColumn<QByteArray>("target");
        // With no parameters the target must not end in a bare "?".
        QTest::newRow("no params, no ?") << "getMyDevMac" << kit::Params{} << QByteArray("/api/getMyDevMac");
        // The + in the value must become %2B, since many servers read a plain + as a space; the
        // real space becomes %20. The number 7 is sent as the text "7", and the pairs keep the
        // order of the list, not that of the alphabet.
        QTest::newRow("ordered and strictly encoded")
            << "auth2Internet" << kit::Params{{"token", "a+b c"}, {"pmac", "00:11"}, {"n", 7}}
            << QByteArray("/api/auth2Internet?token=a%2Bb%20c&pmac=00%3A11&n=7");
        // The path brings a query of its own, so the parameters are joined to it with & instead of
        // a second "?".
        QTest::newRow("path with ? gets &") << "checkuser?username=bob" << kit::Params{{"type", "1"}}
                                            << QByteArray("/api/checkuser?username=bob&type=1");
        QTest::newRow("unset value sent empty")
            << "getList" << kit::Params{{"a", QJsonValue::Undefined}, {"b", "2"}}
            << QByteArray("/api/getList?a=&b=2");
        // A leading slash resolves against the host, as for any relative URL, and so leaves out
        // the base's "/api/"; the other paths are put below it.
        QTest::newRow("host root path")
            << "/upgrade.php" << kit::Params{{"v", "1.0"}} << QByteArray("/upgrade.php?v=1.0");
    }
    void getPutsParamsInTheQuery()
    {
        QFETCH(QString, path);
        QFETCH(kit::Params, params);
        QFETCH(QByteArray, target);
        Outcome outcome;
        // A null context ties the callbacks to no object's lifetime, so they come as long as the
        // client lives.
        client()->get(path, params, outcome.onSuccess(), outcome.onFailure(), nullptr);
        const auto request = m_server->waitForRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.target, target);
        QVERIFY(request.body.isEmpty());
        // Also keeps `outcome` in scope until its callback has run.
        QTRY_COMPARE_WITH_TIMEOUT(outcome.successes, 1, kWait);
        // What the server decodes is exactly what was given.
        for (qsizetype i = 0; i < params.size() && !path.contains('?'); ++i) {
            // Position i in the query matches position i in the list only if the path had no query
            // itself. For "checkuser?username=bob" the first decoded pair is username, not the
            // list's "type", so the loop leaves that row out.
            QCOMPARE(request.query.at(i).first, params.at(i).first);
            QCOMPARE(request.query.at(i).second, kit::paramText(params.at(i).second));
        }
    }

    void postFormSendsAnUrlencodedBody()
    {
        Outcome outcome;
        client()->postForm("feedback",
                           {{"content", QString::fromUtf8("好 & +1")}, {"uid", 12}, {"x", QJsonValue::Null}},
                           outcome.onSuccess(), outcome.onFailure(), nullptr);
        const auto request = m_server->waitForRequest("/api/feedback");
        QCOMPARE(request.method, QByteArray("POST"));
        // A POST carries its parameters in the body alone; none may appear in the URL, too.
        QVERIFY(request.rawQuery.isEmpty());
        QVERIFY(request.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
        // The form after decoding: & and + inside the text come back unchanged, the number arrives
        // as text and the null as an empty value under its key.
        const kt::test::Pairs expected{{"content", QString::fromUtf8("好 & +1")}, {"uid", "12"}, {"x", ""}};
        QCOMPARE(request.form, expected);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.successes, 1, kWait);
    }

    void postJsonKeepsNumbersAndLists()
    {
        Outcome outcome;
        // post() takes the body's format from the client's Encoding, unlike postForm() and
        // postJson(), which name theirs. Here the same kind of list as in the form test goes out
        // as one JSON object.
        client(kit::HttpClient::Encoding::Json)
            ->post("user/getnearby",
                   {{"lat", 39.9042},
                    {"count", 20},
                    {"ids", QJsonArray{"1", 2}},
                    {"name", "n"},
                    {"unset", QJsonValue::Undefined}},
                   outcome.onSuccess(), outcome.onFailure(), nullptr);
        const auto request = m_server->waitForRequest("/api/user/getnearby");
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        const QJsonObject body = request.json().toObject();
        QCOMPARE(body.value("lat"), QJsonValue(39.9042));
        // Compared as JSON values, so a count sent as the text "20" would fail here.
        QCOMPARE(body.value("count"), QJsonValue(20));
        QCOMPARE(body.value("ids"), QJsonValue(QJsonArray{"1", 2}));
        // An unset value is sent as empty text. If the key were left out, value() would give
        // Undefined, which does not equal "", so this check covers the key's presence as well.
        QCOMPARE(body.value("unset"), QJsonValue(""));
        QTRY_COMPARE_WITH_TIMEOUT(outcome.successes, 1, kWait);
    }

    void getOnAJsonClientStillUsesTheQuery()
    {
        Outcome outcome;
        client(kit::HttpClient::Encoding::Json)
            ->get("upgrade.php", {{"v", "2"}}, outcome.onSuccess(), outcome.onFailure(), nullptr);
        // The JSON setting concerns bodies only: a GET has none, so its parameters go into the URL
        // as on a form client.
        QCOMPARE(m_server->waitForRequest().target, QByteArray("/api/upgrade.php?v=2"));
    }

    void multipartSendsFieldsThenFilesWithBasicAuth()
    {
        Outcome outcome;
        // A JSON client on purpose: multipart() must send multipart parts whatever encoding the
        // client was made with.
        auto* c = client(kit::HttpClient::Encoding::Json);
        c->setBasicAuth("client-id", "client-secret");
        // The length is given because the data holds a zero byte, at which a plain C string would
        // end: 4 + 19 + 1 + 2 + 2 = 28 bytes. It ends in a line break and two dashes, the way a
        // multipart boundary begins, so a body cut at something that merely resembles a boundary
        // would show.
        const QByteArray jpeg("\xFF\xD8\xFF\xE0 not really a jpeg \x00\r\n--", 28);
        c->multipart("submitPost", {{"title", QString::fromUtf8("标题")}, {"uid", 5}},
                     {{"attachment[0]", "attachment0.jpg", "image/jpeg", jpeg},
                      {"attachment[1]", "attachment1.jpg", "image/jpeg", QByteArray(70000, 'x')}},
                     outcome.onSuccess(), outcome.onFailure(), nullptr);
        const auto request = m_server->waitForRequest("/api/submitPost");
        QCOMPARE(request.header("Authorization"),
                 "Basic " + QByteArray("client-id:client-secret").toBase64());
        // Two fields and two files, each group in the order given. Servers that read the body as a
        // stream see the fields before the files.
        QCOMPARE(request.parts.size(), 4);
        QCOMPARE(request.parts[0].name, QString("title"));
        QCOMPARE(request.parts[0].body, QString::fromUtf8("标题").toUtf8());
        // A file name is what marks a part as a file, so a plain field must come without one.
        QVERIFY(!request.parts[0].hasFileName);
        QCOMPARE(request.parts[1].name, QString("uid"));
        QCOMPARE(request.parts[1].body, QByteArray("5"));
        QCOMPARE(request.parts[2].name, QString("attachment[0]"));
        QCOMPARE(request.parts[2].fileName, QString("attachment0.jpg"));
        QCOMPARE(request.parts[2].contentType, QByteArray("image/jpeg"));
        QCOMPARE(request.parts[2].body, jpeg);
        QCOMPARE(request.parts[3].body.size(), 70000);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.successes, 1, kWait);
    }

    // Qt Network sends a request again when the server closes the connection without an
    // answer. Whatever is not a read reaches the server once, and the caller hears of the
    // failure; the next call goes out as usual.
    void nonReadsAreSentAtMostOnce_data()
    {
        // The name selects the client method in the test body, so the four ways to send go through
        // the same checks.
        QTest::addColumn<QString>("call");
        for (const char* call : {"getOnce", "postForm", "postJson", "multipart"})
            QTest::newRow(call) << QString(call);
    }
    void nonReadsAreSentAtMostOnce()
    {
        QFETCH(QString, call);
        auto* c = client();
        // Can be called again with another Outcome: first for the call that is dropped, then for
        // the one that is answered. All four branches use the same path, so requests can be
        // counted by it.
        auto send = [&](Outcome& outcome) {
            const kit::Params params{{"ordid", "o1"}};
            if (call == "getOnce")
                c->getOnce("addorder", params, outcome.onSuccess(), outcome.onFailure(), nullptr);
            else if (call == "postForm")
                c->postForm("addorder", params, outcome.onSuccess(), outcome.onFailure(), nullptr);
            else if (call == "postJson")
                c->postJson("addorder", params, outcome.onSuccess(), outcome.onFailure(), nullptr);
            else
                c->multipart("addorder", params,
                             {{"photo", "photo.jpg", "image/jpeg", QByteArray(3000, 'p')}},
                             outcome.onSuccess(), outcome.onFailure(), nullptr);
        };
        // Applies to one request only. A repeat by the network layer would get the fallback's
        // answer and turn into a success, which the checks below would notice.
        m_server->once("/api/addorder", Reply::drop());
        Outcome dropped;
        send(dropped);
        QTRY_COMPARE_WITH_TIMEOUT(dropped.calls(), 1, kWait);
        QCOMPARE(dropped.failures, 1);
        QCOMPARE(dropped.error.kind, kit::HttpError::Kind::Transport);
        // Gives a repeated request the time to arrive; counted right after the failure, it might
        // still be on its way.
        settle();
        QCOMPARE(m_server->requests("/api/addorder").size(), 1);

        Outcome answered;
        send(answered);
        QTRY_COMPARE_WITH_TIMEOUT(answered.successes, 1, kWait);
        settle();
        const auto requests = m_server->requests("/api/addorder");
        // One request from each send(): the total shows that the answered call was not repeated
        // either.
        QCOMPARE(requests.size(), 2);
        if (call == "multipart") {
            // The field "ordid" and the photo. The failed attempt must not have used up anything
            // the next upload needs, so the second body is checked in full.
            QCOMPARE(requests[1].parts.size(), 2);
            QCOMPARE(requests[1].parts[1].body, QByteArray(3000, 'p'));
        }
    }

    void multipartWithAPartThatCannotBeAddedFailsWithoutSending()
    {
        // The file's data is an empty QByteArray, which the client cannot make into a part. It
        // reports the whole call as a bad request instead of sending the "uid" field without the
        // file.
        Outcome outcome;
        client()->multipart("setavatar", {{"uid", 5}}, {{"avatar", "avatar.jpg", "image/jpeg", QByteArray()}},
                            outcome.onSuccess(), outcome.onFailure(), nullptr);
        QCOMPARE(outcome.calls(), 0);  // never inside the caller
        // The failure comes in a later turn of the event loop, so a caller can finish its own
        // set-up before it hears of it.
        QTRY_COMPARE_WITH_TIMEOUT(outcome.failures, 1, kWait);
        QCOMPARE(outcome.error.kind, kit::HttpError::Kind::BadRequest);
        settle();
        QCOMPARE(outcome.calls(), 1);
        QVERIFY(m_server->requests().isEmpty());
    }

    void basicAuthAndDefaultHeadersOnEveryRequest()
    {
        auto* c = client();
        c->setBasicAuth("id", "secret");
        c->setDefaultHeader("Accept-Language", "en");
        // Header names ignore case, so this replaces the value set one line above; the server must
        // see "zh-Hans" alone and not both values.
        c->setDefaultHeader("accept-language", "zh-Hans");
        Outcome a, b;
        c->get("login", {{"u", "x"}}, a.onSuccess(), a.onFailure(), nullptr);
        c->postForm("login", {{"u", "x"}}, b.onSuccess(), b.onFailure(), nullptr);
        // Waits until both calls have arrived, in whichever order, as the loop below looks at all
        // recorded requests.
        m_server->waitForRequest("/api/login", 2);
        for (const auto& request : m_server->requests()) {
            // Basic credentials are the base64 form of user and password joined by a colon. The
            // GET and the POST must both carry them.
            QCOMPARE(request.header("Authorization"), QByteArray("Basic aWQ6c2VjcmV0"));
            QCOMPARE(request.header("Accept-Language"), QByteArray("zh-Hans"));
        }
    }

    // What a caller receives for each kind of answer. Every request carries a token in
    // its query and the client's Basic credentials; neither may leave the origin, and
    // no failure message may quote the query.
    void faultTable_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("redirect");  // "", "same origin" or "other origin"
        QTest::addColumn<bool>("stall");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QJsonValue>("body");
        // Status and kind are compared only in rows that expect a failure; the zeros in the
        // successful rows are fillers. In a failing row, status 0 means the failure is not put
        // down to an HTTP status.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kind");
        using K = kit::HttpError::Kind;
        // The null member checks that a null inside an object is delivered as it is, unlike a body
        // that is null as a whole.
        const QJsonObject ok{{"status", 0}, {"objlist", QJsonValue::Null}};
        const auto none = QJsonValue(QJsonValue::Null);
        // Fills the columns the plain failures share: no redirect, no stall, no success, and a
        // body that is not looked at.
        auto failure = [&](const char* name, const Reply& reply, int status, K kind) {
            QTest::newRow(name) << reply << QString() << false << false << none << status << int(kind);
        };
        QTest::newRow("200 JSON dict")
            << Reply::json(ok) << QString() << false << true << QJsonValue(ok) << 0 << 0;
        QTest::newRow("201 JSON list") << Reply::json(QJsonArray{1, "a"}, 201) << QString() << false << true
                                       << QJsonValue(QJsonArray{1, "a"}) << 0 << 0;
        // A 200 whose text is not JSON, such as a login page put in the way by a network, still
        // calls the success callback, with null. Callers have to expect a null body there.
        QTest::newRow("200 non-JSON is null")
            << Reply::text("<html>portal</html>") << QString() << false << true << none << 0 << 0;
        // Valid JSON, but neither an object nor a list: only these two are handed on as a body.
        QTest::newRow("200 bare number is null")
            << Reply::text("42", 200, "application/json") << QString() << false << true << none << 0 << 0;
        // As many opening brackets as the limit allows and then as many closing ones; with a limit
        // of 3 this would be [[[]]]. The expected value comes from the kit's own parser, so the
        // row shows that a reply at the limit passes through the client unchanged.
        QByteArray deep = QByteArray(kit::kMaxJsonDepth, '[') + QByteArray(kit::kMaxJsonDepth, ']');
        QTest::newRow("200 nested to the limit") << Reply::text(deep, 200, "application/json") << QString()
                                                 << false << true << kit::parseJson(deep) << 0 << 0;
        // One more pair around it puts the text a single level past the limit. It stays
        // well-formed, so nothing but the depth can make the result null.
        deep = '[' + deep + ']';
        QTest::newRow("200 nested past the limit is null")
            << Reply::text(deep, 200, "application/json") << QString() << false << true << none << 0 << 0;
        QTest::newRow("200 chunked JSON") << Reply::chunked(QJsonDocument(ok).toJson(), 1) << QString()
                                          << false << true << QJsonValue(ok) << 0 << 0;
        // Without a length ahead, a body taken in many pieces and put together at the end.
        const QJsonObject large{{"status", 0}, {"objlist", QString(1024 * 1024, u'我')}};
        // A million (1024 * 1024) characters of three UTF-8 bytes each, about 3 MiB, so characters
        // are bound to be split between pieces. Text decoded piece by piece instead of at the end
        // would come out damaged.
        QTest::newRow("200 chunked JSON of megabytes")
            << Reply::chunked(QJsonDocument(large).toJson(), 1) << QString() << false << true
            << QJsonValue(large) << 0 << 0;
        QTest::newRow("204 empty is null")
            << Reply::withStatus(204) << QString() << false << true << none << 0 << 0;
        // The expected body is the target's JSON, not the "moved" text of the redirect itself.
        QTest::newRow("302 within the origin is followed")
            << Reply::withStatus(302, "moved") << "same origin" << false << true << QJsonValue(ok) << 0 << 0;
        // The redirect is reported as a failure with its own kind and status 302, and the other
        // server must not be contacted at all.
        QTest::newRow("302 to another origin is refused")
            << Reply::withStatus(302) << "other origin" << false << false << none << 302 << int(K::Redirect);
        // The body is the same JSON a 200 delivers as a success: the status decides, not the
        // content.
        failure("400", Reply::json(ok, 400), 400, K::Status);
        failure("404", Reply::withStatus(404, "nope"), 404, K::Status);
        failure("418", Reply::withStatus(418), 418, K::Status);
        failure("429", Reply::withStatus(429), 429, K::Status);
        failure("500 with JSON", Reply::json(ok, 500), 500, K::Status);
        failure("503", Reply::withStatus(503), 503, K::Status);
        failure("dropped connection", Reply::drop(), 0, K::Transport);
        // One byte more than allowed. The server answers 200, but the client breaks the transfer
        // off itself, hence a transport failure with status 0.
        failure("body past the size cap",
                Reply::text(QByteArray(kit::HttpClient::kMaxBodyBytes + 1, ' '), 200, "application/json"), 0,
                K::Transport);
        // The only row with `stall` set: the test body sends a first piece of the held reply and
        // then moves the clock.
        QTest::newRow("body that stalls") << Reply::hold(Reply::json(QJsonObject{{"k", QString(200, 'x')}}))
                                          << QString() << true << false << none << 0 << int(K::Timeout);
    }
    void faultTable()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, redirect);
        QFETCH(bool, stall);
        QFETCH(bool, success);
        QFETCH(QJsonValue, body);
        QFETCH(int, status);
        QFETCH(int, kind);
        // A second origin: the host is the same, but another port is enough to make the origin
        // differ. It runs in each row, so the check that nobody called it holds for all of them.
        StandinServer other;
        QVERIFY(other.listen());
        if (!redirect.isEmpty()) {
            const QUrl target =
                redirect == "same origin" ? m_server->url("/api/target") : other.url("/api/target");
            // Added here and not in the table because the ports are known only once the servers
            // listen. `reply` is this row's own copy.
            reply.headers.append({"Location", target.toEncoded()});
            m_server->on("/api/target",
                         Reply::json(QJsonObject{{"status", 0}, {"objlist", QJsonValue::Null}}));
            // Gives the other origin a good answer, so a redirect followed by mistake would end as
            // a success and leave a recorded request.
            other.on("/api/target", Reply::json(QJsonObject{{"status", 0}}));
        }
        m_server->on("/api/op", reply);
        // Empty in the rows that do not stall, which run on real time. Where it is used, it is
        // made before the client and the request whose time limits it drives.
        std::optional<kit::VirtualClock> clock;
        if (stall)
            clock.emplace();
        auto* c = client();
        c->setBasicAuth("id", "secret");
        Outcome outcome;
        c->get("op", {{"token", "tok-in-the-query"}}, outcome.onSuccess(), outcome.onFailure(), nullptr);
        if (stall) {
            m_server->waitForRequest("/api/op");
            // Ten bytes go out first, so the time-out strikes in the middle of a reply and not
            // while the client waits for one to begin.
            QVERIFY(m_server->sendAhead("/api/op", 10));
            clock->advance(kit::HttpClient::kNoProgressTimeout);
        }
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls(), 1, kWait);
        // Lets the rest of a stalled reply go after the request has already timed out; it must not
        // lead to a second callback.
        m_server->release();
        settle();
        QCOMPARE(outcome.calls(), 1);
        QCOMPARE(outcome.successes, success ? 1 : 0);
        // Only this test's path counts: tests running beside it may reach a port it reuses.
        QVERIFY(other.requests("/api/target").isEmpty());
        // Within the origin the credentials go along to the new address. value(0) gives an empty
        // entry if no request came, so the comparison fails instead of reading past the end.
        if (redirect == "same origin")
            QCOMPARE(m_server->requests("/api/target").value(0).header("Authorization"),
                     QByteArray("Basic aWQ6c2VjcmV0"));
        if (success) {
            QCOMPARE(outcome.body, body);
        } else {
            QCOMPARE(outcome.error.statusCode, status);
            QCOMPARE(int(outcome.error.kind), kind);
            // The message must say something, yet not quote the token. The second check prints the
            // message when it fails.
            QVERIFY(!outcome.error.message.isEmpty());
            QVERIFY2(!outcome.error.message.contains("tok-in-the-query"), qPrintable(outcome.error.message));
        }
    }

    // The network layer's texts quote the address in one of its forms; each is cut to the
    // same form without the query, and a path's encoded characters stay as they were.
    void failureTextsDropTheQuery_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // Text after the address must survive the cut, so the query cannot be removed by dropping
        // the rest of the message.
        const QString tail = QStringLiteral(" - server replied: Bad");
        // Puts the address into the middle of a sentence, once as the network layer would quote it
        // and once without query and fragment.
        auto row = [&](const char* name, const QString& quoted, const QString& kept) {
            QTest::newRow(name) << "Error transferring " + quoted + tail
                                << "Error transferring " + kept + tail;
        };
        // The readable form shows spaces and Chinese decoded but keeps %2F and %25, since decoding
        // these would change what the path means.
        row("as text", QStringLiteral("http://127.0.0.1:81/a b/中%2Fc%25?token=t%2Bk#f"),
            QStringLiteral("http://127.0.0.1:81/a b/中%2Fc%25"));
        row("encoded", "http://127.0.0.1:81/a%20b/%E4%B8%AD%2Fc%25?token=t%2Bk#f",
            "http://127.0.0.1:81/a%20b/%E4%B8%AD%2Fc%25");
        // Everything is decoded here: %2F has become a slash and %25 a lone percent sign, so this
        // text is no longer a valid encoded URL. It must be matched as text.
        row("fully decoded", QStringLiteral("http://127.0.0.1:81/a b/中/c%?token=t+k#f"),
            QStringLiteral("http://127.0.0.1:81/a b/中/c%"));
        // A message without the address passes through unchanged.
        QTest::newRow("not quoted") << "Connection closed"
                                    << "Connection closed";
    }
    void failureTextsDropTheQuery()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        // Makes a QUrl warning fail the test: text such as the lone percent sign must not be
        // handed to QUrl's parser in a way it complains about.
        QTest::failOnWarning(QRegularExpression("QUrl"));
        const QUrl url = QUrl::fromEncoded("http://127.0.0.1:81/a%20b/%E4%B8%AD%2Fc%25?token=t%2Bk#f");
        QCOMPARE(kit::withoutQuery(message, url), expected);
    }

    void refusedConnectionIsATransportFailure()
    {
        // Taken before the server is deleted: the address is well-formed, but nobody listens there
        // any more.
        const QUrl gone = m_server->url("/api/");
        delete m_server;
        // Not listening. It only gives m_server a live object again, which cleanup() can delete.
        m_server = new StandinServer;
        // A client of its own, because client() would ask the new server for its address and not
        // use the old one.
        kit::HttpClient c(gone);
        Outcome outcome;
        c.get("op", {}, outcome.onSuccess(), outcome.onFailure(), nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.failures, 1, kWait);
        QCOMPARE(outcome.error.kind, kit::HttpError::Kind::Transport);
    }

    void callbackDroppedWhenContextIsGone()
    {
        m_server->on("/api/slow", Reply::hold(Reply::json(QJsonObject{{"status", 0}})));
        auto* c = client();
        auto* screen = new QObject;
        QObject survivor;
        // Both requests are alike except for their contexts. The success of `kept` proves that the
        // released replies have come through, so silence from `dropped` cannot just mean that it
        // was too early to look.
        Outcome dropped, kept;
        c->get("slow", {}, dropped.onSuccess(), dropped.onFailure(), screen);
        c->get("slow", {}, kept.onSuccess(), kept.onFailure(), &survivor);
        // Both must have reached the server before the context goes; otherwise this would test a
        // request that was never sent.
        m_server->waitForRequest("/api/slow", 2);
        delete screen;
        m_server->release();
        QTRY_COMPARE_WITH_TIMEOUT(kept.successes, 1, kWait);
        settle();
        QCOMPARE(dropped.calls(), 0);
    }

    void heldRepliesArriveInReleaseOrder()
    {
        m_server->on("/api/first", Reply::hold(Reply::json(QJsonObject{{"n", 1}})));
        m_server->on("/api/second", Reply::hold(Reply::json(QJsonObject{{"n", 2}})));
        QStringList order;
        auto* c = client();
        c->get(
            "first", {}, [&](const QJsonValue&) { order << "first"; }, nullptr, nullptr);
        c->get(
            "second", {}, [&](const QJsonValue&) { order << "second"; }, nullptr, nullptr);
        // The two may arrive in either order over separate connections. Both waits are needed
        // before the count of held replies is certain.
        m_server->waitForRequest("/api/second");
        m_server->waitForRequest("/api/first");
        QCOMPARE(m_server->heldCount(), 2);
        m_server->release("/api/second");
        // The request made later is answered first: a held reply must not keep back others on the
        // same client.
        QTRY_COMPARE_WITH_TIMEOUT(order, QStringList{"second"}, kWait);
        m_server->release("/api/first");
        QTRY_COMPARE_WITH_TIMEOUT(order, QStringList({"second", "first"}), kWait);
    }

    // A transfer ends as a time-out 60 s after its last progress, and however steadily
    // its reply trickles in, at its deadline: 60 s, and a second more for every 16 KiB it
    // uploads.
    void transferEndsAsATimeOut_data()
    {
        QTest::addColumn<qsizetype>("uploadBytes");
        QTest::addColumn<double>("progressAt");  // a little of the reply then; -1: none
        QTest::addColumn<bool>("trickles");      // a byte every half second
        QTest::addColumn<double>("endsAt");
        const qsizetype mebibyte = 1024 * 1024;
        // The plain case: no progress since the start, so both limits fall at 60 s.
        QTest::newRow("nothing ever arrives") << qsizetype(0) << -1.0 << false << 60.0;
        // Progress at 30 s starts the 60 s anew, giving 90 s. The upload is what makes this
        // visible: its deadline is 124 s, while a read would be cut off at 60 s whatever had
        // arrived.
        QTest::newRow("an upload, a little of the reply at 30 s, then nothing")
            << mebibyte << 30.0 << false << 90.0;
        // A byte each half second keeps the no-progress limit away, so only the deadline can end
        // this one.
        QTest::newRow("a read that trickles") << qsizetype(0) << -1.0 << true << 60.0;
        // 1 MiB is 64 times 16 KiB, so the deadline is 60 + 64 = 124 s.
        QTest::newRow("an upload of 1 MiB that trickles") << mebibyte << -1.0 << true << 124.0;
    }
    void transferEndsAsATimeOut()
    {
        QFETCH(qsizetype, uploadBytes);
        QFETCH(double, progressAt);
        QFETCH(bool, trickles);
        QFETCH(double, endsAt);
        kit::VirtualClock clock;
        // The held text is longer than all that trickles out: up to 124 s the loop sends 247
        // single bytes, fewer than the 400 characters of the value alone. The reply therefore
        // cannot complete before its deadline.
        m_server->on("/api/getstatus", Reply::hold(Reply::json(QJsonObject{{"k", QString(400, 'x')}})));
        Outcome outcome;
        request("getstatus", uploadBytes, outcome);
        m_server->waitForRequest("/api/getstatus");
        // Finds the transfer under way among the client's descendants. request() has just made
        // this client, so there is only its one reply to find.
        auto* reply = m_client->findChild<QNetworkReply*>();
        QVERIFY(reply);
        // Counts the pieces the client has seen. Each piece is waited for before the next is sent,
        // so two cannot merge into one signal and leave the counts apart.
        int arrived = 0;
        connect(reply, &QNetworkReply::readyRead, this, [&arrived] { ++arrived; });
        // Some more of the reply, waited for until it has reached the client.
        int sent = 0;
        const auto sendAhead = [&](qsizetype bytes) {
            // The two QVERIFYs in this lambda return from the lambda only; the test itself would
            // go on after a failure.
            QVERIFY(m_server->sendAhead("/api/getstatus", bytes));
            ++sent;
            // The clock may move only once the piece has reached the client, or the progress would
            // be noted at a later time than the row assumes.
            QVERIFY(waitUntil([&] { return arrived == sent; }));
        };
        // The virtual time that has passed since the request, kept here to work out how far the
        // clock still has to move.
        double at = 0;
        if (progressAt >= 0) {
            clock.advance(progressAt);
            at = progressAt;
            sendAhead(10);
        }
        for (; trickles && at + 0.5 < endsAt; at += 0.5) {
            // The last byte goes out one second before the end, after which the clock moves to
            // half a second before it. For 60 s the loop stops with `at` at 59.5, having sent 119
            // bytes.
            sendAhead(1);
            clock.advance(0.5);
        }
        // Moves to exactly half a second before the expected end: 59.5 s for the silent read, 90 -
        // 30 - 0.5 = 59.5 s after progress at 30 s, and nothing after trickling, where the loop
        // has stopped there already.
        clock.advance(endsAt - at - 0.5);
        settle();
        // Half a second early nothing may have ended; together with the next step this pins the
        // time-out to the last half second.
        QCOMPARE(outcome.calls(), 0);
        clock.advance(0.5);
        QTRY_COMPARE(outcome.failures, 1);
        QCOMPARE(outcome.error.kind, kit::HttpError::Kind::Timeout);
        // The reply may have begun, but a transfer that timed out reports no HTTP status.
        QCOMPARE(outcome.error.statusCode, 0);
        m_server->release();
        settle();
        QCOMPARE(outcome.calls(), 1);
    }

    // A chunked body gives no length ahead: it is counted as it comes, and refused as soon
    // as it passes the cap, before much more than the cap has been taken in. So for every
    // kind of call: Qt starts one that uploads a body (sent at most once) a turn later than
    // a read. The server feeds from a thread of its own, as fast as the client lets it in.
    void chunkedBodyPastTheCapIsRefusedAsItArrives_data()
    {
        QTest::addColumn<QString>("call");
        for (const char* call : {"get", "getOnce", "postForm", "postJson", "multipart"})
            QTest::newRow(call) << QString(call);
    }
    void chunkedBodyPastTheCapIsRefusedAsItArrives()
    {
        QFETCH(QString, call);
        // Declared before the client, so it is destroyed after it and the client's connection does
        // not outlive its server thread by order of scope.
        kt::test::OnOwnThread<StandinServer> server;
        // Filled in on the server's thread by the lambda below. It stays empty, and thus invalid,
        // if the server could not listen, which the QVERIFY after it turns into a failure.
        QUrl base;
        server.run([&](StandinServer& s) {
            // 64 MB: past the cap by far, yet bounded should a client take it all.
            s.on("/api/list", Reply::chunked(QByteArray(64 * 1024, ' '), 1024));
            if (s.listen())
                base = s.url("/api/");
        });
        QVERIFY(base.isValid());
        kit::HttpClient c(base);
        Outcome outcome;
        const kit::Params params{{"orderid", "o1"}};
        if (call == "get")
            c.get("list", params, outcome.onSuccess(), outcome.onFailure(), nullptr);
        else if (call == "getOnce")
            c.getOnce("list", params, outcome.onSuccess(), outcome.onFailure(), nullptr);
        else if (call == "postForm")
            c.postForm("list", params, outcome.onSuccess(), outcome.onFailure(), nullptr);
        else if (call == "postJson")
            c.postJson("list", params, outcome.onSuccess(), outcome.onFailure(), nullptr);
        else
            c.multipart("list", params, {{"photo", "photo.jpg", "image/jpeg", QByteArray(3000, 'p')}},
                        outcome.onSuccess(), outcome.onFailure(), nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.failures, 1, kWait);
        QCOMPARE(outcome.error.kind, kit::HttpError::Kind::Transport);
        // A broken connection is a transport failure too; the text tells that the size was the
        // reason.
        QVERIFY2(outcome.error.message.contains("larger than"), qPrintable(outcome.error.message));
        settle();
        // The cap, and what the sockets' buffers on both sides may hold beside it (without
        // the count as it arrives, the client took in some 200 MB here; a call sent at
        // most once whose read-ahead never reached Qt's network thread, all 64 MB).
        qint64 sent = 0;
        // The count changes on the server's thread, so it is read there as well.
        server.run([&](StandinServer& s) { sent = s.chunkedBytesSent(); });
        QVERIFY2(sent < kit::HttpClient::kMaxBodyBytes + 16 * 1024 * 1024, qPrintable(QString::number(sent)));
    }

    // A large reply is parsed beside the GUI thread, which keeps running meanwhile; the
    // callbacks still come in the order the transfers ended, and not for a context that
    // went while its reply was being parsed.
    void largeReplyIsParsedOffTheGuiThreadInOrder()
    {
        // Written as text by hand: 60000 entries of about 103 bytes each make some 6 MB, enough to
        // keep a parser busy for a measurable time.
        QByteArray large = "{\"status\":0,\"objlist\":[";
        for (int i = 0; i < 60000; ++i)
            large += "{\"id\":" + QByteArray::number(i) + ",\"name\":\"" + QByteArray(80, 'n') + "\"},";
        // Removes the comma after the last entry, which JSON does not allow.
        large.chop(1);
        large += "]}";
        const Reply big = Reply::text(large, 200, "application/json");
        m_server->on("/api/first", Reply::hold(big));
        m_server->on("/api/gone", Reply::hold(big));
        m_server->on("/api/small", Reply::hold(Reply::json(QJsonObject{{"status", 0}})));
        auto* c = client();
        auto* screen = new QObject;
        QStringList order;
        qsizetype items = 0;
        // The GUI thread's timer: how many times it fired by each moment.
        int ticks = 0;
        // -1 tells "the callback has not come" apart from a callback at tick 0.
        int ticksAtFirst = -1;
        c->get(
            "first", {},
            [&](const QJsonValue& body) {
                order << "first";
                items = body["objlist"].toArray().size();
                ticksAtFirst = ticks;
            },
            nullptr, nullptr);
        c->get(
            "gone", {}, [&](const QJsonValue&) { order << "gone"; }, nullptr, screen);
        c->get(
            "small", {}, [&](const QJsonValue&) { order << "small"; }, nullptr, nullptr);
        // All three replies must be held by the server, and so their transfers be open, before the
        // loop below looks for them.
        m_server->waitForRequest("/api/first");
        m_server->waitForRequest("/api/gone");
        m_server->waitForRequest("/api/small");

        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        // An interval of 0 fires whenever the event loop has nothing else to do, so the count
        // stands still exactly while the GUI thread is blocked.
        timer.start(0);
        QHash<QString, int> ticksAtEnd;
        for (QNetworkReply* reply : c->findChildren<QNetworkReply*>()) {
            const QString path = reply->url().path();
            // `path` is captured by value because it belongs to one pass of the loop; the rest
            // outlives the connection's use in this test.
            connect(reply, &QNetworkReply::finished, this, [&, path] {
                ticksAtEnd[path] = ticks;
                // Takes the context away at the moment the transfer ends, when the reply is in but
                // its callback has not been delivered.
                if (path == "/api/gone")
                    delete screen;
            });
        }
        // The replies are let go one by one, each after the one before has finished, which fixes
        // the order in which the transfers end.
        m_server->release("/api/first");
        QTRY_VERIFY(ticksAtEnd.contains("/api/first"));
        m_server->release("/api/gone");
        QTRY_VERIFY(ticksAtEnd.contains("/api/gone"));
        // The small reply needs hardly any parsing and could overtake the large ones; it must
        // still wait its turn.
        m_server->release("/api/small");
        QTRY_COMPARE(order, QStringList({"first", "small"}));
        settle();
        // Checked again after settling, as a late "gone" would be added only now.
        QCOMPARE(order, QStringList({"first", "small"}));
        // The full count shows that the body parsed on the other thread arrived whole.
        QCOMPARE(items, 60000);
        // The timer fired between the end of the large transfer and its callback.
        QVERIFY2(ticksAtFirst > ticksAtEnd.value("/api/first"),
                 qPrintable(QStringLiteral("%1 ticks at the end, %2 at the callback")
                                .arg(ticksAtEnd.value("/api/first"))
                                .arg(ticksAtFirst)));
    }

    // At start-up the first screen's requests wait for its first frame; a request whose
    // context went meanwhile is never sent.
    void requestsBeforeTheFirstFrameGoOutAfterIt()
    {
        kit::VirtualClock clock;  // the gate's own time limit never comes
        // From here the gate holds back requests in the whole process until a window has shown its
        // first frame.
        kit::FirstFrame::hold();
        Outcome first, second, dropped;
        auto* gone = new QObject;
        // client() is called once only. A second call would delete the client together with the
        // request it is holding, so the lines below use m_client.
        client()->get("first", {}, first.onSuccess(), first.onFailure(), nullptr);
        m_client->get("gone", {}, dropped.onSuccess(), dropped.onFailure(), gone);
        m_client->postForm("second", {{"a", "1"}}, second.onSuccess(), second.onFailure(), nullptr);
        // The context goes while its request is still waiting, unlike in the earlier test, where
        // the request had already been sent.
        delete gone;
        kt::test::runPostedTurns();  // the gate holds them: nothing is sent
        QVERIFY(m_server->requests().isEmpty());

        kit::Window window;
        // Showing the window leads to the first frame, which opens the gate.
        window.makeKeyAndVisible();
        QTRY_VERIFY_WITH_TIMEOUT(!kit::FirstFrame::isHeld(), kWait);
        // The sum cannot reach 2 with one request missing, and the two may end in either order.
        QTRY_COMPARE_WITH_TIMEOUT(first.successes + second.successes, 2, kWait);
        settle();
        // A set, because the order of arrival over separate connections is not fixed. It would
        // hide a request sent twice, so the number of requests is compared as well.
        QSet<QByteArray> targets;
        for (const auto& request : m_server->requests())
            targets << request.target;
        QCOMPARE(targets, (QSet<QByteArray>{"/api/first", "/api/second"}));
        QCOMPARE(m_server->requests().size(), 2);
        QCOMPARE(dropped.calls(), 0);
    }

    void tlsIsVerified()
    {
        const auto& certificates = kt::test::TestCertificates::shared();
        QVERIFY2(certificates.isValid(), qPrintable(certificates.error()));
        // A server of its own, since the one from init() speaks plain HTTP.
        StandinServer tls;
        QVERIFY(tls.listenTls(certificates));
        tls.on("/account/login", Reply::json(QJsonObject{{"status", 0}}));
        const QUrl base = tls.url("/account/");

        // Not trusted: the handshake fails and the request is a TLS failure.
        kit::HttpClient untrusted(base, kit::HttpClient::Encoding::Json);
        Outcome refused;
        untrusted.postJson("login", {{"u", "x"}}, refused.onSuccess(), refused.onFailure(), nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(refused.failures, 1, kWait);
        QCOMPARE(refused.error.kind, kit::HttpError::Kind::Tls);
        // The handshake comes before any HTTP, so neither the path nor the body may have reached
        // the server.
        QVERIFY(tls.requests().isEmpty());

        // Set before the next client is made. The server and the call stay the same, so the added
        // CA is the only thing that can turn the failure into a success.
        kit::HttpClient::setExtraCaCertificates(certificates.ca().toPem());
        kit::HttpClient trusted(base, kit::HttpClient::Encoding::Json);
        Outcome accepted;
        trusted.postJson("login", {{"u", "x"}}, accepted.onSuccess(), accepted.onFailure(), nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(accepted.successes, 1, kWait);
        QCOMPARE(tls.waitForRequest("/account/login").json().toObject().value("u"), QJsonValue("x"));

        // The CA named by the settings (what ./run's stand-ins write) is trusted too.
        kit::HttpClient::setExtraCaCertificates({});
        // The list has just been emptied, so only the file named in the settings can make the next
        // client trust the server.
        kit::Settings::override("kKTExtraCaFile", certificates.caPath());
        kit::HttpClient configured(base, kit::HttpClient::Encoding::Json);
        // Cleared before the request is sent: the client has to take the setting in while it is
        // constructed. It also keeps the override from later tests.
        kit::Settings::clearOverrides();
        Outcome viaSettings;
        configured.get("login", {}, viaSettings.onSuccess(), viaSettings.onFailure(), nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(viaSettings.successes, 1, kWait);
    }

    // The clients the program keeps to its end let go of Qt's network managers when the
    // event loop ends: their threads would otherwise close their connections after main()
    // has returned, on a torn-down Qt. (Last here: the signal ends every session made so far.)
    void theNetworkThreadsEndWithTheEventLoop()
    {
        // Looks through all descendants and goes by class name, so managers are found wherever
        // below the client they sit.
        const auto managers = [](QObject* owner) {
            int count = 0;
            for (QObject* child : owner->findChildren<QObject*>())
                count += child->inherits("QNetworkAccessManager") ? 1 : 0;
            return count;
        };
        kit::HttpClient* kept = client();
        Outcome outcome;
        kept->get("first", {}, outcome.onSuccess(), outcome.onFailure(), nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.successes, 1, kWait);
        // Proves that a finished request leaves a manager behind; without this, the zero at the
        // end would also hold for a client that never had one.
        QVERIFY(managers(kept) > 0);
        // Emits the signal by name without ending the event loop. Sender and caller share a
        // thread, so its direct receivers have run by the time the call returns.
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
        // No event is processed in between: the managers must be gone when the signal returns, as
        // no further turn of the loop would come at a real exit.
        QCOMPARE(managers(kept), 0);
    }
};

// The test classes carry Q_OBJECT in a .cpp file, so moc's output for them has to be included
// after their definitions, as the last line does.
KT_TEST(TestPercentEncoding)
KT_TEST(TestHttpClient)
#include "tst_HttpClient.moc"
