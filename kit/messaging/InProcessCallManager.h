#pragma once

#include "kit/messaging/CallManager.h"

#include <QHash>
#include <QMutex>
#include <QPair>

namespace kit {

// Calls without a media path: sessions change state when a test says so, and what the
// app asked for is recorded.
class InProcessCallManager : public CallManager {
public:
    OptionalError asyncAnswerCall(const QString& sessionId) override;
    OptionalError asyncEndCall(const QString& sessionId, CallStatusChangedReason reason) override;
    void markCallSession(const QString& sessionId, bool silence) override;
    void processPreviewData(const QByteArray& frame, int width, int height) override;
    CallVideoStats videoStats() const override { return m_stats; }

    // --- driven by tests ---
    CallSessionPtr incomingCall(const QString& chatter, CallSessionType type);
    // Sets the status and tells the delegates on a later turn.
    void changeStatus(const CallSessionPtr& session, CallSessionStatus status, CallStatusChangedReason reason,
                      const OptionalError& error = std::nullopt);
    void setVideoStats(const CallVideoStats& stats) { m_stats = stats; }
    // From now on an end request is refused with this error (none: accepted).
    void setEndCallError(const OptionalError& error) { m_endError = error; }

    struct PreviewFrame {
        QByteArray bytes;
        int width = 0;
        int height = 0;
    };

    QStringList answered() const { return m_answered; }
    QList<QPair<QString, CallStatusChangedReason>> ended() const { return m_ended; }
    bool isSilent(const QString& sessionId) const { return m_silent.value(sessionId); }
    // Frames handed over so far, and the last one (the capture hands them on its own queue).
    int previewFrames() const;
    PreviewFrame lastPreviewFrame() const;

private:
    QObject m_context;
    QHash<QString, CallSessionPtr> m_sessions;
    QStringList m_answered;
    QList<QPair<QString, CallStatusChangedReason>> m_ended;
    QHash<QString, bool> m_silent;
    mutable QMutex m_frameLock;
    int m_frames = 0;
    PreviewFrame m_lastFrame;
    CallVideoStats m_stats;
    OptionalError m_endError;
};

}  // namespace kit
