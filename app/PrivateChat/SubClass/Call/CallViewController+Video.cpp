// The video side of the call screen: the peer's picture over the whole screen, the
// front camera in a corner, the camera's frames sent while connected, the statistics
// panel and the tap that hides the controls.
#include "PrivateChat/SubClass/Call/CallViewController.h"
#include "kit/core/Localization.h"
#include "kit/core/SerialQueue.h"
#include "kit/messaging/CallVideoView.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Label.h"

namespace {

constexpr double kSmallViewWidth = 80;
constexpr double kPropertyHeight = 90;

}  // namespace

kit::TapGestureRecognizer* CallViewController::tapRecognizer()
{
    if (!m_tapRecognizer) {
        m_tapRecognizer = new kit::TapGestureRecognizer(this);
        m_tapRecognizer->addTarget(this, &CallViewController::viewTapAction);
    }
    return m_tapRecognizer;
}

void CallViewController::_initializeCamera()
{
    // The layout below reads the frames of m_statusLabel and m_actionView, so both must exist
    // before this runs.
    const double W = view()->bounds().width(), H = view()->bounds().height();

    m_openGLView = new kit::CallVideoView(QRectF(0, 0, W, H), view());
    m_openGLView->setBackgroundColor(Qt::transparent);
    m_openGLView->setSessionPreset(kit::CaptureSessionPreset352x288);

    // Gives the corner view the screen's proportions: on a 320 x 480 screen it is 80 * 480 / 320 =
    // 120 high. Placed at W - 90 and 80 wide, it leaves 10 free at the right edge.
    const double smallHeight = kSmallViewWidth * H / W;
    m_smallView =
        new kit::View(QRectF(W - 90, m_statusLabel->frame().bottom(), kSmallViewWidth, smallHeight), view());
    m_smallView->setBackgroundColor(Qt::transparent);

    m_session = new kit::CaptureSession(this);
    // The session takes its preset from the peer's view, so the choice of 352 x 288 is made in one
    // place.
    m_session->setSessionPreset(m_openGLView->sessionPreset());

    // The front camera; a desktop camera mostly reports no side, so then the default one.
    std::optional<kit::CaptureDevice> camera;
    for (const kit::CaptureDevice& device : kit::CaptureDevice::videoDevices())
        if (device.position == kit::CaptureDevice::PositionFront) {
            // The first front camera in the list wins.
            camera = device;
            break;
        }
    if (!camera)
        camera = kit::CaptureDevice::defaultVideoDevice();
    QString reason;
    // A null input means failure, with the cause in reason. The alert below doesn't end the setup:
    // the output, the preview and the statistics panel are still built, and commitConfiguration()
    // still closes the block opened by beginConfiguration().
    m_captureInput = kit::CaptureDeviceInput::deviceInputWithDevice(camera, &reason);
    m_session->beginConfiguration();
    if (!m_captureInput)
        (new kit::SystemAlert(kit::localized(QStringLiteral("error")), reason, nullptr,
                              kit::localized(QStringLiteral("ok")), {}))
            ->show();
    else
        m_session->addInput(m_captureInput);

    m_captureQueue = std::make_unique<kit::SerialQueue>(QStringLiteral("call.capture"));
    m_captureOutput = std::make_shared<kit::CaptureVideoDataOutput>();
    m_captureOutput->setVideoSettings(m_openGLView->outputSettings());
    // A minimum of 1/15 second between frames caps capture at 15 frames a second.
    m_captureOutput->setMinFrameDuration(1.0 / 15);
    // Late frames are dropped rather than queued, so a slow handler doesn't fall further and
    // further behind the camera.
    m_captureOutput->setAlwaysDiscardsLateVideoFrames(true);
    // Ties frame delivery to m_captureQueue, which is why the queue must outlive the output's use
    // of it and why tearDownCapture() flushes it.
    m_captureOutput->setSampleBufferDelegate(this, m_captureQueue.get());
    m_session->addOutput(m_captureOutput);
    m_session->commitConfiguration();

    auto* preview =
        new kit::CaptureVideoPreviewView(m_session, QRectF(0, 0, kSmallViewWidth, smallHeight), m_smallView);
    preview->setObjectName(QStringLiteral("smallCaptureLayer"));
    preview->setVideoGravity(kit::CaptureVideoPreviewView::ResizeAspectFill);

    const double actionTop = m_actionView->frame().top();
    // The panel sits directly on top of the action area: with that area's top at 300, the panel
    // runs from 210 to 300.
    m_propertyView = new kit::View(QRectF(10, actionTop - kPropertyHeight, W - 20, kPropertyHeight), view());
    m_propertyView->setBackgroundColor(Qt::transparent);
    m_propertyView->setHidden(!isShowCallInfo());
    // For W = 320 the panel is 300 wide, which gives columns of (300 - 20) / 2 = 140 and three
    // rows of 90 / 3 = 30.
    const double columnWidth = (m_propertyView->bounds().width() - 20) / 2;
    const double rowHeight = m_propertyView->bounds().height() / 3;
    // Holds the addresses of the label members, so the loop can create each label and store it in
    // its own member; a label's place in the table is its place on the panel.
    kit::Label** cells[3][2] = {{&m_sizeLabel, &m_timedelayLabel},
                                {&m_framerateLabel, &m_lostcntLabel},
                                {&m_localBitrateLabel, &m_remoteBitrateLabel}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column) {
            auto* label = new kit::Label(
                QRectF(column * columnWidth, row * rowHeight, columnWidth, rowHeight), m_propertyView);
            label->setBackgroundColor(Qt::transparent);
            label->setTextColor(Qt::red);
            *cells[row][column] = label;
        }
}

