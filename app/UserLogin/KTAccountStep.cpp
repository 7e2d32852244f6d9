/*
 * Runs the common part of a registration or password-reset step, while the subclass supplies the
 * views, the edited field and its length limit. viewDidLoad builds the content area, lets the
 * subclass fill it and then adds the tap that hides the keyboard. The flow given to the
 * constructor picks the title and the server calls for requesting and checking a code. Replies
 * come back through the closures made by answer and transferFailure, which both take the loading
 * view away before anything else happens.
 */
#include "UserLogin/KTAccountStep.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAnimationView.h"
#include "Common/KTAppState.h"
#include "Common/KTCommonResources.h"
#include "Common/KTLoginResources.h"
#include "Common/KTStyle.h"
#include "Common/KTUserAccountInterface.h"
#include "UserLogin/KTAccountCommon.h"
#include "kit/core/Value.h"
#include "kit/ui/Animation.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Color.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"

KTAccountStep::KTAccountStep(Flow flow, QObject* parent) : KTViewController(parent), m_flow(flow) {}

// The order matters: the content area must exist before addSubViews, in which the subclass puts
// its views on it. Images are loaded before any view asks for one by name.
void KTAccountStep::viewDidLoad()
{
    KTViewController::viewDidLoad();
    KTLoginResources::load();
    setTitle(m_flow == Register ? QStringLiteral("注册") : QStringLiteral("重置密码"));
    setNavigationBar();
    view()->addSubview(contentScrollView());
    addSubViews();
    addContentTap();
}

void KTAccountStep::setNavigationBar()
{
    // Loaded here as well, because the back arrow is looked up by name in the next statement.
    KTCommonResources::load();
    navigationItem()->setLeftBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, &KTAccountStep::onClickLeftButtonItem));
}

