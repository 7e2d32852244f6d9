#pragma once

#include "kit/messaging/Message.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// The chat messages' wire format over XMPP (written down in XmppMessageFormat.md beside
// this file): how a message becomes a stanza and how a received stanza becomes a
// message, and the mapping between user names and XMPP addresses.
namespace kit {

// A small tree of one stanza, read from and written to XML text.
struct XmlElement {
    QString name;
    QString ns;
    QList<QPair<QString, QString>> attributes;
    QString text;
    QList<XmlElement> children;

    QString attribute(const QString& key) const;
    bool hasAttribute(const QString& key) const;
    // The first child of that name (and namespace, when given).
    const XmlElement* child(const QString& name, const QString& ns = QString()) const;
    bool hasChildInNamespace(const QString& ns) const;

    // One element from XML text; nothing when it is not well formed, nests deeper than a
    // stanza ever needs, or is larger than any stanza of ours.
    static std::optional<XmlElement> parse(const QString& xml);
    QString toXml() const;
};

namespace XmppAddress {

// The local part of a user name: letters a-z, digits, ".", "_" and "-" stand as they
// are, every other UTF-16 unit is written "~xxxx" (hex), so the server never changes a
// name (no case folding) and the mapping goes both ways.
QString localPart(const QString& username);
// The user name of a local part; nothing when it is not one localPart() writes.
std::optional<QString> username(const QString& localPart);
QString bareJid(const QString& username, const QString& domain);

struct Jid {
    QString local;
    QString domain;
    QString resource;
};
std::optional<Jid> parse(const QString& jid);
// Whether two addresses are the same: local part and resource as written, the domain in
// any case.
bool same(const QString& a, const QString& b);

}  // namespace XmppAddress

// Characters XML cannot carry (controls, lone surrogates, U+FFFE, U+FFFF) become U+FFFD.
QString xmlSafeText(const QString& text);

namespace XmppStanza {

inline constexpr const char* payloadNamespace = "urn:kthotspot:chat:1";
inline constexpr const char* markersNamespace = "urn:xmpp:chat-markers:0";
inline constexpr const char* pingNamespace = "urn:xmpp:ping";
inline constexpr const char* archiveNamespace = "urn:xmpp:mam:2";

// The message stanza for `message`, addressed to `toJid`.
QString message(const Message& message, const QString& toJid);
// A "displayed" marker for the message `messageId` received from `toJid`.
QString displayed(const QString& messageId, const QString& toJid);
QString ping(const QString& id, const QString& domain);
QString pong(const QString& id, const QString& toJid);
QString presence();
// A request for one page of the user's own archive (XEP-0313): at most `pageSize` messages
// after the one the archive names `afterId` or, without it, since the server's time
// `startMs`; with neither, the archive's newest message alone (where it ends). Its results
// carry `queryId`.
QString archiveQuery(const QString& id, const QString& queryId, const QString& afterId, qint64 startMs,
                     int pageSize);
// What the answer to archiveQuery() says of the page: whether it was the last, and the
// archive's id of its last result (where the next page starts).
struct ArchivePage {
    bool complete = true;
    QString last;
};
ArchivePage archivePage(const XmlElement& answer);
// A request id no one else can guess (an answer is matched to its request by it).
QString requestId(QChar prefix);

// What to accept from a peer.
struct ReadContext {
    QString ownUser;
    QString domain;
    // Attachment addresses must be on this host (plain http only when it is a loopback
    // address).
    QString attachmentHost;
    // Only in the offline batch does a message carry the server's delay stamp (the time
    // it kept the message); elsewhere a stamp is the peer's own and is ignored.
    bool offlineBatch = false;
    // The time now (ms since the epoch): no stamp is taken as later than this.
    qint64 nowMs = 0;
};

// Whether `from` (a stanza's sender, empty when it had none) is the user's own server:
// no sender, the service's domain, or the user's own bare address.
bool fromServer(const QString& from, const ReadContext& context);
// Whether `from` may answer a request sent to `to`: that address, or the server for a
// request to the server.
bool answersFrom(const QString& from, const QString& to, const ReadContext& context);
// Whether `from` may report an error for a message sent to `peer` (a user name): the
// peer's account, whatever its resource, or the server.
bool fromPeerOrServer(const QString& from, const QString& peer, const ReadContext& context);

struct Incoming {
    enum Kind {
        Dropped,       // not ours, or bad: `reason` says why
        ChatMessage,   // `message`, from `from`
        Displayed,     // `id` was read by `from`
        MessageError,  // our message `id` was refused by `from`, with `errorCode`
        IqResult,      // answer to our request `id`, from `from` (the stanza's text)
        IqError,       // error answer to our request `id`, from `from`
        Ping,          // the server's ping `id`, to be answered to `from`
        Archived,      // `message`, from `from`, a result of the archive query `queryId`
    };
    Kind kind = Dropped;
    QString reason;
    MessagePtr message;
    QString id;
    QString from;
    int errorCode = 0;
    // The server's archive id of a chat message: from the archive, or the stanza id our
    // server stamped on a message it archived as it passed. A message its sender gave no
    // id is kept under this one (each copy of it, live, offline or archived, carries it).
    QString archiveId;
    QString queryId;
};

Incoming read(const XmlElement& stanza, const ReadContext& context);

// Whether an attachment address is acceptable: http or https on `host`, plain http only
// on a loopback host.
bool attachmentUrlAllowed(const QString& url, const QString& host);

}  // namespace XmppStanza

}  // namespace kit
