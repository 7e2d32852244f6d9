#pragma once

#include "kit/messaging/XmppTransport.h"

#include <QByteArray>
#include <QString>
#include <functional>

// What the XMPP module (kit/xmpp, which carries libstrophe) hands out: header-only, so
// that the module, which uses Qt and plain C++ only, never calls into the kit. The
// transport (StropheTransport) loads it with its first stream.
namespace kit {

// What one stream tells, on the library's thread. Connected: a session is up and stream
// management settled (what is sent from now on, the server and libstrophe count alike).
// StanzaTooLarge: a stanza past maxStanzaBytes was passed over (see XmppStreams). Refused:
// the server would not take up the stream this one follows, or answered the request
// wrongly; nothing more comes of this stream, which the caller closes (a new session binds
// on a stream of its own).
struct XmppStreamEvent {
    enum Kind { Connected, Stanza, StanzaTooLarge, Closed, Refused } kind = Connected;
    // Stanza: the XML text. StanzaTooLarge: its opening (XmppTransport::stanzaTooLarge).
    QString stanza;
    bool resumed = false;  // Connected: the server took up the stream this one follows
    XmppCloseReason reason = XmppCloseReason::Unreachable;  // Closed: why
};

// The one thread that runs libstrophe, shared by every stream of the process. Streams
// are named by numbers the caller chooses; commands are queued and run in order.
//
// A stream reads from its server only while the caller keeps up: once maxWaitingStanzas
// stanzas it reported (or maxWaitingBytes of their text) wait for the caller to take
// them, it stops reading, and the server waits on the link, until the caller has taken
// some. Nothing is dropped and the order stays; what one read of the link brought past
// the bound waits in the module. A stream that does not read writes nothing either
// (libstrophe does both in one step): what is sent meanwhile waits, under its own bound.
//
// The parser holds a stanza whole until its end tag: a stanza that passes maxStanzaBytes on
// the wire is passed over, its rest never read. libstrophe completes it as far as it came
// and counts it (stream management's count stays the server's), and it is reported as
// StanzaTooLarge, never as a stanza; the stream goes on after its end tag. One that never
// ends leaves the stream reading nothing more (the caller's keepalive finds it deaf).
class XmppStreams {
public:
    static constexpr int maxWaitingStanzas = 256;
    static constexpr qint64 maxWaitingBytes = 1024 * 1024;
    static constexpr qint64 maxStanzaBytes = 1024 * 1024;

    using Report = std::function<void(const XmppStreamEvent& event)>;
    // Stops the thread: open streams are closed with a closing stream, then dropped.
    virtual ~XmppStreams() = default;
    // `report` is called on the library's thread for every event of the stream until it
    // ends (nothing more after a close()). With `follows`, the stream asks the server to
    // take up that earlier one, lost or dropped, where the server still keeps it (stream
    // management): what the server had not handled of it is sent again. Connected tells
    // whether the server took it up, as the server's answer says; a refusal with a cause
    // binds a new session on the same stream, any other answer is Refused.
    virtual void open(quint64 stream, const XmppAccount& account, quint64 follows, Report report) = 0;
    virtual void send(quint64 stream, const QByteArray& stanza) = 0;
    // Ends the stream with a closing stream (the server ends its session), or forgets
    // what an ended one left for a stream to follow.
    virtual void close(quint64 stream) = 0;
    // Cuts the stream's link without a closing stream, so that the server keeps the
    // session for a stream that follows; nothing more is reported.
    virtual void drop(quint64 stream) = 0;
    // Gives up on a stream whose session did not come up in time: its link is cut as by
    // drop(), and what it was to take up stays for the next stream, unless the server read
    // the request to take it up and left it unanswered: that one is forgotten, and the next
    // stream starts a new session.
    virtual void abandon(quint64 stream) = 0;
    // The caller took the oldest stanza the stream reported and not taken yet. Any thread.
    virtual void taken(quint64 stream) = 0;
    // A held stream reads nothing from its server until it is let go (its caller cannot
    // keep up further on); what it read already is still reported.
    virtual void hold(quint64 stream, bool held) = 0;
};

// The module's entry: a new thread running libstrophe. `log` gets the library's warnings
// (debug lines, which carry whole stanzas, never), on the library's thread.
using XmppStreamsCreate = XmppStreams* (*)(std::function<void(const QString& line)> log);
inline constexpr const char* kXmppModule = "kit_xmpp";
inline constexpr const char* kXmppEntry = "kt_xmpp_streams_create";

}  // namespace kit
