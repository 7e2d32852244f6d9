#pragma once

#include "PrivateChat/SubClass/Call/KTCallAudio.h"
#include "PrivateChat/SubClass/Call/KTCallClock.h"
#include "PrivateChat/SubClass/Call/KTCallRecord.h"
#include "PrivateChat/SubClass/Call/KTCallVideo.h"
#include "kit/messaging/CallManager.h"
#include "kit/ui/Forward.h"
#include "kit/ui/SystemAlert.h"
#include "kit/ui/ViewController.h"

#include <QPointer>
#include <memory>

// Posted, with nothing, once the screen has closed.
inline const QString kCallControllerCloseNotification = QStringLiteral("callControllerClose");

// The full-screen page of one voice or video call: the peer, the call's state and
// running time, answer, reject, hang up, mute and loudspeaker. It dismisses itself when
// the call ends and leaves one record of the outcome in the conversation (KTCallRecord).
// The time is a KTCallClock's, the audio session and the ring a KTCallAudio's; a video
// call adds a KTCallVideo (the peer's picture, the camera, the statistics), and a tap
// hides and shows the controls.
class CallViewController : public kit::ViewController,
                           public kit::CallManagerDelegate,
                           private kit::SystemAlertDelegate {
    Q_OBJECT
public:
    CallViewController(const kit::CallSessionPtr& session, bool isIncoming);
    ~CallViewController() override;
    QString className() const override { return QStringLiteral("CallViewController"); }

    static bool canVideo() { return KTCallVideo::canVideo(); }
    static bool isShowCallInfo() { return KTCallVideo::isShowCallInfo(); }
    static QString timeText(int seconds) { return KTCallClock::text(seconds); }

    kit::CallSessionPtr callSession() const { return m_callSession; }
    bool isIncoming() const { return m_isIncoming; }
    QString chatter() const { return m_chatter; }
    int timeLength() const { return m_clock.seconds(); }
    QString audioCategory() const { return m_audio.savedCategory(); }
    kit::Label* statusLabel() const { return m_statusLabel; }
    kit::TapGestureRecognizer* tapRecognizer();

    // --- the video side, for tests; none in a voice call ---
    kit::CaptureSession* captureSession() const { return m_video ? m_video->captureSession() : nullptr; }
    kit::CallVideoView* openGLView() const { return m_video ? m_video->remoteView() : nullptr; }
    kit::View* smallView() const { return m_video ? m_video->previewView() : nullptr; }
    kit::View* propertyView() const { return m_video ? m_video->statisticsView() : nullptr; }
    kit::View* topView() const { return m_topView; }
    kit::View* actionView() const { return m_actionView; }
    CallPreviewFrames& previewFrames() { return m_video->frames(); }
    void flushCaptureQueue()
    {
        if (m_video)
            m_video->flushCaptureQueue();
    }

    void viewDidLoad() override;

    void callSessionStatusChanged(const kit::CallSessionPtr& session, kit::CallStatusChangedReason reason,
                                  const kit::OptionalError& error) override;

    void silenceAction();
    void speakerOutAction();
    void rejectAction();
    void answerAction();
    void hangupAction();
    void viewTapAction();

private:
    void clickedButtonAtIndex(kit::SystemAlert* alert, int buttonIndex) override;

    void _setupSubviews();
    void _close();
    void connected();
    void phoneCallIncoming();
    void showActions(const QList<QWidget*>& controls);

    kit::CallSessionPtr m_callSession;
    bool m_isIncoming;
    QString m_chatter;
    QString m_sessionId;
    bool m_closed = false;
    KTCallClock m_clock;
    KTCallAudio m_audio;
    KTCallRecord m_record;
    std::unique_ptr<KTCallVideo> m_video;

    kit::View* m_topView = nullptr;
    kit::Label* m_statusLabel = nullptr;
    kit::Label* m_timeLabel = nullptr;
    kit::Label* m_nameLabel = nullptr;
    kit::View* m_actionView = nullptr;
    kit::Button* m_silenceButton = nullptr;
    kit::Label* m_silenceLabel = nullptr;
    kit::Button* m_speakerOutButton = nullptr;
    kit::Label* m_speakerOutLabel = nullptr;
    kit::Button* m_rejectButton = nullptr;
    kit::Button* m_answerButton = nullptr;
    kit::Button* m_hangupButton = nullptr;
    QPointer<kit::TapGestureRecognizer> m_tapRecognizer;
};