void CallViewController::captureOutputDidOutputSampleBuffer(kit::CaptureVideoDataOutput*,
                                                            const kit::PixelBufferPtr& buffer)
{
    // On the capture queue: only the frames object, never the session the GUI thread changes.
    m_frames.handle(buffer);
}

void CallViewController::flushCaptureQueue()
{
    if (m_captureQueue)
        m_captureQueue->flush();
}

void CallViewController::_reloadPropertyData()
{
    // The six labels are created together with the panel, so without a panel there is nothing to
    // fill in.
    if (!m_propertyView)
        return;
    const kit::CallVideoStats stats = kit::Messaging::sharedInstance().callManager()->videoStats();
    // Joins a localized caption and one number; the size line is built apart because it shows two,
    // as in 352/288.
    auto line = [](const char* key, int value) {
        return kit::localized(QString::fromLatin1(key)) + QString::number(value);
    };
    m_sizeLabel->setText(kit::localized(QStringLiteral("call.videoSize")) +
                         QStringLiteral("%1/%2").arg(stats.width).arg(stats.height));
    m_timedelayLabel->setText(line("call.videoTimedelay", stats.timeDelay));
    m_framerateLabel->setText(line("call.videoFramerate", stats.frameRate));
    m_lostcntLabel->setText(line("call.videoLostcnt", stats.lostCount));
    m_localBitrateLabel->setText(line("call.videoLocalBitrate", stats.localBitrate));
    m_remoteBitrateLabel->setText(line("call.videoRemoteBitrate", stats.remoteBitrate));
}

void CallViewController::viewTapAction()
{
    m_topView->setHidden(!m_topView->isHidden());
    m_actionView->setHidden(!m_actionView->isHidden());
    if (!m_propertyView)
        return;
    // The panel follows the lower edge left by the toggle: on a 480 high view it starts at 390
    // while the controls are hidden, and 90 above the action area once they are back.
    QRectF frame = m_propertyView->frame();
    const double top = m_actionView->isHidden() ? view()->bounds().height() - kPropertyHeight
                                                : m_actionView->frame().top() - kPropertyHeight;
    frame.moveTop(top);
    m_propertyView->setFrame(frame);
}

void CallViewController::tearDownCapture()
{
    // Stopping the session and detaching the output come before the flush, so that no new frames
    // are lined up behind it.
    if (m_session) {
        m_session->stopRunning();
        m_session->removeInput(m_captureInput);
        m_session->removeOutput(m_captureOutput);
    }
    // The frame being handled, if any, finishes before anything it uses goes.
    if (m_captureQueue)
        m_captureQueue->flush();
    if (m_session) {
        m_session->deleteLater();
        // Cleared so that a second call skips the session, whose deletion is already scheduled.
        m_session = nullptr;
    }
    // Input and output are let go only after the flush, when no frame delivery is still running.
    m_captureInput.reset();
    m_captureOutput.reset();
    if (m_smallView)
        m_smallView->deleteLater();
    if (m_openGLView)
        m_openGLView->deleteLater();
}
