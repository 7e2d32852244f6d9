/*
 * Shows the view of one child controller at a time and keeps the bar, the selected index and the
 * child list in step. Taps arrive from the bar in tabTapped, which asks the delegate; selection
 * from code goes through setSelectedIndex; both end in select. The bar exists only from loadView
 * on, so children and index may be set earlier and are handed to it there. layoutTabs places the
 * selected view and hides the rest.
 */
#include "kit/ui/TabBarController.h"

#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarItem.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit {

TabBarController::TabBarController(QObject* parent) : ViewController(parent) {}

TabBarController::~TabBarController() = default;

void TabBarController::loadView()
{
    setView(new ContainerView(Window::defaultFrame(), [this] { layoutTabs(); }));
    m_bar = new TabBar(view());
    m_bar->setObjectName(QStringLiteral("tabBar"));
    m_bar->setTitleResolver([this](int index) {
        ViewController* c = childViewControllers().value(index);
        if (!c)
            return QString();
        // The item's own title wins, even an empty one, then the controller's: an item titled
        // "Home" under a controller titled "News" shows "Home".
        if (c->tabBarItem()->hasOwnTitle() || !c->title().isEmpty())
            return c->tabBarItem()->hasOwnTitle() ? c->tabBarItem()->title() : c->title();
        // A navigation stack's tab shows the title of its root screen.
        if (auto* nav = qobject_cast<NavigationController*>(c); nav && !nav->viewControllers().isEmpty())
            return nav->viewControllers().first()->title();
        return QString();
    });
    connect(m_bar, &TabBar::itemTapped, this, &TabBarController::tabTapped);
    // Children added before now found m_bar null in syncBarItems, so their items and the selected
    // index reach the bar here.
    syncBarItems();
    layoutTabs();
}

// view() comes first because loadView creates m_bar; until then it is null.
TabBar* TabBarController::tabBar()
{
    view();
    return m_bar;
}

// The items go in child order, so slot i is child i; tabTapped relies on that when it looks up a
// tapped index.
void TabBarController::syncBarItems()
{
    if (!m_bar)
        return;
    QList<TabBarItem*> items;
    for (ViewController* c : childViewControllers())
        items.append(c->tabBarItem());
    m_bar->setItems(items);
    m_bar->setSelectedIndex(m_selected);
}

// Null or a child already present changes nothing. The first child moves the selection from -1 to
// 0; later ones leave it alone.
void TabBarController::addChildViewController(ViewController* child)
{
    if (!child || childViewControllers().contains(child))
        return;
    ViewController::addChildViewController(child);
    connect(child, &ViewController::titleChanged, this, [this] {
        if (m_bar)
            m_bar->update();
    });
    if (m_selected < 0)
        m_selected = 0;
    syncBarItems();
    if (isViewLoaded())
        layoutTabs();
}

// Controllers in both lists stay children and keep their loaded views; only those missing from the
// new list are taken out.
void TabBarController::setViewControllers(const QList<ViewController*>& controllers, bool)
{
    ViewController* old = selectedViewController();
    const bool onScreen = isVisible();
    for (ViewController* c : childViewControllers()) {
        if (controllers.contains(c))
            continue;
        // The selection is changed here without select(), so the leaving screen gets its
        // appearance calls here, while it is still a child.
        if (onScreen && c == old) {
            c->beginAppearanceTransition(false, false);
            c->endAppearanceTransition();
        }
        if (c->isViewLoaded())
            c->view()->hide();
        c->removeFromParentViewController();
    }
    m_selected = -1;
    for (ViewController* c : controllers)
        addChildViewController(c);
    // An old selection missing from the new list gives -1, which max turns into 0, the first tab;
    // an empty list gives -1.
    m_selected = controllers.isEmpty() ? -1 : std::max(0, int(controllers.indexOf(old)));
    syncBarItems();
    if (isViewLoaded())
        layoutTabs();
    if (onScreen && selectedViewController() != old)
        if (ViewController* now = selectedViewController()) {
            now->beginAppearanceTransition(true, false);
            now->endAppearanceTransition();
        }
}

