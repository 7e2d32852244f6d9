/*
 * Builds a screen's top bar from a stack of navigation items: the last one supplies the title,
 * title view and side items, the one before it the back button. A change signalled by an item, a
 * new tint or appearanceDidChange() leads to rebuild(), which replaces the buttons and ends in
 * layoutSubviews(). Custom views are only borrowed from their items. Where a bar has no tint or
 * background of its own, the shared appearance supplies it.
 */
#include "kit/ui/NavigationBar.h"

#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Font.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/TemplateImage.h"

#include <QPainter>
#include <QSet>

namespace kit {

namespace {
constexpr double kItemMargin = 8;
constexpr double kRow = 44;

// Bars enter in their constructor and leave in their destructor, so appearanceDidChange() never
// meets a deleted one.
QSet<NavigationBar*>& liveBars()
{
    static QSet<NavigationBar*> bars;
    return bars;
}

// The title row. A child of the bar rather than painted by it, so that a view a screen
// puts under the bar's subviews (a tint of its own) stays under the title too.
class TitleLayer : public QWidget {
public:
    explicit TitleLayer(NavigationBar* bar) : QWidget(bar), m_bar(bar)
    {
        // The layer spans the middle of the row, so presses must pass through it to whatever lies
        // there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("kitNavigationTitle"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QString title = m_bar->displayedTitle();
        if (title.isEmpty())
            return;
        const NavigationBar::Appearance& a = NavigationBar::appearance();
        QPainter p(this);
        p.setFont(a.titleFont);
        p.setPen(a.titleColor);
        const QString shown = QFontMetrics(a.titleFont).elidedText(title, Qt::ElideRight, width());
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
    }

private:
    NavigationBar* m_bar;
};

QFont defaultTitleFont()
{
    return Font::boldSystemFontOfSize(17);
}

QFont itemFont()
{
    return Font::systemFontOfSize(16);
}
}  // namespace

// Without an item this is the back button, whose text, colour and click handling rebuild()
// supplies. With one, the title and enabled state are copied once, not followed.
BarItemButton::BarItemButton(BarButtonItem* item, QWidget* parent) : QAbstractButton(parent), m_item(item)
{
    setFocusPolicy(Qt::NoFocus);
    if (item) {
        setText(item->title());
        setEnabled(item->isEnabled());
        connect(this, &QAbstractButton::clicked, item, &BarButtonItem::trigger);
    }
}

BarButtonItem* BarItemButton::item() const
{
    return m_item;
}

QSize BarItemButton::sizeHint() const
{
    if (m_item && !m_item->image().isNull()) {
        const QSize s = m_item->image().size().toSize();
        // A narrow image still gets a target 30 wide and as high as the row.
        return QSize(std::max(s.width(), 30), int(kRow));
    }
    // The 14 points make room for the back arrow and must match the left edge that paintEvent()
    // gives the text.
    const int w = QFontMetrics(itemFont()).horizontalAdvance(text()) + (m_back ? 14 : 0);
    return QSize(std::max(w, 30), int(kRow));
}

// The nearest View above decides, usually the bar, which applyTint() keeps up to date.
QColor BarItemButton::tintColor() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* v = qobject_cast<View*>(w))
            return v->tintColor();
    return QColor(0, 122, 255);  // the platform's default tint, as for a view in no window
}

void BarItemButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    double opacity = 1.0;
    if (!isEnabled())
        opacity = 0.35;
    else if (isDown())
        opacity = 0.5;
    const QColor tint = tintColor();
    if (m_item && !m_item->image().isNull()) {
        // Images take the tint; m_color applies to text and the back arrow only.
        const Image img = renderedForTint(m_item->image(), tint, true);
        const QSizeF s = img.size();
        const QRectF r(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s);
        img.drawInRect(p, r, opacity);
        return;
    }
    QColor c = m_color.isValid() ? m_color : tint;
    // Multiplied, so a translucent colour keeps its own share: alpha 0.8 on a pressed button gives
    // 0.4.
    c.setAlphaF(c.alphaF() * opacity);
    QFont f = itemFont();
    if (m_item && m_item->style() == BarButtonItem::StyleDone)
        f.setBold(true);
    p.setFont(f);
    p.setPen(c);
    QRectF r = rect();
    if (m_back) {
        QPen pen(c, 2.5);
        p.setPen(pen);
        const double cy = height() / 2.0;
        p.drawPolyline(QPolygonF{QPointF(10, cy - 7), QPointF(3, cy), QPointF(10, cy + 7)});
        p.setPen(c);
        r.setLeft(14);
    }
    p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

