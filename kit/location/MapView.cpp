/*
 * Draws a simple map and follows the user's position on it. The region places everything:
 * pointForCoordinate turns coordinates into view points from it, and drawRect uses that for the
 * graticule, the dot and the pins, so the setters just store and ask for a repaint. Tracking runs
 * beside this: setShowsUserLocation starts a LocationManager and a time-out, fixes come back
 * through didUpdateToLocation and failures through fail, and both stay quiet once tracking is off.
 */
#include "kit/location/MapView.h"

#include "kit/core/Clock.h"
#include "kit/ui/Font.h"

#include <QPainter>
#include <cmath>

namespace kit {

MapView::MapView(const QRectF& frame, QWidget* parent) : View(frame, parent)
{
    setBackgroundColor(QColor(0xe8, 0xee, 0xf2));
    setClipsToBounds(true);
}

MapView::~MapView()
{
    if (m_timeout)
        cancelAfter(m_timeout);
}

void MapView::setMapType(MapType type)
{
    m_mapType = type;
    update();
}

void MapView::setRegion(const CoordinateRegion& region, bool)
{
    m_region = region;
    update();
}

void MapView::addAnnotation(const PointAnnotationPtr& annotation)
{
    // Pins are compared by pointer, so adding the same object twice keeps one entry, while two
    // objects at one coordinate both stay. Null must not get in, because drawRect dereferences
    // each entry.
    if (annotation && !m_annotations.contains(annotation))
        m_annotations.append(annotation);
    update();
}

void MapView::removeAnnotation(const PointAnnotationPtr& annotation)
{
    m_annotations.removeAll(annotation);
    update();
}

void MapView::setShowsUserLocation(bool shows)
{
    if (shows == m_showsUserLocation)
        return;
    m_showsUserLocation = shows;
    if (!shows) {
        if (m_manager)
            m_manager->stopUpdatingLocation();
        if (m_timeout)
            cancelAfter(m_timeout);
        m_timeout = 0;
        // Forgetting the fix makes the next start wait for a new report, and its time-out is
        // judged by that report alone.
        m_userLocation.reset();
        update();
        return;
    }
    const auto status = LocationManager::authorizationStatus();
    if (status == LocationManager::Denied || status == LocationManager::Restricted) {
        // Reported on the next turn, so the delegate is not called from inside this setter; fail
        // checks again that tracking is still wanted by then.
        onNextTurn(this, [this] { fail(Denied); });
        return;
    }
    if (!LocationManager::locationServicesEnabled()) {
        onNextTurn(this, [this] { fail(LocationUnknown); });
        return;
    }
    // Made once and kept across switching off and on, so a restart can hand over the last fix
    // first. The view is its QObject parent and deletes it.
    if (!m_manager) {
        m_manager = new LocationManager(this);
        m_manager->setDelegate(this);
    }
    m_manager->startUpdatingLocation();
    m_timeout = after(this, kUserLocationTimeout, [this] {
        // The id is spent once the timer fires; clearing it keeps later code from cancelling it. A
        // fix does not cancel the timer, hence the check, and tracking goes on after the failure,
        // so a late fix still shows.
        m_timeout = 0;
        if (!m_userLocation)
            fail(LocationUnknown);
    });
}

void MapView::didUpdateToLocation(LocationManager*, const Location& newLocation,
                                  const std::optional<Location>&)
{
    if (!m_showsUserLocation)
        return;
    m_userLocation = newLocation;
    update();
    if (auto* d = m_delegate.get())
        d->didUpdateUserLocation(this, newLocation);
}

void MapView::fail(int code)
{
    if (!m_showsUserLocation)
        return;
    if (auto* d = m_delegate.get())
        d->didFailToLocateUserWithError(this, code);
}

QPointF MapView::pointForCoordinate(const Coordinate& c) const
{
    const QRectF b = bounds();
    // A span of zero or less counts as one degree, which keeps the divisions below valid.
    const double latSpan = m_region.span.latitudeDelta > 0 ? m_region.span.latitudeDelta : 1;
    const double lngSpan = m_region.span.longitudeDelta > 0 ? m_region.span.longitudeDelta : 1;
    // The span fits the shorter side; the other side shows more of the map.
    const double side = std::min(b.width(), b.height());
    // With a 320 by 480 view and a span of 0.01, a point 0.005 north of the centre lands at y =
    // 240 - 0.5 * 320 = 80. Latitude is subtracted because y grows downwards.
    const double x = b.center().x() + (c.longitude - m_region.center.longitude) / lngSpan * side;
    const double y = b.center().y() - (c.latitude - m_region.center.latitude) / latSpan * side;
    return {x, y};
}

void MapView::drawRect(QPainter& painter, const QRectF&)
{
    const QRectF b = bounds();
    painter.setRenderHint(QPainter::Antialiasing);
    // A graticule of ten lines across the span, whatever its scale.
    const double latStep = std::max(1e-6, m_region.span.latitudeDelta / 10);
    const double lngStep = std::max(1e-6, m_region.span.longitudeDelta / 10);
    painter.setPen(QPen(QColor(0xc9, 0xd3, 0xda), 1));
    const Coordinate c = m_region.center;
    for (int i = -10; i <= 10; ++i) {
        // Lines sit on whole multiples of the step, so they move with the ground when the centre
        // changes: at step 1 and centre 48.3 they run from 38 to 58. Ten steps either way cover a
        // full span on each side of the centre, enough for a long side about twice the short one.
        const QPointF p = pointForCoordinate({std::floor(c.latitude / latStep + i) * latStep,
                                              std::floor(c.longitude / lngStep + i) * lngStep});
        painter.drawLine(QPointF(b.left(), p.y()), QPointF(b.right(), p.y()));
        painter.drawLine(QPointF(p.x(), b.top()), QPointF(p.x(), b.bottom()));
    }
    if (m_showsUserLocation && m_userLocation) {
        const QPointF p = pointForCoordinate(m_userLocation->coordinate);
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(QColor(0x1e, 0x88, 0xe5));
        painter.drawEllipse(p, 7, 7);
    }
    for (const PointAnnotationPtr& pin : m_annotations) {
        const QPointF p = pointForCoordinate(pin->coordinate());
        QPainterPath path;
        // The tip of the pin is the coordinate itself; the head rises 30 units above it.
        path.moveTo(p);
        path.cubicTo(p + QPointF(-12, -16), p + QPointF(-10, -30), p + QPointF(0, -30));
        path.cubicTo(p + QPointF(10, -30), p + QPointF(12, -16), p);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xe2, 0x57, 0x4c));
        painter.drawPath(path);
        painter.setBrush(Qt::white);
        painter.drawEllipse(p + QPointF(0, -21), 4, 4);
    }
    painter.setPen(QColor(0x55, 0x55, 0x55));
    painter.setFont(Font::systemFontOfSize(10));
    painter.drawText(b.adjusted(6, 0, -6, -6), Qt::AlignLeft | Qt::AlignBottom,
                     QStringLiteral("%1, %2").arg(c.latitude, 0, 'f', 5).arg(c.longitude, 0, 'f', 5));
}

}  // namespace kit
