/*
 * Free functions that put up an alert or an action sheet in one call. The alert variants all end
 * in KTAlertWithTitle_Message_TwoButton and the sheet variants in
 * KTActionSheetWithCancelButtonTitlesAndOtherButtonTitles; the others just fill in a default
 * title, cancel text or tag. Those two create the overlay, configure it, show it and then delete
 * it if showing gave it no parent. Nothing is returned, so a caller hears of the outcome through
 * its delegate.
 */
#include "Common/KTDisplayAlert.h"

#include "Common/KTActionSheet.h"
#include "Common/KTAlertView.h"

namespace {
const QString kDefaultTitle = QStringLiteral("温馨提示");
constexpr int kDefaultTag = 12345;
const QString kCancel = QStringLiteral("取消");

// The window keeps a shown overlay; one that found no window is let go here.
void dropIfNotShown(kit::View* overlay)
{
    // After show() a parent widget means the overlay is owned. Without one the caller's local
    // pointer is the last handle to it, so this must be the final use of that pointer.
    if (!overlay->parentWidget())
        delete overlay;
}
}  // namespace

void KTAlertWithTitle_Message_TwoButton(const QString& title, const QString& message,
                                        const QString& cancelText, const QString& confirmText,
                                        KTAlertViewDelegate* delegate, int tag)
{
    // Tag and delegate are set before show(), so the dialog is never on screen without them.
    auto* alert = new KTAlertView(title, cancelText, confirmText, message);
    alert->setTag(tag);
    alert->setDelegate(delegate);
    alert->show();
    dropIfNotShown(alert);
}

void KTAlertWithTitle_Message_OneButon(const QString& title, const QString& message,
                                       const QString& cancelText, KTAlertViewDelegate* delegate, int tag)
{
    // The one-button form is the two-button form with a null confirm text; any change to how the
    // dialog is built above reaches both.
    KTAlertWithTitle_Message_TwoButton(title, message, cancelText, QString(), delegate, tag);
}

void KTAlertWithMessage(const QString& message, KTAlertViewDelegate* delegate)
{
    // Dialogs opened this way all carry tag 12345, so a delegate that handles several of them
    // can't tell them apart by tag.
    KTAlertWithTitle_Message_OneButon(kDefaultTitle, message, QStringLiteral("我知道了"), delegate,
                                      kDefaultTag);
}

void KTAlertWithMessageCancelButton(const QString& message, const QString& cancelText,
                                    KTAlertViewDelegate* delegate)
{
    KTAlertWithTitle_Message_OneButon(kDefaultTitle, message, cancelText, delegate, kDefaultTag);
}

void KTAlertWithMessageCancelButtonDelegateTag(const QString& message, const QString& cancelText,
                                               KTAlertViewDelegate* delegate, int tag)
{
    KTAlertWithTitle_Message_OneButon(kDefaultTitle, message, cancelText, delegate, tag);
}

void KTAlertWithMessageTwoButtonDelegateTag(const QString& message, const QString& cancelText,
                                            const QString& confirmText, KTAlertViewDelegate* delegate,
                                            int tag)
{
    KTAlertWithTitle_Message_TwoButton(kDefaultTitle, message, cancelText, confirmText, delegate, tag);
}

void KTAlertWithTitleMessageTwoButtonDelegateTag(const QString& title, const QString& message,
                                                 const QString& cancelText, const QString& confirmText,
                                                 KTAlertViewDelegate* delegate, int tag)
{
    KTAlertWithTitle_Message_TwoButton(title, message, cancelText, confirmText, delegate, tag);
}

void KTActionSheetWithCancelButtonTitlesAndOtherButtonTitles(const QString& cancelButtonTitle,
                                                             const QStringList& otherButtonTitles,
                                                             KTActionSheetDelegate* delegate, int tag)
{
    // Unlike the alert, the sheet takes its delegate in the constructor, so just the tag remains
    // to be set before it is shown.
    auto* sheet = new KTActionSheet(delegate, cancelButtonTitle, otherButtonTitles);
    sheet->setTag(tag);
    sheet->show();
    dropIfNotShown(sheet);
}

void KTActionSheetWithOthersButtonTitles(const QStringList& otherButtonTitles,
                                         KTActionSheetDelegate* delegate)
{
    KTActionSheetWithCancelButtonTitlesAndOtherButtonTitles(kCancel, otherButtonTitles, delegate,
                                                            kDefaultTag);
}

void KTActionSheetWithOthersButtonTitlesAndTag(const QStringList& otherButtonTitles,
                                               KTActionSheetDelegate* delegate, int tag)
{
    KTActionSheetWithCancelButtonTitlesAndOtherButtonTitles(kCancel, otherButtonTitles, delegate, tag);
}
