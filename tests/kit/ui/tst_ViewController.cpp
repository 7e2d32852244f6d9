/*
 * Checks the order in which screens load, appear, disappear and are released as navigation, tab
 * and window containers move them. Probe screens write each step into one journal, and the tests
 * take it out piece by piece and compare it with the exact expected sequence. Where a transition
 * is animated, a virtual clock splits the steps at its start from those at its end. Released
 * screens go on a later turn of the event loop, so the tests process events before they look for a
 * dealloc. The layout of the bars, the back button and the creation of screens by name are checked
 * as well.
 */
#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/ScreenFactory.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"

#include <QAbstractButton>
#include <QTest>

namespace {

// Records its life cycle as "name:step" into a shared journal.
class Probe : public kit::ViewController {
public:
    // The journal is held by reference and the destructor writes to it too, so it has to outlive
    // the probe, including one that is released late.
    Probe(const QString& name, QStringList& journal) : m_name(name), m_journal(journal) { note("init"); }
    ~Probe() override { note("dealloc"); }
    QString className() const override { return "Probe" + m_name; }
    void loadView() override
    {
        // Noted before the base class builds the view, so the entry marks the request for a view
        // and not its completion.
        note("loadView");
        kit::ViewController::loadView();
    }
    void viewDidLoad() override { note("viewDidLoad"); }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }

private:
    void note(const QString& step) { m_journal << m_name + ":" + step; }
    QString m_name;
    QStringList& m_journal;
};

// Keeps the controllers in the order they were reported, repeats included, so that a second tap on
// the same tab can be seen.
class TabDelegate : public QObject, public kit::TabBarControllerDelegate {
public:
    void tabBarController_didSelectViewController(kit::TabBarController*, kit::ViewController* vc) override
    {
        selected << vc;
    }
    QList<kit::ViewController*> selected;
};

// Returns the steps since the last call and empties the journal, so each comparison covers just
// the action before it. A forgotten call would make old steps turn up in the next comparison.
QStringList take(QStringList& journal)
{
    QStringList out = journal;
    journal.clear();
    return out;
}

void tap(kit::TabBar* bar, int index)
{
    // itemRect is in the bar's own coordinates, so its centre can be clicked directly. Going
    // through the mouse matters, because a tap tells the delegate and setSelectedIndex does not.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(index).center().toPoint());
}

}  // namespace

class TestViewController : public QObject {
    Q_OBJECT
    // Outlives each test: released screens note their end on a later turn.
    QStringList journal;

private slots:
    void cleanup()
    {
        // Lets screens that are waiting to be released write their last step now; otherwise it
        // would land in the next test's journal.
        QCoreApplication::processEvents();
        journal.clear();
    }

    void viewIsBuiltOnFirstUse()
    {
        Probe a("A", journal);
        a.setTitle("热聊");
        a.navigationItem()->setTitle("热聊");
        // Setting a title and reaching the navigation item must not build the view, which is left
        // to the first call of view().
        QVERIFY(!a.isViewLoaded());
        QCOMPARE(take(journal), QStringList({"A:init"}));
        QVERIFY(a.view());
        QCOMPARE(take(journal), QStringList({"A:loadView", "A:viewDidLoad"}));
        // A second call returns the view already built, so neither loadView nor viewDidLoad runs
        // again.
        a.view();
        QVERIFY(journal.isEmpty());
    }

