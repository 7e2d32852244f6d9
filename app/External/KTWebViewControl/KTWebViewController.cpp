#include "KTWebViewController.h"

#include "AppDelegate.h"

#include "KTActivityChrome.h"
#include "KTActivitySafari.h"
#include "KTWebLoadingView.h"
#include "UIImage+KTWebViewControllerIcons.h"

#include "kit/core/Clock.h"
#include "kit/core/Localization.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Settings.h"
#include "kit/core/Value.h"
#include "kit/device/DeviceInfo.h"
#include "kit/ui/ActivitySheet.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Window.h"
#include "kit/web/WebViewFactory.h"

#include <QPainter>

using namespace KTWebViewControllerIcons;

namespace {

const QString kLoadListenerScript = QStringLiteral(
    "window.addEventListener('load',function() { var iframe = document.createElement('iframe');"
    "iframe.style.display = 'none';iframe.src = '%1';document.body.appendChild(iframe);}, false);");
const QString kViewportScript = QStringLiteral(
    "(function() {var metaTags = document.getElementsByTagName('meta');for (i=0; i<metaTags.length; i++) "
    "{if (metaTags[i].name=='viewport') {return metaTags[i].getAttribute('content');}}})()");
const QString kBackgroundScript =
    QStringLiteral("window.getComputedStyle(document.body,null).getPropertyValue('background-color');");

bool isLandscape(int orientation)
{
    return orientation == kit::InterfaceOrientationLandscapeLeft ||
           orientation == kit::InterfaceOrientationLandscapeRight;
}

}  // namespace

KTWebViewController::KTWebViewController(QObject* parent) : KTViewController(parent)
{
    setup();
}

KTWebViewController::~KTWebViewController()
{
    // Buttons built before the view (a theme set early) have no parent widget yet.
    for (auto* b :
         {m_backButton.data(), m_forwardButton.data(), m_reloadStopButton.data(), m_actionButton.data()})
        if (b && !b->parentWidget())
            delete b;
}

void KTWebViewController::setup()
{
    m_showActionButton = true;
    m_buttonSpacing = isTablet() ? 20 : 40;
    m_buttonWidth = 31;
    m_showLoadingBar = true;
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
    if (m_loadingBarView)
        m_loadingBarView->setBackgroundColor(color);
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
    m_webView->setDelegate(this);
    m_webView->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
    m_webView->setBackgroundColor(Qt::transparent);
    m_webView->setScalesPageToFit(true);
    m_webView->show();

    m_loadingBarView = new KTWebLoadingView(QRectF(
        -root->bounds().width(), m_webView->scrollView()->contentInset().top, root->bounds().width(), 2));
    m_loadingBarView->setAutoresizingMask(kit::View::FlexibleWidth);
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
            tint = QColor(112, 179, 107);
    }
    m_loadingBarView->setBackgroundColor(tint);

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
    wireButtons();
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

void KTWebViewController::wireButtons()
{
    if (m_backButton)
        m_backButton->addTarget(this, &KTWebViewController::backButtonTapped, kit::ControlEventTouchUpInside);
    if (m_forwardButton)
        m_forwardButton->addTarget(this, &KTWebViewController::forwardButtonTapped,
                                   kit::ControlEventTouchUpInside);
    if (m_reloadStopButton)
        m_reloadStopButton->addTarget(this, &KTWebViewController::reloadStopButtonTapped,
                                      kit::ControlEventTouchUpInside);
    if (m_actionButton)
        m_actionButton->addTarget(this, &KTWebViewController::actionButtonTapped,
                                  kit::ControlEventTouchUpInside);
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
    if (auto* delegate = AppDelegate::sharedDelegate())
        delegate->setIsFullScreen(on);
}

// --- deciding on requests and following loads ----------------------------------------

bool KTWebViewController::webViewShouldStartLoad(kit::WebView*, const kit::WebRequest& request,
                                                 kit::WebViewNavigationType type)
{
    const QUrl& u = request.url;
    if (u.toString() == kCompleteRPCURL) {
        finishLoadProgress();
        return false;
    }
    const bool fragmentJump = u.hasFragment() && m_webView &&
                              u.toString(QUrl::RemoveFragment) == m_webView->requestURL().toString();
    const bool topLevel = request.mainDocumentURL == u;
    const bool webScheme = kit::WebView::isWebScheme(u);
    if (!fragmentJump && webScheme && topLevel && type != kit::WebViewNavigationTypeBackForward) {
        m_url = u;
        resetLoadProgress();
    }
    return true;
}

