/*
 * Carries camera pictures from a real device or a synthetic source to a delegate and a preview.
 * Starting a session picks either a repeating timer or a media engine camera; both end in frame(),
 * which stores the newest buffer, offers it to the output and then signals the preview to repaint.
 * The output drops frames that come too early or while one is still being handled, and calls the
 * delegate on its queue. Device listing, input creation and the timer share one process-wide test
 * state. The input has to be added before startRunning(); an output added later gets frames, but
 * at the interval already chosen.
 */
#include "kit/media/VideoCapture.h"

#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/core/SerialQueue.h"

#include <QPainter>
#include <algorithm>

namespace kit {

namespace {

// An empty testSource means the engine's cameras are listed; an empty authorization reads as
// Authorized.
struct CaptureState {
    std::optional<TestCameraSource> testSource;
    std::optional<CaptureDevice::AuthorizationStatus> authorization;
};

CaptureState& state()
{
    static CaptureState s;
    return s;
}

const QString kTestSourceId = QStringLiteral("kit-test-camera");

QSize presetSize(const QString& preset)
{
    Q_UNUSED(preset);  // the one preset the app asks for
    return QSize(352, 288);
}

// Colour conversion overshoots the byte range: luma 235 with Cr 240 gives a red of 434, which a
// bare cast would wrap to 178 instead of 255.
uchar clampByte(int v)
{
    return uchar(std::clamp(v, 0, 255));
}

}  // namespace

// --- PixelBuffer ---

PixelBuffer::PixelBuffer(int width, int height, QByteArray luma, int lumaBytesPerRow, QByteArray chroma,
                         int chromaBytesPerRow)
    : m_width(width),
      m_height(height),
      m_planes{std::move(luma), std::move(chroma)},
      m_bytesPerRow{lumaBytesPerRow, chromaBytesPerRow}
{
}

bool PixelBuffer::lockBaseAddress()
{
    if (m_lockFails)
        return false;
    // Locks are counted, so with two readers the plane addresses stay available until the second
    // one unlocks. A failed lock adds nothing and needs no unlock.
    ++m_locks;
    return true;
}

void PixelBuffer::unlockBaseAddress()
{
    // A surplus unlock is ignored; a count of -1 would make the next successful lock still yield
    // null addresses.
    if (m_locks > 0)
        --m_locks;
}

const uchar* PixelBuffer::baseAddressOfPlane(int plane) const
{
    if (m_locks <= 0 || plane < 0 || plane > 1)
        return nullptr;
    return reinterpret_cast<const uchar*>(m_planes[plane].constData());
}

int PixelBuffer::bytesPerRowOfPlane(int plane) const
{
    return plane == 0 || plane == 1 ? m_bytesPerRow[plane] : 0;
}

QImage imageOfPixelBuffer(const PixelBufferPtr& buffer)
{
    // The lock is tried last, so a null or empty buffer returns without leaving a lock held.
    if (!buffer || buffer->width() <= 0 || buffer->height() <= 0 || !buffer->lockBaseAddress())
        return {};
    const int w = buffer->width(), h = buffer->height();
    const uchar* luma = buffer->baseAddressOfPlane(0);
    const uchar* chroma = buffer->baseAddressOfPlane(1);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uchar* lumaRow = luma + y * buffer->bytesPerRowOfPlane(0);
        // Two picture rows share one chroma row: rows 6 and 7 both read chroma row 3. Stepping by
        // bytes per row rather than by width skips any padding.
        const uchar* chromaRow = chroma + (y / 2) * buffer->bytesPerRowOfPlane(1);
        for (int x = 0; x < w; ++x) {
            // Video range BT.601.
            const int c = 298 * (lumaRow[x] - 16);
            // Clearing the low bit finds the Cb byte of a pixel pair: pixels 4 and 5 both use byte
            // 4 for Cb and byte 5 for Cr.
            const int d = chromaRow[x & ~1] - 128;
            const int e = chromaRow[(x & ~1) + 1] - 128;
            // Fixed point with 8 fraction bits, where adding 128 rounds. With neutral chroma, luma
            // 16 gives 0 and luma 235 gives (65262 + 128) >> 8 = 255.
            out[x] = qRgb(clampByte((c + 409 * e + 128) >> 8), clampByte((c - 100 * d - 208 * e + 128) >> 8),
                          clampByte((c + 516 * d + 128) >> 8));
        }
    }
    buffer->unlockBaseAddress();
    return image;
}

