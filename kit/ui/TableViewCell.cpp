/*
 * Builds and paints one table row out of child widgets. Setters that change the look store their
 * value and then go through two shared routines: layoutSubviews works out the frames from the
 * cell's size, accessory and edit indent, while updateSelectionLook combines the selected,
 * highlighted, selection style and edit check state into one on/off look. Labels, image view,
 * selected background and accessory glyph are made on first need, so both routines test for them
 * before use.
 */
#include "kit/ui/TableViewCell.h"

#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

#include <QPainter>
#include <QPainterPath>

namespace kit {

namespace {
constexpr double kMargin = 15;
constexpr double kAccessoryGlyph = 18;  // width given to a drawn accessory
const QColor kDetailGray(0x8e, 0x8e, 0x93);
const QColor kSelectedGray(0xd9, 0xd9, 0xd9);

// A View keeps its fractional frame; a plain widget only takes whole pixels, so its frame is
// rounded.
void place(QWidget* w, const QRectF& frame)
{
    if (auto* v = qobject_cast<View*>(w))
        v->setFrame(frame);
    else
        w->setGeometry(frame.toRect());
}

// Counterpart of place(): a View's size is read from its frame, which may be fractional, and not
// from the widget's integer size.
QSizeF sizeOf(const QWidget* w)
{
    if (auto* v = qobject_cast<const View*>(w))
        return v->frame().size();
    return w->size();
}

// The drawn disclosure indicator or check mark. A child of its own, so that it stays above
// the selected background: a selected row still shows its accessory.
class AccessoryGlyph : public View {
public:
    explicit AccessoryGlyph(QWidget* parent) : View(parent)
    {
        setObjectName(QStringLiteral("kitCellAccessory"));
        setUserInteractionEnabled(false);
    }
    TableViewCell::AccessoryType type = TableViewCell::AccessoryNone;

protected:
    // Coordinates run back from the right margin. In the 33 wide frame that layoutSubviews gives,
    // right is 18, so the check mark spans x 4 to 18 and the chevron 11 to 18. Every type but the
    // check mark gets the chevron.
    void drawRect(QPainter& painter, const QRectF& rect) override
    {
        const double right = rect.width() - kMargin;
        const double cy = rect.height() / 2.0;
        QPainterPath path;
        if (type == TableViewCell::AccessoryCheckmark) {
            painter.setPen(QPen(QColor(0x00, 0x7a, 0xff), 2));
            path.moveTo(right - 14, cy);
            path.lineTo(right - 9, cy + 5);
            path.lineTo(right, cy - 6);
        } else {
            painter.setPen(QPen(QColor(0xc7, 0xc7, 0xcc), 2));
            path.moveTo(right - 7, cy - 7);
            path.lineTo(right, cy);
            path.lineTo(right - 7, cy + 7);
        }
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
};

// AccessoryGlyph has no Q_OBJECT of its own, so the type alone would match any View child; the
// object name is what singles it out. No other direct child may use that name.
AccessoryGlyph* glyphOf(const QWidget* cell)
{
    return cell->findChild<AccessoryGlyph*>(QStringLiteral("kitCellAccessory"), Qt::FindDirectChildrenOnly);
}
}  // namespace

TableViewCell::TableViewCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : View(parent), m_style(style), m_reuseIdentifier(reuseIdentifier)
{
    setBackgroundColor(Qt::white);
    // layoutSubviews uses the content view and the separator without a null check, so both must
    // exist before anything lays the cell out.
    m_contentView = new View(this);
    m_contentView->setObjectName(QStringLiteral("kitCellContent"));
    m_separator = new View(this);
    m_separator->setBackgroundColor(QColor(0xc8, 0xc7, 0xcc));
    m_separator->setUserInteractionEnabled(false);
    m_separator->hide();
    setFrame(QRectF(0, 0, 320, 44));
}

TableViewCell::~TableViewCell() = default;

Label* TableViewCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = new Label(m_contentView);
        m_textLabel->setFont(Font::systemFontOfSize(17));
        m_textLabel->setHighlightedTextColor(Qt::black);
        setNeedsLayout();
    }
    return m_textLabel;
}

Label* TableViewCell::detailTextLabel()
{
    if (m_style == StyleDefault)
        return nullptr;
    if (!m_detailLabel) {
        m_detailLabel = new Label(m_contentView);
        m_detailLabel->setFont(Font::systemFontOfSize(m_style == StyleSubtitle ? 12 : 17));
        m_detailLabel->setTextColor(m_style == StyleSubtitle ? QColor(Qt::black) : kDetailGray);
        // In this style both labels get the same frame, so opposite alignments keep the two texts
        // apart.
        if (m_style == StyleValue1)
            m_detailLabel->setTextAlignment(TextAlignment::Right);
        setNeedsLayout();
    }
    return m_detailLabel;
}

