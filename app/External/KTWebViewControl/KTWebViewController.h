#pragma once

#include "Common/KTViewController.h"
#include "KTWebLoadingProgressState.h"
#include "KTWebLoadingView.h"
#include "KTWebPageRules.h"
#include "KTWebViewRotator.h"
#include "KTWebViewToolbar.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/web/WebView.h"

#include <QColor>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <functional>

namespace kit {
class NavigationBar;
}  // namespace kit

// The in-app web page: one page with a loading bar, back/forward/reload/share buttons in
// the toolbar (the navigation bar on a tablet) and this application's title rules for
// the account server's own pages. Created with init, given an address with setUrl and
// pushed; the first load starts when the screen comes on screen.
class KTWebViewController : public KTViewController, public kit::WebViewDelegate {
    Q_OBJECT
public:
    explicit KTWebViewController(QObject* parent = nullptr);
    ~KTWebViewController() override;
    QString className() const override { return QStringLiteral("KTWebViewController"); }

    static KTWebViewController* initWithURL(const QUrl& url);
    static KTWebViewController* initWithURLString(const QString& urlString);
    // An address without a scheme gets "http://" in front of its text.
    static QUrl cleanURL(const QUrl& url);

    // The page completes by asking for this address from a hidden frame. An https address
    // under a name that never resolves (.invalid) reaches the navigation check like any
    // frame, with no scheme of our own to register with the engine before start-up.
    static inline const QString kCompleteRPCURL = QStringLiteral("https://webviewprogress.invalid/complete");

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url);

    bool showLoadingBar() const { return m_showLoadingBar; }
    void setShowLoadingBar(bool on) { m_showLoadingBar = on; }
    bool showUrlWhileLoading() const { return m_showUrlWhileLoading; }
    void setShowUrlWhileLoading(bool on) { m_showUrlWhileLoading = on; }
    QColor loadingBarTintColor() const { return m_loadingBarTintColor; }
    void setLoadingBarTintColor(const QColor& color);
    bool navigationButtonsHidden() const { return m_navigationButtonsHidden; }
    void setNavigationButtonsHidden(bool hidden);
    bool showActionButton() const { return m_showActionButton; }
    void setShowActionButton(bool on) { m_showActionButton = on; }
    bool disableContextualPopupMenu() const { return m_disableContextualPopupMenu; }
    void setDisableContextualPopupMenu(bool on) { m_disableContextualPopupMenu = on; }
    bool hideWebViewBoundaries() const { return m_hideWebViewBoundaries; }
    void setHideWebViewBoundaries(bool on) { m_hideWebViewBoundaries = on; }
    std::function<void()> modalCompletionHandler() const { return m_modalCompletionHandler; }
    void setModalCompletionHandler(std::function<void()> handler)
    {
        m_modalCompletionHandler = std::move(handler);
    }
    QColor buttonTintColor() const { return m_buttonTintColor; }
    void setButtonTintColor(const QColor& color);
    double buttonBevelOpacity() const { return m_buttonBevelOpacity; }
    void setButtonBevelOpacity(double opacity);

    bool beingPresentedModally() const;
    bool onTopOfNavigationControllerStack() const;
    kit::NavigationBar* navigationBar() const;
    kit::View* toolbar() const;

    void setup();
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Web view delegate.
    bool webViewShouldStartLoad(kit::WebView*, const kit::WebRequest& request,
                                kit::WebViewNavigationType type) override;
    void webViewDidStartLoad(kit::WebView*) override;
    void webViewDidFinishLoad(kit::WebView*) override;
    void webViewDidFailLoad(kit::WebView*, const QString& error) override;

    // Navigation bar items and full-screen video.
    void setNavigationBar();
    void onClickLeftButtonItem();
    void doneButtonTapped();
    void startedFull();
    void webFinished();

    // Loading progress.
    void resetLoadProgress();
    void startLoadProgress();
    // A load finished or failed; `then` runs once the page's state has been read.
    void handleLoadRequestCompletion(std::function<void()> then = {});
    void incrementLoadProgress();
    void finishLoadProgress(std::function<void()> then = {});
    void setLoadingProgress(double progress);

    // Navigation buttons and sharing.
    void setUpNavigationButtons();
    kit::View* containerViewWithNavigationButtons();
    void refreshButtonsState();
    void backButtonTapped();
    void forwardButtonTapped();
    void reloadStopButtonTapped();
    void actionButtonTapped();

    // Page queries (answers arrive later).
    kit::View* webViewContentView() const;
    void webViewPageWidthIsDynamic(std::function<void(bool)> done);
    void webViewPageBackgroundColor(std::function<void(const QColor&)> done);
    // The rules that read the two answers.
    static bool pageWidthIsDynamic(const QString& viewportContent)
    {
        return KTWebPageRules::pageWidthIsDynamic(viewportContent);
    }
    static QColor pageBackgroundColor(const QString& computedColor)
    {
        return KTWebPageRules::pageBackgroundColor(computedColor);
    }

    // Rotation (only while a video plays full screen).
    bool shouldAutorotate() override;
    int supportedInterfaceOrientations() override;
    void willRotateToInterfaceOrientation(int orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;
    QRectF rectForVisibleRegionOfWebViewAnimatingToOrientation(int orientation) const;

    // The page title shown for a finished page, by this application's rules.
    static QString screenTitleForPageTitle(const QString& pageTitle, bool* asksNewLogin)
    {
        return KTWebPageRules::screenTitleForPageTitle(pageTitle, asksNewLogin);
    }
    static bool isAccountServerPage(const QUrl& page) { return KTWebPageRules::isAccountServerPage(page); }

    // Parts, for tests and the gallery.
    kit::WebView* webView() const { return m_webView; }
    KTWebLoadingView* loadingBarView() const { return m_loadingBarView; }
    const KTWebLoadingProgressState& loadingProgressState() const { return m_progress; }
    kit::Button* backButton() const { return m_toolbar.backButton(); }
    kit::Button* forwardButton() const { return m_toolbar.forwardButton(); }
    kit::Button* reloadStopButton() const { return m_toolbar.reloadStopButton(); }
    kit::Button* actionButton() const { return m_toolbar.actionButton(); }
    kit::ImageView* webViewRotationSnapshot() const { return m_rotator.snapshot(); }
    double buttonWidth() const { return m_toolbar.buttonWidth(); }
    double buttonSpacing() const { return m_toolbar.buttonSpacing(); }
    QVariantMap buttonThemeAttributes() const { return m_toolbar.themeAttributes(); }

    static inline const QString KTWebViewControllerButtonTintColor =
        QStringLiteral("KTWebViewControllerButtonFillColor");
    static inline const QString KTWebViewControllerButtonBevelOpacity =
        QStringLiteral("KTWebViewControllerButtonBevelOpacity");

private:
    static bool isTablet();
    void installNavigationButtons();
    void wireButtons();
    void applyTitleRules(const QUrl& page);
    void setIsFullScreen(bool on);

    QUrl m_url;
    bool m_showLoadingBar = true;
    bool m_showUrlWhileLoading = true;
    QColor m_loadingBarTintColor;
    bool m_navigationButtonsHidden = false;
    bool m_showActionButton = true;
    bool m_disableContextualPopupMenu = false;
    bool m_hideWebViewBoundaries = false;
    std::function<void()> m_modalCompletionHandler;
    QColor m_buttonTintColor;
    double m_buttonBevelOpacity = 0;

    QPointer<kit::WebView> m_webView;
    QPointer<KTWebLoadingView> m_loadingBarView;
    KTWebViewToolbar m_toolbar;
    bool m_hideToolbarOnClose = false;
    bool m_hideNavBarOnClose = false;
    bool m_requested = false;  // the web view was asked for a page

    KTWebLoadingProgressState m_progress;
    KTWebViewRotator m_rotator;
};
