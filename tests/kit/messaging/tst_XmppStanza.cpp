/*
 * Checks what a receiving user ends up with when XMPP stanzas and account names pass through the
 * kit's writer and reader. Qt Test runs a slot once per row of the matching _data slot, so the
 * tables hold the cases and the slots hold the rules. The round trip writes a message as XML, adds
 * a sender as a server would and reads it back, while the tests for other clients and for archives
 * start from handwritten XML. The reader's verdict (chat, archived or dropped) is checked before
 * the message is touched, because a dropped stanza offers none to look at. Name mapping and
 * attachment addresses are also tested directly, without a stanza.
 */
#include "kit/messaging/XmppStanza.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QTest>

using kit::MessageBody;
using kit::MessageBodyPtr;

// Qt Test keeps table cells as meta-type values, so the column types that Qt does not know by
// itself are declared before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(kit::MessageBodyPtr)
Q_DECLARE_METATYPE(std::optional<QJsonObject>)

namespace {

// What a peer's copy of `sent` reads as, through the wire format.
kit::XmppStanza::Incoming throughTheWire(const kit::Message& sent)
{
    // The written stanza names only the receiver. The sender is missing here because in XMPP it is
    // the server that vouches for it.
    const QString xml = kit::XmppStanza::message(sent, "bob@localhost");
    auto element = kit::XmlElement::parse(xml);
    if (!element)
        return {};
    // The server stamps the sender.
    element->attributes.append(qMakePair(QString("from"), QString("alice@localhost/kthotspot")));
    return kit::XmppStanza::read(*element, {"bob", "localhost", "127.0.0.1"});
}

}  // namespace

