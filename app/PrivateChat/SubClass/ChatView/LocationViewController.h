#pragma once

#include "kit/location/LocationManager.h"
#include "kit/location/MapView.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/WeakDelegate.h"

#include <QPointer>

// Receives the location chosen in send mode.
class LocationViewDelegate {
public:
    virtual ~LocationViewDelegate() = default;
    virtual void sendLocationLatitude(double latitude, double longitude, const QString& address) = 0;
};

// The conversation's map screen. Send mode shows the user's own position, looks up its
// address and hands both to the delegate on "发送"; show mode shows a received location
// as a pin.
class LocationViewController : public kit::ViewController,
                               private kit::MapViewDelegate,
                               private kit::LocationManagerDelegate {
    Q_OBJECT
public:
    // Send mode.
    LocationViewController();
    // Show mode, at that coordinate.
    explicit LocationViewController(const kit::Coordinate& location);

    // A send-mode screen shared by the process, made on first use.
    static LocationViewController* defaultLocation();

    LocationViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(LocationViewDelegate* delegate) { m_delegate = delegate; }
    QString addressString() const { return m_addressString; }
    void setAddressString(const QString& address) { m_addressString = address; }

    bool isSendLocation() const { return m_isSendLocation; }
    kit::Coordinate currentLocationCoordinate() const { return m_currentLocationCoordinate; }
    kit::MapView* mapView() const { return m_mapView; }
    kit::PointAnnotationPtr annotation() const { return m_annotation; }
    kit::LocationManager* locationManager() const { return m_locationManager; }
    // "发送"; none in show mode.
    kit::BarButtonItem* sendItem() const { return m_sendItem; }

    void viewDidLoad() override;

    void startLocation();
    void removeToLocation(const kit::Coordinate& coordinate);
    void createAnnotationWithCoords(const kit::Coordinate& coordinate);
    void sendLocation();

private:
    void didUpdateUserLocation(kit::MapView* mapView, const kit::Location& userLocation) override;
    void didFailToLocateUserWithError(kit::MapView* mapView, int code) override;
    void didChangeAuthorizationStatus(kit::LocationManager* manager, int status) override;
    void goBack();

    bool m_isSendLocation;
    kit::Coordinate m_currentLocationCoordinate;
    QString m_addressString;
    kit::WeakDelegate<LocationViewDelegate> m_delegate;
    kit::MapView* m_mapView = nullptr;
    kit::PointAnnotationPtr m_annotation;
    kit::LocationManager* m_locationManager = nullptr;
    QPointer<kit::BarButtonItem> m_sendItem;
};
