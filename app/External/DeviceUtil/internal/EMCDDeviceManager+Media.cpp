/*
 * Runs voice recording and playback as chains of steps: set the audio session, drive the recorder
 * or player, convert between WAV and AMR, and report. A stopped recording goes from the recorder's
 * report to convertWAV on m_voiceQueue and back to this object for the completion; a play goes
 * through convertAMR on the same queue unless the WAV already exists. The recorder and player
 * utilities own the running recorder and player, while this object keeps the recording times, the
 * session state last applied and the play request number.
 */
#include "External/DeviceUtil/EMAudioRecorderUtil.h"
#include "External/DeviceUtil/EMCDDeviceManager.h"
#include "External/DeviceUtil/internal/EMAudioPlayerUtil.h"
#include "External/DeviceUtil/internal/EMVoicePaths.h"
#include "External/VoiceConvert/EMVoiceConverter.h"

#include "kit/core/Clock.h"
#include "kit/core/Files.h"
#include "kit/media/AudioSession.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The AMR magic alone holds no speech.
constexpr qint64 kAmrHeaderBytes = 6;

// A conversion that failed may leave a file behind (a header with no speech): it goes, so
// that nothing takes it for the converted twin later.
bool keptIfConverted(int result, const QString& outputPath)
{
    // Both are required: a converter that reports 0 without leaving a file still counts as failed.
    if (result == 0 && QFile::exists(outputPath))
        return true;
    QFile::remove(outputPath);
    return false;
}

}  // namespace

void EMCDDeviceManager::asyncStartRecordingWithFileName(const QString& fileName, StartCompletion completion)
{
    // isRecording() stays true until the recorder's end report, so a start is also refused while a
    // stop is still under way.
    if (isRecording()) {
        if (completion)
            completion(EMMakeError(EMErrorAudioRecordStoping, "error.recordStoping"));
        return;
    }
    // Only a plain name, kept inside the chatbuffer folder.
    const QString folder = kit::Files::chatBuffer();
    const QString recordPath = kit::Files::containedPath(folder, fileName);
    // The name is checked before the session is touched, so a refused name leaves the current
    // category and activation alone.
    if (recordPath.isEmpty()) {
        if (completion)
            completion(EMMakeError(EMErrorNotFound, "error.notFound"));
        return;
    }
    setupAudioSessionCategory(EMAudioSessionModeRecord, true);
    m_recorderStartDate = kit::Clock::now();
    // The folder has to exist before the recorder creates its file in it.
    kit::Files::makePath(folder);
    EMAudioRecorderUtil::asyncStartRecordingWithPreparePath(recordPath, std::move(completion));
}

void EMCDDeviceManager::asyncStopRecordingWithCompletion(StopCompletion completion)
{
    if (!isRecording()) {
        if (completion)
            completion(QString(), 0, EMMakeError(EMErrorAudioRecordNotStarted, "error.recordNotBegin"));
        return;
    }
    m_recorderEndDate = kit::Clock::now();
    const double duration = m_recorderEndDate - m_recorderStartDate;
    // A stop after 0.6 s is reported as too short at once, while the recorder keeps running until
    // the delayed stop below.
    if (duration < recordMinDuration()) {
        if (completion)
            completion(QString(), 0, EMMakeError(EMErrorAudioRecordDurationTooShort, "error.recordTooShort"));
        // The recorder runs on for a second; its file is neither converted nor deleted.
        kit::after(this, recordMinDuration(), [this] {
            // The session goes back only after the recorder has reported its end, so it stays in
            // record mode while the recorder is running.
            EMAudioRecorderUtil::asyncStopRecordingWithCompletion(
                [this](const QString&) { setupAudioSessionCategory(EMAudioSessionModeDefault, false); });
        });
        return;
    }
    // The fraction is dropped: 2.9 s is reported as 2. The check above guarantees at least 1.
    const int seconds = int(duration);
    EMAudioRecorderUtil::asyncStopRecordingWithCompletion([this, seconds,
                                                           completion](const QString& recordPath) {
        // An empty path is the recorder's sign of an unsuccessful end; there is no file to
        // convert.
        if (recordPath.isEmpty()) {
            if (completion)
                completion(QString(), 0, EMMakeError(EMErrorInitFailure, "error.initRecorderFail"));
            setupAudioSessionCategory(EMAudioSessionModeDefault, false);
            return;
        }
        const QString amrFilePath = EMPathWithExtension(recordPath, QStringLiteral("amr"));
        // A minute of voice takes a noticeable time to encode: not on the GUI thread.
        m_voiceQueue.run(
            [this, recordPath, amrFilePath] {
                // This runs on the worker, so it takes copies of the paths and returns only a
                // flag. An AMR file of exactly 6 bytes is just the magic and counts as not
                // converted.
                return convertWAV(recordPath, amrFilePath) && QFileInfo(amrFilePath).size() > kAmrHeaderBytes;
            },
            this,
            [this, seconds, completion, recordPath, amrFilePath](bool converted) {
                // Without speech in the AMR file there is nothing to send: the WAV stays.
                if (converted)
                    QFile::remove(recordPath);
                // The completion gets the AMR path on success. On failure the path is empty, but
                // the duration is still passed.
                if (completion) {
                    if (converted)
                        completion(amrFilePath, seconds, std::nullopt);
                    else
                        completion(QString(), seconds,
                                   EMMakeError(EMErrorInitFailure, "error.initRecorderFail"));
                }
                setupAudioSessionCategory(EMAudioSessionModeDefault, false);
            });
    });
}

