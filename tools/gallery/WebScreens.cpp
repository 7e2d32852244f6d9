// The in-app web page with its toolbar, over the web view's test double (the engine
// paints nothing offscreen): a page part loaded, so the loading bar shows.
#include "Pages.h"

#include "Common/KTNavigationController.h"
#include "Common/KTViewController.h"
#include "External/KTWebViewControl/KTWebViewController.h"

#include "kit/core/Clock.h"
#include "kit/ui/Window.h"
#include "kit/web/FakeWebView.h"

#include <QCoreApplication>

namespace gallery {

namespace {

QImage webPage(kit::VirtualClock& clock)
{
    kit::Window window;
    window.makeKeyAndVisible();
    auto* web = new KTWebViewController;
    web->setUrl(QUrl(QStringLiteral("http://help.example.test/faq")));
    auto* nav = new KTNavigationController(new KTViewController);
    window.setRootViewController(nav);
    nav->pushViewController(web, false);
    clock.advance(0.5);
    QCoreApplication::processEvents();

    auto* fake = static_cast<kit::FakeWebView*>(web->webView());
    fake->setPage(web->url(), {QStringLiteral("帮助"), QStringLiteral("interactive"), {}});
    fake->startLoad();
    fake->startLoad();
    fake->finishLoad();
    fake->settle();
    clock.advance(0.5);
    QCoreApplication::processEvents();

    QImage image = renderWindow(window, Qt::white);
    window.setRootViewController(nullptr);
    return image;
}

const PageRegistrar webScreens([] { return QList<Page>{{QStringLiteral("common-web-page"), webPage}}; });

}  // namespace

}  // namespace gallery