// Luma is 16 plus a remainder below 220, so it stays within 16 to 235. The ramp moves 4 levels a
// frame and repeats after 55: the top left pixel is 232 in frame 54 and 16 again in frame 55.
PixelBufferPtr TestCameraSource::frame(int n) const
{
    // Chroma covers blocks of 2 by 2 pixels, so both sides are rounded down to even, with 2 as the
    // least: 353 becomes 352.
    const int w = std::max(2, width & ~1), h = std::max(2, height & ~1);
    // A chroma row holds w / 2 pairs of two bytes, hence the same length as a luma row.
    const int lumaRow = w + rowPadding, chromaRow = w + rowPadding;
    QByteArray luma(qsizetype(lumaRow) * h, char(0));
    QByteArray chroma(qsizetype(chromaRow) * (h / 2), char(0));
    // A diagonal ramp that moves with the frame number, in blue and orange halves.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            luma[y * lumaRow + x] = char(16 + (x + y + 4 * n) % 220);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            const bool left = x < w / 4;
            chroma[y * chromaRow + 2 * x] = char(left ? 170 : 90);
            chroma[y * chromaRow + 2 * x + 1] = char(left ? 100 : 180);
        }
    auto buffer = std::make_shared<PixelBuffer>(w, h, luma, lumaRow, chroma, chromaRow);
    buffer->setLockFails(lockFails);
    return buffer;
}

// --- CaptureDevice ---

QList<CaptureDevice> CaptureDevice::videoDevices()
{
    if (const auto& source = state().testSource) {
        CaptureDevice device;
        device.uniqueID = kTestSourceId;
        device.localizedName = QStringLiteral("Test camera");
        device.position = Position(source->position);
        device.isTestSource = true;
        return {device};
    }
    QList<CaptureDevice> out;
    if (MediaEngine* engine = MediaEngine::shared())
        for (const MediaEngine::VideoInput& input : engine->videoInputs())
            out.append({input.id, input.name, Position(input.position), false});
    return out;
}

std::optional<CaptureDevice> CaptureDevice::defaultVideoDevice()
{
    const QList<CaptureDevice> devices = videoDevices();
    if (devices.isEmpty())
        return std::nullopt;
    return devices.first();
}

CaptureDevice::AuthorizationStatus CaptureDevice::authorizationStatus()
{
    return state().authorization.value_or(Authorized);
}

void CaptureDevice::setTestSource(const std::optional<TestCameraSource>& source)
{
    state().testSource = source;
}

std::optional<TestCameraSource> CaptureDevice::testSource()
{
    return state().testSource;
}

void CaptureDevice::setAuthorizationStatusForTests(std::optional<AuthorizationStatus> status)
{
    state().authorization = status;
}

// The error is looked up in the current test state, not in the device, so it applies to a test
// device that was listed before the error was set.
std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::deviceInputWithDevice(
    const std::optional<CaptureDevice>& device, QString* failureReason)
{
    QString reason;
    if (!device)
        reason = QStringLiteral("没有可用的摄像头");
    else if (device->isTestSource && state().testSource && !state().testSource->inputError.isEmpty())
        reason = state().testSource->inputError;
    if (!reason.isEmpty()) {
        if (failureReason)
            *failureReason = reason;
        return nullptr;
    }
    return std::shared_ptr<CaptureDeviceInput>(new CaptureDeviceInput(*device));
}

// --- CaptureVideoDataOutput ---

void CaptureVideoDataOutput::setSampleBufferDelegate(CaptureVideoDataOutputSampleBufferDelegate* delegate,
                                                     SerialQueue* queue)
{
    m_delegate = delegate;
    m_queue = queue;
}

void CaptureVideoDataOutput::deliver(const PixelBufferPtr& buffer, double now)
{
    if (!m_delegate || !m_queue)
        return;
    // A little slack: a source paced at the same rate lands a hair early now and then.
    if (m_lastDelivered && now - *m_lastDelivered < m_minFrameDuration - 1e-6)
        return;
    if (m_discardsLate && *m_inFlight > 0)
        return;
    // Only frames handed on move this time. With a minimum of 0.1 s and a delivery at 0, a frame
    // at 0.06 is dropped and one at 0.12 passes.
    m_lastDelivered = now;
    // Counted before the task is queued, since the queue could otherwise finish it and decrement
    // first.
    ++*m_inFlight;
    // The task keeps the delegate of this moment; a later setSampleBufferDelegate() affects only
    // frames delivered after it.
    CaptureVideoDataOutputSampleBufferDelegate* delegate = m_delegate;
    auto inFlight = m_inFlight;
    m_queue->run([this, delegate, buffer, inFlight] {
        delegate->captureOutputDidOutputSampleBuffer(this, buffer);
        --*inFlight;
    });
}

// --- CaptureSession ---

CaptureSession::CaptureSession(QObject* parent) : QObject(parent) {}

CaptureSession::~CaptureSession()
{
    stopSource();
}

