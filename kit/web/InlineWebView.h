#pragma once

#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"
#include "kit/web/WebView.h"

#include <QPointer>
#include <QUrl>
#include <functional>

// A web view for cells and forms: the page scaled to fit, no scrolling or bounce, no
// scroll-to-top, no touches and a clear background unless the owner turns touches on.
// The engine view behind it is taken from the shared pool only when a page is first
// loaded, and given back when this view goes or releaseWebView() is called, so rows
// without a page never pay for an engine.
namespace kit {

class WebView;

class InlineWebView : public View {
    Q_OBJECT
public:
    explicit InlineWebView(QWidget* parent = nullptr);
    explicit InlineWebView(const QRectF& frame, QWidget* parent = nullptr);
    ~InlineWebView() override;

    void loadRequest(const QUrl& url);
    // Answers "" (on the next turn) while no page was ever loaded.
    void evaluateScript(const QString& script, std::function<void(const QString&)> done,
                        QObject* context = nullptr);
    QUrl requestURL() const;
    // Held without ownership, handed to the engine view while one is attached.
    void setDelegate(WebViewDelegate* delegate);

    // nullptr until the first load (and after releaseWebView).
    WebView* webView() const { return m_web.data(); }
    void releaseWebView();

    void layoutSubviews() override;

private:
    void init();
    QPointer<WebView> m_web;
    WeakDelegate<WebViewDelegate> m_delegate;
};

}  // namespace kit
