/*
 * Shows a modal box of title, message, optional text field and buttons, centred over the key
 * window. The constructor builds the subviews, and show() attaches the alert to the window, lays
 * it out and then focuses the field. A change in the keyboard's visibility lays the box out again
 * in the space left. A button press goes to the delegate and then removes and deletes the alert,
 * so an alert serves for one press.
 */
#include "kit/ui/AlertView.h"

#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {
constexpr double kWidth = 270;
constexpr double kButtonHeight = 44;
constexpr double kKeyboardGap = 10;  // between the box and a keyboard shown below it
}  // namespace

AlertView::AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
                     const QString& cancelTitle, const QStringList& otherTitles)
    : m_delegate(delegate)
{
    setBackgroundColor(Color::white(0, 0.4));
    m_box = new View(this);
    m_box->setBackgroundColor(Color::white(0.97));
    m_box->setCornerRadius(7);
    m_box->setClipsToBounds(true);
    m_title = new Label(m_box);
    m_title->setFont(Font::boldSystemFontOfSize(17));
    m_title->setTextAlignment(TextAlignment::Center);
    m_title->setText(title);
    m_message = new Label(m_box);
    m_message->setFont(Font::systemFontOfSize(13));
    m_message->setTextAlignment(TextAlignment::Center);
    m_message->setNumberOfLines(0);
    m_message->setText(message);
    QStringList titles;
    // A null cancel title means no cancel button, and the other titles then start at index 0. An
    // empty title that is not null still gets a button.
    if (!cancelTitle.isNull())
        titles << cancelTitle;
    titles << otherTitles;
    // As on the phone, the box moves up above a keyboard that comes up, and back down.
    connect(&Keyboard::shared(), &Keyboard::visibilityChanged, this, [this] {
        setNeedsLayout();
        layoutIfNeeded();
    });
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new Button(m_box);
        button->setTitle(titles.at(i));
        button->setTitleColor(Color::rgb(0, 122, 255));
        button->setBorderWidth(0.5);
        button->setBorderColor(Color::lightGray());
        // The index is captured by value, so each button reports its place in the combined title
        // list.
        button->addAction(
            this, [this, i](Control*) { pressButtonAtIndex(i); }, ControlEventTouchUpInside);
        m_buttons.append(button);
    }
}

QString AlertView::title() const
{
    return m_title->text();
}

QString AlertView::message() const
{
    return m_message->text();
}

QString AlertView::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < m_buttons.size() && m_buttons.at(index) ? m_buttons.at(index)->currentTitle()
                                                                         : QString();
}

void AlertView::setAlertViewStyle(Style style)
{
    m_style = style;
    // The field is created once and afterwards only hidden or shown, so its text survives a change
    // of style.
    if (style == StylePlainTextInput && !m_field) {
        m_field = new TextField(m_box);
        m_field->setBorderStyle(TextField::BorderStyleLine);
        m_field->setBackgroundColor(Color::whiteColor());
    }
    if (m_field)
        m_field->setHidden(style != StylePlainTextInput);
    setNeedsLayout();
}

TextField* AlertView::textFieldAtIndex(int index) const
{
    return index == 0 && m_style == StylePlainTextInput ? m_field.data() : nullptr;
}

void AlertView::show()
{
    Window* window = Application::sharedApplication().keyWindow();
    if (!window)
        return;
    setFrame(window->bounds());
    window->addSubview(this);
    raise();
    // Qualified because this method hides QWidget::show(); the plain name would call itself
    // without end.
    QWidget::show();
    layoutSubviews();
    if (m_field && m_style == StylePlainTextInput)
        m_field->becomeFirstResponder();
}

void AlertView::pressButtonAtIndex(int index)
{
    // The delegate may delete the alert in its callback, and the guard then stops the code below
    // from touching it.
    QPointer<AlertView> self = this;
    if (AlertViewDelegate* delegate = m_delegate.get())
        delegate->clickedButtonAtIndex(this, index);
    if (!self)
        return;
    removeFromSuperview();
    // The press arrives from a button inside this alert, so deletion waits for the event loop
    // instead of destroying the button during its own action.
    deleteLater();
}

// Stacks the parts from the top while y tracks the next free position, then sizes the box to fit.
// With a message 16 high and no field, the buttons start at 18 + 22 + 4 + 16 + 14 = 74, so two
// buttons make a box of 118 and three make one of 206.
void AlertView::layoutSubviews()
{
    double y = 18;
    m_title->setFrame(QRectF(16, y, kWidth - 32, 22));
    y = m_title->frame().bottom() + 4;
    const double messageHeight = m_message->sizeThatFits(QSizeF(kWidth - 32, 0)).height();
    m_message->setFrame(QRectF(16, y, kWidth - 32, messageHeight));
    y = m_message->frame().bottom() + 14;
    if (m_field && m_style == StylePlainTextInput) {
        m_field->setFrame(QRectF(16, y, kWidth - 32, 28));
        y = m_field->frame().bottom() + 14;
    }
    const int count = int(m_buttons.size());
    // Two buttons side by side (cancel on the left), otherwise stacked.
    for (int i = 0; i < count; ++i) {
        if (!m_buttons.at(i))
            continue;
        if (count == 2)
            m_buttons.at(i)->setFrame(QRectF(i * kWidth / 2, y, kWidth / 2, kButtonHeight));
        else
            m_buttons.at(i)->setFrame(QRectF(0, y + i * kButtonHeight, kWidth, kButtonHeight));
    }
    const double height = y + (count == 2 ? 1 : count) * kButtonHeight;
    const QRectF bounds = this->bounds();
    // Centred in what the keyboard leaves of the alert, but never above the alert's top.
    double free = bounds.height();
    QWidget* shown = window();
    if (Keyboard::shared().isVisible() && Keyboard::shared().firstResponder() && shown) {
        const QWidget* input = Keyboard::shared().firstResponder()->inputWidget();
        // Only a keyboard serving an input in the alert's own window takes space from it.
        if (input && input->window() == shown) {
            const double keyboardTop = Keyboard::shared().frameInWindow(shown).top();
            free = std::min(free, mapFrom(shown, QPointF(0, keyboardTop)).y() - kKeyboardGap);
        }
    }
    // In an alert 568 high, a box of 118 sits at 225; with the keyboard top at 352, free is 342
    // and the box moves to 112. A box taller than the free space starts at 0 and runs on
    // downwards.
    const double top = std::max(0.0, (free - height) / 2);
    m_box->setFrame(QRectF((bounds.width() - kWidth) / 2, top, kWidth, height));
}

}  // namespace kit
