/*
 * Checks where opening a board row leads, for a post and for a promotion. Each data row sets the
 * link, the channel id and the reachability, calls KTBoardRowOpener::open, then compares what went
 * to the URL opener with the screens handed to the callback. The session, the reachability and the
 * URL opener are shared objects rather than members of the test, so opens() sets them before the
 * call.
 */
#include "BoardEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTNetworkFailer.h"
#include "MessageBoard/KTBoardRowOpener.h"
#include "MessageBoard/KTUserComment.h"
#include "kit/net/Reachability.h"
#include "kit/ui/UrlOpener.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <memory>

using namespace kt::test;

class TestKTBoardRowOpener : public QObject {
    Q_OBJECT
    std::unique_ptr<BoardEnvironment> env;

private slots:
    void init() { env = std::make_unique<BoardEnvironment>(); }
    void cleanup()
    {
        // The handler is static and would outlive this test object, so it is taken out by hand.
        kit::UrlOpener::setHandler(nullptr);
        env.reset();
    }

    // A post opens its page; a promotion opens its web link while the hotspot lets the
    // Internet through, the failure page while it does not, and nothing for another link.
    void opens_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("chan");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("pushed");  // the class of the screen pushed, or ""
        QTest::addColumn<int>("opened");
        const QString web = QStringLiteral("https://promo.example/a");
        QTest::newRow("post") << ""
                              << "45" << true << "KTUserComment" << 0;
        // A link of length 1 counts as absent: "x" takes the same way as the empty link above.
        QTest::newRow("one character is no link") << "x"
                                                  << "45" << true << "KTUserComment" << 0;
        QTest::newRow("promotion") << web << "45" << true << "" << 1;
        // Differs from the promotion row in the channel alone, so the failure page here comes from
        // the channel while the network is reachable.
        QTest::newRow("no Internet time") << web << "12" << true << "KTNetworkFailer" << 0;
        QTest::newRow("no network") << web << "45" << false << "KTNetworkFailer" << 0;
        QTest::newRow("not a web address") << "javascript:alert(1)"
                                           << "45" << true << "" << 0;
    }
    void opens()
    {
        QFETCH(QString, link);
        QFETCH(QString, chan);
        QFETCH(bool, reachable);
        QFETCH(QString, pushed);
        QFETCH(int, opened);
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        session.setChan_id(chan);
        session.setChannel_expires(QStringLiteral("0"));
        kit::Reachability::shared().setFake(reachable);
        // The handler stands in for the real opening; the links are still counted in opened(),
        // which is cleared next so that the count starts at zero.
        kit::UrlOpener::setHandler([](const QUrl&) { return true; });
        kit::UrlOpener::clearOpened();
        KTMessageTableItem item;
        item.setPostID(QStringLiteral("500"));
        item.setIosAdvertURL(link);
        QList<kit::ViewController*> screens;
        // The callback just collects the screens. No navigation stack takes them, which is why
        // they are deleted by hand at the end.
        KTBoardRowOpener::open(item, [&screens](kit::ViewController* screen) { screens << screen; });
        QCOMPARE(kit::UrlOpener::opened().size(), opened);
        QCOMPARE(screens.size(), pushed.isEmpty() ? 0 : 1);
        if (screens.isEmpty())
            return;
        QCOMPARE(QString::fromLatin1(screens.first()->metaObject()->className()), pushed);
        if (auto* page = qobject_cast<KTUserComment*>(screens.first()))
            QCOMPARE(page->postID(), QStringLiteral("500"));
        if (auto* failer = qobject_cast<KTNetworkFailer*>(screens.first()))
            QCOMPARE(failer->title(), QStringLiteral("找不到网页"));
        qDeleteAll(screens);
    }
};

KT_TEST(TestKTBoardRowOpener)
#include "tst_KTBoardRowOpener.moc"
