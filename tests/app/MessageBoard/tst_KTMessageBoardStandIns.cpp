/*
 * Runs three screens through a navigation controller in a window and checks how each leaves when
 * its left bar button is triggered. A screen is either pushed above the root or presented inside a
 * navigation controller of its own, and the expected exit differs accordingly: a pop back to the
 * root or a dismissal. Transitions run on a virtual clock, so each one is followed by a one-second
 * advance before the controller's state is read.
 */
#include "MessageBoard/KTUserComment.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "Shop/KTGetPackage.h"
#include "UserTopic/KTTopicDetail.h"
#include "kit/core/Clock.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"

#include <QPointer>
#include <QTest>

// The screens the board opens before their features exist: what their openers rely on.
class TestKTMessageBoardStandIns : public QObject {
    Q_OBJECT
    std::unique_ptr<kt::test::AppFixture> m_app;
    std::unique_ptr<kit::VirtualClock> m_clock;
    std::unique_ptr<kit::Window> m_window;
    // This test never deletes the controller or the root. A QPointer reads as null once its object
    // has been destroyed.
    QPointer<kit::NavigationController> m_nav;
    QPointer<kit::ViewController> m_root;

    void push(kit::ViewController* screen)
    {
        m_nav->pushViewController(screen, true);
        m_clock->advance(1);
        QCOMPARE(m_nav->topViewController(), screen);
    }
    void back(kit::ViewController* screen)
    {
        screen->navigationItem()->leftBarButtonItem()->trigger();
        m_clock->advance(1);
    }

private slots:
    void init()
    {
        m_app = std::make_unique<kt::test::AppFixture>();
        m_clock = std::make_unique<kit::VirtualClock>();
        m_window = std::make_unique<kit::Window>();
        m_root = new kit::ViewController;
        m_nav = new kit::NavigationController(m_root);
        m_window->setRootViewController(m_nav);
        m_window->makeKeyAndVisible();
    }
    void cleanup()
    {
        // Reverse of init(): the window goes first, while the clock and the fixture it was built
        // under still exist.
        m_window.reset();
        m_clock.reset();
        m_app.reset();
    }

    void pagesWithABlockCallItWithNothingChangedThenPop()
    {
        // Both blocks append to this one list, so it grows from one false to two. A block called
        // twice, or with true, would break the comparison.
        QList<bool> calls;
        auto* post = new KTUserComment;
        post->setPostID("1001");
        post->setDismissBlock([&calls](bool collected) { calls << collected; });
        push(post);
        back(post);
        QCOMPARE(calls, QList<bool>{false});
        QCOMPARE(m_nav->topViewController(), m_root.data());

        auto* topic = new KTTopicDetail;
        topic->setTopicId("7");
        topic->setDismissBlock([&calls](bool changed) { calls << changed; });
        push(topic);
        back(topic);
        QCOMPARE(calls, (QList<bool>{false, false}));
        QCOMPARE(m_nav->topViewController(), m_root.data());
    }

    void packageScreenDismissesWhenPresentedFromADialogElsePops()
    {
        auto* package = new KTGetPackage;
        package->setComeFrom("AlertView");
        auto* presented = new kit::NavigationController(package);
        m_nav->presentViewController(presented, true);
        m_clock->advance(1);
        QCOMPARE(m_nav->presentedViewController(), presented);
        back(package);
        // Here package is the bottom screen of its own controller, so leaving has to clear the
        // presentation, not pop a screen.
        QVERIFY(!m_nav->presentedViewController());

        auto* pushed = new KTGetPackage;
        pushed->setComeFrom("UserCenter");
        push(pushed);
        back(pushed);
        QCOMPARE(m_nav->topViewController(), m_root.data());
    }
};

KT_TEST(TestKTMessageBoardStandIns)
#include "tst_KTMessageBoardStandIns.moc"
