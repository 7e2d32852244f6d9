/*
 * Draws a centred row of dots, one per page, and steps the current page by one on a tap. The
 * setters and taps keep the current page within the page count, and drawing reads that state. Only
 * a tap that changes the page sends the value-changed event; setting it in code does not.
 */
#include "kit/ui/PageControl.h"

#include "kit/ui/Color.h"

#include <QPainter>

namespace kit {

PageControl::PageControl(QWidget* parent)
    : Control(parent), m_tint(Color::white(1, 0.2)), m_currentTint(Color::white(1))
{
}

PageControl::PageControl(const QRectF& frame, QWidget* parent) : PageControl(parent)
{
    setFrame(frame);
}

void PageControl::setNumberOfPages(int pages)
{
    m_pages = std::max(0, pages);
    // Going from 5 pages to 3 while on page 4 moves the current page to 2; with no pages it is 0.
    m_current = std::clamp(m_current, 0, std::max(0, m_pages - 1));
    updateHidden();
    update();
}

void PageControl::setCurrentPage(int page)
{
    m_current = std::clamp(page, 0, std::max(0, m_pages - 1));
    update();
}

void PageControl::setHidesForSinglePage(bool hides)
{
    m_hidesForSingle = hides;
    updateHidden();
}

void PageControl::updateHidden()
{
    if (m_hidesForSingle)
        setHidden(m_pages <= 1);
}

void PageControl::setPageIndicatorTintColor(const QColor& color)
{
    m_tint = color;
    update();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor& color)
{
    m_currentTint = color;
    update();
}

QSizeF PageControl::sizeForNumberOfPages(int pages)
{
    return QSizeF(std::max(0, pages - 1) * kDotPitch + kDotSize + 2 * 9, 37);
}

QPointF PageControl::dotCenter(int page) const
{
    const double width = std::max(0, m_pages - 1) * kDotPitch;
    // Three dots lie at one pitch left of the centre, on it, and one pitch right.
    const double x0 = bounds().center().x() - width / 2;
    return QPointF(x0 + page * kDotPitch, bounds().center().y());
}

void PageControl::drawRect(QPainter& painter, const QRectF&)
{
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < m_pages; ++i) {
        painter.setBrush(i == m_current ? m_currentTint : m_tint);
        painter.drawEllipse(dotCenter(i), kDotSize / 2, kDotSize / 2);
    }
}

void PageControl::tapped(const QPointF& at)
{
    if (m_pages == 0)
        return;
    // A tap left of the current dot goes back; one on it or to its right goes forward.
    const int next = std::clamp(m_current + (at.x() < dotCenter(m_current).x() ? -1 : 1), 0, m_pages - 1);
    if (next == m_current)
        return;
    m_current = next;
    update();
    sendActionsForControlEvents(ControlEventValueChanged);
}

}  // namespace kit
