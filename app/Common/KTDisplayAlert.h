#pragma once

#include <QString>
#include <QStringList>

class KTAlertViewDelegate;

// One-call dialogs: each builds a KTAlertView dialog, sets its tag and delegate (a null
// delegate too) and shows it on the last window, which keeps it. Screens tell their
// dialogs apart by the tag; 12345 is the default one.

void KTAlertWithTitle_Message_TwoButton(const QString& title, const QString& message,
                                        const QString& cancelText, const QString& confirmText,
                                        KTAlertViewDelegate* delegate, int tag);
void KTAlertWithTitle_Message_OneButon(const QString& title, const QString& message,
                                       const QString& cancelText, KTAlertViewDelegate* delegate, int tag);
// "温馨提示" with the single button "我知道了", tag 12345.
void KTAlertWithMessage(const QString& message, KTAlertViewDelegate* delegate);
// "温馨提示", tag 12345.
void KTAlertWithMessageCancelButton(const QString& message, const QString& cancelText,
                                    KTAlertViewDelegate* delegate);
void KTAlertWithMessageCancelButtonDelegateTag(const QString& message, const QString& cancelText,
                                               KTAlertViewDelegate* delegate, int tag);
void KTAlertWithMessageTwoButtonDelegateTag(const QString& message, const QString& cancelText,
                                            const QString& confirmText, KTAlertViewDelegate* delegate,
                                            int tag);
void KTAlertWithTitleMessageTwoButtonDelegateTag(const QString& title, const QString& message,
                                                 const QString& cancelText, const QString& confirmText,
                                                 KTAlertViewDelegate* delegate, int tag);

class KTActionSheetDelegate;

// One-call action sheets: each builds a KTActionSheet, sets its tag and shows it on the
// last window, which keeps it.
void KTActionSheetWithCancelButtonTitlesAndOtherButtonTitles(const QString& cancelButtonTitle,
                                                             const QStringList& otherButtonTitles,
                                                             KTActionSheetDelegate* delegate, int tag);
// Cancel "取消", tag 12345.
void KTActionSheetWithOthersButtonTitles(const QStringList& otherButtonTitles,
                                         KTActionSheetDelegate* delegate);
// Cancel "取消".
void KTActionSheetWithOthersButtonTitlesAndTag(const QStringList& otherButtonTitles,
                                               KTActionSheetDelegate* delegate, int tag);