void KTWebViewController::webViewDidStartLoad(kit::WebView*)
{
    m_progress.loadStarted();
    startLoadProgress();
    refreshButtonsState();
}

void KTWebViewController::webViewDidFinishLoad(kit::WebView* web)
{
    const QUrl page = web->requestURL();
    QPointer<KTWebViewController> self = this;
    handleLoadRequestCompletion([self, page] {
        if (self)
            self->applyTitleRules(page);
    });
    refreshButtonsState();
}

void KTWebViewController::webViewDidFailLoad(kit::WebView*, const QString&)
{
    handleLoadRequestCompletion();
    refreshButtonsState();
}

bool KTWebViewController::isAccountServerPage(const QUrl& page)
{
    const QString accountHost =
        QUrl(kit::Settings::value(QStringLiteral("kKTAppPassportQuorin"))).host(QUrl::FullyDecoded).toLower();
    return !accountHost.isEmpty() && page.host(QUrl::FullyDecoded).toLower() == accountHost &&
           kit::WebView::isWebScheme(page);
}

QString KTWebViewController::screenTitleForPageTitle(const QString& pageTitle, bool* asksNewLogin)
{
    if (asksNewLogin)
        *asksNewLogin = false;
    if (pageTitle.contains(QStringLiteral("修改密码 - Olvano用户中心")))
        return QStringLiteral("修改密码");
    if (pageTitle.contains(QStringLiteral("提示信息 - Olvano用户中心"))) {
        if (asksNewLogin)
            *asksNewLogin = true;
        return QStringLiteral("提示信息");
    }
    if (pageTitle.contains(QStringLiteral("请求出错 - QUORIN")))
        return QStringLiteral("请求出错");
    return pageTitle;
}

void KTWebViewController::applyTitleRules(const QUrl& page)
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

// --- loading progress ---------------------------------------------------------------

void KTWebViewController::resetLoadProgress()
{
    m_progress.reset();
    setLoadingProgress(0);
}

void KTWebViewController::startLoadProgress()
{
    if (!m_progress.startMovesBar())
        return;
    const double width = view()->bounds().width();
    if (m_loadingBarView) {
        kit::Animation::cancel(m_loadingBarView);
        m_loadingBarView->setFrame(QRectF(-width, m_webView->scrollView()->contentInset().top, width,
                                          m_loadingBarView->frame().height()));
        m_loadingBarView->setAlpha(1);
        if (m_showLoadingBar) {
            view()->addSubview(m_loadingBarView);
            m_loadingBarView->show();
            m_loadingBarView->raise();
        }
    }
    setLoadingProgress(KTWebLoadingProgressState::kStartProgress);
    setStatusBarNetworkActivity(true);
    if (m_showUrlWhileLoading)
        setTitle(QString());
    if (m_reloadStopButton)
        m_reloadStopButton->setImage(m_stopIcon);
}

void KTWebViewController::incrementLoadProgress()
{
    setLoadingProgress(m_progress.incrementedProgress());
}

void KTWebViewController::handleLoadRequestCompletion(std::function<void()> then)
{
    m_progress.loadEnded();
    incrementLoadProgress();
    if (!m_webView) {
        if (then)
            then();
        return;
    }
    m_webView->evaluateScript(
        QStringLiteral("document.readyState"),
        [this, then = std::move(then)](const QString& readyState) mutable {
            if (readyState == QLatin1String("interactive")) {
                m_progress.interactive = true;
                m_webView->evaluateScript(kLoadListenerScript.arg(kCompleteRPCURL), {});
                m_webView->evaluateScript(
                    QStringLiteral("document.title"), [this](const QString& t) { setTitle(t); }, this);
                if (m_hideWebViewBoundaries)
                    webViewPageBackgroundColor([this](const QColor& c) { view()->setBackgroundColor(c); });
                if (m_disableContextualPopupMenu)
                    m_webView->evaluateScript(
                        QStringLiteral("document.body.style.webkitTouchCallout='none';"), {});
            }
            const bool notRedirected = !m_url.isEmpty() && m_url == m_webView->requestURL();
            if (readyState == QLatin1String("complete") && notRedirected) {
                finishLoadProgress(std::move(then));
                return;
            }
            if (then) {
                // After the answers asked for above, as the page's steps run in order.
                m_webView->evaluateScript(
                    QStringLiteral("document.readyState"),
                    [then = std::move(then)](const QString&) { then(); }, this);
            }
        },
        this);
}

