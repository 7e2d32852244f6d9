#pragma once

#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QUrl>
#include <functional>

// The platform's web view, as an interface: screens talk to this, the factory decides
// whether a real engine (kit/webengine) or the test double stands behind it. Everything
// runs on the GUI thread; script answers arrive later, never inside evaluateScript.
namespace kit {

class WebView;

// The platform's navigation types, with its values.
enum WebViewNavigationType {
    WebViewNavigationTypeLinkClicked = 0,
    WebViewNavigationTypeFormSubmitted = 1,
    WebViewNavigationTypeBackForward = 2,
    WebViewNavigationTypeReload = 3,
    WebViewNavigationTypeFormResubmitted = 4,
    WebViewNavigationTypeOther = 5,
};

// What a navigation asks to load: the address and the address of the top-level
// document it belongs to (equal for a top-level navigation, the page's for a frame).
struct WebRequest {
    QUrl url;
    QUrl mainDocumentURL;
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Every navigation, frames included; false refuses it.
    virtual bool webViewShouldStartLoad(WebView*, const WebRequest&, WebViewNavigationType) { return true; }
    virtual void webViewDidStartLoad(WebView*) {}
    virtual void webViewDidFinishLoad(WebView*) {}
    virtual void webViewDidFailLoad(WebView*, const QString& /*error*/) {}
};

// The web view's scroll view as the platform shows it. An engine keeps the page's own
// scrolling; this facade holds what the screens set and read, and the engine applies
// zoom and offset to the page and reports the page's scroll position and size back.
class WebScrollView : public QObject {
    Q_OBJECT
public:
    explicit WebScrollView(QObject* parent = nullptr) : QObject(parent) {}

    EdgeInsets contentInset() const { return m_inset; }
    void setContentInset(const EdgeInsets& inset) { m_inset = inset; }
    QSizeF contentSize() const { return m_contentSize; }
    QPointF contentOffset() const { return m_offset; }
    void setContentOffset(const QPointF& offset, bool animated = false);

    double zoomScale() const { return m_zoom; }
    void setZoomScale(double scale, bool animated = false);
    double minimumZoomScale() const { return m_minZoom; }
    void setMinimumZoomScale(double s) { m_minZoom = s; }
    double maximumZoomScale() const { return m_maxZoom; }
    void setMaximumZoomScale(double s) { m_maxZoom = s; }

    bool bounces() const { return m_bounces; }
    void setBounces(bool on) { m_bounces = on; }
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool on) { m_scrollsToTop = on; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on);

    // Engine side: what the page reports, without echoing it back as a request.
    void pageDidScroll(const QPointF& offset, const QSizeF& contentSize);

signals:
    // A screen asked for a new offset, zoom or scrolling state.
    void contentOffsetRequested(const QPointF& offset);
    void zoomScaleRequested(double scale);
    void scrollEnabledChanged(bool enabled);

private:
    EdgeInsets m_inset;
    QSizeF m_contentSize;
    QPointF m_offset;
    double m_zoom = 1;
    double m_minZoom = 1;
    double m_maxZoom = 1;
    bool m_bounces = true;
    bool m_scrollsToTop = true;
    bool m_scrollEnabled = true;
};

class WebView : public View {
    Q_OBJECT
public:
    explicit WebView(QWidget* parent = nullptr);
    ~WebView() override;

    WebViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(WebViewDelegate* delegate) { m_delegate.set(delegate); }

    // Only http and https pages load; other addresses are refused (after the delegate
    // has seen them, so a page's private signalling address still reaches it).
    virtual void loadRequest(const QUrl& url) = 0;
    virtual void loadHTMLString(const QString& html, const QUrl& baseURL) = 0;
    virtual void stopLoading() = 0;
    virtual void reload() = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual bool isLoading() const = 0;
    // The address of the current top-level document; empty before the first load.
    virtual QUrl requestURL() const = 0;
    // The page's title, synchronously.
    virtual QString title() const = 0;

    // Runs a script in the page; `done` gets its result as text ("" for no text) on a
    // later turn, unless `context` (when given) or the view is gone by then. Answers are
    // untrusted page text, cut to kMaxScriptAnswer UTF-16 units.
    virtual void evaluateScript(const QString& script, std::function<void(const QString&)> done,
                                QObject* context = nullptr) = 0;

    // A picture of what the view shows.
    virtual QImage snapshot() = 0;

    bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setScalesPageToFit(bool on) { m_scalesPageToFit = on; }
    WebScrollView* scrollView() const { return m_scrollView; }

    // True while the page plays a video full screen. Entering and leaving post the
    // platform's movie-player notifications with this view as object.
    bool isFullScreen() const { return m_fullScreen; }

    static constexpr int kMaxScriptAnswer = 64 * 1024;
    static QString capScriptAnswer(const QString& answer);
    static bool isWebScheme(const QUrl& url);
    // Both http(s) addresses of one origin: scheme, host and port (a default port written
    // out or not).
    static bool isSameWebOrigin(const QUrl& a, const QUrl& b);

signals:
    void fullScreenChanged(bool fullScreen);

protected:
    // For implementations: the delegate's answer (true without a delegate) and the
    // three load notices.
    bool shouldStartLoad(const WebRequest& request, WebViewNavigationType type);
    void didStartLoad();
    void didFinishLoad();
    void didFailLoad(const QString& error);
    void setFullScreen(bool on);

private:
    WeakDelegate<WebViewDelegate> m_delegate;
    WebScrollView* m_scrollView;
    bool m_scalesPageToFit = false;
    bool m_fullScreen = false;
};

}  // namespace kit
