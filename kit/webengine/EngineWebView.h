#pragma once

#include "kit/web/WebView.h"

#include <QByteArray>

class QWebEngineView;
class QWebEngineProfile;

// kit::WebView on Qt WebEngine, with the safety profile every page of the app gets:
// a private off-the-record profile per view (nothing persists, no shared cookies),
// http/https navigation only, no local file access, no channel to native objects, no
// popups or new windows, downloads cancelled, permission requests denied, and script
// answers treated as untrusted text of bounded size.
namespace kit {

class EngineWebView : public WebView {
    Q_OBJECT
public:
    // The scheme of the page's own "load finished" signal (an address in a hidden frame).
    static constexpr const char* kProgressScheme = "webviewprogress";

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
    // A request for the progress scheme that reached the engine's handler.
    void progressRequested(const QUrl& url);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWebEngineProfile* m_profile;
    QWebEngineView* m_view;
    bool m_loading = false;
    bool m_ownDocument = false;
};

}  // namespace kit
