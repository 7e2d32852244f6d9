#pragma once

#include "kit/ui/Button.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

#include <QPointer>

class KTDatePickView;

// Told how the date picker closed. The methods carry their keywords in their names so
// that they do not hide the class name in implementing screens.
class KTDatePickViewDelegate {
public:
    virtual ~KTDatePickViewDelegate() = default;
    // "完成" was pressed; the date as "yyyy-MM-dd".
    virtual void KTDatePickView_dateString(KTDatePickView* datePickView, const QString& dateString) = 0;
    // The dimmed area was tapped.
    virtual void KTDatePickViewDisAppear(KTDatePickView* datePickView) = 0;
};

// The bottom date picker over a dimmed screen: a Chinese date wheel from 1920-01-01 up to
// the moment it was made, with "完成" above it.
class KTDatePickView : public kit::View {
    Q_OBJECT
public:
    // A default text longer than one character is read as "yyyy-MM-dd"; one that does
    // not read leaves the wheel on today.
    KTDatePickView(KTDatePickViewDelegate* delegate, const QString& defaultDateString);
    ~KTDatePickView() override;

    // Adds the picker to the application's last window and fades it in.
    void show();
    void onClickComplete();
    void onClickCancelButton();

    // Makes `picker` a birthday's wheel: days only, from 1920-01-01 up to now (no day after
    // today to turn to).
    static void setBirthdayRange(kit::DatePicker* picker);

    kit::View* datePickerBG();
    kit::DatePicker* datePicker();
    kit::Button* complete();
    KTDatePickViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KTDatePickViewDelegate* delegate) { m_delegate = delegate; }

private:
    void close();

    QPointer<kit::View> m_datePickerBG;
    QPointer<kit::DatePicker> m_datePicker;
    QPointer<kit::Button> m_complete;
    kit::WeakDelegate<KTDatePickViewDelegate> m_delegate;
};
