/*
 * Holds what web views share, whichever engine draws the page. The scroll facade stores a
 * requested offset or zoom and then signals it, while a report from the page is stored silently,
 * so it does not come back as a request. Load events pass to the delegate if one is set; without
 * one, shouldStartLoad() answers true.
 */
#include "kit/web/WebView.h"

#include "kit/core/NotificationCenter.h"

namespace kit {

void WebScrollView::setContentOffset(const QPointF& offset, bool animated)
{
    Q_UNUSED(animated);
    m_offset = offset;
    emit contentOffsetRequested(offset);
}

void WebScrollView::setZoomScale(double scale, bool animated)
{
    Q_UNUSED(animated);
    m_zoom = scale;
    emit zoomScaleRequested(scale);
}

void WebScrollView::setScrollEnabled(bool on)
{
    if (m_scrollEnabled == on)
        return;
    m_scrollEnabled = on;
    emit scrollEnabledChanged(on);
}

void WebScrollView::pageDidScroll(const QPointF& offset, const QSizeF& contentSize)
{
    m_offset = offset;
    m_contentSize = contentSize;
}

WebView::WebView(QWidget* parent) : View(parent), m_scrollView(new WebScrollView(this)) {}

WebView::~WebView() = default;

QString WebView::capScriptAnswer(const QString& answer)
{
    if (answer.size() <= kMaxScriptAnswer)
        return answer;
    int n = kMaxScriptAnswer;
    // A cut between the two halves of a surrogate pair would leave a broken character: if unit
    // 65535, counting from 0, is a high surrogate, 65535 units are kept instead of 65536.
    if (answer.at(n - 1).isHighSurrogate())
        --n;
    return answer.left(n);
}

bool WebView::isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool WebView::isSameWebOrigin(const QUrl& a, const QUrl& b)
{
    // A port left out counts as the scheme's default, so an https address without a port matches
    // the same one with 443.
    auto port = [](const QUrl& url) { return url.port(url.scheme().toLower() == u"https" ? 443 : 80); };
    return isWebScheme(a) && isWebScheme(b) && a.scheme().toLower() == b.scheme().toLower() &&
           a.host(QUrl::FullyDecoded).compare(b.host(QUrl::FullyDecoded), Qt::CaseInsensitive) == 0 &&
           port(a) == port(b);
}

bool WebView::shouldStartLoad(const WebRequest& request, WebViewNavigationType type)
{
    auto* d = delegate();
    return d ? d->webViewShouldStartLoad(this, request, type) : true;
}

void WebView::didStartLoad()
{
    if (auto* d = delegate())
        d->webViewDidStartLoad(this);
}

void WebView::didFinishLoad()
{
    if (auto* d = delegate())
        d->webViewDidFinishLoad(this);
}

void WebView::didFailLoad(const QString& error)
{
    if (auto* d = delegate())
        d->webViewDidFailLoad(this, error);
}

void WebView::setFullScreen(bool on)
{
    if (m_fullScreen == on)
        return;
    // Changed before the signal and the notification, so listeners that read isFullScreen() see
    // the new state.
    m_fullScreen = on;
    emit fullScreenChanged(on);
    NotificationCenter::defaultCenter().post(on ? UIMoviePlayerControllerDidEnterFullscreenNotification
                                                : UIMoviePlayerControllerDidExitFullscreenNotification,
                                             this);
}

}  // namespace kit
