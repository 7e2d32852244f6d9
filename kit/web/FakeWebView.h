#pragma once

#include "kit/web/WebView.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

// The web view's test double: a small scripted web that tests drive step by step.
// Pages are described by address (title, ready state, script answers); navigations ask
// the delegate as the engine does; loads start, finish and fail when the test says so.
// Script answers are queued and delivered on the next turn, or at once by settle().
namespace kit {

class FakeWebView : public WebView {
    Q_OBJECT
public:
    explicit FakeWebView(QWidget* parent = nullptr);
    ~FakeWebView() override;

    // Every fake alive, oldest first, and the newest one.
    static QList<FakeWebView*> instances();
    static FakeWebView* last();

    // --- WebView
    void loadRequest(const QUrl& url) override;
    void loadHTMLString(const QString& html, const QUrl& baseURL) override;
    void stopLoading() override;
    void reload() override;
    void goBack() override;
    void goForward() override;
    bool canGoBack() const override { return m_index > 0; }
    bool canGoForward() const override { return m_index >= 0 && m_index + 1 < m_history.size(); }
    bool isLoading() const override { return m_loading > 0; }
    QUrl requestURL() const override { return m_current; }
    QString title() const override;
    void evaluateScript(const QString& script, std::function<void(const QString&)> done,
                        QObject* context = nullptr) override;
    QImage snapshot() override;

    // --- describing the web
    struct Page {
        QString title;
        QString readyState = QStringLiteral("complete");
        QHash<QString, QString> answers;  // script text → answer
    };
    void setPage(const QUrl& url, const Page& page);
    Page& page(const QUrl& url);
    // Answers for any page (a page's own answers win).
    void setScriptAnswer(const QString& script, const QString& answer);

    // --- driving it
    // A navigation by the page (link, frame, form). Asks the delegate; a refused one
    // stops here. An accepted top-level one becomes the pending document, shown at the
    // next startLoad(). Answers whether it was accepted.
    bool navigate(const QUrl& url, WebViewNavigationType type = WebViewNavigationTypeLinkClicked,
                  bool mainFrame = true);
    void startLoad();
    void finishLoad();
    void failLoad(const QString& error = QStringLiteral("failed"));
    // startLoad() then finishLoad(): one whole page (or frame) load.
    void completeLoad();
    void enterFullScreen() { setFullScreen(true); }
    void exitFullScreen() { setFullScreen(false); }
    // Delivers every queued script answer now, in order, including answers that the
    // delivered callbacks ask for.
    void settle();

    // --- what was asked of it
    QList<QUrl> loadedRequests() const { return m_loaded; }
    QStringList evaluatedScripts() const { return m_scripts; }
    QList<WebRequest> refusedRequests() const { return m_refused; }
    int stopCount() const { return m_stops; }
    int reloadCount() const { return m_reloads; }
    QList<QUrl> history() const { return m_history; }

private:
    struct Pending;
    void deliverNext();

    QHash<QUrl, Page> m_pages;
    QHash<QString, QString> m_answers;
    QList<QUrl> m_history;
    int m_index = -1;
    QUrl m_current;
    QUrl m_provisional;
    int m_provisionalIndex = -1;  // a back/forward move waiting for its start
    bool m_hasProvisional = false;
    int m_loading = 0;

    QList<QUrl> m_loaded;
    QStringList m_scripts;
    QList<WebRequest> m_refused;
    int m_stops = 0;
    int m_reloads = 0;
    std::vector<std::unique_ptr<Pending>> m_queue;
};

}  // namespace kit
