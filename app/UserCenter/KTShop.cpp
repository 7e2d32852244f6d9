/*
 * Gives the shop's screens a common scale, font rule and session, and short calls for loading
 * signs and notices. Sizes are read from the main screen on each call.
 */
#include "UserCenter/KTShop.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTAnimationView.h"
#include "Common/KTViewController.h"
#include "kit/ui/Font.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Toast.h"

#include <QPointer>

namespace KTShop {

double W()
{
    return kit::Screen::mainScreen().bounds().width();
}

double H()
{
    return kit::Screen::mainScreen().bounds().height();
}

double s()
{
    return W() / 320;
}

// One point larger on screens wider than 320: 14 stays 14 at 320 and becomes 15 at 375.
QFont font(double small)
{
    return kit::Font::systemFontOfSize(s() <= 1 ? small : small + 1);
}

KTAccessNetInfo& session()
{
    return KTAccessNetInfo::shareKTAccessNetInfo();
}

// The caller must run the returned function on success and on failure alike, or the indicators
// stay on. It returns false when the screen is gone, which tells the caller not to touch it.
std::function<bool()> startLoading(QObject* screen, const QString& text)
{
    KTViewController::setStatusBarNetworkActivity(true);
    QPointer<KTAnimationView> loading = KTAnimationView::animationViewWithText(text, screen);
    loading->startAnimation();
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

}  // namespace KTShop
