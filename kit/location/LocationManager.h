#pragma once

#include "kit/location/Location.h"
#include "kit/location/PositionSource.h"
#include "kit/ui/WeakDelegate.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

// The location service as the platform offers it: an authorisation status, a
// desired accuracy and distance filter, and a delegate told of each new fix with
// the one before it. Fixes come from this machine's positioning (Qt Positioning, in a
// module loaded when updates first start, after the first frame); the source and the
// authorisation answer are injectable, so tests and the demo drive them (the desktop
// usually has no fix at all).
namespace kit {

class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void didUpdateToLocation(LocationManager*, const Location& newLocation,
                                     const std::optional<Location>& oldLocation)
    {
        Q_UNUSED(newLocation);
        Q_UNUSED(oldLocation);
    }
    virtual void didChangeAuthorizationStatus(LocationManager*, int status) { Q_UNUSED(status); }
};

class LocationManager : public QObject {
    Q_OBJECT
public:
    enum AuthorizationStatus {
        NotDetermined = 0,
        Restricted = 1,
        Denied = 2,
        AuthorizedAlways = 3,
        AuthorizedWhenInUse = 4,
    };
    // Accuracies in metres, as the platform's constants.
    static constexpr double kAccuracyBestForNavigation = -2;
    static constexpr double kAccuracyBest = -1;
    static constexpr double kAccuracyNearestTenMeters = 10;
    static constexpr double kDistanceFilterNone = -1;

    // Makes the position source a manager starts; nullptr means "no source here".
    using SourceFactory = std::function<PositionSource*(QObject* parent)>;
    // Answers the app's authorisation; asked again on every read.
    using AuthorizationProvider = std::function<AuthorizationStatus()>;

    explicit LocationManager(QObject* parent = nullptr);
    ~LocationManager() override;

    // Whether a position source exists on this machine (with the injected factory: one it makes).
    static bool locationServicesEnabled();
    static AuthorizationStatus authorizationStatus();
    // Asks for when-in-use authorisation; the provider's answer, when it changed
    // from "not determined", is told to the delegate.
    void requestWhenInUseAuthorization();

    LocationManagerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(LocationManagerDelegate* delegate) { m_delegate.set(delegate); }
    double desiredAccuracy() const { return m_desiredAccuracy; }
    void setDesiredAccuracy(double metres) { m_desiredAccuracy = metres; }
    double distanceFilter() const { return m_distanceFilter; }
    void setDistanceFilter(double metres) { m_distanceFilter = metres; }

    // Without authorisation (denied or restricted) or without a source, nothing comes.
    // Started again after a fix, the last fix comes first, as on a phone.
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return m_updating; }
    std::optional<Location> location() const { return m_last; }

    // Injection points (tests, the demo); an empty function restores the default:
    // this machine's position source, authorisation granted when in use.
    static void setSourceFactory(SourceFactory factory);
    static void setAuthorizationProvider(AuthorizationProvider provider);

private:
    void positionUpdated(const Location& fix);
    void startSource();
    void tell(const Location& fix, const std::optional<Location>& old);

    WeakDelegate<LocationManagerDelegate> m_delegate;
    double m_desiredAccuracy = kAccuracyBest;
    double m_distanceFilter = kDistanceFilterNone;
    QPointer<PositionSource> m_source;
    bool m_updating = false;
    std::optional<Location> m_last;
    int m_fixes = 0;   // fixes from the source so far
    int m_starts = 0;  // the latest start hands the last fix, once
};

// Distance in metres between two coordinates (great circle).
double distanceBetween(const Coordinate& a, const Coordinate& b);

}  // namespace kit
