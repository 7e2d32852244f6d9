/*
 * Declares a screen that ties a web view to three helpers. m_load reports how a page load goes,
 * m_toolbar makes and lays out the buttons, and m_rotator puts a picture in the page's place while
 * the window turns. The load and the toolbar call back through privately inherited Host
 * interfaces, so outside code cannot use the screen as either Host. Load reports update m_url and
 * the back and forward buttons; button presses go through the toolbar to the web view that the
 * screen currently holds.
 */
#pragma once

#include "Common/KTViewController.h"
#include "KTWebLoadProgress.h"
#include "KTWebLoadingView.h"
#include "KTWebPageRules.h"
#include "KTWebViewRotator.h"
#include "KTWebViewToolbar.h"

#include "kit/ui/Button.h"
#include "kit/ui/Forward.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/web/WebView.h"

#include <QColor>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <functional>

// The in-app web page: one page with a loading bar, back/forward/reload/share buttons in
// the toolbar (the navigation bar on a tablet) and this application's title rules for
// the account server's own pages. Created with init, given an address with setUrl and
// pushed; the first load starts when the screen comes on screen.
class KTWebViewController : public KTViewController,
                            private KTWebLoadProgress::Host,
                            private KTWebViewToolbar::Host {
    Q_OBJECT
public:
    explicit KTWebViewController(QObject* parent = nullptr);
    ~KTWebViewController() override;

    static KTWebViewController* initWithURL(const QUrl& url);
    static KTWebViewController* initWithURLString(const QString& urlString);
    // An address without a scheme gets "http://" in front of its text.
    static QUrl cleanURL(const QUrl& url);

    static inline const QString kCompleteRPCURL = KTWebLoadProgress::kCompleteRPCURL;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url);

    // Reads through m_load without a null test, as do the setter below, loadingBarView and
    // loadingProgressState, so m_load has to be set before any of them is called.
    bool showLoadingBar() const { return m_load->showsBar(); }
    void setShowLoadingBar(bool on) { m_load->setShowsBar(on); }
    bool showUrlWhileLoading() const { return m_showUrlWhileLoading; }
    void setShowUrlWhileLoading(bool on) { m_showUrlWhileLoading = on; }
    QColor loadingBarTintColor() const { return m_loadingBarTintColor; }
    void setLoadingBarTintColor(const QColor& color);
    bool navigationButtonsHidden() const { return m_navigationButtonsHidden; }
    void setNavigationButtonsHidden(bool hidden);
    bool showActionButton() const { return m_showActionButton; }
    // Stores the flag and nothing else. Buttons and rows already made stay as they are until
    // setUpNavigationButtons and containerViewWithNavigationButtons read the flag again.
    void setShowActionButton(bool on) { m_showActionButton = on; }
    bool disableContextualPopupMenu() const { return m_disableContextualPopupMenu; }
    void setDisableContextualPopupMenu(bool on) { m_disableContextualPopupMenu = on; }
    bool hideWebViewBoundaries() const { return m_hideWebViewBoundaries; }
    void setHideWebViewBoundaries(bool on) { m_hideWebViewBoundaries = on; }
    // Returns a copy, which is empty until a handler is set, so test it before calling it.
    std::function<void()> modalCompletionHandler() const { return m_modalCompletionHandler; }
    void setModalCompletionHandler(std::function<void()> handler)
    {
        // The parameter is already this call's own copy, so moving it avoids a second one. Passing
        // an empty function clears the handler.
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

    // Navigation bar items and full-screen video.
    void setNavigationBar();
    void onClickLeftButtonItem();
    void doneButtonTapped();
    void startedFull();
    void webFinished();

    // Navigation buttons and sharing.
    void setUpNavigationButtons() { m_toolbar.setUpButtons(m_showActionButton); }
    // Call setUpNavigationButtons first, with the same m_showActionButton value. If the flag is
    // turned on in between, the row is made wide enough for four buttons but the share button's
    // place stays empty.
    kit::View* containerViewWithNavigationButtons() { return m_toolbar.makeRow(m_showActionButton); }
    void refreshButtonsState() { m_toolbar.refresh(); }
    // Also the toolbar's Host hook: a touch on the share button arrives here through
    // KTWebViewToolbar::share.
    void actionButtonTapped() override;

    // What the page draws in (the web view itself; the page's questions are KTWebPageRules').
    kit::View* webViewContentView() const;

    // Rotation (only while a video plays full screen).
    bool shouldAutorotate() override;
    int supportedInterfaceOrientations() override;
    void willRotateToInterfaceOrientation(int orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;
    QRectF rectForVisibleRegionOfWebViewAnimatingToOrientation(int orientation) const;

    // Parts, for tests and the gallery.
    kit::WebView* webView() const { return m_webView; }
    KTWebLoadingView* loadingBarView() const { return m_load->bar(); }
    const KTWebLoadingProgressState& loadingProgressState() const { return m_load->state(); }
    kit::Button* backButton() const { return m_toolbar.backButton(); }
    kit::Button* forwardButton() const { return m_toolbar.forwardButton(); }
    kit::Button* reloadStopButton() const { return m_toolbar.reloadStopButton(); }
    kit::Button* actionButton() const { return m_toolbar.actionButton(); }
    // Null outside a turn: the rotator's begin creates the picture and its restore deletes it, so
    // don't keep this pointer across a turn.
    kit::ImageView* webViewRotationSnapshot() const { return m_rotator.snapshot(); }
    double buttonWidth() const { return m_toolbar.buttonWidth(); }
    double buttonSpacing() const { return m_toolbar.buttonSpacing(); }
    // A copy of the theme; changing it does not reach the toolbar, whose own map changes through
    // setThemeAttribute.
    QVariantMap buttonThemeAttributes() const { return m_toolbar.themeAttributes(); }

    // The text says FillColor where the constant's name says TintColor, so code that needs this
    // key must use the constant and not spell the string from the name.
    static inline const QString KTWebViewControllerButtonTintColor =
        QStringLiteral("KTWebViewControllerButtonFillColor");
    static inline const QString KTWebViewControllerButtonBevelOpacity =
        QStringLiteral("KTWebViewControllerButtonBevelOpacity");

private:
    static bool isTablet();
    void installNavigationButtons();
    void setIsFullScreen(bool on);
    // KTWebLoadProgress::Host
    kit::View* progressRootView() override { return view(); }
    kit::WebView* progressWebView() override { return m_webView; }
    // The toolbar asks for this at each use and keeps no pointer of its own, so a replaced web
    // view needs no further wiring.
    kit::WebView* toolbarWebView() override { return m_webView; }
    QUrl progressPageURL() const override { return m_url; }
    // Makes url() follow the page that the load reports, so it can differ from the address last
    // given to setUrl.
    void progressNewPage(const QUrl& page) override { m_url = page; }
    // Brings back and forward in line with the history. The reload or stop icon is not touched
    // here; that is showLoading's work.
    void progressLoadsChanged() override { refreshButtonsState(); }
    void progressLoaded(const QUrl& page) override;
    void progressStarted() override;
    void progressInteractive() override;
    void progressFinished() override;
    void progressTitled(const QString& title) override;

    QUrl m_url;
    bool m_showUrlWhileLoading = true;
    QColor m_loadingBarTintColor;
    bool m_navigationButtonsHidden = false;
    bool m_showActionButton = true;
    bool m_disableContextualPopupMenu = false;
    bool m_hideWebViewBoundaries = false;
    std::function<void()> m_modalCompletionHandler;
    QColor m_buttonTintColor;
    double m_buttonBevelOpacity = 0;

    // Becomes null by itself when the web view is destroyed, and webView() and both Host getters
    // then return null.
    QPointer<kit::WebView> m_webView;
    KTWebViewToolbar m_toolbar;
    bool m_hideToolbarOnClose = false;
    bool m_hideNavBarOnClose = false;
    bool m_requested = false;  // the web view was asked for a page

    // Null until assigned, and a plain pointer, so unlike m_webView it does not clear itself when
    // its object is destroyed.
    KTWebLoadProgress* m_load = nullptr;
    // Its steps depend on their order: begin, animate, restore. Without the picture that begin
    // makes, the other two return at once.
    KTWebViewRotator m_rotator;
};
