#pragma once

#include "kit/messaging/XmppTransport.h"

#include <QByteArray>
#include <QString>
#include <functional>

// What the XMPP module (kit/xmpp, which carries libstrophe) hands out: header-only, so
// that the module, which uses Qt and plain C++ only, never calls into the kit. The
// transport (StropheTransport) loads it with its first stream.
namespace kit {

// What one stream tells, on the library's thread.
struct XmppStreamEvent {
    enum Kind { Connected, Stanza, Closed } kind = Connected;
    QString stanza;                                         // Stanza: the XML text
    XmppCloseReason reason = XmppCloseReason::Unreachable;  // Closed: why
};

// The one thread that runs libstrophe, shared by every stream of the process. Streams
// are named by numbers the caller chooses; commands are queued and run in order.
class XmppStreams {
public:
    using Report = std::function<void(const XmppStreamEvent& event)>;
    // Stops the thread: open streams are closed with a closing stream, then dropped.
    virtual ~XmppStreams() = default;
    // `report` is called on the library's thread for every event of the stream until it
    // ends (nothing more after a close()).
    virtual void open(quint64 stream, const XmppAccount& account, Report report) = 0;
    virtual void send(quint64 stream, const QByteArray& stanza) = 0;
    virtual void close(quint64 stream) = 0;
};

// The module's entry: a new thread running libstrophe. `log` gets the library's warnings
// (debug lines, which carry whole stanzas, never), on the library's thread.
using XmppStreamsCreate = XmppStreams* (*)(std::function<void(const QString& line)> log);
inline constexpr const char* kXmppModule = "kit_xmpp";
inline constexpr const char* kXmppEntry = "kt_xmpp_streams_create";

}  // namespace kit
