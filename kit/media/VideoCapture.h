#pragma once

#include "kit/media/MediaEngine.h"
#include "kit/ui/View.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Camera capture for video calls: a session joins a camera's device input to a video
// data output, which hands every frame, as 4:2:0 bi-planar, to its delegate on a serial
// queue; a preview view shows the session's picture. The camera is Qt Multimedia's
// (through the media module); machines without one, and tests, use the test camera
// source, whose synthetic frames are paced by the kit clock.
namespace kit {

class SerialQueue;
class Timer;

inline const QString CaptureSessionPreset352x288 = QStringLiteral("AVCaptureSessionPreset352x288");
inline const QString kPixelBufferPixelFormatTypeKey = QStringLiteral("PixelFormatType");
inline const QString kPixelFormat420YpCbCr8BiPlanarVideoRange = QStringLiteral("420v");

// One frame: plane 0 holds the luma rows, plane 1 the interleaved Cb/Cr rows at half width
// and half height, each plane with its own bytes per row. Its bytes are read only after
// lockBaseAddress() succeeds; the frame never changes once made, so any thread may read it.
class PixelBuffer {
public:
    PixelBuffer(int width, int height, QByteArray luma, int lumaBytesPerRow, QByteArray chroma,
                int chromaBytesPerRow);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // False when the frame's memory cannot be reached.
    bool lockBaseAddress();
    void unlockBaseAddress();
    // Null unless locked, or for a plane other than 0 and 1.
    const uchar* baseAddressOfPlane(int plane) const;
    int bytesPerRowOfPlane(int plane) const;

    // Tests: locking this frame fails.
    void setLockFails(bool fails) { m_lockFails = fails; }

private:
    int m_width;
    int m_height;
    QByteArray m_planes[2];
    int m_bytesPerRow[2];
    bool m_lockFails = false;
    std::atomic<int> m_locks{0};
};
using PixelBufferPtr = std::shared_ptr<PixelBuffer>;

// The picture of a frame, for previews.
QImage imageOfPixelBuffer(const PixelBufferPtr& buffer);

// What the test camera source delivers; read again for every frame, so a test can change
// it during a capture.
struct TestCameraSource {
    int position = 2;  // CaptureDevice::Position
    int width = 352;
    int height = 288;
    int rowPadding = 0;  // bytes after each row of both planes
    bool lockFails = false;
    QString inputError;  // a device input for it fails with this reason
    // Frame n of this source (a moving ramp), as the capture delivers it.
    PixelBufferPtr frame(int n) const;
};

class CaptureDevice {
public:
    enum Position { PositionUnspecified = 0, PositionBack = 1, PositionFront = 2 };
    enum AuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

    QString uniqueID;
    QString localizedName;
    Position position = PositionUnspecified;
    bool isTestSource = false;

    // The cameras of this machine (Linux cameras mostly report no position), or the test
    // source alone while one is set.
    static QList<CaptureDevice> videoDevices();
    static std::optional<CaptureDevice> defaultVideoDevice();
    // The desktop asks no permission: Authorized, unless a test says otherwise.
    static AuthorizationStatus authorizationStatus();

