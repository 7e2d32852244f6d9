#pragma once

#include "kit/location/Location.h"

#include <QObject>
#include <functional>

// Where a location manager's fixes come from: this machine's positioning (through the
// module that carries Qt Positioning, kit/positioning) or a source that tests and the
// demo push fixes into.
namespace kit {

class PositionSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void startUpdates() = 0;
    virtual void stopUpdates() = 0;

signals:
    void positionUpdated(const kit::Location& fix);
};

// What the positioning module hands out: header-only, so that the module, which uses
// Qt and plain C++ only, never calls into the kit. New code that needs Qt Positioning
// adds to this interface and puts its body in the module.
class PositionFeed {
public:
    virtual ~PositionFeed() = default;
    virtual void startUpdates() = 0;
    virtual void stopUpdates() = 0;
};

// The module's entry: a feed over Qt's default position source reporting valid fixes
// to `onFix`, or nullptr when this machine has no position source.
// `nmeaTrack`: a file of NMEA sentences to replay as the positions, or empty for the
// machine's own source.
using PositionFeedCreate = PositionFeed* (*)(const QString& nmeaTrack,
                                             std::function<void(const Location&)> onFix);
inline constexpr const char* kPositioningModule = "kit_positioning";
inline constexpr const char* kPositioningEntry = "kt_position_feed_create";

}  // namespace kit
