// The module that carries Qt Multimedia: the cameras and the sounds.
#include "kit/media/MediaEngine.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QCamera>
#include <QCameraDevice>
#include <QElapsedTimer>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

using kit::MediaEngine;

// Plays one block of PCM samples from memory: construction starts the playback, and destroying the
// object stops it, so the holder must keep it for as long as the sound should last. The `ended`
// callback runs at most once, when the sink runs out of data or stops on an error; a sound cut
// short through stop() or destruction does not report an end.
class Output : public MediaEngine::PcmOutput {
public:
    Output(const QByteArray& samples, const QAudioFormat& format, float volume,
           std::function<void(bool)> ended)
        : m_samples(samples), m_sink(QMediaDevices::defaultAudioOutput(), format), m_ended(std::move(ended))
    {
        m_sink.setVolume(volume);
        m_buffer.setData(m_samples);
        m_buffer.open(QIODevice::ReadOnly);
        // Idle means the sink has nothing left to read from the buffer, which is how a sound
        // finishes; Stopped counts as an end only when the sink has an error. The connection is
        // cut before the callback is called, so a further state change cannot report again.
        QObject::connect(&m_sink, &QAudioSink::stateChanged, &m_sink, [this](QAudio::State s) {
            if (s == QAudio::IdleState || (s == QAudio::StoppedState && m_sink.error() != QAudio::NoError)) {
                QObject::disconnect(&m_sink, nullptr, nullptr, nullptr);
                if (auto ended = std::exchange(m_ended, {}))
                    ended(m_sink.error() == QAudio::NoError);
            }
        });
        m_sink.start(&m_buffer);
    }
    ~Output() override { stop(); }
    void setVolume(float volume) override { m_sink.setVolume(volume); }
    void stop() override
    {
        // Disconnecting has to come before the stop, which itself changes the sink's state and
        // would otherwise reach the handler set up in the constructor.
        QObject::disconnect(&m_sink, nullptr, nullptr, nullptr);
        m_sink.stop();
    }

private:
    QByteArray m_samples;
    // Declared before the sink, so it is destroyed after it: the sink pulls from this buffer for
    // as long as it plays.
    QBuffer m_buffer;
    QAudioSink m_sink;
    std::function<void(bool)> m_ended;
};

// Devices that refuse the asked rate record in their own format; samples are folded to mono.
class MicrophoneInput : public MediaEngine::Microphone {
public:
    MicrophoneInput(const QAudioDevice& device, int rate, std::function<void()> onData)
        : m_onData(std::move(onData))
    {
        QAudioFormat wanted;
        wanted.setSampleRate(rate);
        wanted.setChannelCount(1);
        wanted.setSampleFormat(QAudioFormat::Int16);
        // A device without 16-bit mono at the asked rate is opened in its preferred format, so
        // rate, channels and sample type may all differ from the request. Callers must take the
        // real rate from sampleRate(); takeMono() evens out the other two.
        m_format = device.isFormatSupported(wanted) ? wanted : device.preferredFormat();
        m_audio = std::make_unique<QAudioSource>(device, m_format);
    }
    bool start() override
    {
        // In this mode the source hands back a device to read from, which it owns. Null means the
        // recording could not start, and takeMono() then gives nothing.
        m_io = m_audio->start();
        if (!m_io)
            return false;
        QObject::connect(m_io, &QIODevice::readyRead, m_audio.get(), [this] { m_onData(); });
        return true;
    }
    // Takes what has been recorded since the last call, as one float per frame, nominally from -1
    // to 1, whatever the device's sample type. Empty before start(), after stop(), or while no
    // whole frame has come.
    QVector<float> takeMono() override
    {
        QVector<float> out;
        if (!m_io)
            return out;
        const int frameBytes = m_format.bytesPerFrame();
        if (frameBytes <= 0)
            return out;
        // A read may end in the middle of a frame, so the rest is kept for the next call. With
        // 16-bit stereo (4 bytes a frame), 10 bytes give 2 frames and leave 2 bytes waiting.
        m_partial += m_io->readAll();
        const qsizetype frames = m_partial.size() / frameBytes;
        for (qsizetype i = 0; i < frames; ++i) {
            const char* frame = m_partial.constData() + i * frameBytes;
            float mono = 0;
            for (int c = 0; c < m_format.channelCount(); ++c)
                mono += m_format.normalizedSampleValue(frame + c * m_format.bytesPerSample());
            // The mean of the channels, not their sum, so the result stays in the range of a
            // single channel: 0.5 and -0.1 give 0.2.
            out << mono / float(m_format.channelCount());
        }
        m_partial.remove(0, frames * frameBytes);
        return out;
    }
    void stop() override
    {
        m_audio->stop();
        m_io = nullptr;
    }
    int sampleRate() const override { return m_format.sampleRate(); }

private:
    std::function<void()> m_onData;
    QAudioFormat m_format;
    std::unique_ptr<QAudioSource> m_audio;
    QIODevice* m_io = nullptr;
    QByteArray m_partial;
};