    // --- for tests (and the gallery) ---
    static void setTestSource(const std::optional<TestCameraSource>& source);
    static std::optional<TestCameraSource> testSource();
    static void setAuthorizationStatusForTests(std::optional<AuthorizationStatus> status);
};

class CaptureDeviceInput {
public:
    // Null, with the reason, when the device cannot be used (or there is none).
    static std::shared_ptr<CaptureDeviceInput> deviceInputWithDevice(
        const std::optional<CaptureDevice>& device, QString* failureReason);
    CaptureDevice device() const { return m_device; }

private:
    explicit CaptureDeviceInput(const CaptureDevice& device) : m_device(device) {}
    CaptureDevice m_device;
};

class CaptureVideoDataOutput;

class CaptureVideoDataOutputSampleBufferDelegate {
public:
    virtual ~CaptureVideoDataOutputSampleBufferDelegate() = default;
    // On the output's queue.
    virtual void captureOutputDidOutputSampleBuffer(CaptureVideoDataOutput* output,
                                                    const PixelBufferPtr& buffer) = 0;
};

class CaptureVideoDataOutput {
public:
    QVariantMap videoSettings() const { return m_settings; }
    // Only 4:2:0 bi-planar video range is delivered, whatever else is asked.
    void setVideoSettings(const QVariantMap& settings) { m_settings = settings; }
    double minFrameDuration() const { return m_minFrameDuration; }
    void setMinFrameDuration(double seconds) { m_minFrameDuration = seconds; }
    bool alwaysDiscardsLateVideoFrames() const { return m_discardsLate; }
    void setAlwaysDiscardsLateVideoFrames(bool discards) { m_discardsLate = discards; }
    // The delegate and the queue must stay until the session has stopped and the queue
    // has run its last frame (SerialQueue::flush()).
    void setSampleBufferDelegate(CaptureVideoDataOutputSampleBufferDelegate* delegate, SerialQueue* queue);

    // From the session, on the GUI thread: a frame for the delegate, unless it comes too
    // soon after the last one or, discarding late frames, while the last one is still
    // being handled.
    void deliver(const PixelBufferPtr& buffer, double now);

private:
    QVariantMap m_settings;
    double m_minFrameDuration = 0;
    bool m_discardsLate = true;
    CaptureVideoDataOutputSampleBufferDelegate* m_delegate = nullptr;
    SerialQueue* m_queue = nullptr;
    std::optional<double> m_lastDelivered;
    std::shared_ptr<std::atomic<int>> m_inFlight = std::make_shared<std::atomic<int>>(0);
};

class CaptureSession : public QObject {
    Q_OBJECT
public:
    explicit CaptureSession(QObject* parent = nullptr);
    ~CaptureSession() override;

    QString sessionPreset() const { return m_preset; }
    void setSessionPreset(const QString& preset) { m_preset = preset; }

    void beginConfiguration() {}
    void commitConfiguration() {}
    bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const { return input && !m_input; }
    void addInput(const std::shared_ptr<CaptureDeviceInput>& input);
    void removeInput(const std::shared_ptr<CaptureDeviceInput>& input);
    void addOutput(const std::shared_ptr<CaptureVideoDataOutput>& output);
    void removeOutput(const std::shared_ptr<CaptureVideoDataOutput>& output);
    QList<std::shared_ptr<CaptureDeviceInput>> inputs() const;
    QList<std::shared_ptr<CaptureVideoDataOutput>> outputs() const;

    void startRunning();
    // No frame is handed on after this returns (one already on the queue may still run).
    void stopRunning();
    bool isRunning() const { return m_running; }

    // The last frame, for previews.
    PixelBufferPtr latestFrame() const { return m_latest; }

signals:
    void frameArrived();

private:
    void frame(const PixelBufferPtr& buffer);
    void startSource();
    void stopSource();

    QString m_preset = CaptureSessionPreset352x288;
    std::shared_ptr<CaptureDeviceInput> m_input;
    std::shared_ptr<CaptureVideoDataOutput> m_output;
    bool m_running = false;
    int m_frameNumber = 0;
    std::shared_ptr<Timer> m_testTimer;
    std::unique_ptr<MediaEngine::VideoCamera> m_camera;
    PixelBufferPtr m_latest;
};

// The session's picture in a view (the platform's preview layer), aspect fill by default.
class CaptureVideoPreviewView : public View {
    Q_OBJECT
public:
    enum Gravity { ResizeAspect, ResizeAspectFill };

    CaptureVideoPreviewView(CaptureSession* session, const QRectF& frame, QWidget* parent = nullptr);
    CaptureSession* session() const { return m_session; }
    Gravity videoGravity() const { return m_gravity; }
    void setVideoGravity(Gravity gravity);

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    QPointer<CaptureSession> m_session;
    Gravity m_gravity = ResizeAspectFill;
};

}  // namespace kit
