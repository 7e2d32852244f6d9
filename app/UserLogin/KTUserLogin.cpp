/*
 * Shows the log-in form, hands number and password to KTLoginFlow, and decides what opens after
 * it. The flow answers by signals wired in the constructor, and loggedIn() either hands over to
 * the app or pushes the profile form. Two notifications bring results back from the pushed account
 * screens: one fills in a phone number, the other ends in handOver(). Views are built on first use
 * and kept, and their frames are chained from the title down to the buttons, so moving one shifts
 * those below it. On a first run the guide goes up before the form is built.
 */
#include "UserLogin/KTUserLogin.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAccountSwitch.h"
#include "Common/KTLoginResources.h"
#include "Common/KTNotificationNames.h"
#include "Common/KTScreenNames.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "UserLogin/KTAccountCommon.h"
#include "UserLogin/KTEditMyInfo.h"
#include "UserLogin/KTLoginFlow.h"
#include "UserLogin/KTUserForgetImputPassword.h"
#include "UserLogin/KTUserForgetImputPhoneNumber.h"
#include "UserLogin/KTUserForgetImputVerifyCode.h"
#include "UserLogin/KTUserRegisterImputPassword.h"
#include "UserLogin/KTUserRegisterImputPhoneNumber.h"
#include "UserLogin/KTUserRegisterImputVerifyCode.h"
#include "kit/core/FirstFrame.h"
#include "kit/core/NotificationCenter.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenFactory.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Window.h"

namespace {

// These two bounds act at different moments: the maximum cuts off edits as they are made, the
// minimum only holds the log-in button back.
constexpr int kPasswordMaximum = 16;
constexpr int kPasswordMinimum = 6;

QColor lightGrey()
{
    return KTStyle::lineGrey();
}

// The account screens under their class names, before anything asks the factory for them;
// this file is always linked, as the app core creates the log-in screen.
const bool kRegistered = [] {
    kit::ScreenFactory::registerClass<KTUserLogin>(KTScreenNames::login);
    kit::ScreenFactory::registerClass<KTUserRegisterImputPhoneNumber>(
        QStringLiteral("KTUserRegisterImputPhoneNumber"));
    kit::ScreenFactory::registerClass<KTUserForgetImputPhoneNumber>(
        QStringLiteral("KTUserForgetImputPhoneNumber"));
    kit::ScreenFactory::registerClass<KTUserRegisterImputVerifyCode>(
        QStringLiteral("KTUserRegisterImputVerifyCode"));
    kit::ScreenFactory::registerClass<KTUserForgetImputVerifyCode>(
        QStringLiteral("KTUserForgetImputVerifyCode"));
    kit::ScreenFactory::registerClass<KTUserRegisterImputPassword>(
        QStringLiteral("KTUserRegisterImputPassword"));
    kit::ScreenFactory::registerClass<KTUserForgetImputPassword>(QStringLiteral("KTUserForgetImputPassword"));
    kit::ScreenFactory::registerClass<KTEditMyInfo>(QStringLiteral("KTEditMyInfo"));
    // The value itself carries nothing; initialising the constant is what makes the registrations
    // run at program start.
    return true;
}();

}  // namespace

// The flow is a child of this screen and is destroyed with it. waiting and answered bracket a
// request, putting the m_loading indicator up and taking it down, while the remaining signals
// report how the attempt ended.
KTUserLogin::KTUserLogin(QObject* parent) : KTViewController(parent), m_flow(new KTLoginFlow(this))
{
    connect(m_flow, &KTLoginFlow::waiting, this,
            [this] { KTAccount::startLoading(m_loading, QStringLiteral("正在登录"), this); });
    connect(m_flow, &KTLoginFlow::answered, this, [this] { KTAccount::stopLoading(m_loading); });
    connect(m_flow, &KTLoginFlow::transferFailed, this,
            [this] { KTAccount::showNetworkFailure(backgroundView()); });
    connect(m_flow, &KTLoginFlow::refused, this, [this](const QString& text) {
        KTAccount::showNotice(backgroundView(), backgroundView()->frame(), text, 1, this);
    });
    connect(m_flow, &KTLoginFlow::loggedIn, this, &KTUserLogin::loggedIn);
}

// A guide on screen belongs to its parent widget, so deleting is left to that parent.
KTUserLogin::~KTUserLogin()
{
    // A guide that never went on screen has no parent to take it away.
    if (m_userGuide && !m_userGuide->parent())
        delete m_userGuide;
}