// Video range BT.601, as the phone's camera gives it.
void rgbToBiPlanar(const QImage& picture, MediaEngine::BiPlanarFrame& out)
{
    // RGB32 makes each pixel one 32-bit QRgb, which the cast of the scan lines below relies on.
    // The size, strides and buffers of `out` must be set beforehand, as toBiPlanar() does.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int w = out.width, h = out.height;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        auto* luma = reinterpret_cast<uchar*>(out.luma.data()) + y * out.lumaBytesPerRow;
        // Integer weights over 256, with 128 added for rounding. Black gives 16 and white gives
        // (220 * 255 + 128) / 256 + 16 = 235, the ends of the video range.
        for (int x = 0; x < w; ++x)
            luma[x] =
                uchar((66 * qRed(line[x]) + 129 * qGreen(line[x]) + 25 * qBlue(line[x]) + 128) / 256 + 16);
        if (y % 2)
            continue;
        // One Cb, Cr pair stands for a block of 2 by 2 pixels and is taken from the block's top
        // left pixel, not averaged. Two bytes for every two pixels make a chroma row as long as a
        // luma row. In each formula the weights add up to zero, so any grey gives 128.
        auto* chroma = reinterpret_cast<uchar*>(out.chroma.data()) + (y / 2) * out.chromaBytesPerRow;
        for (int x = 0; x + 1 < w; x += 2) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            chroma[x] = uchar((-38 * r - 74 * g + 112 * b + 128) / 256 + 128);
            chroma[x + 1] = uchar((112 * r - 94 * g - 18 * b + 128) / 256 + 128);
        }
    }
}

// Turns a camera frame into a luma plane and a half-height plane of interleaved Cb and Cr, with
// rows packed without padding. NV12 and YUYV are copied straight from the mapped frame; other
// formats, and frames that cannot be mapped, go through an image. False means `out` holds no
// usable picture.
bool toBiPlanar(QVideoFrame frame, MediaEngine::BiPlanarFrame& out)
{
    // Rounded down to even, since each chroma pair covers two columns and two rows: 641 by 481
    // becomes 640 by 480, with 307200 bytes of luma and 153600 of chroma.
    out.width = frame.width() & ~1;
    out.height = frame.height() & ~1;
    if (out.width <= 0 || out.height <= 0)
        return false;
    out.lumaBytesPerRow = out.chromaBytesPerRow = out.width;
    out.luma = QByteArray(qsizetype(out.width) * out.height, Qt::Uninitialized);
    out.chroma = QByteArray(qsizetype(out.width) * (out.height / 2), Qt::Uninitialized);
    const auto format = frame.pixelFormat();
    if ((format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_YUYV) &&
        frame.map(QVideoFrame::ReadOnly)) {
        if (format == QVideoFrameFormat::Format_NV12) {
            // Copied row by row because the frame's rows may be padded beyond the width, while
            // those of `out` are not.
            for (int y = 0; y < out.height; ++y)
                memcpy(out.luma.data() + y * out.width, frame.bits(0) + y * frame.bytesPerLine(0), out.width);
            for (int y = 0; y < out.height / 2; ++y)
                memcpy(out.chroma.data() + y * out.width, frame.bits(1) + y * frame.bytesPerLine(1),
                       out.width);
        } else {
            // Y0 Cb Y1 Cr per pair of pixels; the chroma of the even rows serves both rows.
            for (int y = 0; y < out.height; ++y) {
                const uchar* in = frame.bits(0) + y * frame.bytesPerLine(0);
                auto* luma = reinterpret_cast<uchar*>(out.luma.data()) + y * out.width;
                auto* chroma = reinterpret_cast<uchar*>(out.chroma.data()) + (y / 2) * out.width;
                for (int x = 0; x < out.width; x += 2, in += 4) {
                    luma[x] = in[0];
                    luma[x + 1] = in[2];
                    if (y % 2 == 0) {
                        chroma[x] = in[1];
                        chroma[x + 1] = in[3];
                    }
                }
            }
        }
        frame.unmap();
        return true;
    }
    // MJPEG and the rest: through a picture.
    const QImage picture = frame.toImage();
    if (picture.isNull())
        return false;
    rgbToBiPlanar(picture, out);
    return true;
}

