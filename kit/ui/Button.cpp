/*
 * Shows a title, an image and a background chosen from tables keyed by control state. Content
 * setters store a value and call refresh, which looks up the entries for the current state, passes
 * them to the label and the image view and lays both out; state and tint changes take the same
 * route. The background has no view of its own and is painted in drawRect. paintEvent repeats the
 * layout and compares the tint, to catch changes that reached the button without a refresh.
 */
#include "kit/ui/Button.h"

#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TemplateImage.h"

#include <QPainter>
#include <cmath>

namespace kit {

namespace {
// How much of a dimmed (highlighted or disabled) image shows.
constexpr double kDimmedAlpha = 0.6;
}  // namespace

Button::Button(QWidget* parent) : Control(parent)
{
    m_imageView = new ImageView(this);
    m_imageView->setContentMode(ContentMode::Center);
    m_titleLabel = new Label(this);
    m_titleLabel->setFont(Font::systemFontOfSize(15));
    m_titleLabel->setLineBreakMode(LineBreakMode::TruncatingMiddle);
    m_titleLabel->setTextColor(Qt::white);
    // Comes last because refresh writes to both child views. During construction its virtual calls
    // stop at Button, so a subclass's layoutSubviews is not reached from here.
    refresh();
}

Button::Button(const QRectF& frame, QWidget* parent) : Button(parent)
{
    setFrame(frame);
}

Button::~Button() = default;

Button* Button::buttonWithType(ButtonType type, QWidget* parent)
{
    auto* b = new Button(parent);
    b->m_type = type;
    if (type != Custom) {
        b->m_adjustsHighlighted = false;
        // Detail/info/add buttons come in the platform's fixed size.
        if (type != System)
            b->setFrame(QRectF(0, 0, 31, 31));
    }
    // The constructor refreshed the button as Custom. The type decides the default title colour
    // and whether automatic images count as templates, so both are worked out again.
    b->refresh();
    return b;
}

template <class V>
std::optional<V> Button::lookup(const QHash<unsigned, V>& table, unsigned state)
{
    // The whole state value is the key, not its single bits: with entries for highlighted and for
    // disabled, a state that has both bits set finds neither and falls back to normal. No value
    // comes back only when normal is missing too, which lets callers tell that from a stored empty
    // value.
    if (auto it = table.constFind(state); it != table.constEnd())
        return *it;
    if (auto it = table.constFind(ControlStateNormal); it != table.constEnd())
        return *it;
    return std::nullopt;
}

void Button::setTitle(const QString& title, unsigned state)
{
    // An empty title is an entry too: set for one state, it blanks the plain title there instead
    // of falling back to the normal one.
    m_titles.insert(state, title);
    refresh();
}

QString Button::titleForState(unsigned state) const
{
    return lookup(m_titles, state).value_or(QString());
}

AttributedText Button::attributedTitleForState(unsigned state) const
{
    return lookup(m_attributedTitles, state).value_or(AttributedText());
}

void Button::setAttributedTitle(const AttributedText& title, unsigned state)
{
    m_attributedTitles.insert(state, title);
    refresh();
}

void Button::setTitleColor(const QColor& color, unsigned state)
{
    m_titleColors.insert(state, color);
    refresh();
}

QColor Button::titleColorForState(unsigned state) const
{
    // A colour set for normal also serves the states without their own, so the defaults below
    // apply only when neither has one. Disabled is tested before highlighted and wins when both
    // bits are set.
    if (auto c = lookup(m_titleColors, state))
        return *c;
    if (m_type == Custom)
        return Qt::white;
    const QColor tint = tintColor();
    if (state & ControlStateDisabled)
        return Color::white(0.5, 0.8);
    if (state & ControlStateHighlighted)
        return Color::withAlpha(tint, 0.2);
    return tint;
}

void Button::setImage(const Image& image, unsigned state)
{
    m_images.insert(state, image);
    refresh();
}

Image Button::imageForState(unsigned state) const
{
    return lookup(m_images, state).value_or(Image());
}

void Button::setBackgroundImage(const Image& image, unsigned state)
{
    m_backgrounds.insert(state, image);
    refresh();
}

Image Button::backgroundImageForState(unsigned state) const
{
    return lookup(m_backgrounds, state).value_or(Image());
}

void Button::setContentEdgeInsets(const EdgeInsets& insets)
{
    m_contentInsets = insets;
    refresh();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets)
{
    m_titleInsets = insets;
    refresh();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets)
{
    m_imageInsets = insets;
    refresh();
}

void Button::setAdjustsImageWhenHighlighted(bool adjusts)
{
    m_adjustsHighlighted = adjusts;
    update();
}

void Button::setAdjustsImageWhenDisabled(bool adjusts)
{
    m_adjustsDisabled = adjusts;
    update();
}

void Button::tintColorDidChange()
{
    refresh();
}

void Button::stateDidChange()
{
    refresh();
}

void Button::refresh()
{
    const unsigned s = state();
    // An attributed title beats a plain one even when it is set only for normal and the plain one
    // for exactly this state, because lookup falls back before the plain table is asked.
    if (auto attributed = lookup(m_attributedTitles, s))
        m_titleLabel->setAttributedText(*attributed);
    else
        m_titleLabel->setText(titleForState(s));
    m_titleLabel->setTextColor(titleColorForState(s));
    m_titleLabel->setHidden(m_titleLabel->text().isEmpty());
    showImage();
    // Highlighted and disabled images are shown dimmed unless the button was told not to.
    const bool dim = (isHighlighted() && m_adjustsHighlighted && !m_images.contains(s)) ||
                     (!isEnabled() && m_adjustsDisabled && !m_images.contains(s));
    // The same view serves all states, so full opacity has to be put back when no dimming applies.
    m_imageView->setAlpha(dim ? kDimmedAlpha : 1.0);
    layoutSubviews();
    update();
}

void Button::showImage()
{
    const Image image = currentImage();
    // Stored along with the image made in it; paintEvent would otherwise find a difference and
    // rebuild the image at each paint.
    m_shownTint = tintColor();
    m_imageView->setImage(renderedForTint(image, m_shownTint, automaticImagesAreTemplates()));
    m_imageView->setHidden(image.isNull());
}

QSizeF Button::titleSize(double maxWidth) const
{
    if (m_titleLabel->text().isEmpty())
        return {};
    // A one-line title is measured without maxWidth and cut to it afterwards, while a label with
    // more lines is given maxWidth itself. A maxWidth of 0 means no cut, which sizeThatFits uses
    // to get the natural width.
    const double w = m_titleLabel->numberOfLines() == 1 ? 0 : maxWidth;
    QSizeF s = m_titleLabel->sizeThatFits(QSizeF(w, 0));
    if (maxWidth > 0)
        s.setWidth(std::min(s.width(), maxWidth));
    return s;
}

QRectF Button::contentRectForBounds(const QRectF& bounds) const
{
    return m_contentInsets.inset(bounds);
}

namespace {

// Places the [image, title] group in `area` by the control's alignment; `offset` is the
// element's place within the group.
QRectF place(const QRectF& area, const QSizeF& group, const QSizeF& size, double offset,
             ContentHorizontalAlignment h, ContentVerticalAlignment v)
{
    // Horizontally the group is aligned as a whole and the element then moves by its offset;
    // vertically each element is aligned by itself. Centred in an area from 0 to 100, an image 20
    // wide and a title 40 wide form a group of 60 that starts at 20, so the image lies at 20 and
    // the title at 40.
    double x;
    double width = size.width();
    switch (h) {
        case ContentHorizontalAlignment::Left:
            x = area.left();
            break;
        case ContentHorizontalAlignment::Fill:
            // The element stretches from its place to the area's far edge.
            x = area.left();
            // In an area 100 wide an offset of 20 leaves 80; the lower bound stops the width from
            // going negative when the offset exceeds the area.
            width = std::max(0.0, area.width() - offset);
            break;
        case ContentHorizontalAlignment::Right:
            x = area.right() - group.width();
            break;
        default:
            x = area.center().x() - group.width() / 2;
            break;
    }
    double y;
    double height = size.height();
    switch (v) {
        case ContentVerticalAlignment::Top:
            y = area.top();
            break;
        case ContentVerticalAlignment::Bottom:
            y = area.bottom() - size.height();
            break;
        case ContentVerticalAlignment::Fill:
            y = area.top();
            height = area.height();
            break;
        default:
            y = area.center().y() - size.height() / 2;
            break;
    }
    return QRectF(x + offset, y, width, height);
}

}  // namespace

QRectF Button::imageRectForContentRect(const QRectF& contentRect) const
{
    const Image image = currentImage();
    if (image.isNull())
        return QRectF(contentRect.center(), QSizeF(0, 0));
    const QRectF area = m_imageInsets.inset(contentRect);
    QSizeF size = image.size();
    // Large insets can leave an area with negative sides, which are raised to 0 first. The image
    // is then limited on each side separately, without keeping its proportions: 50 by 30 in a 40
    // by 40 area becomes 40 by 30.
    size = size.boundedTo(area.size().expandedTo(QSizeF(0, 0)));
    const QSizeF title = titleSize(std::max(0.0, contentRect.width() - size.width()));
    const QSizeF group(size.width() + title.width(), std::max(size.height(), title.height()));
    return place(area, group, size, 0, contentHorizontalAlignment(), contentVerticalAlignment());
}

QRectF Button::titleRectForContentRect(const QRectF& contentRect) const
{
    const Image image = currentImage();
    const QSizeF imageSize = image.isNull() ? QSizeF(0, 0) : image.size().boundedTo(contentRect.size());
    // The image's insets play no part here, just as the title's play none in
    // imageRectForContentRect, so each set moves only its own element. With centred content a left
    // inset of 10 moves a title that still fits by 5, because the centre of the area shifts by
    // half the inset.
    const QRectF area = m_titleInsets.inset(contentRect);
    const QSizeF size = titleSize(std::max(0.0, area.width() - imageSize.width()));
    if (size.isEmpty())
        return QRectF(contentRect.center(), QSizeF(0, 0));
    const QSizeF group(imageSize.width() + size.width(), std::max(imageSize.height(), size.height()));
    return place(area, group, size, imageSize.width(), contentHorizontalAlignment(),
                 contentVerticalAlignment());
}

void Button::layoutSubviews()
{
    const QRectF content = contentRectForBounds(bounds());
    m_imageView->setFrame(imageRectForContentRect(content));
    m_titleLabel->setFrame(titleRectForContentRect(content));
}

QSizeF Button::sizeThatFits(const QSizeF&) const
{
    const Image image = currentImage();
    const QSizeF i = image.isNull() ? QSizeF(0, 0) : image.size();
    const QSizeF t = titleSize(0);
    // Only the content insets add to the size; the title and image insets just shift or narrow
    // their element within it.
    QSizeF s(i.width() + t.width() + m_contentInsets.left + m_contentInsets.right,
             std::max(i.height(), t.height()) + m_contentInsets.top + m_contentInsets.bottom);
    const Image bg = currentBackgroundImage();
    // A resizable background adapts to the button, so only a fixed one sets a minimum size.
    if (!bg.isNull() && !bg.isResizable())
        s = s.expandedTo(bg.size());
    // Rounded up, since losing a fraction could cut the title: 60.2 becomes 61.
    return QSizeF(std::ceil(s.width()), std::ceil(s.height()));
}

void Button::sizeToFit()
{
    // The origin stays where it is, so the button grows or shrinks at its right and bottom edges.
    QRectF f = frame();
    f.setSize(sizeThatFits(QSizeF()));
    setFrame(f);
}

QSize Button::sizeHint() const
{
    return sizeThatFits(QSizeF()).toSize();
}

void Button::paintEvent(QPaintEvent* event)
{
    // The title label's font may have been changed directly; place things before painting.
    layoutSubviews();
    // Only the parts that depend on the tint are redone, before the base class paints. showImage
    // records the new tint, so the next paint skips this.
    if (tintColor() != m_shownTint) {
        m_titleLabel->setTextColor(titleColorForState(state()));
        showImage();
    }
    Control::paintEvent(event);
}

void Button::drawRect(QPainter& painter, const QRectF& rect)
{
    const Image bg = currentBackgroundImage();
    if (!bg.isNull()) {
        // A disabled button without a background of its own for the state shows the normal
        // one dimmed, so that it looks as it acts.
        const bool dim = !isEnabled() && m_adjustsDisabled && !m_backgrounds.contains(state());
        painter.save();
        // Multiplied rather than set, so that a painter which is already translucent stays so: 0.5
        // becomes 0.3. The restore below keeps the dimming away from the glow.
        if (dim)
            painter.setOpacity(painter.opacity() * kDimmedAlpha);
        bg.drawInRect(painter, rect);
        painter.restore();
    }
    if (m_showsTouch && isHighlighted()) {
        // Past the radius of 20 the gradient continues with its last, fully transparent stop, so
        // filling the whole rect shows just a round spot in the middle.
        QRadialGradient glow(rect.center(), 20);
        glow.setColorAt(0, QColor(255, 255, 255, 200));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        painter.fillRect(rect, glow);
    }
}

}  // namespace kit
