#pragma once

#include "kit/ui/ViewController.h"

#include <QList>
#include <functional>

// A stack of screens under one navigation bar. Push and pop run the appearance calls
// on both the covered and the covering screen; animated transitions take
// kTransitionDuration on the kit clock.
namespace kit {

class NavigationBar;
class View;

class NavigationController : public ViewController {
    Q_OBJECT
public:
    static constexpr double kToolbarHeight = 44;

    explicit NavigationController(ViewController* rootViewController = nullptr, QObject* parent = nullptr);
    ~NavigationController() override;
    QString className() const override { return QStringLiteral("UINavigationController"); }

    QList<ViewController*> viewControllers() const { return childViewControllers(); }
    void setViewControllers(const QList<ViewController*>& controllers, bool animated = false);
    ViewController* topViewController() const;
    // The top screen, or what it presents.
    ViewController* visibleViewController() const;

    void pushViewController(ViewController* controller, bool animated);
    // The popped screen lives until the next turn of the event loop unless something
    // takes it again.
    ViewController* popViewControllerAnimated(bool animated);
    QList<ViewController*> popToRootViewControllerAnimated(bool animated);
    QList<ViewController*> popToViewController(ViewController* controller, bool animated);

    NavigationBar* navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    View* toolbar();
    bool isToolbarHidden() const { return m_toolbarHidden; }
    void setToolbarHidden(bool hidden, bool animated = false);

    // The frame the top screen's view gets, in this controller's view.
    QRectF contentFrame() const;
    // Brings the bar and the toolbar up to date with the top screen.
    void refreshBars();
    // A container around this one changed what it covers (a tab bar shown or hidden).
    void relayout();

    void loadView() override;
    void addChildViewController(ViewController* child) override;

protected:
    QList<ViewController*> childrenForAppearance() const override;

private:
    // Swaps the shown screen from `from` to `to`; `removed` are let go when done.
    void transition(ViewController* from, ViewController* to, bool animated, bool forward,
                    const QList<ViewController*>& removed);
    void finishPendingTransition();
    void layoutToolbar();

    NavigationBar* m_bar = nullptr;
    View* m_toolbar = nullptr;
    bool m_barHidden = false;
    bool m_toolbarHidden = true;
    std::function<void()> m_pending;
};

}  // namespace kit
