#pragma once

#include "kit/media/MediaError.h"
#include "kit/media/WavFile.h"
#include "kit/ui/WeakDelegate.h"

#include "kit/media/MediaEngine.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <memory>

class QBuffer;

// Plays a PCM WAV file. Where the machine has an audio output the samples go to it;
// where it has none (CI, a headless box) playback is silent and ends on the kit clock
// after the file's length, so callers see the same reports either way. Reports reach
// the delegate on the GUI thread.
namespace kit {

class AudioPlayer;

class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(AudioPlayer* player, bool successfully) = 0;
    virtual void audioPlayerDecodeErrorDidOccur(AudioPlayer* player, const MediaError& error) = 0;
};

class AudioPlayer : public QObject {
    Q_OBJECT
public:
    // Nothing (and the error) when the file is missing or is not a PCM WAV.
    static std::unique_ptr<AudioPlayer> create(const QUrl& url, MediaError* error = nullptr);
    ~AudioPlayer() override;

    QUrl url() const { return m_url; }
    double duration() const { return m_info.seconds(); }
    void setDelegate(AudioPlayerDelegate* delegate) { m_delegate = delegate; }

    bool prepareToPlay();
    bool play();
    // Stops without a report.
    void stop();
    bool isPlaying() const { return m_playing; }
    float volume() const { return m_volume; }
    void setVolume(float volume);
    // Extra passes after the first; -1 repeats until stopped.
    int numberOfLoops() const { return m_loops; }
    void setNumberOfLoops(int loops) { m_loops = loops; }

    // --- for tests ---
    enum class TestEnding { Normal, Unsuccessful, DecodeError };
    // How every play ends from now on, until reset().
    static void setTestEnding(TestEnding ending);
    static bool isAudible();
    static void setAudible(bool audible);
    // Paths of the files whose play started, in order.
    static QStringList played();
    static void reset();

private:
    AudioPlayer() = default;
    void startPass();
    void passEnded(bool successfully);
    void halt();

    QUrl m_url;
    WavInfo m_info;
    WeakDelegate<AudioPlayerDelegate> m_delegate;
    bool m_playing = false;
    float m_volume = 1.0f;
    int m_loops = 0;
    int m_passesLeft = 0;
    quint64 m_pending = 0;  // the silent pass's end on the kit clock
    QByteArray m_samples;
    std::unique_ptr<MediaEngine::PcmOutput> m_sink;
};

}  // namespace kit
