/*
 * Keeps a stack of child view controllers and shows the last one together with a navigation bar
 * and a toolbar. Push, pop and setViewControllers() first finish a transition still under way,
 * then change the child list and pass the old and new top to transition(). That swaps the views
 * and leaves the clean-up to a closure, run when the animation ends or earlier by
 * finishPendingTransition(). Until the view is loaded only the list and the hidden flags change,
 * and loadView() catches up. Frames and bar items are derived afresh from the current stack, so
 * relayout() and refreshBars() have to follow a change to it.
 */
#include "kit/ui/NavigationController.h"

#include "kit/ui/ExtendedLayout.h"

#include "kit/core/Log.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit {

NavigationController::NavigationController(ViewController* rootViewController, QObject* parent)
    : ViewController(parent)
{
    // The base class version is named because the override in this class pushes; here the child
    // only has to join the stack.
    if (rootViewController)
        ViewController::addChildViewController(rootViewController);
}

NavigationController::~NavigationController() = default;

void NavigationController::loadView()
{
    // The view is set first, as the bar and the toolbar take it as their parent.
    setView(new ContainerView(Window::defaultFrame(), [this] { relayout(); }));
    m_bar = new NavigationBar(view());
    m_bar->setObjectName(QStringLiteral("navigationBar"));
    connect(m_bar, &NavigationBar::backRequested, this, [this] { popViewControllerAnimated(true); });
    m_toolbar = new View(view());
    m_toolbar->setObjectName(QStringLiteral("toolbar"));
    m_toolbar->setBackgroundColor(QColor(247, 247, 247));
    m_toolbar->setVisible(!m_toolbarHidden);
    m_bar->setVisible(!m_barHidden);
    // A screen pushed before loading had no view placed by transition(), so the top one is
    // attached here.
    if (ViewController* top = topViewController()) {
        View* v = top->view();
        v->setParent(view());
        v->show();
    }
    relayout();
    refreshBars();
}

NavigationBar* NavigationController::navigationBar()
{
    // Called for its side effect: loading the view creates m_bar, which is null until then.
    view();
    return m_bar;
}

View* NavigationController::toolbar()
{
    view();
    return m_toolbar;
}

ViewController* NavigationController::topViewController() const
{
    const auto stack = childViewControllers();
    return stack.isEmpty() ? nullptr : stack.last();
}

ViewController* NavigationController::visibleViewController() const
{
    ViewController* top = topViewController();
    if (!top)
        return nullptr;
    ViewController* shown = top;
    // Follows the chain of presentations to its end: if the top presents A and A presents B, the
    // answer is B. A controller that names itself as presented ends the loop instead of spinning
    // in it.
    for (ViewController* p = shown->presentedViewController(); p && p != shown;
         p = shown->presentedViewController())
        shown = p;
    return shown;
}

QList<ViewController*> NavigationController::childrenForAppearance() const
{
    // Covered screens are left out, so only the top one is reported for appearance calls.
    ViewController* top = topViewController();
    return top ? QList<ViewController*>{top} : QList<ViewController*>{};
}

QRectF NavigationController::contentFrame() const
{
    // Returns an empty rectangle rather than loading the view just to measure it.
    if (!isViewLoaded())
        return {};
    const QRectF b = const_cast<NavigationController*>(this)->view()->bounds();
    double top = m_barHidden ? 0 : NavigationBar::kHeight;
    double bottom = b.height();
    if (!m_toolbarHidden)
        bottom -= kToolbarHeight;
    if (TabBarController* tabs = tabBarController(); tabs && !tabs->tabBarHiddenFor(this))
        bottom -= TabBar::kHeight;
    // With bounds of 320 by 480, both bars shown and no tab bar, top is 64 and bottom 480 - 44 =
    // 436, giving a height of 372. The clamp keeps the height from going negative in a very small
    // view.
    return QRectF(0, top, b.width(), std::max(0.0, bottom - top));
}

