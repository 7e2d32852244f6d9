#pragma once

#include "KTWebLoadingProgressState.h"

#include "kit/ui/Forward.h"
#include "kit/web/WebView.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class KTWebLoadingView;

// Follows the web screen's loads as the web view's delegate: decides each navigation,
// counts the loads a page starts and finishes, reads the document's ready state after
// each and hears the page's own word that it completed, and moves the loading bar by
// that. Owned by the screen (its QObject parent); it asks the screen for its views and
// the page it means to show, and tells it when a page starts, turns interactive, loads
// and finishes, so the screen sets its address, title, buttons and network indicator.
class KTWebLoadProgress : public QObject, public kit::WebViewDelegate {
    Q_OBJECT
public:
    class Host {
    public:
        virtual ~Host() = default;
        // The screen's root view, which shows the bar, and its web view (either may be gone).
        virtual kit::View* progressRootView() = 0;
        virtual kit::WebView* progressWebView() = 0;
        // The address the screen means to show: a page that ends elsewhere was redirected.
        virtual QUrl progressPageURL() const = 0;
        // A new top-level page: it becomes the screen's address.
        virtual void progressNewPage(const QUrl& page) = 0;
        // A load started, finished or failed: the back and forward buttons follow.
        virtual void progressLoadsChanged() = 0;
        // A load of `page` finished and the page's state has been read.
        virtual void progressLoaded(const QUrl& page) = 0;
        // The first load of a page began.
        virtual void progressStarted() = 0;
        // The document turned interactive (the page's completion listener is in).
        virtual void progressInteractive() = 0;
        // The page finished, before the bar fills; then with its title.
        virtual void progressFinished() = 0;
        virtual void progressTitled(const QString& title) = 0;
    };

    // The page completes by asking for this address from a hidden frame. An https address
    // under a name that never resolves (.invalid) reaches the navigation check like any
    // frame, with no scheme of our own to register with the engine before start-up.
    static inline const QString kCompleteRPCURL = QStringLiteral("https://webviewprogress.invalid/complete");

    KTWebLoadProgress(Host& host, QObject* parent);

    const KTWebLoadingProgressState& state() const { return m_progress; }
    KTWebLoadingView* bar() const;
    bool showsBar() const { return m_showBar; }
    void setShowsBar(bool on) { m_showBar = on; }
    // The 2-point bar, hidden left of `root`, under the web view's top inset.
    void makeBar(kit::View* root, double top, const QColor& tint);

    // The bar where the progress puts it in the root view's width (after a turn).
    void placeBar(double top);

    bool webViewShouldStartLoad(kit::WebView*, const kit::WebRequest& request,
                                kit::WebViewNavigationType type) override;
    void webViewDidStartLoad(kit::WebView*) override;
    void webViewDidFinishLoad(kit::WebView* web) override;
    void webViewDidFailLoad(kit::WebView*, const QString& error) override;

private:
    // A new top-level navigation: back to zero.
    void reset();
    // The web view started a load.
    void loadStarted();
    // A load finished or failed; `then` runs once the page's state has been read.
    void loadEnded(std::function<void()> then = {});
    // The page is complete: the bar fills and fades.
    void finish(std::function<void()> then = {});
    void increment();
    void setProgress(double progress);

    Host& m_host;
    KTWebLoadingProgressState m_progress;
    QPointer<KTWebLoadingView> m_bar;
    bool m_showBar = true;
};
