/*
 * Drives a Qt WebEngine view that fills the widget and turns the engine's signals into the base
 * class's load, scroll and full-screen notices. Loads go to the engine, which asks the page object
 * whether to navigate; the page passes that to acceptNavigation, where shouldStartLoad and the
 * address scheme both have a say. Script answers arrive later through a callback, as capped text.
 * The scroll view is joined both ways: the engine reports offset and size to it, and its zoom and
 * scroll requests go back to the engine.
 */
#include "kit/webengine/EngineWebView.h"

#include "kit/webengine/WebEngineSetup.h"

#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace kit {

namespace {

// An engine type not listed here, such as a typed address or a redirect, becomes Other.
WebViewNavigationType navigationType(int engineType)
{
    switch (engineType) {
        case QWebEnginePage::NavigationTypeLinkClicked:
            return WebViewNavigationTypeLinkClicked;
        case QWebEnginePage::NavigationTypeFormSubmitted:
            return WebViewNavigationTypeFormSubmitted;
        case QWebEnginePage::NavigationTypeBackForward:
            return WebViewNavigationTypeBackForward;
        case QWebEnginePage::NavigationTypeReload:
            return WebViewNavigationTypeReload;
        default:
            return WebViewNavigationTypeOther;
    }
}

// The platform hands script results over as text: strings as they are, numbers and
// booleans as the page would print them, anything else as "".
QString scriptText(const QVariant& v)
{
    switch (v.typeId()) {
        case QMetaType::QString:
            return v.toString();
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            // The 'g' format drops trailing zeros, so a double 3.0 gives "3" and 2.50 gives "2.5".
            return QString::number(v.toDouble(), 'g', 15);
        default:
            return QString();
    }
}

class EnginePage : public QWebEnginePage {
public:
    // A child of the engine view, so it goes before the profile does.
    EnginePage(QWebEngineProfile* profile, QWebEngineView* view, EngineWebView* owner)
        : QWebEnginePage(profile, view), m_owner(owner)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        return m_owner->acceptNavigation(url, type, isMainFrame);
    }
    // No popups and no new windows.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    // Page console output is page text: it does not go into our log.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override
    {
    }

private:
    // Not owned. It stays valid for the page's whole life, because the owner's destructor deletes
    // the view and the page with it.
    EngineWebView* m_owner;
};

// Catches the progress address should a page reach the engine with it; it never loads.
class ProgressSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    explicit ProgressSchemeHandler(EngineWebView* owner) : QWebEngineUrlSchemeHandler(owner), m_owner(owner)
    {
    }
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        // The address is copied before fail() ends the job; the owner hears of it only once the
        // request has been refused.
        const QUrl url = job->requestUrl();
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        if (m_owner)
            m_owner->progressRequested(url);
    }

private:
    QPointer<EngineWebView> m_owner;
};

}  // namespace

// The profile is created before the view because the page, made below as the view's child, is
// built on it.
EngineWebView::EngineWebView(QWidget* parent)
    : WebView(parent), m_profile(new QWebEngineProfile(this)), m_view(new QWebEngineView(this))
{
    // A profile without a storage name is off the record: nothing reaches the disk.
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    // Without this handler progressRequested is not called, and a progress address is seen only by
    // acceptNavigation.
    if (webEnginePrepared())
        m_profile->installUrlSchemeHandler(kProgressScheme, new ProgressSchemeHandler(this));
    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest* download) { download->cancel(); });

    auto* page = new EnginePage(m_profile, m_view, this);
    auto* s = page->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    // The page goes into the view after its settings are made, so no load through the view runs
    // without them.
    m_view->setPage(page);

    connect(page, &QWebEnginePage::featurePermissionRequested, this,
            [page](const QUrl& origin, QWebEnginePage::Feature feature) {
                page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(page, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
        request.accept();
        setFullScreen(request.toggleOn());
    });
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        m_loading = true;
        didStartLoad();
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        // Cleared before the notices below, so isLoading() already answers false inside them.
        m_loading = false;
        // The style belongs to the document and is lost with it, so it is set again after each
        // load while scrolling is off.
        if (!scrollView()->isScrollEnabled())
            m_view->page()->runJavaScript(
                QStringLiteral("document.documentElement.style.overflow='hidden';"));
        if (ok)
            didFinishLoad();
        else
            didFailLoad(QStringLiteral("load failed"));
    });
    // Each of these two signals carries only half of what pageDidScroll needs, so the other half
    // is read from the page.
    connect(page, &QWebEnginePage::scrollPositionChanged, this,
            [this](const QPointF& pos) { scrollView()->pageDidScroll(pos, m_view->page()->contentsSize()); });
    connect(page, &QWebEnginePage::contentsSizeChanged, this, [this](const QSizeF& size) {
        scrollView()->pageDidScroll(m_view->page()->scrollPosition(), size);
    });
    connect(scrollView(), &WebScrollView::zoomScaleRequested, this, [this](double scale) {
        // Zero and negative scales are ignored; others are held to the engine's range, so 10
        // becomes 5.0 and 0.1 becomes 0.25.
        if (scale > 0)
            m_view->setZoomFactor(qBound(0.25, scale, 5.0));
    });
    connect(scrollView(), &WebScrollView::contentOffsetRequested, this, [this](const QPointF& p) {
        m_view->page()->runJavaScript(QStringLiteral("window.scrollTo(%1,%2);").arg(p.x()).arg(p.y()));
    });
}