    void pushAndPopRunBothScreensInOrder()
    {
        // The transitions end when the test advances this clock, which lets the "will" and "did"
        // steps be compared separately.
        kit::VirtualClock clock;
        kit::Window window;
        auto* nav = new kit::NavigationController(new Probe("A", journal));
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        QCOMPARE(take(journal), QStringList({"A:init", "A:loadView", "A:viewDidLoad", "A:willAppear", "A:didAppear"}));

        auto* b = new Probe("B", journal);
        nav->pushViewController(b, true);
        // At the start of an animated push the new screen loads its view before the old one is
        // told that it will disappear. The two "did" steps wait for the clock.
        QCOMPARE(take(journal), QStringList({"B:init", "B:loadView", "B:viewDidLoad", "A:willDisappear",
                                             "B:willAppear"}));
        clock.advance(kit::ViewController::kTransitionDuration);
        QCOMPARE(take(journal), QStringList({"A:didDisappear", "B:didAppear"}));
        QCOMPARE(nav->topViewController(), b);
        QCOMPARE(b->navigationController(), nav);

        // The popped screen is returned while it is still animating out. The pointer is good for
        // this comparison, but not after the events below have been processed.
        QCOMPARE(nav->popViewControllerAnimated(true), b);
        QCOMPARE(take(journal), QStringList({"B:willDisappear", "A:willAppear"}));
        clock.advance(kit::ViewController::kTransitionDuration);
        QCOMPARE(take(journal), QStringList({"B:didDisappear", "A:didAppear"}));
        // The popped screen goes once nothing holds it.
        QCoreApplication::processEvents();
        QCOMPARE(take(journal), QStringList({"B:dealloc"}));

        // A push arriving while one is still animating completes the first at once.
        nav->pushViewController(new Probe("C", journal), true);
        auto* d = new Probe("D", journal);
        nav->pushViewController(d, false);
        // The clock is not advanced here. C's push stops at C:willAppear, and D:init comes from
        // building the argument of the next push. That push first ends C's transition with
        // A:didDisappear and C:didAppear, then loads D and, being unanimated, runs its own four
        // steps at once.
        QCOMPARE(take(journal), QStringList({"C:init", "C:loadView", "C:viewDidLoad", "A:willDisappear",
                                             "C:willAppear", "D:init", "A:didDisappear", "C:didAppear",
                                             "D:loadView", "D:viewDidLoad", "C:willDisappear", "D:willAppear",
                                             "C:didDisappear", "D:didAppear"}));
        const auto popped = nav->popToRootViewControllerAnimated(false);
        // The list holds C and D, the two screens above the root.
        QCOMPARE(popped.size(), 2);
        // C never shows again on the way down: only the old top and the root move.
        QCOMPARE(take(journal), QStringList({"D:willDisappear", "A:willAppear", "D:didDisappear", "A:didAppear"}));
        QCoreApplication::processEvents();
        // The two entries left are the releases of C and D; their order is not fixed by this test.
        QCOMPARE(take(journal).size(), 2);
    }