// Writing through this reference tells no bar. Call appearanceDidChange() afterwards, since
// existing buttons hold a copy of their colour.
NavigationBar::Appearance& NavigationBar::appearance()
{
    static Appearance a{.titleFont = defaultTitleFont()};
    return a;
}

void NavigationBar::appearanceDidChange()
{
    for (NavigationBar* bar : liveBars())
        bar->rebuild();
}

NavigationBar::NavigationBar(QWidget* parent) : View(QRectF(0, 0, 320, kHeight), parent)
{
    liveBars().insert(this);
    m_titleLayer = new TitleLayer(this);
    m_titleLayer->show();
    applyTint();
    layoutSubviews();
}

NavigationBar::~NavigationBar()
{
    liveBars().remove(this);
}

void NavigationBar::setItems(const QList<NavigationItem*>& items)
{
    // Without this, an item found in both the old and the new list would be connected twice and
    // rebuild the bar twice per change.
    for (const auto& old : m_items)
        if (old)
            disconnect(old, nullptr, this, nullptr);
    m_items.clear();
    for (NavigationItem* item : items) {
        m_items.append(item);
        connect(item, &NavigationItem::changed, this, &NavigationBar::rebuild);
    }
    rebuild();
}

// May be null even when the list is not empty, because an item destroyed elsewhere leaves a null
// entry.
NavigationItem* NavigationBar::topItem() const
{
    return m_items.isEmpty() ? nullptr : m_items.last().data();
}

NavigationItem* NavigationBar::backItem() const
{
    return m_items.size() < 2 ? nullptr : m_items[m_items.size() - 2].data();
}

void NavigationBar::setBarTintColor(const QColor& color)
{
    m_barTint = color;
    update();
}

QColor NavigationBar::tintColor() const
{
    return m_tint.isValid() ? m_tint : appearance().tintColor;
}

void NavigationBar::setTintColor(const QColor& color)
{
    m_tint = color;
    rebuild();
}

void NavigationBar::applyTint()
{
    // The bar's tint (its own or the appearance's) is the one its items and custom views
    // inherit, so a system button placed on the bar draws in it.
    const QColor tint = tintColor();
    // rebuild() comes here each time; an unchanged tint is not passed on again.
    if (tint == m_appliedTint)
        return;
    m_appliedTint = tint;
    // The base class is named on purpose: the bar's own setTintColor() would store an appearance
    // tint as the bar's own and start another rebuild().
    View::setTintColor(tint);
}

// A title colour set in the appearance wins even over the bar's own tint. The back button uses
// tintColor() instead.
QColor NavigationBar::itemColor() const
{
    return appearance().itemTitleColor.isValid() ? appearance().itemTitleColor : tintColor();
}

QString NavigationBar::displayedTitle() const
{
    NavigationItem* top = topItem();
    return top && !top->titleView() ? top->title() : QString();
}

QList<QWidget*> NavigationBar::itemWidgets() const
{
    QList<QWidget*> out;
    if (m_backButton)
        out.append(m_backButton);
    for (const auto& w : m_left)
        if (w)
            out.append(w);
    for (const auto& w : m_right)
        if (w)
            out.append(w);
    return out;
}

// Returns null for a space item, which therefore takes no room on the bar.
QWidget* NavigationBar::widgetFor(BarButtonItem* item)
{
    if (QWidget* custom = item->customView()) {
        custom->setParent(this);
        // Needed because QWidget::setParent() hides the widget.
        custom->show();
        return custom;
    }
    if (item->isSpace())
        return nullptr;
    auto* button = new BarItemButton(item, this);
    button->setColor(itemColor());
    button->show();
    return button;
}