// Delivers frames from one camera as BiPlanarFrame, no more often than the asked interval. The
// constructor picks the format and wires camera, session and sink together; nothing is captured
// until start(). Frames arrive at the sink, are thinned out by the clock, and only those kept are
// converted and passed to `onFrame`.
class Camera : public MediaEngine::VideoCamera {
public:
    Camera(const QCameraDevice& device, QSize size, double minSeconds,
           std::function<void(const MediaEngine::BiPlanarFrame&)> onFrame,
           std::function<void(const QString&)> onError)
        : m_camera(device), m_minMs(qint64(minSeconds * 1000)), m_onFrame(std::move(onFrame))
    {
        // The format nearest the asked size, preferring what needs no decoding.
        QCameraFormat best;
        qint64 bestScore = -1;
        for (const QCameraFormat& f : device.videoFormats()) {
            const QSize r = f.resolution();
            // The distance is in pixel count, so shape plays no part. Multiplied by 4, a
            // difference of a single pixel outweighs the 1 added for formats that need decoding,
            // which therefore only settles ties. Asked for 640 by 480, an MJPEG format of that
            // size scores 1 and beats NV12 at 1280 by 720, which scores 2457600.
            qint64 score = qAbs(qint64(r.width()) * r.height() - qint64(size.width()) * size.height()) * 4;
            if (f.pixelFormat() != QVideoFrameFormat::Format_NV12 &&
                f.pixelFormat() != QVideoFrameFormat::Format_YUYV)
                score += 1;
            if (bestScore < 0 || score < bestScore) {
                best = f;
                bestScore = score;
            }
        }
        // A device that lists no formats leaves `best` null, and the camera then keeps its own
        // default.
        if (!best.isNull())
            m_camera.setCameraFormat(best);
        m_session.setCamera(&m_camera);
        m_session.setVideoSink(&m_sink);
        QObject::connect(
            &m_camera, &QCamera::errorOccurred, &m_sink,
            [onError = std::move(onError)](QCamera::Error, const QString& text) { onError(text); });
        QObject::connect(&m_sink, &QVideoSink::videoFrameChanged, &m_sink, [this](const QVideoFrame& frame) {
            // Late frames are dropped here, before any conversion.
            if (m_clock.isValid() && m_clock.elapsed() < m_minMs)
                return;
            // Restarted before the conversion, so the time that takes counts towards the interval.
            // With a minimum of 66 ms and frames every 33 ms, every second frame is kept.
            m_clock.start();
            MediaEngine::BiPlanarFrame out;
            if (toBiPlanar(frame, out))
                m_onFrame(out);
        });
    }
    void start() override { m_camera.start(); }
    void stop() override
    {
        m_camera.stop();
        // With the clock invalid, the first frame after a new start() is taken at once, however
        // recent the last one was.
        m_clock.invalidate();
    }

private:
    QCamera m_camera;
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    QElapsedTimer m_clock;
    qint64 m_minMs;
    std::function<void(const MediaEngine::BiPlanarFrame&)> m_onFrame;
};