void setExtendsUnderTopBar(ViewController* screen, bool extends)
{
    if (screen)
        screen->setProperty("kitExtendsUnderTopBar", extends);
}

bool extendsUnderTopBar(const ViewController* screen)
{
    // A screen that never had the property set yields an invalid QVariant, which reads as false.
    return screen && screen->property("kitExtendsUnderTopBar").toBool();
}

namespace {

// The frame of `screen`'s view: under the bar for a screen that extends under it.
QRectF contentFrameFor(const NavigationController* nav, const ViewController* screen)
{
    QRectF frame = nav->contentFrame();
    // setTop() moves the top edge alone, so a frame from 64 to 436 becomes 0 to 436: taller, with
    // the same bottom.
    if (extendsUnderTopBar(screen) && !nav->isNavigationBarHidden())
        frame.setTop(0);
    return frame;
}

}  // namespace

void NavigationController::relayout()
{
    if (!isViewLoaded())
        return;
    const QRectF b = view()->bounds();
    m_bar->setFrame(QRectF(0, 0, b.width(), NavigationBar::kHeight));
    const QRectF content = contentFrame();
    m_toolbar->setFrame(QRectF(0, content.bottom(), b.width(), kToolbarHeight));
    // The loaded check keeps a layout pass from creating the top screen's view.
    if (ViewController* top = topViewController(); top && top->isViewLoaded()) {
        top->view()->setFrame(contentFrameFor(this, top));
        top->viewWillLayoutSubviews();
    }
    // Raised after the content is placed, since a screen that extends under the bar would
    // otherwise be able to cover it.
    m_bar->raise();
    m_toolbar->raise();
}

void NavigationController::refreshBars()
{
    if (!isViewLoaded())
        return;
    QList<NavigationItem*> items;
    for (ViewController* c : childViewControllers())
        items.append(c->navigationItem());
    m_bar->setItems(items);
    layoutToolbar();
}

void NavigationController::layoutToolbar()
{
    // Buttons of the last pass vanish at once but are deleted later: immediate deletion would
    // alter the child list being walked, and could destroy a button whose own click led here.
    for (QObject* child : m_toolbar->children())
        if (auto* b = qobject_cast<BarItemButton*>(child)) {
            b->hide();
            b->deleteLater();
        }
    ViewController* top = topViewController();
    const QList<BarButtonItem*> items = top ? top->toolbarItems() : QList<BarButtonItem*>{};
    // Flexible spaces share what the fixed items leave.
    double fixed = 0;
    int flexible = 0;
    QList<QWidget*> widgets;
    for (BarButtonItem* item : items) {
        // Stays null for a space, so that widgets and items keep matching indexes for the placing
        // loop.
        QWidget* w = nullptr;
        if (item->customView()) {
            w = item->customView();
            w->setParent(m_toolbar);
        } else if (!item->isSpace()) {
            // Titles and template images take the toolbar's own (inherited) tint: the
            // navigation bar's appearance is not the toolbar's.
            w = new BarItemButton(item, m_toolbar);
            w->resize(w->sizeHint());
        }
        widgets.append(w);
        if (item->isFlexibleSpace())
            ++flexible;
        else
            fixed += w ? w->width() : item->width();
    }
    const double margin = 8;
    // In a toolbar 320 wide, two 50-wide buttons around one flexible space leave 320 - 16 - 100 =
    // 204. The first button sits at 8 and the second at 8 + 50 + 204 = 262, ending 8 short of the
    // edge.
    const double spare = std::max(0.0, m_toolbar->width() - 2 * margin - fixed);
    double x = margin;
    for (int i = 0; i < items.size(); ++i) {
        if (QWidget* w = widgets[i]) {
            // Only the widget's position is truncated; x keeps its fraction, so rounding does not
            // add up along the row.
            w->move(int(x), int((kToolbarHeight - w->height()) / 2));
            w->show();
            x += w->width();
        } else {
            // The division is reached only for a flexible space, which the first loop has counted,
            // so flexible is at least 1 here.
            x += items[i]->isFlexibleSpace() ? spare / flexible : items[i]->width();
        }
    }
}

