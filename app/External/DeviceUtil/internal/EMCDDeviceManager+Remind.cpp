/*
 * Plays the new-message sound and the vibration, registering each id's disposal before its play
 * begins.
 */
#include "External/DeviceUtil/EMCDDeviceManager.h"

#include "kit/messaging/Messaging.h"

#include <QUrl>

namespace {

// Each id is disposed of once its play has finished.
void disposeAfterPlay(kit::SystemSound::SoundID soundID, QObject* context)
{
    kit::SystemSound::addCompletion(
        soundID, [](kit::SystemSound::SoundID finished) { kit::SystemSound::dispose(finished); }, context);
}

}  // namespace

kit::SystemSound::SoundID EMCDDeviceManager::playNewMessageSound()
{
    // The path has to begin with ":" for the "qrc" prefix to make a resource URL of it.
    const QString path = kit::Messaging::resourceBundlePath() + QStringLiteral("/in.caf");
    // A new id is created on each call, so each needs its own disposal.
    const kit::SystemSound::SoundID soundID = kit::SystemSound::create(QUrl(QStringLiteral("qrc") + path));
    disposeAfterPlay(soundID, this);
    kit::SystemSound::play(soundID);
    return soundID;
}

void EMCDDeviceManager::playVibration()
{
    disposeAfterPlay(kit::SystemSound::kVibrate, this);
    kit::SystemSound::play(kit::SystemSound::kVibrate);
}