    void barShowsTopTitleAndBackPops()
    {
        kit::Window window;
        auto* a = new Probe("A", journal);
        a->setTitle("话题");
        auto* nav = new kit::NavigationController(a);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        kit::NavigationBar* bar = nav->navigationBar();
        QCOMPARE(bar->displayedTitle(), QString("话题"));
        QVERIFY(!bar->backButton());
        // A view that a screen puts under the bar's subviews (a tint of its own) stays under
        // the title as well.
        auto* tint = new kit::View(QRectF(0, 0, 320, 64));
        tint->setBackgroundColor(Qt::green);
        bar->addSubview(tint);
        tint->lower();
        // Painting the bar into an image shows the real stacking order. Pixels that are not green
        // in the middle area, x 80 to 239 and y 20 to 63, belong to something drawn over the tint,
        // and more than 20 of them are taken as the title.
        const QImage image = bar->grab().toImage();
        int title = 0;
        for (int y = 20; y < 64; ++y)
            for (int x = 80; x < 240; ++x)
                title += image.pixelColor(x, y) != QColor(Qt::green);
        QVERIFY(title > 20);
        // The corner lies outside the area counted above. Its green proves that the tint itself is
        // painted, so the count cannot be met by a bar that hides the tint altogether.
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::green));
        delete tint;

        auto* b = new Probe("B", journal);
        b->setTitle("详情");
        nav->pushViewController(b, false);
        QCOMPARE(bar->displayedTitle(), QString("详情"));
        QVERIFY(bar->backButton());
        // The screen's content starts under the 64-point bar.
        QCOMPARE(b->view()->frame(), QRectF(0, 64, 320, 568 - 64));

        // A left item of the screen's own replaces the back button; its action runs on tap.
        int taps = 0;
        b->navigationItem()->setLeftBarButtonItem(
            new kit::BarButtonItem("关闭", kit::BarButtonItem::StylePlain, b, [&] { ++taps; }));
        QVERIFY(!bar->backButton());
        // value(0) yields null for an empty list instead of failing an assertion, so a missing
        // widget is caught by the check that follows.
        auto* button = qobject_cast<QAbstractButton*>(bar->itemWidgets().value(0));
        QVERIFY(button);
        button->click();
        QCOMPARE(taps, 1);

        // Taking the screen's own item away must bring the back button back without another push
        // or pop.
        b->navigationItem()->setLeftBarButtonItem(nullptr);
        QVERIFY(bar->backButton());
        bar->backButton()->click();
        kit::VirtualClock clock;
        clock.advance(1);
        QCOMPARE(nav->topViewController(), a);
        QCOMPARE(bar->displayedTitle(), QString("话题"));
    }

    void presentAndDismissOverTabs()
    {
        kit::VirtualClock clock;
        QStringList logged;
        kit::Log::setSink([&](const QString& line) { logged << line; });
        kit::Window window;
        auto* tabs = new kit::TabBarController;
        auto* a = new Probe("A", journal);
        tabs->setViewControllers({new kit::NavigationController(a), new kit::NavigationController(new Probe("B", journal))});
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        // Drops the steps of the setup, so the comparisons below start from tabs that are already
        // on screen.
        take(journal);

        auto* m = new Probe("M", journal);
        bool presented = false;
        a->presentViewController(m, true, [&] { presented = true; });
        // The screen told to disappear is A, the visible one inside the tabs and the navigation
        // controller, not just the container around it.
        QCOMPARE(take(journal), QStringList({"M:init", "M:loadView", "M:viewDidLoad", "A:willDisappear",
                                             "M:willAppear"}));
        // The completion belongs to the end of the transition, so it has not run when the call
        // returns.
        QVERIFY(!presented);
        clock.advance(kit::ViewController::kTransitionDuration);
        QCOMPARE(take(journal), QStringList({"A:didDisappear", "M:didAppear"}));
        QVERIFY(presented);
        QCOMPARE(a->presentedViewController(), m);
        // A asked for the presentation, but the outermost container carries it out. A still finds
        // M as its presented screen, while M names the tab controller as its presenter.
        QCOMPARE(m->presentingViewController(), tabs);

        // Presenting again from a screen already presenting does nothing, and says so.
        auto* n = new Probe("N", journal);
        bool secondRan = false;
        a->presentViewController(n, false, [&] { secondRan = true; });
        QVERIFY(!secondRan);
        // The refused screen has not even loaded its view, and its completion is not run.
        QCOMPARE(take(journal), QStringList({"N:init"}));
        QCOMPARE(a->presentedViewController(), m);
        QVERIFY(logged.join('\n').contains("already presenting"));
        // The refused call did not take ownership of N, so the test deletes it. The take() after
        // it drops the dealloc that this writes.
        delete n;
        take(journal);

        bool dismissed = false;
        m->dismissViewControllerAnimated(true, [&] { dismissed = true; });
        QCOMPARE(take(journal), QStringList({"M:willDisappear", "A:willAppear"}));
        clock.advance(kit::ViewController::kTransitionDuration);
        QCOMPARE(take(journal), QStringList({"M:didDisappear", "A:didAppear"}));
        QVERIFY(dismissed);
        QVERIFY(!a->presentedViewController());
        QCoreApplication::processEvents();
        // Dismissing ends the presenter's hold on M, so the pointer is dead once these events have
        // been processed.
        QCOMPARE(take(journal), QStringList({"M:dealloc"}));
        kit::Log::setSink(nullptr);
    }

    void tabSwitchAndDelegateOnEveryTap()
    {
        kit::Window window;
        auto* tabs = new kit::TabBarController;
        auto* a = new Probe("A", journal);
        auto* navB = new kit::NavigationController(new Probe("B", journal));
        tabs->setViewControllers({new kit::NavigationController(a), navB});
        TabDelegate delegate;
        tabs->setDelegate(&delegate);
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        // Both screens exist from the start, but B's view is not loaded until its tab is first
        // chosen.
        QCOMPARE(take(journal), QStringList({"A:init", "B:init", "A:loadView", "A:viewDidLoad", "A:willAppear",
                                             "A:didAppear"}));

        tap(tabs->tabBar(), 1);
        // A tab switch is not animated: all six steps arrive within the tap, with no clock to
        // advance.
        QCOMPARE(take(journal), QStringList({"B:loadView", "B:viewDidLoad", "A:willDisappear", "B:willAppear",
                                             "A:didDisappear", "B:didAppear"}));
        QCOMPARE(tabs->selectedIndex(), 1);
        tap(tabs->tabBar(), 1);
        // Tapping the tab that is already selected moves no screen, yet the delegate hears of it.
        // That is why the list below has navB twice.
        QVERIFY(journal.isEmpty());
        // The delegate gets the tab's own controller, here the navigation controller, and not the
        // probe inside it.
        QCOMPARE(delegate.selected, QList<kit::ViewController*>({navB, navB}));

        // Selecting from code switches the screens but tells the delegate nothing.
        tabs->setSelectedIndex(0);
        QCOMPARE(take(journal), QStringList({"B:willDisappear", "A:willAppear", "B:didDisappear", "A:didAppear"}));
        QCOMPARE(delegate.selected.size(), 2);

        // A delegate that is gone is not called.
        {
            TabDelegate shortLived;
            tabs->setDelegate(&shortLived);
        }
        // The delegate ended with its block, so a controller that still kept its bare address
        // would call into a dead object on this tap.
        tap(tabs->tabBar(), 0);
        QCOMPARE(tabs->delegate(), nullptr);
    }

    void bottomBarHidesForScreensPushedWithTheFlag()
    {
        kit::Window window;
        auto* tabs = new kit::TabBarController;
        auto* root = new Probe("A", journal);
        auto* nav = new kit::NavigationController(root);
        tabs->setViewControllers({nav});
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        // The height is 568 - 64 - 49 = 455 points: the screen less the navigation bar above and
        // the tab bar below.
        QCOMPARE(root->view()->frame(), QRectF(0, 64, 320, 568 - 64 - 49));

        auto* detail = new Probe("D", journal);
        // The flag is set on the pushed screen before the push, so that the first layout already
        // knows that the tab bar goes.
        detail->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(detail, false);
        QVERIFY(tabs->isTabBarHidden());
        // With the tab bar hidden its 49 points go to the screen, which makes the height 504.
        QCOMPARE(detail->view()->frame(), QRectF(0, 64, 320, 568 - 64));
        nav->popViewControllerAnimated(false);
        // Popping the flagged screen is enough to show the tab bar again; the root does not carry
        // the flag.
        QVERIFY(!tabs->isTabBarHidden());
    }

    void replacingTheWindowRootLetsTheOldOneGo()
    {
        kit::Window window;
        window.setRootViewController(new kit::NavigationController(new Probe("L", journal)));
        window.makeKeyAndVisible();
        take(journal);
        window.setRootViewController(new Probe("T", journal));
        // The old root is told that it will disappear before the new one loads its view. Both
        // "did" steps follow in the same call, as replacing a root is not animated.
        QCOMPARE(take(journal), QStringList({"T:init", "L:willDisappear", "T:loadView", "T:viewDidLoad",
                                             "T:willAppear", "L:didDisappear", "T:didAppear"}));
        QCoreApplication::processEvents();
        // The probe sat inside a navigation controller, so its release shows that the container
        // went and let go of its child.
        QCOMPARE(take(journal), QStringList({"L:dealloc"}));
    }

    void screenFactoryCreatesByClassName()
    {
        kit::ScreenFactory::registerStub("KTStubScreen");
        // The lambda uses this object's journal while the registry is static, so the entry is
        // removed again at the end of the test.
        kit::ScreenFactory::registerClass("KTProbe", [&] { return new Probe("P", journal); });
        std::unique_ptr<kit::ViewController> stub(kit::ScreenFactory::create("KTStubScreen"));
        QVERIFY(stub);
        // A stub answers with the name it was registered under.
        QCOMPARE(stub->className(), QString("KTStubScreen"));
        std::unique_ptr<kit::ViewController> probe(kit::ScreenFactory::create("KTProbe"));
        // A registered class keeps its own className(): asked for as KTProbe, it still calls
        // itself ProbeP.
        QCOMPARE(probe->className(), QString("ProbeP"));
        // An unknown name gives null and not an empty screen, so callers have to check the result.
        QVERIFY(!kit::ScreenFactory::create("KTNoSuchScreen"));
        kit::ScreenFactory::unregisterClass("KTProbe");
        QVERIFY(!kit::ScreenFactory::isRegistered("KTProbe"));
    }
};

KT_TEST(TestViewController)
#include "tst_ViewController.moc"
