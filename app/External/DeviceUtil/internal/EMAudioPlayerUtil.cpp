/*
 * Plays one local file at a time and reports how it ended through a completion kept in
 * m_playFinish. The player's end and decode-error reports both pass through release(), which takes
 * the player down and gives back the completion; a stop or a new play calls release() too but
 * discards what it returns.
 */
#include "EMAudioPlayerUtil.h"

#include <QFile>

EMAudioPlayerUtil& EMAudioPlayerUtil::sharedInstance()
{
    return kit::Singleton<EMAudioPlayerUtil>::instance();
}

bool EMAudioPlayerUtil::isPlaying()
{
    return sharedInstance().m_player != nullptr;
}

QString EMAudioPlayerUtil::playingFilePath()
{
    const auto& player = sharedInstance().m_player;
    // A player that exists but is not playing gives an empty text, although isPlaying() above
    // still says true.
    return player && player->isPlaying() ? player->url().toLocalFile() : QString();
}

void EMAudioPlayerUtil::asyncPlayingWithPath(const QString& aFilePath,
                                             std::function<void(const EMError&)> completion)
{
    auto& self = sharedInstance();
    // This comes before the file check, so even a play that fails with a missing file ends the one
    // before.
    self.release();
    if (!QFile::exists(aFilePath)) {
        if (completion)
            completion(EMMakeError(EMErrorNotFound, "error.notFound"));
        return;
    }
    self.m_player = kit::AudioPlayer::create(QUrl::fromLocalFile(aFilePath));
    if (!self.m_player) {
        if (completion)
            completion(EMMakeError(EMErrorInitFailure, "error.initPlayerFail"));
        return;
    }
    // The completion and the delegate are in place before play(), so no report can arrive without
    // a receiver.
    self.m_playFinish = std::move(completion);
    self.m_player->setDelegate(&self);
    self.m_player->prepareToPlay();
    self.m_player->play();
}

void EMAudioPlayerUtil::stopCurrentPlaying()
{
    sharedInstance().release();
}

std::function<void(const EMError&)> EMAudioPlayerUtil::release()
{
    if (m_player) {
        m_player->setDelegate(nullptr);
        m_player->stop();
        // Not deleted at once: this may run inside the player's own report.
        m_player.release()->deleteLater();
    }
    // A moved-from std::function has an unspecified state, so the member is cleared explicitly.
    auto finish = std::move(m_playFinish);
    m_playFinish = nullptr;
    return finish;
}

void EMAudioPlayerUtil::audioPlayerDidFinishPlaying(kit::AudioPlayer*, bool successfully)
{
    // An unsuccessful end is a failed play, not a normal one.
    const EMError error = successfully ? EMError() : EMMakeError(EMErrorPlayFailure, "error.palyFail");
    // The player is released before the completion runs, so the completion may start a new play
    // without having it torn down afterwards.
    if (auto finish = release())
        finish(error);
}

void EMAudioPlayerUtil::audioPlayerDecodeErrorDidOccur(kit::AudioPlayer*, const kit::MediaError&)
{
    if (auto finish = release())
        finish(EMMakeError(EMErrorPlayFailure, "error.palyFail"));
}
