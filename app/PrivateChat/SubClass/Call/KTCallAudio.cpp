#include "PrivateChat/SubClass/Call/KTCallAudio.h"

#include "kit/core/Bundle.h"
#include "kit/media/AudioPlayer.h"
#include "kit/media/AudioSession.h"

#include <QUrl>

KTCallAudio::KTCallAudio() = default;

KTCallAudio::~KTCallAudio()
{
    stopRing();
}

void KTCallAudio::takeForTalk()
{
    kit::AudioSession& audio = kit::AudioSession::sharedInstance();
    m_savedCategory = audio.category();
    if (m_savedCategory != kit::AudioSession::CategoryPlayAndRecord) {
        audio.setCategory(kit::AudioSession::CategoryPlayAndRecord);
        audio.setActive(true, false);
    }
}

void KTCallAudio::giveBack()
{
    kit::AudioSession& audio = kit::AudioSession::sharedInstance();
    if (!m_savedCategory.isEmpty())
        audio.setCategory(m_savedCategory);
    audio.setActive(true, false);
}

void KTCallAudio::setLoudspeaker(bool on)
{
    kit::AudioSession& audio = kit::AudioSession::sharedInstance();
    audio.overrideOutputAudioPort(on ? kit::AudioSession::PortOverride::Speaker
                                     : kit::AudioSession::PortOverride::None);
    audio.setActive(true, false);
}

void KTCallAudio::release()
{
    kit::AudioSession::sharedInstance().setActive(false, false);
}

void KTCallAudio::beginRing()
{
    stopRing();
    m_ringPlayer = kit::AudioPlayer::create(
        QUrl::fromLocalFile(kit::Bundle::pathForResource(QStringLiteral("callRing"), QStringLiteral("mp3"))));
    if (!m_ringPlayer)
        return;
    m_ringPlayer->setVolume(1.0f);
    m_ringPlayer->setNumberOfLoops(-1);
    if (m_ringPlayer->prepareToPlay())
        m_ringPlayer->play();
}

void KTCallAudio::stopRing()
{
    if (m_ringPlayer)
        m_ringPlayer->stop();
}
