#pragma once

#include "PrivateChat/SubClass/Call/CallPreviewFrames.h"
#include "kit/media/VideoCapture.h"
#include "kit/messaging/CallManager.h"
#include "kit/messaging/CallVideoView.h"
#include "kit/ui/Forward.h"
#include "kit/ui/SystemAlert.h"
#include "kit/ui/ViewController.h"

#include <QPointer>
#include <memory>

namespace kit {
class AudioPlayer;
class SerialQueue;
class Timer;
}  // namespace kit

// Posted with the end-of-call record: a text message to the peer, read and delivered,
// under the userInfo key "message" (a kit::MessagePtr); it is not sent.
inline const QString kInsertCallMessageNotification = QStringLiteral("insertCallMessage");
inline const QString kCallMessageKey = QStringLiteral("message");
// Posted, with nothing, once the screen has closed.
inline const QString kCallControllerCloseNotification = QStringLiteral("callControllerClose");
// The user default that shows the statistics of a video call; nothing writes it.
inline const QString kShowCallInfoKey = QStringLiteral("showCallInfo");

// The full-screen page of one voice or video call: the peer, the call's state and
// running time, answer, reject, hang up, mute and loudspeaker. It dismisses itself when
// the call ends and leaves one record of the outcome in the conversation. A video call
// also shows the camera in a corner, sends its frames while connected and can show the
// call's statistics; a tap hides and shows the controls.
class CallViewController : public kit::ViewController,
                           public kit::CallManagerDelegate,
                           private kit::SystemAlertDelegate,
                           private kit::CaptureVideoDataOutputSampleBufferDelegate {
    Q_OBJECT
public:
    CallViewController(const kit::CallSessionPtr& session, bool isIncoming);
    ~CallViewController() override;
    QString className() const override { return QStringLiteral("CallViewController"); }

    // Whether the camera may be used; asks the user to allow it when not.
    static bool canVideo();
    static bool isShowCallInfo();
    // "%i:%i:%i", "00:%i" or "%i:%i", unpadded.
    static QString timeText(int seconds);

    kit::CallSessionPtr callSession() const { return m_callSession; }
    bool isIncoming() const { return m_isIncoming; }
    QString chatter() const { return m_chatter; }
    int timeLength() const { return m_timeLength; }
    QString audioCategory() const { return m_audioCategory; }
    kit::Label* statusLabel() const { return m_statusLabel; }
    kit::TapGestureRecognizer* tapRecognizer();

    // --- the video side, for tests ---
    kit::CaptureSession* captureSession() const { return m_session; }
    kit::CallVideoView* openGLView() const { return m_openGLView; }
    kit::View* smallView() const { return m_smallView; }
    kit::View* propertyView() const { return m_propertyView; }
    kit::View* topView() const { return m_topView; }
    kit::View* actionView() const { return m_actionView; }
    CallPreviewFrames& previewFrames() { return m_frames; }
    // Waits until the capture queue has handled every frame given to it.
    void flushCaptureQueue();

    void viewDidLoad() override;

    void callSessionStatusChanged(const kit::CallSessionPtr& session, kit::CallStatusChangedReason reason,
                                  const kit::OptionalError& error) override;

    void silenceAction();
    void speakerOutAction();
    void rejectAction();
    void answerAction();
    void hangupAction();
    void timeTimerAction();
    void viewTapAction();

private:
    void clickedButtonAtIndex(kit::SystemAlert* alert, int buttonIndex) override;
    void captureOutputDidOutputSampleBuffer(kit::CaptureVideoDataOutput* output,
                                            const kit::PixelBufferPtr& buffer) override;

    void _setupSubviews();
    void _initializeCamera();
    void _reloadPropertyData();
    void _beginRing();
    void _stopRing();
    void _insertMessageWithStr(const QString& text);
    void _close();
    void stopTimers();
    void tearDownCapture();
    void connected();
    void phoneCallIncoming();
    void showActions(const QList<QWidget*>& controls);

    kit::CallSessionPtr m_callSession;
    bool m_isIncoming;
    QString m_chatter;
    QString m_sessionId;
    int m_timeLength = 0;
    bool m_recorded = false;
    bool m_closed = false;
    std::shared_ptr<kit::Timer> m_timeTimer;
    std::shared_ptr<kit::Timer> m_propertyTimer;
    std::unique_ptr<kit::AudioPlayer> m_ringPlayer;
    QString m_audioCategory;

    kit::View* m_topView = nullptr;
    kit::Label* m_statusLabel = nullptr;
    kit::Label* m_timeLabel = nullptr;
    kit::ImageView* m_headerImageView = nullptr;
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

    // The video side.
    QPointer<kit::CallVideoView> m_openGLView;
    QPointer<kit::View> m_smallView;
    kit::CaptureSession* m_session = nullptr;
    std::shared_ptr<kit::CaptureDeviceInput> m_captureInput;
    std::shared_ptr<kit::CaptureVideoDataOutput> m_captureOutput;
    std::unique_ptr<kit::SerialQueue> m_captureQueue;
    CallPreviewFrames m_frames;
    QPointer<kit::View> m_propertyView;
    kit::Label* m_sizeLabel = nullptr;
    kit::Label* m_timedelayLabel = nullptr;
    kit::Label* m_framerateLabel = nullptr;
    kit::Label* m_lostcntLabel = nullptr;
    kit::Label* m_localBitrateLabel = nullptr;
    kit::Label* m_remoteBitrateLabel = nullptr;
};
