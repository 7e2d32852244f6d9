/*
 * Drives pull-to-refresh as a small state machine over a scroll view. Offset changes during a drag
 * switch between Idle and Pulling, letting go while Pulling starts Refreshing, and endRefreshing
 * returns to Idle. While refreshing, the scroll view's top inset is enlarged by the header's
 * height so the header can rest in view. The amount added is remembered, so that ending takes away
 * just that much.
 */
#include "kit/ui/RefreshHeader.h"

#include "kit/core/Clock.h"
#include "kit/ui/ScrollView.h"

#include <QPainter>

namespace kit {

// `hasContext` is passed separately because a null `context` alone cannot tell "never given" from
// "since destroyed". The test runs inside the delayed call, so a context that dies in between
// still cancels the action.
void runRefreshActionLater(QObject* owner, const std::function<void()>& action,
                           const QPointer<QObject>& context, bool hasContext)
{
    if (!action)
        return;
    onNextTurn(owner, [action, context, hasContext] {
        if (hasContext && !context)
            return;
        action();
    });
}

// Applies only the difference from what was added before, leaving the rest of the inset alone: a
// top inset of 64 becomes 118 for a wanted 54, and 64 again for a wanted 0. Asking twice for the
// same amount changes nothing.
void addRefreshInset(ScrollView* scrollView, double& added, double wanted, bool top)
{
    if (!scrollView || added == wanted)
        return;
    EdgeInsets inset = scrollView->contentInset();
    if (top)
        inset.top += wanted - added;
    else
        inset.bottom += wanted - added;
    added = wanted;
    scrollView->setContentInset(inset);
}

RefreshHeader::RefreshHeader(std::function<void()> action, QObject* context)
    : m_action(std::move(action)), m_context(context), m_hasContext(context != nullptr)
{
    setObjectName(QStringLiteral("kitRefreshHeader"));
}

// The timer's callback uses this object, so it must be stopped first.
RefreshHeader::~RefreshHeader()
{
    if (m_frameTimer)
        m_frameTimer->invalidate();
}

ScrollView* RefreshHeader::scrollView() const
{
    return m_scrollView;
}

// Set the refreshing frames before refreshing begins: setState decides on entry whether to run the
// frame timer.
void RefreshHeader::setImages(const QList<Image>& images, State state)
{
    m_images[state] = images;
    update();
}

void RefreshHeader::attach(ScrollView* scrollView)
{
    m_scrollView = scrollView;
    connect(scrollView, &ScrollView::contentOffsetChanged, this, &RefreshHeader::offsetChanged);
    connect(scrollView, &ScrollView::draggingEnded, this, &RefreshHeader::draggingEnded);
    place();
}

void RefreshHeader::place()
{
    if (!m_scrollView)
        return;
    // Sits just above the content's top.
    setFrame(QRectF(0, -kHeight - m_scrollView->contentOffset().y(), m_scrollView->width(), kHeight));
    raise();
}

void RefreshHeader::offsetChanged()
{
    place();
    if (!m_scrollView || m_state == Refreshing || !m_scrollView->isDragging())
        return;
    // Distance pulled beyond the resting position: with a top inset of 64, an offset of -120 gives
    // 56, enough for Pulling.
    const double pulled = -(m_scrollView->contentOffset().y() + m_scrollView->contentInset().top);
    setState(pulled >= kHeight ? Pulling : Idle);
}

void RefreshHeader::draggingEnded()
{
    if (m_state == Pulling)
        beginRefreshing();
}

void RefreshHeader::beginRefreshing()
{
    if (m_state == Refreshing)
        return;
    setState(Refreshing);
    if (m_scrollView) {
        addRefreshInset(m_scrollView, m_addedInset, kHeight, true);
        // Reveal the header when it was not pulled into view by hand.
        const double rest = -m_scrollView->contentInset().top;
        // With the inset now 118, a list at -64 is scrolled to -118; one already pulled to -130 is
        // not.
        m_revealed = !m_scrollView->isTracking() && m_scrollView->contentOffset().y() > rest;
        if (m_revealed)
            m_scrollView->setContentOffset(QPointF(m_scrollView->contentOffset().x(), rest), true);
    }
    runRefreshActionLater(this, m_action, m_context, m_hasContext);
}

void RefreshHeader::endRefreshing()
{
    // Read before setState overwrites it; without a refresh there is no inset to take back.
    const bool wasRefreshing = m_state == Refreshing;
    setState(Idle);
    if (!wasRefreshing || !m_scrollView)
        return;
    addRefreshInset(m_scrollView, m_addedInset, 0, true);
    // Slide the header away, also when the reveal begun with it is still under way.
    const QPointF offset = m_scrollView->contentOffset();
    // A list scrolled into its content keeps its offset; one resting at -118 goes back to -64.
    const double rest = std::max(-m_scrollView->contentInset().top, offset.y());
    if (!m_scrollView->isTracking() && (rest != offset.y() || m_revealed))
        m_scrollView->setContentOffset(QPointF(offset.x(), rest), true);
    m_revealed = false;
}

void RefreshHeader::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    // Each state starts at its first frame, and a timer from the previous state must not go on
    // advancing it.
    m_frame = 0;
    if (m_frameTimer) {
        m_frameTimer->invalidate();
        m_frameTimer.reset();
    }
    if (state == Refreshing && m_images[Refreshing].size() > 1) {
        m_frameTimer = Timer::scheduled(
            0.1, true,
            [this] {
                ++m_frame;
                update();
            },
            this);
    }
    update();
    // Sent last, so listeners find the state and timer already settled.
    emit stateChanged(state);
}

void RefreshHeader::drawRect(QPainter& painter, const QRectF& rect)
{
    const QList<Image>& frames = m_images[m_state];
    if (frames.isEmpty())
        return;
    // The counter keeps growing and the remainder wraps it: with 12 frames, 25 shows frame 1.
    const Image& image = frames.at(m_frame % frames.size());
    const QSizeF size = image.size();
    image.drawInRect(painter, QRectF(rect.center() - QPointF(size.width(), size.height()) / 2.0, size));
}

}  // namespace kit
