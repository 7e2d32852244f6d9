#include "support/StandinCertificates.h"
#include "support/TestRegistry.h"

#include "kit/webengine/WebCertificatePolicy.h"

#include <QTest>

using kt::test::TestCertificates;

// Which refused certificates a web page may get past: only an unknown authority, and
// only with a chain that verifies up to an extra CA for the page's own host. The
// impostor set has the very same names as the trusted one, with other keys.
class WebCertificatePolicyTest : public QObject {
    Q_OBJECT

    // "leaf", "ca", "impostor leaf", "impostor ca", joined by "+".
    static QList<QSslCertificate> certificates(const QString& names)
    {
        const auto& ours = TestCertificates::shared();
        const auto& other = TestCertificates::impostor();
        QList<QSslCertificate> list;
        for (const QString& name : names.split('+', Qt::SkipEmptyParts)) {
            if (name == "leaf")
                list.append(ours.server());
            else if (name == "ca")
                list.append(ours.ca());
            else if (name == "impostor leaf")
                list.append(other.server());
            else if (name == "impostor ca")
                list.append(other.ca());
        }
        return list;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(TestCertificates::shared().isValid(), qPrintable(TestCertificates::shared().error()));
        QVERIFY2(TestCertificates::impostor().isValid(), qPrintable(TestCertificates::impostor().error()));
    }

    void decision_data()
    {
        QTest::addColumn<bool>("unknownAuthority");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("chain");
        QTest::addColumn<QString>("extraCa");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("signed by the extra CA") << true << "127.0.0.1"
                                                << "leaf"
                                                << "ca" << true;
        QTest::newRow("by its DNS name") << true << "localhost"
                                         << "leaf"
                                         << "ca" << true;
        QTest::newRow("root sent along") << true << "127.0.0.1"
                                         << "leaf+ca"
                                         << "ca" << true;
        QTest::newRow("among other CAs") << true << "127.0.0.1"
                                         << "leaf"
                                         << "impostor ca+ca" << true;
        QTest::newRow("another host") << true << "example.com"
                                      << "leaf"
                                      << "ca" << false;
        QTest::newRow("another error") << false << "127.0.0.1"
                                       << "leaf"
                                       << "ca" << false;
        QTest::newRow("no extra CA") << true << "127.0.0.1"
                                     << "leaf"
                                     << "" << false;
        QTest::newRow("impostor with its root") << true << "127.0.0.1"
                                                << "impostor leaf+impostor ca"
                                                << "ca" << false;
        QTest::newRow("impostor alone") << true << "127.0.0.1"
                                        << "impostor leaf"
                                        << "ca" << false;
        QTest::newRow("same-named CA, other key") << true << "127.0.0.1"
                                                  << "leaf"
                                                  << "impostor ca" << false;
        QTest::newRow("self-signed") << true << "127.0.0.1"
                                     << "impostor ca"
                                     << "ca" << false;
        QTest::newRow("the CA itself") << true << "127.0.0.1"
                                       << "ca"
                                       << "ca" << false;
        QTest::newRow("no chain") << true << "127.0.0.1"
                                  << ""
                                  << "ca" << false;
    }

    void decision()
    {
        QFETCH(bool, unknownAuthority);
        QFETCH(QString, host);
        QFETCH(QString, chain);
        QFETCH(QString, extraCa);
        QFETCH(bool, accepted);
        const QUrl url("https://" + host + ":8443/kestrum/p2p");
        QCOMPARE(
            kit::acceptsCertificateError(unknownAuthority, url, certificates(chain), certificates(extraCa)),
            accepted);
    }
};
KT_TEST(WebCertificatePolicyTest)

#include "tst_WebCertificatePolicy.moc"
