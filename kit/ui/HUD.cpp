/*
 * Covers a view with a rounded box that holds a wheel, a label and a details text, and fades it in
 * and out. Setters that affect the box run layoutSubviews(), which sizes it from its contents, and
 * drawRect() paints the result. Showing and hiding share m_showing and the one pending delayed
 * hide. A hide ends in done(), unless show() is called again before the fade is over.
 */
#include "kit/ui/HUD.h"

#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kit {

namespace {
constexpr double kFade = 0.3;
constexpr double kPadding = 4;  // between the wheel and the texts
}  // namespace

HUD::HUD(QWidget* view) : View(view ? QRectF(QPointF(0, 0), view->size()) : QRectF(), nullptr)
{
    m_indicator = new ActivityIndicator(ActivityIndicator::WhiteLarge, this);
    m_label = new Label(this);
    m_label->setFont(Font::boldSystemFontOfSize(16));
    m_label->setTextColor(Qt::white);
    m_label->setTextAlignment(TextAlignment::Center);
    m_details = new Label(this);
    m_details->setFont(Font::boldSystemFontOfSize(12));
    m_details->setTextColor(Qt::white);
    m_details->setTextAlignment(TextAlignment::Center);
    m_details->setNumberOfLines(0);
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Starts invisible, so that the first animated show() has something to fade in from.
    setAlpha(0);
    layoutSubviews();
}

HUD::~HUD()
{
    // The delayed hide captures this, so it must not run after the HUD is gone.
    cancelAfter(m_pendingHide);
}

HUD* HUD::showHUDAddedTo(QWidget* view, bool animated)
{
    if (!view)
        return nullptr;
    auto* hud = new HUD(view);
    // Setting a parent hides a widget in Qt, so show() has to come after it. The view owns the HUD
    // from here on.
    hud->setParent(view);
    hud->raise();
    hud->show(animated);
    return hud;
}

HUD* HUD::HUDForView(QWidget* view)
{
    if (!view)
        return nullptr;
    const auto huds = view->findChildren<HUD*>(QString(), Qt::FindDirectChildrenOnly);
    // raise() puts a widget last among its siblings, so the last one is the HUD on top. One that
    // was hidden but not removed still counts.
    return huds.isEmpty() ? nullptr : huds.last();
}

bool HUD::hideHUDForView(QWidget* view, bool animated)
{
    HUD* hud = HUDForView(view);
    if (!hud)
        return false;
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    return true;
}

void HUD::setMode(Mode mode)
{
    m_mode = mode;
    layoutSubviews();
}

QString HUD::labelText() const
{
    return m_label->text();
}

void HUD::setLabelText(const QString& text)
{
    m_label->setText(text);
    layoutSubviews();
}

QString HUD::detailsLabelText() const
{
    return m_details->text();
}

void HUD::setDetailsLabelText(const QString& text)
{
    m_details->setText(text);
    layoutSubviews();
}

void HUD::setMargin(double margin)
{
    m_margin = margin;
    layoutSubviews();
}

void HUD::setXOffset(double offset)
{
    m_xOffset = offset;
    layoutSubviews();
}

void HUD::setYOffset(double offset)
{
    m_yOffset = offset;
    layoutSubviews();
}

void HUD::layoutSubviews()
{
    const QRectF area = bounds();
    // Two margins are the box's own padding and two keep it off the view's edges: 320 wide with
    // margin 20 leaves 240 for text, in a box of 280.
    const double maxText = std::max(0.0, area.width() - 4 * m_margin);
    const bool wheel = m_mode == Indeterminate;
    m_indicator->setHidden(!wheel);
    const QSizeF wheelSize = wheel ? m_indicator->frame().size() : QSizeF(0, 0);
    QSizeF label = m_label->text().isEmpty() ? QSizeF(0, 0) : m_label->sizeThatFits(QSizeF(0, 0));
    label.setWidth(std::min(label.width(), maxText));
    const QSizeF details =
        m_details->text().isEmpty() ? QSizeF(0, 0) : m_details->sizeThatFits(QSizeF(maxText, 0));

    double width = std::max({wheelSize.width(), label.width(), details.width()});
    double height = wheelSize.height();
    // Gaps go only between parts that are there: heights of 37, 20 and 15 give 37 + 4 + 20 + 4 +
    // 15 = 80, and 120 with margins of 20. The placing below must add the same gaps.
    for (double h : {label.height(), details.height()})
        if (h > 0)
            height += (height > 0 ? kPadding : 0) + h;
    width += 2 * m_margin;
    height += 2 * m_margin;

    m_box = QRectF(0, 0, width, height);
    m_box.moveCenter(area.center() + QPointF(m_xOffset, m_yOffset));
    double y = m_box.top() + m_margin;
    auto place = [&](View* v, const QSizeF& size) {
        if (size.height() <= 0)
            return;
        // Being below the top margin means an earlier part was placed, so a gap is due.
        if (y > m_box.top() + m_margin)
            y += kPadding;
        v->setFrame(QRectF(m_box.center().x() - size.width() / 2, y, size.width(), size.height()));
        y += size.height();
    };
    place(m_indicator, wheelSize);
    place(m_label, label);
    place(m_details, details);
    update();
}

void HUD::show(bool animated)
{
    cancelAfter(m_pendingHide);
    m_pendingHide = 0;
    // Also tells a fade-out still running not to finish the hide when it completes.
    m_showing = true;
    QWidget::show();
    raise();
    if (m_mode == Indeterminate)
        m_indicator->startAnimating();
    if (animated)
        animate(kFade, [this] { setAlpha(1); });
    else
        setAlpha(1);
}

void HUD::hide(bool animated)
{
    cancelAfter(m_pendingHide);
    m_pendingHide = 0;
    m_showing = false;
    if (animated) {
        QPointer<HUD> self(this);
        animate(
            kFade, [this] { setAlpha(0); },
            [self](bool) {
                // The HUD may have been deleted or shown again during the fade; in both cases
                // there is nothing to finish.
                if (self && !self->m_showing)
                    self->done();
            });
    } else {
        setAlpha(0);
        done();
    }
}

void HUD::hide(bool animated, double delay)
{
    cancelAfter(m_pendingHide);
    // Until the delay has passed the HUD still counts as showing, and show() or another hide()
    // cancels this one.
    m_pendingHide = after(this, delay, [this, animated] {
        m_pendingHide = 0;
        hide(animated);
    });
}

void HUD::done()
{
    m_indicator->stopAnimating();
    QWidget::hide();
    // Sent while the HUD is still in its view, and before the removal flag is read, so a slot can
    // still use or keep it.
    emit hudWasHidden();
    if (m_removeOnHide) {
        removeFromSuperview();
        deleteLater();
    }
}

void HUD::drawRect(QPainter& painter, const QRectF&)
{
    QPainterPath path;
    path.addRoundedRect(m_box, 10, 10);
    painter.fillPath(path, Color::white(0, 0.8));
}

// With user interaction on, the HUD keeps touches from the views beneath it.
void HUD::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void HUD::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt passes an ignored mouse event on to the parent, here the covered view, so releases and
    // double clicks are accepted as well as presses.
    event->accept();
}

void HUD::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

}  // namespace kit
