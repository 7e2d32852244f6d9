/*
 * Runs the life of a screen: it loads the view on first use, keeps a tree of child controllers,
 * presents and dismisses covering screens, and sends the appearance callbacks. Those come in two
 * halves: beginAppearanceTransition announces the change and endAppearanceTransition completes it,
 * each passing it on to children. A presentation is recorded on the root of the container tree, so
 * a nested child presents and dismisses through its root. A controller without a QObject parent is
 * adopted when added or presented; when it is let go, it is deleted on a later turn unless
 * something has taken it up.
 */
#include "kit/ui/ViewController.h"

#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/ui/Animation.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TabBarItem.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {
// Holds the container that adopted a controller, which tells release() whether the parent was set
// here or by the app.
constexpr const char* kAdoptedProperty = "kitAdoptedBy";

// Where presented screens go: the top-level widget holding the presenter's view.
QWidget* presentationHost(ViewController* root)
{
    return root->view()->window();
}
}  // namespace

void runTransition(QObject* context, bool animated, const std::function<void()>& changes,
                   std::function<void()> done)
{
    // Without animation both the changes and done run before this function returns, so a caller
    // must have its state in order before calling.
    if (!animated) {
        if (changes)
            Animation::performWithoutAnimation(changes);
        if (done)
            done();
        return;
    }
    // The views move on the kit clock; the transition ends after its fixed duration.
    if (changes)
        animate(ViewController::kTransitionDuration, changes, {}, 0, AnimationOptionCurveEaseOut);
    // The end is timed on its own and not tied to the animation, so done also runs when there are
    // no changes to animate.
    after(context, ViewController::kTransitionDuration, std::move(done));
}

void releaseController(ViewController* controller)
{
    if (!controller)
        return;
    QPointer<ViewController> guard(controller);
    // The caller may still be inside one of this controller's methods, so it is not deleted here.
    // The conditions are checked on the later turn: a controller that was parented, added or
    // presented in the meantime is kept, and the guard is null if it was already deleted.
    onNextTurn(controller, [guard] {
        if (guard && !guard->parent() && !guard->parentViewController() && !guard->presentingViewController())
            delete guard.data();
    });
}

ViewController::ViewController(QObject* parent) : QObject(parent) {}

ViewController::~ViewController()
{
    // A controller on its way out takes no more notifications: deleting its view can
    // post some (a field that was being edited hides the keyboard), and the derived
    // parts their observers would reach are already gone.
    NotificationCenter::defaultCenter().removeObserver(this);
    // The view goes with its controller, wherever it was placed.
    delete m_view.data();
    // The list is edited directly, without detachChild or release, because this object is already
    // being destroyed.
    if (m_parent)
        m_parent->m_children.removeAll(this);
}

