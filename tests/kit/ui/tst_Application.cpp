#include "kit/core/NotificationCenter.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <QLineEdit>
#include <QSignalSpy>
#include <QUuid>

namespace {

class Delegate : public QObject, public kit::ApplicationDelegate {
public:
    bool application_openURL(kit::Application*, const QUrl& url, const QString&, const QVariant&) override
    {
        opened << url;
        return true;
    }
    int application_supportedInterfaceOrientationsForWindow(kit::Application*, kit::Window*) override
    {
        return fullScreen ? kit::InterfaceOrientationMaskAll : kit::InterfaceOrientationMaskPortrait;
    }
    void applicationDidBecomeActive(kit::Application*) override { calls << "didBecomeActive"; }
    void applicationDidEnterBackground(kit::Application*) override { calls << "didEnterBackground"; }
    QList<QUrl> opened;
    QStringList calls;
    bool fullScreen = false;
};

}  // namespace

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { kit::Application::sharedApplication().setDelegate(nullptr); }

    void stateDriverPostsEachStep_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("posted");
        const QString resign = kit::UIApplicationWillResignActiveNotification;
        const QString background = kit::UIApplicationDidEnterBackgroundNotification;
        const QString foreground = kit::UIApplicationWillEnterForegroundNotification;
        const QString active = kit::UIApplicationDidBecomeActiveNotification;
        using A = kit::Application;
        QTest::newRow("active to background") << int(A::StateActive) << int(A::StateBackground)
                                              << QStringList{resign, background};
        QTest::newRow("background to active") << int(A::StateBackground) << int(A::StateActive)
                                              << QStringList{foreground, active};
        QTest::newRow("active to inactive") << int(A::StateActive) << int(A::StateInactive) << QStringList{resign};
        QTest::newRow("inactive to active") << int(A::StateInactive) << int(A::StateActive) << QStringList{active};
        QTest::newRow("no change") << int(A::StateActive) << int(A::StateActive) << QStringList{};
    }

    void stateDriverPostsEachStep()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, posted);
        auto& app = kit::Application::sharedApplication();
        app.setApplicationState(kit::Application::State(from));
        QObject observer;
        QStringList seen;
        for (const QString& name :
             {kit::UIApplicationWillResignActiveNotification, kit::UIApplicationDidEnterBackgroundNotification,
              kit::UIApplicationWillEnterForegroundNotification, kit::UIApplicationDidBecomeActiveNotification})
            kit::NotificationCenter::defaultCenter().addObserver(&observer, name, [&](const kit::Notification& n) {
                QCOMPARE(n.object, &app);
                seen << n.name;
            });
        app.setApplicationState(kit::Application::State(to));
        QCOMPARE(seen, posted);
        QCOMPARE(int(app.applicationState()), to);
    }

    void delegateHearsStateChangesAndQtStatesMap()
    {
        auto& app = kit::Application::sharedApplication();
        Delegate delegate;
        app.setApplicationState(kit::Application::StateActive);
        app.setDelegate(&delegate);
        app.setApplicationState(kit::Application::StateBackground);
        app.setApplicationState(kit::Application::StateActive);
        QCOMPARE(delegate.calls, QStringList({"didEnterBackground", "didBecomeActive"}));
        QCOMPARE(kit::Application::stateFromQt(Qt::ApplicationSuspended), kit::Application::StateBackground);
        QCOMPARE(kit::Application::stateFromQt(Qt::ApplicationInactive), kit::Application::StateInactive);
    }

    void secondInstanceForwardsItsUrls()
    {
        auto& app = kit::Application::sharedApplication();
        Delegate delegate;
        app.setDelegate(&delegate);
        const QString name = "kt-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QVERIFY(!kit::Application::forwardToRunningInstance(name, {QUrl("olvano://pay?x=1")}));
        QVERIFY(app.listenForOpenURLs(name));
        QVERIFY(kit::Application::forwardToRunningInstance(
            name, {QUrl("olvano://safepay/?result=9000"), QUrl("wx1234://pay/?ret=0")}));
        QTRY_COMPARE(delegate.opened.size(), 2);
        QCOMPARE(delegate.opened[0], QUrl("olvano://safepay/?result=9000"));
        QCOMPARE(delegate.opened[1].scheme(), QString("wx1234"));
    }

    void orientationFollowsTheDelegateMask()
    {
        auto& app = kit::Application::sharedApplication();
        Delegate delegate;
        app.setDelegate(&delegate);
        kit::Window window;
        window.makeKeyWindow();
        QCOMPARE(app.supportedInterfaceOrientationsForWindow(&window), 2);
        QVERIFY(!app.simulateOrientationChange(kit::InterfaceOrientationLandscapeLeft));
        delegate.fullScreen = true;
        QCOMPARE(app.supportedInterfaceOrientationsForWindow(&window), 30);
    }

    void overlayTakesEveryTouchAndKey()
    {
        kit::Window window;
        window.makeKeyAndVisible();
        auto* field = new QLineEdit(&window);
        field->setGeometry(20, 100, 200, 30);
        field->show();
        QApplication::setActiveWindow(&window);
        field->setFocus();
        QTest::keyClicks(field, "ab");
        QCOMPARE(field->text(), QString("ab"));

        auto* dim = new kit::View;
        dim->setBackgroundColor(QColor(0, 0, 0, 102));
        kit::Application::sharedApplication().addOverlay(dim);
        QCOMPARE(dim->frame(), window.bounds());
        QVERIFY(!field->hasFocus());
        QCOMPARE(window.childAt(30, 110), dim);
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(30, 110));
        QTest::keyClicks(QApplication::focusWidget(), "cd");
        QCOMPARE(field->text(), QString("ab"));
    }

    void recordedPlatformState()
    {
        auto& app = kit::Application::sharedApplication();
        QSignalSpy badge(&app, &kit::Application::iconBadgeNumberChanged);
        app.setApplicationIconBadgeNumber(7);
        QCOMPARE(app.applicationIconBadgeNumber(), 7);
        QCOMPARE(badge.size(), 1);
        // Several requests in flight: the first answer switches the indicator off.
        app.setNetworkActivityIndicatorVisible(true);
        app.setNetworkActivityIndicatorVisible(true);
        app.setNetworkActivityIndicatorVisible(false);
        QVERIFY(!app.isNetworkActivityIndicatorVisible());
        QVERIFY(!kit::Application::canOpenSettings());
        app.setApplicationIconBadgeNumber(0);
    }
};

KT_TEST(TestApplication)
#include "tst_Application.moc"
