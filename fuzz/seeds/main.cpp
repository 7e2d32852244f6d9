// Writes the fuzz targets' seed inputs from the stand-in servers' fixtures: each server
// as ./run starts it, asked what the app asks, each answer saved as a file in the folder
// of every target that reads it. Texts that no server sends (chat texts, time stamps)
// come from the app's own tables.
//   fuzz_seeds DIR    writes DIR/<target>/<name>
#include "../../tools/standin/StandinFixtures.h"
#include "Common/KTChatMessgeExt.h"
#include "External/Emoji/Emoji.h"
#include "PrivateChat/CoreData/ApplyEntity.h"
#include "PrivateChat/SubClass/ChatView/ConvertToCommonEmoticonsHelper.h"
#include "kit/core/Value.h"
#include "kit/messaging/Message.h"
#include "kit/messaging/StoredBodies.h"
#include "kit/messaging/XmppStanza.h"
#include "support/StandinServer.h"
#include "support/StandinSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using kt::test::StandinRole;

struct Call {
    StandinRole role;
    const char* path;  // after the server's base path, query included
    const char* name;
    // Targets beyond kEveryReply; the list may be empty, as for "online", whose answer then goes
    // to the two common folders alone.
    QStringList targets;
};

// Added to the targets of each call in main, since these two read a body of any server as an
// envelope.
const QStringList kEveryReply = {"fuzz_reply", "fuzz_status_texts"};

// The table is built on the first call and shared afterwards; main asks in the order written here.
// A new entry needs a role that standinServerInfos() also lists, as main takes the base address
// from there.
const std::vector<Call>& calls()
{
    static const std::vector<Call> list = {
        {StandinRole::Api, "getMyDevMac", "mac", {"fuzz_authorisation_reply"}},
        {StandinRole::Api, "auth2Internet", "authorisation", {"fuzz_authorisation_reply"}},
        {StandinRole::Api, "envInfo", "environment", {"fuzz_authorisation_reply"}},
        {StandinRole::Api, "uLogin", "device-login", {"fuzz_login_reply"}},
        {StandinRole::Api, "checkOnline", "online", {}},
        {StandinRole::Api, "getChanFeeset", "packages", {"fuzz_commerce_records"}},
        {StandinRole::Api, "getMobileFeeset", "recharge-amounts", {"fuzz_commerce_records"}},
        {StandinRole::Api, "getList?tag=iOSapp&pageidx=1", "apps-1", {"fuzz_app_recommend"}},
        {StandinRole::Api,
         "getList?searchkey=%E7%83%AD%E7%82%B9&pageidx=1",
         "apps-search",
         {"fuzz_app_recommend"}},
        {StandinRole::Order, "getlist", "orders", {"fuzz_commerce_records"}},
        {StandinRole::Order, "recharge/getlist", "recharges", {"fuzz_commerce_records"}},
        {StandinRole::Account, "app/wifi/login", "login", {"fuzz_login_reply", "fuzz_profile_record"}},
        {StandinRole::Community, "getPostList?order=1&pageidx=1&lastid=0", "newest-1", {"fuzz_post_page"}},
        {StandinRole::Community, "getPostList?order=1&pageidx=2&lastid=0", "newest-2", {"fuzz_post_page"}},
        {StandinRole::Community, "getPostList?order=2&pageidx=1&lastid=0", "hottest-1", {"fuzz_post_page"}},
        {StandinRole::Community,
         "getPrivatePostList?userid=me&currentid=me&pageidx=1",
         "posts-1",
         {"fuzz_posts_record"}},
        {StandinRole::Community,
         "getCommentList?only_new=0&pagesize=10000",
         "new-comments",
         {"fuzz_posts_record"}},
        {StandinRole::Api, "getHelpList", "help", {"fuzz_help_list"}},
        {StandinRole::Community,
         "getPrivatePostList?userid=me&currentid=me&pageidx=1&operate=collection",
         "favourites-1",
         {"fuzz_favourites"}},
        {StandinRole::Community, "feedback", "feedback", {"fuzz_feedback_reply"}},
        {StandinRole::Community, "getTopicList?order=1&pageidx=1", "topics-1", {"fuzz_topic_records"}},
        {StandinRole::Community, "getTopicList?order=3&pageidx=1", "followed-topics", {"fuzz_topic_records"}},
        {StandinRole::Community,
         "getTopicJoins?topic_id=301&pageidx=1",
         "topic-joins",
         {"fuzz_topic_records"}},
        {StandinRole::Community,
         "getTopicsAndPosts?topic_id=301&lastid=0",
         "topic-posts",
         {"fuzz_post_page"}},
        {StandinRole::Account, "app/wifi/user/getfollowlist", "following", {"fuzz_people_lists"}},
        {StandinRole::Account, "app/wifi/user/getfanslist", "fans", {"fuzz_people_lists"}},
        {StandinRole::Account, "app/wifi/user/getnearby?sex=0", "nearby", {"fuzz_people_lists"}},
        {StandinRole::Account, "app/wifi/user/getdefriendlist", "blocked", {"fuzz_people_lists"}},
        {StandinRole::Account,
         "app/wifi/user/getpushmsglist?timestamp=0&num=10",
         "official",
         {"fuzz_official_messages"}},
    };
    return list;
}

