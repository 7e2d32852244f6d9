/*
 * Takes a phone number, has a code sent to it and opens the code step of the same flow. The next
 * button comes on by length alone; the number's format is checked on the press, before any
 * request. A number that already had a code sent from this screen skips the request and goes
 * straight to the code step. The wait set here is the one the code step's button counts down.
 */
#include "UserLogin/KTUserImputPhoneNumber.h"

#include "UserLogin/KTAccountCommon.h"
#include "UserLogin/KTUserImputVerifyCode.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"

KTUserImputPhoneNumber::KTUserImputPhoneNumber(Flow flow, QObject* parent) : KTAccountStep(flow, parent) {}

void KTUserImputPhoneNumber::viewDidLoad()
{
    KTAccountStep::viewDidLoad();
    m_recordPhoneNumber = QStringLiteral("");
}

void KTUserImputPhoneNumber::addSubViews()
{
    contentScrollView()->addSubview(phoneNumber());
    contentScrollView()->addSubview(phoneText());
    contentScrollView()->addSubview(nextButton());
}

kit::Label* KTUserImputPhoneNumber::phoneNumber()
{
    if (!m_phoneNumber)
        m_phoneNumber = heading(QStringLiteral("验证手机号"));
    return m_phoneNumber;
}

kit::ImageView* KTUserImputPhoneNumber::phoneImage()
{
    if (!m_phoneImage)
        m_phoneImage = fieldIcon(QStringLiteral("LoginAccount"));
    return m_phoneImage;
}

kit::TextField* KTUserImputPhoneNumber::phoneText()
{
    if (!m_phoneText) {
        m_phoneText = stepField(QRectF(columnLeft(), 60, columnWidth(), 40), QStringLiteral("请输入手机号"),
                                QStringLiteral("LoginAccount"));
        // stepField() has already given the field an icon; keeping that one makes phoneImage()
        // return the icon on screen instead of building a second.
        m_phoneImage = qobject_cast<kit::ImageView*>(m_phoneText->leftView());
        m_phoneText->addTarget(this, &KTUserImputPhoneNumber::textFieldDidChangeForPhone,
                               kit::ControlEventEditingChanged);
    }
    return m_phoneText;
}

kit::Button* KTUserImputPhoneNumber::nextButton()
{
    if (!m_nextButton)
        m_nextButton =
            stepButton(120, QStringLiteral("下一步"), this, &KTUserImputPhoneNumber::onClickNextButton);
    return m_nextButton;
}

void KTUserImputPhoneNumber::textFieldDidChangeForPhone(kit::TextField* field)
{
    // Compares the length only, so a full-length number of the wrong form still enables the button
    // and is turned down in onClickNextButton().
    nextButton()->setEnabled(field->text().size() >= kMobileLength);
}

void KTUserImputPhoneNumber::onClickNextButton()
{
    keyboardHide();
    const QString number = phoneText()->text();
    if (!isValidateMobile(number)) {
        // The notice may outlast the field, so the callback holds a QPointer, which turns null
        // when the field is destroyed.
        QPointer<kit::TextField> field = phoneText();
        showNotice(QStringLiteral("手机号码格式不正确!"), 2, [field] {
            if (field)
                field->becomeFirstResponder();
        });
        return;
    }
    // A code went to this number from here already: no new request, the wait goes on.
    if (number == m_recordPhoneNumber) {
        pushVerifyCode(number);
        return;
    }
    // Shared with the code step, which reads it when its button is built and lowers it by one a
    // second.
    setRegisterAndForgetWaitTime(60);
    startLoading(QStringLiteral("正在发送"));
    requestCode(number, answer([this, number](const QJsonValue& reply) {
                    storeSessionId(reply);
                    showNotice(QStringLiteral("验证码发送成功"), 0, [this, number] {
                        // Recorded only after a successful reply, so a refused or failed request
                        // leaves the next press free to ask again.
                        m_recordPhoneNumber = number;
                        pushVerifyCode(number);
                    });
                }),
                transferFailure());
}

void KTUserImputPhoneNumber::pushVerifyCode(const QString& number)
{
    // The number has to be in place before the push, as the code step writes it into its reminder
    // text when it builds its views.
    auto* next = KTUserImputVerifyCode::create(flow());
    next->setPhoneNumber(number);
    if (auto* navigation = navigationController())
        navigation->pushViewController(next, true);
}
