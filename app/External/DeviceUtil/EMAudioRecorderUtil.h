#pragma once

#include "EMErrorDefs.h"
#include "kit/core/Singleton.h"
#include "kit/media/AudioRecorder.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

// The voice recorder under the chat's device services: one recording at a time, into a
// WAV file of 8 kHz 16-bit mono PCM with metering on.
class EMAudioRecorderUtil : public QObject, private kit::AudioRecorderDelegate {
    Q_OBJECT
public:
    static EMAudioRecorderUtil& sharedInstance();

    // From a successful start until the end report or a cancel.
    static bool isRecording();
    static kit::AudioRecorder* recorder();
    // Records into the path with its extension replaced by "wav"; the completion hears
    // nothing once recording runs, or 1035 when no recorder can be made.
    static void asyncStartRecordingWithPreparePath(const QString& aFilePath,
                                                   std::function<void(const EMError&)> completion);
    // The completion gets the WAV's path, or an empty text when the recording did not
    // finish successfully; it runs on the GUI thread. Without a recording it never runs.
    static void asyncStopRecordingWithCompletion(std::function<void(const QString& recordPath)> completion);
    // Drops the recording without a report; what was written stays on disk.
    static void cancelCurrentRecording();

private:
    friend class kit::Singleton<EMAudioRecorderUtil>;
    EMAudioRecorderUtil() = default;
    const kit::AudioRecorder::Settings& recordSetting();
    void dropRecorder();
    void audioRecorderDidFinishRecording(kit::AudioRecorder* recorder, bool successfully) override;
    void audioRecorderEncodeErrorDidOccur(kit::AudioRecorder* recorder,
                                          const kit::MediaError& error) override;

    std::unique_ptr<kit::AudioRecorder> m_recorder;
    std::optional<kit::AudioRecorder::Settings> m_recordSetting;
    std::function<void(const QString&)> m_recordFinish;
};
