/*
 * Turns XMPP stanzas into the kit's messages and back. Incoming text becomes an XmlElement tree,
 * and XmppStanza::read() sorts that tree into an Incoming, which carries either what was
 * recognised or the reason it was dropped; an archive result is unwrapped first and its inner
 * message goes through the same reader. The builders go the other way: they assemble a tree and
 * serialise it, with text made fit for XML at that last step. Nothing is kept between calls, so
 * what depends on the session (own user, domain, attachment host, clock, offline batch) must come
 * in the ReadContext.
 */
#include "kit/messaging/XmppStanza.h"

#include "kit/messaging/MessageLimits.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Open elements parse() allows at once: a thirteenth nested level is refused. This also bounds the
// recursion of writeElement() and of the archive reader over a parsed tree.
constexpr int maxDepth = 12;
// Counted in UTF-16 units (262144 of them), not bytes, and checked before the XML reader sees the
// text.
constexpr int maxStanzaChars = 256 * 1024;
// A longer id has its message dropped rather than cut: a shortened id could collide with another
// one and would no longer match the one the sender knows.
constexpr int maxIdLength = 128;

const QString jabberClient = QStringLiteral("jabber:client");
const QString stanzasNs = QStringLiteral("urn:ietf:params:xml:ns:xmpp-stanzas");
const QString delayNs = QStringLiteral("urn:xmpp:delay");
const QString forwardNs = QStringLiteral("urn:xmpp:forward:0");
const QString rsmNs = QStringLiteral("http://jabber.org/protocol/rsm");
const QString dataFormsNs = QStringLiteral("jabber:x:data");
const QString stanzaIdNs = QStringLiteral("urn:xmpp:sid:0");

QString ns(const char* text)
{
    return QString::fromLatin1(text);
}

// Declares a namespace just where it differs from the parent's. In a message of jabber:client the
// body inherits it and gets no declaration, while the payload beside it declares its own.
void writeElement(QXmlStreamWriter& w, const XmlElement& e, const QString& parentNs)
{
    w.writeStartElement(e.name);
    if (e.ns != parentNs)
        w.writeDefaultNamespace(e.ns);
    // Values are cleaned here, at the one place where trees become text, so builders can pass raw
    // strings. A single character XML forbids would make the whole stanza malformed for the
    // server.
    for (const auto& [key, value] : e.attributes)
        w.writeAttribute(key, xmlSafeText(value));
    // Text goes out before the children, whatever their order was: parse() joins an element's text
    // into one string, so "a", a child, then "c" is written back as "ac" and the child.
    if (!e.text.isEmpty())
        w.writeCharacters(xmlSafeText(e.text));
    for (const XmlElement& c : e.children)
        writeElement(w, c, e.ns);
    w.writeEndElement();
}

XmlElement element(const QString& name, const QString& elementNs,
                   QList<QPair<QString, QString>> attributes = {}, const QString& text = QString())
{
    return XmlElement{name, elementNs, std::move(attributes), text, {}};
}

// The words written to the payload's kind attribute. kindOf() compares against these same words,
// so both directions agree; changing one makes peers that still use the former word unreadable.
const char* kindName(MessageBodyType type)
{
    switch (type) {
        case MessageBodyType::Text:
            return "text";
        case MessageBodyType::Image:
            return "image";
        case MessageBodyType::Video:
            return "video";
        case MessageBodyType::Location:
            return "location";
        case MessageBodyType::Voice:
            return "voice";
        case MessageBodyType::File:
            return "file";
        case MessageBodyType::Command:
            return "command";
    }
    return "text";
}

// Exact, case-sensitive match; an unknown word gives nothing and readMessage() drops the message.
// A new kind has to be added to this list as well as to kindName(), or it could be sent but not
// read.
std::optional<MessageBodyType> kindOf(const QString& name)
{
    static const QList<MessageBodyType> all{
        MessageBodyType::Text,  MessageBodyType::Image, MessageBodyType::Video,  MessageBodyType::Location,
        MessageBodyType::Voice, MessageBodyType::File,  MessageBodyType::Command};
    for (MessageBodyType t : all)
        if (name == QLatin1String(kindName(t)))
            return t;
    return std::nullopt;
}

QString number(qint64 n)
{
    return QString::number(n);
}

// Seventeen significant digits are enough for any double to read back as the very same value, so
// coordinates survive the trip unchanged.
QString real(double d)
{
    return QString::number(d, 'g', 17);
}

// A size's side; an unset size (-1) is written as 0.
QString side(double d)
{
    // Written raw, a side of -1 would fall below the minimum of 0 that readBody() accepts, and the
    // receiver would drop the whole message.
    return real(std::max(d, 0.0));
}

// Attribute readers that fail on anything but a plain, finite, non-negative value.
struct FieldReader {
    // A reference, so the element has to outlive the reader.
    const XmlElement& e;
    // Set by a failing read and not cleared by a later good one, so a caller can read several
    // fields in a row and test once at the end. With several bad fields the last one is named.
    QString failure;

