/*
 * Lets the user type the code sent to a number and has the server check it before the password
 * step opens. A one-second timer runs while the screen is showing and lowers the shared wait,
 * whose value the code button displays; at zero the button comes on and the timer stops. Asking
 * for a new code turns the button off, and either a success restarts the wait or a failure brings
 * the button back. The phone number must be set before the views are built, since the reminder
 * text takes it once.
 */
#include "UserLogin/KTUserImputVerifyCode.h"

#include "Common/KTStyle.h"
#include "UserLogin/KTAccountCommon.h"
#include "UserLogin/KTUserForgetImputVerifyCode.h"
#include "UserLogin/KTUserImputPassword.h"
#include "UserLogin/KTUserRegisterImputVerifyCode.h"
#include "kit/core/Clock.h"
#include "kit/core/Strings.h"
#include "kit/core/Value.h"
#include "kit/ui/AttributedText.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

#include <QJsonObject>

namespace {

QColor blue()
{
    return KTStyle::blue();
}

// The cast matches %li, which reads a long, while qint64 may be a different type on some
// platforms. A wait of 5 gives "5S后重发".
QString countdownTitle(qint64 wait)
{
    return kit::Strings::format("%liS后重发", long(wait));
}

}  // namespace

KTUserImputVerifyCode* KTUserImputVerifyCode::create(Flow flow)
{
    if (flow == Register)
        return new KTUserRegisterImputVerifyCode;
    return new KTUserForgetImputVerifyCode;
}

KTUserImputVerifyCode::KTUserImputVerifyCode(Flow flow, QObject* parent) : KTAccountStep(flow, parent) {}

// The timer's callback captures this, so the timer must not outlive the screen.
KTUserImputVerifyCode::~KTUserImputVerifyCode()
{
    stopTimer();
}

// textRightView() is filled here but not added to the scroll view: vertifyText() takes it as the
// field's right view, and that puts the divider and the code button on screen.
void KTUserImputVerifyCode::addSubViews()
{
    contentScrollView()->addSubview(vertifyCode());
    textRightView()->addSubview(textMiddleLine());
    textRightView()->addSubview(vertifyCodeButton());
    contentScrollView()->addSubview(vertifyText());
    contentScrollView()->addSubview(nextButton());
    contentScrollView()->addSubview(phoneReminder());
}

kit::Label* KTUserImputVerifyCode::vertifyCode()
{
    if (!m_vertifyCode)
        m_vertifyCode = heading(QStringLiteral("填写验证码"));
    return m_vertifyCode;
}

kit::ImageView* KTUserImputVerifyCode::vertifyCodeImage()
{
    if (!m_vertifyCodeImage)
        m_vertifyCodeImage = fieldIcon(QStringLiteral("LoginVertifyCode"));
    return m_vertifyCodeImage;
}

kit::TextField* KTUserImputVerifyCode::vertifyText()
{
    if (!m_vertifyText) {
        m_vertifyText = stepField(QRectF(columnLeft(), 60, columnWidth(), 40), QStringLiteral("请输入验证码"),
                                  QStringLiteral("LoginVertifyCode"));
        // Adopts the icon stepField() made, so vertifyCodeImage() gives the one on screen.
        m_vertifyCodeImage = qobject_cast<kit::ImageView*>(m_vertifyText->leftView());
        m_vertifyText->setRightView(textRightView());
        m_vertifyText->setRightViewMode(kit::TextField::ViewModeAlways);
        m_vertifyText->addTarget(this, &KTUserImputVerifyCode::textFieldDidChangeForPhone,
                                 kit::ControlEventEditingChanged);
    }
    return m_vertifyText;
}

kit::View* KTUserImputVerifyCode::textRightView()
{
    if (!m_textRightView) {
        // A third of the column, shared by the divider and the button: in a column 300 wide this
        // is 100, with the line on the first point and the button on the other 99.
        m_textRightView = new kit::View(QRectF(0, 0, columnWidth() / 3, 40));
        m_textRightView->setBackgroundColor(kit::Color::clear());
    }
    return m_textRightView;
}

