/*
 * Checks, as a table, what is decided for each request a web view is about to make: whether it
 * loads, whether it finishes the progress, and whether it starts a new page. The decision depends
 * on the request and its main document, the navigation type, the address now shown and the address
 * of the finished signal. decides_data() names one situation per row, and decides() builds the
 * inputs from strings and compares all three answers.
 */
#include "support/TestRegistry.h"

#include "External/KTWebViewControl/KTWebRequestPolicy.h"

#include <QTest>

class TestKTWebRequestPolicy : public QObject {
    Q_OBJECT
    static inline const QString kComplete = QStringLiteral("webviewprogress:///complete");

private slots:
    void decides_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("mainDocument");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("load");
        QTest::addColumn<bool>("finishes");
        QTest::addColumn<bool>("newPage");

        const int link = kit::WebViewNavigationTypeLinkClicked;
        const QString page = "http://a.test/p";
        // clang-format off
        QTest::newRow("the page's finished signal") << kComplete << page << link << page << false << true << false;
        // With no current address, a top-level web address counts as a new page whatever the type
        // says.
        QTest::newRow("first load") << page << page << int(kit::WebViewNavigationTypeOther) << "" << true << false << true;
        QTest::newRow("link to another page") << "https://b.test/q" << "https://b.test/q" << link << page << true << false << true;
        QTest::newRow("form sent") << "http://a.test/f" << "http://a.test/f" << int(kit::WebViewNavigationTypeFormSubmitted) << page << true << false << true;
        QTest::newRow("reload") << page << page << int(kit::WebViewNavigationTypeReload) << page << true << false << true;
        // The fragment alone does not decide. This row and the next two differ in the address
        // compared with the current one: the same page stays, a different or empty one starts
        // anew.
        QTest::newRow("jump within the page") << page + "#part" << page + "#part" << link << page << true << false << false;
        QTest::newRow("another page's part") << "http://a.test/r#part" << "http://a.test/r#part" << link << page << true << false << true;
        QTest::newRow("a part before any page") << page + "#part" << page + "#part" << link << "" << true << false << true;
        // The request differs from its main document, which marks it as a frame.
        QTest::newRow("a frame of the page") << "http://ads.test/f" << page << link << page << true << false << false;
        // It does load, but the address and progress of the current page are kept.
        QTest::newRow("back or forward") << "http://a.test/old" << "http://a.test/old" << int(kit::WebViewNavigationTypeBackForward) << page << true << false << false;
        QTest::newRow("not a web address") << "mailto:x@a.test" << "mailto:x@a.test" << link << page << true << false << false;
        QTest::newRow("blank page") << "about:blank" << "about:blank" << link << page << true << false << false;
        // clang-format on
    }

    void decides()
    {
        QFETCH(QString, url);
        QFETCH(QString, mainDocument);
        QFETCH(int, type);
        QFETCH(QString, current);
        QFETCH(bool, load);
        QFETCH(bool, finishes);
        QFETCH(bool, newPage);
        // The type is a plain int in the table and becomes the enum again here.
        const KTWebRequestDecision decision = KTWebRequestPolicy(
            {QUrl(url), QUrl(mainDocument)}, kit::WebViewNavigationType(type), QUrl(current), kComplete);
        QCOMPARE(decision.load, load);
        QCOMPARE(decision.finishesProgress, finishes);
        QCOMPARE(decision.startsNewPage, newPage);
    }
};

KT_TEST(TestKTWebRequestPolicy)
#include "tst_KTWebRequestPolicy.moc"
