/*
 * Builds the hold-to-talk overlay and runs its one-second display clock. A press resets both
 * counters and starts a repeating timer, and each tick updates the number and picks a picture from
 * the recorder's current level. Release, inside or outside, and destruction stop the timer. The
 * class only reads the recorder's meter; it neither starts nor ends a recording.
 */
#include "PrivateChat/SubClass/ChatView/MessageToolbar/DXRecordView.h"
#include "PrivateChat/SubClass/ChatView/KTChatViewResources.h"

#include "Common/KTStyle.h"
#include "External/DeviceUtil/EMCDDeviceManager.h"
#include "kit/core/Clock.h"
#include "kit/core/Localization.h"
#include "kit/core/Strings.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace {
QString slideUpHint()
{
    return kit::localized(QStringLiteral("手指上滑，取消发送"));
}
}  // namespace

DXRecordView::DXRecordView(const QRectF& frame, QWidget* parent) : kit::View(frame, parent)
{
    KTChatViewResources::load();
    const double w = frame.width();
    const double h = frame.height();
    // The translucency is set on a separate backing view, so the picture and labels, its siblings,
    // are not dimmed with it.
    auto* background = new kit::View(bounds(), this);
    background->setBackgroundColor(kit::Color::gray());
    background->setAlpha(0.6);
    background->setCornerRadius(5);
    background->setClipsToBounds(true);

    m_recordAnimationView = new kit::ImageView(QRectF(10, 0, w - 20, h - 40), this);
    m_recordAnimationView->setImage(kit::Image::named(voiceImageName(0)));

    m_textLabel = new kit::Label(QRectF(5, h - 60, w - 10, 25), this);
    m_textLabel->setTextAlignment(kit::TextAlignment::Center);
    m_textLabel->setBackgroundColor(Qt::transparent);
    m_textLabel->setFont(KTStyle::chatHintFont());
    m_textLabel->setTextColor(Qt::white);
    m_textLabel->setCornerRadius(5);
    m_textLabel->setClipsToBounds(true);
    m_textLabel->setText(slideUpHint());

    m_timeLabel = new kit::Label(QRectF(5, h - 30, w - 10, 25), this);
    m_timeLabel->setTextAlignment(kit::TextAlignment::Center);
    m_timeLabel->setBackgroundColor(Qt::transparent);
    m_timeLabel->setTextColor(Qt::white);
}

DXRecordView::~DXRecordView()
{
    stopTimer();
}

void DXRecordView::recordButtonTouchDown()
{
    // Ends any earlier timer first, so that a second press cannot leave two of them advancing the
    // same counters.
    stopTimer();
    m_tempStr = 0;
    m_tenCountDown = 10;
    m_timeLabel->setText(QStringLiteral("00"));
    m_textLabel->setText(slideUpHint());
    m_textLabel->setBackgroundColor(Qt::transparent);
    m_timer = kit::Timer::scheduled(
        1.0, true, [this] { setVoiceImage(); }, this);
}

void DXRecordView::recordButtonTouchUpInside()
{
    stopTimer();
}

void DXRecordView::recordButtonTouchUpOutside()
{
    stopTimer();
}

void DXRecordView::recordButtonDragOutside()
{
    // Only the hint changes here; the timer keeps running while the finger is outside.
    m_textLabel->setText(kit::localized(QStringLiteral("松开手指，取消发送")));
    m_textLabel->setBackgroundColor(KTStyle::chatCancelRed());
}

void DXRecordView::recordButtonDragInside()
{
    m_textLabel->setText(slideUpHint());
    m_textLabel->setBackgroundColor(Qt::transparent);
}

void DXRecordView::setVoiceImage()
{
    // Ticks 1 to 49 show 01 to 49. Tick 50 shows 10 and tick 59 shows 01, which leaves the
    // countdown at 0, so tick 60 stops the timer and the label stays at 01.
    m_tempStr += 1;
    if (m_tempStr < 50) {
        m_timeLabel->setText(kit::Strings::format("%02d", m_tempStr));
    } else if (m_tenCountDown < 1) {
        stopTimer();
    } else {
        m_timeLabel->setText(kit::Strings::format("%02d", m_tenCountDown));
        m_tenCountDown -= 1;
    }
    m_recordAnimationView->setImage(kit::Image::named(voiceImageName(0)));
    m_recordAnimationView->setImage(
        kit::Image::named(voiceImageName(EMCDDeviceManager::sharedInstance().emPeekRecorderVoiceMeter())));
}

QString DXRecordView::voiceImageName(double level)
{
    // Zero or less gives picture 1 and anything above 0.90 gives picture 20. A level of 0.07 is
    // 1.4 steps, rounded up to 2, so picture 3; exactly 0.90 gives 19.
    int n = 1;
    if (level > 0.90)
        n = 20;
    else if (level > 0)
        // Picture n covers 0.05 × (n − 2) < L ≤ 0.05 × (n − 1); the small allowance keeps
        // an exact boundary such as 0.05 in the lower picture.
        n = int(std::ceil(level / 0.05 - 1e-9)) + 1;
    return kit::Strings::format("VoiceSearchFeedback%03d", std::clamp(n, 1, 20));
}

void DXRecordView::stopTimer()
{
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
}
