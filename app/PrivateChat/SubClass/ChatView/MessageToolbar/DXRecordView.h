#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/View.h"

#include <memory>

namespace kit {
class Timer;
}  // namespace kit

// The overlay while the user holds the talk button: the input level as a picture, how to
// cancel, and the seconds, which turn into a ten-second countdown before the limit.
class DXRecordView : public kit::View {
    Q_OBJECT
public:
    explicit DXRecordView(const QRectF& frame, QWidget* parent = nullptr);
    ~DXRecordView() override;

    void recordButtonTouchDown();
    void recordButtonTouchUpInside();
    void recordButtonTouchUpOutside();
    void recordButtonDragOutside();
    void recordButtonDragInside();
    // One tick of the display: the counter and the level picture.
    void setVoiceImage();

    // The level picture's name for an input level from 0 to 1.
    static QString voiceImageName(double level);

    kit::ImageView* recordAnimationView() const { return m_recordAnimationView; }
    kit::Label* textLabel() const { return m_textLabel; }
    kit::Label* timeLabel() const { return m_timeLabel; }
    bool isCounting() const { return m_timer != nullptr; }

private:
    void stopTimer();

    kit::ImageView* m_recordAnimationView;
    kit::Label* m_textLabel;
    kit::Label* m_timeLabel;
    int m_tempStr = 0;
    int m_tenCountDown = 10;
    std::shared_ptr<kit::Timer> m_timer;
};
