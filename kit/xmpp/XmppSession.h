#pragma once

// One stream of the XMPP module and what it has read, on the module's thread.
#include "kit/messaging/XmppStreams.h"
#include "kit/xmpp/StreamManagement.h"

#include <strophe.h>
#include <QByteArray>
#include <QString>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>

namespace kit::xmpp {

// One stream: its own libstrophe context, so the log lines that name a failed
// authentication belong to it alone. A stream that follows a lost one takes over the lost
// one's context with its stream management state (libstrophe takes the state only into a
// connection of the same context).
//
// libstrophe spends that state on any connection that carries it: one that fails before
// asking the server to take the lost stream up (no link, no answer) leaves a state that no
// longer can. So a stream that follows a lost one first opens a bare stream (a probe: no
// authentication) and hands the state to a connection only once the server answered it.
struct Session {
    quint64 id = 0;
    quint64 follows = 0;  // the lost stream whose state this one took over
    kit::XmppAccount account;
    xmpp_ctx_t* ctx = nullptr;
    xmpp_conn_t* conn = nullptr;       // the probe's connection while probing
    xmpp_sm_state_t* state = nullptr;  // the lost stream's, while probing
    bool probeAnswered = false;
    xmpp_conn_t* retired = nullptr;   // the probe's connection, ending
    std::unique_ptr<xmpp_log_t> log;  // the context keeps its address
    int socket = -1;
    bool up = false;  // told Connected: the caller may send
    StreamManagement sm;
    bool closing = false;  // closed by us: nothing more is reported
    bool dropped = false;  // cut by us without a closing stream
    bool lost = false;     // was up, and went away (not ended for a conflict)
    bool held = false;     // by the caller
    bool ended = false;
    bool authFailed = false;
    std::deque<QByteArray> unsent;  // not handed to libstrophe yet
    qint64 unsentBytes = 0;
    // The stanza being handed to libstrophe that the module passed over (too large): it is
    // counted, and reported as such, never as a stanza.
    const xmpp_stanza_t* passingOver = nullptr;
    // What the stream read, in order, not reported yet: stanzas past the caller's bound
    // wait here, and what happened after them waits behind them.
    std::deque<kit::XmppStreamEvent> unreported;
    std::deque<qsizetype> untaken;  // the sizes (bytes) of the stanzas reported, not taken yet
    qint64 untakenBytes = 0;
    kit::XmppStreams::Report report;
    const std::function<void(const QString&)>* warn = nullptr;

    void warnLine(const QString& line) const
    {
        if (warn && *warn)
            (*warn)(line);
    }
    void tell(kit::XmppStreamEvent::Kind kind, const QString& stanza = {},
              kit::XmppCloseReason reason = kit::XmppCloseReason::Unreachable)
    {
        unreported.push_back(kit::XmppStreamEvent{kind, stanza, sm.resumed(), reason});
    }
    bool callerFull() const
    {
        return int(untaken.size()) >= kit::XmppStreams::maxWaitingStanzas ||
               untakenBytes >= kit::XmppStreams::maxWaitingBytes;
    }
    // Reports what was read while the caller has room for it (all of it when `all`: the
    // stream ends).
    void reportRead(bool all = false)
    {
        while (!unreported.empty()) {
            kit::XmppStreamEvent& event = unreported.front();
            if (event.kind == kit::XmppStreamEvent::Stanza ||
                event.kind == kit::XmppStreamEvent::StanzaTooLarge) {
                if (!all && callerFull())
                    return;
                const qsizetype bytes = event.stanza.size() * qsizetype(sizeof(QChar));
                untaken.push_back(bytes);
                untakenBytes += bytes;
            }
            if (report)
                report(event);
            unreported.pop_front();
        }
    }
    void taken(int count)
    {
        for (; count > 0 && !untaken.empty(); --count) {
            untakenBytes -= untaken.front();
            untaken.pop_front();
        }
    }
    // Reads from the server only while all it read is reported; a stream closing runs on
    // to its end.
    bool reads() const { return closing || (!held && unreported.empty() && !callerFull()); }
};

// The stream `id` among `sessions`, unless it ended.
inline Session* findOpen(std::list<Session>& sessions, quint64 id)
{
    for (Session& s : sessions)
        if (s.id == id && !s.ended)
            return &s;
    return nullptr;
}

}  // namespace kit::xmpp
