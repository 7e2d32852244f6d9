/*
 * Checks location updates and reverse geocoding without a real receiver or service.
 * LocationManager gets its position source from a static factory; init() installs one that hands
 * out a pushed source and remembers it, so a slot can push fixes and read at once what the
 * delegate heard. Geocoder gets its answers from a static resolver or from a FakeGeocoder, and
 * gives them on a later turn. Factory, authorization provider and resolver are static and outlast
 * a slot, so whoever sets one has to put it back.
 */
#include "kit/core/Clock.h"
#include "kit/location/Geocoder.h"
#include "kit/location/LocationManager.h"
#include "kit/location/PushedPositionSource.h"
#include "support/TestRegistry.h"
#include "support/TestTurns.h"

#include <QPointer>
#include <QTemporaryFile>
#include <QTest>

namespace {

// Records what the manager tells its delegate.
struct Recorder : kit::LocationManagerDelegate {
    QList<kit::Location> fixes;
    // Filled in step with fixes, so the same index belongs to the same call; the entry is empty
    // when there was no earlier fix.
    QList<std::optional<kit::Location>> previous;
    QList<int> statuses;
    void didUpdateToLocation(kit::LocationManager*, const kit::Location& fix,
                             const std::optional<kit::Location>& old) override
    {
        fixes.append(fix);
        previous.append(old);
    }
    void didChangeAuthorizationStatus(kit::LocationManager*, int status) override { statuses.append(status); }
};

}  // namespace

class TestLocationManager : public QObject {
    Q_OBJECT
    QPointer<kit::PushedPositionSource> m_source;

private slots:
    void init()
    {
        // The factory runs when a manager wants a source. m_source is a guarded pointer that turns
        // null when the source is deleted, so a slot can also read from it that no source is
        // there.
        kit::LocationManager::setSourceFactory([this](QObject* parent) {
            auto* source = new kit::PushedPositionSource(parent);
            m_source = source;
            return source;
        });
    }
    void cleanup()
    {
        // The factory holds a pointer to this test object and must not outlive it; a provider left
        // behind would decide the authorization in later slots.
        kit::LocationManager::setSourceFactory({});
        kit::LocationManager::setAuthorizationProvider({});
    }

    void deliversFixesWithThePreviousOneWhileUpdating()
    {
        kit::LocationManager manager;
        Recorder recorder;
        manager.setDelegate(&recorder);
        // No provider is set here, so this is the default status.
        QCOMPARE(kit::LocationManager::authorizationStatus(), kit::LocationManager::AuthorizedWhenInUse);
        manager.startUpdatingLocation();
        QVERIFY(m_source && m_source->isRunning());

        m_source->push(31.2304, 121.4737);
        m_source->push(31.2400, 121.5000);
        // No turn runs between push and check: fixes reach the delegate inside push().
        QCOMPARE(recorder.fixes.size(), 2);
        QCOMPARE(recorder.fixes[0].coordinate.latitude, 31.2304);
        QCOMPARE(recorder.fixes[0].coordinate.longitude, 121.4737);
        QVERIFY(!recorder.previous[0].has_value());
        QCOMPARE(recorder.previous[1]->coordinate.latitude, 31.2304);

        // Stopped inside the delegate's answer or later: nothing more arrives.
        manager.stopUpdatingLocation();
        QVERIFY(!m_source->isRunning());
        m_source->push(30.0, 120.0);
        QCOMPARE(recorder.fixes.size(), 2);
    }

