/*
 * Plays the new-message sound and the vibration through the system sound service.
 */
#include "EMCDDeviceManager.h"

#include "kit/messaging/Messaging.h"

#include <QUrl>

EMCDDeviceManager& EMCDDeviceManager::sharedInstance()
{
    static EMCDDeviceManager shared;
    return shared;
}

kit::SystemSound::SoundID EMCDDeviceManager::playNewMessageSound()
{
    const QString path = kit::Messaging::resourceBundlePath() + QStringLiteral("/in.caf");
    // QUrl needs the "qrc" scheme for resources: a path ":/x/in.caf" becomes "qrc:/x/in.caf".
    const auto id = kit::SystemSound::create(QUrl(QStringLiteral("qrc") + path));
    kit::SystemSound::play(id);
    return id;
}

void EMCDDeviceManager::playVibration()
{
    kit::SystemSound::vibrate();
}
