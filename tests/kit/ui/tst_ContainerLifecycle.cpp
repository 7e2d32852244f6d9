/*
 * Takes shown screens through pops, pushes, stack replacement and dismissal, and checks what a
 * leaving screen can still see of its containers at each step. Screens write a line into a shared
 * journal from inside their appearance calls, so the state is caught at that moment and not
 * afterwards. A test acts, takes the lines so far, and for an animated change moves the virtual
 * clock past the transition to get the rest. A popped screen still has its navigation controller
 * in willDisappear and has lost it by didDisappear; it is destroyed later, when posted events run.
 */
#include "kit/core/Clock.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"

#include <QPointer>
#include <QTest>

// What a screen still knows of its containers in each appearance call: screens that put
// the bars back or hand work to their navigation controller as they leave rely on it.
namespace {

struct Journal {
    QStringList lines;
    QHash<const QObject*, QString> names;
    // "-" means there was no object at all, "?" one that was never entered in `names`, so an
    // unexpected container shows up in a comparison instead of passing as none.
    QString nameOf(const QObject* o) const { return o ? names.value(o, "?") : "-"; }
};

class Witness : public kit::ViewController {
public:
    Witness(const QString& name, Journal& journal) : m_name(name), m_journal(journal)
    {
        journal.names.insert(this, name);
    }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }

private:
    // "B:willDisappear nav=N(off)": N answers as the navigation controller, its stack no
    // longer holds B; "presenting=" names the presenter.
    void note(const QString& step)
    {
        // Asked during the call itself: the answer changes between willDisappear and didDisappear,
        // so reading it after the transition would miss the first state.
        kit::NavigationController* nav = navigationController();
        QString where = m_journal.nameOf(nav);
        if (nav)
            where += nav->viewControllers().contains(this) ? "(on)" : "(off)";
        m_journal.lines << QString("%1:%2 nav=%3 presenting=%4")
                               .arg(m_name, step, where, m_journal.nameOf(presentingViewController()));
    }
    QString m_name;
    Journal& m_journal;
};

// Empties the lines but keeps the names, so the next comparison covers just the calls made since
// this one.
QStringList take(Journal& journal)
{
    QStringList out = journal.lines;
    journal.lines.clear();
    return out;
}

}  // namespace

class TestContainerLifecycle : public QObject {
    Q_OBJECT
    kit::VirtualClock* clock = nullptr;
    kit::Window* window = nullptr;
    kit::NavigationController* nav = nullptr;
    Journal journal;

    // A shown stack of the named screens, its calls so far dropped.
    QList<QPointer<Witness>> stackOf(const QStringList& names)
    {
        // QPointers turn null when a screen is destroyed, which is how the tests see that a popped
        // screen is gone. `names` must not be empty, as the first one becomes the root.
        QList<QPointer<Witness>> screens;
        for (const QString& name : names)
            screens << new Witness(name, journal);
        nav = new kit::NavigationController(screens.first());
        journal.names.insert(nav, "N");
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // Pushing without animation sends all four appearance calls before returning, so the clear
        // below drops the whole setup and no clock advance is needed.
        for (int i = 1; i < screens.size(); ++i)
            nav->pushViewController(screens[i], false);
        journal.lines.clear();
        return screens;
    }

private slots:
    void init()
    {
        // The clock is made before the window and deleted after it, so it exists for as long as
        // the window does.
        clock = new kit::VirtualClock;
        window = new kit::Window;
    }

    void cleanup()
    {
        delete window;
        // Runs what deleting the window has posted while the clock still exists, and keeps it out
        // of the next test.
        QCoreApplication::processEvents();
        delete clock;
        // Reset last, since screens hold a reference to the journal and may write to it until they
        // are gone. The names go too: they are keyed by address, and a later object may get an old
        // one.
        journal = {};
    }