// Qt Test calls the private slots and leaves out those ending in _data, which it runs first to
// fill the table. As the Q_OBJECT class lives in a .cpp file, its moc output has to be included at
// the end.
class TestXmppStanza : public QObject {
    Q_OBJECT

private slots:
    void everyKindRoundTrips_data()
    {
        QTest::addColumn<MessageBodyPtr>("body");
        QTest::addColumn<std::optional<QJsonObject>>("ext");
        // Holds what is most likely to break in XML: markup characters, the CDATA end mark, both
        // kinds of quotes, a character outside the BMP (two UTF-16 units) and Chinese text. It is
        // used both as message text and inside the ext, so both paths have to escape it.
        const QString hard = QStringLiteral("a<b & c ]]> \"q\" 'q' \U0001F600 中文");
        // This row and the next keep two states apart: no ext at all, and an ext that is an empty
        // object. The optional must come back in the same state, not merely as an equally empty
        // object.
        QTest::newRow("text, no ext") << MessageBody::text(hard) << std::optional<QJsonObject>();
        QTest::newRow("text, empty ext")
            << MessageBody::text("x") << std::optional<QJsonObject>(QJsonObject());
        // A relation notice: an empty text with the follow type in the ext.
        QTest::newRow("empty text, ext")
            << MessageBody::text("") << std::optional<QJsonObject>(QJsonObject{{"chat_follow_type", 1}});
        QTest::newRow("text, ext") << MessageBody::text("x")
                                   << std::optional<QJsonObject>(QJsonObject{
                                          {"nick", hard}, {"n", 3}, {"deep", QJsonObject{{"a", true}}}});
        // The empty array is level 2, as the ext object around it is level 1. The loop wraps it 62
        // times, for levels 3 to 64, giving 63 nested arrays plus the object, so 64 levels in all
        // have to survive the trip.
        QJsonValue deep = QJsonArray();
        for (int level = 3; level <= 64; ++level)
            deep = QJsonArray{deep};
        QTest::newRow("text, ext 64 levels deep")
            << MessageBody::text("x") << std::optional<QJsonObject>(QJsonObject{{"deep", deep}});
        // Media bodies are filled in by hand with remote paths and sizes, and no local file is
        // involved. Distinct paths for the file and its thumbnail (a/i.jpg and b/t.jpg) make a
        // mix-up of the two show.
        auto image = MessageBody::empty(kit::MessageBodyType::Image);
        image->setRemotePath("http://127.0.0.1:5280/file_share/a/i.jpg");
        image->setFileLength(12345);
        image->setSize({640, 480});
        image->setThumbnailRemotePath("http://127.0.0.1:5280/file_share/b/t.jpg");
        image->setThumbnailFileLength(999);
        image->setThumbnailSize({240, 180});
        image->setDisplayName("image");
        QTest::newRow("image") << image << std::optional<QJsonObject>();
        auto voice = MessageBody::empty(kit::MessageBodyType::Voice);
        voice->setRemotePath("http://127.0.0.1:5280/file_share/c/v.amr");
        voice->setFileLength(3200);
        voice->setDuration(7);
        voice->setDisplayName("audio");
        QTest::newRow("voice") << voice << std::optional<QJsonObject>(QJsonObject{{"isPlayed", false}});
        auto video = MessageBody::empty(kit::MessageBodyType::Video);
        video->setRemotePath("http://127.0.0.1:5280/file_share/d/v.mp4");
        video->setFileLength(100000);
        video->setDuration(12);
        video->setThumbnailRemotePath("http://127.0.0.1:5280/file_share/e/t.jpg");
        video->setThumbnailFileLength(500);
        video->setDisplayName("video.mp4");
        QTest::newRow("video") << video << std::optional<QJsonObject>();
        QTest::newRow("location") << MessageBody::location(31.2304, 121.4737, "上海 <路> & 1号")
                                  << std::optional<QJsonObject>();
        auto file = MessageBody::empty(kit::MessageBodyType::File);
        file->setRemotePath("https://127.0.0.1/f/doc.pdf");
        file->setFileLength(1);
        file->setDisplayName("doc.pdf");
        QTest::newRow("file") << file << std::optional<QJsonObject>();
        QTest::newRow("command") << MessageBody::command("relation:follow") << std::optional<QJsonObject>();
    }
    void everyKindRoundTrips()
    {
        QFETCH(MessageBodyPtr, body);
        QFETCH(std::optional<QJsonObject>, ext);
        // A fixed id lets the reader's result be compared with a known value rather than one made
        // up on the spot.
        auto sent = kit::Message::withId("id-1", "bob", {body});
        if (ext)
            sent->setExt(*ext);
        // If the written XML did not parse, the helper returns a default Incoming, so the kind is
        // compared first. QCOMPARE leaves the slot on a mismatch, which keeps the lines below from
        // using a message that is not there.
        const auto in = throughTheWire(*sent);
        QCOMPARE(in.kind, kit::XmppStanza::Incoming::ChatMessage);
        const auto got = in.message;
        QCOMPARE(got->messageId(), QString("id-1"));
        QCOMPARE(got->from(), QString("alice"));
        // For the receiver the conversation is named after the sender, although the sent message
        // was addressed to bob.
        QCOMPARE(got->conversationChatter(), QString("alice"));
        QCOMPARE(got->ext(), ext);
        // All kinds share one list of comparisons: a field that a kind does not use must read the
        // same on the fresh body as on the sent one, so a value leaking in from another kind would
        // show.
        const auto b = got->firstBody();
        QCOMPARE(b->messageBodyType(), body->messageBodyType());
        QCOMPARE(b->text(), body->text());
        QCOMPARE(b->remotePath(), body->remotePath());
        QCOMPARE(b->fileLength(), body->fileLength());
        QCOMPARE(b->thumbnailRemotePath(), body->thumbnailRemotePath());
        QCOMPARE(b->displayName(), body->displayName());
        QCOMPARE(b->duration(), body->duration());
        QCOMPARE(b->latitude(), body->latitude());
        QCOMPARE(b->longitude(), body->longitude());
        // Picture sizes are compared for images only. The last check is on state that was never
        // sent: a received thumbnail starts out as pending, since only its address has arrived.
        if (body->messageBodyType() == kit::MessageBodyType::Image) {
            QCOMPARE(b->size(), body->size());
            QCOMPARE(b->thumbnailSize(), body->thumbnailSize());
            QCOMPARE(b->thumbnailFileLength(), body->thumbnailFileLength());
            QCOMPARE(b->thumbnailDownloadStatus(), kit::DownloadStatus::Pending);
        }
    }

