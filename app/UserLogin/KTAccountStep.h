#pragma once

#include "Common/KTServerClient.h"
#include "Common/KTViewController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Forward.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"

#include <QPointer>
#include <functional>

class KTAnimationView;

// What the phone-number, SMS-code and password steps of registration and password reset
// share: the flow they belong to (its title), the content area under the navigation bar
// with its tap that hides the keyboard, the back item, and their feedback.
class KTAccountStep : public KTViewController, public kit::TextFieldDelegate, public kit::ScrollViewDelegate {
    Q_OBJECT
public:
    enum Flow { Register, Forget };

    explicit KTAccountStep(Flow flow, QObject* parent = nullptr);
    Flow flow() const { return m_flow; }

    void viewDidLoad() override;
    void setNavigationBar();
    void onClickLeftButtonItem();
    // The field gives up the keyboard; the content scrolls back to the top.
    void keyboardHide();

    kit::ScrollView* contentScrollView();

    // The step's own views, built by viewDidLoad and put on the content area, under whose
    // tap that hides the keyboard.
    virtual void addSubViews() = 0;

    // The length veto of the step's field: deletions always, insertions up to fieldLimit().
    bool shouldChangeCharactersInRange(kit::TextField* field, kit::TextRange range,
                                       const QString& replacement) override;

protected:
    // The field whose keyboard keyboardHide() dismisses, and its length limit.
    virtual kit::TextField* editedField() = 0;
    virtual int fieldLimit() const = 0;

    // The step's main button ("下一步", "完成") at `y` in the column, disabled at first.
    template <class T>
    kit::Button* stepButton(double y, const QString& title, T* target, void (T::*action)())
    {
        kit::Button* button = stepButton(y, title);
        button->addTarget(target, action, kit::ControlEventTouchUpInside);
        return button;
    }
    kit::Button* stepButton(double y, const QString& title);

    // A field of the steps' look (phone and code): rounded, light grey border, green cursor.
    kit::TextField* stepField(const QRectF& frame, const QString& placeholder, const QString& imageName);
    kit::ImageView* fieldIcon(const QString& imageName);
    kit::Label* heading(const QString& text);
    // Small grey lines under a step's field or button, as many as the text takes.
    static kit::Label* reminder(const QRectF& frame);

    // The seconds left before a new SMS code may be asked for. The application delegate keeps
    // them for both flows, so they outlive the code screens; without one the wait is over.
    static qint64 registerAndForgetWaitTime();
    static void setRegisterAndForgetWaitTime(qint64 seconds);

    // The flow's code request (phone-number step and resend) and code check.
    void requestCode(const QString& mobile, KTSuccess success, KTFailure failure);
    void verifyCode(const QString& mobile, const QString& code, KTSuccess success, KTFailure failure);

    // A step request's answer: the loading view goes; an answer whose "Result" cannot be
    // read ends there; a refusal shows `refusal`'s text for its code, or where that gives
    // none the account server's; a success runs `taken`.
    KTSuccess answer(std::function<void(const QJsonValue&)> taken,
                     std::function<QString(qint64, const QJsonValue&)> refusal = {});
    // A step request's failed transfer: the loading view goes and the toast shows.
    KTFailure transferFailure();

    // Keeps the SMS-code session of a successful code request for the later steps.
    static void storeSessionId(const QJsonValue& reply);

    void showNotice(const QString& text, int kind, std::function<void()> then = {});
    void startLoading(const QString& text);
    void stopLoading();
    void showNetworkFailure();

    // C = W × 280 / 320 and L = (W − C) / 2: the column of every step.
    static double columnWidth();
    static double columnLeft();

private:
    // The tap anywhere on the content that hides the keyboard (added last).
    void addContentTap();

    Flow m_flow;
    QPointer<kit::ScrollView> m_contentScrollView;
    QPointer<KTAnimationView> m_loading;
};
