/*
 * Keeps call sessions in a table by id and moves them through ringing, connected and disconnected
 * without carrying media. incomingCall adds a session, asyncAnswerCall looks it up, asyncEndCall
 * takes it out, and the last two report through changeStatus. Both requests are recorded before
 * they are checked, so refused ones are in the lists too. Preview frames take a path of their own
 * under m_frameLock, apart from the session state.
 */
#include "kit/messaging/InProcessCallManager.h"

#include "kit/core/Clock.h"

#include <QUuid>

namespace kit {

OptionalError InProcessCallManager::asyncAnswerCall(const QString& sessionId)
{
    m_answered << sessionId;
    const CallSessionPtr session = m_sessions.value(sessionId);
    if (!session)
        return ChatError{ChatError::InvalidParameter, QStringLiteral("no such call")};
    changeStatus(session, CallSessionStatus::Connected, CallStatusChangedReason::Null);
    return std::nullopt;
}

OptionalError InProcessCallManager::asyncEndCall(const QString& sessionId, CallStatusChangedReason reason)
{
    m_ended.append({sessionId, reason});
    // A refused end leaves the session in the table with its status untouched, so it can still be
    // ended once the error is cleared.
    if (m_endError)
        return m_endError;
    // An unknown or already ended id changes nothing and still counts as success.
    if (const CallSessionPtr session = m_sessions.take(sessionId))
        changeStatus(session, CallSessionStatus::Disconnected, reason);
    return std::nullopt;
}

void InProcessCallManager::markCallSession(const QString& sessionId, bool silence)
{
    m_silent.insert(sessionId, silence);
}

void InProcessCallManager::processPreviewData(const QByteArray& frame, int width, int height)
{
    QMutexLocker lock(&m_frameLock);
    ++m_frames;
    m_lastFrame = {frame, width, height};
}

int InProcessCallManager::previewFrames() const
{
    QMutexLocker lock(&m_frameLock);
    return m_frames;
}

InProcessCallManager::PreviewFrame InProcessCallManager::lastPreviewFrame() const
{
    QMutexLocker lock(&m_frameLock);
    return m_lastFrame;
}

CallSessionPtr InProcessCallManager::incomingCall(const QString& chatter, CallSessionType type)
{
    auto session = std::make_shared<CallSession>();
    session->sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    session->sessionChatter = chatter;
    session->type = type;
    session->status = CallSessionStatus::Ringing;
    m_sessions.insert(session->sessionId, session);
    return session;
}

void InProcessCallManager::changeStatus(const CallSessionPtr& session, CallSessionStatus status,
                                        CallStatusChangedReason reason, const OptionalError& error)
{
    session->status = status;
    // Delegates may be removed before the later turn, so each pointer in the snapshot is checked
    // with hasDelegate before it is used.
    const auto snapshot = delegates();
    onNextTurn(&m_context, [this, snapshot, session, reason, error] {
        for (CallManagerDelegate* d : snapshot)
            if (hasDelegate(d))
                d->callSessionStatusChanged(session, reason, error);
    });
}

}  // namespace kit