    // What other XMPP clients send: the type RFC 6121 reads as "normal", texts past the limit,
    // empty bodies.
    void messagesOfOtherClients_data()
    {
        QTest::addColumn<QString>("stanza");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("text");
        const QString open = "<message xmlns='jabber:client' id='m1' from='alice@localhost/phone' ";
        const QString a4096(4096, 'a');
        const QString a20000(20000, 'a');
        // The limit is 4,096 UTF-16 units including the ellipsis: a longer text keeps its first
        // 4,095 units and gets U+2026 as the last. A text of exactly 4,096 units stays whole, one
        // of 4,097 is cut.
        const QString cut = QString(4095, 'a') + QChar(0x2026);
        // A pair on units 4094 and 4095: the cut steps back before it.
        const QString pair = QString(4094, 'b') + QStringLiteral("\U0001F600") + "tail";
        // The input has 4,094 + 2 + 4 = 4,100 units. Keeping 4,095 would leave half of the emoji,
        // so the cut falls at 4,094 and the result is 4,095 units long with the ellipsis.
        const QString pairCut = QString(4094, 'b') + QChar(0x2026);
        QTest::newRow("chat") << open + "type='chat'><body>hi</body></message>" << true << "hi";
        QTest::newRow("no type") << open + "><body>hi</body></message>" << true << "hi";
        QTest::newRow("normal") << open + "type='normal'><body>hi</body></message>" << true << "hi";
        QTest::newRow("unknown type") << open + "type='note'><body>hi</body></message>" << true << "hi";
        QTest::newRow("group chat") << open + "type='groupchat'><body>hi</body></message>" << false << "";
        QTest::newRow("headline") << open + "type='headline'><body>hi</body></message>" << false << "";
        QTest::newRow("4,096 units") << open + "type='chat'><body>" + a4096 + "</body></message>" << true
                                     << a4096;
        QTest::newRow("4,097 units") << open + "type='chat'><body>" + a4096 + "a</body></message>" << true
                                     << cut;
        QTest::newRow("20,000 units")
            << open + "type='chat'><body>" + a20000 + "</body></message>" << true << cut;
        QTest::newRow("pair at the cut")
            << open + "type='chat'><body>" + pair + "</body></message>" << true << pairCut;
        // The payload element marks the stanza as coming from this kit, yet the text limit applies
        // just the same.
        QTest::newRow("20,000 units, ours")
            << open + "type='chat'><body>" + a20000 +
                   "</body><payload xmlns='urn:kthotspot:chat:1' kind='text'/></message>"
            << true << cut;
        QTest::newRow("empty body") << open + "type='chat'><body/></message>" << false << "";
        QTest::newRow("blank body") << open + "type='chat'><body> \n </body></message>" << false << "";
        QTest::newRow("no body") << open +
                                        "type='chat'><active xmlns='http://jabber.org/protocol/chatstates'/>"
                                        "</message>"
                                 << false << "";
        // The counterpart of the round-trip row with an empty text and an ext: without an ext, an
        // empty text says nothing and is dropped even with the kit's own payload.
        QTest::newRow("empty text of ours, no ext")
            << open + "type='chat'><body/><payload xmlns='urn:kthotspot:chat:1' kind='text'/></message>"
            << false << "";
    }
    void messagesOfOtherClients()
    {
        QFETCH(QString, stanza);
        QFETCH(bool, kept);
        QFETCH(QString, text);
        const auto element = kit::XmlElement::parse(stanza);
        QVERIFY(element);
        const auto in = kit::XmppStanza::read(*element, {"bob", "localhost", "127.0.0.1"});
        QCOMPARE(in.kind, kept ? kit::XmppStanza::Incoming::ChatMessage : kit::XmppStanza::Incoming::Dropped);
        if (!kept)
            return;
        QCOMPARE(in.message->from(), QString("alice"));
        QCOMPARE(in.message->conversationChatter(), QString("alice"));
        QCOMPARE(in.message->messageType(), kit::MessageType::Chat);
        QCOMPARE(in.message->firstBody()->text(), text);
        // None of the rows carries an ext, so the reader must report it as absent and not as an
        // empty object.
        QVERIFY(!in.message->ext());
    }

