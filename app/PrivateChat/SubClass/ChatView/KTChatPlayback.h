#pragma once

#include "External/DeviceUtil/EMCDDeviceManager.h"
#include "MessageView/MessageModel.h"
#include "kit/messaging/CallManager.h"

#include <QObject>

class KTChatMessageList;
class KTChatScreenHost;

// Opens what a bubble holds: plays a voice message (one at a time, with the proximity
// sensor switching the audio route), fetches and plays a video, fetches and shows a
// picture full screen. What it opens it reports with `opened`, for the read
// acknowledgement. A call that starts stops the voice. Owned by the conversation screen;
// the list and the host outlive it. It is the device services' delegate from start()
// until playback stops or it goes.
class KTChatPlayback : public QObject, public EMCDDeviceManagerDelegate, public kit::CallManagerDelegate {
    Q_OBJECT
public:
    KTChatPlayback(KTChatMessageList* list, KTChatScreenHost* host, QObject* parent = nullptr);
    ~KTChatPlayback() override;

    void start();
    bool isPlayingAudio() const { return m_isPlayingAudio; }

    void chatAudioCellBubblePressed(const MessageModelPtr& model);
    void chatVideoCellPressed(const MessageModelPtr& model);
    void chatImageCellBubblePressed(const MessageModelPtr& model);
    void playVideoWithVideoPath(const QString& videoPath);
    void stopAudioPlayingWithChangeCategory(bool isChange);
    void proximitySensorChanged(bool isCloseToUser) override;
    void callSessionStatusChanged(const kit::CallSessionPtr& session, kit::CallStatusChangedReason reason,
                                  const kit::OptionalError& error) override;

signals:
    void opened(const kit::MessagePtr& message);

private:
    void showImageOf(const kit::MessagePtr& message, const MessageModelPtr& model, bool hintOnFailure);
    static QString localPathOf(const kit::MessagePtr& message, const MessageModelPtr& model);
    void reloadTable();

    KTChatMessageList* m_list;
    KTChatScreenHost* m_host;
    bool m_isPlayingAudio = false;
};
