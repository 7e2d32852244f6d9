/*
 * Shows a message box that is measured and placed once, from the size the view has at that moment,
 * then fades in, fades out and deletes itself on timers started in show().
 */
#include "kit/ui/Toast.h"

#include "kit/core/Clock.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"

#include <QPointer>

namespace kit {

namespace {
constexpr double kPadding = 10;
constexpr double kFade = 0.2;
}  // namespace

Toast::Toast(QWidget* view, const QString& text) : View(view)
{
    setUserInteractionEnabled(false);
    setBackgroundColor(Color::white(0, 0.8));
    setCornerRadius(10);
    m_label = new Label(this);
    m_label->setFont(Font::systemFontOfSize(15));
    m_label->setTextColor(Qt::white);
    m_label->setNumberOfLines(0);
    m_label->setTextAlignment(TextAlignment::Center);
    m_label->setText(text);

    const QSizeF area = view->size();
    // The box takes at most 80% of the width: a view 400 wide leaves 320 - 20 = 300 for text. A
    // 120 by 20 text then makes a 140 by 40 box at x = 130.
    const double maxText = std::max(0.0, area.width() * 0.8 - 2 * kPadding);
    const QSizeF textSize = m_label->sizeThatFits(QSizeF(maxText, 0));
    m_label->setFrame(QRectF(QPointF(kPadding, kPadding), textSize));
    const QSizeF box(textSize.width() + 2 * kPadding, textSize.height() + 2 * kPadding);
    setFrame(QRectF((area.width() - box.width()) / 2, area.height() - kBottomMargin - box.height(),
                    box.width(), box.height()));
}

Toast* Toast::show(QWidget* view, const QString& text, double duration)
{
    // An empty dark box would only puzzle the user.
    if (!view || text.trimmed().isEmpty())
        return nullptr;
    auto* toast = new Toast(view, text);
    toast->raise();
    // Qualified because the static show() hides the inherited one.
    toast->QWidget::show();
    toast->setAlpha(0);
    animate(kFade, [toast] { toast->setAlpha(1); });
    // The fade-out starts early enough to end at removal: after 1.8 of 2 seconds. Durations under
    // kFade start it at once.
    after(toast, std::max(0.0, duration - kFade),
          [toast] { animate(kFade, [toast] { toast->setAlpha(0); }); });
    after(toast, std::max(0.0, duration), [toast] {
        toast->removeFromSuperview();
        toast->deleteLater();
    });
    return toast;
}

QString Toast::text() const
{
    return m_label->text();
}

}  // namespace kit