void KTWebViewController::finishLoadProgress(std::function<void()> then)
{
    setStatusBarNetworkActivity(false);
    refreshButtonsState();
    setLoadingProgress(1.0);
    if (m_reloadStopButton)
        m_reloadStopButton->setImage(m_reloadIcon);
    if (!m_webView)
        return;
    m_webView->evaluateScript(
        QStringLiteral("document.title"),
        [this, then = std::move(then)](const QString& t) {
            setTitle(t);
            // Kept for a rotation, which cannot wait for the page's answers.
            webViewPageWidthIsDynamic([this](bool dynamic) { m_rotationDynamic = dynamic; });
            if (then)
                then();
        },
        this);
}

void KTWebViewController::setLoadingProgress(double progress)
{
    if (!m_progress.setLoadingProgress(progress))
        return;
    if (!m_showLoadingBar || !m_loadingBarView)
        return;
    QPointer<KTWebLoadingView> bar = m_loadingBarView;
    QRectF target = bar->frame();
    target.moveLeft(-target.width() + view()->bounds().width() * progress);
    kit::animate(
        0.2, [bar, target] { bar->setFrame(target); },
        [bar, progress](bool) {
            if (bar && progress >= KTWebLoadingProgressState::kCompleteThreshold)
                kit::animate(0.2, [bar] { bar->setAlpha(0); });
        },
        0, kit::AnimationOptionCurveEaseOut);
}

// --- navigation buttons ---------------------------------------------------------------

void KTWebViewController::setUpNavigationButtons()
{
    auto make = [](QPointer<kit::Button>& button) {
        if (button)
            return;
        button = kit::Button::buttonWithType(kit::Button::System);
        button->setFrame(QRectF(0, 0, 31, 31));
        button->setShowsTouchWhenHighlighted(true);
    };
    make(m_backButton);
    make(m_forwardButton);
    make(m_reloadStopButton);
    m_backButton->setImage(KTWebViewControllerIcon_backButtonWithAttributes(m_buttonThemeAttributes));
    m_forwardButton->setImage(KTWebViewControllerIcon_forwardButtonWithAttributes(m_buttonThemeAttributes));
    m_reloadIcon = KTWebViewControllerIcon_refreshButtonWithAttributes(m_buttonThemeAttributes);
    m_stopIcon = KTWebViewControllerIcon_stopButtonWithAttributes(m_buttonThemeAttributes);
    m_reloadStopButton->setImage(m_reloadIcon);
    if (m_showActionButton) {
        make(m_actionButton);
        m_actionButton->setImage(KTWebViewControllerIcon_actionButtonWithAttributes(m_buttonThemeAttributes));
    }
}

kit::View* KTWebViewController::containerViewWithNavigationButtons()
{
    const double w = m_buttonWidth;
    const double s = m_buttonSpacing;
    const double width = m_showActionButton ? 4 * w + 3 * s : 3 * w + 2 * s;
    auto* row = new kit::View(QRectF(0, 0, width, w));
    row->setBackgroundColor(Qt::transparent);
    const QList<QPointer<kit::Button>> buttons{m_backButton, m_forwardButton, m_reloadStopButton,
                                               m_showActionButton ? m_actionButton : QPointer<kit::Button>()};
    for (int i = 0; i < buttons.size(); ++i) {
        if (!buttons[i])
            continue;
        row->addSubview(buttons[i]);
        buttons[i]->setFrame(QRectF(QPointF(i * (w + s), 0), buttons[i]->frame().size()));
        buttons[i]->show();
    }
    return row;
}

void KTWebViewController::refreshButtonsState()
{
    if (!m_webView)
        return;
    if (m_backButton)
        m_backButton->setEnabled(m_webView->canGoBack());
    if (m_forwardButton)
        m_forwardButton->setEnabled(m_webView->canGoForward());
}

void KTWebViewController::backButtonTapped()
{
    m_webView->goBack();
    refreshButtonsState();
}

void KTWebViewController::forwardButtonTapped()
{
    m_webView->goForward();
    refreshButtonsState();
}

void KTWebViewController::reloadStopButtonTapped()
{
    if (m_webView->isLoading())
        m_webView->stopLoading();
    else
        m_webView->reload();
    refreshButtonsState();
}

