#pragma once

#include "kit/core/Clock.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

#include <QPointer>
#include <QStringList>

class RunLoopView;

class RunLoopViewDelegate {
public:
    virtual ~RunLoopViewDelegate() = default;
    // A tap on the image at `index` of the list the carousel was filled with.
    virtual void RunLoopView_onClickAtIndex(RunLoopView* view, int index) = 0;
};

// A strip of remote banners that pages by itself and wraps round both ways: the list is
// held with a copy of the last image in front and a copy of the first behind, and
// reaching a copy jumps to the real image it shows. Filled once; its tick runs on the kit
// clock and stops when the carousel goes.
class RunLoopView : public kit::View, public kit::ScrollViewDelegate {
    Q_OBJECT
public:
    explicit RunLoopView(const QRectF& frame, QWidget* parent = nullptr);
    ~RunLoopView() override;

    // The extended list (last, the list, first); empty until filled.
    QStringList imageURLArray() const { return m_imageURLArray; }
    // Only the first non-empty list counts.
    void setImageURLArray(const QStringList& urls);

    RunLoopViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(RunLoopViewDelegate* delegate) { m_delegate.set(delegate); }

    kit::View* backGroundView() const { return m_backGroundView; }
    kit::ScrollView* runloopScrollView() const { return m_runloopScrollView; }
    kit::PageControl* pageControl() const { return m_pageControl; }
    QList<kit::ImageView*> imageViews() const;
    // Idle ticks since the strip last scrolled.
    int times() const { return m_times; }

    void scrollViewDidScroll(kit::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(kit::ScrollView* scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(kit::ScrollView* scrollView) override;

    void onClickTapGesture();

private:
    void initSubviews();
    void layoutRunloopView();
    void autoRunloop();
    void armTick(double seconds);

    QStringList m_imageURLArray;
    kit::WeakDelegate<RunLoopViewDelegate> m_delegate;
    QPointer<kit::View> m_backGroundView;
    QPointer<kit::ScrollView> m_runloopScrollView;
    QPointer<kit::PageControl> m_pageControl;
    int m_times = 0;
    kit::Scheduler::Id m_tick = 0;
};
