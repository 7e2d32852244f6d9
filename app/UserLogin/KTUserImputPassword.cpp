/*
 * Drives the screen where a password is typed, shown or hidden, and sent for a phone number, in
 * two flows that differ in the request and in what follows it. Pressing the complete button sends
 * the password; the reply goes through answer() to succeeded(), a broken transfer to
 * transferFailure(). A registration then opens the profile form once the credential store has
 * written, while a reset posts the number to the log-in screen and pops back to it. Two flags
 * carry state between presses: m_registered turns a repeat press into a hint to log in, and
 * m_waitingForKeyring holds the button off.
 */
#include "UserLogin/KTUserImputPassword.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTStyle.h"
#include "Common/KTUserAccountInterface.h"
#include "UserLogin/KTAccountCommon.h"
#include "UserLogin/KTEditMyInfo.h"
#include "UserLogin/KTUserForgetImputPassword.h"
#include "UserLogin/KTUserRegisterImputPassword.h"
#include "kit/core/CredentialStore.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

#include <QJsonObject>

namespace {

// The lower bound is checked in textFieldDidChange() by way of the button; the upper bound,
// kMaximumLength, reaches the base class through fieldLimit().
constexpr int kMinimumLength = 6;

}  // namespace

// Any flow other than Register gives the reset step. The number is set straight after construction
// because both the request and backToLogIn() read m_phone.
KTUserImputPassword* KTUserImputPassword::create(Flow flow, const QString& phoneNumber)
{
    KTUserImputPassword* step = nullptr;
    if (flow == Register)
        step = new KTUserRegisterImputPassword;
    else
        step = new KTUserForgetImputPassword;
    step->setPhone(phoneNumber);
    return step;
}

KTUserImputPassword::KTUserImputPassword(Flow flow, QObject* parent) : KTAccountStep(flow, parent) {}

// The field and the show button sit inside textBGView(), so their frames are relative to that box
// and its rounded border encloses both.
void KTUserImputPassword::addSubViews()
{
    contentScrollView()->addSubview(passwordLabel());
    textBGView()->addSubview(passwordText());
    textBGView()->addSubview(showPasswordButton());
    contentScrollView()->addSubview(textBGView());
    contentScrollView()->addSubview(completeButton());
}

kit::Label* KTUserImputPassword::passwordLabel()
{
    if (!m_passwordLabel)
        m_passwordLabel = heading(QStringLiteral("设置密码"));
    return m_passwordLabel;
}

kit::View* KTUserImputPassword::textBGView()
{
    if (!m_textBGView) {
        m_textBGView = new kit::View(QRectF(columnLeft(), 60, columnWidth(), 40));
        m_textBGView->setBackgroundColor(kit::Color::whiteColor());
        m_textBGView->setCornerRadius(3);
        m_textBGView->setMasksToBounds(true);
        m_textBGView->setBorderWidth(1);
        m_textBGView->setBorderColor(KTStyle::lineGrey());
    }
    return m_textBGView;
}

kit::ImageView* KTUserImputPassword::passwordImage()
{
    if (!m_passwordImage)
        m_passwordImage = fieldIcon(QStringLiteral("LoginPassword"));
    return m_passwordImage;
}

kit::TextField* KTUserImputPassword::passwordText()
{
    if (!m_passwordText) {
        // Stops 40 short of the column to leave room for the show button: in a column 300 wide the
        // field spans 0 to 260 and the button 260 to 300.
        m_passwordText = new kit::TextField(QRectF(0, 0, columnWidth() - 40, 40));
        m_passwordText->setBackgroundColor(kit::Color::clear());
        m_passwordText->setFont(KTStyle::fieldFont());
        m_passwordText->setTintColor(KTStyle::green());
        m_passwordText->setPlaceholder(QStringLiteral("请输入(6-16)密码"));
        m_passwordText->setDelegate(this);
        m_passwordText->setClearButtonMode(kit::TextField::ViewModeWhileEditing);
        m_passwordText->setKeyboardType(kit::TextField::KeyboardTypeASCIICapable);
        m_passwordText->setSecureTextEntry(true);
        m_passwordText->setReturnKeyType(kit::TextField::ReturnKeyDefault);
        m_passwordText->setEnablesReturnKeyAutomatically(true);
        m_passwordText->setLeftView(passwordImage());
        m_passwordText->setLeftViewMode(kit::TextField::ViewModeAlways);
        m_passwordText->addTarget(this, &KTUserImputPassword::textFieldDidChange,
                                  kit::ControlEventEditingChanged);
    }
    return m_passwordText;
}

kit::Button* KTUserImputPassword::showPasswordButton()
{
    if (!m_showPasswordButton) {
        m_showPasswordButton = new kit::Button(QRectF(columnWidth() - 40, 0, 40, 40));
        m_showPasswordButton->setSelected(false);
        m_showPasswordButton->setImage(kit::Image::named(QStringLiteral("PasswordHide")));
        m_showPasswordButton->addTarget(this, &KTUserImputPassword::onClickShowPassWord,
                                        kit::ControlEventTouchUpInside);
    }
    return m_showPasswordButton;
}

kit::Button* KTUserImputPassword::completeButton()
{
    if (!m_completeButton)
        m_completeButton =
            stepButton(120, QStringLiteral("完成"), this, &KTUserImputPassword::onClickCompleteButton);
    return m_completeButton;
}

