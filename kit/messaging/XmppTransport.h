#pragma once

#include <QObject>
#include <QString>

// The XMPP client's link to the server: a stream that opens, carries stanzas as XML text
// and closes with a reason. The client's state lives on the GUI thread above it; the
// libstrophe transport runs the library on a thread of its own, and unit tests script one.
namespace kit {

struct XmppAccount {
    QString jid;  // local@domain/resource
    QString password;
    QString host;
    quint16 port = 5222;
};

enum class XmppCloseReason {
    Unreachable,           // never got up: refused, no answer, TLS or stream trouble
    AuthenticationFailed,  // the server refused the password (a SASL failure)
    Conflict,              // the same account logged in elsewhere on our resource
    Lost,                  // was up, then went away (server shut down, link dropped)
};

// Signals are emitted on the GUI thread, never inside a call to the transport. After
// close() or a new open(), nothing more comes from the session before it.
class XmppTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~XmppTransport() override = default;

    // Starts a session (closing one that is open).
    virtual void open(const XmppAccount& account) = 0;
    // Queues one stanza on the open session; dropped when none is up.
    virtual void send(const QString& stanza) = 0;
    // Ends the session with a closing stream; no `closed` follows.
    virtual void close() = 0;
    // While held, the session reads nothing more from the server, which waits on the link
    // (what was read already still comes); a new session starts unheld. A transport
    // that cannot hold ignores it.
    virtual void holdReading(bool held) { Q_UNUSED(held) }

signals:
    void connected();
    void stanzaReceived(const QString& xml);
    void closed(kit::XmppCloseReason reason);
};

}  // namespace kit
