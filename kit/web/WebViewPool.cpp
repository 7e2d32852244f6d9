/*
 * Keeps idle web views in a list of guarded pointers: acquire takes the newest live one before it
 * asks the factory, and recycle puts a reset view back or deletes it once enough are idle.
 */
#include "kit/web/WebViewPool.h"

#include "kit/web/WebView.h"
#include "kit/web/WebViewFactory.h"

#include <QCoreApplication>

namespace kit {

namespace {
void drainSharedPool()
{
    WebViewPool::shared().drain();
}
}  // namespace

WebViewPool& WebViewPool::shared()
{
    // The pool object itself is never deleted; the post routine deletes only the idle views.
    static WebViewPool* pool = [] {
        // Idle views are widgets: they must go while the application object still stands.
        qAddPostRoutine(drainSharedPool);
        return new WebViewPool;
    }();
    return *pool;
}

WebView* WebViewPool::acquire(QWidget* parent)
{
    WebView* view = nullptr;
    // An entry whose view was deleted elsewhere reads as null and is dropped here.
    while (!view && !m_idle.isEmpty())
        view = m_idle.takeLast().data();
    if (!view)
        view = WebViewFactory::create();
    view->setParent(parent);
    view->show();
    return view;
}

void WebViewPool::recycle(WebView* view)
{
    if (!view)
        return;
    view->setDelegate(nullptr);
    view->stopLoading();
    view->hide();
    view->setParent(nullptr);
    // With capacity 4 and four live idle views, a fifth is deleted.
    if (idleCount() >= m_capacity) {
        delete view;
        return;
    }
    view->loadHTMLString(QString(), QUrl());
    m_idle.append(view);
}

int WebViewPool::idleCount() const
{
    int n = 0;
    for (const auto& v : m_idle)
        n += v.isNull() ? 0 : 1;
    return n;
}

void WebViewPool::setCapacity(int capacity)
{
    m_capacity = qMax(0, capacity);
    while (idleCount() > m_capacity)
        delete m_idle.takeFirst().data();
}

void WebViewPool::drain()
{
    // The list is emptied first, so deletion never runs over a list still in use.
    const auto idle = std::exchange(m_idle, {});
    for (const auto& v : idle)
        delete v.data();
}

}  // namespace kit
