// A stanza as a peer or the server sends it: any text becomes at most one element, and
// what the reader takes from it keeps the wire format's rules (a sender that is a user
// name and not the reader, a text within its limit, an ext within 8 KiB and 64 levels,
// attachments on the upload host only, answers and errors with the sender they came
// from; archive results from the user's own server only). A message read this way,
// written again as the app writes it, reads back the same. Addresses map to user names
// both ways. The bytes as a server's stream pass the XMPP module's depth guard (and its
// bound on a stanza's bytes) the same however they are split, and what it lets through of
// well-formed XML stays well formed, nests no deeper than its bound, is the input itself
// when that nests within it and no stanza passes the bound, and where a stanza is passed
// over, the guard's own bytes complete that one stanza and nothing else.
#include "FuzzSupport.h"

#include "kit/core/Value.h"
#include "kit/messaging/MessageLimits.h"
#include "kit/messaging/XmppStanza.h"
#include "kit/xmpp/XmlDepthGuard.h"

#include <QJsonDocument>
#include <QXmlStreamReader>
#include <algorithm>
#include <string>
#include <vector>

namespace {

using kit::MessageBodyPtr;
using kit::MessageBodyType;
using kit::XmlElement;
namespace XmppStanza = kit::XmppStanza;
namespace XmppAddress = kit::XmppAddress;

const XmppStanza::ReadContext& context()
{
    static const XmppStanza::ReadContext c{QStringLiteral("me"), QStringLiteral("localhost"),
                                           QStringLiteral("127.0.0.1")};
    return c;
}

bool hasAttachment(MessageBodyType kind)
{
    return kind != MessageBodyType::Text && kind != MessageBodyType::Command &&
           kind != MessageBodyType::Location;
}

void checkSameBody(const MessageBodyPtr& a, const MessageBodyPtr& b)
{
    KT_FUZZ_CHECK(a && b);
    KT_FUZZ_CHECK(a->messageBodyType() == b->messageBodyType());
    KT_FUZZ_CHECK(a->text() == b->text());
    KT_FUZZ_CHECK(a->displayName() == b->displayName());
    KT_FUZZ_CHECK(a->remotePath() == b->remotePath());
    KT_FUZZ_CHECK(a->fileLength() == b->fileLength());
    KT_FUZZ_CHECK(a->duration() == b->duration());
    KT_FUZZ_CHECK(a->latitude() == b->latitude() && a->longitude() == b->longitude());
    KT_FUZZ_CHECK(a->size() == b->size());
    KT_FUZZ_CHECK(a->thumbnailRemotePath() == b->thumbnailRemotePath());
    if (!a->thumbnailRemotePath().isEmpty()) {
        KT_FUZZ_CHECK(a->thumbnailFileLength() == b->thumbnailFileLength());
        KT_FUZZ_CHECK(a->thumbnailSize() == b->thumbnailSize());
    }
}

void checkMessage(const XmppStanza::Incoming& in)
{
    const kit::Message& message = *in.message;
    KT_FUZZ_CHECK(in.from == message.from() && in.id == message.messageId());
    KT_FUZZ_CHECK(!in.from.isEmpty() && in.from != context().ownUser);
    // The sender is a user name the address of which is the stanza's.
    KT_FUZZ_CHECK(XmppAddress::username(XmppAddress::localPart(in.from)) == in.from);
    KT_FUZZ_CHECK(message.messageBodies().size() == 1);
    const MessageBodyPtr body = message.firstBody();
    KT_FUZZ_CHECK(body->text().size() <= kit::MessageLimits::maxTextLength);
    KT_FUZZ_CHECK(body->displayName().size() <= kit::MessageLimits::maxTextLength);
    if (const auto ext = message.ext()) {
        KT_FUZZ_CHECK(QJsonDocument(*ext).toJson(QJsonDocument::Compact).size() <=
                      kit::MessageLimits::maxExtBytes);
        KT_FUZZ_CHECK(kit::withinDepth(*ext));
    }
    if (hasAttachment(body->messageBodyType())) {
        KT_FUZZ_CHECK(XmppStanza::attachmentUrlAllowed(body->remotePath(), context().attachmentHost));
        KT_FUZZ_CHECK(body->fileLength() >= 0 &&
                      body->fileLength() <= kit::MessageLimits::maxAttachmentBytes);
        KT_FUZZ_CHECK(body->duration() >= 0);
    }

    // Written as the app writes it (the server stamps the sender), it reads back the same.
    std::optional<XmlElement> again = XmlElement::parse(
        XmppStanza::message(message, XmppAddress::bareJid(context().ownUser, context().domain)));
    KT_FUZZ_CHECK(again.has_value());
    again->attributes.append({QStringLiteral("from"), XmppAddress::bareJid(in.from, context().domain) +
                                                          QStringLiteral("/kthotspot")});
    const XmppStanza::Incoming back = XmppStanza::read(*again, context());
    if (back.kind != XmppStanza::Incoming::ChatMessage)
        kt::fuzz::fail(qPrintable(QStringLiteral("written again, dropped: ") + back.reason), __FILE__,
                       __LINE__);
    KT_FUZZ_CHECK(back.id == in.id && back.from == in.from);
    checkSameBody(body, back.message->firstBody());
    KT_FUZZ_CHECK(back.message->ext() == message.ext());
}

// How deep an element tree nests (the element itself is 1), walked without recursion.
int depthOf(const XmlElement& root)
{
    int deepest = 0;
    QList<QPair<const XmlElement*, int>> todo{{&root, 1}};
    while (!todo.isEmpty()) {
        const auto [e, depth] = todo.takeLast();
        deepest = std::max(deepest, depth);
        for (const XmlElement& c : e->children)
            todo.append({&c, depth + 1});
    }
    return deepest;
}

bool samePassedOver(const std::vector<kit::XmlDepthGuard::PassedOver>& a,
                    const std::vector<kit::XmlDepthGuard::PassedOver>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.from == y.from && x.to == y.to; });
}

