/*
 * Records 16-bit mono speech into a WAV file from a source chosen in create: a test input, the
 * microphone or a WAV file named in the settings. Samples are pulled, not pushed: pull takes what
 * the source has gathered and append writes it, counts it and tracks the peak. The microphone's
 * callback triggers a pull, while clocked sources advance only when updateMeters or stop pulls.
 * The header goes out first with a zero length and finishFile rewrites it once the sample count is
 * known.
 */
#include "kit/media/AudioRecorder.h"

#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/core/Settings.h"
#include "kit/media/MediaEngine.h"
#include "kit/media/WavFile.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// The platform's code for a recorder it cannot make ('fmt?': format not supported).
constexpr int kFormatNotSupported = 1718449215;

// Read when a recorder is created; one that already exists keeps the source it has.
std::optional<AudioRecorder::TestInput> g_testInput;
bool g_nextFails = false;

}  // namespace

class AudioRecorder::Source {
public:
    virtual ~Source() = default;
    // The recorder calls start, then take as often as it likes, then stop and one more take for
    // whatever is left.
    virtual bool start() = 0;
    // What has arrived since the last call.
    virtual QVector<qint16> take() = 0;
    virtual void stop() = 0;
};

namespace {

// Samples made as they are due: as many as the kit clock says have passed since the start.
class ClockedSource : public AudioRecorder::Source {
public:
    explicit ClockedSource(double rate) : m_rate(rate) {}
    bool start() override
    {
        m_start = Clock::now();
        m_running = true;
        return true;
    }
    QVector<qint16> take() override
    {
        QVector<qint16> out;
        if (!m_running || !hasSamples())
            return out;
        // Counted from the start rather than from the last call, so rounding does not build up:
        // 0.5 s at 8000 Hz makes 4000 samples due in total, less those already made. The small
        // addition keeps a product a hair under a whole number from losing a sample.
        const qint64 due = qint64(std::floor((Clock::now() - m_start) * m_rate + 1e-6));
        for (; m_made < due; ++m_made)
            out << sample(m_made);
        return out;
    }
    void stop() override
    {
        // The samples made here are discarded, so a caller who wants them has to take them before
        // stopping.
        take();
        m_running = false;
    }

protected:
    virtual bool hasSamples() const { return true; }
    virtual qint16 sample(qint64 index) const = 0;
    double m_rate;

private:
    double m_start = 0;
    qint64 m_made = 0;
    bool m_running = false;
};

// A tone, silence or nothing.
class TestSource : public ClockedSource {
public:
    TestSource(const AudioRecorder::TestInput& input, double rate) : ClockedSource(rate), m_input(input) {}

protected:
    // No samples is not silence: silence writes zeros and lets the recording grow, while this
    // leaves the file and currentTime where they are.
    bool hasSamples() const override { return m_input.kind != AudioRecorder::TestInput::Kind::NoSamples; }
    qint16 sample(qint64 index) const override
    {
        const double amplitude = m_input.kind == AudioRecorder::TestInput::Kind::Tone
                                     ? std::clamp(m_input.level, 0.0, 1.0) * 32767
                                     : 0;
        return qint16(std::lround(amplitude * std::sin(2 * M_PI * m_input.hz * double(index) / m_rate)));
    }

private:
    AudioRecorder::TestInput m_input;
};

// A WAV file's first channel at the recorder's rate, played in a loop.
class WavFileSource : public ClockedSource {
public:
    // Nothing when the file is not a PCM WAV with samples, or is larger than a sample
    // input has any need to be.
    static std::unique_ptr<WavFileSource> open(const QString& path, double rate)
    {
        constexpr qint64 kMaxBytes = 64 << 20;
        const std::optional<WavInfo> info = readWavInfo(path);
        QFile file(path);
        if (!info || info->dataBytes > kMaxBytes || info->bytesPerFrame() <= 0 ||
            !file.open(QIODevice::ReadOnly) || !file.seek(info->dataOffset))
            return nullptr;
        const QByteArray data = file.read(info->dataBytes);
        const int frame = info->bytesPerFrame();
        QVector<double> first;
        // Only whole frames count; a cut-off frame at the end is dropped. Reading at the frame's
        // start picks the first channel.
        for (qsizetype at = 0; at + frame <= data.size(); at += frame) {
            const char* p = data.constData() + at;
            // 8-bit WAV samples are unsigned around 128, so 200 becomes 72 * 256 = 18432 on the
            // 16-bit scale.
            first << (info->bitsPerSample == 8 ? (double(quint8(*p)) - 128) * 256
                                               : double(qFromLittleEndian<qint16>(p)));
        }
        if (first.isEmpty())
            return nullptr;
        // Linear interpolation onto the recorder's rate.
        auto source = std::unique_ptr<WavFileSource>(new WavFileSource(rate));
        // Input samples per output sample: 16000 Hz to 8000 Hz gives 2 and keeps every second one,
        // 8000 Hz to 16000 Hz gives 0.5 and adds midpoints.
        const double step = double(info->sampleRate) / rate;
        for (double at = 0; at <= double(first.size() - 1); at += step) {
            const qsizetype i = qsizetype(at);
            // The last sample has no neighbour and stands in for it.
            const double next = i + 1 < first.size() ? first[i + 1] : first[i];
            source->m_samples << qint16(std::lround(first[i] + (next - first[i]) * (at - double(i))));
        }
        return source;
    }

protected:
    // The modulus is not zero: open refuses an empty file, and its loop yields at least the sample
    // at position 0.
    qint16 sample(qint64 index) const override { return m_samples[index % m_samples.size()]; }

private:
    explicit WavFileSource(double rate) : ClockedSource(rate) {}
    QVector<qint16> m_samples;
};

// The default microphone (Qt Multimedia, through the media module). Its samples come
// folded to mono at the device's rate and are resampled here.
class MicrophoneSource : public AudioRecorder::Source {
public:
    MicrophoneSource(std::unique_ptr<MediaEngine::Microphone> microphone, double rate)
        : m_rate(rate), m_microphone(std::move(microphone))
    {
        // Input frames per output sample, 6 for 48000 Hz to 8000 Hz. It must be above zero or
        // resample would not leave its loop; create checks the device's rate first. Read from the
        // member, as the parameter has been moved from.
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
        // m_next is the next output's position in input frames, m_index the current frame's. With
        // a step of 0.5, frame 1 yields positions 0.5 (halfway from the previous frame) and 1.0
        // (the frame itself). The very first output has a fraction of 1, so the initial zero in
        // m_previous is not mixed in. The position lives across calls, so blocks join without a
        // seam.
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
    // A test input takes precedence, and a bad one fails the creation rather than falling back to
    // the microphone.
    if (g_testInput && g_testInput->kind == TestInput::Kind::WavFile) {
        recorder->m_source = WavFileSource::open(g_testInput->wavPath, settings.sampleRate);
        if (!recorder->m_source)
            return fail(QStringLiteral("the test input is not a WAV file"));
    } else if (g_testInput) {
        recorder->m_source = std::make_unique<TestSource>(*g_testInput, settings.sampleRate);
    } else {
        // A raw pointer holds here because the recorder stays at one heap address and owns the
        // source that owns the microphone. A callback before record() does nothing, since pull
        // checks m_recording.
        AudioRecorder* self = recorder.get();
        MediaEngine* engine = MediaEngine::shared();
        auto microphone =
            engine ? engine->microphone(int(settings.sampleRate), [self] { self->pull(); }) : nullptr;
        if (microphone && microphone->sampleRate() > 0) {
            recorder->m_source =
                std::make_unique<MicrophoneSource>(std::move(microphone), settings.sampleRate);
        } else {
            // Without a usable microphone, a WAV file named in the settings can stand in for it.
            const QString input = kit::Settings::value(QStringLiteral("kitVoiceInput"));
            if (input.isEmpty() || !(recorder->m_source = WavFileSource::open(input, settings.sampleRate)))
                return fail(QStringLiteral("no microphone"));
        }
    }
    recorder->m_file.setFileName(path);
    // Opened only after a source was found, because opening truncates: the failures above leave an
    // existing file untouched.
    if (!recorder->m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("cannot write the file"));
    recorder->m_file.write(wavHeader(int(settings.sampleRate), 1, 0));
    return recorder;
}

AudioRecorder::~AudioRecorder()
{
    // A recorder dropped while running still gets a valid header for what was written, but samples
    // not yet pulled are lost and the delegate hears nothing.
    if (m_recording) {
        m_source->stop();
        finishFile();
    }
}

bool AudioRecorder::record()
{
    if (m_recording)
        return true;
    // stop() closes the file, so a recorder makes one recording and a later call returns false.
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
        // Widened to int first, since the magnitude of -32768 does not fit 16 bits.
        m_peakSinceUpdate = std::max(m_peakSinceUpdate, std::abs(int(samples[i])));
    }
    m_file.write(bytes);
    m_samples += samples.size();
}

void AudioRecorder::updateMeters()
{
    // Pulled even with metering off, because this call is also what moves a clocked source and
    // currentTime forward.
    pull();
    if (!m_metering)
        return;
    // Decibels below full scale: a peak of 16384 gives 20 * log10(0.5), about -6. Zero has no
    // logarithm, so silence and no samples at all both read -160, the floor.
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
    // Time follows the samples written, not the clock, so it stands still between pulls.
    return m_rate > 0 ? double(m_samples) / m_rate : 0.0;
}

void AudioRecorder::stop()
{
    if (!m_recording)
        return;
    // The order matters: a clocked source gives nothing once stopped, so it is pulled first, while
    // the take after stopping collects what a microphone still holds. m_recording stays set until
    // then because pull needs it.
    pull();
    m_source->stop();
    append(m_source->take());
    m_recording = false;
    finishFile();
    const bool successfully = !g_nextFails;
    // The forced failure serves one recording and changes only the report; the file is finished as
    // usual.
    g_nextFails = false;
    onNextTurn(this, [this, successfully] {
        if (auto* d = m_delegate.get())
            d->audioRecorderDidFinishRecording(this, successfully);
    });
}

void AudioRecorder::finishFile()
{
    m_file.seek(0);
    // Two bytes a sample: one second at 8000 Hz is 16000 bytes. This writes over the header from
    // create, so both must have the same length or the first samples would be damaged.
    m_file.write(wavHeader(int(m_rate), 1, m_samples * 2));
    m_file.close();
}

void AudioRecorder::raiseEncodeError(const MediaError& error)
{
    // Told at once, on the caller's stack, and the recording itself goes on.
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