kit::View* KTUserImputVerifyCode::textMiddleLine()
{
    if (!m_textMiddleLine) {
        m_textMiddleLine = new kit::View(QRectF(0, 5, 1, 30));
        m_textMiddleLine->setBackgroundColor(KTStyle::lineGrey());
    }
    return m_textMiddleLine;
}

kit::Button* KTUserImputVerifyCode::vertifyCodeButton()
{
    if (!m_vertifyCodeButton) {
        m_vertifyCodeButton = new kit::Button(QRectF(1, 0, columnWidth() / 3 - 1, 40));
        m_vertifyCodeButton->titleLabel()->setFont(KTStyle::fieldFont());
        // Starts off even when no wait is left; the first tick of the timer then finds the wait
        // below 1 and turns it on through codeButtonReady().
        m_vertifyCodeButton->setEnabled(false);
        // Built from the wait left by the last request: counting, or already over.
        const qint64 wait = registerAndForgetWaitTime();
        if (wait > 0) {
            m_vertifyCodeButton->setTitle(countdownTitle(wait));
            m_vertifyCodeButton->setTitleColor(kit::Color::lightGray());
        } else {
            m_vertifyCodeButton->setTitle(QStringLiteral("正在获取"));
            m_vertifyCodeButton->setTitleColor(blue());
        }
        m_vertifyCodeButton->addTarget(this, &KTUserImputVerifyCode::onClickVertifyCode,
                                       kit::ControlEventTouchUpInside);
    }
    return m_vertifyCodeButton;
}

kit::Label* KTUserImputVerifyCode::phoneReminder()
{
    if (!m_phoneReminder) {
        m_phoneReminder = reminder(QRectF(columnLeft(), 100, columnWidth(), 40));
        kit::AttributedText text(QStringLiteral("我们已给你的手机号:") + m_phoneNumber +
                                 QStringLiteral("发送了一条验证短信"));
        // Grey goes over the whole text first and green over the number afterwards. The lead-in is
        // 10 characters long, so the number starts at index 10 and takes 11 places; a change to
        // the wording before it must change that index.
        text.addColor(0, text.length(), kit::Color::gray());
        // The number right after the colon.
        text.addColor(10, 11, KTStyle::green());
        m_phoneReminder->setAttributedText(text);
    }
    return m_phoneReminder;
}

kit::Button* KTUserImputVerifyCode::nextButton()
{
    if (!m_nextButton)
        m_nextButton =
            stepButton(140, QStringLiteral("下一步"), this, &KTUserImputVerifyCode::onClickNextButton);
    return m_nextButton;
}

// Also runs on coming back from the password step, where it picks the countdown up from the stored
// wait.
void KTUserImputVerifyCode::viewWillAppear(bool animated)
{
    KTAccountStep::viewWillAppear(animated);
    startTimer();
}

// While the screen is covered its timer no longer lowers the wait, so the countdown resumes where
// it stood.
void KTUserImputVerifyCode::viewDidDisappear(bool animated)
{
    KTAccountStep::viewDidDisappear(animated);
    stopTimer();
}

void KTUserImputVerifyCode::startTimer()
{
    // At most one timer may run, or the wait would drop by more than one a second.
    stopTimer();
    m_vertifyCodeTimer = kit::Timer::scheduled(
        1.0, true, [this] { updateWaitForVertify(); }, this);
}

void KTUserImputVerifyCode::stopTimer()
{
    if (m_vertifyCodeTimer)
        m_vertifyCodeTimer->invalidate();
    // Dropping the pointer also makes hasVertifyCodeTimer() answer false.
    m_vertifyCodeTimer.reset();
}

