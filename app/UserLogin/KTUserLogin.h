#pragma once

#include "Common/KTViewController.h"
#include "UserLogin/KTUserGuide.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TextField.h"

#include <QPointer>

class KTAnimationView;
class KTLoginFlow;

// The log-in screen: phone number and password. The log-in's requests are KTLoginFlow's;
// the screen shows their feedback, and once the session is filled hands over to the
// four-tab screen, or first to the first profile form for an account without a completed
// profile. It also opens registration and password reset, and hosts the first-run guide.
class KTUserLogin : public KTViewController, public kit::TextFieldDelegate, public KTUserGuideDelegate {
    Q_OBJECT
public:
    explicit KTUserLogin(QObject* parent = nullptr);
    ~KTUserLogin() override;

    // 1: the window's root at start-up; anything else: presented after an expired session.
    uint comeFrom() const { return m_comeFrom; }
    void setComeFrom(uint comeFrom) { m_comeFrom = comeFrom; }

    kit::ScrollView* backgroundView();
    kit::Label* loginLabel();
    kit::View* phoneAndPasswordBG();
    kit::ImageView* phoneImage();
    kit::TextField* phoneTextField();
    kit::View* phoneNumberLine();
    kit::ImageView* passwordImage();
    kit::TextField* passwordTextField();
    kit::Button* loginButton();
    kit::Button* registerButton();
    kit::Button* forgetPasswordButton();
    KTUserGuide* userGuide();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void showUserGuide();
    void initSubView();
    void KTUserGuideDidClickExperience(KTUserGuide* guide) override;

    bool shouldChangeCharactersInRange(kit::TextField* field, kit::TextRange range,
                                       const QString& replacement) override;
    void textFieldDidBeginEditing(kit::TextField* field) override;
    bool textFieldShouldReturn(kit::TextField* field) override;
    void textFieldDidChange();
    void keyboardHide();

    void onClickLogin();
    void onClickRegister();
    void onClickforgetPassword();

    void entryULogin();

    void getRegisterPhoneNumber();
    void getForgetPassword(const QString& phoneNumber);

private:
    void loggedIn(bool profileCompleted);
    void handOver();
    kit::TextField* loginField(double y, const QString& placeholder, kit::ImageView* icon);
    kit::Button* textButton(const QRectF& frame, const QString& title);

    uint m_comeFrom = 0;
    QPointer<kit::ScrollView> m_backgroundView;
    QPointer<kit::Label> m_loginLabel;
    QPointer<kit::View> m_phoneAndPasswordBG;
    QPointer<kit::ImageView> m_phoneImage;
    QPointer<kit::TextField> m_phoneTextField;
    QPointer<kit::View> m_phoneNumberLine;
    QPointer<kit::ImageView> m_passwordImage;
    QPointer<kit::TextField> m_passwordTextField;
    QPointer<kit::Button> m_loginButton;
    QPointer<kit::Button> m_registerButton;
    QPointer<kit::Button> m_forgetPasswordButton;
    QPointer<KTUserGuide> m_userGuide;
    QPointer<KTAnimationView> m_loading;
    KTLoginFlow* m_flow;
};