void KTUserLogin::viewDidLoad()
{
    KTViewController::viewDidLoad();
    KTLoginResources::load();
    // Under the guide the form is not seen: it is built once the guide has painted.
    showUserGuide();
    // A parent widget shows that the guide really went on screen. Without one, because it isn't
    // due or found no place, nothing covers the form and it is built at once.
    if (m_userGuide && m_userGuide->parentWidget())
        kit::FirstFrame::after(this, [this] { initSubView(); });
    else
        initSubView();
    m_flow->fetchMobileMac();
    // Both observers stay active while the account screens are pushed on top, which is when their
    // notifications are of use.
    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(
        this, KTAccount::kKTUserForgetImputPasswordNotification, [this](const kit::Notification& note) {
            getForgetPassword(
                note.userInfo.value(KTAccount::kKTUserForgetImputPasswordPhoneNumber).toString());
        });
    center.addObserver(this, KTAccount::kKTEditMyInfoNotification,
                       [this](const kit::Notification&) { getRegisterPhoneNumber(); });
}

// Everything changed here is put back in viewWillDisappear(): navigation bar, status bar and the
// log-in flag. A setting added to one needs its counterpart in the other, or it leaks into the
// screens pushed from here.
void KTUserLogin::viewWillAppear(bool animated)
{
    KTViewController::viewWillAppear(animated);
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
    setStatusBarHidden(true);
    KTAccessNetInfo::shareKTAccessNetInfo().setIsInUserLogin(true);
}

void KTUserLogin::viewWillDisappear(bool animated)
{
    KTViewController::viewWillDisappear(animated);
    // Restored without animation, so the next screen has its navigation bar from the start.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
    setStatusBarHidden(false);
    KTAccessNetInfo::shareKTAccessNetInfo().setIsInUserLogin(false);
}

// ---- views -------------------------------------------------------------------------

kit::ScrollView* KTUserLogin::backgroundView()
{
    if (!m_backgroundView) {
        m_backgroundView = new kit::ScrollView(QRectF(0, 0, KTStyle::W(), KTStyle::H()));
        // The content is as large as the frame, so there is nothing extra to scroll to; the offset
        // is moved by textFieldDidBeginEditing() and keyboardHide().
        m_backgroundView->setContentSize(QSizeF(KTStyle::W(), KTStyle::H()));
        m_backgroundView->setBackgroundColor(kit::Color::clear());
        m_backgroundView->setUserInteractionEnabled(true);
    }
    return m_backgroundView;
}

// Head of the layout chain. With a height of 480 and a scale of 1 the title runs from 48 + 40 = 88
// to 128.
kit::Label* KTUserLogin::loginLabel()
{
    if (!m_loginLabel) {
        const double k = kit::Screen::s();
        m_loginLabel = new kit::Label(QRectF(0, KTStyle::H() / 10 + 40 * k, KTStyle::W(), 40 * k));
        m_loginLabel->setText(QStringLiteral("用户登录"));
        m_loginLabel->setTextAlignment(kit::TextAlignment::Center);
        m_loginLabel->setFont(KTStyle::headlineFont());
        m_loginLabel->setTextColor(kit::Color::black());
    }
    return m_loginLabel;
}

// Holds two rows of 45 and a line of 1, hence 90 * k + 1. In the same example on a width of 320
// the box starts at x 20, runs from 128 + 24 = 152 to 243, and is 280 wide.
kit::View* KTUserLogin::phoneAndPasswordBG()
{
    if (!m_phoneAndPasswordBG) {
        const double k = kit::Screen::s();
        const double top = loginLabel()->frame().bottom() + KTStyle::H() / 20;
        m_phoneAndPasswordBG = new kit::View(QRectF((KTStyle::W() - 280 * k) / 2, top, 280 * k, 90 * k + 1));
        m_phoneAndPasswordBG->setBackgroundColor(kit::Color::clear());
        m_phoneAndPasswordBG->setCornerRadius(4 * k);
        m_phoneAndPasswordBG->setMasksToBounds(true);
        m_phoneAndPasswordBG->setBorderWidth(1);
        m_phoneAndPasswordBG->setBorderColor(lightGrey());
    }
    return m_phoneAndPasswordBG;
}

static kit::ImageView* loginIcon(const QString& name)
{
    const double k = kit::Screen::s();
    auto* icon = new kit::ImageView(QRectF(0, 0, 36 * k, 45 * k));
    icon->setImage(kit::Image::named(name));
    icon->setContentMode(kit::ContentMode::Center);
    return icon;
}

kit::ImageView* KTUserLogin::phoneImage()
{
    if (!m_phoneImage)
        m_phoneImage = loginIcon(QStringLiteral("LoginAccount"));
    return m_phoneImage;
}

