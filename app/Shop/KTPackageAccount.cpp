/*
 * Asks for the phone number of the account to credit, has the account server check it and tells
 * the host the result. Control passes from the dialog's button to a short wait, then to the length
 * check, the request and the reading of the answer. Each step can end the path with a notice or in
 * silence, leaving the host's account as it was. The host is a plain pointer and must stay valid
 * as long as this object is in use.
 */
#include "Shop/KTPackageAccount.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTApp.h"
#include "Common/KTScreenFeedback.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTViewController.h"
#include "Shop/KTShopAnswers.h"
#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Strings.h"
#include "kit/ui/TextField.h"

#include <QWidget>

namespace {

using KTApp::session;

// Needs no object, so the request's callbacks can call it even after the account object is gone.
void setNetworkActivity(bool visible)
{
    KTViewController::setStatusBarNetworkActivity(visible);
}

}  // namespace

KTPackageAccount::KTPackageAccount(KTPackageAccountHost* host, QObject* parent)
    : QObject(parent), m_host(host)
{
}

// The text observer captures this and the dialog has it as its delegate, so neither may outlive
// it. deleteLater leaves the dialog alive until control is back in the event loop, in case one of
// its own handlers led here.
KTPackageAccount::~KTPackageAccount()
{
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_accountAlert)
        m_accountAlert->deleteLater();
}

void KTPackageAccount::showNotice(const QString& text, int type, std::function<void()> then)
{
    QWidget* view = m_host->accountNoticeView();
    // The frame starts at 0, 0 because it is in the view's own coordinates, and so covers all of
    // it.
    KTScreenFeedback::showNotice(view, QRectF(QPointF(0, 0), view->size()), text, type, std::move(then));
}

void KTPackageAccount::onClickChangeAccount()
{
    auto* alert = new kit::AlertView(QStringLiteral("请输入对方的手机号"), QStringLiteral("购买账号"), this,
                                     QStringLiteral("取消"), {QStringLiteral("确定")});
    alert->setAlertViewStyle(kit::AlertView::StylePlainTextInput);
    alert->setTag(kAccountAlertTag);
    kit::TextField* field = alert->textFieldAtIndex(0);
    field->setClearButtonMode(kit::TextField::ViewModeAlways);
    field->setText(m_host->accountNumber());
    field->setKeyboardType(kit::TextField::KeyboardTypeNumberPad);
    m_accountAlert = alert;
    alert->show();
    // One observation per dialog; it ends with the dialog's field.
    kit::NotificationCenter::defaultCenter().addObserver(
        this, kit::UITextFieldTextDidChangeNotification,
        [this](const kit::Notification& n) { textViewEditChanged(n); }, field);
}

void KTPackageAccount::textViewEditChanged(const kit::Notification& notification)
{
    auto* field = qobject_cast<kit::TextField*>(notification.object);
    // A pasted text of 13 characters is cut to 11. The length test also ends the matter if setText
    // posts the notification again, as the cut text no longer passes it.
    if (field && field->text().size() > KTViewController::kMobileLength)
        field->setText(kit::Strings::cut(field->text(), KTViewController::kMobileLength));
}

void KTPackageAccount::clickedButtonAtIndex(kit::AlertView* alertView, int buttonIndex)
{
    KT_LOG(QStringLiteral("更换账号"));
    kit::TextField* field = alertView->textFieldAtIndex(0);
    const QString number = field ? field->text() : QString();
    if (field) {
        field->resignFirstResponder();
        kit::NotificationCenter::defaultCenter().removeObserver(this,
                                                                kit::UITextFieldTextDidChangeNotification);
    }
    // Index 1 is "确定"; "取消" ends here without a check. The number was copied out above because the
    // dialog and its field may be gone when the wait is over.
    if (buttonIndex == 1)
        kit::after(this, 0.2, [this, number] { dealWithMobileNumber(number); });
}

void KTPackageAccount::dealWithMobileNumber(const QString& number)
{
    // Only the length is tested here, so an empty field is refused without a request; whether the
    // account exists is left to the server's answer.
    if (number.size() != KTViewController::kMobileLength) {
        showNotice(QStringLiteral("手机号码位数不正确"), 1);
        return;
    }
    setNetworkActivity(true);
    // Decided when the request is sent, so the answer is read against the user who asked.
    const bool friendNumber = number != session().username();
    // Both callbacks switch the activity indicator off before they test self, so it does not stay
    // on when the screen closes during the request.
    QPointer<KTPackageAccount> self = this;
    KTUserAccountInterface::shareKTAppInterface().checkPhoneNumberWithToken(
        session().access_token(), number,
        [self, number, friendNumber](const QJsonValue& reply) {
            setNetworkActivity(false);
            if (self)
                self->phoneCheckAnswered(reply, number, friendNumber);
        },
        [self](const kit::HttpError&) {
            setNetworkActivity(false);
            if (self)
                KTScreenFeedback::showNetworkToast(self->m_host->accountNoticeView());
        });
}

void KTPackageAccount::phoneCheckAnswered(const QJsonValue& reply, const QString& number, bool friendNumber)
{
    using KTShopAnswer::Outcome;
    const KTOrderAnswer answer = KTOrderAnswer::read(reply);
    if (answer.is(Outcome::Ignored))
        return;
    QPointer<KTPackageAccount> self = this;
    if (answer.is(Outcome::Done)) {
        // A friend's number reaches the host at once, the user's own only after the notice. That
        // callback runs later, so it tests self again.
        if (friendNumber) {
            m_host->friendAccountChosen(number);
        } else {
            showNotice(QStringLiteral("当前登录账号"), 2, [self, number] {
                if (self)
                    self->m_host->ownAccountChosen(number);
            });
        }
        return;
    }
    // Every remaining outcome shows its code text, but only an expired session goes on to the
    // host, once the notice is over.
    const bool expired = answer.is(Outcome::Expired);
    showNotice(answer.codeText(), 2, [self, expired] {
        if (self && expired)
            self->m_host->accountSessionEnded();
    });
}
