#include "PrivateChat/SubClass/Call/KTCallVideo.h"

#include "kit/core/Clock.h"
#include "kit/core/Localization.h"
#include "kit/core/SerialQueue.h"
#include "kit/core/UserDefaults.h"
#include "kit/core/Value.h"
#include "kit/device/DeviceInfo.h"
#include "kit/messaging/CallManager.h"
#include "kit/ui/Label.h"
#include "kit/ui/SystemAlert.h"

namespace {

constexpr double kPreviewWidth = 80;
constexpr double kStatisticsHeight = 90;

QString videoText(const char* key)
{
    return kit::localized(QString::fromLatin1(key));
}

}  // namespace

KTCallVideo::KTCallVideo(kit::View* view, kit::CallManager* manager, double previewTop, double controlsTop)
    : m_manager(manager)
{
    m_frames.setCallManager(manager);
    const double W = view->bounds().width(), H = view->bounds().height();

    m_remoteView = new kit::CallVideoView(QRectF(0, 0, W, H), view);
    m_remoteView->setBackgroundColor(Qt::transparent);
    m_remoteView->setSessionPreset(kit::CaptureSessionPreset352x288);

    const double previewHeight = kPreviewWidth * H / W;
    m_previewView = new kit::View(QRectF(W - 90, previewTop, kPreviewWidth, previewHeight), view);
    m_previewView->setBackgroundColor(Qt::transparent);

    startCamera();
    auto* preview = new kit::CaptureVideoPreviewView(m_session, QRectF(0, 0, kPreviewWidth, previewHeight),
                                                     m_previewView);
    preview->setObjectName(QStringLiteral("smallCaptureLayer"));
    preview->setVideoGravity(kit::CaptureVideoPreviewView::ResizeAspectFill);

    addStatistics(view, controlsTop);
}

KTCallVideo::~KTCallVideo()
{
    tearDownCapture();
    stopStatistics();
    m_frames.release();
}

bool KTCallVideo::isShowCallInfo()
{
    return kit::boolValue(kit::UserDefaults::standard().object(kShowCallInfoKey));
}

bool KTCallVideo::canVideo()
{
    // The version is compared as a number: as text, "12" would sort below "7.0".
    if (kit::DeviceInfo::systemVersionNumber() < 7.0 ||
        kit::CaptureDevice::authorizationStatus() == kit::CaptureDevice::Authorized)
        return true;
    (new kit::SystemAlert(videoText("setting.cameraNoAuthority"), videoText("setting.cameraAuthority"),
                          nullptr, videoText("ok"), {}))
        ->show();
    return false;
}

void KTCallVideo::startCamera()
{
    m_session = new kit::CaptureSession(this);
    m_session->setSessionPreset(m_remoteView->sessionPreset());

    // The front camera; a desktop camera mostly reports no side, so then the default one.
    std::optional<kit::CaptureDevice> camera;
    for (const kit::CaptureDevice& device : kit::CaptureDevice::videoDevices())
        if (device.position == kit::CaptureDevice::PositionFront) {
            camera = device;
            break;
        }
    if (!camera)
        camera = kit::CaptureDevice::defaultVideoDevice();
    QString reason;
    m_captureInput = kit::CaptureDeviceInput::deviceInputWithDevice(camera, &reason);
    m_session->beginConfiguration();
    if (!m_captureInput)
        (new kit::SystemAlert(videoText("error"), reason, nullptr, videoText("ok"), {}))->show();
    else
        m_session->addInput(m_captureInput);

    m_captureQueue = std::make_unique<kit::SerialQueue>(QStringLiteral("call.capture"));
    m_captureOutput = std::make_shared<kit::CaptureVideoDataOutput>();
    m_captureOutput->setVideoSettings(m_remoteView->outputSettings());
    m_captureOutput->setMinFrameDuration(1.0 / 15);
    m_captureOutput->setAlwaysDiscardsLateVideoFrames(true);
    m_captureOutput->setSampleBufferDelegate(this, m_captureQueue.get());
    m_session->addOutput(m_captureOutput);
    m_session->commitConfiguration();
}

void KTCallVideo::addStatistics(kit::View* view, double controlsTop)
{
    const double W = view->bounds().width();
    m_statisticsView =
        new kit::View(QRectF(10, controlsTop - kStatisticsHeight, W - 20, kStatisticsHeight), view);
    m_statisticsView->setBackgroundColor(Qt::transparent);
    m_statisticsView->setHidden(!isShowCallInfo());
    const double columnWidth = (m_statisticsView->bounds().width() - 20) / 2;
    const double rowHeight = m_statisticsView->bounds().height() / 3;
    for (int i = 0; i < int(m_statistics.size()); ++i) {
        auto* label = new kit::Label(
            QRectF((i % 2) * columnWidth, (i / 2) * rowHeight, columnWidth, rowHeight), m_statisticsView);
        label->setBackgroundColor(Qt::transparent);
        label->setTextColor(Qt::red);
        m_statistics[size_t(i)] = label;
    }
}

void KTCallVideo::captureOutputDidOutputSampleBuffer(kit::CaptureVideoDataOutput*,
                                                     const kit::PixelBufferPtr& buffer)
{
    // On the capture queue: only the frames object, never the session the GUI thread changes.
    m_frames.handle(buffer);
}

void KTCallVideo::flushCaptureQueue()
{
    if (m_captureQueue)
        m_captureQueue->flush();
}

void KTCallVideo::hideRemote()
{
    if (m_remoteView)
        m_remoteView->hide();
}

void KTCallVideo::showStatistics()
{
    reloadStatistics();
    stopStatistics();
    m_statisticsTimer = kit::Timer::scheduled(
        2.0, true, [this] { reloadStatistics(); }, this);
}

void KTCallVideo::stopStatistics()
{
    if (m_statisticsTimer) {
        m_statisticsTimer->invalidate();
        m_statisticsTimer.reset();
    }
}

void KTCallVideo::reloadStatistics()
{
    if (!m_statisticsView || !m_manager)
        return;
    const kit::CallVideoStats stats = m_manager->videoStats();
    const char* keys[] = {"call.videoSize",    "call.videoTimedelay",    "call.videoFramerate",
                          "call.videoLostcnt", "call.videoLocalBitrate", "call.videoRemoteBitrate"};
    const QString values[] = {QStringLiteral("%1/%2").arg(stats.width).arg(stats.height),
                              QString::number(stats.timeDelay),
                              QString::number(stats.frameRate),
                              QString::number(stats.lostCount),
                              QString::number(stats.localBitrate),
                              QString::number(stats.remoteBitrate)};
    for (size_t i = 0; i < m_statistics.size(); ++i)
        m_statistics[i]->setText(videoText(keys[i]) + values[i]);
}

void KTCallVideo::placeStatistics(double bottom)
{
    if (!m_statisticsView)
        return;
    QRectF frame = m_statisticsView->frame();
    frame.moveTop(bottom - kStatisticsHeight);
    m_statisticsView->setFrame(frame);
}

void KTCallVideo::stop()
{
    m_frames.setConnected(false);
    hideRemote();
    if (m_statisticsView)
        m_statisticsView->deleteLater();
    stopStatistics();
    tearDownCapture();
}

void KTCallVideo::tearDownCapture()
{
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
        m_session = nullptr;
    }
    m_captureInput.reset();
    m_captureOutput.reset();
    if (m_previewView)
        m_previewView->deleteLater();
    if (m_remoteView)
        m_remoteView->deleteLater();
}
