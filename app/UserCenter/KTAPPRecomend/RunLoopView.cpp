/*
 * Runs a self-paging banner strip on a scroll view, a page control and a repeating tick. Filling
 * it lays out one image view per entry of the extended list and arms the first tick; from then on
 * each tick arms the next. Ticks count up m_times, and scrolling or the end of a drag sets it back
 * to 0, so the strip moves by itself only after it has been left alone. Scroll positions count the
 * extended list, while the page control and the delegate get indices of the list as it was passed
 * in, which are one lower.
 */
#include "UserCenter/KTAPPRecomend/RunLoopView.h"

#include "Common/KTBoardResources.h"
#include "Common/KTStyle.h"
#include "kit/core/Log.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Color.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/PageControl.h"

#include <cmath>

namespace {

// The first tick after filling, and the pause between ticks; the strip moves on the third
// tick after it last scrolled.
constexpr double kFirstTick = 3.0;
constexpr double kTick = 1.0;
constexpr int kIdleTicks = 2;

}  // namespace

RunLoopView::RunLoopView(const QRectF& frame, QWidget* parent) : kit::View(frame, parent)
{
    initSubviews();
}

RunLoopView::~RunLoopView()
{
    // The tick is bound to the carousel; dropping it here keeps the clock's queue clean.
    if (m_tick)
        kit::cancelAfter(m_tick);
}

void RunLoopView::initSubviews()
{
    m_backGroundView = new kit::View(bounds());
    m_backGroundView->setBackgroundColor(kit::Color::clear());
    addSubview(m_backGroundView);

    m_runloopScrollView = new kit::ScrollView(bounds());
    m_runloopScrollView->setShowsHorizontalScrollIndicator(false);
    m_runloopScrollView->setShowsVerticalScrollIndicator(false);
    m_runloopScrollView->setAlwaysBounceHorizontal(true);
    m_runloopScrollView->setAlwaysBounceVertical(false);
    m_runloopScrollView->setPagingEnabled(true);
    m_runloopScrollView->setDelegate(this);
    auto* tap = new kit::TapGestureRecognizer;
    tap->addTarget(this, &RunLoopView::onClickTapGesture);
    kit::addGestureRecognizer(m_runloopScrollView, tap);
    m_backGroundView->addSubview(m_runloopScrollView);

    const double w = bounds().width();
    const double h = bounds().height();
    // Added after the scroll view, so the dots lie over the bottom 25 points of the images.
    m_pageControl = new kit::PageControl(QRectF(0, h - 25, w, 25));
    m_pageControl->setPageIndicatorTintColor(kit::Color::whiteColor());
    m_pageControl->setCurrentPageIndicatorTintColor(KTStyle::green());
    m_pageControl->setEnabled(false);
    m_backGroundView->addSubview(m_pageControl);
}

// The result includes the two copies, so a filled strip of three banners gives five views.
QList<kit::ImageView*> RunLoopView::imageViews() const
{
    return m_runloopScrollView->contentContainer()->subviews<kit::ImageView>();
}

// Banners A, B, C are held as C, A, B, C, A, and a single banner A as A, A, A. Refusing a second
// list also keeps a second chain of ticks from starting beside the first. The member is set before
// the layout, which reads its entries and count from it.
void RunLoopView::setImageURLArray(const QStringList& urls)
{
    if (!m_imageURLArray.isEmpty() || urls.isEmpty())
        return;
    QStringList extended = urls;
    extended.append(urls.first());
    extended.prepend(urls.last());
    m_imageURLArray = extended;
    KT_LOG(QStringLiteral("arrayCount = %1").arg(m_imageURLArray.size()));
    layoutRunloopView();
}

void RunLoopView::layoutRunloopView()
{
    KTBoardResources::load();
    const double w = bounds().width();
    const double h = bounds().height();
    const int count = int(m_imageURLArray.size());
    m_runloopScrollView->setContentSize(QSizeF(count * w, h));
    // Slot 0 holds the copy of the last image, so the strip opens one width in, on the first real
    // one.
    m_runloopScrollView->setContentOffset(QPointF(w, 0));
    for (int i = 0; i < count; ++i) {
        auto* image = new kit::ImageView(QRectF(i * w, 0, w, h));
        kit::WebCache::setImageWithURL(image, QUrl(m_imageURLArray.at(i)),
                                       kit::Image::named(QStringLiteral("LoadingDefault")));
        m_runloopScrollView->addSubview(image);
    }
    m_pageControl->setNumberOfPages(count - 2);
    m_pageControl->setCurrentPage(0);
    m_times = 0;
    armTick(kFirstTick);
}

// One tick is pending at a time: autoRunloop arms the next only when the last has fired, and
// m_tick keeps its id for the destructor to cancel.
void RunLoopView::armTick(double seconds)
{
    m_tick = kit::after(this, seconds, [this] { autoRunloop(); });
}

// Left alone after filling, the strip gets ticks at 3, 4 and 5 seconds; the third raises m_times
// to 3, past kIdleTicks, and moves it one width. The count is not reset here: scrollViewDidScroll
// does that once the strip moves.
void RunLoopView::autoRunloop()
{
    ++m_times;
    if (m_times > kIdleTicks) {
        const QPointF at = m_runloopScrollView->contentOffset();
        m_runloopScrollView->setContentOffset(QPointF(at.x() + bounds().width(), 0), true);
    }
    armTick(kTick);
}

void RunLoopView::scrollViewDidScroll(kit::ScrollView* scrollView)
{
    if (scrollView != m_runloopScrollView)
        return;
    const double w = scrollView->bounds().width();
    const double x = scrollView->contentOffset().x();
    KT_LOG(QStringLiteral("offsetX=%1").arg(x, 0, 'f', 6));
    KT_LOG(
        QStringLiteral(" %1 - %2 ").arg(scrollView->contentSize().width() - w, 0, 'f', 6).arg(w, 0, 'f', 6));
    const int count = int(m_imageURLArray.size());
    if (count > 0 && w > 0) {
        // Either copy fully showing: on to the real image it shows. The jump is a move
        // without animation, so it also ends a move under way.
        if (x <= 0)
            scrollView->setContentOffset(QPointF(w * (count - 2), 0));
        else if (x >= (count - 1) * w)
            scrollView->setContentOffset(QPointF(w, 0));
        // Read again because the jump may have changed it. With three banners, x = 4w jumps to w
        // and gives page 0, and x = 0 jumps to 3w and gives page 2.
        const double shown = scrollView->contentOffset().x();
        m_pageControl->setCurrentPage(int(std::trunc(shown / w)) - 1);
    }
    m_times = 0;
}

void RunLoopView::scrollViewDidEndDragging(kit::ScrollView*, bool)
{
    m_times = 0;
}

void RunLoopView::scrollViewDidEndDecelerating(kit::ScrollView*)
{
    m_times = 0;
}

void RunLoopView::onClickTapGesture()
{
    const double w = m_runloopScrollView->bounds().width();
    if (w <= 0)
        return;
    // Slot 1 is the first real image, hence the minus one: at an offset of 2w the tap reports
    // index 1, the second banner.
    const int index = int(std::trunc(m_runloopScrollView->contentOffset().x() / w)) - 1;
    if (RunLoopViewDelegate* d = delegate())
        d->RunLoopView_onClickAtIndex(this, index);
}