    // An absent optional field reads as 0; an absent required one, or a bad value, gives nothing
    // and sets failure. A field that is present but empty is bad even when optional, as no number
    // can be read from it.
    std::optional<qint64> count(const char* key, bool required, qint64 max)
    {
        const QString k = QString::fromLatin1(key);
        if (!e.hasAttribute(k)) {
            if (required)
                failure = QStringLiteral("missing field ") + k;
            return required ? std::nullopt : std::optional<qint64>(0);
        }
        bool ok = false;
        const qint64 v = e.attribute(k).toLongLong(&ok);
        if (!ok || v < 0 || v > max) {
            failure = QStringLiteral("bad field ") + k;
            return std::nullopt;
        }
        return v;
    }
    std::optional<double> real(const char* key, bool required, double min, double max)
    {
        const QString k = QString::fromLatin1(key);
        if (!e.hasAttribute(k)) {
            if (required)
                failure = QStringLiteral("missing field ") + k;
            return required ? std::nullopt : std::optional<double>(0);
        }
        bool ok = false;
        const double v = e.attribute(k).toDouble(&ok);
        // The finiteness test can't be left to the range: comparisons with NaN are false, so NaN
        // would pass both bounds. The bounds themselves are allowed values, so a latitude of
        // exactly 90 is accepted.
        if (!ok || !std::isfinite(v) || v < min || v > max) {
            failure = QStringLiteral("bad field ") + k;
            return std::nullopt;
        }
        return v;
    }
    // Unlike the number readers, this one treats an empty value as an absent one. What is present
    // must pass attachmentUrlAllowed() for the given host, optional or not.
    std::optional<QString> url(const char* key, bool required, const QString& host)
    {
        const QString k = QString::fromLatin1(key);
        const QString v = e.attribute(k);
        if (v.isEmpty()) {
            if (required)
                failure = QStringLiteral("missing field ") + k;
            return required ? std::nullopt : std::optional<QString>(QString());
        }
        if (!XmppStanza::attachmentUrlAllowed(v, host)) {
            failure = QStringLiteral("attachment address not allowed: ") + k;
            return std::nullopt;
        }
        return v;
    }
};

constexpr double maxPixels = 100000;
// One day, 86400 seconds, which also keeps the later narrowing to int free of overflow.
constexpr qint64 maxSeconds = 24 * 3600;

// The body of a payload of ours; nothing (with `failure` set) when a field is bad.
MessageBodyPtr readBody(MessageBodyType kind, const XmlElement& payload, const QString& bodyText,
                        const QString& host, QString& failure)
{
    FieldReader f{payload, {}};
    MessageBodyPtr body = MessageBody::empty(kind);
    const qint64 maxBytes = MessageLimits::maxAttachmentBytes;
    // The name is taken for whatever kind, before the kind's own fields, just as message() writes
    // it for any body that has one.
    body->setDisplayName(payload.attribute(QStringLiteral("name")));
    switch (kind) {
        case MessageBodyType::Text:
            body->setText(MessageLimits::receivedText(bodyText));
            break;
        case MessageBodyType::Command: {
            const QString action = payload.attribute(QStringLiteral("action"));
            // The body is still filled in after this, but the failure makes the function return
            // null at its end, so the half-made command is never handed out.
            if (action.isEmpty())
                f.failure = QStringLiteral("missing field action");
            body->setText(action);
            break;
        }
        case MessageBodyType::Location: {
            const auto lat = f.real("latitude", true, -90, 90);
            const auto lon = f.real("longitude", true, -180, 180);
            // Both must have been read before either is used. If one is missing or out of range,
            // the coordinates are left alone and the recorded failure discards the body below.
            if (lat && lon)
                body->setCoordinates(*lat, *lon);
            body->setText(payload.attribute(QStringLiteral("address")));
            break;
        }
        case MessageBodyType::Image:
        case MessageBodyType::Video: {
            const bool image = kind == MessageBodyType::Image;
            const auto url = f.url("url", true, host);
            // Required for an image, while a video may leave it out and then counts 0 bytes.
            const auto bytes = f.count("bytes", image, maxBytes);
            const auto w = f.real("width", false, 0, maxPixels);
            const auto h = f.real("height", false, 0, maxPixels);
            const auto thumbUrl = f.url("thumb-url", false, host);
            const auto thumbBytes = f.count("thumb-bytes", false, maxBytes);
            const auto tw = f.real("thumb-width", false, 0, maxPixels);
            const auto th = f.real("thumb-height", false, 0, maxPixels);
            const auto seconds = f.count("seconds", false, maxSeconds);
            // This test has to come before the dereferences below: a failed read leaves its
            // optional empty, and an empty failure text proves that all of them hold a value.
            if (!f.failure.isEmpty())
                break;
            body->setRemotePath(*url);
            body->setFileLength(*bytes);
            body->setSize(QSizeF(*w, *h));
            body->setThumbnailRemotePath(*thumbUrl);
            body->setThumbnailFileLength(*thumbBytes);
            body->setThumbnailSize(QSizeF(*tw, *th));
            body->setDuration(int(*seconds));
            body->setAttachmentDownloadStatus(DownloadStatus::Pending);
            // Without a thumbnail address there is nothing to fetch, so the state is already the
            // final one; Pending would wait for a download that can't start.
            body->setThumbnailDownloadStatus(thumbUrl->isEmpty() ? DownloadStatus::Succeeded
                                                                 : DownloadStatus::Pending);
            break;
        }
        case MessageBodyType::Voice:
        case MessageBodyType::File: {
            const bool voice = kind == MessageBodyType::Voice;
            const auto url = f.url("url", true, host);
            const auto bytes = f.count("bytes", true, maxBytes);
            // A voice message must say how long it lasts; a file may leave it out and gets a
            // duration of 0.
            const auto seconds = f.count("seconds", voice, maxSeconds);
            if (!f.failure.isEmpty())
                break;
            body->setRemotePath(*url);
            body->setFileLength(*bytes);
            body->setDuration(int(*seconds));
            body->setAttachmentDownloadStatus(DownloadStatus::Pending);
            break;
        }
    }
    failure = f.failure;
    return failure.isEmpty() ? body : nullptr;
}

