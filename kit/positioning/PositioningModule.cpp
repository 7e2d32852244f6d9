// The module that carries Qt Positioning: this machine's default position source.
#include "kit/location/PositionSource.h"

#include <QFile>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <memory>

namespace {

// Owns a Qt position source and turns its updates into kit fixes. The source is not started here;
// that waits for startUpdates.
class Feed : public kit::PositionFeed {
public:
    Feed(QGeoPositionInfoSource* source, std::function<void(const kit::Location&)> onFix)
        : m_source(source), m_onFix(std::move(onFix))
    {
        // The source is also the receiver object, so the connection ends with the source that this
        // object owns.
        QObject::connect(m_source.get(), &QGeoPositionInfoSource::positionUpdated, m_source.get(),
                         [this](const QGeoPositionInfo& info) {
                             // An update without a valid time and coordinate is dropped.
                             if (!info.isValid() || !m_onFix)
                                 return;
                             kit::Location fix;
                             fix.coordinate = {info.coordinate().latitude(), info.coordinate().longitude()};
                             // Without the attribute the fix keeps the accuracy a new Location
                             // starts with.
                             if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
                                 fix.horizontalAccuracy =
                                     info.attribute(QGeoPositionInfo::HorizontalAccuracy);
                             fix.timestamp = info.timestamp();
                             m_onFix(fix);
                         });
    }
    void startUpdates() override { m_source->startUpdates(); }
    void stopUpdates() override { m_source->stopUpdates(); }

private:
    std::unique_ptr<QGeoPositionInfoSource> m_source;
    std::function<void(const kit::Location&)> m_onFix;
};

}  // namespace

// Prefers the recorded track; with an empty path or a file that cannot be opened it falls back to
// the machine's default source. Returns null when there is none either, otherwise a newly
// allocated feed that the caller has to delete.
extern "C" Q_DECL_EXPORT kit::PositionFeed* kt_position_feed_create(
    const QString& nmeaTrack, std::function<void(const kit::Location&)> onFix)
{
    QGeoPositionInfoSource* source = nullptr;
    if (!nmeaTrack.isEmpty()) {
        // A recorded track replayed at its own pace (the desktop has no receiver).
        auto* nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
        // The source is the file's parent, so deleting the source also closes and frees the file,
        // on the failure path below too.
        auto* file = new QFile(nmeaTrack, nmea);
        if (file->open(QIODevice::ReadOnly)) {
            nmea->setDevice(file);
            source = nmea;
        } else {
            delete nmea;
        }
    }
    if (!source)
        source = QGeoPositionInfoSource::createDefaultSource(nullptr);
    return source ? new Feed(source, std::move(onFix)) : nullptr;
}
