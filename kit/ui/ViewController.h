#pragma once

#include "kit/ui/Responder.h"
#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

// A screen: owns a lazily built view and receives the appearance calls in the
// platform's order (loadView → viewDidLoad → viewWillAppear → viewDidAppear →
// viewWillDisappear → viewDidDisappear). Containers (navigation, tabs, modal
// presentation) drive the appearance calls of both the covered and the covering screen.
namespace kit {

class NavigationItem;
class NavigationController;
class TabBarController;
class TabBarItem;
class BarButtonItem;

enum InterfaceOrientation {
    InterfaceOrientationPortrait = 1,
    InterfaceOrientationPortraitUpsideDown = 2,
    InterfaceOrientationLandscapeLeft = 4,
    InterfaceOrientationLandscapeRight = 3,
};

// Masks are 1 << orientation: portrait only is 2, all four are 30.
enum InterfaceOrientationMask {
    InterfaceOrientationMaskPortrait = 1 << InterfaceOrientationPortrait,
    InterfaceOrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4),
};

enum RectEdge {
    RectEdgeNone = 0,
    RectEdgeTop = 1,
    RectEdgeLeft = 2,
    RectEdgeBottom = 4,
    RectEdgeRight = 8,
    RectEdgeAll = 15
};

enum ModalPresentationStyle { ModalPresentationFullScreen = 0, ModalPresentationOverFullScreen = 5 };
// How a presented screen comes and goes: sliding up from the bottom, or fading in and out.
enum ModalTransitionStyle { ModalTransitionStyleCoverVertical = 0, ModalTransitionStyleCrossDissolve = 2 };

class ViewController : public QObject, public Responder {
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    // The explicit class name of the screen (page tags, the screen factory); subclasses
    // that are screens of their own override it.
    virtual QString className() const { return QStringLiteral("UIViewController"); }

    // The view, built on first use through loadView and viewDidLoad.
    View* view();
    bool isViewLoaded() const { return !m_view.isNull(); }
    // Replaces the view without running viewDidLoad (as assigning the view does).
    void setView(View* view);
    void loadViewIfNeeded() { view(); }

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void didReceiveMemoryWarning() {}
    // Called after a container changed the view's frame.
    virtual void viewWillLayoutSubviews() {}

    // True between viewWillAppear and viewWillDisappear.
    bool isVisible() const { return m_appearance == Appearing || m_appearance == Appeared; }

    QString title() const { return m_title; }
    virtual void setTitle(const QString& title);
    NavigationItem* navigationItem();
    TabBarItem* tabBarItem();
    QList<BarButtonItem*> toolbarItems() const;
    void setToolbarItems(const QList<BarButtonItem*>& items, bool animated = false);