void KTAccountStep::onClickLeftButtonItem()
{
    if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void KTAccountStep::keyboardHide()
{
    // A step may return null here while it has no field; the content still scrolls back.
    if (auto* field = editedField())
        field->resignFirstResponder();
    kit::ScrollView* content = contentScrollView();
    kit::animate(0.3, [content] { content->setContentOffset(QPointF(0, 0)); });
}

// Built on first use and then reused, so callers may ask for it in any order. The QPointer turns
// null if the view is destroyed, and the next call would then build a new, empty one.
kit::ScrollView* KTAccountStep::contentScrollView()
{
    if (!m_contentScrollView) {
        const QRectF screen = kit::Screen::mainScreen().bounds();
        // The height leaves out the bars above the content, so the bottom edge meets the bottom of
        // the screen.
        m_contentScrollView =
            new kit::ScrollView(QRectF(0, 0, screen.width(), screen.height() - KTStyle::kTopBarsHeight));
        // The content is exactly as large as the view; a step with taller content has to enlarge
        // it.
        m_contentScrollView->setContentSize(m_contentScrollView->bounds().size());
        m_contentScrollView->setDelegate(this);
        m_contentScrollView->setUserInteractionEnabled(true);
        m_contentScrollView->setBackgroundColor(kit::Color::clear());
    }
    return m_contentScrollView;
}

// Asked before an edit takes effect, so field->text() is still the old text. Returning false
// leaves that text as it is.
bool KTAccountStep::shouldChangeCharactersInRange(kit::TextField* field, kit::TextRange range,
                                                  const QString& replacement)
{
    return KTAccount::acceptsEdit(field->text(), range, replacement, fieldLimit());
}

// The column gives the left edge and width, so a step chooses only the height at which the button
// sits. The button stays disabled until the step enables it.
kit::Button* KTAccountStep::stepButton(double y, const QString& title)
{
    return KTAccount::mainButton(QRectF(columnLeft(), y, columnWidth(), 40), title, 3);
}

// The icon is as tall as a 40-point field and is centred at its natural size, so images of
// different sizes line up.
kit::ImageView* KTAccountStep::fieldIcon(const QString& imageName)
{
    auto* icon = new kit::ImageView(QRectF(0, 0, 30, 40));
    icon->setImage(kit::Image::named(imageName));
    icon->setContentMode(kit::ContentMode::Center);
    return icon;
}

// The caller adds the field to a view and returns it from editedField() if keyboardHide() is to
// dismiss its keyboard.
kit::TextField* KTAccountStep::stepField(const QRectF& frame, const QString& placeholder,
                                         const QString& imageName)
{
    auto* field = new kit::TextField(frame);
    field->setFont(KTStyle::fieldFont());
    field->setBackgroundColor(kit::Color::whiteColor());
    field->setCornerRadius(3);
    field->setMasksToBounds(true);
    field->setBorderWidth(1);
    field->setBorderColor(KTStyle::lineGrey());
    field->setTintColor(KTStyle::green());
    field->setPlaceholder(placeholder);
    // Without this delegate the length veto in shouldChangeCharactersInRange would not be asked.
    field->setDelegate(this);
    field->setClearButtonMode(kit::TextField::ViewModeWhileEditing);
    field->setKeyboardType(kit::TextField::KeyboardTypeNumberPad);
    field->setLeftView(fieldIcon(imageName));
    field->setLeftViewMode(kit::TextField::ViewModeAlways);
    return field;
}

kit::Label* KTAccountStep::heading(const QString& text)
{
    auto* label = new kit::Label(QRectF(columnLeft(), 20, columnWidth(), 40));
    label->setText(text);
    label->setTextAlignment(kit::TextAlignment::Left);
    label->setFont(KTStyle::bodyFont());
    return label;
}

kit::Label* KTAccountStep::reminder(const QRectF& frame)
{
    auto* label = new kit::Label(frame);
    label->setFont(KTStyle::captionFont());
    label->setTextColor(kit::Color::gray());
    // Zero lifts the limit on lines, so the text wraps as far as the frame allows.
    label->setNumberOfLines(0);
    return label;
}

void KTAccountStep::addContentTap()
{
    auto* tap = new kit::TapGestureRecognizer(contentScrollView());
    tap->addTarget(this, &KTAccountStep::keyboardHide);
    kit::addGestureRecognizer(contentScrollView(), tap);
}

qint64 KTAccountStep::registerAndForgetWaitTime()
{
    KTAppState* app = KTAppState::shared();
    return app ? app->registerAndForgetWaitTime() : 0;
}

// Without an application delegate the value is dropped, and the getter then keeps answering 0.
void KTAccountStep::setRegisterAndForgetWaitTime(qint64 seconds)
{
    if (KTAppState* app = KTAppState::shared())
        app->setRegisterAndForgetWaitTime(seconds);
}

// The two flows use separate server calls, so a code has to be checked by verifyCode of a step
// with the same flow.
void KTAccountStep::requestCode(const QString& mobile, KTSuccess success, KTFailure failure)
{
    auto& account = KTUserAccountInterface::shareKTAppInterface();
    if (m_flow == Register)
        account.getRegisterCodeWithMobile(mobile, std::move(success), std::move(failure), this);
    else
        account.getForgetPasswordCodeWithMobile(mobile, std::move(success), std::move(failure), this);
}

void KTAccountStep::verifyCode(const QString& mobile, const QString& code, KTSuccess success,
                               KTFailure failure)
{
    auto& account = KTUserAccountInterface::shareKTAppInterface();
    if (m_flow == Register)
        account.vertifyRegisterCodeWithMobile(mobile, code, std::move(success), std::move(failure), this);
    else
        account.vertifyForgetPasswordCodeWithMobile(mobile, code, std::move(success), std::move(failure),
                                                    this);
}

// Builds the success handler for a request. `taken` must hold a function, since it is called
// without a test, whereas `refusal` may be empty. The closure keeps a plain `this`, so it may run
// only while the step is alive.
KTSuccess KTAccountStep::answer(std::function<void(const QJsonValue&)> taken,
                                std::function<QString(qint64, const QJsonValue&)> refusal)
{
    return [this, taken = std::move(taken), refusal = std::move(refusal)](const QJsonValue& reply) {
        // Comes before the early return below, so that even an unreadable reply does not leave the
        // loading view up.
        stopLoading();
        const auto result = KTAccount::resultOf(reply);
        if (!result)
            return;
        // Result 0 runs `taken` and shows nothing here. Result 5, say, asks refusal(5, reply), and
        // an empty answer falls back to accountSystemHttpType(5).
        if (*result == 0) {
            taken(reply);
            return;
        }
        const QString text = refusal ? refusal(*result, reply) : QString();
        showNotice(text.isEmpty() ? accountSystemHttpType(*result) : text, 1);
    };
}

KTFailure KTAccountStep::transferFailure()
{
    return [this](const kit::HttpError&) {
        stopLoading();
        showNetworkFailure();
    };
}

// A reply that is not an object reads as an empty one. Each call replaces the id kept before, so
// after a resend the later steps use the newest session.
void KTAccountStep::storeSessionId(const QJsonValue& reply)
{
    // Memory only, never logged; a missing one is kept empty rather than as "(null)".
    KTAccessNetInfo::shareKTAccessNetInfo().setSessionid(
        kit::textField(reply.toObject().value(QStringLiteral("sessionid"))));
}

// The step itself is the context, so `then` is dropped if the step is destroyed before the box
// closes.
void KTAccountStep::showNotice(const QString& text, int kind, std::function<void()> then)
{
    KTAccount::showNotice(contentScrollView(), contentScrollView()->frame(), text, kind, this,
                          std::move(then));
}

void KTAccountStep::startLoading(const QString& text)
{
    KTAccount::startLoading(m_loading, text, this);
}

void KTAccountStep::stopLoading()
{
    KTAccount::stopLoading(m_loading);
}

void KTAccountStep::showNetworkFailure()
{
    KTAccount::showNetworkFailure(contentScrollView());
}

// A width of 320 gives a column of 280 and a left edge of 20; a width of 375 gives 328.125 and
// 23.4375.
double KTAccountStep::columnWidth()
{
    return KTStyle::W() * 280 / 320;
}

double KTAccountStep::columnLeft()
{
    return (KTStyle::W() - columnWidth()) / 2;
}
