#include "External/DeviceUtil/EMAudioRecorderUtil.h"
#include "External/DeviceUtil/EMCDDeviceManager.h"

#include "kit/media/AudioSession.h"

#include <cmath>
#include <memory>

double EMCDDeviceManager::emPeekRecorderVoiceMeter()
{
    kit::AudioRecorder* recorder = EMAudioRecorderUtil::recorder();
    if (!recorder || !recorder->isRecording())
        return 0;
    recorder->updateMeters();
    // 0 dB is 1.0, -20 dB is 0.1.
    return std::pow(10.0, 0.05 * recorder->peakPowerForChannel(0));
}

bool EMCDDeviceManager::emCheckMicrophoneAvailability()
{
    // The answer may come after this returns: it then lands in a value nobody reads.
    auto granted = std::make_shared<bool>(false);
    kit::AudioSession::sharedInstance().requestRecordPermission(
        [granted](bool answer) { *granted = answer; });
    return *granted;
}
