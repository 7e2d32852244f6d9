#include "KTWebViewController.h"

#include "Common/KTAppState.h"
#include "Common/KTStyle.h"
#include "KTActivityChrome.h"
#include "KTActivitySafari.h"
#include "KTWebLoadingView.h"
#include "KTWebPageRules.h"

#include "kit/core/Clock.h"
#include "kit/core/Localization.h"
#include "kit/core/NotificationCenter.h"
#include "kit/device/DeviceInfo.h"
#include "kit/ui/ActivitySheet.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Window.h"
#include "kit/web/WebViewFactory.h"

using namespace KTWebPageRules;

KTWebViewController::KTWebViewController(QObject* parent)
    : KTViewController(parent),
      m_toolbar(*this, isTablet() ? 20 : 40),
      m_load(new KTWebLoadProgress(*this, this))
{
    setup();
}

KTWebViewController::~KTWebViewController() = default;

void KTWebViewController::setup()
{
    m_showActionButton = true;
    m_load->setShowsBar(true);
    m_showUrlWhileLoading = true;
    setModalPresentationStyle(kit::ModalPresentationFullScreen);
}

KTWebViewController* KTWebViewController::initWithURL(const QUrl& url)
{
    auto* controller = new KTWebViewController;
    controller->m_url = cleanURL(url);
    return controller;
}

KTWebViewController* KTWebViewController::initWithURLString(const QString& urlString)
{
    return initWithURL(QUrl(urlString));
}

QUrl KTWebViewController::cleanURL(const QUrl& url)
{
    if (!url.scheme().isEmpty())
        return url;
    return QUrl(QStringLiteral("http://") + url.toString());
}

bool KTWebViewController::isTablet()
{
    return kit::DeviceInfo::idiom() == kit::DeviceInfo::Idiom::Pad;
}

void KTWebViewController::setUrl(const QUrl& url)
{
    if (url == m_url)
        return;
    // No address: nothing to show (an empty text would otherwise become "http://").
    m_url = url.isEmpty() ? QUrl() : cleanURL(url);
    if (!m_webView)
        return;
    if (m_webView->isLoading())
        m_webView->stopLoading();
    if (!m_url.isEmpty()) {
        m_requested = true;
        m_webView->loadRequest(m_url);
    }
}

void KTWebViewController::setLoadingBarTintColor(const QColor& color)
{
    if (color == m_loadingBarTintColor)
        return;
    m_loadingBarTintColor = color;
    if (loadingBarView())
        loadingBarView()->setBackgroundColor(color);
}

bool KTWebViewController::beingPresentedModally() const
{
    if (auto* nav = navigationController())
        return nav->presentingViewController() != nullptr;
    return presentingViewController() != nullptr;
}

bool KTWebViewController::onTopOfNavigationControllerStack() const
{
    auto* nav = navigationController();
    if (!nav)
        return false;
    const auto stack = nav->viewControllers();
    if (stack.isEmpty())
        return false;
    const auto index = stack.indexOf(const_cast<KTWebViewController*>(this));
    return index != 0;
}

kit::NavigationBar* KTWebViewController::navigationBar() const
{
    auto* nav = navigationController();
    return nav ? nav->navigationBar() : nullptr;
}

kit::View* KTWebViewController::toolbar() const
{
    auto* nav = navigationController();
    return nav && !isTablet() ? nav->toolbar() : nullptr;
}

// --- building the screen ---------------------------------------------------------

void KTWebViewController::loadView()
{
    auto* root = new kit::View(kit::Window::defaultFrame());
    root->setClipsToBounds(true);
    setView(root);

    m_webView = kit::WebViewFactory::create(root);
    m_webView->setFrame(root->bounds());
    m_webView->setDelegate(m_load);
    m_webView->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
    m_webView->setBackgroundColor(Qt::transparent);
    m_webView->setScalesPageToFit(true);
    m_webView->show();

    QColor tint = m_loadingBarTintColor;
    if (!tint.isValid()) {
        auto tintOf = [](QWidget* w) {
            auto* window = w ? dynamic_cast<kit::View*>(w->window()) : nullptr;
            return window && window != w ? window->tintColor() : QColor();
        };
        if (auto* nav = navigationController(); nav && nav->isViewLoaded())
            tint = tintOf(nav->view());
        if (!tint.isValid())
            tint = tintOf(root);
        if (!tint.isValid())
            tint = KTStyle::loadingGreen();
    }
    m_load->makeBar(root, m_webView->scrollView()->contentInset().top, tint);

    if (!m_navigationButtonsHidden)
        setUpNavigationButtons();
}

