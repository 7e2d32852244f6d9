/*
 * Helpers for the account screens that keep no state of their own: the loading view lives in a
 * QPointer which each caller passes in. resultOf reads a reply's status, and storeSessionFields
 * moves its values into the session and reports a sign-in. startLoading and stopLoading form a
 * pair and must be given the same holder.
 */
#include "UserLogin/KTAccountCommon.h"

#include "Common/KTAccountSwitch.h"
#include "Common/KTAlertView.h"
#include "Common/KTAnimationView.h"
#include "Common/KTLoginResources.h"
#include "Common/KTReply.h"
#include "Common/KTSessionFields.h"
#include "Common/KTStyle.h"
#include "Common/KTViewController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Toast.h"

#include <QJsonObject>

namespace KTAccount {

std::optional<qint64> resultOf(const QJsonValue& reply)
{
    return KTReply::result(reply, KTReply::Reading::NumberOnly).code();
}

void storeSessionFields(const QJsonValue& reply, const QStringList& keys)
{
    // Read before the store, which may overwrite the user id that signedIn needs as the old one.
    const QString before = KTAccountSwitch::currentUser();
    KTSessionFields::store(KTSessionFields::read(reply, keys));
    if (keys.contains(QStringLiteral("uuid")))
        KTAccountSwitch::signedIn(before);
}

bool acceptsEdit(const QString& current, kit::TextRange range, const QString& replacement, int limit)
{
    // This also lets a text already over the limit be shortened.
    if (replacement.isEmpty())
        return true;
    // With limit 11 and 11 characters present, replacing 3 by 4 gives 11 - 3 + 4 = 12 and is
    // refused, while 3 by 3 passes.
    return current.size() - range.length + replacement.size() <= limit;
}

kit::Button* mainButton(const QRectF& frame, const QString& title, double cornerRadius)
{
    KTLoginResources::load();
    auto* button = new kit::Button(frame);
    button->setTitle(title);
    button->setTitleColor(kit::Color::whiteColor());
    button->titleLabel()->setFont(KTStyle::titleFont());
    button->setCornerRadius(cornerRadius);
    // Clips the background image to the rounded corners.
    button->setMasksToBounds(true);
    button->setBackgroundImage(kit::Image::named(QStringLiteral("NavigationBarBG")).stretchableImage(0, 0));
    button->setEnabled(false);
    return button;
}

void showNotice(QWidget* parent, const QRectF& frame, const QString& text, int kind, QObject* context,
                std::function<void()> then)
{
    auto* box = new KTAlertView(frame, text, kind);
    QPointer<QObject> guard(context);
    // The screen may be gone when the box closes, so the guard is tested then; an empty `then` is
    // skipped because calling it would throw.
    box->show(parent, [guard, then = std::move(then)] {
        if (guard && then)
            then();
    });
}

void startLoading(QPointer<KTAnimationView>& holder, const QString& text, QObject* owner)
{
    // Ends a view still held before the holder is overwritten. It has to come first, as it also
    // turns the indicator off.
    stopLoading(holder);
    KTViewController::setStatusBarNetworkActivity(true);
    holder = KTAnimationView::animationViewWithText(text, owner);
    holder->startAnimation();
}

void stopLoading(QPointer<KTAnimationView>& holder)
{
    KTViewController::setStatusBarNetworkActivity(false);
    if (holder)
        holder->stopAnimation();
    // The view may outlive stopAnimation, so the holder is emptied here and a repeated stop skips
    // it.
    holder.clear();
}

void showNetworkFailure(QWidget* view)
{
    kit::Toast::show(view, kNetworkFailureText);
}

}  // namespace KTAccount
