#pragma once

#include "kit/ui/Forward.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace kit {
class Timer;
}  // namespace kit

// The validity's refresh button while it turns: the frames "MyPackageUpdate0"-"…7" every
// 0.1 s and a clear cover over the button that swallows further taps. It ends 1.8 s after
// the tap that started it (a stop a tap scheduled is never cancelled), or at once when the
// validity request fails; an answer that comes earlier does not shorten it.
class KTPackageRefresh : public QObject {
    Q_OBJECT
public:
    KTPackageRefresh(kit::Button* button, QObject* parent);

    bool isRunning() const;
    kit::View* coverView() const;
    bool isUpdateTime() const { return m_isUpdateTime; }
    void setIsUpdateTime(bool value) { m_isUpdateTime = value; }
    bool isCanStop() const { return m_isCanStop; }
    void setIsCanStop(bool value) { m_isCanStop = value; }

    // A tap: cover, frames, and the stop 1.8 s later.
    void start();
    void changeButtonImage();
    void judgeIsUpdating();
    // Ends the animation when both conditions hold.
    void stopTime();

private:
    QPointer<kit::Button> m_button;
    QPointer<kit::View> m_cover;
    std::shared_ptr<kit::Timer> m_timer;
    int m_picterNumber = 0;
    bool m_isUpdateTime = false;
    bool m_isCanStop = true;
};
