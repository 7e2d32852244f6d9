#pragma once

#include "kit/core/Clock.h"
#include "kit/messaging/XmppStanza.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace kit {

// How a new session of the XMPP client gathers what the server kept for the user, beside
// the user being available at once.
//
// The initial presence goes out as soon as the session is up: the server then hands over
// its offline messages (those that came while the user had no session), and a ping sent
// right after the presence is answered once they all came. Beside it the session asks the
// user's archive (XEP-0313) for what came after the archive position: the server's
// archive id of the newest message this device reached with nothing missing before it. That
// covers what a lost session held and the server dropped when it was not taken up (Prosody
// keeps only so much for a session to take up, and drops what it archived). The position is
// kept per user, moved by each page once its messages are stored, and by live messages
// only once the catch-up has come to the archive's end; never by a time, so a deleted
// conversation stays deleted and a start pages through only what it has not read. Without
// a position (the first log-in here) the archive's newest message sets it: this device
// lost nothing before (what waited for the user comes as offline messages).
//
// Offline messages and archive results are one batch, told in parts as they are stored; it
// ends when both the presence's ping is answered and the catch-up is over. Live messages
// and archive results meet in the store, each kept once by its id.
class XmppSessionStart {
public:
    // Pages of this many (the server may give fewer). A page not answered within
    // pageTimeout ends the catch-up of this session; the next one goes on from the last
    // page read.
    static constexpr int archivePageSize = 100;
    static constexpr double pageTimeout = 45;
    // The batch is told in parts of at most this many, as they are stored: neither memory
    // nor one event grows with it.
    static constexpr int batchPart = 200;
    // A position moved by live messages is written at most this often (and when the
    // session ends): one lagging behind only makes the next catch-up read a little again.
    static constexpr double positionWriteInterval = 1;

    struct Host {
        QObject* context = nullptr;
        // Sends a request to the server; `answered(answer, failed)` comes once.
        std::function<void(const QString& id, const QString& xml,
                           std::function<void(const XmlElement&, bool)> answered)>
            ask;
        // Runs fn once every received message handed to the store before is written.
        std::function<void(std::function<void()>)> whenKept;
        // Tells one part of the batch; the first begins it, the last ends it.
        std::function<void(const QList<MessagePtr>& part, bool first, bool last)> tellPart;
        // Tells the commands the batch held.
        std::function<void(const QList<MessagePtr>& commands)> tellCommands;
        // The catch-up came to the archive's end and what it brought was told: nothing the
        // server kept is missing.
        std::function<void()> caughtUp;
        // The time of the newest message from `peer` stored before `before` (0: none).
        std::function<qint64(const QString& peer, qint64 before)> newestFrom;
    };
    explicit XmppSessionStart(Host host);
    ~XmppSessionStart();
    XmppSessionStart(const XmppSessionStart&) = delete;
    XmppSessionStart& operator=(const XmppSessionStart&) = delete;

    // The user whose position is read and kept, in `file` (none: nothing is kept).
    void openUser(const QString& file);
    // Writes the position and forgets the user.
    void closeUser();

    // A new session, its presence and the presence's ping sent: the batch opens and the
    // catch-up starts.
    void begin();
    // A session taken up: a catch-up the lost link cut short starts again.
    void resume();
    // The presence's ping was answered and what came before it is stored.
    void presenceSettled();
    // The session ended: nothing more comes of its requests; the position is written.
    void end();
    // The catch-up came to the archive's end and all it brought was told: a text the user
    // sees has none missing before it.
    bool isCaughtUp() const { return m_caughtUp && !m_batchOpen; }
    // Whether the presence's ping is still out: delay stamps count, commands join the batch.
    bool presencePending() const { return m_batchOpen && !m_presenceSettled; }

    // An archive result: whether it answers the catch-up under way (a command is for its
    // moment and is passed over), its time placed among the stored messages.
    bool takeArchived(const XmppStanza::Incoming& in);
    // An archive result too large to read (passed over by the link): true when it belongs to
    // the catch-up, which then counts it as read.
    bool passedOver(const QString& queryId) const;
    // An offline message the server archived (it carries the archive's id) while the
    // catch-up pages the archive from a position: true when it is left to the catch-up,
    // which brings it in its place among what the lost session held (offline messages come
    // before the archive's pages, but were sent after what they bring).
    bool leaveToArchive(const MessagePtr& offline, const QString& archiveId);
    // An offline message, at the server's time: placed among the stored ones.
    void placeOffline(const MessagePtr& message);
    // A message of this session (offline or live), handed to the store.
    void received(const MessagePtr& message);
    // A command of the batch: kept for the batch's end (false when there is no batch).
    bool batchCommand(const MessagePtr& command);
    // A message handed to the store was stored. `archiveId` moves the position when it came
    // live after the catch-up; `archived` says it came from the archive. True when the
    // batch took it; otherwise the caller tells it.
    bool stored(const MessagePtr& message, const QString& archiveId, bool archived);

private:
    void ask(const QString& from, qint64 startMs = 0);
    void place(const MessagePtr& message, qint64 latest, bool archived);
    void pageRead(const XmppStanza::ArchivePage& page, bool newest);
    void finish(bool complete);
    void closeBatchIfDone();
    void moveTo(const QString& archiveId);
    void writePosition();

    Host m_host;
    QString m_file;
    QString m_position;  // the archive id the catch-up goes on after
    QString m_written;   // what the file holds
    Scheduler::Id m_writeTimer = 0;

    quint64 m_session = 0;       // counts sessions begun and ended: old answers are dropped
    QString m_query;             // the catch-up under way: its results carry it
    bool m_newest = false;       // it asks only where the archive ends
    Scheduler::Id m_pageTimer = 0;
    bool m_caughtUp = false;

    bool m_batchOpen = false;
    bool m_presenceSettled = false;
    QList<MessagePtr> m_batch;  // the part not told yet
    bool m_batchTold = false;   // a part was told
    QList<MessagePtr> m_batchCommands;

    // By peer: the time of the first message of this session that did not come from the
    // archive, of the last one placed by the server's time, and of the newest stored before
    // the session. What the archive gives was sent before the first (it belongs to a
    // session before); what the server gives with its time comes after the other two (its
    // clock counts whole seconds, the device's live messages milliseconds).
    QHash<QString, qint64> m_firstOfSession;
    QHash<QString, qint64> m_lastPlaced;
    QHash<QString, qint64> m_floor;
    qint64 m_firstLeft = 0;  // the server's time of the first offline message left to the archive
};

}  // namespace kit