ViewController* TabBarController::selectedViewController() const
{
    return childViewControllers().value(m_selected);
}

void TabBarController::setSelectedViewController(ViewController* controller)
{
    const int index = childViewControllers().indexOf(controller);
    if (index >= 0)
        setSelectedIndex(index);
}

void TabBarController::setSelectedIndex(int index)
{
    if (index < 0 || index >= childViewControllers().size())
        return;
    select(index);
}

void TabBarController::tabTapped(int index)
{
    ViewController* c = childViewControllers().value(index);
    if (!c)
        return;
    // A refusal ends the tap: the selection stays and didSelect is not sent.
    if (auto* d = m_delegate.get(); d && !d->tabBarController_shouldSelectViewController(this, c))
        return;
    select(index);
    // Every tap is reported, the re-tap of the selected tab included.
    if (auto* d = m_delegate.get())
        d->tabBarController_didSelectViewController(this, c);
}

// The index must belong to a child, as `to` is used unchecked; both callers test it. Without a
// loaded view only the index is stored.
void TabBarController::select(int index)
{
    if (index == m_selected)
        return;
    // Read before m_selected changes, since selectedViewController() goes by it.
    ViewController* from = selectedViewController();
    ViewController* to = childViewControllers().value(index);
    m_selected = index;
    if (m_bar)
        m_bar->setSelectedIndex(index);
    if (!isViewLoaded())
        return;
    const bool onScreen = isVisible();
    to->view();
    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, false);
        to->beginAppearanceTransition(true, false);
    }
    // The views are swapped between the begin and end calls, so both screens see the transition
    // start before the change and finish after it.
    layoutTabs();
    if (onScreen) {
        if (from)
            from->endAppearanceTransition();
        to->endAppearanceTransition();
    }
}

QList<ViewController*> TabBarController::childrenForAppearance() const
{
    ViewController* c = selectedViewController();
    return c ? QList<ViewController*>{c} : QList<ViewController*>{};
}

// The search starts at 1 because the root was not pushed. One such screen anywhere in the stack is
// enough: in A, B, C with B hiding the bar, it stays hidden for C.
bool TabBarController::tabBarHiddenFor(const ViewController* child) const
{
    auto* nav = qobject_cast<const NavigationController*>(child);
    if (!nav)
        return false;
    const auto stack = nav->viewControllers();
    for (int i = 1; i < stack.size(); ++i)
        if (stack[i]->hidesBottomBarWhenPushed())
            return true;
    return false;
}

bool TabBarController::isTabBarHidden() const
{
    return m_bar ? m_bar->isHidden() : tabBarHiddenFor(selectedViewController());
}

void TabBarController::updateTabBarVisibility()
{
    if (m_bar)
        m_bar->setVisible(!tabBarHiddenFor(selectedViewController()));
}

void TabBarController::layoutTabs()
{
    if (!isViewLoaded())
        return;
    const QRectF b = view()->bounds();
    ViewController* selected = selectedViewController();
    for (ViewController* c : childViewControllers()) {
        // Only loaded views are hidden, so laying out does not load tabs that were never opened.
        if (c != selected) {
            if (c->isViewLoaded())
                c->view()->hide();
            continue;
        }
        View* v = c->view();
        // Qt hides a widget when its parent changes, so the show() below is needed as well.
        if (v->parentWidget() != view())
            v->setParent(view());
        // A navigation stack spans the whole tab and keeps its content above the bar;
        // a plain screen ends at the bar.
        const bool nav = qobject_cast<NavigationController*>(c) != nullptr;
        v->setFrame(nav || tabBarHiddenFor(c) ? b : QRectF(0, 0, b.width(), b.height() - TabBar::kHeight));
        v->show();
        if (auto* n = qobject_cast<NavigationController*>(c))
            n->relayout();
    }
    m_bar->setFrame(QRectF(0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight));
    updateTabBarVisibility();
    // Raised last, because a navigation stack's view covers the whole bounds and would otherwise
    // lie over the bar.
    m_bar->raise();
}

}  // namespace kit