ImageView* TableViewCell::imageView()
{
    if (!m_imageView) {
        m_imageView = new ImageView(m_contentView);
        setNeedsLayout();
    }
    return m_imageView;
}

void TableViewCell::setSelectionStyle(SelectionStyle style)
{
    m_selectionStyle = style;
    updateSelectionLook();
}

void TableViewCell::setBackgroundView(QWidget* view)
{
    // Setting the same view again must not delete it. A replaced view goes through deleteLater, so
    // it survives until control returns to the event loop.
    if (m_backgroundView && m_backgroundView != view)
        m_backgroundView->deleteLater();
    m_backgroundView = view;
    if (view) {
        view->setParent(this);
        view->lower();
        view->show();
    }
    layoutSubviews();
}

// Not a plain getter: the first call creates the grey view, hidden, and lays the cell out again.
QWidget* TableViewCell::selectedBackgroundView()
{
    if (!m_selectedBackgroundView) {
        auto* v = new View(this);
        v->setBackgroundColor(kSelectedGray);
        v->hide();
        m_selectedBackgroundView = v;
        layoutSubviews();
    }
    return m_selectedBackgroundView;
}

void TableViewCell::setSelectedBackgroundView(QWidget* view)
{
    if (m_selectedBackgroundView && m_selectedBackgroundView != view)
        m_selectedBackgroundView->deleteLater();
    m_selectedBackgroundView = view;
    if (view) {
        view->setParent(this);
        view->hide();
    }
    layoutSubviews();
    // The new view was just hidden, so a row that is already selected needs this to show it. After
    // a null view, the same call makes the default grey one.
    updateSelectionLook();
}

void TableViewCell::setAccessoryType(AccessoryType type)
{
    m_accessoryType = type;
    AccessoryGlyph* glyph = glyphOf(this);
    // Once made, the glyph is kept; going back to AccessoryNone only hides it, in layoutSubviews.
    if (!glyph && type != AccessoryNone)
        glyph = new AccessoryGlyph(this);
    if (glyph) {
        glyph->type = type;
        glyph->raise();
        glyph->update();
    }
    layoutSubviews();
    update();
}

void TableViewCell::setAccessoryView(QWidget* view)
{
    if (m_accessoryView && m_accessoryView != view)
        m_accessoryView->deleteLater();
    m_accessoryView = view;
    if (view) {
        view->setParent(this);
        view->show();
    }
    layoutSubviews();
    update();
}

void TableViewCell::setSelected(bool selected, bool)
{
    m_selected = selected;
    updateSelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    m_highlighted = highlighted;
    updateSelectionLook();
}

// Only records the flag; the round check and the indent depend on setShowsEditingCheck.
void TableViewCell::setEditing(bool editing, bool)
{
    m_editing = editing;
}

void TableViewCell::setShowsEditingCheck(bool shows)
{
    if (m_showsEditingCheck == shows)
        return;
    m_showsEditingCheck = shows;
    layoutSubviews();
    updateSelectionLook();
}

void TableViewCell::updateSelectionLook()
{
    // A ticked row in edit mode shows its tick, not the selection's grey.
    const bool on =
        (m_selected || m_highlighted) && m_selectionStyle != SelectionStyleNone && !m_showsEditingCheck;
    // Needed even when the grey look stays off: drawRect paints the tick from m_selected.
    update();
    // A row that was never selected gets no background view; one that exists must still be visited
    // to be hidden.
    if (on || m_selectedBackgroundView) {
        QWidget* bg = selectedBackgroundView();
        bg->setVisible(on);
        // Directly below the content view puts it above the background view, which was lowered to
        // the bottom.
        if (on)
            bg->stackUnder(m_contentView);
    }
    if (m_textLabel)
        m_textLabel->setHighlighted(on);
    if (m_detailLabel)
        m_detailLabel->setHighlighted(on);
    if (m_imageView)
        m_imageView->setHighlighted(on);
}

// Members are tested directly because the accessors would create the missing views. Accessory,
// backgrounds, fonts and colours stay as the previous row left them, so code filling a reused cell
// must set those that differ between rows.
void TableViewCell::prepareForReuse()
{
    if (m_textLabel)
        m_textLabel->setText(QString());
    if (m_detailLabel)
        m_detailLabel->setText(QString());
    if (m_imageView)
        m_imageView->setImage(Image());
    m_selected = false;
    m_highlighted = false;
    updateSelectionLook();
}

void TableViewCell::setSeparator(bool visible, const QColor& color)
{
    m_separator->setBackgroundColor(color);
    m_separator->setVisible(visible);
    if (visible)
        m_separator->raise();
}

bool TableViewCell::hasSeparator() const
{
    // isVisible() would be false whenever the cell itself is not on screen; isHidden() reports
    // what setSeparator asked for.
    return !m_separator->isHidden();
}