void NavigationController::setNavigationBarHidden(bool hidden, bool)
{
    // Before loading, storing the flag is enough, because loadView() reads it.
    m_barHidden = hidden;
    if (isViewLoaded()) {
        m_bar->setVisible(!hidden);
        relayout();
    }
}

void NavigationController::setToolbarHidden(bool hidden, bool)
{
    m_toolbarHidden = hidden;
    if (isViewLoaded()) {
        m_toolbar->setVisible(!hidden);
        relayout();
    }
}

void NavigationController::addChildViewController(ViewController* child)
{
    pushViewController(child, false);
}

void NavigationController::pushViewController(ViewController* controller, bool animated)
{
    // Refuses null, a controller already on the stack and a nested navigation controller, leaving
    // the stack as it was.
    if (!controller || childViewControllers().contains(controller) ||
        qobject_cast<NavigationController*>(controller)) {
        KT_WARN(
            QStringLiteral("Pushing %1 is not supported").arg(controller ? controller->className() : "nil"));
        return;
    }
    // Has to come before the add: a controller still being popped is then fully detached before it
    // joins the stack again.
    finishPendingTransition();
    ViewController* from = topViewController();
    ViewController::addChildViewController(controller);
    transition(from, controller, animated, true, {});
}

ViewController* NavigationController::popViewControllerAnimated(bool animated)
{
    const auto stack = childViewControllers();
    // The root is never popped; with fewer than two screens the answer is null.
    if (stack.size() < 2)
        return nullptr;
    return popToViewController(stack[stack.size() - 2], animated).value(0);
}

QList<ViewController*> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    const auto stack = childViewControllers();
    if (stack.isEmpty())
        return {};
    return popToViewController(stack.first(), animated);
}

QList<ViewController*> NavigationController::popToViewController(ViewController* controller, bool animated)
{
    finishPendingTransition();
    const auto stack = childViewControllers();
    const int index = stack.indexOf(controller);
    // A controller that is not on the stack, or is already its top, leaves nothing to pop. With A,
    // B, C, D and a pop to B, index is 1, C and D are removed, and D is the screen that leaves.
    if (index < 0 || index == stack.size() - 1)
        return {};
    const QList<ViewController*> removed = stack.mid(index + 1);
    ViewController* from = stack.last();
    // Off the stack now, but the popped screens answer this controller until they have
    // disappeared, as on the platform.
    for (ViewController* c : removed)
        beginDetachChild(c);
    transition(from, controller, animated, false, removed);
    // The platform answers the popped screens in stack order, the old top last.
    return removed;
}

void NavigationController::setViewControllers(const QList<ViewController*>& controllers, bool animated)
{
    finishPendingTransition();
    ViewController* from = topViewController();
    QList<ViewController*> removed;
    for (ViewController* c : childViewControllers())
        if (!controllers.contains(c)) {
            beginDetachChild(c);
            removed.append(c);
        }
    // Kept controllers are detached too and then added again one by one, so the children follow
    // the order of the new list.
    for (ViewController* c : controllers) {
        detachChild(c);
        if (c->parentViewController())
            c->removeFromParentViewController();
    }
    for (ViewController* c : controllers)
        ViewController::addChildViewController(c);
    ViewController* to = topViewController();
    // The shown screen stays, so no view is swapped. The dropped screens are let go now, and the
    // bars are refreshed because the screen below the top may differ.
    if (from == to) {
        for (ViewController* c : removed) {
            endDetachChild(c);
            release(c);
        }
        refreshBars();
        return;
    }
    transition(from, to, animated, true, removed);
}

