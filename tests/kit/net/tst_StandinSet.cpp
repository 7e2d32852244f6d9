#include "kit/core/Settings.h"
#include "kit/net/HttpClient.h"
#include "support/AppFixture.h"
#include "support/StandinSet.h"
#include "support/TestRegistry.h"

#include <QJsonObject>
#include <QTest>

using kt::test::Reply;
using kt::test::StandinRole;

class TestStandinSet : public QObject {
    Q_OBJECT
private slots:
    // The app's clients, built on the settings' base URLs, reach their in-process
    // stand-in, over TLS where the real server is HTTPS.
    void settingsPointAtTheStandins()
    {
        kt::test::AppFixture app;
        kt::test::StandinSet servers;
        QVERIFY(servers.isValid());
        for (const auto& info : kt::test::standinServerInfos()) {
            if (info.role == StandinRole::Financing)
                continue;  // a web page, not an API
            auto& server = servers.server(info.role);
            server.on(server.url().path() + QString::fromLatin1(info.basePath).mid(1) + "ping",
                      Reply::json(QJsonObject{{"server", info.name}}));
            kit::HttpClient client(QUrl(kit::Settings::value(info.settingKey)));
            QCOMPARE(client.baseUrl().scheme(), info.tls ? QString("https") : QString("http"));
            QJsonValue body;
            client.get(
                "ping", {}, [&](const QJsonValue& value) { body = value; }, nullptr, nullptr);
            QTRY_COMPARE(body.toObject().value("server").toString(), QString(info.name));
        }
        QCOMPARE(kit::Settings::value("kKTReachabilityHost"),
                 "127.0.0.1:" + QString::number(servers.api().port()));
    }
};

KT_TEST(TestStandinSet)
#include "tst_StandinSet.moc"
