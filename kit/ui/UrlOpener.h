#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>
#include <functional>

// The one way the app hands a URL to the system. Only http and https go to the desktop
// (and tel: where dialling is the feature): the desktop's opener would otherwise run any
// scheme's handler or open local files. Tests install a fake that records what was asked.
namespace kit {

class UrlOpener {
public:
    // Whether the URL may be opened at all: http/https with a host, or tel: once allowed.
    static bool canOpenURL(const QUrl& url);
    // Opens it (through the fake when one is installed); false when refused or it failed.
    // The desktop's opener answers later: when nothing could open the link, a notice says
    // so on the screen and one line goes to the log.
    static bool openURL(const QUrl& url);

    // tel: is refused unless a caller that dials a configured number switches it on.
    static void setTelephoneAllowed(bool allowed);
    static bool isTelephoneAllowed();

    // Replaces the desktop opener (tests, the gallery); nullptr restores it. The handler
    // only ever sees URLs that passed canOpenURL.
    static void setHandler(std::function<bool(const QUrl&)> handler);
    // The desktop openers started and not yet ended.
    static int desktopOpenersRunning();
    // What was opened since the last clear (recorded whether faked or real).
    static QList<QUrl> opened();
    static void clearOpened();
};

}  // namespace kit
