#pragma once

#include "PrivateChat/SubClass/Call/CallPreviewFrames.h"
#include "kit/media/VideoCapture.h"
#include "kit/messaging/CallVideoView.h"
#include "kit/ui/Forward.h"

#include <QObject>
#include <QPointer>
#include <array>
#include <memory>

// The user default that shows the statistics of a video call; nothing writes it.
inline const QString kShowCallInfoKey = QStringLiteral("showCallInfo");

// The video side of a call, built into the call screen's view: the peer's picture over
// the whole of it, the front camera in a corner, the camera's frames sent while the call
// is connected, and the statistics panel (shown only under kShowCallInfoKey) with its
// two-second refresh. Owned by the screen; it stops the capture, and waits for the frame
// being handled, before anything the capture queue uses goes. The views it made go with
// the screen's view, or at stop().
class KTCallVideo : public QObject, private kit::CaptureVideoDataOutputSampleBufferDelegate {
    Q_OBJECT
public:
    // The corner preview's top edge is `previewTop`; the panel stands on `controlsTop`.
    KTCallVideo(kit::View* view, kit::CallManager* manager, double previewTop, double controlsTop);
    ~KTCallVideo() override;

    // Whether the camera may be used; asks the user to allow it when not.
    static bool canVideo();
    static bool isShowCallInfo();

    void startCapture() { m_session->startRunning(); }
    void setConnected(bool connected) { m_frames.setConnected(connected); }
    void hideRemote();
    // Refreshes the panel now and every two seconds, until stop() or stopStatistics().
    void showStatistics();
    void stopStatistics();
    // Moves the panel to stand on `bottom` (the controls' top, or the screen's bottom).
    void placeStatistics(double bottom);
    // The call is over: no more frames go out, the capture stops and the views go.
    void stop();

    kit::CaptureSession* captureSession() const { return m_session; }
    kit::CallVideoView* remoteView() const { return m_remoteView; }
    kit::View* previewView() const { return m_previewView; }
    kit::View* statisticsView() const { return m_statisticsView; }
    CallPreviewFrames& frames() { return m_frames; }
    // Waits until the capture queue has handled every frame given to it.
    void flushCaptureQueue();

private:
    void captureOutputDidOutputSampleBuffer(kit::CaptureVideoDataOutput* output,
                                            const kit::PixelBufferPtr& buffer) override;
    void startCamera();
    void addStatistics(kit::View* view, double controlsTop);
    void reloadStatistics();
    void tearDownCapture();

    kit::CallManager* m_manager;
    QPointer<kit::CallVideoView> m_remoteView;
    QPointer<kit::View> m_previewView;
    kit::CaptureSession* m_session = nullptr;
    std::shared_ptr<kit::CaptureDeviceInput> m_captureInput;
    std::shared_ptr<kit::CaptureVideoDataOutput> m_captureOutput;
    std::unique_ptr<kit::SerialQueue> m_captureQueue;
    CallPreviewFrames m_frames;
    QPointer<kit::View> m_statisticsView;
    // Size, delay; frame rate, lost; local and remote bit rate: two to a row.
    std::array<kit::Label*, 6> m_statistics{};
    std::shared_ptr<kit::Timer> m_statisticsTimer;
};
