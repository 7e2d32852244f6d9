#include "kit/web/EngineWebView.h"

#include "kit/core/Clock.h"
#include "kit/core/FirstFrame.h"
#include "kit/core/Log.h"
#include "kit/core/OnDemand.h"
#include "kit/net/HttpClient.h"
#include "kit/web/WebEngineBridge.h"

#include <QPointer>
#include <QWidget>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

namespace kit {

namespace {

bool sandboxSwitchedOff()
{
    return qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
           qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
               .split(u' ')
               .contains(QStringLiteral("--no-sandbox"));
}

// The engine's sandbox, for a user other than root, needs namespaces of its own (the
// engine brings no setuid helper). Asked in a child process: one with threads cannot
// enter a new user namespace.
bool sandboxNamespacesAvailable()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET) == 0 ? 0 : 1);
    if (child < 0)
        return true;  // cannot tell: the engine decides
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The engine writes its own lines to the terminal (a stand-in's certificate it checks
// before the page's policy accepts it, its GPU set-up): only its fatal ones unless the
// debug log is on, so a normal run stays quiet.
void quietEngineLog()
{
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (Log::debugEnabled() || flags.contains("--log-level"))
        return;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --log-level=3").trimmed());
}

// The engine ends the whole program when its sandbox cannot be had: as root it refuses
// to run with one, so there it runs without; for another user without the namespaces
// it needs, it is not started and pages fail as without the engine.
bool engineCanStart()
{
    quietEngineLog();
    if (::geteuid() == 0) {
        if (!sandboxSwitchedOff())
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        KT_WARN(QStringLiteral("running as root: the web engine runs without its sandbox"));
        return true;
    }
    if (sandboxSwitchedOff() || sandboxNamespacesAvailable())
        return true;
    KT_LOG(
        QStringLiteral("the web engine cannot start: its sandbox needs user namespaces, which this "
                       "system refuses; web pages show their failure view"));
    return false;
}

WebEngineBridgeCreate& entryInstead()
{
    static WebEngineBridgeCreate create = nullptr;
    return create;
}

WebEngineBridgeCreate engineEntry()
{
    if (entryInstead())
        return entryInstead();
    static const auto entry =
        engineCanStart()
            ? reinterpret_cast<WebEngineBridgeCreate>(OnDemand::resolve(kWebEngineModule, kWebEngineEntry))
            : nullptr;
    return entry;
}

WebViewNavigationType navigationType(int engineType)
{
    switch (engineType) {
        case WebEngineBridge::LinkClicked:
            return WebViewNavigationTypeLinkClicked;
        case WebEngineBridge::FormSubmitted:
            return WebViewNavigationTypeFormSubmitted;
        case WebEngineBridge::BackForward:
            return WebViewNavigationTypeBackForward;
        case WebEngineBridge::Reload:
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
            return QString::number(v.toDouble(), 'g', 15);
        default:
            return QString();
    }
}

}  // namespace

bool EngineWebView::acceptsFullScreen(const QUrl& origin, const QUrl& page, std::optional<double> lastInput,
                                      double now)
{
    if (!lastInput || now < *lastInput || now - *lastInput > kFullScreenGestureSeconds)
        return false;
    // The page itself, not a frame of another origin inside it.
    return isSameWebOrigin(origin, page);
}

bool EngineWebView::engineAvailable()
{
    return engineEntry() != nullptr;
}

void EngineWebView::setEngineEntry(WebEngineBridgeCreate create)
{
    entryInstead() = create;
}

EngineWebView::EngineWebView(QWidget* parent) : WebView(parent)
{
    // The engine is the heaviest library there is: it never holds up the first frame.
    FirstFrame::after(this, [this] { startEngine(); });
}

void EngineWebView::startEngine()
{
    m_starting = false;
    const QList<std::function<void()>> waiting = std::exchange(m_waiting, {});
    WebEngineBridgeCreate create = engineEntry();
    if (!create) {
        for (const auto& call : waiting)
            call();
        return;
    }
    WebEngineBridge::Hooks hooks;
    hooks.acceptNavigation = [this](const QUrl& url, int type, bool isMainFrame) {
        return acceptNavigation(url, type, isMainFrame);
    };
    hooks.loadStarted = [this] {
        // A new document: what the user did on the one before gives this one nothing.
        m_lastInput.reset();
        m_loading = true;
        didStartLoad();
    };
    hooks.loadFinished = [this](bool ok) {
        m_loading = false;
        if (!scrollView()->isScrollEnabled())
            m_engine->runJavaScript(QStringLiteral("document.documentElement.style.overflow='hidden';"), {});
        if (ok)
            didFinishLoad();
        else
            didFailLoad(QStringLiteral("load failed"));
    };
    hooks.scrolled = [this](const QPointF& pos, const QSizeF& size) {
        scrollView()->pageDidScroll(pos, size);
    };
    hooks.userInput = [this] { m_lastInput = Clock::now(); };
    hooks.fullScreen = [this](const QUrl& origin, bool on) {
        if (on && !acceptsFullScreen(origin, requestURL(), m_lastInput, Clock::now()))
            return false;
        setFullScreen(on);
        return true;
    };
    hooks.extraCa = [] { return HttpClient::extraCaCertificatesInUse(); };
    m_engine.reset(create(this, hooks));

    connect(scrollView(), &WebScrollView::zoomScaleRequested, this, [this](double scale) {
        if (scale > 0)
            m_engine->setZoomFactor(qBound(0.25, scale, 5.0));
    });
    connect(scrollView(), &WebScrollView::contentOffsetRequested, this, [this](const QPointF& p) {
        m_engine->runJavaScript(QStringLiteral("window.scrollTo(%1,%2);").arg(p.x()).arg(p.y()), {});
    });
    m_engine->widget()->setGeometry(rect());
    m_engine->widget()->show();
    for (const auto& call : waiting)
        call();
}