View* ViewController::view()
{
    if (!m_view && !m_loading) {
        // A call to view() from inside loadView returns null instead of starting the load again.
        m_loading = true;
        loadView();
        // An override of loadView may set no view; viewDidLoad can still count on one.
        if (!m_view)
            setView(new View(Window::defaultFrame()));
        // Lowered before viewDidLoad, which can then use view() like any other code.
        m_loading = false;
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(View* view)
{
    if (m_view == view)
        return;
    // The old view loses its link to this controller but is not deleted here.
    if (m_view)
        setOwningController(m_view, nullptr);
    m_view = view;
    if (view)
        setOwningController(view, this);
}

void ViewController::loadView()
{
    setView(new View(Window::defaultFrame()));
}

void ViewController::setTitle(const QString& title)
{
    if (m_title == title)
        return;
    m_title = title;
    // Only items that already exist are updated; one created later picks up the current title when
    // it is made.
    if (m_navigationItem)
        m_navigationItem->setTitle(title);
    // A tab shows the screen's title unless the item was given its own.
    if (m_tabBarItem && !m_tabBarItem->hasOwnTitle())
        m_tabBarItem->setTitleFromController(title);
    emit titleChanged(title);
}

NavigationItem* ViewController::navigationItem()
{
    if (!m_navigationItem) {
        m_navigationItem = new NavigationItem(m_title, this);
    }
    return m_navigationItem;
}

TabBarItem* ViewController::tabBarItem()
{
    if (!m_tabBarItem) {
        m_tabBarItem = new TabBarItem(this);
        m_tabBarItem->setTitleFromController(m_title);
    }
    return m_tabBarItem;
}

QList<BarButtonItem*> ViewController::toolbarItems() const
{
    QList<BarButtonItem*> out;
    // Entries can be null, since setToolbarItems also stores a null it is given.
    for (const auto& item : m_toolbarItems)
        if (item)
            out.append(item);
    return out;
}

void ViewController::setToolbarItems(const QList<BarButtonItem*>& items, bool)
{
    m_toolbarItems.clear();
    for (BarButtonItem* item : items) {
        // Only an item without a parent is taken over; one that has an owner stays with it.
        if (item && !item->parent())
            item->setParent(this);
        m_toolbarItems.append(item);
    }
    // The bars show the items of the top screen, so a screen further down need not refresh them.
    if (auto* nav = navigationController(); nav && nav->topViewController() == this)
        nav->refreshBars();
}

QList<ViewController*> ViewController::childViewControllers() const
{
    QList<ViewController*> out;
    for (const auto& c : m_children)
        if (c)
            out.append(c);
    return out;
}

void ViewController::addChildViewController(ViewController* child)
{
    // The check uses the list and not m_parent: a child between beginDetachChild and
    // endDetachChild still has its parent but is off the list, and may be added again.
    if (!child || child == this || childViewControllers().contains(child))
        return;
    // One that is still leaving this container comes back without being let go.
    if (child->m_parent && child->m_parent != this)
        child->removeFromParentViewController();
    child->m_parent = this;
    m_children.append(child);
    // A child taken from another container may just have been released and be due for deletion on
    // a later turn; gaining a parent here is what keeps it alive.
    adopt(child);
}

void ViewController::removeFromParentViewController()
{
    // Kept in a local because detachChild clears m_parent.
    ViewController* parent = m_parent;
    if (!parent)
        return;
    parent->detachChild(this);
    parent->release(this);
}

void ViewController::detachChild(ViewController* child)
{
    m_children.removeAll(child);
    if (child->m_parent == this)
        child->m_parent = nullptr;
}

void ViewController::beginDetachChild(ViewController* child)
{
    // The child drops out of the list, and so out of later appearance and rotation calls, but
    // keeps m_parent. While it leaves, it can still find its navigation controller and responder.
    m_children.removeAll(child);
}

void ViewController::endDetachChild(ViewController* child)
{
    // A child added again while it was leaving is back on the list and keeps its parent.
    if (child->m_parent == this && !childViewControllers().contains(child))
        child->m_parent = nullptr;
}

void ViewController::adopt(ViewController* child)
{
    if (!child->parent()) {
        child->setParent(this);
        child->setProperty(kAdoptedProperty, QVariant::fromValue<QObject*>(this));
    }
}

void ViewController::release(ViewController* child)
{
    // Only what we adopted is let go; a screen the app parented itself stays its own.
    if (child->parent() == this && child->property(kAdoptedProperty).value<QObject*>() == this) {
        // The parent is cleared first, since releaseController spares a controller that has one.
        child->setParent(nullptr);
        child->setProperty(kAdoptedProperty, QVariant());
        releaseController(child);
    }
}

NavigationController* ViewController::navigationController() const
{
    // The search starts at the parent, so a navigation controller does not find itself, and the
    // nearest one wins. A presented screen has no container parent and gets null, even when its
    // presenter sits in a navigation controller.
    for (ViewController* p = m_parent; p; p = p->m_parent)
        if (auto* nav = qobject_cast<NavigationController*>(p))
            return nav;
    return nullptr;
}

TabBarController* ViewController::tabBarController() const
{
    for (ViewController* p = m_parent; p; p = p->m_parent)
        if (auto* tabs = qobject_cast<TabBarController*>(p))
            return tabs;
    return nullptr;
}

void ViewController::transitionFromViewController(ViewController* from, ViewController* to, double duration,
                                                  int options, const std::function<void()>& animations,
                                                  std::function<void(bool finished)> completion)
{
    Q_UNUSED(options);
    const QList<ViewController*> children = childViewControllers();
    // Both must already be children of this container. Otherwise nothing moves, and completion is
    // told false at once.
    if (!from || !to || from == to || !children.contains(from) || !children.contains(to)) {
        if (completion)
            completion(false);
        return;
    }
    View* container = view();
    // The incoming view takes the place of the outgoing one, or fills the container when the
    // outgoing view was never loaded.
    to->view()->setFrame(from->isViewLoaded() ? from->view()->frame() : container->bounds());
    container->addSubview(to->view());
    // A view taken out earlier by removeFromSuperview counts as hidden on purpose, and addSubview
    // leaves it that way.
    to->view()->show();
    if (animations)
        animations();
    QPointer<ViewController> self(this), leaving(from), coming(to);
    after(this, duration, [self, leaving, coming, completion] {
        // True only if both are still children of this container at the end. If either was deleted
        // or removed meanwhile, the outgoing view is left where it is and completion gets false.
        const bool finished = self && leaving && coming && leaving->parentViewController() == self &&
                              coming->parentViewController() == self;
        if (finished && leaving->isViewLoaded())
            leaving->view()->removeFromSuperview();
        if (completion)
            completion(finished);
    });
}

ViewController* ViewController::rootAncestor() const
{
    auto* root = const_cast<ViewController*>(this);
    while (root->m_parent)
        root = root->m_parent;
    return root;
}

ViewController* ViewController::presentingViewController() const
{
    // Asked of the root, so a screen nested in a presented container reports the container's
    // presenter.
    return rootAncestor()->m_presenting;
}

ViewController* ViewController::presentedViewController() const
{
    return rootAncestor()->m_presented;
}

void ViewController::presentViewController(ViewController* controller, bool animated,
                                           std::function<void()> completion)
{
    ViewController* root = rootAncestor();
    if (!controller || controller == root)
        return;
    // A root holds one presentation at a time. A refused call changes nothing and does not run
    // completion.
    if (root->m_presented) {
        KT_WARN(QStringLiteral("Attempt to present %1 on %2 which is already presenting %3")
                    .arg(controller->className(), className(), root->m_presented->className()));
        return;
    }
    if (controller->m_presenting || controller->m_parent) {
        KT_WARN(QStringLiteral("Attempt to present %1, which is already shown elsewhere")
                    .arg(controller->className()));
        return;
    }
    // Linked before the view is loaded, so viewDidLoad of the presented screen already sees its
    // presenter.
    root->m_presented = controller;
    controller->m_presenting = root;
    root->adopt(controller);

    QWidget* host = presentationHost(root);
    View* covering = controller->view();
    const QRectF bounds(QPointF(0, 0), QSizeF(host->size()));
    const bool dissolve = controller->modalTransitionStyle() == ModalTransitionStyleCrossDissolve;
    // The screen becomes a child of the window's widget, beside the root's view and raised above
    // it, so hiding the covered view does not hide it.
    covering->setParent(host);
    // With a host 480 high, a sliding screen starts at y = 480, just below the edge, and moves up
    // to 0. A dissolving one starts in its final place.
    covering->setFrame(animated && !dissolve ? bounds.translated(0, bounds.height()) : bounds);
    // Set in both cases, because an earlier dismissal by dissolve leaves the view's alpha at 0.
    if (dissolve)
        covering->setAlpha(animated ? 0 : 1);
    covering->raise();
    covering->show();

    // Decided once and used at both ends: a root that is off the screen sends neither half of the
    // appearance calls, even if that changes during the transition.
    const bool onScreen = root->isVisible();
    if (onScreen) {
        root->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
    }
    QPointer<ViewController> covered(root);
    QPointer<ViewController> presented(controller);
    QPointer<View> coveringView(covering);
    auto slideIn = [coveringView, bounds, dissolve] {
        if (!coveringView)
            return;
        coveringView->setFrame(bounds);
        if (dissolve)
            coveringView->setAlpha(1);
    };
    runTransition(controller, animated, slideIn, [covered, presented, onScreen, completion] {
        if (onScreen && covered) {
            covered->endAppearanceTransition();
            // Hidden only after the transition, as the covered screen is visible until then. With
            // any other style it stays shown beneath.
            if (presented && presented->modalPresentationStyle() == ModalPresentationFullScreen)
                covered->view()->hide();
        }
        if (onScreen && presented)
            presented->endAppearanceTransition();
        if (completion)
            completion();
    });
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    ViewController* root = rootAncestor();
    // A screen that presents something closes that; one that presents nothing but is itself
    // presented asks its presenter to close it. If a list presents an editor, calling this on
    // either one closes the editor. With nothing to close, completion does not run.
    ViewController* presenter = root->m_presented ? root : root->m_presenting.data();
    if (!presenter)
        return;
    presenter->finishDismiss(animated, std::move(completion));
}

void ViewController::finishDismiss(bool animated, std::function<void()> completion)
{
    QPointer<ViewController> presented = m_presented;
    // A second dismissal while the first is still running is ignored, and its completion does not
    // run.
    if (!presented || m_dismissing)
        return;
    // Whatever the presented screen presents goes first, at once.
    if (presented->m_presented)
        presented->finishDismiss(false, {});
    m_dismissing = true;
    const bool onScreen = presented->isVisible();
    if (onScreen) {
        // A full-screen presentation hid this view, so it must be back before the covering one
        // moves away.
        view()->show();
        presented->beginAppearanceTransition(false, animated);
        beginAppearanceTransition(true, animated);
    }
    QPointer<ViewController> self(this);
    QPointer<View> leaving(presented->isViewLoaded() ? presented->view() : nullptr);
    const bool dissolve = presented->modalTransitionStyle() == ModalTransitionStyleCrossDissolve;
    auto slideOut = [leaving, dissolve] {
        if (!leaving)
            return;
        // Mirrors the way the screen came in: it fades, or moves down by its own height.
        if (dissolve)
            leaving->setAlpha(0);
        else
            leaving->setFrame(leaving->frame().translated(0, leaving->height()));
    };
    runTransition(this, animated, slideOut, [self, presented, onScreen, completion] {
        if (!self)
            return;
        self->m_dismissing = false;
        if (presented) {
            if (onScreen)
                presented->endAppearanceTransition();
            if (presented->isViewLoaded())
                presented->view()->hide();
            presented->m_presenting = nullptr;
        }
        // Cleared before viewDidAppear and completion, so either of them can present the next
        // screen straight away.
        self->m_presented = nullptr;
        if (onScreen)
            self->endAppearanceTransition();
        // Deletion waits for a later turn, so completion can still use the dismissed controller.
        if (presented)
            self->release(presented);
        if (completion)
            completion();
    });
}

void ViewController::willRotateToInterfaceOrientation(int orientation, double duration)
{
    // Only children whose views are loaded and not hidden are told; the same holds for the two
    // calls below.
    for (ViewController* c : childrenForAppearance())
        c->willRotateToInterfaceOrientation(orientation, duration);
}

void ViewController::willAnimateRotationToInterfaceOrientation(int orientation, double duration)
{
    for (ViewController* c : childrenForAppearance())
        c->willAnimateRotationToInterfaceOrientation(orientation, duration);
}

void ViewController::didRotateFromInterfaceOrientation(int fromOrientation)
{
    for (ViewController* c : childrenForAppearance())
        c->didRotateFromInterfaceOrientation(fromOrientation);
}

QObject* ViewController::nextResponder() const
{
    // The container comes first, then the presenter, and the window only for a screen that has
    // neither.
    if (m_parent)
        return m_parent;
    if (m_presenting)
        return m_presenting;
    if (m_view)
        if (auto* window = qobject_cast<Window*>(m_view->window()))
            return window;
    return nullptr;
}

QList<ViewController*> ViewController::childrenForAppearance() const
{
    QList<ViewController*> out;
    // isHidden() looks at the child's own state, so a child counts even when the window around it
    // is not on the screen yet.
    for (const auto& c : m_children)
        if (c && c->isViewLoaded() && !c->m_view->isHidden())
            out.append(c);
    return out;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    // A repeated call in the same direction is dropped, which keeps the callbacks from doubling.
    if (appearing == isVisible())
        return;
    m_lastAnimated = animated;
    if (appearing) {
        // Makes sure the view is loaded before viewWillAppear runs.
        view();
        m_appearance = Appearing;
        viewWillAppear(animated);
    } else {
        m_appearance = Disappearing;
        viewWillDisappear(animated);
    }
    // Collected after the callback, so a child added in viewWillAppear is included.
    for (ViewController* c : childrenForAppearance())
        c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    if (m_appearance == Appearing) {
        m_appearance = Appeared;
        viewDidAppear(m_lastAnimated);
    } else if (m_appearance == Disappearing) {
        m_appearance = Disappeared;
        viewDidDisappear(m_lastAnimated);
    } else {
        // No transition was begun, so the children are not told either.
        return;
    }
    // Goes to all children, not only the shown ones: a child hidden midway still gets its second
    // half, and one that began nothing returns at once.
    for (const auto& c : m_children)
        if (c)
            c->endAppearanceTransition();
}

ViewController* ViewController::owning(const QWidget* view)
{
    return view ? qobject_cast<ViewController*>(owningController(view)) : nullptr;
}

void ViewController::setEditing(bool editing, bool animated)
{
    Q_UNUSED(animated);
    // The button names the next step: 完成 while editing, 编辑 otherwise. It is updated only if it has
    // been created.
    m_editing = editing;
    if (m_editButtonItem)
        m_editButtonItem->setTitle(editing ? QStringLiteral("完成") : QStringLiteral("编辑"));
}

BarButtonItem* ViewController::editButtonItem()
{
    if (!m_editButtonItem)
        m_editButtonItem =
            new BarButtonItem(m_editing ? QStringLiteral("完成") : QStringLiteral("编辑"),
                              BarButtonItem::StylePlain, this, [this] { setEditing(!isEditing(), true); });
    // Repeated on every call, so the controller owns the button again even if it was given another
    // parent since.
    m_editButtonItem->setParent(this);
    return m_editButtonItem;
}

}  // namespace kit