    void popKeepsTheNavigationControllerUntilTheScreenHasDisappeared_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::newRow("animated") << true;
        QTest::newRow("at once") << false;
    }

    void popKeepsTheNavigationControllerUntilTheScreenHasDisappeared()
    {
        QFETCH(bool, animated);
        auto screens = stackOf({"A", "B"});
        QPointer<Witness> b = screens[1];
        QCOMPARE(nav->popViewControllerAnimated(animated), b.data());
        // B is off the stack before it hears willDisappear, yet still reaches N; by didDisappear
        // the link is cut. A, the screen uncovered, is on the stack throughout.
        const QStringList will{"B:willDisappear nav=N(off) presenting=-", "A:willAppear nav=N(on) presenting=-"};
        const QStringList did{"B:didDisappear nav=- presenting=-", "A:didAppear nav=N(on) presenting=-"};
        if (animated) {
            QCOMPARE(take(journal), will);
            // Still sliding out: still this controller's.
            QCOMPARE(b->navigationController(), nav);
            clock->advance(kit::ViewController::kTransitionDuration);
            QCOMPARE(take(journal), did);
        } else {
            // Without animation the same four calls come in the same order within the pop, with
            // the clock standing still.
            QCOMPARE(take(journal), will + did);
        }
        // B is still used here, so its destruction has to wait for the event processing below and
        // must not happen inside the transition.
        QVERIFY(!b->parentViewController());
        QCOMPARE(nav->viewControllers(), QList<kit::ViewController*>({screens[0]}));
        QCoreApplication::processEvents();
        QVERIFY(!b);  // nothing holds it any more
    }

    void popToRootAndReplacingTheStackLetGoOnlyAfterDisappearing_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("pop to root") << false;
        QTest::newRow("replace the stack") << true;
    }

    void popToRootAndReplacingTheStackLetGoOnlyAfterDisappearing()
    {
        QFETCH(bool, replace);
        auto screens = stackOf({"A", "B", "C"});
        // Both ways take B and C off [A, B, C] and must give the same calls; the pop also returns
        // the two screens it removed.
        if (replace)
            nav->setViewControllers({screens[0]}, true);
        else
            QCOMPARE(nav->popToRootViewControllerAnimated(true).size(), 2);
        QCOMPARE(take(journal), QStringList({"C:willDisappear nav=N(off) presenting=-",
                                             "A:willAppear nav=N(on) presenting=-"}));
        // The covered middle screen hears nothing but leaves with the top one.
        QCOMPARE(screens[1]->navigationController(), nav);
        clock->advance(kit::ViewController::kTransitionDuration);
        QCOMPARE(take(journal), QStringList({"C:didDisappear nav=- presenting=-",
                                             "A:didAppear nav=N(on) presenting=-"}));
        // B is let go together with C although it got no appearance call, so its release can't
        // hang on its own didDisappear.
        QVERIFY(!screens[1]->navigationController());
        QCoreApplication::processEvents();
        QVERIFY(!screens[1] && !screens[2]);
    }

    void aPoppedScreenPushedAgainStays()
    {
        auto screens = stackOf({"A", "B"});
        QPointer<Witness> b = screens[1];
        nav->popViewControllerAnimated(true);
        // A push during the pop's slide ends the pop first, then takes the screen back.
        nav->pushViewController(b, false);
        // A destruction left over from the pop would strike here; B surviving shows that the push
        // has taken it back.
        QCoreApplication::processEvents();
        QVERIFY(b);
        QCOMPARE(b->navigationController(), nav);
        QCOMPARE(nav->topViewController(), b.data());
        // The first four lines are the pop, finished early by the push with the clock unmoved; the
        // last four are the push. A stays "(on)" while it disappears, because it is covered and
        // not removed.
        QCOMPARE(take(journal), QStringList({"B:willDisappear nav=N(off) presenting=-",
                                             "A:willAppear nav=N(on) presenting=-",
                                             "B:didDisappear nav=- presenting=-",
                                             "A:didAppear nav=N(on) presenting=-",
                                             "A:willDisappear nav=N(on) presenting=-",
                                             "B:willAppear nav=N(on) presenting=-",
                                             "A:didDisappear nav=N(on) presenting=-",
                                             "B:didAppear nav=N(on) presenting=-"}));
        // It pops again normally.
        nav->popViewControllerAnimated(false);
        QCoreApplication::processEvents();
        QVERIFY(!b);
    }

    void aDismissedScreenStillHasItsPresenterWhileItDisappears_data()
    {
        QTest::addColumn<bool>("inStack");
        QTest::newRow("screen") << false;
        QTest::newRow("screen in a navigation stack") << true;
    }

    void aDismissedScreenStillHasItsPresenterWhileItDisappears()
    {
        QFETCH(bool, inStack);
        stackOf({"A"});
        auto* m = new Witness("M", journal);
        kit::ViewController* presented = m;
        if (inStack) {
            // With a stack, N presents MN and M sits inside it, so M is not itself the presented
            // controller.
            presented = new kit::NavigationController(m);
            journal.names.insert(presented, "MN");
        }
        nav->presentViewController(presented, true);
        clock->advance(kit::ViewController::kTransitionDuration);
        journal.lines.clear();
        // Called on M in both cases: from inside a stack it has to dismiss the whole of MN.
        m->dismissViewControllerAnimated(true);
        // Just the nav part differs. "presenting=N" is expected either way, so M must find the
        // presenter through its container.
        const QString nested = inStack ? "MN(on)" : "-";
        QCOMPARE(take(journal), QStringList({QString("M:willDisappear nav=%1 presenting=N").arg(nested),
                                             "A:willAppear nav=N(on) presenting=-"}));
        clock->advance(kit::ViewController::kTransitionDuration);
        QVERIFY(!nav->presentedViewController());
        // `m` is a plain pointer that can't tell when its screen is gone, so it is asked before
        // posted events are processed.
        QVERIFY(!m->presentingViewController());
    }
};

KT_TEST(TestContainerLifecycle)
#include "tst_ContainerLifecycle.moc"