class Engine : public MediaEngine {
public:
    bool hasVideoInput() override { return !QMediaDevices::videoInputs().isEmpty(); }
    bool hasAudioOutput() override { return !QMediaDevices::audioOutputs().isEmpty(); }

    // Takes one picture with the default camera and reports through `done` at most once: an image
    // with an empty error, or a null image with the error's text. With no camera it is called
    // before this returns, with both empty. The capture objects belong to `owner`; if that is
    // destroyed first, `done` is not called.
    void captureStill(QObject* owner, std::function<void(const QImage&, const QString&)> done) override
    {
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        if (device.isNull()) {
            done({}, QString());
            return;
        }
        auto* session = new QMediaCaptureSession(owner);
        auto* camera = new QCamera(device, owner);
        auto* capture = new QImageCapture(owner);
        session->setCamera(camera);
        session->setImageCapture(capture);
        // Shared by the copies of `once` in the three connections below, so whichever result comes
        // first empties it for the others.
        auto finish = std::make_shared<std::function<void(const QImage&, const QString&)>>(std::move(done));
        auto once = [finish](const QImage& image, const QString& error) {
            if (auto f = std::exchange(*finish, {}))
                f(image, error);
        };
        QObject::connect(camera, &QCamera::errorOccurred, owner,
                         [once](QCamera::Error, const QString& text) { once({}, text); });
        QObject::connect(capture, &QImageCapture::imageCaptured, owner,
                         [once](int, const QImage& image) { once(image, QString()); });
        QObject::connect(capture, &QImageCapture::errorOccurred, owner,
                         [once](int, QImageCapture::Error, const QString& text) { once({}, text); });
        // The picture is taken as soon as the camera can take one.
        QObject::connect(capture, &QImageCapture::readyForCaptureChanged, owner, [capture](bool ready) {
            if (ready)
                capture->capture();
        });
        camera->start();
    }

    QList<VideoInput> videoInputs() override
    {
        QList<VideoInput> out;
        for (const QCameraDevice& d : QMediaDevices::videoInputs()) {
            // 2 is a front camera, 1 a back camera, 0 one whose position the system does not tell.
            const int position = d.position() == QCameraDevice::FrontFace  ? 2
                                 : d.position() == QCameraDevice::BackFace ? 1
                                                                           : 0;
            out.append({QString::fromUtf8(d.id()), d.description(), position});
        }
        return out;
    }

    // Looks the camera up by the id videoInputs() gave, converted the same way. Null when no such
    // device is connected now; otherwise the caller owns the camera and has to start it.
    std::unique_ptr<VideoCamera> videoCamera(const QString& id, QSize size, double minSeconds,
                                             std::function<void(const BiPlanarFrame&)> onFrame,
                                             std::function<void(const QString&)> onError) override
    {
        for (const QCameraDevice& d : QMediaDevices::videoInputs())
            if (QString::fromUtf8(d.id()) == id)
                return std::make_unique<Camera>(d, size, minSeconds, std::move(onFrame), std::move(onError));
        return nullptr;
    }

    std::unique_ptr<PcmOutput> playPcm(const QByteArray& samples, int sampleRate, int channels,
                                       int bitsPerSample, float volume,
                                       std::function<void(bool ok)> ended) override
    {
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(channels);
        // Any depth other than 8 is played as signed 16-bit samples.
        format.setSampleFormat(bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
        return std::make_unique<Output>(samples, format, volume, std::move(ended));
    }

    // Null when the system has no default input. The microphone comes back idle: `onData` is
    // called only after its start(), as a signal to fetch samples with takeMono().
    std::unique_ptr<MediaEngine::Microphone> microphone(int sampleRate, std::function<void()> onData) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull())
            return nullptr;
        return std::make_unique<MicrophoneInput>(device, sampleRate, std::move(onData));
    }
};

}  // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by this exact name. The
// engine is created on the first call and shared by later ones; callers must not delete it.
extern "C" Q_DECL_EXPORT kit::MediaEngine* kt_media_engine()
{
    static Engine engine;
    return &engine;
}
