#pragma once

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <functional>

class KTAlertView;

// Told which dialog button was pressed. The method carries its second keyword in its
// name: a bare `KTAlertView` member would hide the class name in every screen that
// implements it.
class KTAlertViewDelegate {
public:
    virtual ~KTAlertViewDelegate() = default;
    // 0 cancel, 1 confirm. The dialog stays up; the handler closes it with removeFromSuperview().
    virtual void KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex) = 0;
};

// The app's own alert, in two forms:
// - the notice box: a small box over a dimmed area that closes itself 1.5 s after show();
// - the two-button dialog over the whole window, which reports presses to its delegate and
//   stays until someone removes it.
class KTAlertView : public kit::View {
    Q_OBJECT
public:
    static constexpr int kAlertViewButtonTagStart = 8000;

    static QColor themeColor();       // 91, 194, 164
    static QColor dimColor();         // white 0.5, alpha 0.5
    static QColor greyButtonColor();  // 182, 182, 182
    static QColor lineColor();        // the grouped-table background

    explicit KTAlertView(QWidget* parent = nullptr);
    explicit KTAlertView(const QRectF& frame, QWidget* parent = nullptr);
    ~KTAlertView() override;

    // Notice box over `frame` (the dimmed area, usually the bounds of the view it goes into).
    // The kind is accepted and not used.
    KTAlertView(const QRectF& frame, const QString& contentText, int alertType);
    // Adds the box to `parentView`, fades it in, and 1.5 s later runs `block` (when given)
    // and fades out; the box then leaves its parent and is deleted. A box without text (or
    // only blanks) is not shown: `block` runs on the next turn and the box is deleted.
    void show(QWidget* parentView, std::function<void()> dissappearBlock);
    void dismissAlertView();

    // Dialog: confirm and content texts may be empty. A confirm text of one character or
    // less gives a single (cancel) button.
    KTAlertView(const QString& title, const QString& cancelText, const QString& confirmText,
                const QString& contentText);
    // Centres the dialog on the application's last window and adds it there.
    void show();
    void onClickAlertViewButton(kit::Button* button);

    // Leaves the parent at once (the box fades inside a 0.4-s animation that is no longer
    // seen) and is deleted on the next turn.
    void removeFromSuperview() override;

    // Height of the dialog's text label for this text: measured at 220 points wide, plus
    // 30, at least 60.
    static double heightForCellWithContentText(const QString& text);

    std::function<void()> block() const { return m_block; }
    void setBlock(std::function<void()> block) { m_block = std::move(block); }
    KTAlertViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KTAlertViewDelegate* delegate) { m_delegate = delegate; }

    // Built on first use, each placed from those built before it.
    kit::View* alertViewBG();
    kit::Label* alertViewTitle();
    kit::View* alertLine();
    kit::Label* alertViewContentText();
    kit::Button* cancelButton();
    kit::Button* confirmButton();
    kit::Label* remindercontentText();

private:
    kit::Button* makeButton(const QRectF& frame, int tag);

    std::function<void()> m_block;
    kit::WeakDelegate<KTAlertViewDelegate> m_delegate;
    QPointer<kit::View> m_alertViewBG;
    QPointer<kit::Label> m_alertViewTitle;
    QPointer<kit::View> m_alertLine;
    QPointer<kit::Label> m_alertViewContentText;
    QPointer<kit::Button> m_cancelButton;
    QPointer<kit::Button> m_confirmButton;
    QPointer<kit::Label> m_remindercontentText;
};
