#pragma once

// What the desktop session offers in place of the phone's own services, over the session
// D-Bus: local notifications show through the desktop's notification service
// (org.freedesktop.Notifications), and a click on one brings the main window to the
// front; a screen that the desktop locks (org.freedesktop.ScreenSaver, or GNOME's)
// counts as the background. The program turns it on; tests and the gallery keep to the
// kit's record. Qt D-Bus comes with Qt Gui anyway, but the bus is not touched before
// the first frame.
namespace kit {

struct LocalNotification;

namespace DesktopSession {

void start();
bool isStarted();
// Shows a notification that falls due. Where no notification service answers, the
// notification stays in the kit's record alone, which the log says once.
void show(const LocalNotification& notification);

}  // namespace DesktopSession

}  // namespace kit
