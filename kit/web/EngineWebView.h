#pragma once

#include "kit/web/WebEngineBridge.h"
#include "kit/web/WebView.h"

#include <QList>
#include <functional>
#include <memory>
#include <optional>

// kit::WebView on the real browser engine. The engine itself sits in a module loaded
// with the first engine view (see kit/core/OnDemand.h); this side holds the rules:
// http/https navigation only, the delegate asked about every navigation (frames
// included), script answers treated as untrusted text of bounded size, a certificate
// the engine does not trust refused unless it leads to a CA the HTTP client trusts
// besides the system's (kit/webengine/WebCertificatePolicy.h). Without the
// module the view stays empty and every load fails. A view made before the application's
// first frame starts its engine after it; what it is asked meanwhile waits, in order.
namespace kit {

class EngineWebView : public WebView {
    Q_OBJECT
public:
    explicit EngineWebView(QWidget* parent = nullptr);
    ~EngineWebView() override;

    void loadRequest(const QUrl& url) override;
    void loadHTMLString(const QString& html, const QUrl& baseURL) override;
    void stopLoading() override;
    void reload() override;
    void goBack() override;
    void goForward() override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    bool isLoading() const override { return m_loading; }
    QUrl requestURL() const override;
    QString title() const override;
    void evaluateScript(const QString& script, std::function<void(const QString&)> done,
                        QObject* context = nullptr) override;
    QImage snapshot() override;

    // The page's navigation decision (frames included).
    bool acceptNavigation(const QUrl& url, int engineType, bool isMainFrame);
    // Whether the engine module is there (loads it on first ask).
    static bool engineAvailable();
    // Tests stand a page of their own in for the engine module's (nullptr: the module's).
    static void setEngineEntry(WebEngineBridgeCreate create);
    // A page may take the whole screen only right after the user's input to it, and only
    // for itself: `origin` (the asking frame's) is the shown page's scheme, host and port.
    // `lastInput` is the user's last input to the page now shown: input to an earlier page
    // of the view does not count.
    static constexpr double kFullScreenGestureSeconds = 5;
    static bool acceptsFullScreen(const QUrl& origin, const QUrl& page, std::optional<double> lastInput,
                                  double now);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void startEngine();
    // Keeps `call` for when the engine has started; false when it already has.
    bool deferred(std::function<void()> call);
    void failWithoutEngine();

    std::unique_ptr<WebEngineBridge> m_engine;
    bool m_starting = true;
    QList<std::function<void()>> m_waiting;
    bool m_loading = false;
    bool m_ownDocument = false;
    std::optional<double> m_lastInput;  // kit clock; on the page now shown
};

}  // namespace kit
