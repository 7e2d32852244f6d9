#pragma once

#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

#include <QPointer>
#include <QStringList>

// The system alert: a title, a message and buttons (the cancel button is index 0, the
// others follow from 1), over a dimmed key window. A press tells the delegate and closes
// the alert. The plain-text-input style adds one text field, whose changes post
// UITextFieldTextDidChangeNotification with the field as object.
namespace kit {

class AlertView;
class Button;
class Label;
class TextField;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView* alertView, int buttonIndex) = 0;
};

class AlertView : public View {
    Q_OBJECT
public:
    enum Style { StyleDefault, StylePlainTextInput };

    AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
              const QString& cancelTitle, const QStringList& otherTitles = {});

    QString title() const;
    QString message() const;
    Style alertViewStyle() const { return m_style; }
    void setAlertViewStyle(Style style);
    // The field of the text-input style (null otherwise).
    TextField* textFieldAtIndex(int index) const;
    int numberOfButtons() const { return int(m_buttons.size()); }
    QString buttonTitleAtIndex(int index) const;
    AlertViewDelegate* delegate() const { return m_delegate.get(); }

    // Puts the alert over the key window.
    void show();
    // What a press does (tests press through here too).
    void pressButtonAtIndex(int index);

protected:
    void layoutSubviews() override;

private:
    WeakDelegate<AlertViewDelegate> m_delegate;
    Style m_style = StyleDefault;
    QPointer<View> m_box;
    QPointer<Label> m_title;
    QPointer<Label> m_message;
    QPointer<TextField> m_field;
    QList<QPointer<Button>> m_buttons;
};

}  // namespace kit
