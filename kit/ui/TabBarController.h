#pragma once

#include "kit/ui/ViewController.h"

// Screens side by side under a tab bar. The delegate hears of every tap on a tab,
// also a tap on the tab already selected (lists refresh on a re-tap); selecting from
// code tells it nothing.
namespace kit {

class TabBar;
class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    // Named with their second keyword too: a plain tabBarController(...) would hide
    // ViewController::tabBarController() in screens that are delegates.
    virtual bool tabBarController_shouldSelectViewController(TabBarController*, ViewController*) { return true; }
    virtual void tabBarController_didSelectViewController(TabBarController*, ViewController*) {}
};

class TabBarController : public ViewController {
    Q_OBJECT
public:
    explicit TabBarController(QObject* parent = nullptr);
    ~TabBarController() override;
    QString className() const override { return QStringLiteral("UITabBarController"); }

    QList<ViewController*> viewControllers() const { return childViewControllers(); }
    void setViewControllers(const QList<ViewController*>& controllers, bool animated = false);
    // Adds a tab at the end.
    void addChildViewController(ViewController* child) override;

    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    ViewController* selectedViewController() const;
    void setSelectedViewController(ViewController* controller);

    TabBar* tabBar();
    TabBarControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(TabBarControllerDelegate* delegate) { m_delegate = delegate; }

    // A user's tap on tab `index`.
    void tabTapped(int index);

    // The bar hides while a tab shows a screen pushed with hidesBottomBarWhenPushed.
    bool tabBarHiddenFor(const ViewController* child) const;
    bool isTabBarHidden() const;
    void updateTabBarVisibility();

    void loadView() override;

protected:
    QList<ViewController*> childrenForAppearance() const override;

private:
    void select(int index);
    void syncBarItems();
    void layoutTabs();

    TabBar* m_bar = nullptr;
    int m_selected = -1;
    WeakDelegate<TabBarControllerDelegate> m_delegate;
};

}  // namespace kit
