#include "kit/media/AudioRecorder.h"

#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/media/MediaEngine.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr int kWavHeaderSize = 44;
// The platform's code for a recorder it cannot make ('fmt?': format not supported).
constexpr int kFormatNotSupported = 1718449215;

std::optional<AudioRecorder::TestInput> g_testInput;
bool g_nextFails = false;

QByteArray wavHeader(int rate, qint64 dataBytes)
{
    QByteArray h(kWavHeaderSize, '\0');
    char* p = h.data();
    const quint32 data = quint32(std::min<qint64>(dataBytes, 0xFFFFFFFFLL - 36));
    memcpy(p, "RIFF", 4);
    qToLittleEndian<quint32>(36 + data, p + 4);
    memcpy(p + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, p + 16);
    qToLittleEndian<quint16>(1, p + 20);  // PCM
    qToLittleEndian<quint16>(1, p + 22);  // mono
    qToLittleEndian<quint32>(quint32(rate), p + 24);
    qToLittleEndian<quint32>(quint32(rate * 2), p + 28);
    qToLittleEndian<quint16>(2, p + 32);
    qToLittleEndian<quint16>(16, p + 34);
    memcpy(p + 36, "data", 4);
    qToLittleEndian<quint32>(data, p + 40);
    return h;
}

}  // namespace

class AudioRecorder::Source {
public:
    virtual ~Source() = default;
    virtual bool start() = 0;
    // What has arrived since the last call.
    virtual QVector<qint16> take() = 0;
    virtual void stop() = 0;
};

namespace {

// A tone, silence or nothing, as much of it as the kit clock says has passed.
class TestSource : public AudioRecorder::Source {
public:
    TestSource(const AudioRecorder::TestInput& input, double rate) : m_input(input), m_rate(rate) {}
    bool start() override
    {
        m_start = Clock::now();
        m_running = true;
        return true;
    }
    QVector<qint16> take() override
    {
        QVector<qint16> out;
        if (!m_running || m_input.kind == AudioRecorder::TestInput::Kind::NoSamples)
            return out;
        const qint64 due = qint64(std::floor((Clock::now() - m_start) * m_rate + 1e-6));
        const double amplitude = m_input.kind == AudioRecorder::TestInput::Kind::Tone
                                     ? std::clamp(m_input.level, 0.0, 1.0) * 32767
                                     : 0;
        for (; m_made < due; ++m_made)
            out << qint16(std::lround(amplitude * std::sin(2 * M_PI * m_input.hz * double(m_made) / m_rate)));
        return out;
    }
    void stop() override
    {
        take();
        m_running = false;
    }

private:
    AudioRecorder::TestInput m_input;
    double m_rate;
    double m_start = 0;
    qint64 m_made = 0;
    bool m_running = false;
};

// The default microphone (Qt Multimedia, through the media module). Its samples come
// folded to mono at the device's rate and are resampled here.
class MicrophoneSource : public AudioRecorder::Source {
public:
    MicrophoneSource(std::unique_ptr<MediaEngine::Microphone> microphone, double rate)
        : m_rate(rate), m_microphone(std::move(microphone))
    {
        m_step = double(m_microphone->sampleRate()) / m_rate;
    }
    bool start() override { return m_microphone->start(); }
    QVector<qint16> take() override
    {
        QVector<qint16> out;
        for (float mono : m_microphone->takeMono())
            resample(mono, out);
        return out;
    }
    void stop() override { m_microphone->stop(); }

private:
    // Linear interpolation between neighbouring input frames.
    void resample(float current, QVector<qint16>& out)
    {
        while (m_next <= double(m_index)) {
            const double frac = m_next - double(m_index - 1);
            const double value = m_previous + (current - m_previous) * frac;
            out << qint16(std::lround(std::clamp(value, -1.0, 1.0) * 32767));
            m_next += m_step;
        }
        m_previous = current;
        ++m_index;
    }

    double m_rate;
    std::unique_ptr<MediaEngine::Microphone> m_microphone;
    double m_step = 1;
    double m_next = 0;
    qint64 m_index = 0;
    float m_previous = 0;
};

}  // namespace

