/*
 * Keeps one system sound id at a time and plays it on request. Either init method disposes of the
 * old id and stores a new one, then returns the object so that play can be chained; a later init
 * replaces the earlier choice.
 */
#include "KTAudioPlaySound.h"

#include <QUrl>

KTAudioPlaySound::~KTAudioPlaySound()
{
    kit::SystemSound::dispose(m_soundID);
}

KTAudioPlaySound& KTAudioPlaySound::initSystemSoundWithName(const QString& soundName,
                                                            const QString& soundType)
{
    // "Tock" and "caf" would give /System/Library/Audio/UISounds/Tock.caf.
    const QString path = QStringLiteral("/System/Library/Audio/UISounds/%1.%2").arg(soundName, soundType);
    // The system-sound service writes "error_sound : Failed_to_create_sound" when it
    // cannot make the sound.
    kit::SystemSound::dispose(m_soundID);
    m_soundID = kit::SystemSound::create(QUrl::fromLocalFile(path));
    return *this;
}

KTAudioPlaySound& KTAudioPlaySound::initSystemShark()
{
    // Disposed of before the overwrite, because the old id is held nowhere else in this object.
    kit::SystemSound::dispose(m_soundID);
    m_soundID = kit::SystemSound::kVibrate;
    return *this;
}

void KTAudioPlaySound::play()
{
    kit::SystemSound::play(m_soundID);
}
