/*
 * Draws a message box over a dimmed area, either as a notice that closes itself or as a dialog
 * with one or two buttons. Both forms share the same lazily built parts, and each part takes its
 * position from the frames of the parts before it, so the constructors set the box frame first and
 * read the rest afterwards. A notice runs on a timer from show(parentView, block) through
 * dismissAlertView() to removeFromSuperview(). A dialog passes presses to its delegate and stays
 * up until removeFromSuperview() is called, which is also where both forms are deleted.
 */
#include "Common/KTAlertView.h"

#include "Common/KTOwnedViews.h"
#include "Common/KTStyle.h"
#include "kit/core/Clock.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextMetrics.h"
#include "kit/ui/Window.h"

#include <QPointer>

namespace {
// Must stay one above kAlertViewButtonTagStart, because the delegate's index is the tag minus that
// start: 8001 gives 1 for confirm.
constexpr int kAlertViewConfirmButtonTag = 8001;
constexpr QRectF reminderAlertRect{0, 0, 213, 64};

constexpr double kAlertFade = 0.4;
constexpr double kNoticeLifetime = 1.5;
constexpr double kDialogWidth = 260;
}  // namespace

QColor KTAlertView::themeColor()
{
    return KTStyle::green();
}

QColor KTAlertView::dimColor()
{
    return KTStyle::alertDim();
}

QColor KTAlertView::greyButtonColor()
{
    return KTStyle::cancelGrey();
}

QColor KTAlertView::lineColor()
{
    return kit::Color::groupTableViewBackground();
}

KTAlertView::KTAlertView(QWidget* parent) : kit::View(parent) {}

KTAlertView::KTAlertView(const QRectF& frame, QWidget* parent) : kit::View(frame, parent) {}

KTAlertView::~KTAlertView()
{
    // A part that was built but never added has no parent to delete it.
    KTDeleteUnparented(m_alertViewBG, m_alertViewTitle, m_alertLine, m_alertViewContentText, m_cancelButton,
                       m_confirmButton, m_remindercontentText);
}

// --- parts -------------------------------------------------------------------------------

kit::View* KTAlertView::alertViewBG()
{
    if (!m_alertViewBG) {
        m_alertViewBG = new kit::View;
        m_alertViewBG->setBackgroundColor(Qt::white);
        m_alertViewBG->setCornerRadius(6);
        m_alertViewBG->setClipsToBounds(true);
    }
    return m_alertViewBG;
}

kit::Label* KTAlertView::alertViewTitle()
{
    if (!m_alertViewTitle) {
        // The box width is read once, on first use, and is not followed later. Asking for the
        // title, line, text or buttons before the box has its final frame would fix them at the
        // wrong size.
        m_alertViewTitle = new kit::Label(QRectF(0, 0, alertViewBG()->frame().width(), 40));
        m_alertViewTitle->setFont(KTStyle::titleFont());
        m_alertViewTitle->setTextColor(Qt::black);
        m_alertViewTitle->setTextAlignment(kit::TextAlignment::Center);
    }
    return m_alertViewTitle;
}

kit::View* KTAlertView::alertLine()
{
    if (!m_alertLine) {
        const double width = alertViewBG()->frame().width();
        m_alertLine = new kit::View(QRectF(20, alertViewTitle()->frame().bottom(), width - 40, 1));
        m_alertLine->setBackgroundColor(lineColor());
    }
    return m_alertLine;
}

kit::Label* KTAlertView::alertViewContentText()
{
    if (!m_alertViewContentText) {
        const double width = alertViewBG()->frame().width();
        // The height of 100 is a placeholder that the dialog constructor replaces with the
        // measured one. The top comes from the line, which in turn builds the title, so this one
        // call sets up all three.
        m_alertViewContentText = new kit::Label(QRectF(20, alertLine()->frame().bottom(), width - 40, 100));
        m_alertViewContentText->setFont(KTStyle::bodyFont());
        m_alertViewContentText->setTextColor(kit::Color::gray());
        m_alertViewContentText->setTextAlignment(kit::TextAlignment::Center);
        m_alertViewContentText->setNumberOfLines(0);
    }
    return m_alertViewContentText;
}

