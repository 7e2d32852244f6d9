#pragma once

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

constexpr int kKTNavigationHeight = 64;
constexpr int kKTNavigationItemWidth = 60;

// The host screen of a KTNavigationView: it gets the two buttons' taps.
class KTNavigationViewDelegate {
public:
    virtual ~KTNavigationViewDelegate() = default;
    virtual void onClickNavigationViewLeftBarItem() {}
    virtual void onClickNavigationViewRightBarItem() {}
};

// A home-made navigation bar for a screen that hides the system one: a clear strip the
// width of the screen and 64 high with a back button, a free right button and a white
// title. Whatever frame it is given, it lays itself out at the top of the screen.
class KTNavigationView : public kit::View {
    Q_OBJECT
public:
    explicit KTNavigationView(QWidget* parent = nullptr);
    explicit KTNavigationView(const QRectF& frame, QWidget* parent = nullptr);

    kit::Button* leftBarItem() const { return m_leftBarItem; }
    void setLeftBarItem(kit::Button* button) { m_leftBarItem = button; }
    kit::Button* rightBarItem() const { return m_rightBarItem; }
    void setRightBarItem(kit::Button* button) { m_rightBarItem = button; }
    kit::Label* naviagtionTitle() const { return m_naviagtionTitle; }
    void setNaviagtionTitle(kit::Label* label) { m_naviagtionTitle = label; }
    KTNavigationViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KTNavigationViewDelegate* delegate) { m_delegate = delegate; }

private:
    void initSubViews();
    void onClickLeft();
    void onClickRight();

    kit::Button* m_leftBarItem = nullptr;
    kit::Button* m_rightBarItem = nullptr;
    kit::Label* m_naviagtionTitle = nullptr;
    kit::WeakDelegate<KTNavigationViewDelegate> m_delegate;
};