void CaptureSession::addInput(const std::shared_ptr<CaptureDeviceInput>& input)
{
    // A second input is silently ignored; the present one has to be removed first.
    if (canAddInput(input))
        m_input = input;
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDeviceInput>& input)
{
    // The session still counts as running afterwards, so a new input gives frames only after
    // stopRunning() and startRunning().
    if (input && input == m_input) {
        stopSource();
        m_input.reset();
    }
}

void CaptureSession::addOutput(const std::shared_ptr<CaptureVideoDataOutput>& output)
{
    if (output && !m_output)
        m_output = output;
}

void CaptureSession::removeOutput(const std::shared_ptr<CaptureVideoDataOutput>& output)
{
    if (output && output == m_output)
        m_output.reset();
}

QList<std::shared_ptr<CaptureDeviceInput>> CaptureSession::inputs() const
{
    return m_input ? QList<std::shared_ptr<CaptureDeviceInput>>{m_input}
                   : QList<std::shared_ptr<CaptureDeviceInput>>{};
}

QList<std::shared_ptr<CaptureVideoDataOutput>> CaptureSession::outputs() const
{
    return m_output ? QList<std::shared_ptr<CaptureVideoDataOutput>>{m_output}
                    : QList<std::shared_ptr<CaptureVideoDataOutput>>{};
}

void CaptureSession::startRunning()
{
    // A second start would otherwise set up another source over the one in use.
    if (m_running)
        return;
    m_running = true;
    startSource();
}

void CaptureSession::stopRunning()
{
    // Cleared before the source is stopped, so a frame that arrives meanwhile is dropped by
    // frame().
    m_running = false;
    stopSource();
}

void CaptureSession::startSource()
{
    if (!m_input)
        return;  // runs without input: no frames
    // Read once per start: a minimum duration of 0.1 s paces the source at 10 frames a second, and
    // changing it later affects only the output's own check.
    const double interval =
        m_output && m_output->minFrameDuration() > 0 ? m_output->minFrameDuration() : 1.0 / 15;
    if (m_input->device().isTestSource) {
        m_testTimer = Timer::scheduled(
            interval, true,
            [this] {
                // Without a test source the tick does nothing. The frame number is not reset by a
                // stop, so the ramp goes on where it was.
                if (const auto& source = state().testSource)
                    frame(source->frame(m_frameNumber++));
            },
            this);
        return;
    }
    MediaEngine* engine = MediaEngine::shared();
    if (!engine)
        return;
    // The engine's callback may outlive the session; the guarded pointer turns null then and the
    // frame is ignored.
    QPointer<CaptureSession> self(this);
    m_camera = engine->videoCamera(
        m_input->device().uniqueID, presetSize(m_preset), interval,
        [self](const MediaEngine::BiPlanarFrame& f) {
            if (self)
                self->frame(std::make_shared<PixelBuffer>(f.width, f.height, f.luma, f.lumaBytesPerRow,
                                                          f.chroma, f.chromaBytesPerRow));
        },
        [](const QString& error) { KT_WARN(QStringLiteral("camera: %1").arg(error)); });
    if (m_camera)
        m_camera->start();
}

void CaptureSession::stopSource()
{
    if (m_testTimer) {
        m_testTimer->invalidate();
        m_testTimer.reset();
    }
    if (m_camera) {
        m_camera->stop();
        m_camera.reset();
    }
}

void CaptureSession::frame(const PixelBufferPtr& buffer)
{
    if (!m_running)
        return;
    // Stored before the signal, because the preview fetches it from here when it repaints. It also
    // survives a stop, and the preview shows frames the output drops.
    m_latest = buffer;
    if (m_output)
        m_output->deliver(buffer, Clock::scheduler().now());
    emit frameArrived();
}

// --- CaptureVideoPreviewView ---

CaptureVideoPreviewView::CaptureVideoPreviewView(CaptureSession* session, const QRectF& frame,
                                                 QWidget* parent)
    : View(frame, parent), m_session(session)
{
    if (session)
        connect(session, &CaptureSession::frameArrived, this, [this] { update(); });
}

void CaptureVideoPreviewView::setVideoGravity(Gravity gravity)
{
    m_gravity = gravity;
    update();
}

void CaptureVideoPreviewView::drawRect(QPainter& painter, const QRectF& rect)
{
    const QImage picture = m_session ? imageOfPixelBuffer(m_session->latestFrame()) : QImage();
    if (picture.isNull())
        return;
    QSizeF size = picture.size();
    // A 352x288 picture in a 320x480 view becomes about 587x480 when filling, cut at both sides,
    // and about 320x262 when fitting, with bands above and below.
    size.scale(rect.size(),
               m_gravity == ResizeAspectFill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(rect.center());
    painter.save();
    // An aspect fill target reaches beyond the rectangle, so drawing is confined to it.
    painter.setClipRect(rect);
    painter.drawImage(target, picture);
    painter.restore();
}

}  // namespace kit
