#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <functional>

namespace kit {
class VirtualClock;
}

namespace gallery {

struct Page {
    QString name;
    std::function<QImage(kit::VirtualClock&)> render;
};

// Every page, in the order they are written.
QList<Page> pages();

}  // namespace gallery