    // Results of the user's own archive count only from the server; the archive's ids
    // count only as our server stamped them.
    void archiveResultsAndStampsCountOnlyFromTheServer_data()
    {
        QTest::addColumn<QString>("stanza");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("archiveId");
        QTest::addColumn<QString>("messageId");
        const QString inner =
            "<message xmlns='jabber:client' type='chat' id='m1' from='alice@localhost/phone' "
            "to='bob@localhost'><body>hi</body></message>";
        // Wraps a message the way an archive query returns it: the outer id A7 belongs to the
        // archive, the inner id m1 to the sender, and the delay stamp tells when the message was
        // first received. Only the outer sender varies, as it decides whether the result counts.
        const auto result = [&](const QString& from, const QString& message) {
            return "<message xmlns='jabber:client' " + from +
                   " to='bob@localhost/kthotspot'><result xmlns='urn:xmpp:mam:2' queryid='q1' id='A7'>"
                   "<forwarded xmlns='urn:xmpp:forward:0'><delay xmlns='urn:xmpp:delay' "
                   "stamp='2023-11-14T22:13:10Z'/>" +
                   message + "</forwarded></result></message>";
        };
        // The kinds are held as int so that the column needs no meta-type of its own.
        const int archived = kit::XmppStanza::Incoming::Archived;
        const int dropped = kit::XmppStanza::Incoming::Dropped;
        const int chat = kit::XmppStanza::Incoming::ChatMessage;
        QTest::newRow("from the own archive") << result("from='bob@localhost'", inner) << archived << "A7" << "m1";
        // In XMPP a stanza that reaches a client without a sender counts as coming from the user's
        // own account, so this is as good as the row before.
        QTest::newRow("no from") << result("", inner) << archived << "A7" << "m1";
        QTest::newRow("from a peer") << result("from='alice@localhost/phone'", inner) << dropped << "" << "";
        // The wrapper is genuine, but the message inside was sent by bob himself, so it is not
        // taken as an incoming one. QString(inner) makes a copy because replace edits in place and
        // later rows still need the original.
        QTest::newRow("one's own message")
            << result("from='bob@localhost'",
                      QString(inner).replace("alice@localhost/phone", "bob@localhost/kthotspot"))
            << dropped << "" << "";
        const QString ownStamp = "<stanza-id xmlns='urn:xmpp:sid:0' by='bob@localhost' id='S1'/><body>";
        const QString otherStamp = "<stanza-id xmlns='urn:xmpp:sid:0' by='alice@localhost' id='S1'/><body>";
        QTest::newRow("live, stamped by our server")
            << QString(inner).replace("<body>", ownStamp) << chat << "S1" << "m1";
        // A stamp by someone else does not cost the message its place: it is still read as chat
        // under its own id m1, only the archive id stays empty.
        QTest::newRow("live, stamped by another")
            << QString(inner).replace("<body>", otherStamp) << chat << "" << "m1";
        // A message its sender gave no id is kept under the id our server gave it.
        const QString noId = QString(inner).remove(" id='m1'");
        QTest::newRow("archived without an id") << result("", noId) << archived << "A7" << "A7";
        QTest::newRow("live without an id, stamped by our server")
            << QString(noId).replace("<body>", ownStamp) << chat << "S1" << "S1";
        // Here the foreign stamp is the only id on offer. As it does not count, nothing is left to
        // file the message under and it is dropped.
        QTest::newRow("live without an id, stamped by another")
            << QString(noId).replace("<body>", otherStamp) << dropped << "" << "";
        QTest::newRow("live without an id or a stamp") << noId << dropped << "" << "";
    }
    void archiveResultsAndStampsCountOnlyFromTheServer()
    {
        QFETCH(QString, stanza);
        QFETCH(int, kind);
        QFETCH(QString, archiveId);
        QFETCH(QString, messageId);
        const auto element = kit::XmlElement::parse(stanza);
        QVERIFY(element);
        kit::XmppStanza::ReadContext context{"bob", "localhost", "127.0.0.1"};
        // The clock is set years past the delay stamp. An archived message must take its time from
        // the stamp: 22:13:10 is ten seconds before 1,700,000,000,000 ms, so a reader that used
        // the clock would fail below.
        context.nowMs = 1'800'000'000'000;
        const auto in = kit::XmppStanza::read(*element, context);
        QCOMPARE(int(in.kind), kind);
        QCOMPARE(in.archiveId, archiveId);
        if (in.kind != kit::XmppStanza::Incoming::Dropped)
            QCOMPARE(in.message->messageId(), messageId);
        if (in.kind == kit::XmppStanza::Incoming::Archived) {
            QCOMPARE(in.queryId, QString("q1"));
            QCOMPARE(in.message->from(), QString("alice"));
            QCOMPARE(in.message->timestamp(), qint64(1'700'000'000'000) - 10'000);
        }
    }

    void charactersXmlCannotCarryAreReplaced()
    {
        // A control character, a noncharacter and a lone surrogate, each one unit long. Each is
        // replaced by one U+FFFD, so both strings have five units.
        const QString bad = QString("a") + QChar(0x01) + QChar(0xFFFE) + QChar(0xD800) + "b";
        const QString safe = QString("a") + QChar(0xFFFD) + QChar(0xFFFD) + QChar(0xFFFD) + "b";
        auto sent = kit::Message::text("bob", bad);
        sent->setExt(QJsonObject{{"k", bad}});
        const auto in = throughTheWire(*sent);
        QCOMPARE(in.kind, kit::XmppStanza::Incoming::ChatMessage);
        QCOMPARE(in.message->firstBody()->text(), safe);
        // For the ext only the length and the absence of U+FFFE are required, so the test does not
        // fix how the other two characters come back.
        QCOMPARE(in.message->ext()->value("k").toString().size(), safe.size());
        QVERIFY(!in.message->ext()->value("k").toString().contains(QChar(0xFFFE)));
    }

    void namesMapToLocalPartsBothWays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "alice_01.x-y";
        QTest::newRow("upper case") << "Alice";
        QTest::newRow("two cases") << "bob";
        QTest::newRow("chinese") << "张三";
        // The tilde is in the name because it also opens an escape. Left as it is, it could be
        // read back as the start of one.
        QTest::newRow("jid characters") << "a@b/c d~e";
        QTest::newRow("emoji") << "\U0001F600";
    }
    void namesMapToLocalPartsBothWays()
    {
        QFETCH(QString, name);
        const QString local = kit::XmppAddress::localPart(name);
        // What the server keeps unchanged: nothing it would fold or refuse.
        QCOMPARE(local, local.toLower());
        QVERIFY(!local.contains('@') && !local.contains('/') && !local.contains(' '));
        QCOMPARE(kit::XmppAddress::username(local), std::optional<QString>(name));
        // Two users whose names differ only in case must not end up with one address.
        QVERIFY(kit::XmppAddress::localPart("Bob") != kit::XmppAddress::localPart("bob"));
    }

