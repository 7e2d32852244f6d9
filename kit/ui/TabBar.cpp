/*
 * Paints a row of equally wide tabs and reports taps on them. itemRect() gives the slots for both
 * drawing and hit testing. A tap doesn't move the selection: it emits itemTapped(), and the
 * highlight changes when setSelectedIndex() is called. Items repaint the bar through their changed
 * signal, and entries that have become null keep their slot but are neither drawn nor tappable.
 */
#include "kit/ui/TabBar.h"

#include "kit/ui/Font.h"
#include "kit/ui/TabBarItem.h"

#include <QMouseEvent>
#include <QPainter>

namespace kit {

namespace {
QFont titleFont()
{
    return Font::systemFontOfSize(10);
}

void drawBadge(QPainter& p, const QPointF& anchor, const QString& text)
{
    const QFont f = Font::systemFontOfSize(11);
    const QFontMetricsF fm(f);
    const double h = 18;
    // At least as wide as high, so short text gets a circle: text 7 wide gives 18, text 16 wide
    // gives 26.
    const double w = std::max(h, fm.horizontalAdvance(text) + 10);
    const QRectF r(anchor.x() - w / 2, anchor.y(), w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 59, 48));
    p.drawRoundedRect(r, h / 2, h / 2);
    p.setPen(Qt::white);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, text);
}
}  // namespace

TabBar::TabBar(QWidget* parent) : View(QRectF(0, 0, 320, kHeight), parent) {}

void TabBar::setItems(const QList<TabBarItem*>& items)
{
    // Items dropped from the bar may live on, so their signals are cut off first to stop them
    // repainting it.
    for (const auto& old : m_items)
        if (old)
            disconnect(old, nullptr, this, nullptr);
    m_items.clear();
    for (TabBarItem* item : items) {
        m_items.append(item);
        connect(item, &TabBarItem::changed, this, qOverload<>(&QWidget::update));
    }
    update();
}

QList<TabBarItem*> TabBar::items() const
{
    QList<TabBarItem*> out;
    for (const auto& i : m_items)
        out.append(i);
    return out;
}

void TabBar::setSelectedIndex(int index)
{
    // Stored unchecked; an index that matches no tab simply highlights none.
    m_selected = index;
    update();
}

void TabBar::setTintColor(const QColor& color)
{
    m_tint = color;
    update();
}

void TabBar::setBarTintColor(const QColor& color)
{
    m_barTint = color;
    update();
}

QRectF TabBar::itemRect(int index) const
{
    if (m_items.isEmpty() || index < 0 || index >= m_items.size())
        return {};
    // Four tabs in a bar 320 wide get 80 each, so index 2 starts at 160.
    const double w = width() / double(m_items.size());
    return QRectF(index * w, 0, w, height());
}

QString TabBar::titleAt(int index) const
{
    // A title resolver, when set, replaces the items' own titles altogether.
    if (m_resolveTitle)
        return m_resolveTitle(index);
    TabBarItem* item = m_items.value(index);
    return item ? item->title() : QString();
}

int TabBar::indexAt(const QPointF& point) const
{
    // Neighbouring slots share an edge, and a point on it goes to the lower index.
    for (int i = 0; i < m_items.size(); ++i)
        if (itemRect(i).contains(point))
            return i;
    return -1;
}

void TabBar::mousePressEvent(QMouseEvent* event)
{
    m_pressed = indexAt(event->position());
}

void TabBar::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = indexAt(event->position());
    // Press and release must fall on the same tab; sliding to another one cancels the tap.
    const bool tapped = index >= 0 && index == m_pressed;
    // Reset before the signal goes out, so no member is touched after the slots have run.
    m_pressed = -1;
    if (tapped && m_items[index] && m_items[index]->isEnabled())
        emit itemTapped(index);
}

void TabBar::drawRect(QPainter& p, const QRectF& rect)
{
    p.fillRect(rect, m_barTint);
    p.fillRect(QRectF(0, 0, rect.width(), 0.5), QColor(0, 0, 0, 77));
    for (int i = 0; i < m_items.size(); ++i) {
        TabBarItem* item = m_items[i];
        if (!item)
            continue;
        const bool selected = i == m_selected;
        const QRectF slot = itemRect(i);
        const Image image = selected && !item->selectedImage().isNull() ? item->selectedImage() : item->image();
        double imageBottom = 30;
        if (!image.isNull()) {
            const QSizeF s = image.size().boundedTo(QSizeF(30, 30));
            // Centres the image in a band 26 high starting at 4: one 22 high runs from 6 to 28,
            // one 30 high from 2 to 32.
            const QRectF r(slot.center().x() - s.width() / 2, 4 + (26 - s.height()) / 2, s.width(), s.height());
            image.drawInRect(p, r);
            imageBottom = r.bottom();
        }
        const auto attrs = item->titleTextAttributes(selected ? TabBarItem::StateSelected : TabBarItem::StateNormal);
        const auto normal = item->titleTextAttributes(TabBarItem::StateNormal);
        // A selected tab without its own font borrows the normal one. Colour doesn't carry over:
        // without its own it takes the tint, even if a normal colour is set.
        QFont font = attrs.font ? *attrs.font : normal.font ? *normal.font : titleFont();
        QColor color = attrs.color ? *attrs.color : (selected ? m_tint : QColor(146, 146, 146));
        p.setFont(font);
        p.setPen(color);
        // Titles line up at 30 and move lower only under an image that reaches past it.
        p.drawText(QRectF(slot.x(), std::max(imageBottom, 30.0), slot.width(), slot.height() - 31),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, titleAt(i));
        if (!item->badgeValue().isEmpty())
            drawBadge(p, QPointF(slot.center().x() + 17, 2), item->badgeValue());
    }
}

}  // namespace kit