void KTWebViewController::actionButtonTapped()
{
    // With no page there is nothing to share.
    if (m_url.isEmpty())
        return;
    auto* sheet = new kit::ActivitySheet(QVariantList{m_url}, {new KTActivitySafari, new KTActivityChrome});
    presentViewController(sheet, true);
}

void KTWebViewController::releaseButtons()
{
    for (auto* b :
         {m_backButton.data(), m_forwardButton.data(), m_reloadStopButton.data(), m_actionButton.data()})
        delete b;
    m_reloadIcon = kit::Image();
    m_stopIcon = kit::Image();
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
        releaseButtons();
        return;
    }
    setUpNavigationButtons();
    installNavigationButtons();
    wireButtons();
}

void KTWebViewController::setButtonTintColor(const QColor& color)
{
    if (color == m_buttonTintColor)
        return;
    m_buttonTintColor = color;
    m_buttonThemeAttributes.insert(KTWebViewControllerButtonTintColor, color);
    setUpNavigationButtons();
}

void KTWebViewController::setButtonBevelOpacity(double opacity)
{
    if (opacity == m_buttonBevelOpacity)
        return;
    m_buttonBevelOpacity = opacity;
    m_buttonThemeAttributes.insert(KTWebViewControllerButtonBevelOpacity, opacity);
    setUpNavigationButtons();
}

// --- page queries -------------------------------------------------------------------

kit::View* KTWebViewController::webViewContentView() const
{
    // The engine draws the page in the web view itself.
    return m_webView;
}

bool KTWebViewController::pageWidthIsDynamic(const QString& viewportContent)
{
    if (viewportContent.isEmpty())
        return false;
    const QString v = QString(viewportContent).remove(QLatin1Char(' ')).toLower();
    for (const char* marker :
         {"maximum-scale=1", "user-scalable=no", "width=device-width", "initial-scale=1"})
        if (v.contains(QLatin1String(marker)))
            return true;
    return false;
}

QColor KTWebViewController::pageBackgroundColor(const QString& computedColor)
{
    if (computedColor.isEmpty() || !computedColor.contains(QLatin1String("rgb")))
        return Qt::white;
    QString v = computedColor;
    for (const char* junk : {"rgba", "rgb", "(", ")", " "})
        v.remove(QLatin1String(junk));
    const QStringList parts = v.split(QLatin1Char(','));
    if (parts.size() < 3 || (parts.size() > 3 && kit::intValue(parts[3]) == 0))
        return Qt::white;
    auto channel = [](const QString& text) { return qBound(0, kit::intValue(text), 255); };
    return QColor(channel(parts[0]), channel(parts[1]), channel(parts[2]));
}

void KTWebViewController::webViewPageWidthIsDynamic(std::function<void(bool)> done)
{
    m_webView->evaluateScript(
        kViewportScript, [done = std::move(done)](const QString& v) { done(pageWidthIsDynamic(v)); }, this);
}

void KTWebViewController::webViewPageBackgroundColor(std::function<void(const QColor&)> done)
{
    m_webView->evaluateScript(
        kBackgroundScript, [done = std::move(done)](const QString& v) { done(pageBackgroundColor(v)); },
        this);
}

// --- rotation -----------------------------------------------------------------------

bool KTWebViewController::shouldAutorotate()
{
    return !m_webViewRotationSnapshot;
}

int KTWebViewController::supportedInterfaceOrientations()
{
    return kit::InterfaceOrientationMaskAll;
}

QRectF KTWebViewController::rectForVisibleRegionOfWebViewAnimatingToOrientation(int orientation) const
{
    auto* sv = m_webView->scrollView();
    return KTWebViewRotation::rectForVisibleRegion(isLandscape(orientation), m_rotationDynamic,
                                                   sv->contentOffset(), m_webView->bounds().size(),
                                                   sv->contentSize().height(), sv->contentInset().top);
}

void KTWebViewController::willRotateToInterfaceOrientation(int orientation, double duration)
{
    KTViewController::willRotateToInterfaceOrientation(orientation, duration);
    setUpWebViewForRotationToOrientation(orientation, duration);
}

