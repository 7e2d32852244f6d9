#include "kit/core/Settings.h"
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
};

KT_TEST(WindowOnDesktopTest)
#include "tst_Window.moc"