void NavigationBar::rebuild()
{
    // First, so that the buttons made below already find the new tint.
    applyTint();
    // Custom views belong to their items: take them off the bar instead of deleting them.
    auto clear = [this](QList<QPointer<QWidget>>& side) {
        for (const auto& w : side) {
            if (!w)
                continue;
            if (qobject_cast<BarItemButton*>(w)) {
                // Not deleted at once: the tap that led here may still be on the stack.
                w->hide();
                w->deleteLater();
            } else if (w->parentWidget() == this) {
                // Reached only while the view is still on this bar; one that another parent has
                // taken over is left alone.
                w->hide();
                w->setParent(nullptr);
            }
        }
        side.clear();
    };
    clear(m_left);
    clear(m_right);
    if (m_backButton) {
        m_backButton->hide();
        m_backButton->deleteLater();
        m_backButton = nullptr;
    }
    if (m_titleView && m_titleView->parentWidget() == this) {
        m_titleView->hide();
        m_titleView->setParent(nullptr);
    }
    m_titleView = nullptr;

    if (NavigationItem* top = topItem()) {
        for (BarButtonItem* item : top->leftBarButtonItems())
            if (QWidget* w = widgetFor(item))
                m_left.append(w);
        for (BarButtonItem* item : top->rightBarButtonItems())
            if (QWidget* w = widgetFor(item))
                m_right.append(w);
        NavigationItem* back = backItem();
        // Tests the widgets made, not the items, so a left side of nothing but spaces still gets a
        // back button.
        if (m_left.isEmpty() && back && !top->hidesBackButton()) {
            QString text = back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
            // Counted in UTF-16 units: "首页" stays, while "Settings", with 8, is replaced by the
            // general word.
            if (text.isEmpty() || text.size() > 6)
                text = QStringLiteral("返回");
            m_backButton = new BarItemButton(nullptr, this);
            m_backButton->setText(text);
            m_backButton->setBackStyle(true);
            m_backButton->setColor(tintColor());
            // The bar only reports the tap; it does not drop the top item itself.
            connect(m_backButton, &QAbstractButton::clicked, this, &NavigationBar::backRequested);
            m_backButton->show();
        }
        if (QWidget* tv = top->titleView()) {
            tv->setParent(this);
            tv->show();
            m_titleView = tv;
        }
    }
    layoutSubviews();
    update();
    if (m_titleLayer)
        m_titleLayer->update();
}

void NavigationBar::layoutSubviews()
{
    const double rowTop = kStatusBand;
    // Buttons get their size hint, custom views keep the size they have. Heights are cut to 44 and
    // centred, so a view 30 high sits 7 below the top of the row.
    auto place = [&](QWidget* w, double x) {
        const QSize hint = qobject_cast<BarItemButton*>(w) ? w->sizeHint() : w->size();
        const double h = std::min<double>(hint.height(), kRow);
        w->setGeometry(int(x), int(rowTop + (kRow - h) / 2), hint.width(), int(h));
        return double(hint.width());
    };
    double x = kItemMargin;
    if (m_backButton)
        x += place(m_backButton, x) + kItemMargin;
    for (const auto& w : m_left)
        if (w)
            x += place(w, x) + kItemMargin;
    // Filled from the right edge inward, so the first right item is the outermost. On a bar 320
    // wide, two buttons of 30 land at 282 and 244.
    double right = width() - kItemMargin;
    for (const auto& w : m_right) {
        if (!w)
            continue;
        const double wWidth = qobject_cast<BarItemButton*>(w) ? w->sizeHint().width() : w->width();
        right -= wWidth;
        place(w, right);
        right -= kItemMargin;
    }
    // A fixed 80 on both sides keeps the title centred whatever the items measure: 160 remain of
    // 320, and nothing on a bar of 160 or less.
    if (m_titleLayer)
        m_titleLayer->setGeometry(80, int(rowTop), std::max(0, int(width()) - 160), int(kRow));
    // A title view is only moved, never resized, so it must bring its own size.
    if (m_titleView) {
        const QSize s = m_titleView->size();
        m_titleView->move(int((width() - s.width()) / 2), int(rowTop + (kRow - s.height()) / 2));
    }
}

void NavigationBar::setBackgroundImage(const Image& image)
{
    // Kept apart from the image because a null image counts as set: drawRect() then paints no
    // background at all, whereas resetBackgroundImage() returns to the appearance's image or the
    // tint.
    m_hasBackgroundImage = true;
    m_backgroundImage = image;
    update();
}

void NavigationBar::resetBackgroundImage()
{
    m_hasBackgroundImage = false;
    m_backgroundImage = Image();
    update();
}

void NavigationBar::drawRect(QPainter& p, const QRectF& rect)
{
    const Appearance& a = appearance();
    // The bar's own image comes first, then the appearance's; a bar tint colour shows only when
    // neither is there.
    if (m_hasBackgroundImage) {
        if (!m_backgroundImage.isNull())
            m_backgroundImage.drawInRect(p, rect);
    } else if (!a.backgroundImage.isNull())
        a.backgroundImage.drawInRect(p, rect);
    else
        p.fillRect(rect, m_barTint.isValid() ? m_barTint : a.barTintColor);
}

}  // namespace kit
