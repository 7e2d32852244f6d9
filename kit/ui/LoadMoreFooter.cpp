/*
 * Places a strip below a scroll view's content and asks for more data when the user reaches it.
 * Once attach() has connected it, offset changes and drag ends go through check(), which moves the
 * strip and may call beginRefreshing(). Nothing here ends a refresh by itself: the user of the
 * footer must call endRefreshing() or endRefreshingWithNoMoreData(). Hidden and removed are flags
 * apart from the refresh state, so a load can end while the footer is hidden.
 */
#include "kit/ui/LoadMoreFooter.h"

#include "kit/ui/ScrollView.h"

#include <QPainter>

namespace kit {

// Shared with the refresh header (RefreshHeader.cpp).
void runRefreshActionLater(QObject* owner, const std::function<void()>& action,
                           const QPointer<QObject>& context, bool hasContext);
void addRefreshInset(ScrollView* scrollView, double& added, double wanted, bool top);

// m_hasContext tells a context that has since been destroyed from one never given; the guarded
// pointer is null in both cases.
LoadMoreFooter::LoadMoreFooter(std::function<void()> action, QObject* context)
    : m_action(std::move(action)), m_context(context), m_hasContext(context != nullptr)
{
    setObjectName(QStringLiteral("kitLoadMoreFooter"));
    m_titles[Idle] = QStringLiteral("上拉加载更多");
    m_titles[Refreshing] = QStringLiteral("正在加载…");
    m_titles[NoMoreData] = QStringLiteral("没有更多了");
}

LoadMoreFooter::State LoadMoreFooter::state() const
{
    if (m_removed)
        return Removed;
    if (m_hidden)
        return Hidden;
    return m_state;
}

void LoadMoreFooter::attach(ScrollView* scrollView)
{
    m_scrollView = scrollView;
    connect(scrollView, &ScrollView::contentOffsetChanged, this, [this] { check(false); });
    connect(scrollView, &ScrollView::draggingEnded, this, [this] { check(true); });
    connect(scrollView, &ScrollView::contentSizeChanged, this, &LoadMoreFooter::place);
    updateInset();
    place();
}

void LoadMoreFooter::place()
{
    if (!m_scrollView)
        return;
    // Content 1000 high scrolled by 700 puts the footer at y 300, so it has to be placed again
    // whenever the offset changes.
    setFrame(QRectF(0, m_scrollView->contentSize().height() - m_scrollView->contentOffset().y(),
                    m_scrollView->width(), kHeight));
    raise();
}

void LoadMoreFooter::updateInset()
{
    addRefreshInset(m_scrollView, m_addedInset, (m_hidden || m_removed) ? 0.0 : kHeight, false);
}

void LoadMoreFooter::check(bool dragEnded)
{
    // Comes before the tests below, since the footer must follow the content in every state.
    place();
    if (!m_scrollView || m_removed || m_hidden || m_state != Idle)
        return;
    ScrollView* sv = m_scrollView;
    const double contentHeight = sv->contentSize().height();
    if (contentHeight <= 0)
        return;  // an empty list has nothing to continue
    const double y = sv->contentOffset().y();
    // With 44 points of inset added, both sides drop by 44, so this asks whether content and top
    // inset exceed the view. Content of 600 in a view of 568 does, and loads from offset 75.5 on;
    // the half point forgives an offset resting just short of the end.
    if (contentHeight + sv->contentInset().top - m_addedInset > sv->height() - kHeight) {
        // A list longer than the view: load once the whole footer has come into view.
        if (y + sv->height() >= contentHeight + kHeight - 0.5)
            beginRefreshing();
    } else if (dragEnded && y > -sv->contentInset().top) {
        // A short list: pulling it up and letting go asks for more.
        beginRefreshing();
    }
}

void LoadMoreFooter::beginRefreshing()
{
    if (m_removed || m_state == Refreshing)
        return;
    // Set before the action is queued, so further scrolling cannot queue it twice. A direct call
    // also starts from NoMoreData or while hidden; only check() holds back then.
    setState(Refreshing);
    runRefreshActionLater(this, m_action, m_context, m_hasContext);
}

void LoadMoreFooter::endRefreshing()
{
    setState(Idle);
}

void LoadMoreFooter::endRefreshingWithNoMoreData()
{
    setState(NoMoreData);
}

void LoadMoreFooter::resetNoMoreData()
{
    if (m_state == NoMoreData)
        setState(Idle);
}

void LoadMoreFooter::remove()
{
    if (m_removed)
        return;
    // Must be set before updateInset(), which then takes the footer's inset back.
    m_removed = true;
    updateInset();
    if (m_scrollView)
        disconnect(m_scrollView, nullptr, this, nullptr);
    View::setVisible(false);
    emit stateChanged(Removed);
}

void LoadMoreFooter::setVisible(bool visible)
{
    if (m_removed) {
        View::setVisible(false);
        return;
    }
    View::setVisible(visible);
    if (m_hidden == !visible)
        return;
    // The flag changes first because updateInset() and state() both read it. Showing the footer
    // again reports the refresh state it kept.
    m_hidden = !visible;
    updateInset();
    emit stateChanged(state());
}

void LoadMoreFooter::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    update();
    // After removal observers hear nothing more. While hidden they are told Hidden, not the new
    // refresh state.
    if (!m_removed)
        emit stateChanged(this->state());
}

void LoadMoreFooter::setTitle(const QString& title, State state)
{
    // There are titles for the first three states only; Hidden and Removed would index past the
    // array.
    if (state <= NoMoreData)
        m_titles[state] = title;
    update();
}

QString LoadMoreFooter::title(State state) const
{
    return state <= NoMoreData ? m_titles[state] : QString();
}

void LoadMoreFooter::drawRect(QPainter& painter, const QRectF& rect)
{
    QFont font = painter.font();
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(QColor(0x66, 0x66, 0x66));
    painter.drawText(rect, Qt::AlignCenter, m_titles[m_state]);
}

}  // namespace kit
