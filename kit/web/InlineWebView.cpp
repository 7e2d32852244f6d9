/*
 * Lends a pooled web view to a small view. The first loadRequest() acquires and configures it,
 * later loads reuse it, and layoutSubviews() keeps it at this view's bounds. The delegate is
 * remembered here, so it can be set before there is a web view. After releaseWebView() the next
 * load acquires one again.
 */
#include "kit/web/InlineWebView.h"

#include "kit/core/Clock.h"
#include "kit/web/WebView.h"
#include "kit/web/WebViewPool.h"

namespace kit {

InlineWebView::InlineWebView(QWidget* parent) : View(parent)
{
    init();
}

InlineWebView::InlineWebView(const QRectF& frame, QWidget* parent) : View(frame, parent)
{
    init();
}

void InlineWebView::init()
{
    setUserInteractionEnabled(false);
    setBackgroundColor(Qt::transparent);
}

InlineWebView::~InlineWebView()
{
    releaseWebView();
}

void InlineWebView::loadRequest(const QUrl& url)
{
    if (!m_web) {
        m_web = WebViewPool::shared().acquire(this);
        m_web->setScalesPageToFit(true);
        m_web->scrollView()->setBounces(false);
        m_web->scrollView()->setScrollsToTop(false);
        m_web->scrollView()->setScrollEnabled(false);
        m_web->setBackgroundColor(Qt::transparent);
        m_web->setFrame(bounds());
        // Set before the load below, so the delegate is asked about the first navigation too.
        m_web->setDelegate(m_delegate.get());
    }
    m_web->loadRequest(url);
}

void InlineWebView::evaluateScript(const QString& script, std::function<void(const QString&)> done,
                                   QObject* context)
{
    if (m_web) {
        m_web->evaluateScript(script, std::move(done), context);
        return;
    }
    QPointer<QObject> ctx = context;
    // A null ctx alone cannot tell a context that was never given from one deleted while the
    // answer waited.
    const bool hasContext = context != nullptr;
    onNextTurn(this, [done = std::move(done), ctx, hasContext] {
        if (done && (!hasContext || ctx))
            done(QString());
    });
}

QUrl InlineWebView::requestURL() const
{
    return m_web ? m_web->requestURL() : QUrl();
}

void InlineWebView::setDelegate(WebViewDelegate* delegate)
{
    m_delegate.set(delegate);
    if (m_web)
        m_web->setDelegate(delegate);
}

void InlineWebView::releaseWebView()
{
    if (m_web)
        WebViewPool::shared().recycle(m_web.data());
    m_web.clear();
}

void InlineWebView::layoutSubviews()
{
    if (m_web)
        m_web->setFrame(bounds());
}

}  // namespace kit
