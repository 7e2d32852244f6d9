#pragma once

#include <QGeoPositionInfoSource>

// A position source that reports what it is given: tests and the demo push fixes
// into it instead of waiting for a receiver the desktop does not have.
namespace kit {

class PushedPositionSource : public QGeoPositionInfoSource {
    Q_OBJECT
public:
    explicit PushedPositionSource(QObject* parent = nullptr);

    // Reported at once while updates run; otherwise only kept as the last position.
    void push(double latitude, double longitude);
    bool isRunning() const { return m_running; }

    QGeoPositionInfo lastKnownPosition(bool fromSatellitePositioningMethodsOnly = false) const override;
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }

public slots:
    void startUpdates() override { m_running = true; }
    void stopUpdates() override { m_running = false; }
    void requestUpdate(int timeout = 0) override;

private:
    QGeoPositionInfo m_last;
    bool m_running = false;
};

}  // namespace kit
