/*
 * Opens a location screen on a navigation stack and checks both of its modes: finding and sending
 * the user's position, and showing a given pin. init routes the position source, the permission
 * and the geocoder through hooks tied to the fields of the test class. A coordinate enters through
 * push, turns up as an entry in lookups, goes back to the screen when answer completes it, and
 * leaves through Receiver. servicesOn and authorization must be set before a screen is created,
 * since the hooks read them when called.
 */
#include "PrivateChat/SubClass/ChatView/LocationViewController.h"
#include "kit/core/Clock.h"
#include "kit/location/Geocoder.h"
#include "kit/location/PushedPositionSource.h"
#include "kit/ui/HUD.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/SystemAlert.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace kt::test;

namespace {

class Receiver : public QObject, public LocationViewDelegate {
public:
    void sendLocationLatitude(double latitude, double longitude, const QString& address) override
    {
        sent.append({latitude, longitude, address});
    }
    struct Sent {
        double latitude;
        double longitude;
        QString address;
    };
    QList<Sent> sent;
};

// A question put to the geocoder together with its callback; nothing comes back until a test calls
// done, in whatever order it likes.
struct Lookup {
    kit::Location location;
    kit::Geocoder::Completion done;
};

}  // namespace

class TestLocationViewController : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> app;
    std::unique_ptr<kit::VirtualClock> clock;
    std::unique_ptr<kit::Window> window;
    kit::NavigationController* nav = nullptr;
    // Created with a parent that owns it, so the guarded pointer turns null when that parent goes;
    // push checks for this.
    QPointer<kit::PushedPositionSource> source;
    bool servicesOn = true;
    kit::LocationManager::AuthorizationStatus authorization = kit::LocationManager::AuthorizedWhenInUse;
    QList<Lookup> lookups;

    LocationViewController* open(LocationViewController* screen)
    {
        nav->pushViewController(screen, false);
        QCoreApplication::processEvents();
        return screen;
    }
    // The HUD up now; one that was hidden is gone once its fade has run.
    QString hud(LocationViewController* screen) const
    {
        // Each call costs one virtual second for the fade. processEvents alone would not carry out
        // a deleteLater here, so the deferred deletes are sent by hand.
        clock->advance(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kit::HUD* h = kit::HUD::HUDForView(screen->view());
        return h && !h->isHidden() ? h->labelText() : QString();
    }
    void push(double latitude, double longitude)
    {
        // A failed QVERIFY leaves only push, not the test that called it; the failure is still
        // recorded.
        QVERIFY(source);
        source->push(latitude, longitude);
        QCoreApplication::processEvents();
    }
    void answer(int index, const QString& name)
    {
        lookups[index].done({kit::Placemark{name, {}, {}}}, std::nullopt);
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        app = std::make_unique<AppFixture>();
        clock = std::make_unique<kit::VirtualClock>();
        // The same object runs all the test functions, so values set by the one before have to be
        // put back.
        servicesOn = true;
        authorization = kit::LocationManager::AuthorizedWhenInUse;
        lookups.clear();
        kit::LocationManager::setSourceFactory([this](QObject* parent) -> kit::PositionSource* {
            if (!servicesOn)
                return nullptr;
            auto* s = new kit::PushedPositionSource(parent);
            if (parent->parent())  // the map's own tracking, not the availability probe
                source = s;
            return s;
        });
        kit::LocationManager::setAuthorizationProvider([this] { return authorization; });
        kit::Geocoder::setResolver([this](const kit::Location& location, kit::Geocoder::Completion done) {
            lookups.append({location, done});
        });
        window = std::make_unique<kit::Window>();
        nav = new kit::NavigationController(new kit::ViewController);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    void cleanup()
    {
        for (auto* alert : kit::SystemAlert::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        // The window goes first, while the hooks and the clock its screens may use still exist.
        // The hooks capture this object and are cleared so that nothing calls into it afterwards.
        window.reset();
        kit::Geocoder::setResolver({});
        kit::LocationManager::setSourceFactory({});
        kit::LocationManager::setAuthorizationProvider({});
        clock.reset();
        app.reset();
    }

    void sendsTheLatestLookupsPositionAndName()
    {
        Receiver chat;
        auto* screen = new LocationViewController;
        screen->setDelegate(&chat);
        open(screen);
        QCOMPARE(screen->title(), QString("位置"));
        QVERIFY(screen->mapView()->showsUserLocation());
        QVERIFY(screen->sendItem());
        QVERIFY(!screen->sendItem()->isEnabled());
        QCOMPARE(hud(screen), QString("正在定位..."));
        QVERIFY(screen->locationManager());

        push(39.9, 116.3);
        push(39.95, 116.35);
        QCOMPARE(lookups.size(), 2);
        QVERIFY(!screen->sendItem()->isEnabled());  // no address yet
        // The second lookup comes back first; then the first: it wins, with its own name.
        answer(1, "五道口");
        QVERIFY(screen->sendItem()->isEnabled());
        QCOMPARE(hud(screen), QString());
        QCOMPARE(screen->annotation()->coordinate().latitude, 39.95);
        // Answers count by arrival, not by age of the position: the older lookup came in last, so
        // its name and its 39.9 replace 39.95 together, and there is still a single pin.
        answer(0, "中关村");
        QCOMPARE(screen->addressString(), QString("中关村"));
        QCOMPARE(screen->mapView()->region().center.latitude, 39.9);
        QCOMPARE(screen->mapView()->region().span.latitudeDelta, 0.01);
        QCOMPARE(screen->mapView()->annotations().size(), 1);
        // A failed lookup changes nothing.
        push(40.0, 116.4);
        lookups[2].done({}, kit::GeocodeError{kit::GeocodeError::Network, "offline"});
        QCoreApplication::processEvents();
        // A new position alone does not move the coordinate; it takes a successful lookup, so 40.0
        // never shows up.
        QCOMPARE(screen->currentLocationCoordinate().latitude, 39.9);

        screen->sendLocation();
        QCOMPARE(chat.sent.size(), 1);
        QCOMPARE(chat.sent[0].latitude, 39.9);
        QCOMPARE(chat.sent[0].longitude, 116.3);
        QCOMPARE(chat.sent[0].address, QString("中关村"));
        QCOMPARE(nav->viewControllers().size(), 1);
    }

    void sendWithoutADelegateStillLeaves()
    {
        auto* screen = open(new LocationViewController);
        screen->sendLocation();
        QCOMPARE(nav->viewControllers().size(), 1);
    }

    void showModeCentresThePin()
    {
        auto* screen = open(new LocationViewController(kit::Coordinate{31.23, 121.47}));
        QVERIFY(!screen->isSendLocation());
        QVERIFY(!screen->sendItem());
        QVERIFY(!screen->navigationItem()->rightBarButtonItem());
        QVERIFY(!screen->mapView()->showsUserLocation());
        QVERIFY(!screen->mapView()->userLocation());
        QCOMPARE(screen->mapView()->region().center.longitude, 121.47);
        QCOMPARE(screen->mapView()->region().span.longitudeDelta, 0.01);
        QCOMPARE(screen->mapView()->annotations().size(), 1);
        // The pin has to land in the middle of the view, which shows that the region was applied
        // and not just stored.
        QCOMPARE(screen->mapView()->pointForCoordinate(screen->annotation()->coordinate()),
                 screen->mapView()->bounds().center());
        QVERIFY(screen->addressString().isEmpty());
        QCOMPARE(hud(screen), QString());
    }

    // authorization travels as an int and is cast back in the test. wait is the time until the
    // failure: two rows fail at once, one after the map's timeout. Denied permission takes the HUD
    // away without an alert, the other two raise one.
    void failuresToLocate_data()
    {
        QTest::addColumn<bool>("services");
        QTest::addColumn<int>("authorization");
        QTest::addColumn<double>("wait");
        QTest::addColumn<bool>("alert");
        QTest::newRow("services off: code 0")
            << false << int(kit::LocationManager::AuthorizedWhenInUse) << 0.0 << true;
        QTest::newRow("no fix in time: code 0") << true << int(kit::LocationManager::AuthorizedWhenInUse)
                                                << kit::MapView::kUserLocationTimeout << true;
        QTest::newRow("denied: code 1") << true << int(kit::LocationManager::Denied) << 0.0 << false;
    }
    void failuresToLocate()
    {
        QFETCH(bool, services);
        QFETCH(int, authorization);
        QFETCH(double, wait);
        QFETCH(bool, alert);
        servicesOn = services;
        // this-> is needed because QFETCH declared a local of the same name.
        this->authorization = kit::LocationManager::AuthorizationStatus(authorization);
        auto* screen = new LocationViewController;
        // Not through open, which processes events: with wait at 0 the failure arrives with them,
        // and the HUD would be gone before its text was read.
        nav->pushViewController(screen, false);
        QCOMPARE(hud(screen), QString("正在定位..."));
        QCOMPARE(bool(screen->locationManager()), services);
        QCoreApplication::processEvents();
        if (wait > 0) {
            QCOMPARE(hud(screen), QString("正在定位..."));
            // hud has already used up two seconds by now, so adding the full wait goes past the
            // timeout.
            clock->advance(wait);
        }
        QCOMPARE(hud(screen), QString());
        const auto alerts = kit::SystemAlert::visibleAlerts();
        QCOMPARE(alerts.size(), alert ? 1 : 0);
        if (alert) {
            QCOMPARE(alerts[0]->message(), QString("定位失败"));
            QCOMPARE(alerts[0]->buttonTitles(), QStringList{"确定"});
        }
        QVERIFY(!screen->sendItem()->isEnabled());
    }
};

KT_TEST(TestLocationViewController)
#include "tst_LocationViewController.moc"
