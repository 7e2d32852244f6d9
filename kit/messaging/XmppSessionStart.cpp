#include "kit/messaging/XmppSessionStart.h"

#include "kit/core/Files.h"
#include "kit/core/Log.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kit {

namespace {

// The archive's answer that it holds no message of the id asked to go on after.
bool unknownPosition(const XmlElement& answer)
{
    const XmlElement* error = answer.child(QStringLiteral("error"));
    return error && error->child(QStringLiteral("item-not-found"));
}

}  // namespace

XmppSessionStart::XmppSessionStart(Host host) : m_host(std::move(host)) {}

XmppSessionStart::~XmppSessionStart()
{
    end();
    closeUser();
}

void XmppSessionStart::openUser(const QString& file)
{
    closeUser();
    m_file = file;
    const QJsonObject kept = QJsonDocument::fromJson(Files::read(file)).object();
    m_position = m_written = kept.value(QStringLiteral("after")).toString();
    m_caughtUp = false;
}

void XmppSessionStart::closeUser()
{
    writePosition();
    m_file.clear();
    m_position.clear();
    m_written.clear();
    m_caughtUp = false;
}

void XmppSessionStart::begin()
{
    end();
    m_batchOpen = true;
    m_presenceSettled = false;
    m_caughtUp = false;
    ask(m_position);
}

void XmppSessionStart::resume()
{
    ++m_session;
    if (!m_caughtUp && m_query.isEmpty())
        ask(m_position);
}

void XmppSessionStart::end()
{
    ++m_session;
    m_query.clear();
    cancelAfter(std::exchange(m_pageTimer, 0));
    m_batchOpen = false;
    m_presenceSettled = false;
    m_batch.clear();
    m_batchTold = false;
    m_batchCommands.clear();
    m_firstOfSession.clear();
    m_lastPlaced.clear();
    m_floor.clear();
    m_firstLeft = 0;
    writePosition();
}

void XmppSessionStart::presenceSettled()
{
    m_presenceSettled = true;
    closeBatchIfDone();
    // Commands were for their moment: they are told now, not after a long catch-up.
    if (!m_batchCommands.isEmpty())
        m_host.tellCommands(std::exchange(m_batchCommands, {}));
}

// One page after `from`, or since the server's time `startMs`; with neither, the archive's
// newest message, which sets where the next catch-up goes on from.
void XmppSessionStart::ask(const QString& from, qint64 startMs)
{
    m_query = XmppStanza::requestId(QLatin1Char('q'));
    m_newest = from.isEmpty() && startMs <= 0;
    const QString id = XmppStanza::requestId(QLatin1Char('a'));
    cancelAfter(m_pageTimer);
    m_pageTimer = after(m_host.context, pageTimeout, [this, session = m_session] {
        m_pageTimer = 0;
        if (session != m_session)
            return;
        KT_LOG(QStringLiteral("messaging: the server's archive did not answer; the next session goes on"));
        finish(false);
    });
    m_host.ask(id, XmppStanza::archiveQuery(id, m_query, from, startMs, archivePageSize),
               [this, session = m_session, from](const XmlElement& answer, bool failed) {
                   if (session != m_session)
                       return;
                   cancelAfter(std::exchange(m_pageTimer, 0));
                   if (failed && !from.isEmpty() && unknownPosition(answer)) {
                       // The archive no longer holds the message the position names (it
                       // keeps them only so long, or was emptied). What lay between was kept
                       // too long ago to be missing here: it goes on from the first offline
                       // message this session left to it, or else from its newest.
                       KT_LOG(QStringLiteral("messaging: the server's archive no longer holds the last "
                                             "message read; going on from its newest"));
                       m_position.clear();
                       ask(QString(), m_firstLeft);
                       return;
                   }
                   if (failed) {
                       KT_LOG(QStringLiteral("messaging: the server's archive could not be read"));
                       finish(false);
                       return;
                   }
                   pageRead(XmppStanza::archivePage(answer), m_newest);
               });
}

// The position moves past a page once what it brought is stored.
void XmppSessionStart::pageRead(const XmppStanza::ArchivePage& page, bool newest)
{
    const bool complete = page.complete || newest;
    m_host.whenKept([this, session = m_session, page, complete] {
        if (session != m_session)
            return;
        if (!page.last.isEmpty())
            moveTo(page.last);
        if (complete) {
            finish(true);
            return;
        }
        writePosition();
        ask(page.last);
    });
}

void XmppSessionStart::finish(bool complete)
{
    m_query.clear();
    cancelAfter(std::exchange(m_pageTimer, 0));
    writePosition();
    m_caughtUp = complete;
    // The batch ends with the catch-up, whether or not it came to the end.
    m_host.whenKept([this, session = m_session] {
        if (session != m_session)
            return;
        closeBatchIfDone();
        if (isCaughtUp())
            m_host.caughtUp();
    });
}

