#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <functional>

namespace kit {
class VirtualClock;
class Window;
}  // namespace kit

namespace gallery {

struct Page {
    QString name;
    std::function<QImage(kit::VirtualClock&)> render;
};

// Every page, in the order they are written.
QList<Page> pages();

// Pages written in other files of the gallery: each file registers its list with a static
// PageRegistrar; they follow pages(), in no fixed order between files.
struct PageRegistrar {
    explicit PageRegistrar(std::function<QList<Page>()> list);
};
QList<Page> registeredPages();

// Follows the pictures the shared image loader fetches for views, so that settle and grab
// wait for them (call once, before the first page).
void followPictures();

// Lets timers and replies run: `rounds` steps of 50 ms on the clock, each followed by
// events, then waits for the pictures on their way.
void settle(kit::VirtualClock& clock, int rounds = 20);
// The window after `seconds` more on the clock, with its pictures in, as renderWindow
// shows it.
QImage grab(kit::Window& window, kit::VirtualClock& clock, double seconds);

// The window as the phone's screen shows it: twice its points, on `background`.
QImage renderWindow(kit::Window& window, Qt::GlobalColor background = Qt::black);

}  // namespace gallery