bool EngineWebView::deferred(std::function<void()> call)
{
    if (!m_starting)
        return false;
    m_waiting.append(std::move(call));
    return true;
}

EngineWebView::~EngineWebView()
{
    // The engine's page goes while this view is still whole: its hooks call back into it.
    m_engine.reset();
}

void EngineWebView::failWithoutEngine()
{
    QPointer<EngineWebView> self = this;
    onNextTurn(this, [self] {
        if (self)
            self->didFailLoad(QStringLiteral("no web engine"));
    });
}

void EngineWebView::loadRequest(const QUrl& url)
{
    if (deferred([this, url] { loadRequest(url); }))
        return;
    if (!m_engine)
        return failWithoutEngine();
    m_engine->load(url);
}

void EngineWebView::loadHTMLString(const QString& html, const QUrl& baseURL)
{
    if (deferred([this, html, baseURL] { loadHTMLString(html, baseURL); }))
        return;
    if (!m_engine)
        return failWithoutEngine();
    m_ownDocument = true;
    m_engine->setHtml(html, baseURL);
}

void EngineWebView::stopLoading()
{
    if (deferred([this] { stopLoading(); }))
        return;
    if (m_engine)
        m_engine->stop();
}

void EngineWebView::reload()
{
    if (deferred([this] { reload(); }))
        return;
    if (m_engine)
        m_engine->reload();
}

void EngineWebView::goBack()
{
    if (deferred([this] { goBack(); }))
        return;
    if (m_engine)
        m_engine->back();
}

void EngineWebView::goForward()
{
    if (deferred([this] { goForward(); }))
        return;
    if (m_engine)
        m_engine->forward();
}

bool EngineWebView::canGoBack() const
{
    return m_engine && m_engine->canGoBack();
}

bool EngineWebView::canGoForward() const
{
    return m_engine && m_engine->canGoForward();
}

QUrl EngineWebView::requestURL() const
{
    return m_engine ? m_engine->url() : QUrl();
}

QString EngineWebView::title() const
{
    if (!m_engine)
        return QString();
    // The engine titles an untitled page with its address; the platform gives "".
    const QString t = m_engine->title();
    const QUrl url = m_engine->url();
    return t == url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority) || t == url.toString() ? QString()
                                                                                                : t;
}

void EngineWebView::evaluateScript(const QString& script, std::function<void(const QString&)> done,
                                   QObject* context)
{
    if (m_starting) {
        QPointer<QObject> ctx = context;
        const bool hasContext = context != nullptr;
        m_waiting.append([this, script, done = std::move(done), ctx, hasContext] {
            if (!hasContext || ctx)
                evaluateScript(script, done, ctx.data());
        });
        return;
    }
    QPointer<EngineWebView> self = this;
    QPointer<QObject> ctx = context;
    const bool hasContext = context != nullptr;
    auto answer = [self, ctx, hasContext, done = std::move(done)](const QVariant& v) {
        if (!self || (hasContext && !ctx) || !done)
            return;
        done(capScriptAnswer(scriptText(v)));
    };
    if (m_engine) {
        m_engine->runJavaScript(script, std::move(answer));
        return;
    }
    onNextTurn(this, [answer = std::move(answer)] { answer(QVariant()); });
}

QImage EngineWebView::snapshot()
{
    return m_engine ? m_engine->grab() : QImage();
}

bool EngineWebView::acceptNavigation(const QUrl& url, int engineType, bool isMainFrame)
{
    // Our own document (loadHTMLString) is not a navigation anyone decides on.
    if (m_ownDocument && isMainFrame && url.scheme() == QLatin1String("data")) {
        m_ownDocument = false;
        return true;
    }
    const WebRequest request{url, isMainFrame ? url : requestURL()};
    const bool allowed = shouldStartLoad(request, navigationType(engineType));
    return allowed && isWebScheme(url);
}

void EngineWebView::resizeEvent(QResizeEvent* event)
{
    WebView::resizeEvent(event);
    if (m_engine)
        m_engine->widget()->setGeometry(rect());
}

}  // namespace kit