void NavigationController::transition(ViewController* from, ViewController* to, bool animated, bool forward,
                                      const QList<ViewController*>& removed)
{
    if (!isViewLoaded()) {
        // Not on screen yet: the stack alone changes; the top view is placed on load.
        for (ViewController* c : removed) {
            endDetachChild(c);
            release(c);
        }
        return;
    }
    const bool onScreen = isVisible();
    if (!onScreen)
        animated = false;
    View* toView = to->view();
    // Qt hides a widget when its parent changes, so show() must come after.
    toView->setParent(view());
    toView->show();
    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }
    // Goes before relayout(), because contentFrame() subtracts the tab bar's height only while
    // that bar shows.
    if (TabBarController* tabs = tabBarController())
        tabs->updateTabBarVisibility();
    relayout();
    refreshBars();
    // On a pop the leaving screen slides away above the one it reveals; the bars are raised
    // afterwards to stay over both.
    if (!forward && from && from->isViewLoaded())
        from->view()->raise();
    m_bar->raise();
    m_toolbar->raise();

    // The closure may run much later, so it holds guarded pointers that turn null if a screen is
    // destroyed meanwhile.
    QPointer<ViewController> fromGuard(from);
    QPointer<ViewController> toGuard(to);
    QList<QPointer<ViewController>> removedGuards;
    for (ViewController* c : removed)
        removedGuards.append(c);
    // Shared by all copies of the closure. If finishPendingTransition() runs one early, the copy
    // given to the animation returns at once and cannot clear the m_pending of a newer transition.
    auto finished = std::make_shared<bool>(false);
    auto done = [this, fromGuard, toGuard, removedGuards, onScreen, finished] {
        if (*finished)
            return;
        *finished = true;
        m_pending = nullptr;
        if (fromGuard && fromGuard != toGuard && fromGuard->isViewLoaded())
            fromGuard->view()->hide();
        // Gone from the stack before they hear they disappeared.
        for (const auto& c : removedGuards)
            if (c)
                endDetachChild(c);
        if (onScreen) {
            if (fromGuard)
                fromGuard->endAppearanceTransition();
            if (toGuard)
                toGuard->endAppearanceTransition();
        }
        // An appearance call above may have put a popped screen back on this stack; such a screen
        // is not released.
        for (const auto& c : removedGuards)
            if (c && c->parentViewController() != this)
                release(c);
    };
    // Stored before runTransition(), as the closure clears m_pending when it runs.
    m_pending = done;
    // Pushing slides the new screen in from the right over the old one, which drifts a
    // third of the way left; popping runs the same backwards.
    const QRectF toContent = contentFrameFor(this, to);
    const QRectF fromContent = contentFrameFor(this, from);
    const double w = toContent.width();
    View* fromView = from && from != to && from->isViewLoaded() ? from->view() : nullptr;
    QPointer<View> fromGuardView(fromView);
    QPointer<View> toGuardView(toView);
    if (animated) {
        // At a width of 320 a push starts the new view at x = 320 and moves the old one to about
        // -107; a pop starts the revealed view at about -107 and moves the old one to 320.
        toView->setFrame(toContent.translated(forward ? w : -w / 3, 0));
        if (fromView)
            fromView->setFrame(fromContent);
    }
    auto slide = [fromGuardView, toGuardView, toContent, fromContent, w, forward] {
        if (toGuardView)
            toGuardView->setFrame(toContent);
        if (fromGuardView)
            fromGuardView->setFrame(fromContent.translated(forward ? -w / 3 : w, 0));
    };
    runTransition(this, animated, slide, done);
}

void NavigationController::finishPendingTransition()
{
    if (m_pending) {
        // Moved out before the call, so the closure is not destroyed while it runs and a push or
        // pop made from an appearance call finds nothing pending.
        auto pending = std::move(m_pending);
        m_pending = nullptr;
        pending();
    }
}

}  // namespace kit
