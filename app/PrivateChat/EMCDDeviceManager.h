#pragma once

#include "kit/media/SystemSound.h"

// The device services of the chat screens: the new-message sound and the vibration.
class EMCDDeviceManager {
public:
    static EMCDDeviceManager& sharedInstance();

    // Plays "in.caf" of the messaging library's resources; answers the sound's id.
    kit::SystemSound::SoundID playNewMessageSound();
    void playVibration();

private:
    EMCDDeviceManager() = default;
};
