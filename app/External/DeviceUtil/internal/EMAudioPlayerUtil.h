#pragma once

#include "External/DeviceUtil/EMErrorDefs.h"
#include "kit/core/Singleton.h"
#include "kit/media/AudioPlayer.h"

#include <QObject>
#include <functional>
#include <memory>

// The voice player under the chat's device services: one file at a time.
class EMAudioPlayerUtil : public QObject, private kit::AudioPlayerDelegate {
    Q_OBJECT
public:
    static EMAudioPlayerUtil& sharedInstance();

    // YES while a player exists (from a successful start until its end or a stop).
    static bool isPlaying();
    // The file being played, or an empty text.
    static QString playingFilePath();
    // A new play replaces the one before without calling its completion. The completion
    // gets nothing after a normal end, 1010 for a missing file, 1035 when no player can
    // be made, 1037 when playback ends unsuccessfully or cannot decode the file.
    static void asyncPlayingWithPath(const QString& aFilePath,
                                     std::function<void(const EMError&)> completion);
    // Stops without calling the completion.
    static void stopCurrentPlaying();

private:
    friend class kit::Singleton<EMAudioPlayerUtil>;
    EMAudioPlayerUtil() = default;
    // Ends the current play and hands back its completion.
    std::function<void(const EMError&)> release();
    void audioPlayerDidFinishPlaying(kit::AudioPlayer* player, bool successfully) override;
    void audioPlayerDecodeErrorDidOccur(kit::AudioPlayer* player, const kit::MediaError& error) override;

    std::unique_ptr<kit::AudioPlayer> m_player;
    std::function<void(const EMError&)> m_playFinish;
};