// The time the server kept a message of the offline batch: its delay stamp, which it adds
// after whatever the peer wrote (so the last one from the domain), never later than now.
std::optional<qint64> serverStamp(const XmlElement& stanza, const XmppStanza::ReadContext& context)
{
    // Outside the offline batch a delay stamp is ignored, whoever wrote it, and the caller falls
    // back to 0.
    if (!context.offlineBatch)
        return std::nullopt;
    std::optional<qint64> stamp;
    for (const XmlElement& c : stanza.children) {
        if (c.name != QLatin1String("delay") || c.ns != delayNs ||
            !XmppAddress::same(c.attribute(QStringLiteral("from")), context.domain))
            continue;
        const QDateTime t = QDateTime::fromString(c.attribute(QStringLiteral("stamp")), Qt::ISODateWithMs);
        // The last matching stamp decides even when it can't be read: it then clears an earlier
        // one, which may be the peer's own writing. A stamp ten seconds ahead of nowMs is cut back
        // to nowMs.
        stamp = t.isValid() ? std::optional<qint64>(std::min(t.toMSecsSinceEpoch(), context.nowMs))
                            : std::nullopt;
    }
    return stamp;
}

// Sets just the reason and leaves the kind at its default. readArchived() counts on that default
// not being ChatMessage when it passes the reason on.
XmppStanza::Incoming dropped(const QString& reason)
{
    XmppStanza::Incoming in;
    in.reason = reason;
    return in;
}

// The policy-violation condition counts only in the standard stanza error namespace. Any other
// condition, or no error element at all, is reported as a plain rejection.
int errorCodeOf(const XmlElement& stanza)
{
    const XmlElement* error = stanza.child(QStringLiteral("error"));
    if (error && error->child(QStringLiteral("policy-violation"), stanzasNs))
        return ChatError::MessageContainsInappropriateContent;
    return ChatError::MessageRejected;
}

}  // namespace

// An absent attribute and an empty one both give an empty string; hasAttribute() tells them apart.
// Keys are the qualified names as written, prefix included.
QString XmlElement::attribute(const QString& key) const
{
    for (const auto& [k, v] : attributes)
        if (k == key)
            return v;
    return QString();
}

bool XmlElement::hasAttribute(const QString& key) const
{
    for (const auto& a : attributes)
        if (a.first == key)
            return true;
    return false;
}

// Looks at direct children and returns the first match; an empty childNs accepts whatever
// namespace the child has. The pointer leads into this element's own list, so it is good only
// while the element lives and its children are not changed.
const XmlElement* XmlElement::child(const QString& childName, const QString& childNs) const
{
    for (const XmlElement& c : children)
        if (c.name == childName && (childNs.isEmpty() || c.ns == childNs))
            return &c;
    return nullptr;
}

bool XmlElement::hasChildInNamespace(const QString& childNs) const
{
    for (const XmlElement& c : children)
        if (c.ns == childNs)
            return true;
    return false;
}

// Keeps the open elements on a stack: a start tag pushes one, an end tag pops it into its parent,
// and the one popped last becomes the root. For a holding b: push a, push b, b moves into a, a
// becomes the root. Text that is too long, too deep, malformed or without an element gives
// nothing.
std::optional<XmlElement> XmlElement::parse(const QString& xml)
{
    if (xml.size() > maxStanzaChars)
        return std::nullopt;
    QXmlStreamReader r(xml);
    QList<XmlElement> stack;
    std::optional<XmlElement> root;
    while (!r.atEnd()) {
        switch (r.readNext()) {
            case QXmlStreamReader::StartElement: {
                if (root || stack.size() >= maxDepth)
                    return std::nullopt;
                XmlElement e;
                e.name = r.name().toString();
                e.ns = r.namespaceUri().toString();
                // Qt reports namespace declarations apart from the attributes, so they don't land
                // in this list and writeElement() can write its own without doubling them.
                for (const QXmlStreamAttribute& a : r.attributes())
                    e.attributes.append({a.qualifiedName().toString(), a.value().toString()});
                stack.append(std::move(e));
                break;
            }
            case QXmlStreamReader::EndElement: {
                // The stack can't be empty here: the reader reports an end tag only after its
                // matching start tag, and the latter was pushed.
                XmlElement done = stack.takeLast();
                if (stack.isEmpty())
                    root = std::move(done);
                else
                    stack.last().children.append(std::move(done));
                break;
            }
            case QXmlStreamReader::Characters:
                // Text can arrive in several pieces, for instance on both sides of a child, hence
                // the appending. Blanks outside the root have no element to belong to and are
                // passed over.
                if (!stack.isEmpty())
                    stack.last().text += r.text();
                break;
            default:
                break;
        }
    }
    // The root alone is not proof of good input: it may already be filled when the reader meets
    // the error, as with stray text after the closing tag. An error also ends the loop, since
    // atEnd() is then true.
    if (r.hasError() || !root)
        return std::nullopt;
    return root;
}

