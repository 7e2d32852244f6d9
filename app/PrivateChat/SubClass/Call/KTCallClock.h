#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace kit {
class Timer;
}

// The running time of a connected call: from start() it counts whole seconds on the kit
// clock, one tick a second, until stop(). A new start() counts from zero again.
class KTCallClock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~KTCallClock() override;

    void start();
    void stop();
    int seconds() const { return m_seconds; }

    // "%i:%i:%i", "00:%i" or "%i:%i", unpadded: 9 s is "00:9", 65 s "1:5".
    static QString text(int seconds);

signals:
    void ticked(int seconds);

private:
    int m_seconds = 0;
    std::shared_ptr<kit::Timer> m_timer;
};
