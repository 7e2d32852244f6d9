// Sentinel secrets go through every path a secret takes (the credential store, the
// HTTP client with a token in a query, a path and a body, failures of each kind, the
// log macro) and must not show up in a single captured log line.
#include "kit/core/CredentialStoreMemory.h"
#include "kit/core/Log.h"
#include "kit/net/HttpClient.h"
#include "support/StandinServer.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using kt::test::Reply;

class TestSecrets : public QObject {
    Q_OBJECT

    QStringList m_lines;
    QStringList m_errorTexts;

    int m_done = 0;
    void request(const std::function<void(kit::HttpClient::Success, kit::HttpClient::Failure)>& send)
    {
        send([this](const QJsonValue&) { ++m_done; },
             [this](const kit::HttpError& error) {
                 m_errorTexts << error.message;
                 ++m_done;
             });
    }

private slots:
    void init()
    {
        m_lines.clear();
        m_errorTexts.clear();
        m_done = 0;
        kit::Log::setSink([this](const QString& line) { m_lines << line; });
    }
    void cleanup()
    {
        kit::Log::setSink(nullptr);
        kit::CredentialStore::setCurrent(nullptr);
    }

    void sentinelsNeverReachTheLog()
    {
        // Kept by the credential store (registered with redaction on the way through).
        const QString token = QStringLiteral("SENTINELtok3nA9Qz");
        const QString password = QStringLiteral("SENTINELpwdB7Xy");
        // Never registered anywhere: only the client's own discipline keeps them out.
        const QString inQuery = QStringLiteral("SENTINELqueryC4u3");
        const QString inBody = QStringLiteral("SENTINELbodyD0d1");
        const QStringList sentinels{token, password, inQuery, inBody};

        kit::CredentialStoreMemory store;
        kit::CredentialStore::setCurrent(&store);
        QObject context;
        kit::CredentialStore::current().store("access_token", token, &context);
        kit::CredentialStore::current().store("imcloudpwd", password, &context);
        kit::CredentialStore::Values loaded;
        kit::CredentialStore::current().load(
            {"access_token", "imcloudpwd"}, &context,
            [&](const kit::CredentialStore::Values& values) { loaded = values; });
        QTRY_COMPARE(loaded.value("access_token"), token);
        QCOMPARE(loaded.value("imcloudpwd"), password);

        kt::test::StandinServer server;
        QVERIFY(server.listen());
        server.on("/api/auth2Internet", Reply::withStatus(500, "token=" + token.toUtf8()));
        server.on("/api/dropped", Reply::drop());
        server.on("/api/feedback", Reply::withStatus(404));
        server.on("/api/login", Reply::json(QJsonObject{{"status", 1}}, 403));
        server.on("/api/submitPost", Reply::withStatus(502));
        kit::HttpClient client(server.url("/api/"));
        client.setBasicAuth("client-id", password);

        const kit::Params query{{"token", loaded.value("access_token")}, {"pmac", inQuery}};
        request([&](auto ok, auto fail) { client.get("auth2Internet", query, ok, fail, nullptr); });
        request([&](auto ok, auto fail) { client.get("dropped?t=" + inQuery, query, ok, fail, nullptr); });
        request([&](auto ok, auto fail) { client.get("user/" + token + "/info", {}, ok, fail, nullptr); });
        request([&](auto ok, auto fail) {
            client.postForm("feedback", {{"content", inBody}, {"token", token}}, ok, fail, nullptr);
        });
        request([&](auto ok, auto fail) {
            client.postJson("login", {{"password", password}, {"note", inBody}}, ok, fail, nullptr);
        });
        request([&](auto ok, auto fail) {
            client.multipart("submitPost", {{"c", inBody}}, {}, ok, fail, nullptr);
        });
        // A refused connection: a transport failure, logged with its address.
        kit::HttpClient refused(QUrl(QStringLiteral("http://127.0.0.1:1/api/")));
        request([&](auto ok, auto fail) { refused.get("auth2Internet", query, ok, fail, nullptr); });
        QTRY_COMPARE(m_done, 7);
        QCOMPARE(server.requests("/api/feedback").value(0).formValue("content"), inBody);  // really sent

        // What app code itself writes to the log.
        const QJsonObject reply{{"access_token", token}, {"imcloudpwd", password}, {"uid", 7}};
        KT_LOG("login reply " + QString::fromUtf8(QJsonDocument(reply).toJson()));
        KT_LOG(kit::Log::redactedUrl(client.urlFor("auth2Internet", {{"token", token}})));
        KT_LOG("session token is " + token);

        QVERIFY(m_lines.size() >= 10);
        for (const QString& line : std::as_const(m_lines) + m_errorTexts) {
            for (const QString& sentinel : sentinels)
                QVERIFY2(!line.contains(sentinel), qPrintable(line));
        }
    }
};

KT_TEST(TestSecrets)
#include "tst_Secrets.moc"
