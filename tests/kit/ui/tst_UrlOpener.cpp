#include "kit/ui/UrlOpener.h"
#include "support/TestRegistry.h"

#include <QTest>

class TestUrlOpener : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        kit::UrlOpener::setHandler([](const QUrl&) { return true; });
        kit::UrlOpener::clearOpened();
        kit::UrlOpener::setTelephoneAllowed(false);
    }
    void cleanup() { kit::UrlOpener::setHandler(nullptr); }

    void onlyWebAddressesReachTheSystem_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("http") << "http://example.com/update" << true;
        QTest::newRow("https upper-case scheme") << "HTTPS://example.com/a?b=1" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom scheme") << "weixin://dl/business" << false;
        QTest::newRow("app settings") << "app-settings:" << false;
        QTest::newRow("bare path") << "/usr/bin/xterm" << false;
        QTest::newRow("http without host") << "http:///x" << false;
        QTest::newRow("tel not allowed") << "tel:10086" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyWebAddressesReachTheSystem()
    {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        QCOMPARE(kit::UrlOpener::canOpenURL(QUrl(url)), opens);
        QCOMPARE(kit::UrlOpener::openURL(QUrl(url)), opens);
        QCOMPARE(kit::UrlOpener::opened().size(), opens ? 1 : 0);
    }

    void telephoneWhereAllowed()
    {
        kit::UrlOpener::setTelephoneAllowed(true);
        QVERIFY(kit::UrlOpener::openURL(QUrl("tel:4008001234")));
        QVERIFY(!kit::UrlOpener::openURL(QUrl("tel:")));
        QCOMPARE(kit::UrlOpener::opened(), QList<QUrl>({QUrl("tel:4008001234")}));
    }
};

KT_TEST(TestUrlOpener)
#include "tst_UrlOpener.moc"