void KTWebViewController::setUpWebViewForRotationToOrientation(int orientation, double)
{
    if (!m_webView)
        return;
    delete m_webViewRotationSnapshot.data();
    auto* sv = m_webView->scrollView();
    m_webViewState = {m_webView->frame().size(), sv->contentSize(),        sv->contentOffset(),
                      sv->zoomScale(),           sv->minimumZoomScale(),   sv->maximumZoomScale(),
                      sv->contentInset().top,    sv->contentInset().bottom};
    const bool landscape = isLandscape(orientation);
    m_rotationRegion = rectForVisibleRegionOfWebViewAnimatingToOrientation(orientation);
    const auto start =
        KTWebViewRotation::snapshotStart(landscape, m_rotationDynamic, m_webViewState, m_rotationRegion);

    const QImage page = m_webView->snapshot();
    QImage picture(m_rotationRegion.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    picture.fill(view()->backgroundColor().isValid() ? view()->backgroundColor() : QColor(Qt::white));
    {
        QPainter p(&picture);
        p.drawImage(QPointF(0, 0), page, m_rotationRegion.translated(-m_webViewState.contentOffset));
    }
    auto* snapshot = new kit::ImageView(kit::Image(picture));
    snapshot->setFrame(start.frame);
    switch (start.contentMode) {
        case KTWebViewRotation::ContentModeTop:
            snapshot->setContentMode(kit::ContentMode::Top);
            break;
        case KTWebViewRotation::ContentModeTopLeft:
            snapshot->setContentMode(kit::ContentMode::TopLeft);
            break;
        case KTWebViewRotation::ContentModeBottomLeft:
            snapshot->setContentMode(kit::ContentMode::BottomLeft);
            break;
        case KTWebViewRotation::ContentModeAspectFill:
            snapshot->setContentMode(kit::ContentMode::ScaleAspectFill);
            break;
    }
    if (start.pageBackground)
        snapshot->setBackgroundColor(view()->backgroundColor());
    view()->addSubview(snapshot);
    snapshot->show();
    m_webViewRotationSnapshot = snapshot;
    sv->setZoomScale((sv->minimumZoomScale() + sv->maximumZoomScale()) / 2, true);
    m_webView->hide();
}

void KTWebViewController::willAnimateRotationToInterfaceOrientation(int orientation, double duration)
{
    KTViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    if (m_loadingBarView && m_webView) {
        QRectF f = m_loadingBarView->frame();
        f.moveTo(view()->bounds().width() * m_progress.loadingProgress - f.width(),
                 m_webView->scrollView()->contentInset().top);
        m_loadingBarView->setFrame(f);
    }
    animateWebViewRotationToOrientation(orientation, duration);
}

void KTWebViewController::animateWebViewRotationToOrientation(int orientation, double)
{
    if (!m_webViewRotationSnapshot || !m_webView)
        return;
    auto* sv = m_webView->scrollView();
    const QSizeF image = m_webViewRotationSnapshot->image().size();
    m_webViewRotationSnapshot->setFrame(KTWebViewRotation::snapshotDuringRotation(
        isLandscape(orientation), m_rotationDynamic, m_webViewState, m_rotationRegion, image,
        m_webView->bounds().size(), sv->contentInset().top, sv->contentInset().bottom));
}

void KTWebViewController::didRotateFromInterfaceOrientation(int fromOrientation)
{
    KTViewController::didRotateFromInterfaceOrientation(fromOrientation);
    restoreWebViewFromRotationFromOrientation(fromOrientation);
}

void KTWebViewController::restoreWebViewFromRotationFromOrientation(int)
{
    if (!m_webViewRotationSnapshot || !m_webView)
        return;
    auto* sv = m_webView->scrollView();
    double maximum = sv->maximumZoomScale();
    const double zoom = KTWebViewRotation::restoredZoom(m_webViewState, sv->minimumZoomScale(), &maximum);
    sv->setMaximumZoomScale(maximum);
    sv->setZoomScale(zoom, true);
    // The engine zooms at once: nothing to wait for.
    animationDidStop();
}

void KTWebViewController::animationDidStop()
{
    m_webView->show();
    auto* sv = m_webView->scrollView();
    KTWebViewRotation::After now;
    now.frameSize = m_webView->frame().size();
    now.boundsHeight = m_webView->bounds().height();
    now.contentSize = sv->contentSize();
    now.topInset = sv->contentInset().top;
    now.leftInset = sv->contentInset().left;
    now.bottomInset = sv->contentInset().bottom;
    now.snapshotHeight = m_webViewRotationSnapshot ? m_webViewRotationSnapshot->frame().height() : 0;
    const bool landscape = isLandscape(kit::Application::sharedApplication().statusBarOrientation());
    sv->setContentOffset(KTWebViewRotation::restoredOffset(landscape, m_rotationDynamic, m_webViewState, now),
                         false);
    delete m_webViewRotationSnapshot.data();
}