// Left to the QObject child list, the profile would be deleted first, since it was created first.
EngineWebView::~EngineWebView()
{
    // The page (the view's child) must go before its profile.
    delete m_view;
}

void EngineWebView::loadRequest(const QUrl& url)
{
    m_view->load(url);
}

void EngineWebView::loadHTMLString(const QString& html, const QUrl& baseURL)
{
    // Raised before setHtml, so the flag is already up when the engine asks about the data:
    // address that carries this HTML.
    m_ownDocument = true;
    m_view->setHtml(html, baseURL);
}

void EngineWebView::stopLoading()
{
    m_view->stop();
}

void EngineWebView::reload()
{
    m_view->reload();
}

void EngineWebView::goBack()
{
    m_view->back();
}

void EngineWebView::goForward()
{
    m_view->forward();
}

bool EngineWebView::canGoBack() const
{
    return m_view->history()->canGoBack();
}

bool EngineWebView::canGoForward() const
{
    return m_view->history()->canGoForward();
}

QUrl EngineWebView::requestURL() const
{
    return m_view->url();
}

QString EngineWebView::title() const
{
    // The engine titles an untitled page with its address; the platform gives "".
    const QString t = m_view->title();
    // For a page with path /a and query b=1, a title of "/a?b=1" or the full address counts as
    // untitled.
    return t == m_view->url().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority) ||
                   t == m_view->url().toString()
               ? QString()
               : t;
}

void EngineWebView::evaluateScript(const QString& script, std::function<void(const QString&)> done,
                                   QObject* context)
{
    QPointer<EngineWebView> self = this;
    QPointer<QObject> ctx = context;
    // A guarded pointer is null both when no context was given and when the context has died. This
    // flag tells them apart: without a context the answer is delivered, with a dead one it is
    // dropped.
    const bool hasContext = context != nullptr;
    m_view->page()->runJavaScript(script, [self, ctx, hasContext, done = std::move(done)](const QVariant& v) {
        if (!self || (hasContext && !ctx) || !done)
            return;
        // Converted to text first and capped second, so the bound applies to what the caller
        // really receives.
        done(capScriptAnswer(scriptText(v)));
    });
}

QImage EngineWebView::snapshot()
{
    return m_view->grab().toImage();
}

bool EngineWebView::acceptNavigation(const QUrl& url, int engineType, bool isMainFrame)
{
    // Our own document (loadHTMLString) is not a navigation anyone decides on.
    if (m_ownDocument && isMainFrame && url.scheme() == QLatin1String("data")) {
        // The pass is good for one main-frame data: navigation; a later one goes through the
        // checks below, where a scheme that is not a web scheme is refused.
        m_ownDocument = false;
        return true;
    }
    // The second address is the main document's: the target itself for a main-frame navigation,
    // the view's current address for one inside a frame.
    const WebRequest request{url, isMainFrame ? url : m_view->url()};
    // Asked before the scheme check, so shouldStartLoad also sees addresses with other schemes,
    // which are then refused even if it says yes.
    const bool allowed = shouldStartLoad(request, navigationType(engineType));
    return allowed && isWebScheme(url);
}

void EngineWebView::progressRequested(const QUrl& url)
{
    // The answer is dropped because the handler has already failed the request; the call only lets
    // shouldStartLoad see the address.
    shouldStartLoad({url, m_view->url()}, WebViewNavigationTypeOther);
}

void EngineWebView::resizeEvent(QResizeEvent* event)
{
    WebView::resizeEvent(event);
    // No layout manages the engine view, so it is fitted to the widget by hand on each resize.
    m_view->setGeometry(rect());
}

}  // namespace kit
