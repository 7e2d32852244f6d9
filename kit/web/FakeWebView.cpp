/*
 * Plays a web view from tables a test fills in; no page is ever fetched. A navigation passes
 * through navigate(), which asks the delegate and leaves an accepted top-level address
 * provisional. startLoad() then commits it to the current address and the history, and
 * finishLoad() or failLoad() lowers the load count and tells the delegate. Script answers are
 * chosen when asked for and wait in one queue, drained by later turns or settle().
 */
#include "kit/web/FakeWebView.h"

#include "kit/core/Clock.h"

namespace kit {

struct FakeWebView::Pending {
    QString answer;
    std::function<void(const QString&)> done;
    QPointer<QObject> context;
    bool hasContext = false;
};

namespace {
QList<QPointer<FakeWebView>>& alive()
{
    static QList<QPointer<FakeWebView>> all;
    return all;
}
}  // namespace

FakeWebView::FakeWebView(QWidget* parent) : WebView(parent)
{
    alive().append(this);
}

FakeWebView::~FakeWebView()
{
    // The base destructors clear QPointers only after this body, so this view's entry still
    // matches here.
    alive().removeAll(this);
    alive().removeAll(nullptr);
}

QList<FakeWebView*> FakeWebView::instances()
{
    QList<FakeWebView*> out;
    for (const auto& p : alive())
        if (p)
            out.append(p.data());
    return out;
}

FakeWebView* FakeWebView::last()
{
    const auto all = instances();
    return all.isEmpty() ? nullptr : all.last();
}

void FakeWebView::loadRequest(const QUrl& url)
{
    m_loaded.append(url);
    navigate(url, WebViewNavigationTypeOther, true);
}

void FakeWebView::loadHTMLString(const QString& html, const QUrl& baseURL)
{
    Q_UNUSED(html);
    // An own document, not a navigation: it replaces the page without asking anyone.
    m_current = baseURL;
    m_hasProvisional = false;
}

void FakeWebView::stopLoading()
{
    ++m_stops;
    m_hasProvisional = false;
    // Several loads under way end in one failure notice, and the count is zero before the delegate
    // hears of it.
    if (m_loading > 0) {
        // The engine reports a stopped load as a failed one.
        m_loading = 0;
        didFailLoad(QStringLiteral("cancelled"));
    }
}

void FakeWebView::reload()
{
    ++m_reloads;
    if (!m_current.isEmpty())
        navigate(m_current, WebViewNavigationTypeReload, true);
}

void FakeWebView::goBack()
{
    if (!canGoBack())
        return;
    // navigate() resets m_provisionalIndex to -1, so the target is set after it; m_index itself
    // moves only in startLoad().
    if (navigate(m_history.at(m_index - 1), WebViewNavigationTypeBackForward, true))
        m_provisionalIndex = m_index - 1;
}

void FakeWebView::goForward()
{
    if (!canGoForward())
        return;
    if (navigate(m_history.at(m_index + 1), WebViewNavigationTypeBackForward, true))
        m_provisionalIndex = m_index + 1;
}

QString FakeWebView::title() const
{
    const auto it = m_pages.constFind(m_current);
    return it == m_pages.cend() ? QString() : it->title;
}

void FakeWebView::evaluateScript(const QString& script, std::function<void(const QString&)> done,
                                 QObject* context)
{
    m_scripts.append(script);
    QString answer;
    const auto it = m_pages.constFind(m_current);
    if (script == QLatin1String("document.title"))
        answer = title();
    else if (script == QLatin1String("document.readyState"))
        answer = it == m_pages.cend() ? QStringLiteral("complete") : it->readyState;
    else if (it != m_pages.cend() && it->answers.contains(script))
        answer = it->answers.value(script);
    else
        answer = m_answers.value(script);
    auto p = std::make_unique<Pending>();
    p->answer = capScriptAnswer(answer);
    p->done = std::move(done);
    p->context = context;
    p->hasContext = context != nullptr;
    m_queue.push_back(std::move(p));
    onNextTurn(this, [this] { deliverNext(); });
}

void FakeWebView::deliverNext()
{
    if (m_queue.empty())
        return;
    // Taken off the queue before it runs, because the callback may ask for more scripts or delete
    // this view.
    auto p = std::move(m_queue.front());
    m_queue.erase(m_queue.begin());
    if (p->done && (!p->hasContext || p->context))
        p->done(p->answer);
}

void FakeWebView::settle()
{
    QPointer<FakeWebView> self = this;
    // A callback may delete the view, so self is tested before m_queue is touched.
    while (self && !m_queue.empty())
        deliverNext();
}

QImage FakeWebView::snapshot()
{
    // At least 1x1, since an empty frame would give a null image.
    QImage img(qMax(1, int(frame().width())), qMax(1, int(frame().height())), QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}

void FakeWebView::setPage(const QUrl& url, const Page& page)
{
    m_pages.insert(url, page);
}

FakeWebView::Page& FakeWebView::page(const QUrl& url)
{
    return m_pages[url];
}

void FakeWebView::setScriptAnswer(const QString& script, const QString& answer)
{
    m_answers.insert(script, answer);
}

bool FakeWebView::navigate(const QUrl& url, WebViewNavigationType type, bool mainFrame)
{
    const WebRequest request{url, mainFrame ? url : m_current};
    // The delegate is asked first, so it also sees addresses whose scheme is refused whatever it
    // answers.
    if (!shouldStartLoad(request, type) || !isWebScheme(url)) {
        m_refused.append(request);
        return false;
    }
    if (mainFrame) {
        m_provisional = url;
        m_hasProvisional = true;
        // Drops a back or forward target left by an earlier navigation that never started.
        m_provisionalIndex = -1;
    }
    return true;
}

void FakeWebView::startLoad()
{
    ++m_loading;
    if (m_hasProvisional) {
        m_hasProvisional = false;
        m_current = m_provisional;
        // A back or forward move only shifts the index. Otherwise a new address cuts the forward
        // entries: with A, B, C and index 1, loading D keeps A and B, appends D and sets index 2.
        // The address already at the index, as on a reload, adds nothing.
        if (m_provisionalIndex >= 0) {
            m_index = m_provisionalIndex;
        } else if (m_index < 0 || m_history.at(m_index) != m_current) {
            m_history = m_history.mid(0, m_index + 1);
            m_history.append(m_current);
            m_index = int(m_history.size()) - 1;
        }
        m_provisionalIndex = -1;
    }
    didStartLoad();
}

void FakeWebView::finishLoad()
{
    m_loading = qMax(0, m_loading - 1);
    didFinishLoad();
}

void FakeWebView::failLoad(const QString& error)
{
    m_loading = qMax(0, m_loading - 1);
    didFailLoad(error);
}

void FakeWebView::completeLoad()
{
    startLoad();
    finishLoad();
}

}  // namespace kit
