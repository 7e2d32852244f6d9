/*
 * Plays a WAV file as a series of passes, through the media engine or, without an audio output, as
 * a timed wait on the kit clock. play loads the samples and calls startPass; either kind of pass
 * ends in passEnded, which starts the next one or reports to the delegate. halt is the common way
 * back to idle. The test ending, the audible answer and the list of played paths are shared by all
 * players.
 */
#include "kit/media/AudioPlayer.h"

#include "kit/core/Clock.h"

#include <QFile>
#include <QPointer>
#include <optional>

namespace kit {

namespace {

// The platform's codes for a file it cannot read as audio.
constexpr int kFileNotFound = 2003334207;     // 'wht?'
constexpr int kUnsupportedFile = 1954115647;  // 'typ?'

struct AudioPlayerState {
    AudioPlayer::TestEnding ending = AudioPlayer::TestEnding::Normal;
    // Empty until isAudible first asks the engine or setAudible gives the answer.
    std::optional<bool> audible;
    QStringList played;
};

AudioPlayerState& audioPlayerState()
{
    static AudioPlayerState s;
    return s;
}

}  // namespace

std::unique_ptr<AudioPlayer> AudioPlayer::create(const QUrl& url, MediaError* error)
{
    // A URL that is not a local file gives an empty path, which ends below as "file not found".
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    const std::optional<WavInfo> info = path.isEmpty() ? std::nullopt : readWavInfo(path);
    if (!info) {
        if (error)
            *error = {QStringLiteral("NSOSStatusErrorDomain"),
                      QFile::exists(path) ? kUnsupportedFile : kFileNotFound};
        return nullptr;
    }
    std::unique_ptr<AudioPlayer> player(new AudioPlayer);
    player->m_url = url;
    player->m_info = *info;
    return player;
}

AudioPlayer::~AudioPlayer()
{
    halt();
}

bool AudioPlayer::prepareToPlay()
{
    // A silent pass needs only the duration, so nothing is read then. Samples already loaded are
    // used again on later plays.
    if (!m_samples.isEmpty() || !isAudible())
        return true;
    QFile file(m_url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_info.dataOffset))
        return false;
    m_samples = file.read(m_info.dataBytes);
    return true;
}

bool AudioPlayer::play()
{
    if (m_playing)
        return true;
    if (!prepareToPlay())
        return false;
    m_playing = true;
    // Counts the repeats still owed, not the passes: 2 loops make three passes, with 2, 1 and 0
    // left as each begins.
    m_passesLeft = m_loops;
    audioPlayerState().played << m_url.toLocalFile();
    startPass();
    return true;
}

void AudioPlayer::startPass()
{
    if (!isAudible()) {
        m_pending = after(this, m_info.seconds(), [this] {
            m_pending = 0;
            passEnded(true);
        });
        return;
    }
    MediaEngine* engine = MediaEngine::shared();
    if (!engine) {
        onNextTurn(this, [this] { passEnded(false); });
        return;
    }
    // The output's callback may come after the player is gone; the guarded pointer turns it into a
    // no-op.
    QPointer<AudioPlayer> self(this);
    m_sink = engine->playPcm(m_samples, m_info.sampleRate, m_info.channels, m_info.bitsPerSample, m_volume,
                             [self](bool ok) {
                                 // Not from inside the output's own signal: the next pass replaces it.
                                 if (self)
                                     onNextTurn(self, [self, ok] { self->passEnded(ok); });
                             });
}

void AudioPlayer::passEnded(bool successfully)
{
    // An end already queued when stop() was called finds the player idle and is dropped, which is
    // how stop stays without a report.
    if (!m_playing)
        return;
    // A negative count is not decremented, so it repeats until stopped. A failed pass ends
    // playback whatever is left.
    if (successfully && (m_passesLeft != 0)) {
        if (m_passesLeft > 0)
            --m_passesLeft;
        // halt releases the finished output but also clears the playing flag, which has to be set
        // again before the next pass or its end would be ignored.
        halt();
        m_playing = true;
        startPass();
        return;
    }
    // Idle before the report, so the delegate sees isPlaying() false and may call play() from its
    // callback.
    halt();
    const TestEnding ending = audioPlayerState().ending;
    auto* d = m_delegate.get();
    if (!d)
        return;
    if (ending == TestEnding::DecodeError)
        d->audioPlayerDecodeErrorDidOccur(this, {QStringLiteral("NSOSStatusErrorDomain"), kUnsupportedFile});
    else
        d->audioPlayerDidFinishPlaying(this, successfully && ending == TestEnding::Normal);
}

void AudioPlayer::stop()
{
    halt();
}

void AudioPlayer::halt()
{
    m_playing = false;
    if (m_pending) {
        cancelAfter(m_pending);
        m_pending = 0;
    }
    if (m_sink) {
        m_sink->stop();
        m_sink.reset();
    }
}

void AudioPlayer::setVolume(float volume)
{
    // Kept for the passes to come as well as applied to the one now sounding.
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    if (m_sink)
        m_sink->setVolume(m_volume);
}

void AudioPlayer::setTestEnding(TestEnding ending)
{
    audioPlayerState().ending = ending;
}

bool AudioPlayer::isAudible()
{
    // Asked on the first play, not at start: the answer loads Qt Multimedia.
    if (!audioPlayerState().audible) {
        MediaEngine* engine = MediaEngine::shared();
        audioPlayerState().audible = engine && engine->hasAudioOutput();
    }
    return *audioPlayerState().audible;
}

void AudioPlayer::setAudible(bool audible)
{
    audioPlayerState().audible = audible;
}

QStringList AudioPlayer::played()
{
    return audioPlayerState().played;
}

void AudioPlayer::reset()
{
    // The audible answer is left as it is; a test that set it has to set it back itself.
    audioPlayerState().ending = TestEnding::Normal;
    audioPlayerState().played.clear();
}

}  // namespace kit
