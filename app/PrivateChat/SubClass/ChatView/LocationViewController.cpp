/*
 * Runs the map screen in its two modes. In send mode viewDidLoad switches the map's user position
 * on and starts locating; each position update goes through a reverse lookup, and a lookup that
 * finds a place stores its address and calls removeToLocation, which centres the map, moves the
 * pin and enables the send button. Sending passes the stored coordinate and address to the
 * delegate and closes the screen. In show mode viewDidLoad calls removeToLocation directly with
 * the given coordinate.
 */
#include "PrivateChat/SubClass/ChatView/LocationViewController.h"

#include "Common/KTStyle.h"
#include "Common/UIViewController+HUD.h"
#include "PrivateChat/SubClass/ChatView/KTChatViewResources.h"
#include "kit/core/Localization.h"
#include "kit/device/DeviceInfo.h"
#include "kit/location/Geocoder.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/SystemAlert.h"

#include <QPointer>

namespace {
// Used for both the latitude and the longitude span of the region shown around a place.
constexpr double kSpan = 0.01;
}  // namespace

LocationViewController::LocationViewController() : m_isSendLocation(true) {}

LocationViewController::LocationViewController(const kit::Coordinate& location)
    : m_isSendLocation(false), m_currentLocationCoordinate(location)
{
}

// The QPointer turns null when the screen is deleted, so the next call makes a new one instead of
// returning a dangling pointer. While it lives, the same object comes back with its last address
// and coordinate.
LocationViewController* LocationViewController::defaultLocation()
{
    static QPointer<LocationViewController> shared;
    if (!shared)
        shared = new LocationViewController;
    return shared;
}

void LocationViewController::viewDidLoad()
{
    // Comes before the back arrow is looked up by name, since the image is in resources that
    // load() registers.
    KTChatViewResources::load();
    setTitle(kit::localized(QStringLiteral("位置")));

    auto* back = kit::Button::buttonWithType(kit::Button::Custom);
    back->setFrame(QRectF(0, 0, 44, 44));
    back->setImage(kit::Image::named(QStringLiteral("LeftNavigationBar")));
    back->addTarget(this, &LocationViewController::goBack, kit::ControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(new kit::BarButtonItem(back));

    m_mapView = new kit::MapView(view()->bounds());
    m_mapView->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
    // Set before the user's position is switched on below, so the first update already finds its
    // delegate.
    m_mapView->setDelegate(this);
    m_mapView->setMapType(kit::MapView::Standard);
    m_mapView->setZoomEnabled(true);
    view()->addSubview(m_mapView);

    if (m_isSendLocation) {
        m_mapView->setShowsUserLocation(true);
        auto* send = kit::Button::buttonWithType(kit::Button::Custom);
        send->setFrame(QRectF(0, 0, 60, 44));
        send->setTitle(kit::localized(QStringLiteral("发送")));
        send->setTitleColor(KTStyle::chatSendTeal());
        send->setTitleColor(Qt::white, kit::ControlStateHighlighted);
        send->addTarget(this, &LocationViewController::sendLocation, kit::ControlEventTouchUpInside);
        m_sendItem = new kit::BarButtonItem(send);
        navigationItem()->setRightBarButtonItem(m_sendItem);
        // Stays disabled until removeToLocation has a position to send.
        m_sendItem->setEnabled(false);
        startLocation();
    } else {
        removeToLocation(m_currentLocationCoordinate);
    }
}

void LocationViewController::goBack()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void LocationViewController::startLocation()
{
    // The manager's delegate methods here deal with authorization alone; the position that gets
    // sent comes from the map view's updates.
    if (kit::LocationManager::locationServicesEnabled()) {
        m_locationManager = new kit::LocationManager(this);
        m_locationManager->setDelegate(this);
        m_locationManager->setDistanceFilter(5);
        m_locationManager->setDesiredAccuracy(kit::LocationManager::kAccuracyBestForNavigation);
        if (kit::DeviceInfo::systemVersionNumber() >= 8.0)
            m_locationManager->requestWhenInUseAuthorization();
    }
    // A repeated call locks sending again until the next position is found.
    if (m_isSendLocation && m_sendItem)
        m_sendItem->setEnabled(false);
    UIViewControllerHUD::showHudInView(this, view(), kit::localized(QStringLiteral("正在定位...")));
}

// Asks again as long as the user has not decided; any other status is left alone.
void LocationViewController::didChangeAuthorizationStatus(kit::LocationManager* manager, int status)
{
    if (status == kit::LocationManager::NotDetermined && kit::DeviceInfo::systemVersionNumber() >= 8.0)
        manager->requestWhenInUseAuthorization();
}

void LocationViewController::didUpdateUserLocation(kit::MapView*, const kit::Location& userLocation)
{
    // A lookup per update; each one that finds a place moves the pin to its own position,
    // so the address and the coordinate sent always belong together.
    auto* geocoder = new kit::Geocoder(this);
    // The reply can arrive after the screen is gone; the QPointer lets the callback notice that.
    QPointer<LocationViewController> self(this);
    // Copied, because the reference parameter may not outlive this call while the callback runs
    // later.
    const kit::Coordinate coordinate = userLocation.coordinate;
    geocoder->reverseGeocodeLocation(
        userLocation, [self, geocoder, coordinate](const QList<kit::Placemark>& placemarks,
                                                   const std::optional<kit::GeocodeError>& error) {
            geocoder->deleteLater();
            // A failed or empty lookup changes nothing: the earlier pin, address and button state
            // stay.
            if (!self || error || placemarks.isEmpty())
                return;
            // Stored before removeToLocation enables the button, so a send finds the matching
            // address. A place without a name gives an empty one.
            self->setAddressString(placemarks.first().name.value_or(QString()));
            self->removeToLocation(coordinate);
        });
}

void LocationViewController::didFailToLocateUserWithError(kit::MapView*, int code)
{
    // The waiting hint goes for any error, but the alert shows for an unknown location alone.
    UIViewControllerHUD::hideHud(this);
    if (code == kit::MapView::LocationUnknown)
        (new kit::SystemAlert(QString(), QStringLiteral("定位失败"), nullptr,
                              kit::localized(QStringLiteral("确定")), {}))
            ->show();
}

// Needs the map view, so viewDidLoad must have run first.
void LocationViewController::removeToLocation(const kit::Coordinate& coordinate)
{
    UIViewControllerHUD::hideHud(this);
    m_currentLocationCoordinate = coordinate;
    const kit::CoordinateRegion region{coordinate, {kSpan, kSpan}};
    m_mapView->setRegion(m_mapView->regionThatFits(region), true);
    if (m_isSendLocation && m_sendItem)
        m_sendItem->setEnabled(true);
    createAnnotationWithCoords(coordinate);
}

void LocationViewController::createAnnotationWithCoords(const kit::Coordinate& coordinate)
{
    // One annotation is reused: it comes off the map before its coordinate changes and goes back
    // on afterwards, so repeated updates never pile up pins.
    if (m_annotation)
        m_mapView->removeAnnotation(m_annotation);
    else
        m_annotation = std::make_shared<kit::PointAnnotation>();
    m_annotation->setCoordinate(coordinate);
    m_mapView->addAnnotation(m_annotation);
}

void LocationViewController::sendLocation()
{
    // The delegate gets the location before the screen is popped; without a delegate the screen
    // just closes.
    if (LocationViewDelegate* d = delegate())
        d->sendLocationLatitude(m_currentLocationCoordinate.latitude, m_currentLocationCoordinate.longitude,
                                m_addressString);
    goBack();
}