    // Started again while standing still (the receiver reports nothing new), the last fix
    // comes on the next turn, as on a phone; a new fix that comes first wins, and a first
    // start has nothing to hand.
    void restartHandsTheLastFix_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::newRow("standing still") << false;
        QTest::newRow("a new fix first") << true;
    }
    void restartHandsTheLastFix()
    {
        QFETCH(bool, moved);
        kit::LocationManager manager;
        Recorder recorder;
        manager.setDelegate(&recorder);
        // The repeated fix lies 0 m from the last one and still arrives, so the distance filter
        // does not hold it back.
        manager.setDistanceFilter(100);
        manager.startUpdatingLocation();
        kt::test::runPostedTurns();
        QVERIFY(recorder.fixes.isEmpty());
        m_source->push(31.2304, 121.4737);
        manager.stopUpdatingLocation();

        manager.startUpdatingLocation();
        QCOMPARE(recorder.fixes.size(), 1);  // not before the next turn
        // About 8 km away, well past the 100 m filter, so the fix is delivered at once.
        if (moved)
            m_source->push(31.3, 121.5);
        kt::test::runPostedTurns();
        // In both rows exactly one more fix has come. When a new one was pushed first, the pending
        // repeat is dropped; otherwise there would be 3.
        QCOMPARE(recorder.fixes.size(), 2);
        QCOMPARE(recorder.fixes[1].coordinate.latitude, moved ? 31.3 : 31.2304);
        // A repeated fix is given itself as the previous one.
        QCOMPARE(recorder.previous[1]->coordinate.latitude, 31.2304);
        // Stopped before the turn: nothing comes; started twice in one turn: once.
        manager.stopUpdatingLocation();
        manager.startUpdatingLocation();
        // Stopping withdraws the repeat that the start had queued.
        manager.stopUpdatingLocation();
        kt::test::runPostedTurns();
        QCOMPARE(recorder.fixes.size(), 2);
        manager.startUpdatingLocation();
        manager.stopUpdatingLocation();
        manager.startUpdatingLocation();
        kt::test::runPostedTurns();
        // Two starts in one turn add a single fix, 2 + 1 = 3: the repeat of the first start does
        // not come back with the second.
        QCOMPARE(recorder.fixes.size(), 3);
    }

    void distanceFilterDropsFixesTooCloseToTheLast()
    {
        kit::LocationManager manager;
        Recorder recorder;
        manager.setDelegate(&recorder);
        // With a 5 m filter the first and third fixes pass. 0.00001° of latitude is about 1.1 m
        // and is dropped; 0.001° is about 111.2 m.
        manager.setDistanceFilter(5);
        manager.startUpdatingLocation();
        m_source->push(31.0, 121.0);
        m_source->push(31.00001, 121.0);  // about 1 m away
        m_source->push(31.001, 121.0);    // about 111 m away
        QCOMPARE(recorder.fixes.size(), 2);
        QVERIFY(qAbs(kit::distanceBetween({31.0, 121.0}, {31.001, 121.0}) - 111.2) < 0.5);
    }

    void deniedAuthorisationStartsNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("starts");
        QTest::newRow("denied") << int(kit::LocationManager::Denied) << false;
        QTest::newRow("restricted") << int(kit::LocationManager::Restricted) << false;
        QTest::newRow("not determined") << int(kit::LocationManager::NotDetermined) << false;
        QTest::newRow("always") << int(kit::LocationManager::AuthorizedAlways) << true;
    }
    void deniedAuthorisationStartsNothing()
    {
        QFETCH(int, status);
        QFETCH(bool, starts);
        kit::LocationManager::setAuthorizationProvider(
            [status] { return kit::LocationManager::AuthorizationStatus(status); });
        kit::LocationManager manager;
        Recorder recorder;
        manager.setDelegate(&recorder);
        manager.requestWhenInUseAuthorization();
        // The request answers inside the call with the status already decided; while it is
        // undetermined there is nothing to report.
        QCOMPARE(recorder.statuses,
                 status == kit::LocationManager::NotDetermined ? QList<int>{} : QList<int>{status});
        manager.startUpdatingLocation();
        QCOMPARE(manager.isUpdating(), starts);
        // Without authorization the factory is not even asked for a source.
        QCOMPARE(bool(m_source), starts);
    }

    void noSourceMeansNoUpdatesAndNoCrash()
    {
        // A factory that yields nothing stands for a machine with no receiver: services count as
        // disabled, and starting leaves the manager idle.
        kit::LocationManager::setSourceFactory([](QObject*) { return nullptr; });
        QVERIFY(!kit::LocationManager::locationServicesEnabled());
        kit::LocationManager manager;
        manager.startUpdatingLocation();
        QVERIFY(!manager.isUpdating());
    }

    void delegateGoneBeforeAFixIsNotCalled()
    {
        kit::LocationManager manager;
        {
            // Screen is a QObject as well as a delegate, unlike the plain Recorder in the other
            // slots, so its end can be noticed through Qt.
            struct Screen : QObject, Recorder {};
            Screen screen;
            manager.setDelegate(&screen);
            manager.startUpdatingLocation();
        }
        m_source->push(31.0, 121.0);  // must not touch the gone delegate
        // The manager goes on updating without a delegate and keeps the fix for location().
        QVERIFY(manager.location().has_value());
    }
};

class TestGeocoder : public QObject {
    Q_OBJECT
private slots:
    void defaultAnswersNoPlacemarkOnALaterTurn()
    {
        kit::Geocoder geocoder;
        bool answered = false;
        std::optional<kit::GeocodeError> error;
        // Starts with one mark, so an empty list later shows that the callback replaced it.
        QList<kit::Placemark> marks{kit::Placemark{}};
        geocoder.reverseGeocodeLocation({{31.0, 121.0}}, [&](const auto& placemarks, const auto& e) {
            answered = true;
            marks = placemarks;
            error = e;
        });
        QVERIFY(!answered);
        QVERIFY(geocoder.isGeocoding());
        QTRY_VERIFY(answered);
        QVERIFY(marks.isEmpty());
        QVERIFY(error.has_value());
        QCOMPARE(error->code, int(kit::GeocodeError::NoResult));
    }

