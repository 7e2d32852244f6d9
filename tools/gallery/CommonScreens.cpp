// The common UI kit's overlays as the app shows them, each over a plain screen.
#include "Pages.h"

#include "Common/KTActionSheet.h"
#include "Common/KTAlertView.h"
#include "Common/KTAnimationView.h"
#include "Common/KTDatePickView.h"
#include "Common/KTDisplayAlert.h"
#include "Common/KTNetworkFailer.h"

#include "kit/core/Clock.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"

#include <QCoreApplication>

namespace gallery {

namespace {

// A window with a little content under the overlay, so the dimming shows.
void fillBackground(kit::Window& window)
{
    // Must run before an overlay is added: the bar and the text become children of the window, and
    // children added later are stacked above them.
    window.setBackgroundColor(Qt::white);
    auto* bar = new kit::View(QRectF(0, 0, window.bounds().width(), 64), &window);
    bar->setBackgroundColor(KTAlertView::themeColor());
    auto* text = new kit::Label(QRectF(15, 90, window.bounds().width() - 30, 200), &window);
    text->setNumberOfLines(0);
    text->setText(QStringLiteral("今天在地铁站连上了热点，网速比想象中快很多。大家平时都买哪种套餐？"));
}

QImage noticeBox(kit::VirtualClock& clock)
{
    kit::Window window;
    fillBackground(window);
    window.makeKeyAndVisible();
    // The notice is sized to the whole window, so the bounds are read from the window that show()
    // is then given.
    auto* notice = new KTAlertView(window.bounds(), QStringLiteral("网络连接失败,请重试！"), 0);
    // Nobody taps the notice while it is pictured, so the callback is empty.
    notice->show(&window, [] {});
    return grab(window, clock, 0.5);
}

QImage twoButtonDialog(kit::VirtualClock& clock)
{
    kit::Window window;
    fillBackground(window);
    window.makeKeyAndVisible();
    // No window is passed to this helper; the page's own window is already key and visible when it
    // runs. The null delegate means no answer is reported to the page.
    KTAlertWithMessageTwoButtonDelegateTag(QStringLiteral("您的上网时长已用完，是否购买上网套餐？"),
                                           QStringLiteral("取消"), QStringLiteral("购买"), nullptr, 1);
    return grab(window, clock, 0.5);
}

QImage actionSheet(kit::VirtualClock& clock)
{
    kit::Window window;
    fillBackground(window);
    window.makeKeyAndVisible();
    // Like the dialog helper, this one gets no window, so the page's window is made key
    // beforehand.
    KTActionSheetWithOthersButtonTitles({QStringLiteral("拍照"), QStringLiteral("从相册选择")}, nullptr);
    return grab(window, clock, 0.5);
}

QImage loadingView(kit::VirtualClock& clock)
{
    kit::Window window;
    fillBackground(window);
    window.makeKeyAndVisible();
    KTAnimationView::animationViewWithText(QStringLiteral("正在上传"), &window)->startAnimation();
    // The short step fixes how far the animation has run when the picture is taken.
    return grab(window, clock, 0.1);
}

QImage datePicker(kit::VirtualClock& clock)
{
    kit::Window window;
    fillBackground(window);
    window.makeKeyAndVisible();
    // The starting date is given as text in year-month-day order.
    auto* picker = new KTDatePickView(nullptr, QStringLiteral("1990-03-05"));
    picker->show();
    return grab(window, clock, 0.5);
}

QImage networkFailurePage(kit::VirtualClock& clock)
{
    kit::Window window;
    // The failure page is pushed on an empty root screen, so it sits in a navigation stack under a
    // bar with its title. It fills the window, so no background content is added.
    auto* nav = new kit::NavigationController(new kit::ViewController);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    auto* page = new KTNetworkFailer;
    page->setTitle(QStringLiteral("找不到网页"));
    nav->pushViewController(page, false);
    return grab(window, clock, 1);
}

// The functions share one signature, taking the clock and returning the picture, so they go into
// the list without wrappers.
const PageRegistrar commonScreens([] {
    return QList<Page>{
        {QStringLiteral("common-notice-box"), noticeBox},
        {QStringLiteral("common-two-button-dialog"), twoButtonDialog},
        {QStringLiteral("common-action-sheet"), actionSheet},
        {QStringLiteral("common-loading-view"), loadingView},
        {QStringLiteral("common-date-picker"), datePicker},
        {QStringLiteral("common-network-failure"), networkFailurePage},
    };
});

}  // namespace

}  // namespace gallery
