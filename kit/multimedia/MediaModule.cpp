// The module that carries Qt Multimedia: the still camera and short sounds.
#include "kit/media/MediaEngine.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QSoundEffect>

namespace {

using kit::MediaEngine;

class Effect : public MediaEngine::SoundEffect {
public:
    explicit Effect(const QUrl& source) { m_effect.setSource(source); }
    void play() override { m_effect.play(); }

private:
    QSoundEffect m_effect;
};

class Output : public MediaEngine::PcmOutput {
public:
    Output(const QByteArray& samples, const QAudioFormat& format, float volume, std::function<void(bool)> ended)
        : m_samples(samples), m_sink(QMediaDevices::defaultAudioOutput(), format), m_ended(std::move(ended))
    {
        m_sink.setVolume(volume);
        m_buffer.setData(m_samples);
        m_buffer.open(QIODevice::ReadOnly);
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
        QObject::disconnect(&m_sink, nullptr, nullptr, nullptr);
        m_sink.stop();
    }

private:
    QByteArray m_samples;
    QBuffer m_buffer;
    QAudioSink m_sink;
    std::function<void(bool)> m_ended;
};

// Devices that refuse the asked rate record in their own format; samples are folded to mono.
class MicrophoneInput : public MediaEngine::Microphone {
public:
    MicrophoneInput(const QAudioDevice& device, int rate, std::function<void()> onData) : m_onData(std::move(onData))
    {
        QAudioFormat wanted;
        wanted.setSampleRate(rate);
        wanted.setChannelCount(1);
        wanted.setSampleFormat(QAudioFormat::Int16);
        m_format = device.isFormatSupported(wanted) ? wanted : device.preferredFormat();
        m_audio = std::make_unique<QAudioSource>(device, m_format);
    }
    bool start() override
    {
        m_io = m_audio->start();
        if (!m_io)
            return false;
        QObject::connect(m_io, &QIODevice::readyRead, m_audio.get(), [this] { m_onData(); });
        return true;
    }
    QVector<float> takeMono() override
    {
        QVector<float> out;
        if (!m_io)
            return out;
        const int frameBytes = m_format.bytesPerFrame();
        if (frameBytes <= 0)
            return out;
        m_partial += m_io->readAll();
        const qsizetype frames = m_partial.size() / frameBytes;
        for (qsizetype i = 0; i < frames; ++i) {
            const char* frame = m_partial.constData() + i * frameBytes;
            float mono = 0;
            for (int c = 0; c < m_format.channelCount(); ++c)
                mono += m_format.normalizedSampleValue(frame + c * m_format.bytesPerSample());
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

class Engine : public MediaEngine {
public:
    bool hasVideoInput() override { return !QMediaDevices::videoInputs().isEmpty(); }
    bool hasAudioOutput() override { return !QMediaDevices::audioOutputs().isEmpty(); }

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

    std::unique_ptr<SoundEffect> soundEffect(const QUrl& source) override
    {
        return std::make_unique<Effect>(source);
    }

    std::unique_ptr<PcmOutput> playPcm(const QByteArray& samples, int sampleRate, int channels, int bitsPerSample,
                                       float volume, std::function<void(bool ok)> ended) override
    {
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(channels);
        format.setSampleFormat(bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
        return std::make_unique<Output>(samples, format, volume, std::move(ended));
    }

    std::unique_ptr<MediaEngine::Microphone> microphone(int sampleRate, std::function<void()> onData) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull())
            return nullptr;
        return std::make_unique<MicrophoneInput>(device, sampleRate, std::move(onData));
    }
};

}  // namespace

extern "C" Q_DECL_EXPORT kit::MediaEngine* kt_media_engine()
{
    static Engine engine;
    return &engine;
}