kit::ImageView* KTUserLogin::passwordImage()
{
    if (!m_passwordImage)
        m_passwordImage = loginIcon(QStringLiteral("LoginPassword"));
    return m_passwordImage;
}

// Common part of both input rows. Making this screen the delegate is what brings in the length
// limits, the Return handling and the shift for the keyboard; the target keeps the log-in button
// up to date.
kit::TextField* KTUserLogin::loginField(double y, const QString& placeholder, kit::ImageView* icon)
{
    const double k = kit::Screen::s();
    auto* field = new kit::TextField(QRectF(0, y, phoneAndPasswordBG()->frame().width(), 45 * k));
    field->setBackgroundColor(kit::Color::whiteColor());
    field->setTextColor(kit::Color::black());
    field->setTintColor(KTStyle::green());
    field->setFont(KTStyle::fieldFont());
    field->setPlaceholder(placeholder);
    field->setClearButtonMode(kit::TextField::ViewModeWhileEditing);
    field->setLeftView(icon);
    field->setLeftViewMode(kit::TextField::ViewModeAlways);
    field->setDelegate(this);
    field->addTarget(this, &KTUserLogin::textFieldDidChange, kit::ControlEventEditingChanged);
    return field;
}

kit::TextField* KTUserLogin::phoneTextField()
{
    if (!m_phoneTextField) {
        m_phoneTextField = loginField(0, QStringLiteral("请输入手机号"), phoneImage());
        m_phoneTextField->setKeyboardType(kit::TextField::KeyboardTypeNumberPad);
    }
    return m_phoneTextField;
}

// Its bottom edge places the password row: at a scale of 1 the line covers 45 to 46, so the
// password field starts at 46 and ends at 91, the inner height of the box.
kit::View* KTUserLogin::phoneNumberLine()
{
    if (!m_phoneNumberLine) {
        const double k = kit::Screen::s();
        m_phoneNumberLine = new kit::View(QRectF(0, 45 * k, phoneAndPasswordBG()->frame().width(), 1));
        m_phoneNumberLine->setBackgroundColor(lightGrey());
    }
    return m_phoneNumberLine;
}

kit::TextField* KTUserLogin::passwordTextField()
{
    if (!m_passwordTextField) {
        m_passwordTextField =
            loginField(phoneNumberLine()->frame().bottom(), QStringLiteral("请输入密码"), passwordImage());
        m_passwordTextField->setKeyboardType(kit::TextField::KeyboardTypeASCIICapable);
        m_passwordTextField->setSecureTextEntry(true);
        m_passwordTextField->setReturnKeyType(kit::TextField::ReturnKeyDefault);
        m_passwordTextField->setEnablesReturnKeyAutomatically(true);
    }
    return m_passwordTextField;
}

kit::Button* KTUserLogin::loginButton()
{
    if (!m_loginButton) {
        // Continuing the example, the button starts at 243 + 16 = 259 and ends at 299, the figure
        // textFieldDidBeginEditing() works from.
        const QRectF box = phoneAndPasswordBG()->frame();
        // 40 points high on every screen.
        m_loginButton = KTAccount::mainButton(
            QRectF(box.left(), box.bottom() + KTStyle::H() / 30, box.width(), 40), QStringLiteral("登录"), 4);
        m_loginButton->addTarget(this, &KTUserLogin::onClickLogin, kit::ControlEventTouchUpInside);
    }
    return m_loginButton;
}

kit::Button* KTUserLogin::textButton(const QRectF& frame, const QString& title)
{
    auto* button = new kit::Button(frame);
    button->setBackgroundColor(kit::Color::clear());
    button->setTitle(title);
    button->setTitleColor(KTStyle::blue());
    button->titleLabel()->setFont(KTStyle::bodyFont());
    return button;
}

kit::Button* KTUserLogin::registerButton()
{
    if (!m_registerButton) {
        // Takes the left third under the log-in button; the forgotten-password button takes the
        // right third, leaving the middle one empty.
        const QRectF login = loginButton()->frame();
        m_registerButton =
            textButton(QRectF(login.left(), login.bottom(), login.width() / 3, 40 * kit::Screen::s()),
                       QStringLiteral("注册"));
        m_registerButton->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
        m_registerButton->addTarget(this, &KTUserLogin::onClickRegister, kit::ControlEventTouchUpInside);
    }
    return m_registerButton;
}