void EMCDDeviceManager::cancelCurrentRecording()
{
    EMAudioRecorderUtil::cancelCurrentRecording();
}

bool EMCDDeviceManager::isRecording() const
{
    return EMAudioRecorderUtil::isRecording();
}

void EMCDDeviceManager::asyncPlayingWithPath(const QString& aFilePath, PlayCompletion completion, int seconds)
{
    // The number is taken before anything else, so a conversion still running for an earlier play
    // finds itself outdated when it ends.
    const quint64 request = ++m_playRequest;
    // Stopping the current play drops its completion, and with it the session reset in
    // playConvertedWav. The session is therefore still set for playback and needs no second setup.
    if (EMAudioPlayerUtil::isPlaying())
        EMAudioPlayerUtil::stopCurrentPlaying();
    else
        setupAudioSessionCategory(EMAudioSessionModePlayback, true);

    const QString wavFilePath = EMPathWithExtension(aFilePath, QStringLiteral("wav"));
    // A WAV left by an earlier play is used as it is; neither the AMR file nor `seconds` is looked
    // at then.
    if (QFile::exists(wavFilePath)) {
        playConvertedWav(wavFilePath, std::move(completion));
        return;
    }
    // The path, length and request number are captured by value, because this call returns before
    // the conversion has run.
    m_voiceQueue.run(
        [this, aFilePath, wavFilePath, seconds] { return convertAMR(aFilePath, wavFilePath, seconds); }, this,
        [this, request, wavFilePath, completion](bool converted) {
            // A later play or a stop came while this one was converting.
            if (request != m_playRequest)
                return;
            if (!converted) {
                if (completion)
                    completion(EMMakeError(EMErrorFileTypeConvertionFailure, "error.initRecorderFail"));
                return;
            }
            playConvertedWav(wavFilePath, completion);
        });
}

void EMCDDeviceManager::playConvertedWav(const QString& wavFilePath, PlayCompletion completion)
{
    // The session is reset before the completion is called. A completion that starts another play
    // thus sets playback mode after the reset, not before it.
    EMAudioPlayerUtil::asyncPlayingWithPath(wavFilePath, [this, completion](const EMError& error) {
        setupAudioSessionCategory(EMAudioSessionModeDefault, false);
        if (completion)
            completion(error);
    });
}

void EMCDDeviceManager::stopPlaying()
{
    stopPlayingWithChangeCategory(true);
}

void EMCDDeviceManager::stopPlayingWithChangeCategory(bool isChange)
{
    // A play may still be converting with no player yet; raising the number makes its result be
    // dropped, which stopping the player alone would not do.
    ++m_playRequest;
    EMAudioPlayerUtil::stopCurrentPlaying();
    // With false the session keeps its category and activation, for a caller that goes on using
    // it.
    if (isChange)
        setupAudioSessionCategory(EMAudioSessionModeDefault, false);
}

bool EMCDDeviceManager::isPlaying() const
{
    return EMAudioPlayerUtil::isPlaying();
}

// Brings the audio session to the wanted category and activation, calling it only for what differs
// from the recorded state. After a recording ends, for example, (Default, false) switches from
// record to ambient and deactivates; the same request again changes nothing.
EMError EMCDDeviceManager::setupAudioSessionCategory(int session, bool isActive)
{
    const bool isNeedActive = isActive != m_currActive;
    QString audioSessionCategory;
    switch (session) {
        case EMAudioSessionModePlayback:
            audioSessionCategory = kit::AudioSession::CategoryPlayback;
            break;
        case EMAudioSessionModeRecord:
            audioSessionCategory = kit::AudioSession::CategoryRecord;
            break;
        // Any value other than playback or record, the default mode included, means the ambient
        // category.
        default:
            audioSessionCategory = kit::AudioSession::CategoryAmbient;
            break;
    }
    auto& audioSession = kit::AudioSession::sharedInstance();
    if (audioSessionCategory != m_currCategory)
        audioSession.setCategory(audioSessionCategory);
    if (isNeedActive) {
        if (!audioSession.setActive(isActive, true))
            return EMMakeError(EMErrorInitFailure, "error.initPlayerFail");
        // Only a change that took: a failed one is tried again on the next request.
        m_currActive = isActive;
    }
    // A failed activation returns before this line, so the old category stays on record and the
    // next request for the new one sets it again.
    m_currCategory = audioSessionCategory;
    return std::nullopt;
}

bool EMCDDeviceManager::convertAMR(const QString& amrFilePath, const QString& wavFilePath, int seconds)
{
    // Without a source the method returns before keptIfConverted, so a destination file already
    // there is not removed.
    if (!QFile::exists(amrFilePath))
        return false;
    return keptIfConverted(EMVoiceConverter::amrToWav(amrFilePath, wavFilePath, seconds), wavFilePath);
}

bool EMCDDeviceManager::convertWAV(const QString& wavFilePath, const QString& amrFilePath)
{
    if (!QFile::exists(wavFilePath))
        return false;
    // A failed encode removes the AMR file but not the WAV, which the stop path deletes only after
    // success.
    return keptIfConverted(EMVoiceConverter::wavToAmr(wavFilePath, amrFilePath), amrFilePath);
}
