#pragma once

#include "kit/ui/Button.h"
#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

#include <QPointer>
#include <QStringList>

class KTActionSheet;

// Told which of the sheet's other buttons was chosen. The method carries its second
// keyword in its name so that it does not hide the class name in implementing screens.
class KTActionSheetDelegate {
public:
    virtual ~KTActionSheetDelegate() = default;
    // Indices count from the bottom: 1 is the button just above cancel.
    virtual void KTActionSheet_clickedButtonAtIndex(KTActionSheet* actionSheet, int buttonIndex) = 0;
};

// A bottom sheet of full-width buttons with cancel under them, over a dimmed screen.
// Cancel, or a tap anywhere outside the buttons, closes it without telling the delegate;
// any other button closes it and reports its index at once, while the sheet fades.
class KTActionSheet : public kit::View {
    Q_OBJECT
public:
    // Built hidden (alpha 0) over the whole screen with the panel already in place.
    KTActionSheet(KTActionSheetDelegate* delegate, const QString& cancelButtonTitle,
                  const QStringList& otherButtonTitles);
    ~KTActionSheet() override;

    // Adds the sheet to the application's last window and fades it in.
    void show();
    void onClickCancelButton();
    void onClickOthersButton(kit::Button* button);

    kit::View* buttonBg();
    void setButtonBg(kit::View* view);
    KTActionSheetDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KTActionSheetDelegate* delegate) { m_delegate = delegate; }

    // The cancel button and the other buttons (top to bottom), for tests and the gallery.
    kit::Button* cancelButton() const { return m_cancel; }
    QList<kit::Button*> otherButtons() const;

private:
    void createActionSheetWithCancelButtonTitle(const QString& cancelButtonTitle,
                                                const QStringList& otherButtonTitles);
    kit::Button* makeButton(const QRectF& frame, const QString& title);

    QPointer<kit::View> m_buttonBg;
    kit::WeakDelegate<KTActionSheetDelegate> m_delegate;
    QPointer<kit::Button> m_cancel;
};
