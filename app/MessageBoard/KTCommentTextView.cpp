/*
 * A text box that paints its own placeholder while it is empty and reports how many lines its text
 * fills. Changes of text or placeholder schedule a repaint, and drawRect decides then whether the
 * placeholder shows.
 */
#include "MessageBoard/KTCommentTextView.h"

#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "kit/ui/Color.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPlainTextEdit>
#include <cmath>

namespace {

// Shared by the typed text, the placeholder and the line measurement; a different font in one of
// them would make the line count wrong or the placeholder jump.
QFont boxFont()
{
    return KTStyle::bodyFont();
}

}  // namespace

KTCommentTextView::KTCommentTextView(const QRectF& frame, QWidget* parent) : kit::TextView(frame, parent)
{
    setUp();
}

void KTCommentTextView::setUp()
{
    // Every change of the text, typed or set, shows or hides the placeholder.
    connect(editor(), &QPlainTextEdit::textChanged, this, [this] { update(); });
    setAutoresizingMask(FlexibleWidth);
    setScrollIndicatorInsets(kit::EdgeInsets{10, 15, 10, 8});
    setContentInset(kit::EdgeInsets{0, 0, 0, 0});
    setScrollEnabled(true);
    setScrollsToTop(false);
    setUserInteractionEnabled(true);
    setFont(boxFont());
    setTextColor(kit::Color::black());
    setBackgroundColor(kit::Color::whiteColor());
    setReturnKeyType(ReturnKeyDefault);
    setTextAlignment(kit::TextAlignment::Left);
}

void KTCommentTextView::setPlaceHolder(const QString& text)
{
    m_placeHolder = text;
    // A new placeholder does not change the text, so textChanged will not trigger this repaint.
    update();
}

bool KTCommentTextView::showsPlaceHolder() const
{
    return text().isEmpty() && !m_placeHolder.isEmpty();
}

qint64 KTCommentTextView::numberOfLinesOfText() const
{
    const double s = KTStyle::s();
    const double h = KTUtility::textHeightString(text(), boxFont(), frame().width(), false, 75 * s);
    // One line's height by the same measure, so that n lines count as n.
    const double line = KTUtility::textHeightString(QStringLiteral("X"), boxFont(), frame().width(), true, 0);
    // Rounds down to whole lines: a height of 50 with lines of 20 gives 2. A line height of zero
    // gives 0 instead of a division by zero.
    return line > 0 ? qint64(std::trunc(h / line)) : 0;
}

void KTCommentTextView::drawRect(QPainter& painter, const QRectF& rect)
{
    // The base class paints first, so the placeholder lands on top of it.
    kit::TextView::drawRect(painter, rect);
    if (!showsPlaceHolder())
        return;
    const QRectF area(8, 6, rect.width(), rect.height());
    painter.setFont(boxFont());
    painter.setPen(kit::Color::lightGray());
    // The area starts 8 in, so taking off 16 leaves 8 free at both ends: at a width of 300,
    // left-aligned text runs from 8 to at most 292.
    const QString shown =
        QFontMetricsF(boxFont()).elidedText(m_placeHolder, Qt::ElideRight, area.width() - 16);
    Qt::Alignment align = Qt::AlignLeft;
    if (textAlignment() == kit::TextAlignment::Center)
        align = Qt::AlignHCenter;
    else if (textAlignment() == kit::TextAlignment::Right)
        align = Qt::AlignRight;
    painter.drawText(area, int(align | Qt::AlignTop), shown);
}