void KTUserImputVerifyCode::updateWaitForVertify()
{
    const qint64 wait = registerAndForgetWaitTime();
    // The number on the button is the wait after the step down: 2 becomes 1 and shows 1, 1 becomes
    // 0 and shows 0, and the tick after that finds 0, turns the button on and ends the timer.
    if (wait < 1) {
        codeButtonReady();
        stopTimer();
        return;
    }
    setRegisterAndForgetWaitTime(wait - 1);
    vertifyCodeButton()->setTitle(countdownTitle(wait - 1));
    vertifyCodeButton()->setTitleColor(kit::Color::lightGray());
}

void KTUserImputVerifyCode::codeButtonReady()
{
    vertifyCodeButton()->setTitle(QStringLiteral("重新获取"));
    vertifyCodeButton()->setTitleColor(blue());
    vertifyCodeButton()->setEnabled(true);
}

void KTUserImputVerifyCode::textFieldDidChangeForPhone(kit::TextField* field)
{
    nextButton()->setEnabled(field->text().size() >= kCodeLength);
}

// The code is sent as typed. A good answer opens the password step for the same flow and number;
// the second function given to answer() supplies a text for one particular refusal.
void KTUserImputVerifyCode::onClickNextButton()
{
    keyboardHide();
    startLoading(flow() == Register ? QStringLiteral("正在发送") : QStringLiteral("正在校验"));
    verifyCode(m_phoneNumber, vertifyText()->text(),
               answer(
                   [this](const QJsonValue&) {
                       auto* next = KTUserImputPassword::create(flow(), m_phoneNumber);
                       if (auto* navigation = navigationController())
                           navigation->pushViewController(next, true);
                   },
                   // Too many wrong codes: how many were wrong and how many tries are left.
                   [](qint64 result, const QJsonValue& reply) {
                       // Only this result gets a text built from the reply's counts; the others
                       // are left without one from here.
                       if (result != -1021)
                           return QString();
                       const QJsonObject object = reply.toObject();
                       const qint64 errnum = kit::integerValue(object.value(QStringLiteral("errnum")));
                       const qint64 limit = kit::integerValue(object.value(QStringLiteral("limit")));
                       // The tries left are worked out here: errnum 2 with limit 5 reads as 2
                       // wrong and 3 left.
                       return kit::Strings::format("验证码错误%li次，还剩%li次", long(errnum),
                                                   long(limit - errnum));
                   }),
               transferFailure());
}

// Handles the reply itself instead of going through answer(), because each way of failing has to
// bring the code button back.
void KTUserImputVerifyCode::onClickVertifyCode()
{
    keyboardHide();
    vertifyCodeButton()->setTitle(QStringLiteral(""));
    vertifyCodeButton()->setEnabled(false);
    startLoading(QStringLiteral("正在发送"));
    requestCode(
        m_phoneNumber,
        [this](const QJsonValue& reply) {
            stopLoading();
            // A body that is not JSON counts as a failed transfer, so the button comes back.
            if (reply.isNull() || reply.isUndefined()) {
                codeButtonReady();
                showNetworkFailure();
                return;
            }
            // An empty result means the reply held no usable result code, which is told apart from
            // a refusal: the button returns without a notice.
            const auto result = KTAccount::resultOf(reply);
            if (!result) {
                codeButtonReady();
                return;
            }
            if (*result != 0) {
                // For a refusal the button comes back only when the notice is done.
                showNotice(accountSystemHttpType(*result), 1, [this] { codeButtonReady(); });
                return;
            }
            // The wait is set before the timer starts, or the first tick could find the old one
            // run out and enable the button. The title stays blank until that tick, which shows
            // 59.
            setRegisterAndForgetWaitTime(60);
            startTimer();
            storeSessionId(reply);
            showNotice(QStringLiteral("验证码发送成功"), 0);
        },
        [this](const kit::HttpError&) {
            stopLoading();
            codeButtonReady();
            showNetworkFailure();
        });
}
