/*
 * Shows the loading view and activity indicator while a request runs, with startLoading()
 * returning the function that must be called at the answer to stop both, and shows notices and the
 * network toast.
 */
#include "Common/KTScreenFeedback.h"

#include "Common/KTAlertView.h"
#include "Common/KTAnimationView.h"
#include "Common/KTViewController.h"
#include "kit/ui/Toast.h"

#include <QPointer>

namespace KTScreenFeedback {

std::function<bool()> startLoading(QObject* screen, const QString& text)
{
    KTViewController::setStatusBarNetworkActivity(true);
    QPointer<KTAnimationView> loading = KTAnimationView::animationViewWithText(text, screen);
    loading->startAnimation();
    // The answer may come after the screen is destroyed. The weak pointers then read null, so the
    // indicator is still switched off and the caller gets false.
    QPointer<QObject> alive = screen;
    return [alive, loading] {
        KTViewController::setStatusBarNetworkActivity(false);
        if (loading)
            loading->stopAnimation();
        return !alive.isNull();
    };
}

void showNotice(QWidget* view, const QRectF& frame, const QString& text, int type, std::function<void()> then)
{
    auto* alert = new KTAlertView(frame, text, type);
    alert->show(view, std::move(then));
}

void showNetworkToast(QWidget* view)
{
    kit::Toast::show(view, QStringLiteral("网络不太顺畅哦~"));
}

}  // namespace KTScreenFeedback
