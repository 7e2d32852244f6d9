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
// Lets the stand-ins' answers come back over loopback, which takes real time:
// `milliseconds` of it with the clock standing still (the transfers' own time-outs run on
// it), then two rounds of settle.
void waitForAnswers(kit::VirtualClock& clock, int milliseconds = 1500);
// Lets the stand-ins' answers in: three rounds of a quarter second in real time, each
// followed by four rounds of settle.
void letAnswersIn(kit::VirtualClock& clock);
// Lets events and the clock run until `done` holds (10 s in real time at most), then settles.
void waitUntil(kit::VirtualClock& clock, const std::function<bool()>& done);
// The window after `seconds` more on the clock, with its pictures in, as renderWindow
// shows it.
QImage grab(kit::Window& window, kit::VirtualClock& clock, double seconds);

// The window as the phone's screen shows it: twice its points, on `background`.
QImage renderWindow(kit::Window& window, Qt::GlobalColor background = Qt::black);

}  // namespace gallery