    void fakeAnswersAndRecords()
    {
        // Nothing hands the fake to the geocoder: constructing it is enough for the geocoder below
        // to answer from it.
        kit::FakeGeocoder fake;
        fake.answer({kit::Placemark{QStringLiteral("人民广场"), {}, {}}, kit::Placemark{}});
        kit::Geocoder geocoder;
        QList<kit::Placemark> marks;
        bool answered = false;
        geocoder.reverseGeocodeLocation({{31.2304, 121.4737}},
                                        [&](const auto& placemarks, const auto& error) {
                                            QVERIFY(!error);
                                            marks = placemarks;
                                            answered = true;
                                        });
        QTRY_VERIFY(answered);
        QCOMPARE(marks.size(), 2);
        QCOMPARE(marks[0].name.value(), QStringLiteral("人民广场"));
        // A place mark without a name has no value there, which differs from an empty name.
        QVERIFY(!marks[1].name.has_value());
        QCOMPARE(fake.requests().size(), 1);
        QCOMPARE(fake.requests()[0].coordinate.latitude, 31.2304);
    }

    // A table with two overlapping places, a far one and lines to skip.
    void placeTableNamesTheNearestPlaceWithinItsRadius_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("name");  // empty: no place mark
        QTest::newRow("at the square") << 31.2304 << 121.4737 << QStringLiteral("人民广场");
        // Some 480 m from the square (radius 800) and 150 m from the road (radius 600): both match
        // and the nearer one wins. The row above lies about 630 m from the road, so only the
        // square matches.
        QTest::newRow("nearer the road, inside both") << 31.2340 << 121.4765 << QStringLiteral("南京东路");
        QTest::newRow("outside every radius") << 31.3000 << 121.6000 << QString();
        QTest::newRow("the malformed line's spot") << 10.0 << 10.0 << QString();
    }

    void placeTableNamesTheNearestPlaceWithinItsRadius()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QString, name);
        QTemporaryFile table;
        QVERIFY(table.open());
        // Six fields separated by tabs: latitude, longitude, radius in metres, name, locality,
        // country. The comment and the blank line are skipped, as are the last two lines: one has
        // a word for its radius, the other has five fields. Both sit exactly on the spot that the
        // last data row asks for, so accepting either would give a mark.
        table.write(QStringLiteral("# demo places\n\n"
                                   "31.2304\t121.4737\t800\t人民广场\t上海市\t中国\n"
                                   "31.2350\t121.4775\t600\t南京东路\t上海市\t中国\n"
                                   "10\t10\tfar\t坏行\t\t\n"
                                   "10\t10\t500\t少一列\t\n")
                        .toUtf8());
        // Closing writes out the buffered text for the reader; the file itself stays until the
        // object goes.
        table.close();
        kit::Geocoder::setResolver(kit::Geocoder::placeTable(table.fileName()));
        kit::Geocoder geocoder;
        std::optional<QList<kit::Placemark>> marks;
        std::optional<kit::GeocodeError> error;
        geocoder.reverseGeocodeLocation({{latitude, longitude}}, [&](const auto& placemarks, const auto& e) {
            marks = placemarks;
            error = e;
        });
        QTRY_VERIFY(marks.has_value());
        // Put back before the comparisons, because a failed one leaves the slot at once and this
        // class has no cleanup().
        kit::Geocoder::setResolver({});
        if (name.isEmpty()) {
            QVERIFY(marks->isEmpty());
            QVERIFY(error.has_value());
            QCOMPARE(error->code, int(kit::GeocodeError::NoResult));
            return;
        }
        QVERIFY(!error);
        QCOMPARE(marks->size(), 1);
        QCOMPARE(marks->first().name.value(), name);
        QCOMPARE(marks->first().locality, QStringLiteral("上海市"));
        QCOMPARE(marks->first().country, QStringLiteral("中国"));
    }

    void geocoderGoneDropsTheAnswer()
    {
        kit::FakeGeocoder fake;
        bool answered = false;
        auto* geocoder = new kit::Geocoder;
        geocoder->reverseGeocodeLocation({}, [&](const auto&, const auto&) { answered = true; });
        delete geocoder;
        // An answer still queued for the deleted geocoder would come in these turns and set the
        // flag.
        kt::test::runPostedTurns();
        QVERIFY(!answered);
    }
};

KT_TEST(TestLocationManager)
KT_TEST(TestGeocoder)

#include "tst_Location.moc"