kit::Button* KTAlertView::makeButton(const QRectF& frame, int tag)
{
    auto* button = new kit::Button(frame);
    button->setCornerRadius(6);
    button->setMasksToBounds(true);
    button->setBorderWidth(1);
    button->setBorderColor(themeColor());
    button->titleLabel()->setFont(KTStyle::fieldFont());
    button->setTitleColor(themeColor(), kit::ControlStateNormal);
    button->setTag(tag);
    button->addTarget(this, &KTAlertView::onClickAlertViewButton, kit::ControlEventTouchUpInside);
    return button;
}

kit::Button* KTAlertView::cancelButton()
{
    if (!m_cancelButton) {
        const double width = alertViewBG()->frame().width();
        m_cancelButton = makeButton(QRectF(20, alertViewContentText()->frame().bottom(), width - 30, 35),
                                    kAlertViewButtonTagStart);
    }
    return m_cancelButton;
}

kit::Button* KTAlertView::confirmButton()
{
    if (!m_confirmButton) {
        const double width = alertViewBG()->frame().width();
        m_confirmButton =
            makeButton(QRectF(width / 2 + 10, alertViewContentText()->frame().bottom(), width / 2 - 30, 35),
                       kAlertViewConfirmButtonTag);
    }
    return m_confirmButton;
}

kit::Label* KTAlertView::remindercontentText()
{
    if (!m_remindercontentText) {
        const QRectF box = alertViewBG()->frame();
        // Filled from the box as it is now, with 4 points free on each side: the 213 by 64 notice
        // box gives a label of 205 by 64.
        m_remindercontentText = new kit::Label(QRectF(4, 0, box.width() - 8, box.height()));
        m_remindercontentText->setFont(KTStyle::bodyFont());
        m_remindercontentText->setTextAlignment(kit::TextAlignment::Center);
        m_remindercontentText->setLineBreakMode(kit::LineBreakMode::WordWrapping);
        m_remindercontentText->setNumberOfLines(0);
    }
    return m_remindercontentText;
}

// --- notice box ----------------------------------------------------------------------------

KTAlertView::KTAlertView(const QRectF& frame, const QString& contentText, int alertType) : kit::View(frame)
{
    Q_UNUSED(alertType);
    setBackgroundColor(dimColor());
    alertViewBG()->setFrame(reminderAlertRect);
    // The view's own centre is in its parent's coordinates, so a frame with an origin
    // shifts the box by that origin: callers rely on where this puts it.
    alertViewBG()->setCenter(center());
    alertViewBG()->setBorderWidth(1);
    alertViewBG()->setBorderColor(themeColor());
    addSubview(alertViewBG());
    alertViewBG()->addSubview(remindercontentText());
    remindercontentText()->setText(contentText);
}

void KTAlertView::show(QWidget* parentView, std::function<void()> dissappearBlock)
{
    // A notice with nothing to say is not shown: what follows its closing runs on the next
    // turn, while the view it was meant for is still there.
    if (remindercontentText()->text().trimmed().isEmpty()) {
        // A null QPointer alone can't tell "no parent was given" from "the parent has since been
        // deleted". The flag keeps them apart: the block runs in the first case and is skipped in
        // the second.
        const bool hadParent = parentView != nullptr;
        QPointer<QWidget> parent(parentView);
        kit::onNextTurn(this, [this, hadParent, parent, block = std::move(dissappearBlock)] {
            if (block && (!hadParent || parent))
                block();
            deleteLater();
        });
        return;
    }
    if (auto* parent = dynamic_cast<kit::View*>(parentView))
        parent->addSubview(this);
    else if (parentView) {
        setParent(parentView);
        // Qt hides a widget when its parent changes, so it has to be shown again. The class must
        // be named, since a plain show() here would be the dialog's own and put the notice on the
        // window.
        QWidget::show();
    }
    setAlpha(0);
    kit::animate(kAlertFade, [this] { setAlpha(1); });
    m_block = std::move(dissappearBlock);
    // Bound to the box: when its parent goes first, nothing is left to close.
    kit::after(this, kNoticeLifetime, [this] {
        // The block may delete this box, for instance by closing the screen it lies on, so the box
        // is checked again before it is touched. The block runs as the fade-out begins, not after
        // it.
        QPointer<KTAlertView> self(this);
        if (m_block)
            m_block();
        if (self)
            dismissAlertView();
    });
}

void KTAlertView::dismissAlertView()
{
    QPointer<KTAlertView> self(this);
    // The box leaves its parent only when the fade has finished, about 1.9 s after a notice was
    // shown (1.5 + 0.4). It may be deleted during the fade, hence the guarded pointer.
    kit::animate(
        kAlertFade, [this] { setAlpha(0); },
        [self](bool) {
            if (self)
                self->removeFromSuperview();
        });
}

