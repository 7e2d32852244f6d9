#pragma once

#include "kit/messaging/ChatError.h"
#include "kit/messaging/DelegateSet.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

namespace kit {

enum class CallSessionType { Audio = 0, Video = 1 };
enum class CallSessionStatus {
    Disconnected = 0,
    Ringing = 1,
    Answering = 2,
    Pausing = 3,
    Connecting = 4,
    Connected = 6
};
enum class CallConnectType { None = 0, Direct = 1, Relay = 2 };
// Why a call ended.
enum class CallStatusChangedReason {
    Null = 0,
    Offline = 1,
    NoResponse = 2,
    Hangup = 3,
    Reject = 4,
    Busy = 5,
    Failure = 6
};

struct CallVideoStats {
    int width = 0;
    int height = 0;
    int timeDelay = 0;
    int frameRate = 0;
    int lostCount = 0;
    int localBitrate = 0;
    int remoteBitrate = 0;
};

class CallSession {
public:
    QString sessionId;
    QString sessionChatter;
    CallSessionType type = CallSessionType::Audio;
    CallSessionStatus status = CallSessionStatus::Disconnected;
    CallConnectType connectType = CallConnectType::None;
    // The library draws the peer's video into this view.
    QPointer<QWidget> displayView;
};

using CallSessionPtr = std::shared_ptr<CallSession>;

class CallManagerDelegate : public RegisteredDelegate {
public:
    virtual void callSessionStatusChanged(const CallSessionPtr&, CallStatusChangedReason,
                                          const OptionalError&)
    {
    }
};

// Voice and video calls. There is no media path on the desktop: the calls are recorded
// and sessions change state when a test (or the in-process peer) says so.
class CallManager {
public:
    CallManager() = default;
    CallManager(const CallManager&) = delete;
    CallManager& operator=(const CallManager&) = delete;
    virtual ~CallManager() = default;

    void addDelegate(CallManagerDelegate* delegate) { m_delegates.add(delegate); }
    void removeDelegate(CallManagerDelegate* delegate) { m_delegates.remove(delegate); }
    bool hasDelegate(CallManagerDelegate* delegate) const { return m_delegates.contains(delegate); }

    virtual OptionalError asyncAnswerCall(const QString& sessionId) = 0;
    // An error when the end is refused at once; with none, the ended status follows.
    virtual OptionalError asyncEndCall(const QString& sessionId, CallStatusChangedReason reason) = 0;
    virtual void markCallSession(const QString& sessionId, bool silence) = 0;
    // One camera frame to send: planar 4:2:0 (luma, Cb, Cr), turned a quarter clockwise;
    // width and height are the frame's before the turn. Called on the capture's queue.
    virtual void processPreviewData(const QByteArray& frame, int width, int height) = 0;
    virtual CallVideoStats videoStats() const = 0;

protected:
    QList<CallManagerDelegate*> delegates() const { return m_delegates.items(); }

private:
    DelegateSet<CallManagerDelegate> m_delegates;
};

}  // namespace kit
