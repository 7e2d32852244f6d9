#include "kit/messaging/CallVideoView.h"

#include "kit/media/VideoCapture.h"

#include <QPainter>

namespace kit {

CallVideoView::CallVideoView(const QRectF& frame, QWidget* parent)
    : View(frame, parent), m_preset(CaptureSessionPreset352x288)
{
}

QVariantMap CallVideoView::outputSettings() const
{
    return {{kPixelBufferPixelFormatTypeKey, kPixelFormat420YpCbCr8BiPlanarVideoRange}};
}

void CallVideoView::drawRect(QPainter& painter, const QRectF& rect)
{
    // The peer's picture would go here; with no media path the view shows its dark
    // backdrop under whatever background the screen gave it.
    painter.fillRect(rect, QColor(0, 0, 0, 200));
}

}  // namespace kit
