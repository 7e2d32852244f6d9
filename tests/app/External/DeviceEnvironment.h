#pragma once

#include "External/DeviceUtil/EMCDDeviceManager.h"
#include "kit/core/Clock.h"
#include "kit/core/Files.h"
#include "kit/media/AudioPlayer.h"
#include "kit/media/AudioRecorder.h"
#include "kit/media/AudioSession.h"

#include <QTemporaryDir>
#include <memory>

namespace kt::test {

// A fresh home folder, the virtual clock, a 1 kHz full-scale tone as the microphone,
// silent playback, and the device services back at rest (nothing recording or
// playing, the session inactive in the default mode).
struct DeviceEnvironment {
    QTemporaryDir home;
    kit::VirtualClock clock;

    DeviceEnvironment()
    {
        kit::Files::setHome(home.path());
        kit::AudioRecorder::setTestInput(kit::AudioRecorder::TestInput{});
        kit::AudioRecorder::setNextRecordingFails(false);
        kit::AudioPlayer::setAudible(false);
        kit::AudioPlayer::reset();
        auto& manager = EMCDDeviceManager::sharedInstance();
        manager.cancelCurrentRecording();
        manager.stopPlaying();
        kit::AudioSession::sharedInstance().reset();
    }
    ~DeviceEnvironment()
    {
        EMCDDeviceManager::sharedInstance().cancelCurrentRecording();
        EMCDDeviceManager::sharedInstance().stopPlaying();
        kit::Files::setHome({});
    }

    static void useInput(kit::AudioRecorder::TestInput::Kind kind, double level = 1.0)
    {
        kit::AudioRecorder::setTestInput(kit::AudioRecorder::TestInput{kind, level, 1000});
    }
    QString buffer(const QString& name = {}) const
    {
        return name.isEmpty() ? kit::Files::chatBuffer() : kit::Files::chatBuffer() + '/' + name;
    }
};

}  // namespace kt::test