void KTWebViewController::viewDidLoad()
{
    KTViewController::viewDidLoad();
    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(this, kit::UIMoviePlayerControllerDidEnterFullscreenNotification,
                       [this](const kit::Notification&) { startedFull(); });
    center.addObserver(this, kit::UIMoviePlayerControllerDidExitFullscreenNotification,
                       [this](const kit::Notification&) { webFinished(); });

    installNavigationButtons();

    if (beingPresentedModally() && !onTopOfNavigationControllerStack()) {
        auto* done = new kit::BarButtonItem(kit::localized(QStringLiteral("Done"), QString(),
                                                           QStringLiteral("KTWebViewControllerLocalizable")),
                                            kit::BarButtonItem::StyleDone, this,
                                            &KTWebViewController::doneButtonTapped);
        if (isTablet())
            navigationItem()->setLeftBarButtonItem(done);
        else
            navigationItem()->setRightBarButtonItem(done);
    }
    setNavigationBar();
}

void KTWebViewController::installNavigationButtons()
{
    kit::View* row = containerViewWithNavigationButtons();
    auto* item = new kit::BarButtonItem(row);
    if (isTablet()) {
        navigationItem()->setRightBarButtonItem(item);
    } else {
        setToolbarItems({new kit::BarButtonItem(kit::BarButtonItem::SystemItemFlexibleSpace), item,
                         new kit::BarButtonItem(kit::BarButtonItem::SystemItemFlexibleSpace)});
    }
}

void KTWebViewController::setNavigationBar()
{
    navigationItem()->setLeftBarButtonItem(new kit::BarButtonItem(
        kit::Image::named(QStringLiteral("LeftNavigationBar")), kit::BarButtonItem::StylePlain, this,
        &KTWebViewController::onClickLeftButtonItem));
}