kit::Button* KTUserLogin::forgetPasswordButton()
{
    if (!m_forgetPasswordButton) {
        const QRectF login = loginButton()->frame();
        const QRectF left = registerButton()->frame();
        // The register button's right edge is one third along, and another third added to it gives
        // the start of the last one.
        m_forgetPasswordButton = textButton(QRectF(left.right() + login.width() / 3, login.bottom(),
                                                   login.width() / 3, 40 * kit::Screen::s()),
                                            QStringLiteral("忘记密码?"));
        m_forgetPasswordButton->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Right);
        m_forgetPasswordButton->addTarget(this, &KTUserLogin::onClickforgetPassword,
                                          kit::ControlEventTouchUpInside);
    }
    return m_forgetPasswordButton;
}

// Calling this creates the guide, so code that only wants to know whether there is one tests
// m_userGuide.
KTUserGuide* KTUserLogin::userGuide()
{
    if (!m_userGuide) {
        m_userGuide = new KTUserGuide;
        m_userGuide->setDelegate(this);
    }
    return m_userGuide;
}

void KTUserLogin::initSubView()
{
    view()->addSubview(backgroundView());
    backgroundView()->addSubview(loginLabel());
    backgroundView()->addSubview(phoneAndPasswordBG());
    phoneAndPasswordBG()->addSubview(phoneTextField());
    phoneAndPasswordBG()->addSubview(phoneNumberLine());
    phoneAndPasswordBG()->addSubview(passwordTextField());
    backgroundView()->addSubview(loginButton());
    backgroundView()->addSubview(registerButton());
    backgroundView()->addSubview(forgetPasswordButton());

    // A tap on the background puts the keyboard away and slides the form back.
    auto* tap = new kit::TapGestureRecognizer(backgroundView());
    tap->addTarget(this, &KTUserLogin::keyboardHide);
    kit::addGestureRecognizer(backgroundView(), tap);

    const QString username = KTAccessNetInfo::shareKTAccessNetInfo().username();
    // The stored user name is offered only when it is as long as a mobile number; any other name
    // would not do in this field.
    if (username.size() == kMobileLength)
        phoneTextField()->setText(username);
}

// ---- first-run guide -------------------------------------------------------------------

void KTUserLogin::showUserGuide()
{
    // Without a guide due, userGuide() is not called and m_userGuide stays null, which
    // viewDidLoad() relies on to build the form directly.
    if (KTUserGuide::isDue())
        userGuide()->show();
}

void KTUserLogin::KTUserGuideDidClickExperience(KTUserGuide* guide)
{
    // Noted as finished before the guide goes, so isDue() no longer asks for it on the running
    // version.
    KTUserGuide::recordFinished();
    guide->removeFromSuperview();
}

// ---- input -------------------------------------------------------------------------------

bool KTUserLogin::shouldChangeCharactersInRange(kit::TextField* field, kit::TextRange range,
                                                const QString& replacement)
{
    // Compares with the member and not the accessor, so nothing is built by asking. Every field
    // other than the phone field gets the password limit.
    const int limit = field == m_phoneTextField ? kMobileLength : kPasswordMaximum;
    return KTAccount::acceptsEdit(field->text(), range, replacement, limit);
}

// Both fields report here, and the button depends on both, so each edit reads the two again. The
// number need only be non-empty at this point; its form is checked in onClickLogin().
void KTUserLogin::textFieldDidChange()
{
    const QString password = passwordTextField()->text();
    loginButton()->setEnabled(!phoneTextField()->text().isEmpty() && password.size() >= kPasswordMinimum);
}

void KTUserLogin::textFieldDidBeginEditing(kit::TextField* field)
{
    // Room for the 216-point keyboard under the edited field.
    const double top = field == m_phoneTextField ? 0 : 45 * kit::Screen::s() + 1;
    // Finds how far to scroll so that the log-in button's bottom clears the keyboard, plus one row
    // when the password is edited. With a height of 480, a scale of 1 and the button ending at
    // 299, the number gives 216 - 480 + 299 = 35, which puts the button at 264, the keyboard's top
    // edge; the password gives 35 + 46 = 81. On taller screens the result can be negative, and 0
    // is used instead.
    const double offset = KTStyle::kKeyboardHeight - KTStyle::H() + loginButton()->frame().bottom() + top;
    kit::ScrollView* background = backgroundView();
    kit::animate(0.3,
                 [background, offset] { background->setContentOffset(QPointF(0, offset > 0 ? offset : 0)); });
}

bool KTUserLogin::textFieldShouldReturn(kit::TextField* field)
{
    // Return goes on as a form does: from the number to the password, and from the
    // password to the log-in, when the button allows one.
    if (field == m_phoneTextField)
        passwordTextField()->becomeFirstResponder();
    else if (field == m_passwordTextField && loginButton()->isEnabled())
        onClickLogin();
    // The answer is the same when Return did nothing, as with a password still too short for the
    // button.
    return false;
}

