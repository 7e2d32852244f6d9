#include "KTWebRequestPolicy.h"

KTWebRequestDecision KTWebRequestPolicy(const kit::WebRequest& request, kit::WebViewNavigationType type,
                                        const QUrl& currentPage, const QString& completeUrl)
{
    const QUrl& u = request.url;
    if (u.toString() == completeUrl)
        return {.load = false, .finishesProgress = true};
    const bool fragmentJump = u.hasFragment() && !currentPage.isEmpty() &&
                              u.toString(QUrl::RemoveFragment) == currentPage.toString();
    const bool topLevel = request.mainDocumentURL == u;
    const bool webScheme = kit::WebView::isWebScheme(u);
    return {.startsNewPage =
                !fragmentJump && webScheme && topLevel && type != kit::WebViewNavigationTypeBackForward};
}
