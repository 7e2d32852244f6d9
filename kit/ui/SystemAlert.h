#pragma once

#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

#include <QList>
#include <QString>
#include <QStringList>

// The platform's alert view: a title, a message, a cancel button (index 0) and other
// buttons (1, 2, …) in a box over the key window, a tag, and a delegate told which
// button closed it.
namespace kit {

class SystemAlert;
class Button;
class Label;

class SystemAlertDelegate {
public:
    virtual ~SystemAlertDelegate() = default;
    virtual void clickedButtonAtIndex(SystemAlert* alert, int buttonIndex)
    {
        Q_UNUSED(alert);
        Q_UNUSED(buttonIndex);
    }
};

class SystemAlert : public View {
    Q_OBJECT
public:
    SystemAlert(const QString& title, const QString& message, SystemAlertDelegate* delegate,
                const QString& cancelButtonTitle, const QStringList& otherButtonTitles);

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    // Cancel first (when there is one), then the others: a title's place is its index.
    QStringList buttonTitles() const { return m_buttonTitles; }
    SystemAlertDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(SystemAlertDelegate* delegate) { m_delegate = delegate; }
    int cancelButtonIndex() const { return m_hasCancel ? 0 : -1; }
    bool isVisible() const { return m_shown; }

    // Over the key window (the overlay host), above everything.
    void show();
    // Closes the alert, then tells the delegate (as a tap on that button does).
    void dismissWithClickedButtonIndex(int buttonIndex, bool animated = true);

    // The alerts up now, oldest first (for tests).
    static QList<SystemAlert*> visibleAlerts();

    void layoutSubviews() override;

private:
    QString m_title;
    QString m_message;
    QStringList m_buttonTitles;
    bool m_hasCancel = false;
    bool m_shown = false;
    WeakDelegate<SystemAlertDelegate> m_delegate;
    View* m_box = nullptr;
    Label* m_titleLabel = nullptr;
    Label* m_messageLabel = nullptr;
    QList<Button*> m_buttons;
};

}  // namespace kit