// What XML text holds: whether it is well formed, and how deep it nests.
struct XmlRead {
    bool wellFormed = false;
    int depth = 0;
};

XmlRead readXml(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    XmlRead read;
    int depth = 0;
    bool typeDeclared = false;  // the guard refuses these, and the reader knows them
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        if (token == QXmlStreamReader::StartElement)
            read.depth = std::max(read.depth, ++depth);
        else if (token == QXmlStreamReader::EndElement)
            --depth;
        else if (token == QXmlStreamReader::DTD)
            typeDeclared = true;
    }
    read.wellFormed = !r.hasError() && !typeDeclared;
    return read;
}

void checkDepthGuard(const QByteArray& bytes)
{
    constexpr int bound = 4;
    // Small enough that inputs pass it: how a stanza's bytes are counted, and where one is
    // passed over, is split-proof too.
    constexpr std::size_t stanzaBytes = 512;
    using PassedOver = std::vector<kit::XmlDepthGuard::PassedOver>;
    std::string whole;
    PassedOver over;
    kit::XmlDepthGuard once(bound, stanzaBytes);
    const bool taken = once.filter(bytes.constData(), std::size_t(bytes.size()), whole, &over);

    // Split where the input says, and again byte by byte: the same bytes pass.
    std::string split;
    PassedOver splitOver;
    kit::XmlDepthGuard twice(bound, stanzaBytes);
    const qsizetype at = bytes.isEmpty() ? 0 : qsizetype(uchar(bytes[0])) % (bytes.size() + 1);
    bool splitTaken = twice.filter(bytes.constData(), std::size_t(at), split, &splitOver);
    splitTaken =
        twice.filter(bytes.constData() + at, std::size_t(bytes.size() - at), split, &splitOver) && splitTaken;
    KT_FUZZ_CHECK(splitTaken == taken);
    if (taken)
        KT_FUZZ_CHECK(split == whole && samePassedOver(splitOver, over));
    std::string bytewise;
    PassedOver bytewiseOver;
    kit::XmlDepthGuard single(bound, stanzaBytes);
    bool singleTaken = true;
    for (const char c : bytes)
        singleTaken = single.filter(&c, 1, bytewise, &bytewiseOver) && singleTaken;
    KT_FUZZ_CHECK(singleTaken == taken);
    if (taken)
        KT_FUZZ_CHECK(bytewise == whole && samePassedOver(bytewiseOver, over));

    const XmlRead input = readXml(bytes);
    if (!taken || !input.wellFormed)
        return;
    const QByteArray passed = QByteArray::fromStdString(whole);
    const XmlRead output = readXml(passed);
    KT_FUZZ_CHECK(output.wellFormed);
    KT_FUZZ_CHECK(output.depth <= std::min(input.depth, bound));
    if (over.empty()) {
        KT_FUZZ_CHECK(output.depth == std::min(input.depth, bound));
        if (input.depth <= bound)
            KT_FUZZ_CHECK(passed == bytes);
    }
    // Read in pieces cut where stanzas were passed over: the guard's own bytes complete
    // one stanza each, and nothing before them does.
    QXmlStreamReader pieces;
    int depth = 0;
    int ended = 0;
    std::size_t read = 0;
    const auto readUpTo = [&](std::size_t end) {
        pieces.addData(passed.mid(qsizetype(read), qsizetype(end - read)));
        read = end;
        while (!pieces.atEnd()) {
            const QXmlStreamReader::TokenType token = pieces.readNext();
            if (token == QXmlStreamReader::StartElement)
                ++depth;
            else if (token == QXmlStreamReader::EndElement && --depth == 1)
                ++ended;
        }
        return ended;
    };
    for (const kit::XmlDepthGuard::PassedOver& o : over) {
        KT_FUZZ_CHECK(read <= o.from && o.from < o.to && o.to <= whole.size());
        const int before = readUpTo(o.from);
        KT_FUZZ_CHECK(readUpTo(o.to) == before + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = kt::fuzz::bytes(data, size);
    checkDepthGuard(bytes);
    const QString text = QString::fromUtf8(bytes);

    // Addresses: a user name's local part reads back as that name, and a local part that
    // reads as a name is the one the name writes. User names are short: the round trip
    // takes the text's start, as escaping a whole 30 KB stanza unit by unit (thousands of
    // small strings) cost more than all the rest of a run.
    const QString address = text.left(256);
    if (!address.isEmpty())
        KT_FUZZ_CHECK(XmppAddress::username(XmppAddress::localPart(address)) == address);
    if (const auto name = XmppAddress::username(address))
        KT_FUZZ_CHECK(XmppAddress::localPart(*name) == address);
    if (const auto jid = XmppAddress::parse(text))
        KT_FUZZ_CHECK(!jid->domain.isEmpty() && !jid->domain.contains(QLatin1Char('/')));

    const std::optional<XmlElement> stanza = XmlElement::parse(text);
    if (!stanza)
        return 0;
    KT_FUZZ_CHECK(depthOf(*stanza) <= 12);
    const XmppStanza::Incoming in = XmppStanza::read(*stanza, context());
    switch (in.kind) {
        case XmppStanza::Incoming::ChatMessage:
            checkMessage(in);
            break;
        case XmppStanza::Incoming::Displayed:
            KT_FUZZ_CHECK(!in.id.isEmpty() && !in.from.isEmpty() && in.from != context().ownUser);
            break;
        case XmppStanza::Incoming::IqResult:
        case XmppStanza::Incoming::IqError:
            KT_FUZZ_CHECK(stanza->name == QLatin1String("iq") && !in.message);
            KT_FUZZ_CHECK(stanza->attribute(QStringLiteral("type")) ==
                          QLatin1String(in.kind == XmppStanza::Incoming::IqResult ? "result" : "error"));
            KT_FUZZ_CHECK(in.id == stanza->attribute(QStringLiteral("id")));
            break;
        case XmppStanza::Incoming::Archived:
            // Only the user's own server answers the user's archive query.
            KT_FUZZ_CHECK(XmppStanza::fromServer(stanza->attribute(QStringLiteral("from")), context()));
            KT_FUZZ_CHECK(!in.archiveId.isEmpty());
            checkMessage(in);
            break;
        case XmppStanza::Incoming::Dropped:
            KT_FUZZ_CHECK(!in.reason.isEmpty() && !in.message);
            break;
        default:
            KT_FUZZ_CHECK(!in.message);
            // Answers and errors name their sender as the stanza did, for the client to
            // match against the address it asked.
            KT_FUZZ_CHECK(in.from == stanza->attribute(QStringLiteral("from")));
            break;
    }
    return 0;
}
