#pragma once

#include "kit/ui/Image.h"

#include <QVariantMap>

// The web page's toolbar icons, drawn at run time as black shapes on a transparent
// ground: the buttons colour them with their tint. The theme attributes are accepted
// and change nothing in the drawing. Each call draws a new image.
namespace KTWebViewControllerIcons {

kit::Image KTWebViewControllerIcon_backButtonWithAttributes(const QVariantMap& attributes);
kit::Image KTWebViewControllerIcon_forwardButtonWithAttributes(const QVariantMap& attributes);
kit::Image KTWebViewControllerIcon_refreshButtonWithAttributes(const QVariantMap& attributes);
kit::Image KTWebViewControllerIcon_stopButtonWithAttributes(const QVariantMap& attributes);
kit::Image KTWebViewControllerIcon_actionButtonWithAttributes(const QVariantMap& attributes);

// Fills `path` black (non-zero rule) into a new transparent image of `size` points at
// the main screen's scale. Shared with the share activities' images.
kit::Image drawIcon(const QSizeF& size, const QPainterPath& path);
// A closed polygon through `points`, as one sub-path.
void addPolygon(QPainterPath& path, std::initializer_list<QPointF> points);

}  // namespace KTWebViewControllerIcons
