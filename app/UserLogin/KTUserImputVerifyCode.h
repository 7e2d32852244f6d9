#pragma once

#include "UserLogin/KTAccountStep.h"
#include "kit/ui/Forward.h"

#include <QPointer>
#include <memory>

namespace kit {
class Timer;
}  // namespace kit

// The SMS-code step of registration and password reset: the code typed is checked by the
// account server before the password step opens. The code button counts down the wait
// before a new code may be asked for, then asks for one.
class KTUserImputVerifyCode : public KTAccountStep {
    Q_OBJECT
public:
    static constexpr int kCodeLength = 4;

    // The step of the given flow (KTUserRegisterImputVerifyCode or KTUserForgetImputVerifyCode).
    static KTUserImputVerifyCode* create(Flow flow);

    explicit KTUserImputVerifyCode(Flow flow, QObject* parent = nullptr);
    ~KTUserImputVerifyCode() override;

    // The number the code went to; set before the push.
    QString phoneNumber() const { return m_phoneNumber; }
    void setPhoneNumber(const QString& number) { m_phoneNumber = number; }

    kit::Label* vertifyCode();
    kit::TextField* vertifyText();
    kit::ImageView* vertifyCodeImage();
    kit::Label* phoneReminder();
    kit::View* textRightView();
    kit::View* textMiddleLine();
    kit::Button* vertifyCodeButton();
    kit::Button* nextButton();
    bool hasVertifyCodeTimer() const { return m_vertifyCodeTimer != nullptr; }

    void addSubViews() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void textFieldDidChangeForPhone(kit::TextField* field);
    void onClickNextButton();
    void onClickVertifyCode();
    void updateWaitForVertify();

protected:
    int fieldLimit() const override { return kCodeLength; }
    kit::TextField* editedField() override { return vertifyText(); }

private:
    void startTimer();
    void stopTimer();
    // The code button may be pressed again: "重新获取" in blue.
    void codeButtonReady();

    QString m_phoneNumber;
    QPointer<kit::Label> m_vertifyCode;
    QPointer<kit::TextField> m_vertifyText;
    QPointer<kit::ImageView> m_vertifyCodeImage;
    QPointer<kit::Label> m_phoneReminder;
    QPointer<kit::View> m_textRightView;
    QPointer<kit::View> m_textMiddleLine;
    QPointer<kit::Button> m_vertifyCodeButton;
    QPointer<kit::Button> m_nextButton;
    std::shared_ptr<kit::Timer> m_vertifyCodeTimer;
};
