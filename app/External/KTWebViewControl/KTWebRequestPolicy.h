#pragma once

#include "kit/web/WebView.h"

#include <QUrl>

// What the web screen does with a navigation the page is about to make.
struct KTWebRequestDecision {
    bool load = true;               // the web view follows it
    bool finishesProgress = false;  // the page's own "loaded" signal from its hidden frame
    bool startsNewPage = false;     // a new top-level page: it becomes the screen's address
                                    // and the loading bar starts over
    bool operator==(const KTWebRequestDecision&) const = default;
};

// The decision for `request`, while the web view shows `currentPage` (empty before the
// first load). `completeUrl` is the address the page's load listener asks for once the
// page has finished; it is never loaded. A jump within the current page, a frame's load
// and a step back or forward through the history are followed without starting over,
// and only web addresses become the screen's page.
KTWebRequestDecision KTWebRequestPolicy(const kit::WebRequest& request, kit::WebViewNavigationType type,
                                        const QUrl& currentPage, const QString& completeUrl);