    // The screen's own editing flag, and the bar item that shows "编辑" or "完成" as it
    // stands and whose tap calls setEditing(!isEditing(), true).
    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing, bool animated);
    BarButtonItem* editButtonItem();

    ViewController* parentViewController() const { return m_parent; }
    QList<ViewController*> childViewControllers() const;
    virtual void addChildViewController(ViewController* child);
    void removeFromParentViewController();
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;
    // Replaces the view of the child `from` with that of the child `to`, in `from`'s frame,
    // over `duration` seconds on the kit clock (`options`: AnimationOptionTransition…;
    // the flip is drawn as a plain swap). `animations` runs at the start; `completion`
    // gets true when the swap is done, false when either child left first.
    void transitionFromViewController(ViewController* from, ViewController* to, double duration, int options,
                                      const std::function<void()>& animations,
                                      std::function<void(bool finished)> completion);

    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBar; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBar = hides; }
    int edgesForExtendedLayout() const { return m_edges; }
    void setEdgesForExtendedLayout(int edges) { m_edges = edges; }
    ModalPresentationStyle modalPresentationStyle() const { return m_modalStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_modalStyle = style; }
    ModalTransitionStyle modalTransitionStyle() const { return m_transitionStyle; }
    void setModalTransitionStyle(ModalTransitionStyle style) { m_transitionStyle = style; }

    // Modal presentation. Presenting happens from the root of this screen's container
    // hierarchy; presenting from one that is already presenting does nothing but log,
    // and its completion does not run.
    void presentViewController(ViewController* controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this screen (or its container) presents; from a presented screen
    // that presents nothing, dismisses that screen itself.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    ViewController* presentingViewController() const;
    ViewController* presentedViewController() const;

    // Rotation hooks.
    virtual bool shouldAutorotate() { return true; }
    virtual int supportedInterfaceOrientations() { return InterfaceOrientationMaskPortrait; }
    virtual void willRotateToInterfaceOrientation(int orientation, double duration);
    virtual void willAnimateRotationToInterfaceOrientation(int orientation, double duration);
    virtual void didRotateFromInterfaceOrientation(int fromOrientation);

    QObject* nextResponder() const override;

    // Appearance driving, for containers and windows. begin(true) loads the view; calls
    // that do not change the state are ignored, so a screen never sees two
    // viewWillAppear in a row.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // The controller whose view this view is the root view of, if any.
    static ViewController* owning(const QWidget* view);

    // Seconds a push, pop, present or dismiss takes when animated.
    static constexpr double kTransitionDuration = 0.35;

signals:
    void titleChanged(const QString& title);

protected:
    enum Appearance { Disappeared, Appearing, Appeared, Disappearing };
    // The children that appear and disappear with this controller (the selected tab,
    // the top of a navigation stack); by default every child whose view is shown.
    virtual QList<ViewController*> childrenForAppearance() const;
    Appearance appearance() const { return m_appearance; }
    // Containers adopt their children: the child is deleted once no container, window
    // or presenter holds it any more.
    void adopt(ViewController* child);
    void release(ViewController* child);
    // Lets a container take the child out without running removeFromParentViewController.
    void detachChild(ViewController* child);
    // Takes the child off the list of children while it keeps answering this container as
    // its parent, until detachChild: a screen being popped still has its navigation
    // controller while it disappears.
    void beginDetachChild(ViewController* child);
    // Ends what beginDetachChild began, unless the child was taken back in the meantime.
    void endDetachChild(ViewController* child);

private:
    friend class Window;
    // The outermost container of this controller.
    ViewController* rootAncestor() const;
    void finishDismiss(bool animated, std::function<void()> completion);

    QPointer<View> m_view;
    bool m_loading = false;
    QString m_title;
    NavigationItem* m_navigationItem = nullptr;
    TabBarItem* m_tabBarItem = nullptr;
    QList<QPointer<BarButtonItem>> m_toolbarItems;
    QPointer<ViewController> m_parent;
    QList<QPointer<ViewController>> m_children;
    QPointer<ViewController> m_presenting;
    QPointer<ViewController> m_presented;
    bool m_dismissing = false;
    bool m_hidesBottomBar = false;
    int m_edges = RectEdgeAll;
    ModalPresentationStyle m_modalStyle = ModalPresentationFullScreen;
    ModalTransitionStyle m_transitionStyle = ModalTransitionStyleCoverVertical;
    Appearance m_appearance = Disappeared;
    bool m_lastAnimated = false;
    bool m_editing = false;
    QPointer<BarButtonItem> m_editButtonItem;
};

// The view of a container controller: it hands its layout to the controller.
class ContainerView : public View {
    Q_OBJECT
public:
    ContainerView(const QRectF& frame, std::function<void()> layout)
        : View(frame), m_layout(std::move(layout))
    {
    }
    void layoutSubviews() override
    {
        if (m_layout)
            m_layout();
    }

private:
    std::function<void()> m_layout;
};

// Releases a controller that nothing holds any more: deleted on the next turn unless a
// container, a window or a presenter took it again by then.
void releaseController(ViewController* controller);

// Runs a transition: `changes` at once; `done` after kTransitionDuration on the kit
// clock when animated, else at once. The context's destruction cancels `done`.
void runTransition(QObject* context, bool animated, const std::function<void()>& changes,
                   std::function<void()> done);

}  // namespace kit
