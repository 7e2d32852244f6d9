#include "kit/core/Settings.h"
#include "kit/net/HttpClient.h"
#include "support/AppFixture.h"
#include "support/StandinCertificates.h"
#include "support/StandinSet.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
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

    // The stand-in program keeps its certificates beside its settings: the next run uses
    // them (the settings name the same CA), a damaged set is made again, and the servers
    // answer over TLS with either to a client that trusts the CA file.
    void certificatesAreKeptInAFolder()
    {
        kt::test::AppFixture app;
        QTemporaryDir run;
        const QString folder = QDir(run.path()).filePath("certificates");
        const auto answersOverTls = [](const kt::test::TestCertificates& certificates) {
            kt::test::StandinServer server;
            if (!server.listenTls(certificates))
                return false;
            server.on("/ping", Reply::json(QJsonObject{{"server", "kept"}}));
            kit::Settings::override("kKTExtraCaFile", certificates.caPath());
            kit::HttpClient client(server.url("/"));
            kit::Settings::clearOverrides();
            QJsonValue body;
            client.get(
                "ping", {}, [&](const QJsonValue& value) { body = value; }, nullptr, nullptr);
            return QTest::qWaitFor([&] { return body.toObject().value("server") == "kept"; },
                                   kt::test::kWaitMs);
        };

        const kt::test::TestCertificates made(folder);
        QVERIFY2(made.isValid(), qPrintable(made.error()));
        QCOMPARE(made.caPath(), QDir(folder).filePath("ca.pem"));
        QCOMPARE(
            QFile::permissions(QDir(folder).filePath("server.key")) & (QFile::ReadOther | QFile::ReadGroup),
            QFile::Permissions());
        QVERIFY(answersOverTls(made));

        const kt::test::TestCertificates kept(folder);
        QVERIFY(kept.isValid());
        QCOMPARE(kept.ca(), made.ca());
        QCOMPARE(kept.server(), made.server());

        QFile server(QDir(folder).filePath("server.pem"));
        QVERIFY(server.open(QIODevice::WriteOnly | QIODevice::Truncate));
        server.close();
        const kt::test::TestCertificates remade(folder);
        QVERIFY2(remade.isValid(), qPrintable(remade.error()));
        QVERIFY(remade.ca() != made.ca());
        QCOMPARE(remade.caPath(), made.caPath());
        QVERIFY(answersOverTls(remade));
    }
};

KT_TEST(TestStandinSet)
#include "tst_StandinSet.moc"
