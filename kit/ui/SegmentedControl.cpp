/*
 * Lays out, paints and tracks a row of equally wide segments. Titles and enabled flags sit in two
 * parallel lists that must grow and shrink together, and the selected index is adjusted whenever
 * they do. A press records the segment under it, a tap on that same segment selects it and sends
 * value-changed, and the release clears the record. Painting and hit testing both divide the
 * bounds by the number of segments, so they agree on where each one lies.
 */
#include "kit/ui/SegmentedControl.h"

#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/TextMetrics.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kit {

SegmentedControl::SegmentedControl(const QStringList& items, QWidget* parent)
    : Control(parent), m_titles(items), m_enabled(items.size(), true), m_tint(Color::rgb(0, 122, 255))
{
    setCornerRadius(4);
    setBorderWidth(1);
    setBorderColor(m_tint);
    // sizeHint() measures the titles, so they must be in place before the first frame is set.
    setFrame(QRectF(QPointF(0, 0), QSizeF(sizeHint())));
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    // An index out of range clears the selection, so m_selected is either kNoSegment or a valid
    // place in the lists.
    m_selected = (index >= 0 && index < numberOfSegments()) ? index : kNoSegment;
    update();
}

void SegmentedControl::insertSegment(const QString& title, int index, bool)
{
    // Out-of-range places are pulled in: with three segments, -2 inserts at the front and 9 at the
    // end.
    index = std::clamp(index, 0, numberOfSegments());
    m_titles.insert(index, title);
    m_enabled.insert(index, true);
    // Keeps the same title selected: with 1 selected, inserting at 1 moves the selection to 2.
    // kNoSegment is below any clamped index and stays as it is.
    if (m_selected >= index)
        ++m_selected;
    update();
}

void SegmentedControl::removeSegment(int index, bool)
{
    if (index < 0 || index >= numberOfSegments())
        return;
    m_titles.removeAt(index);
    m_enabled.removeAt(index);
    // Removing the selected segment leaves none selected. Removing an earlier one shifts the
    // selection down: with 2 selected, removing 0 leaves 1.
    if (m_selected == index)
        m_selected = kNoSegment;
    else if (m_selected > index)
        --m_selected;
    update();
}

void SegmentedControl::removeAllSegments()
{
    m_titles.clear();
    m_enabled.clear();
    m_selected = kNoSegment;
    update();
}

QString SegmentedControl::titleForSegment(int index) const
{
    return m_titles.value(index);
}

void SegmentedControl::setTitle(const QString& title, int index)
{
    if (index >= 0 && index < numberOfSegments()) {
        m_titles[index] = title;
        update();
    }
}

bool SegmentedControl::isEnabledForSegment(int index) const
{
    // An index out of range, kNoSegment included, counts as disabled; mousePressEvent() relies on
    // this for presses outside the segments.
    return m_enabled.value(index, false);
}

void SegmentedControl::setEnabled(bool enabled, int index)
{
    if (index >= 0 && index < numberOfSegments()) {
        m_enabled[index] = enabled;
        update();
    }
}

void SegmentedControl::setTintColor(const QColor& color)
{
    m_tint = color;
    setBorderColor(color);
    update();
}

void SegmentedControl::setTitleTextAttributes(const QFont& font, const QColor& color, unsigned state)
{
    m_styles.insert(state, {font, color});
    update();
}

SegmentedControl::TitleStyle SegmentedControl::styleFor(unsigned state) const
{
    // A style set for exactly this state wins whole. Otherwise the normal style is used, or the
    // system font in the tint colour, and a selected title turns white to stand out from the tint
    // fill.
    if (auto it = m_styles.constFind(state); it != m_styles.constEnd())
        return *it;
    TitleStyle normal{Font::systemFontOfSize(13), m_tint};
    if (auto it = m_styles.constFind(ControlStateNormal); it != m_styles.constEnd())
        normal = *it;
    if (state & ControlStateSelected)
        normal.color = Qt::white;
    return normal;
}

