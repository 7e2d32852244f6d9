#include "kit/core/Settings.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

// Two instances of the application on one desktop (./run's demo peer beside the user's):
// the second opens beside the first, inside the screen, and its title names it.
class WindowOnDesktopTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { kit::Settings::clearOverrides(); }

    void aSecondInstanceOpensBesideTheFirst()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        kit::Window first;
        first.makeKeyAndVisible();

        kit::Settings::override(QStringLiteral("kitWindowSlot"), QStringLiteral("1"));
        kit::Settings::override(QStringLiteral("kitInstanceTitle"), QStringLiteral("张三"));
        kit::Window peer;
        peer.makeKeyAndVisible();

        QCOMPARE(first.frameGeometry().topLeft(), area.topLeft());
        QCOMPARE(peer.frameGeometry().top(), first.frameGeometry().top());
        QVERIFY(peer.frameGeometry().left() > first.frameGeometry().right());
        QVERIFY(area.contains(peer.frameGeometry()));
        // A title of its own, not Qt's fallback to the application's name: X11's older
        // WM_NAME, which xdotool and xwininfo read, holds only a window's own title.
        QCOMPARE(first.windowTitle(), QGuiApplication::applicationDisplayName());
        QCOMPARE(peer.windowTitle(), QGuiApplication::applicationDisplayName() + QStringLiteral(" — 张三"));
    }

    // A place past the screen's edge stays on the screen.
    void aFarSlotStaysOnTheScreen()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        kit::Settings::override(QStringLiteral("kitWindowSlot"), QStringLiteral("9"));
        kit::Window far;
        far.makeKeyAndVisible();
        QVERIFY(area.contains(far.frameGeometry()));
        QVERIFY(far.frameGeometry().left() > area.center().x());
    }

    // The app is a phone screen: resized, maximised or put full screen, the window keeps
    // the phone's size, so that no part of a screen stretches alone.
    void theWindowKeepsThePhonesSize()
    {
        const QSize phone = kit::Screen::mainScreen().bounds().size().toSize();
        kit::Window window;
        auto* root = new kit::ViewController;
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.minimumSize(), phone);
        QCOMPARE(window.maximumSize(), phone);

        window.resize(1280, 1005);
        QCOMPARE(window.size(), phone);
        window.showMaximized();
        QTRY_VERIFY(!(window.windowState() & Qt::WindowMaximized));
        QTRY_COMPARE(window.size(), phone);
        window.showFullScreen();
        QTRY_VERIFY(!(window.windowState() & Qt::WindowFullScreen));
        QTRY_COMPARE(window.size(), phone);
        QCOMPARE(root->view()->frame().size(), QSizeF(phone));
    }
};

KT_TEST(WindowOnDesktopTest)
#include "tst_Window.moc"