void XmppSessionStart::closeBatchIfDone()
{
    if (!m_batchOpen || !m_presenceSettled || !m_query.isEmpty())
        return;
    m_batchOpen = false;
    if (m_batchTold || !m_batch.isEmpty())
        m_host.tellPart(std::exchange(m_batch, {}), !std::exchange(m_batchTold, true), true);
    m_batchTold = false;
}

bool XmppSessionStart::takeArchived(const XmppStanza::Incoming& in)
{
    if (m_query.isEmpty() || in.queryId != m_query) {
        KT_LOG(QStringLiteral("messaging: dropped an archived message not asked for"));
        return false;
    }
    // The newest message only says where the archive ends: this device has not lost it. A
    // command was for its moment (a call that rang then).
    if (m_newest || in.message->firstBody()->messageBodyType() == MessageBodyType::Command)
        return false;
    // Sent before the peer's first message of this session: it belongs to a session before.
    const auto first = m_firstOfSession.constFind(in.message->conversationChatter());
    place(in.message, first == m_firstOfSession.cend() ? std::numeric_limits<qint64>::max() : *first - 1, true);
    return true;
}

bool XmppSessionStart::leaveToArchive(const MessagePtr& offline, const QString& archiveId)
{
    if (m_query.isEmpty() || m_newest || archiveId.isEmpty())
        return false;
    m_firstLeft = m_firstLeft ? std::min(m_firstLeft, offline->timestamp()) : offline->timestamp();
    return true;
}

void XmppSessionStart::placeOffline(const MessagePtr& message)
{
    place(message, std::numeric_limits<qint64>::max(), false);
}

// At the server's time (its clock, in whole seconds), but after every message of the peer's
// stored before this session and every one placed so in it, and not after `latest`. An
// archived time past `latest`, or one the reader had to bring back to the device's now,
// says the device's clock runs behind the server's: then right after what comes before (an
// offline message stays at now, when it came).
void XmppSessionStart::place(const MessagePtr& message, qint64 latest, bool archived)
{
    const QString peer = message->conversationChatter();
    auto floor = m_floor.find(peer);
    if (floor == m_floor.end()) {
        const auto first = m_firstOfSession.constFind(peer);
        floor = m_floor.insert(
            peer, m_host.newestFrom(peer, first == m_firstOfSession.cend() ? std::numeric_limits<qint64>::max()
                                                                             : *first));
    }
    const qint64 before = std::max(*floor, m_lastPlaced.value(peer));
    qint64 time = std::max(message->timestamp(), before + 1);
    const bool behind = archived && message->timestamp() >= qint64(std::floor(Clock::now() * 1000.0));
    if (time > latest || behind)
        time = std::min(before + 1, latest);
    message->setTimestamp(time);
    m_lastPlaced.insert(peer, time);
}

bool XmppSessionStart::passedOver(const QString& queryId) const
{
    return !m_query.isEmpty() && queryId == m_query;
}

void XmppSessionStart::received(const MessagePtr& message)
{
    // Messages of the session come in order: the first one stays.
    const QString peer = message->conversationChatter();
    if (!m_firstOfSession.contains(peer))
        m_firstOfSession.insert(peer, message->timestamp());
}

bool XmppSessionStart::batchCommand(const MessagePtr& command)
{
    if (!presencePending())
        return false;
    if (m_batchCommands.size() == batchPart)
        m_host.tellCommands(std::exchange(m_batchCommands, {}));
    m_batchCommands << command;
    return true;
}

bool XmppSessionStart::stored(const MessagePtr& message, const QString& archiveId, bool archived)
{
    // A live message moves the position only once nothing before it can be missing.
    if (!archived && m_caughtUp && !archiveId.isEmpty())
        moveTo(archiveId);
    if (!m_batchOpen || (!archived && m_presenceSettled))
        return false;
    // A full part is told once more comes: the batch's last part is never empty.
    if (m_batch.size() == batchPart)
        m_host.tellPart(std::exchange(m_batch, {}), !std::exchange(m_batchTold, true), false);
    m_batch << message;
    return true;
}

void XmppSessionStart::moveTo(const QString& archiveId)
{
    m_position = archiveId;
    if (m_writeTimer || m_file.isEmpty())
        return;
    m_writeTimer = after(m_host.context, positionWriteInterval, [this] {
        m_writeTimer = 0;
        writePosition();
    });
}

void XmppSessionStart::writePosition()
{
    cancelAfter(std::exchange(m_writeTimer, 0));
    if (m_file.isEmpty() || m_position == m_written)
        return;
    if (Files::writeAtomic(m_file, QJsonDocument(QJsonObject{{QStringLiteral("after"), m_position}}).toJson(
                                       QJsonDocument::Compact)))
        m_written = m_position;
}

}  // namespace kit