QRectF SegmentedControl::segmentRect(int index) const
{
    const int n = numberOfSegments();
    if (index < 0 || index >= n)
        return {};
    const double w = bounds().width() / n;
    return QRectF(index * w, 0, w, bounds().height());
}

int SegmentedControl::segmentAt(const QPointF& point) const
{
    if (!bounds().contains(point) || numberOfSegments() == 0)
        return kNoSegment;
    // The bounds include their right edge, where the division gives one too many: at x = 300 in a
    // control 300 wide with three segments it gives 3, which is brought back to 2.
    return std::min(numberOfSegments() - 1, int(point.x() / (bounds().width() / numberOfSegments())));
}

QSize SegmentedControl::sizeHint() const
{
    double widest = 0;
    for (const QString& t : m_titles)
        widest = std::max(widest, TextMetrics::singleLineWidth(t, styleFor(ControlStateNormal).font));
    // Segments share one width, so the widest title sets it for all: 40.5 wide with three segments
    // gives 60.5 × 3 = 181.5, rounded up to 182.
    return QSize(int(std::ceil((widest + 20) * std::max(1, numberOfSegments()))), 29);
}

void SegmentedControl::drawRect(QPainter& painter, const QRectF& rect)
{
    const int n = numberOfSegments();
    if (n == 0)
        return;
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(rect, cornerRadius(), cornerRadius());
    painter.setClipPath(clip);
    for (int i = 0; i < n; ++i) {
        const QRectF r = segmentRect(i);
        // A momentary control paints the pressed segment as selected; others give it just a light
        // tint until the tap is done.
        const bool selected = i == m_selected || (i == m_pressed && m_momentary);
        if (selected)
            painter.fillRect(r, m_tint);
        else if (i == m_pressed)
            painter.fillRect(r, Color::withAlpha(m_tint, 0.15));
        if (i > 0) {
            painter.setPen(QPen(m_tint, 1));
            painter.drawLine(QPointF(r.left(), r.top()), QPointF(r.left(), r.bottom()));
        }
        const TitleStyle style = styleFor(selected ? ControlStateSelected : ControlStateNormal);
        TextLayoutOptions options;
        options.width = r.width() - 4;
        options.numberOfLines = 1;
        options.alignment = TextAlignment::Center;
        const TextLayout layout(m_titles[i], style.font, options);
        QColor color = style.color;
        if (!isEnabled() || !m_enabled[i])
            color = Color::withAlpha(color, 0.4);
        layout.draw(painter, QPointF(r.left() + 2, r.center().y() - layout.size().height() / 2), color);
    }
    painter.restore();
}

void SegmentedControl::mousePressEvent(QMouseEvent* event)
{
    Control::mousePressEvent(event);
    const int at = segmentAt(event->position());
    // A press on a disabled segment is recorded as none, which makes tapped() ignore it.
    m_pressed = isEnabledForSegment(at) ? at : kNoSegment;
    update();
}

void SegmentedControl::tapped(const QPointF& point)
{
    const int at = segmentAt(point);
    if (m_pressed == kNoSegment || at != m_pressed)
        return;
    // Only a change made by touch is reported; a momentary control reports every touch.
    if (!m_momentary && at == m_selected)
        return;
    m_selected = at;
    update();
    // A handler may delete the control, so it is checked before m_selected is touched again. A
    // momentary control clears its selection after the send, so handlers can still read which
    // segment was chosen.
    QPointer<SegmentedControl> self(this);
    sendActionsForControlEvents(ControlEventValueChanged);
    if (self && m_momentary)
        m_selected = kNoSegment;
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent* event)
{
    QPointer<SegmentedControl> self(this);
    Control::mouseReleaseEvent(event);
    if (!self)
        return;
    // tapped() compares against m_pressed, so it is cleared only after the base class has handled
    // the release.
    m_pressed = kNoSegment;
    update();
}

}  // namespace kit
