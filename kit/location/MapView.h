#pragma once

#include "kit/location/Location.h"
#include "kit/location/LocationManager.h"
#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

#include <QList>
#include <memory>
#include <optional>

// The platform's map view, drawn by ourselves: no map library of this Qt has maps, and no
// tile server is within reach. A plain backdrop with a graticule scaled to the region
// shown, the pins, the user's dot and the centre's coordinates in small text. Tracking the
// user follows the kit's location source: every fix is reported as the user location
// updated; when no position can be had (no source, or no fix within the time-out on the
// kit clock) the failure has code 0, when permission is denied code 1.
namespace kit {

class MapView;

struct CoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
};

struct CoordinateRegion {
    Coordinate center;
    CoordinateSpan span;
};

class PointAnnotation {
public:
    Coordinate coordinate() const { return m_coordinate; }
    void setCoordinate(const Coordinate& coordinate) { m_coordinate = coordinate; }

private:
    Coordinate m_coordinate;
};
using PointAnnotationPtr = std::shared_ptr<PointAnnotation>;

class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    virtual void didUpdateUserLocation(MapView* mapView, const Location& userLocation)
    {
        Q_UNUSED(mapView);
        Q_UNUSED(userLocation);
    }
    virtual void didFailToLocateUserWithError(MapView* mapView, int code)
    {
        Q_UNUSED(mapView);
        Q_UNUSED(code);
    }
};

class MapView : public View, private LocationManagerDelegate {
    Q_OBJECT
public:
    enum MapType { Standard, Satellite, Hybrid };
    enum ErrorCode { LocationUnknown = 0, Denied = 1 };
    // How long tracking waits for a first fix before it reports code 0.
    static constexpr double kUserLocationTimeout = 30;

    explicit MapView(const QRectF& frame, QWidget* parent = nullptr);
    ~MapView() override;

    MapViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(MapViewDelegate* delegate) { m_delegate = delegate; }
    MapType mapType() const { return m_mapType; }
    void setMapType(MapType type);
    bool isZoomEnabled() const { return m_zoomEnabled; }
    void setZoomEnabled(bool enabled) { m_zoomEnabled = enabled; }

    CoordinateRegion region() const { return m_region; }
    void setRegion(const CoordinateRegion& region, bool animated = false);
    // The region with that centre and span, as the map would fit it.
    CoordinateRegion regionThatFits(const CoordinateRegion& region) const { return region; }

    void addAnnotation(const PointAnnotationPtr& annotation);
    void removeAnnotation(const PointAnnotationPtr& annotation);
    QList<PointAnnotationPtr> annotations() const { return m_annotations; }

    bool showsUserLocation() const { return m_showsUserLocation; }
    void setShowsUserLocation(bool shows);
    std::optional<Location> userLocation() const { return m_userLocation; }

    // Where a coordinate falls in the view for the current region.
    QPointF pointForCoordinate(const Coordinate& coordinate) const;

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    void didUpdateToLocation(LocationManager*, const Location& newLocation,
                             const std::optional<Location>& oldLocation) override;
    void fail(int code);

    WeakDelegate<MapViewDelegate> m_delegate;
    MapType m_mapType = Standard;
    bool m_zoomEnabled = true;
    CoordinateRegion m_region{{0, 0}, {180, 360}};
    QList<PointAnnotationPtr> m_annotations;
    bool m_showsUserLocation = false;
    LocationManager* m_manager = nullptr;
    std::optional<Location> m_userLocation;
    quint64 m_timeout = 0;
};

}  // namespace kit