void KTWebViewController::onClickLeftButtonItem()
{
    if (auto* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void KTWebViewController::doneButtonTapped()
{
    if (auto* presenter = presentingViewController())
        presenter->dismissViewControllerAnimated(true, m_modalCompletionHandler);
    else if (auto* nav = navigationController(); nav && nav->presentingViewController())
        nav->presentingViewController()->dismissViewControllerAnimated(true, m_modalCompletionHandler);
}

void KTWebViewController::viewWillAppear(bool animated)
{
    KTViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) {
        m_hideToolbarOnClose = nav->isToolbarHidden();
        m_hideNavBarOnClose = nav->isNavigationBarHidden();
        if (isTablet()) {
            nav->setNavigationBarHidden(false, animated);
            nav->setToolbarHidden(true, animated);
        } else if (beingPresentedModally()) {
            nav->setToolbarHidden(false, false);
        } else {
            nav->setToolbarHidden(false, animated);
            nav->setNavigationBarHidden(false, animated);
        }
    }
    if (!m_url.isEmpty() && !m_requested && m_webView && m_webView->requestURL().isEmpty()) {
        m_requested = true;
        m_webView->loadRequest(m_url);
    }
}

void KTWebViewController::viewWillDisappear(bool animated)
{
    KTViewController::viewWillDisappear(animated);
    if (beingPresentedModally())
        return;
    if (auto* nav = navigationController()) {
        nav->setToolbarHidden(m_hideToolbarOnClose, animated);
        nav->setNavigationBarHidden(m_hideNavBarOnClose, animated);
    }
}

void KTWebViewController::viewDidDisappear(bool animated)
{
    KTViewController::viewDidDisappear(animated);
    setStatusBarNetworkActivity(false);
}

// --- full-screen video --------------------------------------------------------------

void KTWebViewController::startedFull()
{
    setIsFullScreen(true);
}

void KTWebViewController::webFinished()
{
    setIsFullScreen(false);
}

void KTWebViewController::setIsFullScreen(bool on)
{
    // The flag lives on the application delegate, which turns the window while it is set.
    if (KTAppState* app = KTAppState::shared())
        app->setIsFullScreen(on);
}

// --- following loads ----------------------------------------------------------------

void KTWebViewController::progressStarted()
{
    setStatusBarNetworkActivity(true);
    if (m_showUrlWhileLoading)
        setTitle(QString());
    m_toolbar.showLoading(true);
}

void KTWebViewController::progressInteractive()
{
    m_webView->evaluateScript(
        QStringLiteral("document.title"), [this](const QString& t) { setTitle(t); }, this);
    if (m_hideWebViewBoundaries)
        askPageBackgroundColor(m_webView, this, [this](const QColor& c) { view()->setBackgroundColor(c); });
    if (m_disableContextualPopupMenu)
        m_webView->evaluateScript(QStringLiteral("document.body.style.webkitTouchCallout='none';"), {});
}

void KTWebViewController::progressFinished()
{
    setStatusBarNetworkActivity(false);
    refreshButtonsState();
    m_toolbar.showLoading(false);
}

void KTWebViewController::progressTitled(const QString& title)
{
    setTitle(title);
    // Kept for a rotation, which cannot wait for the page's answers.
    askPageWidthIsDynamic(m_webView, this,
                          [this](bool dynamic) { m_rotator.setPageWidthIsDynamic(dynamic); });
}

void KTWebViewController::progressLoaded(const QUrl& page)
{
    if (!m_webView)
        return;
    m_webView->evaluateScript(
        QStringLiteral("document.title"),
        [this, page](const QString& pageTitle) {
            // Only the account server's own pages may rename themselves or end the session:
            // any other site could otherwise log the user out by its title.
            if (!isAccountServerPage(page)) {
                setTitle(pageTitle);
                return;
            }
            bool newLogin = false;
            setTitle(screenTitleForPageTitle(pageTitle, &newLogin));
            if (!newLogin)
                return;
            // The log-in runs also when the user has left the page meanwhile; a screen that
            // is gone by then has no tab bar to reset, so a bare base screen does the rest.
            QPointer<KTWebViewController> self = this;
            kit::after(&kit::Application::sharedApplication(), 2.0, [self] {
                if (self) {
                    self->loginAgain();
                } else {
                    KTViewController standIn;
                    standIn.loginAgain();
                }
            });
        },
        this);
}

// --- navigation buttons ---------------------------------------------------------------

void KTWebViewController::actionButtonTapped()
{
    // With no page there is nothing to share.
    if (m_url.isEmpty())
        return;
    auto* sheet = new kit::ActivitySheet(QVariantList{m_url}, {new KTActivitySafari, new KTActivityChrome});
    presentViewController(sheet, true);
}

void KTWebViewController::setNavigationButtonsHidden(bool hidden)
{
    if (hidden == m_navigationButtonsHidden)
        return;
    m_navigationButtonsHidden = hidden;
    if (hidden) {
        if (isTablet())
            navigationItem()->setRightBarButtonItem(nullptr);
        else if (auto* nav = navigationController())
            nav->setToolbarHidden(true, false);
        m_toolbar.releaseButtons();
        return;
    }
    setUpNavigationButtons();
    installNavigationButtons();
}

void KTWebViewController::setButtonTintColor(const QColor& color)
{
    if (color == m_buttonTintColor)
        return;
    m_buttonTintColor = color;
    m_toolbar.setThemeAttribute(KTWebViewControllerButtonTintColor, color);
    setUpNavigationButtons();
}

void KTWebViewController::setButtonBevelOpacity(double opacity)
{
    if (opacity == m_buttonBevelOpacity)
        return;
    m_buttonBevelOpacity = opacity;
    m_toolbar.setThemeAttribute(KTWebViewControllerButtonBevelOpacity, opacity);
    setUpNavigationButtons();
}

// --- page queries -------------------------------------------------------------------

kit::View* KTWebViewController::webViewContentView() const
{
    // The engine draws the page in the web view itself.
    return m_webView;
}

// --- rotation -----------------------------------------------------------------------

bool KTWebViewController::shouldAutorotate()
{
    return !m_rotator.snapshot();
}

int KTWebViewController::supportedInterfaceOrientations()
{
    return kit::InterfaceOrientationMaskAll;
}

QRectF KTWebViewController::rectForVisibleRegionOfWebViewAnimatingToOrientation(int orientation) const
{
    return m_rotator.visibleRegion(m_webView, orientation);
}

void KTWebViewController::willRotateToInterfaceOrientation(int orientation, double duration)
{
    KTViewController::willRotateToInterfaceOrientation(orientation, duration);
    m_rotator.begin(m_webView, view(), orientation);
}

void KTWebViewController::willAnimateRotationToInterfaceOrientation(int orientation, double duration)
{
    KTViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    if (m_webView)
        m_load->placeBar(m_webView->scrollView()->contentInset().top);
    m_rotator.animate(m_webView, orientation);
}

void KTWebViewController::didRotateFromInterfaceOrientation(int fromOrientation)
{
    KTViewController::didRotateFromInterfaceOrientation(fromOrientation);
    m_rotator.restore(m_webView);
}