// Gives up the focus of both fields, as it isn't known here which one has it, and undoes the shift
// made by textFieldDidBeginEditing(). It also runs before each log-in attempt and before the
// account screens are pushed.
void KTUserLogin::keyboardHide()
{
    phoneTextField()->resignFirstResponder();
    passwordTextField()->resignFirstResponder();
    kit::ScrollView* background = backgroundView();
    kit::animate(0.3, [background] { background->setContentOffset(QPointF(0, 0)); });
}

// ---- log-in ------------------------------------------------------------------------------

void KTUserLogin::onClickLogin()
{
    keyboardHide();
    // The button allows any non-empty number, so the format is checked here, before a request is
    // made.
    if (!isValidateMobile(phoneTextField()->text())) {
        KTAccount::showNotice(backgroundView(), backgroundView()->frame(),
                              QStringLiteral("您输入的手机号码不合法!\n请重新输入."), 2, this, [this] {
                                  phoneTextField()->setText(QString());
                                  phoneTextField()->becomeFirstResponder();
                                  // With the number cleared the rule in textFieldDidChange() no
                                  // longer holds, so the button goes off with it.
                                  loginButton()->setEnabled(false);
                              });
        return;
    }
    entryULogin();
}

// Returns nothing to the caller: the outcome arrives later through the flow's signals.
void KTUserLogin::entryULogin()
{
    m_flow->logIn(phoneTextField()->text(), passwordTextField()->text());
}

// Goes on only when the success notice is done. A complete profile leads straight to handOver();
// an incomplete one opens the profile form, and the hand-over then waits for
// kKTEditMyInfoNotification.
void KTUserLogin::loggedIn(bool profileCompleted)
{
    KTAccount::showNotice(backgroundView(), backgroundView()->frame(), QStringLiteral("登录成功"), 0, this,
                          [this, profileCompleted] {
                              if (profileCompleted) {
                                  handOver();
                                  return;
                              }
                              auto* form = new KTEditMyInfo;
                              // Tells the form that this is a log-in to an existing account; the
                              // registration step passes true for the same setting.
                              form->setIsNewUserRegister(false);
                              if (auto* navigation = navigationController())
                                  navigation->pushViewController(form, true);
                          });
}

// ---- leaving -----------------------------------------------------------------------------

void KTUserLogin::onClickRegister()
{
    keyboardHide();
    if (auto* navigation = navigationController())
        navigation->pushViewController(new KTUserRegisterImputPhoneNumber, true);
}

// Opens the first step of the reset. Its result comes back as a notification carrying the number,
// not through this method.
void KTUserLogin::onClickforgetPassword()
{
    keyboardHide();
    if (auto* navigation = navigationController())
        navigation->pushViewController(new KTUserForgetImputPhoneNumber, true);
}

// Takes no number in spite of its name: it is the handler for kKTEditMyInfoNotification and ends
// the log-in.
void KTUserLogin::getRegisterPhoneNumber()
{
    // Only the two account notices end here; the base screen's own observers stay.
    auto& center = kit::NotificationCenter::defaultCenter();
    // Both observers go before the hand-over, so a later account notification can't start a second
    // one from this screen.
    center.removeObserver(this, KTAccount::kKTEditMyInfoNotification);
    center.removeObserver(this, KTAccount::kKTUserForgetImputPasswordNotification);
    handOver();
}

void KTUserLogin::getForgetPassword(const QString& phoneNumber)
{
    // The number may come from a finished reset or from a registration step that found it already
    // registered; both post the same notification.
    phoneTextField()->setText(phoneNumber);
    kit::NotificationCenter::defaultCenter().removeObserver(
        this, KTAccount::kKTUserForgetImputPasswordNotification);
}

void KTUserLogin::handOver()
{
    // Another user than the one before starts on tabs of their own: the old ones show what
    // the user before saw.
    if (m_comeFrom == 1 || KTAccountSwitch::isAnotherUser()) {
        // The tab screen sits above the features: it is known by its name.
        if (auto* window = kit::Application::sharedApplication().delegateWindow())
            if (auto* tabs = kit::ScreenFactory::create(QStringLiteral("KTTabBarController")))
                window->setRootViewController(tabs);
        // Leaves here even if no window or tab screen was found, so the dismissal and the
        // notification below are kept for the user who was there before.
        return;
    }
    // The same user returns to the screens already in place, so the log-in is only dismissed, and
    // the notification after it tells its observers that the log-in is over.
    if (auto* navigation = navigationController())
        navigation->dismissViewControllerAnimated(true);
    kit::NotificationCenter::defaultCenter().post(kKTAuth2InternetNotification);
}
