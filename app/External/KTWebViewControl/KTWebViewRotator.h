#pragma once

#include "KTWebViewRotation.h"

#include "kit/ui/ImageView.h"
#include "kit/web/WebView.h"

#include <QPointer>

// Keeps a web page steady while the window turns: a picture of the page's visible part
// stands in for the web view during the turn, then the page takes back a zoom and an
// offset that show the same part.
class KTWebViewRotator {
public:
    // Whether the page follows the device width (read from its viewport after each load).
    void setPageWidthIsDynamic(bool dynamic) { m_dynamic = dynamic; }
    kit::ImageView* snapshot() const { return m_snapshot; }

    QRectF visibleRegion(kit::WebView* web, int orientation) const;
    // Before the turn: saves the page's geometry and puts the picture over `view`.
    void begin(kit::WebView* web, kit::View* view, int orientation);
    // Inside the turn's animation: the picture follows the web view's new size.
    void animate(kit::WebView* web, int orientation);
    // After the turn: the page's zoom and offset, and the web view back in place of the picture.
    void restore(kit::WebView* web);

private:
    QPointer<kit::ImageView> m_snapshot;
    KTWebViewState m_saved;
    bool m_dynamic = false;
    QRectF m_region;
};