// Saves one seed as folder/target/name and tells whether it is completely on disk. An existing
// file of that name is replaced.
bool write(const QString& folder, const QString& target, const QString& name, const QByteArray& bytes)
{
    // mkpath creates the missing parents as well and succeeds when the folder is already there, so
    // a second run into the same folder works.
    if (!QDir().mkpath(folder + '/' + target))
        return false;
    // QSaveFile writes to a temporary file and renames it in commit(), so a failed or short write
    // leaves no half seed under the final name. Without the commit nothing would appear there.
    QSaveFile file(folder + '/' + target + '/' + name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Waits for one request to end and returns its body. The HTTP status and the network error are not
// looked at; main takes an empty body as no answer.
QByteArray fetch(QNetworkAccessManager& network, const QUrl& url)
{
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    QEventLoop loop;
    // The reply reports its end through the event loop, so connecting after get() and before
    // exec() cannot miss the signal.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    // Must come after readAll(). The deletion itself waits until an event loop runs again, which
    // is the next fetch.
    reply->deleteLater();
    return body;
}

// A message's ext as the app writes it (the nine keys), here a follow notice.
QJsonObject chatExt()
{
    // Used in three seeds: on the text stanza, as the "follow" record, and, with CHAT_FOLLOW_TYPE
    // set to 0 and a text added, as the "message" record.
    return QJsonObject{{CHAT_FROM_NICKNAME, "小明"},
                       {CHAT_TO_NICKNAME, "小红"},
                       {CHAT_FROM_AVATAR, "http://127.0.0.1:18081/avatar/u1.jpg"},
                       {CHAT_TO_AVATAR, ""},
                       {CHAT_FOLLOW_STATUS, 1},
                       {CHAT_FOLLOW_TYPE, 1},
                       {CHAT_FROM_UUID, "u1"},
                       {CHAT_TO_UUID, "u2"},
                       {CHAT_DEFRIEND_STATUS, 0}};
}

// Chat stanzas as another copy of the app sends them, with the sender the server stamps,
// and the other stanzas the client reads.
bool writeStanzas(const QString& folder)
{
    using namespace kit;
    // The host is the attachment host of the reading context in fuzz_xmpp_stanza, which checks the
    // remote path of every attachment message against it. Changing it on one side alone would take
    // these seeds away from that path.
    const QString upload = QStringLiteral("http://127.0.0.1:5280/upload/");
    // The factory calls below give no remote path or file length, so this sets both on the body
    // passed in and returns it: the name "a.jpg" gives upload + "a.jpg" with 20480 bytes.
    auto attached = [&upload](MessageBodyPtr body, const QString& name) {
        body->setRemotePath(upload + name);
        body->setFileLength(20480);
        return body;
    };
    // The one body with a thumbnail. Its remote thumbnail path is what makes checkSameBody in
    // fuzz_xmpp_stanza compare the thumbnail's length (2048) and size (120 by 90) too.
    MessageBodyPtr image =
        attached(MessageBody::image(QString(), QSizeF(640, 480), QSizeF(120, 90)), "a.jpg");
    image->setThumbnailRemotePath(upload + "a-thumb.jpg");
    image->setThumbnailFileLength(2048);
    // Each key serves three times: as the file name in fuzz_stored_bodies and in fuzz_xmpp_stanza,
    // and as the end of the message id, so "text" gives "msg-text".
    const QList<QPair<QString, MessageBodyPtr>> bodies = {
        {"text", MessageBody::text(QStringLiteral("你好[):]，明天见"))},
        {"image", image},
        {"voice", attached(MessageBody::voice({QString(), QStringLiteral("语音"), 7}), "v.amr")},
        {"video", attached(MessageBody::video(QString(), QStringLiteral("视频"), 12), "v.mp4")},
        {"location", MessageBody::location(31.2304, 121.4737, QStringLiteral("上海市黄浦区"))},
        {"file", attached(MessageBody::file(QString(), QStringLiteral("说明.pdf")), "f.pdf")},
        {"command", MessageBody::command(QStringLiteral("typing"))},
    };
    // The sender has to be someone other than the reader "me", which the target demands of each
    // chat message. A name outside ASCII also puts the mapping between user names and addresses to
    // work.
    const QString from = XmppAddress::bareJid(QStringLiteral("小明"), "localhost") + "/kthotspot";
    // The same user and domain as in the target's reading context, so the messages are addressed
    // to the reader.
    const QString me = XmppAddress::bareJid(QStringLiteral("me"), "localhost");
    // The app writes its stanzas without a sender, because the server adds it. This does the
    // server's part: parse, append the "from" attribute, write out again.
    auto stamped = [&from](const QString& xml) {
        std::optional<XmlElement> stanza = XmlElement::parse(xml);
        if (!stanza)
            return QByteArray();
        // Appended without looking for an existing one, so a text passed in must have no "from" on
        // its outermost element; two attributes of one name are not well-formed XML. The one in
        // the "offline" seed sits on the inner delay element.
        stanza->attributes.append({QStringLiteral("from"), from});
        return stanza->toXml().toUtf8();
    };
    // Joined with &= and not &&, so the writes after a failed one still take place and the result
    // tells whether all succeeded.
    bool ok = true;
    // The store's column holds a list of bodies; each seed is a list of one.
    for (const auto& [name, body] : bodies)
        ok &= write(folder, "fuzz_stored_bodies", name, encodeStoredBodies({body}));
    for (const auto& [name, body] : bodies) {
        const MessagePtr message = Message::withId(QStringLiteral("msg-") + name, me, {body});
        // The text message alone carries an ext, so the other seeds cover messages without one.
        if (name == u"text")
            message->setExt(chatExt());
        ok &= write(folder, "fuzz_xmpp_stanza", name, stamped(XmppStanza::message(*message, me)));
    }
    // Names "msg-text", the id of the text message written above, as a receipt names the message
    // it confirms.
    ok &= write(folder, "fuzz_xmpp_stanza", "displayed", stamped(XmppStanza::displayed("msg-text", me)));
    ok &= write(folder, "fuzz_xmpp_stanza", "ping", stamped(XmppStanza::ping("ping-1", "localhost")));
    // Written by hand, as XmppStanza would not give it: a plain body with nothing of this app's
    // own around it.
    ok &= write(folder, "fuzz_xmpp_stanza", "other-client",
                stamped(QStringLiteral(
                    "<message xmlns='jabber:client' type='chat' id='x1'><body>hi</body></message>")));
    // The delay element is how XMPP marks a stanza delivered later than it was sent, with the
    // original time in UTC.
    ok &= write(folder, "fuzz_xmpp_stanza", "offline",
                stamped(QStringLiteral(
                    "<message xmlns='jabber:client' type='chat' id='x2'><body>hi</body>"
                    "<delay xmlns='urn:xmpp:delay' from='localhost' stamp='2026-12-15T06:00:00.000Z'/>"
                    "</message>")));
    // Results of the user's own archive query as the server sends them (and one from
    // another address), and the answer that ends a page.
    const QByteArray archivedText = stamped(XmppStanza::message(
        *Message::withId(QStringLiteral("msg-archived"), me, {MessageBody::text(QStringLiteral("归档"))}),
        me));
    // Wraps the archived text in a result. The argument is the whole attribute with its leading
    // space, or empty for a wrapper without a sender. The inner message keeps the sender stamped
    // on it, so the two addresses are independent.
    const auto archived = [&archivedText](const QByteArray& from) {
        return "<message xmlns='jabber:client'" + from +
               " to='me@localhost/kthotspot'><result xmlns='urn:xmpp:mam:2' queryid='q1' id='A1'>"
               "<forwarded xmlns='urn:xmpp:forward:0'>"
               "<delay xmlns='urn:xmpp:delay' stamp='2026-12-15T06:00:00.000Z'/>" +
               archivedText + "</forwarded></result></message>";
    };
    // The wrapper comes from the user's own bare address, where the user's archive lives.
    ok &= write(folder, "fuzz_xmpp_stanza", "archived", archived(" from='me@localhost'"));
    // No "from" at all: in XMPP, a client takes such a stanza as coming from its own account on
    // the server.
    ok &= write(folder, "fuzz_xmpp_stanza", "archived-unaddressed", archived({}));
    // Here the wrapper's sender is the peer. The target requires fromServer() to hold for the
    // wrapper's address of whatever is read as Archived, so this seed starts right at that rule.
    ok &= write(folder, "fuzz_xmpp_stanza", "archived-forged", archived(" from='" + from.toUtf8() + "'"));
    // The fin element ends an archive query: complete='true' says that no further page follows,
    // and first and last are the archive ids at the ends of this page.
    ok &=
        write(folder, "fuzz_xmpp_stanza", "archive-page",
              QByteArrayLiteral("<iq xmlns='jabber:client' type='result' id='q2' from='me@localhost'>"
                                "<fin xmlns='urn:xmpp:mam:2' complete='true'>"
                                "<set xmlns='http://jabber.org/protocol/rsm'><first>A1</first><last>A2</last>"
                                "</set></fin></iq>"));
    // An error answer keeps the id of the stanza it refuses, here that of the text message. It has
    // no "from", so the reader must report an empty sender, not a made-up one.
    ok &= write(folder, "fuzz_xmpp_stanza", "refused",
                QByteArrayLiteral(
                    "<message xmlns='jabber:client' type='error' id='msg-text'><error type='modify'>"
                    "<policy-violation xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></message>"));
    // Deep nesting, within what a stanza may hold and far past it, closed and not.
    auto nested = [](int levels, bool closed) {
        // The message is level 1 and the repeated elements start at level 2, so nested(10, true)
        // is 11 deep, within the 12 that fuzz_xmpp_stanza allows a parsed stanza, while 4000
        // levels go far beyond.
        QByteArray deep = QByteArray("<a>").repeated(levels);
        // The open form leaves the message itself unclosed too. The text is then not well formed,
        // and the target's depth guard check ends after comparing the split inputs.
        if (closed)
            deep += QByteArray("</a>").repeated(levels);
        return "<message xmlns='jabber:client' type='chat' id='deep'><body>x</body>" + deep +
               (closed ? QByteArray("</message>") : QByteArray());
    };
    // Written as they stand, without stamped(), since they set their own sender or are no single
    // stanza. "slot-answer" and "forged-answer" share the id u1, so only the sender tells them
    // apart. In "stream" the element f is level 5 (stream, message, d, e, f), one more than the
    // bound of 4 in the target's guard check, while the tags in the comment and the CDATA section
    // must not count.
    const QList<QPair<const char*, QByteArray>> serverStanzas = {
        // Answers to our requests, from the server and from elsewhere.
        {"ping-answer", "<iq xmlns='jabber:client' type='result' id='p1' from='localhost' "
                        "to='me@localhost/kthotspot'/>"},
        {"slot-answer", "<iq xmlns='jabber:client' type='result' id='u1' from='upload.localhost' "
                        "to='me@localhost/kthotspot'><slot xmlns='urn:xmpp:http:upload:0'>"
                        "<put url='http://127.0.0.1:5280/upload/a.jpg'/>"
                        "<get url='http://127.0.0.1:5280/upload/a.jpg'/></slot></iq>"},
        {"forged-answer", "<iq xmlns='jabber:client' type='result' id='u1' from='other@localhost/kthotspot'>"
                          "<slot xmlns='urn:xmpp:http:upload:0'><put url='http://evil.example/a'/></slot></iq>"},
        {"iq-error", "<iq xmlns='jabber:client' type='error' id='u2' from='upload.localhost'>"
                     "<error type='modify'><not-acceptable xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>"
                     "</error></iq>"},
        {"deep-10", nested(10, true)},
        {"deep-4000", nested(4000, true)},
        {"deep-open", nested(8000, false)},
        // A stream's start as a server sends it, with what hides tags from a depth count.
        {"stream", "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                   "xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>"
                   "<!-- a comment <a> --><message a='x>y' b=\"/\"><![CDATA[<b><c>]]>"
                   "<c/><d><e><f>x</f></e></d></message></stream:stream>"},
    };
    for (const auto& [name, xml] : serverStanzas)
        ok &= write(folder, "fuzz_xmpp_stanza", name, xml);
    // The put address takes the upload and the get address serves the file later. They differ
    // here, while "slot-answer" has the same one twice.
    ok &=
        write(folder, "fuzz_xmpp_stanza", "slot",
              QByteArrayLiteral("<iq xmlns='jabber:client' type='result' id='u0123' from='upload.localhost'>"
                                "<slot xmlns='urn:xmpp:http:upload:0'><put url='http://127.0.0.1:5280/p'/>"
                                "<get url='http://127.0.0.1:5280/g'/></slot></iq>"));
    // Not a stanza but a bare local part, for the target's check that a name read from an address
    // writes that same address again.
    ok &= write(folder, "fuzz_xmpp_stanza", "address",
                XmppAddress::localPart(QStringLiteral("Alice张")).toUtf8());

    // What servers say of stream management: a first byte (bit 0: the stream asks to take
    // up "sm-1"; bits 1-3: the elements read before a session is bound), then the elements.
    const QByteArray features =
        "<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>"
        "<sm xmlns='urn:xmpp:sm:3'/></stream:features>";
    // A reason for the refusal. The target expects a refused request to reach libstrophe only with
    // such an element inside, which "failed-no-cause" leaves out.
    const QByteArray cause = "<item-not-found xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>";
    // Byte 2 is binary 010: the stream does not ask, and (2 >> 1) & 7 = 1 binds the session after
    // the features. Byte 5 is binary 101: it asks, and (5 >> 1) & 7 = 2 binds after the features
    // and the answer. The count 0000000007 is valid despite its zeros; 4294967296 is one more than
    // 32 bits hold.
    const QList<QPair<const char*, QByteArray>> answers = {
        {"enabled", '\x02' + features + "<enabled xmlns='urn:xmpp:sm:3' id='sm-1' resume='true'/>"},
        {"enable-failed", '\x02' + features + "<failed xmlns='urn:xmpp:sm:3'>" + cause + "</failed>"},
        {"resumed", '\x05' + features + "<resumed xmlns='urn:xmpp:sm:3' previd='sm-1' h='0000000007'/>"},
        {"resume-failed", '\x05' + features + "<failed xmlns='urn:xmpp:sm:3'>" + cause +
                              "</failed><enabled xmlns='urn:xmpp:sm:3' id='sm-2' resume='true'/>"},
        {"resumed-other", '\x05' + features + "<resumed xmlns='urn:xmpp:sm:3' previd='sm-0' h='1'/>"},
        {"resumed-no-count",
         '\x05' + features + "<resumed xmlns='urn:xmpp:sm:3' previd='sm-1' h='4294967296'/>"},
        {"failed-no-cause", '\x05' + features + "<failed xmlns='urn:xmpp:sm:3'/>"},
    };
    for (const auto& [name, bytes] : answers)
        ok &= write(folder, "fuzz_stream_management", QString::fromLatin1(name), bytes);

    // The ext as the chat reads it, and an application as the store keeps it.
    const QJsonObject ext = chatExt();
    ok &= write(folder, "fuzz_chat_records", "follow", QJsonDocument(ext).toJson(QJsonDocument::Compact));
    // A copy, so the changes below leave ext as it is. Inserting CHAT_FOLLOW_TYPE replaces the
    // value already there, while "text" is a new key.
    QJsonObject message = ext;
    message.insert(CHAT_FOLLOW_TYPE, 0);
    message.insert("text", QStringLiteral("你好"));
    ok &=
        write(folder, "fuzz_chat_records", "message", QJsonDocument(message).toJson(QJsonDocument::Compact));
    ApplyEntity apply;
    apply.applicantUsername = "u1";
    apply.applicantNick = QStringLiteral("小明");
    apply.reason = QStringLiteral("加个好友");
    apply.receiverUsername = "me";
    apply.style = 1;
    apply.groupId = "g1";
    ok &= write(folder, "fuzz_chat_records", "application",
                QJsonDocument(apply.encodeWithCoder()).toJson(QJsonDocument::Compact));
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to exist before the servers and the network manager, which need it for their events.
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);

    // The stand-ins on free ports, plain HTTP: the seeds are the bodies, not the transport.
    std::map<StandinRole, std::unique_ptr<kt::test::StandinServer>> servers;
    // Base address by role, filled once a server listens. Looking up a role without a server would
    // add an empty text, and the request would then have no host.
    std::map<StandinRole, QString> bases;
    for (const auto& info : kt::test::standinServerInfos()) {
        // Held by a pointer that moves into the map below, so the server lives until main ends; a
        // local object would be gone after this turn of the loop.
        auto server = std::make_unique<kt::test::StandinServer>();
        // Installed before listen(), so that no request can reach a server without its answers.
        standin::installFixtures(info.role, *server);
        if (!server->listen()) {
            std::fprintf(stderr, "fuzz_seeds: the %s stand-in cannot listen\n", info.name);
            return 1;
        }
        // Read after listen(), because the free port is not known earlier.
        bases[info.role] = server->url(QString::fromLatin1(info.basePath)).toString();
        servers[info.role] = std::move(server);
    }

    // Declared after the servers and therefore destroyed before them.
    QNetworkAccessManager network;
    int written = 0;
    bool ok = true;
    for (const Call& call : calls()) {
        // Base and path are joined as plain text with no slash added, so the base path must end
        // where the call's path begins.
        const QByteArray body = fetch(network, QUrl(bases[call.role] + QString::fromLatin1(call.path)));
        // A missing answer is reported and the loop goes on, so one run names all the calls that
        // fail; the exit status still becomes 1.
        if (body.isEmpty()) {
            std::fprintf(stderr, "fuzz_seeds: no answer to %s\n", call.path);
            ok = false;
            continue;
        }
        // The body is saved unchanged for each target: "mac" goes to fuzz_authorisation_reply,
        // fuzz_reply and fuzz_status_texts.
        for (const QString& target : call.targets + kEveryReply)
            ok &= write(folder, target, QString::fromLatin1(call.name), body);
        ++written;
        // Each post of a page, and its pinned post, on its own.
        const QJsonValue payload = kit::parseReply(body)[QStringLiteral("objlist")];
        // Starts again at 0 for each answer and counts the objects only, so the first two posts of
        // "newest-1" become "newest-1-0" and "newest-1-1".
        int index = 0;
        // The + appends the pinned post as one more element. An answer without these keys gives an
        // empty array and a value that is no object, which the test below skips, so the loop can
        // run for every call.
        for (const QJsonValue& post :
             payload[QStringLiteral("lists")].toArray() + payload[QStringLiteral("superdata")])
            if (post.isObject())
                ok &= write(folder, "fuzz_post_record", QStringLiteral("%1-%2").arg(call.name).arg(index++),
                            kit::toJson(post));
    }

    // Chat texts: the panel's emoji, as shown and as sent, among other text.
    const QString emoji = Emoji::allEmoji().join(QString());
    // The same emoji in the form they are sent in, so the "emoji" and "codes" seeds hold the two
    // sides of the conversion.
    const QString codes = ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(emoji);
    ok &= write(folder, "fuzz_emoji", "emoji", emoji.toUtf8());
    ok &= write(folder, "fuzz_emoji", "codes", codes.toUtf8());
    // left() counts UTF-16 units and not whole emoji or codes, so a cut may fall inside one. Both
    // arguments go into a single arg() call, which keeps a "%2" inside the first from being
    // replaced.
    ok &= write(folder, "fuzz_emoji", "mixed",
                QStringLiteral("你好%1，明天见%2").arg(codes.left(8), emoji.left(4)).toUtf8());
    // Message stamps in seconds and in milliseconds.
    for (const char* stamp : {"1700000000", "1699990000000", "0", "-86400"})
        ok &= write(folder, "fuzz_chat_dates", QString::fromLatin1(stamp), stamp);

    // A profile edit's answers: saved, saved as text, a taken nickname, a lapsed session.
    const std::pair<const char*, const char*> edits[] = {
        {"saved", "{\"Result\":0}"},
        {"saved-text", "{\"Result\":\"0\"}"},
        {"nickname-taken", "{\"Result\":-21,\"msg\":\"\u6635\u79f0\u88ab\u4f7f\u7528\"}"},
        {"expired", "{\"Result\":-2,\"msg\":\"\u767b\u5f55\u8fc7\u671f\"}"}};
    // "saved" and "saved-text" differ only in the status being the number 0 or the text "0", which
    // KTReply's two readings treat differently.
    for (const auto& [name, answer] : edits)
        ok &= write(folder, "fuzz_field_editor_answer", QString::fromLatin1(name), answer);

    ok &= writeStanzas(folder);
    // No stand-in serves a profile yet: one of each kind, as the account server writes them.
    ok &= write(folder, "fuzz_profile_record", "own",
                QJsonDocument(QJsonObject{{"Result", 0},
                                          {"username", "13800000000"},
                                          {"nickname", "小明"},
                                          {"hometown", "340"},
                                          {"location", "3155"},
                                          {"integrities", 80},
                                          {"avatars", QJsonArray{"a", "b"}},
                                          {"interests", QJsonArray{"旅行"}}})
                    .toJson(QJsonDocument::Compact));
    // Has no "avatars", so the target expects an empty main photo here, while "own" has two and
    // expects the first, "a". The month and day are a real date, from which the target asks for a
    // sign.
    ok &= write(
        folder, "fuzz_profile_record", "other",
        QJsonDocument(QJsonObject{{"uuid", "u1"},
                                  {"region", "海淀"},
                                  {"follow_status", 3},
                                  {"position", QJsonObject{{"distance", "1.2千米"}, {"addtime", 1699999000}}},
                                  {"postinfo", QJsonObject{{"total", 12}, {"imglist", QJsonArray{"p1"}}}},
                                  {"punish", QJsonObject{{"type", 1}}},
                                  {"month", 12},
                                  {"day", 22}})
            .toJson(QJsonDocument::Compact));

    // Counts the answers fetched, not the files, and is printed even when a write failed; the exit
    // status tells that.
    std::printf("fuzz_seeds: %d answers of the stand-ins in %s\n", written, qPrintable(folder));
    return ok ? 0 : 1;
}
