/*
 * Builds an alert as a dimmed view with a box of labels and buttons, shows it as an application
 * overlay and closes it with a button index. A tap and a call from code take the same path through
 * dismissWithClickedButtonIndex(). Alerts that are up are kept in a shared list, in the order they
 * were shown. An alert deletes itself after it is dismissed, so callers must not keep using it.
 */
#include "kit/ui/SystemAlert.h"

#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"

#include <QPointer>

namespace kit {

namespace {

constexpr double kBoxWidth = 270;
constexpr double kButtonHeight = 44;

// Weak pointers, since an alert may be destroyed without being dismissed; its entry then turns
// null and visibleAlerts() skips it.
QList<QPointer<SystemAlert>>& shownAlerts()
{
    static QList<QPointer<SystemAlert>> alerts;
    return alerts;
}

}  // namespace

SystemAlert::SystemAlert(const QString& title, const QString& message, SystemAlertDelegate* delegate,
                         const QString& cancelButtonTitle, const QStringList& otherButtonTitles)
    : m_title(title), m_message(message), m_hasCancel(!cancelButtonTitle.isEmpty()), m_delegate(delegate)
{
    // Cancel must go in first to have index 0. Without one, the other buttons start at 0.
    if (m_hasCancel)
        m_buttonTitles << cancelButtonTitle;
    m_buttonTitles << otherButtonTitles;
    setBackgroundColor(Color::rgb(0, 0, 0, 0.4));
    m_box = new View(this);
    m_box->setBackgroundColor(Color::whiteColor());
    m_box->setCornerRadius(12);
    m_titleLabel = new Label(m_box);
    m_titleLabel->setText(title);
    m_titleLabel->setFont(Font::boldSystemFontOfSize(17));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_messageLabel = new Label(m_box);
    m_messageLabel->setText(message);
    m_messageLabel->setFont(Font::systemFontOfSize(13));
    m_messageLabel->setTextAlignment(TextAlignment::Center);
    m_messageLabel->setNumberOfLines(0);
    for (int i = 0; i < m_buttonTitles.size(); ++i) {
        auto* button = new Button(m_box);
        button->setTitle(m_buttonTitles.at(i));
        button->setTitleColor(Color::rgb(0, 122, 255));
        button->setBorderWidth(0.5);
        button->setBorderColor(Color::rgb(219, 219, 223));
        // The button's index is captured by value, so it is the one the delegate gets.
        button->addAction(
            this, [this, i](Control*) { dismissWithClickedButtonIndex(i, true); }, ControlEventTouchUpInside);
        m_buttons << button;
    }
}

void SystemAlert::show()
{
    if (m_shown)
        return;
    m_shown = true;
    shownAlerts().append(this);
    Application::sharedApplication().addOverlay(this);
    layoutSubviews();
}

void SystemAlert::dismissWithClickedButtonIndex(int buttonIndex, bool animated)
{
    Q_UNUSED(animated);
    // Closing twice does nothing, so the delegate hears of one button per showing.
    if (!m_shown)
        return;
    m_shown = false;
    shownAlerts().removeAll(this);
    hide();
    // Deletion waits for the event loop, because this call may come from one of the alert's own
    // buttons and the delegate is still handed the alert below.
    deleteLater();
    if (auto* delegate = m_delegate.get())
        delegate->clickedButtonAtIndex(this, buttonIndex);
}

QList<SystemAlert*> SystemAlert::visibleAlerts()
{
    QList<SystemAlert*> alerts;
    for (const auto& alert : std::as_const(shownAlerts()))
        if (alert && alert->m_shown)
            alerts << alert.data();
    return alerts;
}

void SystemAlert::layoutSubviews()
{
    const double w = frame().width();
    const double h = frame().height();
    const double textWidth = kBoxWidth - 32;
    const double titleHeight = m_titleLabel->sizeThatFits(QSizeF(textWidth, 0)).height();
    const double messageHeight = m_messageLabel->sizeThatFits(QSizeF(textWidth, 0)).height();
    // Up to two buttons share one row of 44; three stack to 132.
    const double buttonsHeight = m_buttons.size() > 2 ? kButtonHeight * m_buttons.size() : kButtonHeight;
    // With a title 20 high, a message 32 high and two buttons, the box is 20 + 20 + 6 + 32 + 20 +
    // 44 = 142 high.
    const double boxHeight = 20 + titleHeight + 6 + messageHeight + 20 + buttonsHeight;
    m_box->setFrame(QRectF((w - kBoxWidth) / 2, (h - boxHeight) / 2, kBoxWidth, boxHeight));
    m_titleLabel->setFrame(QRectF(16, 20, textWidth, titleHeight));
    m_messageLabel->setFrame(QRectF(16, 26 + titleHeight, textWidth, messageHeight));
    const double top = boxHeight - buttonsHeight;
    // Two buttons side by side, cancel on the left; more stack up, cancel at the bottom.
    if (m_buttons.size() <= 2) {
        // One button takes the full 270, two take 135 each; the check avoids dividing by zero when
        // there are none.
        const double bw = m_buttons.isEmpty() ? 0 : kBoxWidth / m_buttons.size();
        for (int i = 0; i < m_buttons.size(); ++i)
            m_buttons[i]->setFrame(QRectF(i * bw, top, bw, kButtonHeight));
    } else {
        for (int i = 0; i < m_buttons.size(); ++i) {
            // With cancel and two others, index 0 goes to place 2, index 1 to place 0 and index 2
            // to place 1. Only the place changes; the index reported stays the same.
            const int place = m_hasCancel ? (i == 0 ? m_buttons.size() - 1 : i - 1) : i;
            m_buttons[i]->setFrame(QRectF(0, top + place * kButtonHeight, kBoxWidth, kButtonHeight));
        }
    }
}

}  // namespace kit
