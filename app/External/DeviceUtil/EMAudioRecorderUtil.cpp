#include "EMAudioRecorderUtil.h"

#include "internal/EMVoicePaths.h"
#include "kit/core/Log.h"
#include "kit/core/Singleton.h"

EMAudioRecorderUtil& EMAudioRecorderUtil::sharedInstance()
{
    return kit::Singleton<EMAudioRecorderUtil>::instance();
}

bool EMAudioRecorderUtil::isRecording()
{
    return sharedInstance().m_recorder != nullptr;
}

kit::AudioRecorder* EMAudioRecorderUtil::recorder()
{
    return sharedInstance().m_recorder.get();
}

const kit::AudioRecorder::Settings& EMAudioRecorderUtil::recordSetting()
{
    if (!m_recordSetting)
        m_recordSetting = kit::AudioRecorder::Settings{8000.0, 16, 1};
    return *m_recordSetting;
}

void EMAudioRecorderUtil::asyncStartRecordingWithPreparePath(const QString& aFilePath,
                                                             std::function<void(const EMError&)> completion)
{
    auto& self = sharedInstance();
    const QString wavFilePath = EMPathWithExtension(aFilePath, QStringLiteral("wav"));
    kit::MediaError error;
    // A new recording replaces the old one; the device services refuse a start while
    // recording, so this happens only through direct use.
    self.dropRecorder();
    self.m_recorder = kit::AudioRecorder::create(wavFilePath, self.recordSetting(), &error);
    if (!self.m_recorder) {
        if (completion)
            completion(EMMakeError(EMErrorInitFailure, "error.initRecorderFail"));
        return;
    }
    self.m_recorder->setMeteringEnabled(true);
    self.m_recorder->setDelegate(&self);
    self.m_recorder->record();
    if (completion)
        completion(std::nullopt);
}

void EMAudioRecorderUtil::asyncStopRecordingWithCompletion(
    std::function<void(const QString& recordPath)> completion)
{
    auto& self = sharedInstance();
    self.m_recordFinish = std::move(completion);
    // The kit's recorder is stopped on its own thread; its end report still comes on a
    // later turn, so the caller never hears of it from inside this call.
    if (self.m_recorder)
        self.m_recorder->stop();
}

void EMAudioRecorderUtil::cancelCurrentRecording()
{
    auto& self = sharedInstance();
    if (self.m_recorder) {
        self.m_recorder->setDelegate(nullptr);
        if (self.m_recorder->isRecording())
            self.m_recorder->stop();
    }
    self.dropRecorder();
    self.m_recordFinish = nullptr;
}

void EMAudioRecorderUtil::dropRecorder()
{
    // Not deleted at once: this may run inside the recorder's own report.
    if (m_recorder)
        m_recorder.release()->deleteLater();
}

void EMAudioRecorderUtil::audioRecorderDidFinishRecording(kit::AudioRecorder* recorder, bool successfully)
{
    const QString recordPath = successfully ? recorder->path() : QString();
    auto finish = std::move(m_recordFinish);
    m_recordFinish = nullptr;
    dropRecorder();
    if (finish)
        finish(recordPath);
}

void EMAudioRecorderUtil::audioRecorderEncodeErrorDidOccur(kit::AudioRecorder*, const kit::MediaError&)
{
    KT_WARN(QStringLiteral("audioRecorderEncodeErrorDidOccur"));
}
