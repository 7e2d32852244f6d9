#pragma once

#include "kit/media/MediaError.h"
#include "kit/ui/WeakDelegate.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVector>
#include <memory>
#include <optional>

// Records linear PCM into a standard WAV file (44-byte header, 16-byte format chunk).
// Samples come from the microphone, or from an input that tests install (a tone,
// silence, nothing at all, or a WAV file) paced by the kit clock. Where no microphone is
// found, the WAV file that the setting "kitVoiceInput" names stands in for it, played
// in a loop, so voice messages can be tried on a machine without one. The end of a stopped recording is
// reported to the delegate on the GUI thread, on a later turn.
namespace kit {

class AudioRecorder;

class AudioRecorderDelegate {
public:
    virtual ~AudioRecorderDelegate() = default;
    virtual void audioRecorderDidFinishRecording(AudioRecorder* recorder, bool successfully) = 0;
    virtual void audioRecorderEncodeErrorDidOccur(AudioRecorder*, const MediaError&) {}
};

class AudioRecorder : public QObject {
    Q_OBJECT
public:
    struct Settings {
        double sampleRate = 8000;
        int bitsPerSample = 16;
        int channels = 1;
    };

    // Fails (nothing, and the error) for settings other than 16-bit mono PCM, a file
    // that cannot be written, or when there is no input to record from.
    static std::unique_ptr<AudioRecorder> create(const QString& path, const Settings& settings,
                                                 MediaError* error = nullptr);
    ~AudioRecorder() override;

    QString path() const { return m_file.fileName(); }
    QUrl url() const { return QUrl::fromLocalFile(path()); }
    void setDelegate(AudioRecorderDelegate* delegate) { m_delegate = delegate; }
    AudioRecorderDelegate* delegate() const { return m_delegate.get(); }

    bool isMeteringEnabled() const { return m_metering; }
    void setMeteringEnabled(bool enabled) { m_metering = enabled; }
    // Takes in what has been recorded since the last update and measures its peak.
    void updateMeters();
    // In dB, at most 0: 20·log10(max|s|/32768) at the last update; -160 for silence.
    float peakPowerForChannel(int channel) const;

    bool record();
    bool isRecording() const { return m_recording; }
    // Finishes the file; the delegate hears of it on a later turn.
    void stop();
    // Seconds recorded so far.
    double currentTime() const;

    // --- for tests ---
    struct TestInput {
        enum class Kind { Tone, Silence, NoSamples, WavFile };
        Kind kind = Kind::Tone;
        double level = 1.0;  // of full scale
        double hz = 1000;
        QString wavPath;  // for WavFile: its first channel, in a loop
    };
    // Replaces the microphone for every recorder created afterwards; nullopt restores it.
    static void setTestInput(std::optional<TestInput> input);
    // The next stopped recording reports that it did not finish successfully.
    static void setNextRecordingFails(bool fails);
    void raiseEncodeError(const MediaError& error);

    class Source;

private:
    AudioRecorder() = default;
    void pull();
    void append(const QVector<qint16>& samples);
    void finishFile();

    QFile m_file;
    std::unique_ptr<Source> m_source;
    WeakDelegate<AudioRecorderDelegate> m_delegate;
    double m_rate = 8000;
    bool m_metering = false;
    bool m_recording = false;
    qint64 m_samples = 0;
    int m_peakSinceUpdate = -1;  // -1: no samples since the last update
    float m_peakPower = -160;
};

}  // namespace kit
