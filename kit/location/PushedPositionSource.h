#pragma once

#include "kit/location/PositionSource.h"

// A position source that reports what it is given: tests and the demo push fixes
// into it instead of waiting for a receiver the desktop does not have.
namespace kit {

class PushedPositionSource : public PositionSource {
    Q_OBJECT
public:
    explicit PushedPositionSource(QObject* parent = nullptr);

    // Reported at once while updates run; otherwise only kept as the last position.
    void push(double latitude, double longitude);
    bool isRunning() const { return m_running; }
    Location lastKnownPosition() const { return m_last; }

    void startUpdates() override { m_running = true; }
    void stopUpdates() override { m_running = false; }

private:
    Location m_last;
    bool m_running = false;
};

}  // namespace kit
