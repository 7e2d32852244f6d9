#pragma once

#include <QString>
#include <memory>

namespace kit {
class AudioPlayer;
}

// A call's hold on the shared audio session, and its ring. Answering switches the session
// to play-and-record, keeping the category it had; hanging up puts that one back; the
// loudspeaker overrides the output port; the close lets the session go. The ring loops
// the bundle's "callRing" until stopped; the call screen starts it in no state, and stops
// it at every turn a ring would end. Failures of the audio session are ignored.
class KTCallAudio {
public:
    KTCallAudio();
    ~KTCallAudio();

    void takeForTalk();
    // The category kept by takeForTalk(); empty before.
    QString savedCategory() const { return m_savedCategory; }
    void giveBack();
    void setLoudspeaker(bool on);
    static void release();

    void beginRing();
    void stopRing();

private:
    QString m_savedCategory;
    std::unique_ptr<kit::AudioPlayer> m_ringPlayer;
};