// Writes no XML declaration, since a stanza stands inside a stream that is already open. The empty
// parent namespace makes the root declare its own.
QString XmlElement::toXml() const
{
    QString out;
    QXmlStreamWriter w(&out);
    writeElement(w, *this, QString());
    return out;
}

// Replaces each UTF-16 unit that XML 1.0 does not allow with U+FFFD, one for one, so the length
// stays the same: "a", U+0001, "b" becomes "a", U+FFFD, "b".
QString xmlSafeText(const QString& text)
{
    QString out = text;
    const int n = int(out.size());
    for (int i = 0; i < n; ++i) {
        const char16_t c = out.at(i).unicode();
        // A proper pair stands for a character above U+FFFF and is kept whole. A lone half, also
        // one at the very end of the text, goes on to the check below, whose ranges leave out the
        // surrogates.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(out.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        const bool allowed =
            c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
        if (!allowed)
            out[i] = QChar(0xFFFD);
    }
    return out;
}

namespace XmppAddress {

namespace {
// The characters an address carries unescaped. Capitals are not among them because XMPP servers
// fold the case of the local part, which would make "Bob" and "bob" one account. Changing this set
// changes the address of each user whose name has an affected character.
bool plain(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}
}  // namespace

// Writes any other UTF-16 unit as "~" and four lower-case hex digits: "Bob" becomes "~0042ob". The
// tilde is itself escaped (as "~007e"), so two different names can't end up with the same address.
// A character above U+FFFF takes two escapes.
QString localPart(const QString& username)
{
    QString out;
    for (const QChar ch : username) {
        if (plain(ch.unicode()))
            out += ch;
        else
            out += QStringLiteral("~%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}

// Undoes localPart() and refuses what it could not have written. "~0042ob" gives "B" from the
// first five characters, then "ob". An empty result is refused too.
std::optional<QString> username(const QString& local)
{
    QString out;
    for (int i = 0; i < local.size(); ++i) {
        const QChar ch = local.at(i);
        if (plain(ch.unicode())) {
            out += ch;
            continue;
        }
        // An escape needs the tilde and four more characters: "~004" at the start has size 4, and
        // 0 + 5 exceeds it, so it is refused before the digits are read.
        if (ch != QLatin1Char('~') || i + 5 > local.size())
            return std::nullopt;
        const QString hex = local.mid(i + 1, 4);
        // Only the form localPart() writes: four lower-case hex digits (no sign, blank or
        // "0x", which the number reading would take) of a unit it would escape. Any other
        // spelling would let a second account pass for the same user.
        const bool digits = std::all_of(hex.begin(), hex.end(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
        });
        const uint code = hex.toUInt(nullptr, 16);
        // The second test refuses escapes of characters that need none: "~0061" would read as "a",
        // which localPart() leaves bare.
        if (!digits || plain(char16_t(code)))
            return std::nullopt;
        out += QChar(char16_t(code));
        // Skips the four digits; the loop's own step takes care of the tilde.
        i += 4;
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

// Takes a user name, not a local part: passing one already escaped would escape its tildes again.
QString bareJid(const QString& user, const QString& domain)
{
    return localPart(user) + QLatin1Char('@') + domain;
}

std::optional<Jid> parse(const QString& jid)
{
    Jid out;
    QString rest = jid;
    // The resource is split off first, at the first slash, because it may itself hold "@" and "/":
    // "bob@host/a@b/c" gives bob, host and "a@b/c". Searching for "@" first could find one in the
    // resource of an address without a user.
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        out.resource = rest.mid(slash + 1);
        rest = rest.left(slash);
    }
    const qsizetype at = rest.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        out.local = rest.left(at);
        rest = rest.mid(at + 1);
        // "@host" is malformed, whereas "host" alone is fine: it is the address of the server and
        // leaves local empty.
        if (out.local.isEmpty())
            return std::nullopt;
    }
    out.domain = rest;
    if (out.domain.isEmpty())
        return std::nullopt;
    return out;
}

// The domain is compared without regard to case, the local part and the resource exactly. So a
// bare address differs from the same one with a resource, and text that doesn't parse equals
// nothing, not even itself.
bool same(const QString& a, const QString& b)
{
    const auto x = parse(a);
    const auto y = parse(b);
    return x && y && x->local == y->local && x->resource == y->resource &&
           x->domain.compare(y->domain, Qt::CaseInsensitive) == 0;
}

}  // namespace XmppAddress

namespace XmppStanza {

namespace {

// A literal loopback address: 127.0.0.0/8, ::1, or 127.0.0.0/8 mapped into IPv6. Names
// (localhost among them) are not resolved, so they do not count.
bool isLoopbackAddress(const QString& host)
{
    const QByteArray text = host.toLatin1();
    // inet_pton() stops at a NUL, so without this test a text with more after the NUL would be
    // judged by its beginning alone.
    if (text.contains('\0'))
        return false;
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.constData(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    return false;
}

}  // namespace

bool attachmentUrlAllowed(const QString& text, const QString& host)
{
    const QUrl url(text, QUrl::StrictMode);
    // An empty host refuses everything; otherwise an address without a host would count as equal
    // to it. User info is refused as well, so nothing can stand before the host.
    if (!url.isValid() || host.isEmpty() || url.host().compare(host, Qt::CaseInsensitive) != 0 ||
        !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // Plain http is left for a server on this very machine. QUrl::host() gives an IPv6 literal
    // without its brackets, which is the form inet_pton() reads.
    return url.scheme() == QLatin1String("http") && isLoopbackAddress(url.host());
}

// Builds one stanza with two readings: a body that other clients can show and a payload with the
// fields readBody() takes apart. Just the message's first body is sent, and a message without one
// goes out as an empty text.
QString message(const Message& m, const QString& toJid)
{
    const MessageBodyPtr body = m.firstBody();
    const MessageBodyType kind = body ? body->messageBodyType() : MessageBodyType::Text;
    XmlElement stanza = element(QStringLiteral("message"), jabberClient,
                                {{QStringLiteral("type"), QStringLiteral("chat")},
                                 {QStringLiteral("id"), m.messageId()},
                                 {QStringLiteral("to"), toJid}});
    XmlElement payload =
        element(QStringLiteral("payload"), ns(payloadNamespace), {{QStringLiteral("kind"), kindName(kind)}});
    // Works on payload by reference, so it must not be called after payload has been moved into
    // the stanza at the end.
    auto set = [&payload](const char* key, const QString& value) {
        payload.attributes.append({QString::fromLatin1(key), value});
    };
    QString text;
    if (body) {
        if (!body->displayName().isEmpty())
            set("name", body->displayName());
        switch (kind) {
            case MessageBodyType::Text:
                // A text travels in the body element alone; the payload names just the kind, and
                // readBody() gets the text from the body.
                text = body->text();
                break;
            case MessageBodyType::Command:
                set("action", body->action());
                break;
            case MessageBodyType::Location:
                set("latitude", real(body->latitude()));
                set("longitude", real(body->longitude()));
                set("address", body->address());
                // The address goes out twice: in the payload for this kit, and as the body so that
                // other clients show something readable.
                text = body->address();
                break;
            case MessageBodyType::Image:
            case MessageBodyType::Video:
                set("url", body->remotePath());
                set("bytes", number(body->fileLength()));
                set("width", side(body->size().width()));
                set("height", side(body->size().height()));
                // Left out as a group when there is no thumbnail; the reader then takes an empty
                // address and zeros.
                if (!body->thumbnailRemotePath().isEmpty()) {
                    set("thumb-url", body->thumbnailRemotePath());
                    set("thumb-bytes", number(body->thumbnailFileLength()));
                    set("thumb-width", side(body->thumbnailSize().width()));
                    set("thumb-height", side(body->thumbnailSize().height()));
                }
                if (kind == MessageBodyType::Video)
                    set("seconds", number(body->duration()));
                break;
            case MessageBodyType::Voice:
            case MessageBodyType::File:
                set("url", body->remotePath());
                set("bytes", number(body->fileLength()));
                // The reader refuses a voice message without this field, so it is written even
                // when it is 0.
                if (kind == MessageBodyType::Voice)
                    set("seconds", number(body->duration()));
                break;
        }
    }
    // The ext is carried as JSON text in a child element, so its size counts against the
    // receiver's ext limit in UTF-8 bytes.
    if (const auto ext = m.ext())
        payload.children.append(
            element(QStringLiteral("ext"), ns(payloadNamespace), {},
                    QString::fromUtf8(QJsonDocument(*ext).toJson(QJsonDocument::Compact))));
    // Other clients show the body; ours read the payload (a text message its body). Every
    // message has one, so the server keeps it for an absent peer. A text stays as it is when
    // empty: a relation notice is a text message with an empty text.
    const bool placeholder = text.isEmpty() && kind != MessageBodyType::Text;
    // A voice message shows as "[voice]" elsewhere, and a location without an address as
    // "[location]".
    stanza.children.append(
        element(QStringLiteral("body"), jabberClient, {},
                placeholder ? QStringLiteral("[") + kindName(kind) + QLatin1Char(']') : text));
    stanza.children.append(std::move(payload));
    return stanza.toXml();
}

// The marker names the message in its own id attribute; the stanza's id is derived from it, so
// marking message 7 twice sends "ack-7" both times.
QString displayed(const QString& messageId, const QString& toJid)
{
    XmlElement stanza = element(QStringLiteral("message"), jabberClient,
                                {{QStringLiteral("type"), QStringLiteral("chat")},
                                 {QStringLiteral("to"), toJid},
                                 {QStringLiteral("id"), QStringLiteral("ack-") + messageId}});
    stanza.children.append(
        element(QStringLiteral("displayed"), ns(markersNamespace), {{QStringLiteral("id"), messageId}}));
    // The marker has no body, and servers commonly keep only messages with one for an absent peer;
    // this hint asks for it to be kept all the same.
    stanza.children.append(element(QStringLiteral("store"), QStringLiteral("urn:xmpp:hints")));
    return stanza.toXml();
}

// Addressed to the domain, so the server itself answers; the answer carries the same id, by which
// the caller finds its request.
QString ping(const QString& id, const QString& domain)
{
    XmlElement iq = element(QStringLiteral("iq"), jabberClient,
                            {{QStringLiteral("type"), QStringLiteral("get")},
                             {QStringLiteral("id"), id},
                             {QStringLiteral("to"), domain}});
    iq.children.append(element(QStringLiteral("ping"), ns(pingNamespace)));
    return iq.toXml();
}

// The id must be the one of the ping being answered, or the other side can't match them. An empty
// result is all the protocol asks for.
QString pong(const QString& id, const QString& toJid)
{
    return element(QStringLiteral("iq"), jabberClient,
                   {{QStringLiteral("type"), QStringLiteral("result")},
                    {QStringLiteral("id"), id},
                    {QStringLiteral("to"), toJid}})
        .toXml();
}

// With neither a type nor an address this says "available" to the server, which is what starts the
// delivery of offline messages.
QString presence()
{
    return element(QStringLiteral("presence"), jabberClient).toXml();
}

// Asks in one of three ways: after an archive id if there is one, else from a time if startMs is
// above 0, else for the newest message alone. When both are given the id wins and the time is not
// sent. The queryId comes back on the results, the id on the final answer.
QString archiveQuery(const QString& id, const QString& queryId, const QString& afterId, qint64 startMs,
                     int pageSize)
{
    const auto field = [](const QString& var, const QString& value, bool hidden) {
        XmlElement f = element(QStringLiteral("field"), dataFormsNs, {{QStringLiteral("var"), var}});
        if (hidden)
            f.attributes.append({QStringLiteral("type"), QStringLiteral("hidden")});
        f.children.append(element(QStringLiteral("value"), dataFormsNs, {}, value));
        return f;
    };
    XmlElement form =
        element(QStringLiteral("x"), dataFormsNs, {{QStringLiteral("type"), QStringLiteral("submit")}});
    form.children.append(field(QStringLiteral("FORM_TYPE"), ns(archiveNamespace), true));
    const bool newest = afterId.isEmpty() && startMs <= 0;
    // The time is written in whole seconds of UTC, which cuts downward: 1500 ms becomes
    // 1970-01-01T00:00:01Z. The query so starts slightly early rather than late.
    if (afterId.isEmpty() && !newest)
        form.children.append(field(QStringLiteral("start"),
                                   QDateTime::fromMSecsSinceEpoch(startMs).toUTC().toString(Qt::ISODate),
                                   false));
    XmlElement set = element(QStringLiteral("set"), rsmNs);
    // Neither a message nor a time to go on from: the newest message alone, where the
    // archive ends now.
    set.children.append(element(QStringLiteral("max"), rsmNs, {}, QString::number(newest ? 1 : pageSize)));
    // An empty "before" means the last page in result set management; together with a maximum of 1
    // it yields the newest message.
    if (newest)
        set.children.append(element(QStringLiteral("before"), rsmNs));
    else if (!afterId.isEmpty())
        set.children.append(element(QStringLiteral("after"), rsmNs, {}, afterId));
    XmlElement query =
        element(QStringLiteral("query"), ns(archiveNamespace), {{QStringLiteral("queryid"), queryId}});
    query.children << form << set;
    // Has no "to": the server then takes the request as one for the user's own account, and so for
    // the user's own archive.
    XmlElement iq = element(QStringLiteral("iq"), jabberClient,
                            {{QStringLiteral("type"), QStringLiteral("set")}, {QStringLiteral("id"), id}});
    iq.children.append(query);
    return iq.toXml();
}

ArchivePage archivePage(const XmlElement& answer)
{
    ArchivePage page;
    const XmlElement* fin = answer.child(QStringLiteral("fin"), ns(archiveNamespace));
    if (!fin)
        return page;
    // The last id read below is what the next archiveQuery() takes as afterId, until a page is
    // complete.
    page.complete = fin->attribute(QStringLiteral("complete")) == QLatin1String("true");
    if (const XmlElement* set = fin->child(QStringLiteral("set"), rsmNs))
        if (const XmlElement* last = set->child(QStringLiteral("last"), rsmNs))
            page.last = last->text;
    // A page that names no last result leaves nothing to go on from.
    if (page.last.isEmpty())
        page.complete = true;
    return page;
}

// The prefix and 32 hex digits from the system's random source. Padding keeps the leading zeros,
// so each half is 16 digits long and the id 33 characters in all.
QString requestId(QChar prefix)
{
    QRandomGenerator* random = QRandomGenerator::system();
    return prefix + QString::number(random->generate64(), 16).rightJustified(16, QLatin1Char('0')) +
           QString::number(random->generate64(), 16).rightJustified(16, QLatin1Char('0'));
}

// The server may speak for the user's account in three ways: without an address, as the domain, or
// as the user's bare address. With a resource, as in "bob@host/phone", it is one of the user's
// devices and doesn't count.
bool fromServer(const QString& from, const ReadContext& context)
{
    return from.isEmpty() || XmppAddress::same(from, context.domain) ||
           XmppAddress::same(from, XmppAddress::bareJid(context.ownUser, context.domain));
}

// Tells whether an answer comes from where the request went. One sent to the server, also by
// leaving "to" empty, may be answered under each form fromServer() accepts; any other needs the
// exact address, resource included.
bool answersFrom(const QString& from, const QString& to, const ReadContext& context)
{
    if (fromServer(to, context))
        return fromServer(from, context);
    return XmppAddress::same(from, to);
}

// The peer is a user name, so it is escaped before the comparison. The resource is not compared:
// whichever device of the peer answers will do. An empty peer leaves only the server.
bool fromPeerOrServer(const QString& from, const QString& peer, const ReadContext& context)
{
    if (fromServer(from, context))
        return true;
    const auto jid = XmppAddress::parse(from);
    return jid && !peer.isEmpty() && jid->local == XmppAddress::localPart(peer) &&
           jid->domain.compare(context.domain, Qt::CaseInsensitive) == 0;
}

// Declared ahead because the two call each other: readMessage() hands an archive result to
// readArchived(), which reads the message inside with readMessage().
Incoming readArchived(const XmlElement& result, const QString& from, const ReadContext& context);
Incoming readMessage(const XmlElement& stanza, const ReadContext& context, const QString& fallbackId);

// The stanza id our server stamped on a message it archived, `by` the user's own address.
QString ownStanzaId(const XmlElement& stanza, const ReadContext& context)
{
    const QString ownJid = XmppAddress::bareJid(context.ownUser, context.domain);
    QString id;
    for (const XmlElement& c : stanza.children)
        if (c.name == QLatin1String("stanza-id") && c.ns == stanzaIdNs &&
            XmppAddress::same(c.attribute(QStringLiteral("by")), ownJid))
            id = c.attribute(QStringLiteral("id"));
    return id;
}

Incoming read(const XmlElement& stanza, const ReadContext& context)
{
    return readMessage(stanza, context, QString());
}

// `fallbackId` keys a message its sender gave no id (an archived one: its archive id).
Incoming readMessage(const XmlElement& stanza, const ReadContext& context, const QString& fallbackId)
{
    // The order of the checks matters: requests, archive results and errors can come from the
    // server and are taken out first, since the sender checks further down accept only another
    // user of the domain. A marker comes after those checks, a chat message last.
    const QString type = stanza.attribute(QStringLiteral("type"));
    const QString id = stanza.attribute(QStringLiteral("id"));
    const QString fromText = stanza.attribute(QStringLiteral("from"));
    if (stanza.name == QLatin1String("iq")) {
        // The address is passed on unjudged: whether an answer is genuine depends on where the
        // request went, which answersFrom() can tell once that is known.
        Incoming in;
        in.id = id;
        in.from = fromText;
        if (type == QLatin1String("result"))
            in.kind = Incoming::IqResult;
        else if (type == QLatin1String("error"))
            in.kind = Incoming::IqError;
        else if (type == QLatin1String("get") && stanza.child(QStringLiteral("ping"), ns(pingNamespace)))
            in.kind = Incoming::Ping;
        else
            in.reason = QStringLiteral("request not served");
        return in;
    }
    if (stanza.name != QLatin1String("message"))
        return dropped(QStringLiteral("not a message"));
    // Must stay above the sender checks: the wrapper comes from the server or the user's own
    // address, and both are refused there.
    if (const XmlElement* result = stanza.child(QStringLiteral("result"), ns(archiveNamespace)))
        return readArchived(*result, fromText, context);
    if (type == QLatin1String("error")) {
        Incoming in;
        in.kind = Incoming::MessageError;
        // An error carries the id of the message it refers to, so this is the id that was sent,
        // not a new one.
        in.id = id;
        in.from = fromText;
        in.errorCode = errorCodeOf(stanza);
        return in;
    }
    // Other clients send one-to-one messages as "normal" too, which is also what a missing
    // or unknown type means; only group chat and headlines are not ours.
    if (type == QLatin1String("groupchat") || type == QLatin1String("headline"))
        return dropped(QStringLiteral("group chat or headline message"));
    const auto from = XmppAddress::parse(fromText);
    if (!from || from->domain != context.domain)
        return dropped(QStringLiteral("sender outside the service's domain"));
    if (from->local.isEmpty())
        return dropped(QStringLiteral("message from the server itself"));
    // From here on the sender is a decoded user name. Incoming::from holds that name for markers
    // and chat messages, but the raw address for requests and errors.
    const auto sender = XmppAddress::username(from->local);
    if (!sender)
        return dropped(QStringLiteral("sender is not a user name"));
    if (*sender == context.ownUser)
        return dropped(QStringLiteral("message from the user's own account"));
    static const QStringList forwarded{QStringLiteral("urn:xmpp:carbons:2"),
                                       QStringLiteral("urn:xmpp:forward:0"),
                                       QStringLiteral("urn:xmpp:mam:2")};
    // The archive's own results have already left through readArchived(), so a stanza still
    // carrying such a wrapper was not handed over as one.
    for (const QString& f : forwarded)
        if (stanza.hasChildInNamespace(f))
            return dropped(QStringLiteral("forwarded copy not asked for"));
    if (const XmlElement* marker = stanza.child(QStringLiteral("displayed"), ns(markersNamespace))) {
        Incoming in;
        in.kind = Incoming::Displayed;
        // The id of the message that was seen, not of the marker's own stanza.
        in.id = marker->attribute(QStringLiteral("id"));
        in.from = *sender;
        if (in.id.isEmpty())
            return dropped(QStringLiteral("marker without an id"));
        return in;
    }
    // Only our server's own stamp counts (it removes any other claiming to be its).
    const QString archiveId = ownStanzaId(stanza, context);
    // The sender's id comes first. Without one, an archived message is keyed by its archive id and
    // a direct one by the server's stamp; both are the same archive id, so a message stamped 77
    // gets the key 77 by either way and the store can keep it once.
    const QString key = id.isEmpty() ? (fallbackId.isEmpty() ? archiveId : fallbackId) : id;
    if (key.isEmpty() || key.size() > maxIdLength)
        return dropped(QStringLiteral("message without a usable id"));

    const XmlElement* bodyElement = stanza.child(QStringLiteral("body"));
    const QString bodyText = bodyElement ? bodyElement->text : QString();
    const XmlElement* payload = stanza.child(QStringLiteral("payload"), ns(payloadNamespace));
    MessageBodyPtr body;
    std::optional<QJsonObject> ext;
    if (!payload) {
        // Another XMPP client: a text message without an ext.
        if (!bodyElement)
            return dropped(QStringLiteral("message without a body"));
        body = MessageBody::text(MessageLimits::receivedText(bodyText));
    } else {
        const auto kind = kindOf(payload->attribute(QStringLiteral("kind")));
        if (!kind)
            return dropped(QStringLiteral("unknown body kind"));
        // The payload need not name its sender, but if it does, the name has to match the one in
        // the stanza's address. A name that is present but empty is refused as well.
        for (const char* key : {"from", "sender"}) {
            const QString named = payload->attribute(QString::fromLatin1(key));
            if (payload->hasAttribute(QString::fromLatin1(key)) && named != *sender)
                return dropped(QStringLiteral("payload names another sender"));
        }
        QString failure;
        body = readBody(*kind, *payload, bodyText, context.attachmentHost, failure);
        if (!body)
            return dropped(failure);
        if (const XmlElement* extElement = payload->child(QStringLiteral("ext"), ns(payloadNamespace))) {
            // Measured in UTF-8 bytes, where "é" counts as two, and before parsing, so an
            // oversized ext is not parsed at all.
            if (extElement->text.toUtf8().size() > MessageLimits::maxExtBytes)
                return dropped(QStringLiteral("ext too large"));
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(extElement->text.toUtf8(), &error);
            if (error.error != QJsonParseError::NoError || !doc.isObject())
                return dropped(QStringLiteral("ext is not a JSON object"));
            ext = doc.object();
        }
    }
    // A bubble with nothing in it: no text, no attachment and no ext (a relation notice is
    // an empty text with its ext).
    if (body->messageBodyType() == MessageBodyType::Text && !ext && body->text().trimmed().isEmpty())
        return dropped(QStringLiteral("message without text"));
    MessagePtr message = Message::withId(key, context.ownUser, {body});
    message->setFrom(*sender);
    message->setConversationChatter(*sender);
    message->setMessageType(MessageType::Chat);
    if (ext)
        message->setExt(*ext);
    message->setIsRead(false);
    message->setDeliveryState(MessageDeliveryState::Delivered);
    // A live message leaves here with 0, meaning no server time was given; readArchived() puts the
    // archive's time in afterwards.
    message->setTimestamp(serverStamp(stanza, context).value_or(0));
    // Comes after all fields are set, because it judges the message as a whole.
    if (const OptionalError over = MessageLimits::check(*message))
        return dropped(over->description);
    Incoming in;
    in.kind = Incoming::ChatMessage;
    in.message = message;
    in.id = key;
    in.from = *sender;
    in.archiveId = archiveId;
    return in;
}

// A result of our own archive's query: only the server answers it. The message inside
// counts as one the peer sent, at the time the archive kept it.
Incoming readArchived(const XmlElement& result, const QString& from, const ReadContext& context)
{
    // The name and time of the inner message are taken from the wrapper's content, so this check
    // of the outer address is what they rest on.
    if (!fromServer(from, context))
        return dropped(QStringLiteral("archive result from another address"));
    const XmlElement* forwarded = result.child(QStringLiteral("forwarded"), forwardNs);
    const XmlElement* inner = forwarded ? forwarded->child(QStringLiteral("message")) : nullptr;
    const XmlElement* delay = forwarded ? forwarded->child(QStringLiteral("delay"), delayNs) : nullptr;
    const QString archiveId = result.attribute(QStringLiteral("id"));
    // The archive id is needed twice: as the key of a message without an id of its own, and as the
    // place from which a later query can go on.
    if (!inner || archiveId.isEmpty())
        return dropped(QStringLiteral("archive result without a message"));
    ReadContext plain = context;
    // Keeps serverStamp() from reading delay stamps inside the inner message; the time that counts
    // stands beside it in the wrapper.
    plain.offlineBatch = false;
    Incoming in = readMessage(*inner, plain, archiveId);
    // Markers, errors and the user's own messages lie in the archive too and end here. A marker
    // was read without a reason, so it gets the general one. An archive result nested in another
    // also stops here, as its kind is already Archived.
    if (in.kind != Incoming::ChatMessage)
        return dropped(QStringLiteral("archived: ") +
                       (in.reason.isEmpty() ? QStringLiteral("not a chat message") : in.reason));
    const QDateTime t =
        delay ? QDateTime::fromString(delay->attribute(QStringLiteral("stamp")), Qt::ISODateWithMs)
              : QDateTime();
    // A missing or unreadable stamp gives 0, and one ahead of the clock is cut to nowMs, as for
    // offline messages.
    in.message->setTimestamp(t.isValid() ? std::min(t.toMSecsSinceEpoch(), context.nowMs) : 0);
    // Changed only now, since the test above needs the kind the inner read gave; the id and the
    // sender stay those of the inner message.
    in.kind = Incoming::Archived;
    in.archiveId = archiveId;
    in.queryId = result.attribute(QStringLiteral("queryid"));
    return in;
}

}  // namespace XmppStanza

}  // namespace kit