std::unique_ptr<AudioRecorder> AudioRecorder::create(const QString& path, const Settings& settings,
                                                     MediaError* error)
{
    auto fail = [error](const QString& why) {
        KT_WARN(QStringLiteral("recorder not made: %1").arg(why));
        if (error)
            *error = {QStringLiteral("NSOSStatusErrorDomain"), kFormatNotSupported};
        return nullptr;
    };
    if (settings.bitsPerSample != 16 || settings.channels != 1 || settings.sampleRate < 1000 ||
        settings.sampleRate > 192000)
        return fail(QStringLiteral("unsupported format"));
    std::unique_ptr<AudioRecorder> recorder(new AudioRecorder);
    recorder->m_rate = settings.sampleRate;
    if (g_testInput) {
        recorder->m_source = std::make_unique<TestSource>(*g_testInput, settings.sampleRate);
    } else {
        AudioRecorder* self = recorder.get();
        MediaEngine* engine = MediaEngine::shared();
        auto microphone =
            engine ? engine->microphone(int(settings.sampleRate), [self] { self->pull(); }) : nullptr;
        if (!microphone || microphone->sampleRate() <= 0)
            return fail(QStringLiteral("no microphone"));
        recorder->m_source = std::make_unique<MicrophoneSource>(std::move(microphone), settings.sampleRate);
    }
    recorder->m_file.setFileName(path);
    if (!recorder->m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("cannot write the file"));
    recorder->m_file.write(wavHeader(int(settings.sampleRate), 0));
    return recorder;
}

AudioRecorder::~AudioRecorder()
{
    if (m_recording) {
        m_source->stop();
        finishFile();
    }
}

bool AudioRecorder::record()
{
    if (m_recording)
        return true;
    if (!m_file.isOpen() || !m_source->start())
        return false;
    m_recording = true;
    return true;
}

void AudioRecorder::pull()
{
    if (m_recording)
        append(m_source->take());
}

void AudioRecorder::append(const QVector<qint16>& samples)
{
    if (samples.isEmpty())
        return;
    QByteArray bytes(samples.size() * 2, '\0');
    for (qsizetype i = 0; i < samples.size(); ++i) {
        qToLittleEndian<qint16>(samples[i], bytes.data() + 2 * i);
        m_peakSinceUpdate = std::max(m_peakSinceUpdate, std::abs(int(samples[i])));
    }
    m_file.write(bytes);
    m_samples += samples.size();
}

void AudioRecorder::updateMeters()
{
    pull();
    if (!m_metering)
        return;
    m_peakPower =
        m_peakSinceUpdate > 0 ? float(std::min(0.0, 20 * std::log10(m_peakSinceUpdate / 32768.0))) : -160.f;
    m_peakSinceUpdate = -1;
}

float AudioRecorder::peakPowerForChannel(int channel) const
{
    return channel == 0 && m_metering ? m_peakPower : -160.f;
}

double AudioRecorder::currentTime() const
{
    return m_rate > 0 ? double(m_samples) / m_rate : 0.0;
}

void AudioRecorder::stop()
{
    if (!m_recording)
        return;
    pull();
    m_source->stop();
    append(m_source->take());
    m_recording = false;
    finishFile();
    const bool successfully = !g_nextFails;
    g_nextFails = false;
    onNextTurn(this, [this, successfully] {
        if (auto* d = m_delegate.get())
            d->audioRecorderDidFinishRecording(this, successfully);
    });
}

void AudioRecorder::finishFile()
{
    m_file.seek(0);
    m_file.write(wavHeader(int(m_rate), m_samples * 2));
    m_file.close();
}

void AudioRecorder::raiseEncodeError(const MediaError& error)
{
    if (auto* d = m_delegate.get())
        d->audioRecorderEncodeErrorDidOccur(this, error);
}

void AudioRecorder::setTestInput(std::optional<TestInput> input)
{
    g_testInput = input;
}

void AudioRecorder::setNextRecordingFails(bool fails)
{
    g_nextFails = fails;
}

}  // namespace kit
