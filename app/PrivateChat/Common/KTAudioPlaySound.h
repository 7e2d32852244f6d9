#pragma once

#include "kit/media/SystemSound.h"

#include <QString>

// Plays one of the phone's own interface sounds, or the vibration, fire and forget.
// The sound's id is disposed of when the player goes.
class KTAudioPlaySound {
public:
    KTAudioPlaySound() = default;
    ~KTAudioPlaySound();
    KTAudioPlaySound(const KTAudioPlaySound&) = delete;
    KTAudioPlaySound& operator=(const KTAudioPlaySound&) = delete;

    // A sound of the system's UI sounds folder; a missing or unreadable file is logged
    // and leaves the id at 0, which plays nothing.
    KTAudioPlaySound& initSystemSoundWithName(const QString& soundName, const QString& soundType);
    // Playing vibrates.
    KTAudioPlaySound& initSystemShark();

    void play();
    kit::SystemSound::SoundID soundID() const { return m_soundID; }

private:
    kit::SystemSound::SoundID m_soundID = 0;
};
