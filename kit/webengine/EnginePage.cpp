// The module that carries Qt WebEngine: one page per kit engine view, with the safety
// profile every page of the app gets: a private off-the-record profile per view
// (nothing persists, no shared cookies), no local file access, no popups or new
// windows, downloads cancelled, permission requests denied, certificate errors refused
// unless the chain leads to one of the CAs the kit side names. Navigation decisions and
// load notices go back through the hooks; the kit side decides.
//
// Pages are drawn in software into the view's own widget. Composed as a texture, the
// first page would make Qt replace the application's native window with one that can
// compose (on X11 a new window, placed anew by the window manager); this way the window
// stays the one the user has, where it is.
#include "kit/web/WebEngineBridge.h"
#include "kit/webengine/WebCertificatePolicy.h"

#include <QChildEvent>
#include <QQuickWindow>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

using kit::WebEngineBridge;

class Page : public QWebEnginePage {
public:
    Page(QWebEngineProfile* profile, QObject* parent, const WebEngineBridge::Hooks& hooks)
        : QWebEnginePage(profile, parent), m_hooks(hooks)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        return m_hooks.acceptNavigation ? m_hooks.acceptNavigation(url, int(type), isMainFrame) : false;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    // Page console output is page text: it goes nowhere.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override
    {
    }

private:
    const WebEngineBridge::Hooks& m_hooks;
};

// Reports the user's input to the page: the engine's own widgets, made as the view's
// children when it first shows, take it, so each is watched as it comes.
class InputWatch : public QObject {
public:
    explicit InputWatch(const WebEngineBridge::Hooks& hooks) : m_hooks(hooks) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
            case QEvent::ChildAdded:
                if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                    child->installEventFilter(this);
                break;
            case QEvent::MouseButtonPress:
            case QEvent::KeyPress:
            case QEvent::TouchBegin:
                if (m_hooks.userInput)
                    m_hooks.userInput();
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const WebEngineBridge::Hooks& m_hooks;
};

class Bridge : public WebEngineBridge {
public:
    Bridge(QWidget* parent, const Hooks& hooks)
        : m_hooks(hooks),
          m_inputWatch(m_hooks),
          m_profile(new QWebEngineProfile(parent)),
          m_view(new QWebEngineView(parent))
    {
        // A profile without a storage name is off the record: nothing reaches the disk.
        m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        QObject::connect(m_profile, &QWebEngineProfile::downloadRequested, m_profile,
                         [](QWebEngineDownloadRequest* download) { download->cancel(); });

        auto* page = new Page(m_profile, m_view, m_hooks);
        auto* s = page->settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
        s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
        s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
        m_view->setPage(page);

        QObject::connect(page, &QWebEnginePage::featurePermissionRequested, page,
                         [page](const QUrl& origin, QWebEnginePage::Feature feature) {
                             page->setFeaturePermission(origin, feature,
                                                        QWebEnginePage::PermissionDeniedByUser);
                         });
        // Refused unless the chain leads to a CA the kit side names; an error the engine
        // marks as not overridable is refused whatever the chain.
        QObject::connect(page, &QWebEnginePage::certificateError, page,
                         [this](const QWebEngineCertificateError& error) {
                             QWebEngineCertificateError answer = error;
                             const QByteArray extraCa = m_hooks.extraCa ? m_hooks.extraCa() : QByteArray();
                             if (answer.isOverridable() && !extraCa.isEmpty() &&
                                 kit::acceptsCertificateError(
                                     answer.type() == QWebEngineCertificateError::CertificateAuthorityInvalid,
                                     answer.url(), answer.certificateChain(),
                                     QSslCertificate::fromData(extraCa, QSsl::Pem)))
                                 answer.acceptCertificate();
                             else
                                 answer.rejectCertificate();
                         });
        QObject::connect(
            page, &QWebEnginePage::fullScreenRequested, page, [this](QWebEngineFullScreenRequest request) {
                if (m_hooks.fullScreen && m_hooks.fullScreen(request.origin(), request.toggleOn()))
                    request.accept();
                else
                    request.reject();
            });
        m_view->installEventFilter(&m_inputWatch);
        for (QWidget* child : m_view->findChildren<QWidget*>())
            child->installEventFilter(&m_inputWatch);
        QObject::connect(page, &QWebEnginePage::loadStarted, page, [this] {
            if (m_hooks.loadStarted)
                m_hooks.loadStarted();
        });
        QObject::connect(page, &QWebEnginePage::loadFinished, page, [this](bool ok) {
            if (m_hooks.loadFinished)
                m_hooks.loadFinished(ok);
        });
        QObject::connect(page, &QWebEnginePage::scrollPositionChanged, page, [this](const QPointF& pos) {
            if (m_hooks.scrolled)
                m_hooks.scrolled(pos, m_view->page()->contentsSize());
        });
        QObject::connect(page, &QWebEnginePage::contentsSizeChanged, page, [this](const QSizeF& size) {
            if (m_hooks.scrolled)
                m_hooks.scrolled(m_view->page()->scrollPosition(), size);
        });
    }

    ~Bridge() override
    {
        // The page (the view's child) must go before its profile.
        delete m_view;
        delete m_profile;
    }

    QWidget* widget() override { return m_view; }
    void load(const QUrl& url) override { m_view->load(url); }
    void setHtml(const QString& html, const QUrl& baseURL) override { m_view->setHtml(html, baseURL); }
    void stop() override { m_view->stop(); }
    void reload() override { m_view->reload(); }
    void back() override { m_view->back(); }
    void forward() override { m_view->forward(); }
    bool canGoBack() const override { return m_view->history()->canGoBack(); }
    bool canGoForward() const override { return m_view->history()->canGoForward(); }
    QUrl url() const override { return m_view->url(); }
    QString title() const override { return m_view->title(); }
    void runJavaScript(const QString& script, std::function<void(const QVariant&)> done) override
    {
        m_view->page()->runJavaScript(script, [done = std::move(done)](const QVariant& v) {
            if (done)
                done(v);
        });
    }
    void setZoomFactor(double factor) override { m_view->setZoomFactor(factor); }
    QPointF scrollPosition() const override { return m_view->page()->scrollPosition(); }
    QSizeF contentsSize() const override { return m_view->page()->contentsSize(); }
    QImage grab() override { return m_view->grab().toImage(); }

private:
    const Hooks m_hooks;
    InputWatch m_inputWatch;
    QWebEngineProfile* m_profile;
    QWebEngineView* m_view;
};

}  // namespace

extern "C" Q_DECL_EXPORT kit::WebEngineBridge* kt_webengine_create(QWidget* parent,
                                                                   const kit::WebEngineBridge::Hooks& hooks)
{
    // Before the engine's first scene exists: it is read once, when the engine starts.
    static const bool software = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(software);
    return new Bridge(parent, hooks);
}