    // Each name has exactly one accepted spelling. Refused are an escape for a letter that needs
    // none (~0061 is "a"), cut-off or non-hex digits, capital hex digits, a bare capital and the
    // empty string. The signs, spaces and 0x prefix are forms that lenient number parsing would
    // let through.
    void localPartsNotOursAreRefused()
    {
        // Other spellings of an escape ("~+041lice", "~0x41lice" for "~0041lice") would let a
        // second account pass for "Alice".
        for (const QString& local : {QString("~0061"), QString("a~00"), QString("~00G1"), QString("~004A"),
                                     QString("A"), QString(""), QString("~+041lice"), QString("~0x41lice"),
                                     QString("~ 041lice"), QString("~\r5ef"), QString("~-041lice")})
            QVERIFY2(!kit::XmppAddress::username(local), qPrintable(local));
        kit::XmppStanza::ReadContext context{"me", "localhost", "127.0.0.1"};
        const auto stanza = kit::XmlElement::parse(
            "<message xmlns='jabber:client' type='chat' id='m1' from='~+041lice@localhost/kthotspot'>"
            "<body>hi</body></message>");
        QVERIFY(stanza);
        // The reader must drop the whole stanza instead of showing the raw local part as a name.
        QCOMPARE(kit::XmppStanza::read(*stanza, context).kind, kit::XmppStanza::Incoming::Dropped);
    }

