#pragma once

#include "UserLogin/KTAccountStep.h"
#include "kit/ui/Forward.h"

#include <QPointer>

// The password step, last of registration and of password reset: a password of 6 to 16
// characters, shown in clear on demand, sent with the verified number. The password lives
// only in the field; nothing of it is kept or logged.
class KTUserImputPassword : public KTAccountStep {
    Q_OBJECT
public:
    static constexpr int kMaximumLength = 16;

    // The step of the given flow for the verified number.
    static KTUserImputPassword* create(Flow flow, const QString& phoneNumber);

    explicit KTUserImputPassword(Flow flow, QObject* parent = nullptr);

    kit::Label* passwordLabel();
    kit::View* textBGView();
    kit::TextField* passwordText();
    kit::ImageView* passwordImage();
    kit::Button* showPasswordButton();
    kit::Button* completeButton();
    // Under the button while a registration waits for the keyring to take the new account.
    kit::Label* keyringReminder();

    void addSubViews() override;
    void textFieldDidChange(kit::TextField* field);
    void onClickShowPassWord(kit::Button* button);
    void onClickCompleteButton();
    // Registration: the new account's token, user id and user name into the session.
    static void settingRegisterNetInfo(const QJsonValue& reply);

protected:
    int fieldLimit() const override { return kMaximumLength; }
    kit::TextField* editedField() override { return passwordText(); }
    QString phone() const { return m_phone; }
    void setPhone(const QString& phone) { m_phone = phone; }

private:
    void succeeded();
    void alreadyRegistered();
    // The number to the log-in screen's field, and the stack back to it.
    void backToLogIn();

    QString m_phone;
    bool m_registered = false;  // this step registered the number
    bool m_waitingForKeyring = false;
    QPointer<kit::Label> m_passwordLabel;
    QPointer<kit::View> m_textBGView;
    QPointer<kit::TextField> m_passwordText;
    QPointer<kit::ImageView> m_passwordImage;
    QPointer<kit::Button> m_showPasswordButton;
    QPointer<kit::Button> m_completeButton;
    QPointer<kit::Label> m_keyringReminder;
};
