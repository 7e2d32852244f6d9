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
    // Starts a session that takes up the last one whose link was lost or dropped, where the
    // server still keeps it (stream management): then `resumed` comes instead of
    // `connected`, and what the server had not handled of the lost link is sent again. A
    // transport that cannot do so starts a new session.
    virtual void reopen(const XmppAccount& account) { open(account); }
    // Queues one stanza on the open session; dropped when none is up.
    virtual void send(const QString& stanza) = 0;
    // Ends the session with a closing stream; no `closed` follows.
    virtual void close() = 0;
    // Cuts a link that seems dead without a closing stream, so that the server keeps the
    // session for reopen(); what was queued and not written yet is not sent. No `closed`
    // follows.
    virtual void drop() { close(); }
    // While held, the session reads nothing more from the server, which waits on the link
    // (what was read already still comes); a new session starts unheld. A transport
    // that cannot hold ignores it.
    virtual void holdReading(bool held) { Q_UNUSED(held) }

signals:
    void connected();
    void resumed();
    void stanzaReceived(const QString& xml);
    // A stanza too large to read was passed over, and the session goes on after it (the
    // server counts it as handled). `opening` is well-formed XML of the stanza as far as it
    // came: its elements with their attributes, without their texts, each closed (an
    // archive result shows its <result xmlns='urn:xmpp:mam:2' id='…' queryid='…'/>).
    void stanzaTooLarge(const QString& opening);
    void closed(kit::XmppCloseReason reason);
};

}  // namespace kit
