#pragma once

#include <QDateTime>
#include <QMetaType>

// One fix of the location source, as the platform hands it to its delegates.
namespace kit {

struct Coordinate {
    double latitude = 0;
    double longitude = 0;
};

struct Location {
    Coordinate coordinate;
    double horizontalAccuracy = -1;  // metres; negative when unknown
    QDateTime timestamp;
};

}  // namespace kit

Q_DECLARE_METATYPE(kit::Location)