void KTUserImputPassword::textFieldDidChange(kit::TextField* field)
{
    // Runs on every edit, and succeeded() calls it too when the keyring wait begins or ends. Five
    // characters leave the button off and six turn it on, unless the wait is under way.
    completeButton()->setEnabled(field->text().size() >= kMinimumLength && !m_waitingForKeyring);
}

void KTUserImputPassword::onClickShowPassWord(kit::Button* button)
{
    // Selected means the password is in clear. The old state is read before the flip, so it is
    // also the new secure setting: shown before gives true, hidden again; hidden before gives
    // false, readable.
    const bool shown = button->isSelected();
    button->setSelected(!shown);
    button->setImage(
        kit::Image::named(shown ? QStringLiteral("PasswordHide") : QStringLiteral("PasswordShow")));
    passwordText()->setSecureTextEntry(shown);
    passwordText()->becomeFirstResponder();
}

// Built afresh for each wait: succeeded() deletes the label, which sets the QPointer back to null,
// so the next call makes a new one.
kit::Label* KTUserImputPassword::keyringReminder()
{
    if (!m_keyringReminder) {
        m_keyringReminder = reminder(QRectF(columnLeft(), 170, columnWidth(), 80));
        m_keyringReminder->setText(
            QStringLiteral("正在等待系统密钥环保存登录信息。如果弹出了密钥环的窗口"
                           "（可能在屏幕别处），请在其中设置密码，之后将继续完善信息。"));
        m_keyringReminder->setObjectName(QStringLiteral("keyringReminder"));
    }
    return m_keyringReminder;
}

void KTUserImputPassword::onClickCompleteButton()
{
    keyboardHide();
    // After one successful registration the number is taken, so a further press sends nothing and
    // points to the log-in screen instead.
    if (m_registered) {
        alreadyRegistered();
        return;
    }
    startLoading(QStringLiteral("正在提交"));
    passwordText()->resignFirstResponder();
    // For a registration the session fields are stored first, because succeeded() goes on to ask
    // the credential store about its pending writes.
    auto onReply = answer([this](const QJsonValue& reply) {
        if (flow() == Register)
            settingRegisterNetInfo(reply);
        succeeded();
    });
    auto onFailure = transferFailure();
    auto& account = KTUserAccountInterface::shareKTAppInterface();
    if (flow() == Register)
        account.RegisterWithMobile(m_phone, passwordText()->text(), QStringLiteral("0") + m_phone, onReply,
                                   onFailure, this);
    else
        account.findPasswordWithMobile(m_phone, passwordText()->text(), onReply, onFailure, this);
}

void KTUserImputPassword::succeeded()
{
    if (flow() == Register) {
        // Set as soon as the reply is in, not when the notice ends, so that a later press can't
        // register the number twice.
        m_registered = true;
        // The new account's token went to the credential store with the reply. A desktop
        // keyring never set up asks for a new keyring's password at that first write, in a
        // dialog of its own that takes the keyboard and may open away from this window: the
        // profile form, where the user types at once, opens only once the store has
        // answered, never under that dialog, and meanwhile the step says what it waits for.
        showNotice(QStringLiteral("注册成功"), 0, [this] {
            kit::CredentialStore& store = kit::CredentialStore::current();
            if (store.pendingWrites() > 0) {
                // The flag must change before textFieldDidChange() is called, here and when the
                // wait ends, since that method reads it to decide on the button.
                m_waitingForKeyring = true;
                textFieldDidChange(passwordText());
                contentScrollView()->addSubview(keyringReminder());
            }
            // Asked for whether or not a write was pending, so the form opens along one path in
            // both cases.
            store.whenWritten(this, [this] {
                m_waitingForKeyring = false;
                textFieldDidChange(passwordText());
                // When there was no wait the pointer is null, and deleting null does nothing.
                delete m_keyringReminder.data();
                auto* form = new KTEditMyInfo;
                form->setIsNewUserRegister(true);
                if (auto* navigation = navigationController())
                    navigation->pushViewController(form, true);
            });
        });
        return;
    }
    showNotice(QStringLiteral("密码修改成功"), 0, [this] { backToLogIn(); });
}

// Serves both a finished reset and a number already registered. KTUserLogin observes this
// notification and puts the number in its phone field, so the user has only the password left to
// type.
void KTUserImputPassword::backToLogIn()
{
    kit::NotificationCenter::defaultCenter().post(
        KTAccount::kKTUserForgetImputPasswordNotification, nullptr,
        QVariantMap{{KTAccount::kKTUserForgetImputPasswordPhoneNumber, m_phone}});
    if (auto* navigation = navigationController())
        navigation->popToRootViewControllerAnimated(true);
}

void KTUserImputPassword::alreadyRegistered()
{
    // Back here from the profile form, whose leaving signed the new account out: the number
    // is an account now, and the way on is to log in with it, which opens the profile form
    // again while the profile is incomplete.
    showNotice(QStringLiteral("手机号码已注册\n请登录"), 1, [this] { backToLogIn(); });
}

// Touches no state of the step, hence static; the names listed are the reply fields handed on for
// the session.
void KTUserImputPassword::settingRegisterNetInfo(const QJsonValue& reply)
{
    KTAccount::storeSessionFields(reply, {"access_token", "uuid", "username"});
}