// Width kept free at the right edge, margin included. A custom view wins over the drawn type; a
// drawn accessory takes 18 + 15 = 33.
double TableViewCell::accessoryWidth() const
{
    if (m_accessoryView)
        return sizeOf(m_accessoryView).width() + kMargin;
    if (m_accessoryType != AccessoryNone)
        return kAccessoryGlyph + kMargin;
    return 0;
}

void TableViewCell::layoutSubviews()
{
    const double w = frame().width();
    const double h = frame().height();
    const QRectF all(0, 0, w, h);
    if (m_backgroundView)
        place(m_backgroundView, all);
    if (m_selectedBackgroundView)
        place(m_selectedBackgroundView, all);
    const double indent = m_showsEditingCheck ? kEditingCheckWidth : 0;
    // A 320 wide row with a drawn accessory leaves 287 for the content; with the edit check
    // instead, 320 - 38 = 282. Clamped so a very narrow cell never gets a negative width.
    const double cw = std::max(0.0, w - accessoryWidth() - indent);
    m_contentView->setFrame(QRectF(indent, 0, cw, h));
    if (m_accessoryView) {
        const QSizeF s = sizeOf(m_accessoryView);
        place(m_accessoryView,
              QRectF(w - kMargin - s.width(), (h - s.height()) / 2.0, s.width(), s.height()));
    }
    m_separator->setFrame(QRectF(kMargin, h - 1, std::max(0.0, w - kMargin), 1));
    if (AccessoryGlyph* glyph = glyphOf(this)) {
        glyph->setVisible(!m_accessoryView && m_accessoryType != AccessoryNone);
        glyph->setFrame(QRectF(w - kAccessoryGlyph - kMargin, 0, kAccessoryGlyph + kMargin, h));
    }

    // From here on, x is relative to the content view, the labels' parent, so the edit indent is
    // already included. An image view without an image takes no room.
    double x = kMargin;
    if (m_imageView && !m_imageView->image().isNull()) {
        const QSizeF s = m_imageView->image().size();
        m_imageView->setFrame(QRectF(kMargin, (h - s.height()) / 2.0, s.width(), s.height()));
        x += s.width() + kMargin;
    }
    // Beside an accessory the text runs up to it: the accessory keeps its own gap.
    const double trailing = accessoryWidth() > 0 ? 0 : kMargin;
    // For a 320 wide row without image or check: 320 - 15 - 15 = 290, or 287 - 15 = 272 beside a
    // drawn accessory.
    const double textWidth = std::max(0.0, cw - x - trailing);
    const bool hasDetail = m_detailLabel && !m_detailLabel->text().isEmpty();
    if (m_style == StyleSubtitle && hasDetail) {
        const double th = m_textLabel ? m_textLabel->sizeThatFits(QSizeF(textWidth, 0)).height() : 0;
        const double dh = m_detailLabel->sizeThatFits(QSizeF(textWidth, 0)).height();
        // Centres the two lines as one block: heights 20 and 14 in a 44 high row give top 5, with
        // the detail at 25. An empty detail skips this branch and the title takes the full height.
        const double top = (h - th - dh) / 2.0;
        if (m_textLabel)
            m_textLabel->setFrame(QRectF(x, top, textWidth, th));
        m_detailLabel->setFrame(QRectF(x, top + th, textWidth, dh));
    } else if (m_style == StyleValue2 && m_textLabel) {
        m_textLabel->setTextAlignment(TextAlignment::Right);
        m_textLabel->setFrame(QRectF(x, 0, 67, h));
        // The title column is 67 wide, and starting at 73 leaves a gap of 6. Without a title label
        // the last branch gives the detail the whole width.
        if (m_detailLabel)
            m_detailLabel->setFrame(QRectF(x + 73, 0, std::max(0.0, textWidth - 73), h));
    } else {
        if (m_textLabel)
            m_textLabel->setFrame(QRectF(x, 0, textWidth, h));
        if (m_detailLabel)
            m_detailLabel->setFrame(QRectF(x, 0, textWidth, h));  // value1: right-aligned over the row
    }
}

void TableViewCell::drawRect(QPainter& painter, const QRectF& rect)
{
    if (m_showsEditingCheck) {
        painter.setRenderHint(QPainter::Antialiasing);
        // A 22 wide circle centred in the 38 wide strip that layoutSubviews clears by shifting the
        // content, so it spans x 8 to 30.
        const QRectF circle(kEditingCheckWidth / 2 - 11, rect.height() / 2 - 11, 22, 22);
        if (m_selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x00, 0x7a, 0xff));
            painter.drawEllipse(circle);
            QPainterPath tick;
            tick.moveTo(circle.left() + 6, circle.center().y());
            tick.lineTo(circle.left() + 10, circle.center().y() + 4);
            tick.lineTo(circle.right() - 5, circle.center().y() - 5);
            painter.setPen(QPen(Qt::white, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(tick);
        } else {
            painter.setPen(QPen(QColor(0xc7, 0xc7, 0xcc), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(circle);
        }
    }
}

}  // namespace kit