    void attachmentAddressesFollowTheServersHost_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https on the host") << "https://files.example/a/i.jpg"
                                           << "files.example" << true;
        QTest::newRow("host case") << "https://FILES.example/a"
                                   << "files.example" << true;
        QTest::newRow("other host") << "https://evil.example/a"
                                    << "files.example" << false;
        // The host matches, but a user name and password in the address are enough to refuse it.
        QTest::newRow("user info") << "https://u:p@files.example/a"
                                   << "files.example" << false;
        QTest::newRow("plain http, named host") << "http://files.example/a"
                                                << "files.example" << false;
        // Plain http is accepted for literal loopback addresses only. A name is refused even if it
        // is localhost, since the text alone does not prove where it resolves.
        QTest::newRow("plain http, localhost name") << "http://localhost/a"
                                                    << "localhost" << false;
        QTest::newRow("plain http, 127.0.0.1") << "http://127.0.0.1:5280/a"
                                               << "127.0.0.1" << true;
        QTest::newRow("plain http, 127.9.8.7") << "http://127.9.8.7/a"
                                               << "127.9.8.7" << true;
        // The host is given bare, without brackets or port, so [::1]:5280 has to match ::1.
        QTest::newRow("plain http, ::1") << "http://[::1]:5280/a"
                                         << "::1" << true;
        QTest::newRow("plain http, mapped") << "http://[::ffff:127.0.0.1]/a"
                                            << "::ffff:127.0.0.1" << true;
        QTest::newRow("plain http, mapped other") << "http://[::ffff:10.0.0.1]/a"
                                                  << "::ffff:10.0.0.1" << false;
        QTest::newRow("plain http, 10.0.0.1") << "http://10.0.0.1/a"
                                              << "10.0.0.1" << false;
        QTest::newRow("plain http, 128.0.0.1") << "http://128.0.0.1/a"
                                               << "128.0.0.1" << false;
        QTest::newRow("other scheme") << "ftp://127.0.0.1/a"
                                      << "127.0.0.1" << false;
        // With no host known, nothing is allowed, not even https.
        QTest::newRow("no host given") << "https://files.example/a"
                                       << "" << false;
    }

    void attachmentAddressesFollowTheServersHost()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QFETCH(bool, allowed);
        QCOMPARE(kit::XmppStanza::attachmentUrlAllowed(url, host), allowed);
    }
};

KT_TEST(TestXmppStanza)
#include "tst_XmppStanza.moc"