// --- dialog ----------------------------------------------------------------------------------

double KTAlertView::heightForCellWithContentText(const QString& text)
{
    if (text.isEmpty())
        return 60;
    // 220 is the width of the text label, the 260-point box less 20 on each side, and must change
    // together with them. A measured height of 48 gives 78, while 20 gives 50 and is raised to 60.
    const double measured = kit::TextMetrics::boundingRect(text, KTStyle::bodyFont(), 220).height();
    const double height = measured + 30;
    return height > 60 ? height : 60;
}

KTAlertView::KTAlertView(const QString& title, const QString& cancelText, const QString& confirmText,
                         const QString& contentText)
    : kit::View(kit::Screen::mainScreen().bounds())
{
    const double h = heightForCellWithContentText(contentText);
    setBackgroundColor(dimColor());
    // The 85 points beyond the text hold the title (40), the line (1), the button row (35) and 9
    // below it. With the smallest text height of 60 the box is 145 high and the buttons run from
    // 101 to 136.
    alertViewBG()->setFrame(QRectF(0, 0, kDialogWidth, h + 85));
    alertViewBG()->setCenter(center());

    QRectF textFrame = alertViewContentText()->frame();
    // Has to come before the buttons are first asked for: the confirm button takes its top from
    // the text's bottom edge when it is built and is not moved afterwards.
    textFrame.setHeight(h);
    alertViewContentText()->setFrame(textFrame);

    addSubview(alertViewBG());
    alertViewBG()->addSubview(alertViewTitle());
    alertViewBG()->addSubview(alertLine());
    alertViewBG()->addSubview(alertViewContentText());
    alertViewBG()->addSubview(cancelButton());

    alertViewTitle()->setText(title);
    alertViewContentText()->setText(contentText);
    cancelButton()->setTitle(cancelText, kit::ControlStateNormal);

    const double buttonY = alertViewContentText()->frame().bottom();
    // A one-character confirm text counts as none, so "OK" gives two buttons and "Y" only the
    // cancel button.
    if (confirmText.length() > 1) {
        alertViewBG()->addSubview(confirmButton());
        // Side by side, cancel covers 20 to 120 and confirm 140 to 240 of the 260 points. Cancel
        // turns grey here so that the theme colour marks confirm; alone it keeps the themed
        // outline from makeButton().
        cancelButton()->setFrame(QRectF(20, buttonY, kDialogWidth / 2 - 30, 35));
        cancelButton()->setBorderColor(lineColor());
        cancelButton()->setTitleColor(Qt::white, kit::ControlStateNormal);
        cancelButton()->setBackgroundColor(greyButtonColor());
        confirmButton()->setTitleColor(Qt::white, kit::ControlStateNormal);
        confirmButton()->setTitle(confirmText, kit::ControlStateNormal);
        confirmButton()->setBackgroundColor(themeColor());
    } else {
        cancelButton()->setFrame(QRectF(20, buttonY, kDialogWidth - 30, 35));
    }
}

void KTAlertView::show()
{
    kit::Application& app = kit::Application::sharedApplication();
    kit::Window* window = app.overlayHost();
    if (!window)
        return;
    // Over the whole window, with the keyboard focus taken from any field below.
    app.addOverlay(this);
    setCenter(window->bounds().center());
    // Only the box fades in. The dimmed background is there at once, unlike the notice, where the
    // whole view fades.
    alertViewBG()->setAlpha(0);
    kit::animate(kAlertFade, [this] { alertViewBG()->setAlpha(1); });
}

void KTAlertView::onClickAlertViewButton(kit::Button* button)
{
    if (!button)
        return;
    // Tags 8000 and 8001 become 0 and 1. Nothing is closed here, so without a delegate a press has
    // no effect.
    if (KTAlertViewDelegate* d = m_delegate.get())
        d->KTAlertView_withButtonIndex(this, button->tag() - kAlertViewButtonTagStart);
}

// Often reached from a press on one of the box's own buttons, through the delegate. Deletion
// therefore waits for the event loop, because deleting at once would destroy the button while its
// handler is still running.
void KTAlertView::removeFromSuperview()
{
    kit::animate(kAlertFade, [this] { alertViewBG()->setAlpha(0); });
    kit::View::removeFromSuperview();
    // Nothing holds a removed alert any more (the window or the parent view did).
    deleteLater();
}
