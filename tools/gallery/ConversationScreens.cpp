// The conversation screen over the in-process messaging library and the account stand-in:
// a history with time rows, both sides, every kind, a relation notice, a failed and a read
// message; the emoji and more panels; the recording overlay; the long-press menu on a text;
// the official account's read-only chat; the punishment notice; the refusal toast.
#include "Pages.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTChatMessgeExt.h"
#include "Common/KTNavigationController.h"
#include "Common/KTUserAccountInterface.h"
#include "PrivateChat/SubClass/ChatView/ChatViewController.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatBaseBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/EMChatViewCell.h"
#include "kit/core/Clock.h"
#include "kit/core/Settings.h"
#include "kit/media/AudioRecorder.h"
#include "kit/messaging/InProcessChatManager.h"
#include "kit/messaging/Messaging.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/Button.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/StandinCertificates.h"
#include "support/StandinServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>

namespace gallery {

namespace {

// The signed-in user and the other party; stored messages run from one to the other.
const QString kConversationOwner = QStringLiteral("demo_me");
const QString kPeer = QStringLiteral("demo_peer");

// Looked up on each call, because the messaging library is reset between pages. The cast is
// unchecked and needs the in-process manager to be the one in use.
kit::InProcessChatManager& chat()
{
    return *static_cast<kit::InProcessChatManager*>(kit::Messaging::sharedInstance().chatManager());
}

// Puts one message straight into the database, without sending anything. An own message is created
// towards the peer and given its sender and extension afterwards; an incoming one gets them from
// the factory call. `at` is in seconds.
void store(const kit::MessageBodyPtr& body, double at, bool own, const std::optional<QJsonObject>& ext = {},
           kit::MessageDeliveryState state = kit::MessageDeliveryState::Delivered, bool acked = false)
{
    kit::MessagePtr m;
    if (own) {
        m = kit::Message::create(kPeer, {body});
        m->setFrom(kConversationOwner);
        if (ext)
            m->setExt(*ext);
    } else {
        m = kit::InProcessChatManager::incoming(kPeer, kConversationOwner, body, ext);
        // Incoming history counts as read, so it does not show up as new messages.
        m->setIsRead(true);
    }
    // Messages keep milliseconds: 1000.5 seconds is stored as 1000500.
    m->setTimestamp(qint64(at * 1000));
    // State, time and acknowledgement are set before the insert, so the stored record has them.
    m->setDeliveryState(state);
    m->setIsReadAcked(acked);
    chat().insertMessageToDB(m, false);
}

// Writes the history from oldest to newest, dated back from `now`: three days, one day, an hour,
// ten minutes and two minutes. Some messages follow closely, such as the reply 30 seconds after
// the first or the voice message 10 seconds after the location, and the rest are far apart.
void seedHistory(double now)
{
    store(kit::MessageBody::text("你好，在吗？"), now - 3 * 86400, false);
    store(kit::MessageBody::text("在的[:D]，刚到咖啡馆"), now - 3 * 86400 + 30, true, {},
          kit::MessageDeliveryState::Delivered, true);
    // The text is empty on purpose: what this notice has to say lies in the extension, with its
    // follow type and the two nicknames.
    store(kit::MessageBody::text(""), now - 86400, false,
          QJsonObject{{CHAT_FOLLOW_TYPE, 1}, {CHAT_FROM_NICKNAME, "小明"}, {CHAT_TO_NICKNAME, "我"}});
    store(kit::MessageBody::location(31.2304, 121.4737, "上海市黄浦区人民广场"), now - 3600, false);
    store(kit::MessageBody::voice({QString(), "audio", 4}), now - 3590, false);
    store(kit::MessageBody::text("这里的网速很快，看 https://example.com"), now - 600, true, {},
          kit::MessageDeliveryState::Delivered, true);
    store(kit::MessageBody::text("这一条没发出去"), now - 120, true, {}, kit::MessageDeliveryState::Failed);
}

// Waits for the account stand-in's answer, which comes over loopback TLS in real time.
using ChatAfter = std::function<void(ChatViewController* screen, kit::VirtualClock& clock)>;

// Signs in, fills the history, starts the account server and opens the chat with the peer.
// `lookup` is the answer the server gives about the peer, `uuid` tells the screen who the peer is,
// and `after` can act on the loaded screen just before it is pictured.
QImage conversation(kit::VirtualClock& clock, const QJsonObject& lookup, const QString& uuid,
                    const ChatAfter& after)
{
    kt::test::AppFixture fixture;
    KTAccessNetInfo::resetShared();
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets();
    settle(clock, 2);
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    session.setAccess_token(QStringLiteral("demo-token-0123456789"));
    session.setUuid(QStringLiteral("2015120100000000000001"));
    session.setImcloudid(kConversationOwner);
    session.setNickname(QStringLiteral("我"));
    kit::Messaging::sharedInstance().reset();
    chat().addAccount(kConversationOwner, "pw");
    // Login finishes through the event loop, so two rounds run before the history is written for
    // this account.
    chat().asyncLogin(kConversationOwner, "pw", {});
    settle(clock, 2);
    // Dated by the kit's own clock, so the messages keep their ages relative to it.
    seedHistory(kit::Clock::now());

    const auto& certificates = kt::test::TestCertificates::shared();
    // The server's certificate is issued by a test authority, so that authority is added to the
    // client before any request; without it the TLS handshake would fail.
    kit::HttpClient::setExtraCaCertificates(certificates.ca().toPem());
    kt::test::StandinServer account;
    if (!account.listenTls(certificates))
        return {};
    account.on("/app/wifi/user/getchatuserinfo", kt::test::Reply::json(lookup));
    kit::Settings::override("kKTAppPassportQuorin", account.url("/").toString());
    // Dropped after the address override, so the next use builds the interface with the local
    // address.
    KTShared<KTUserAccountInterface>::reset();

    QImage image;
    {
        kit::Window window;
        auto* screen = new ChatViewController(kPeer, qint64(0));
        // The extension, the uuid and the title are set before the screen goes into a window, so
        // they are in place when its view loads.
        screen->setMessageExt(KTChatMessgeExt().messageWithMessageExtNickname("小明", "", 3, 0, uuid, 0));
        screen->setChatterUUID(uuid);
        screen->setTitle(QStringLiteral("小明"));
        window.setRootViewController(new KTNavigationController(screen));
        window.makeKeyAndVisible();
        settle(clock, 4);
        // Finishes the work waiting in the message queue; the rounds after it let the results
        // reach the table.
        screen->list()->messageQueue()->flush();
        settle(clock, 4);
        waitForAnswers(clock);
        // Scrolled without animation once rows and answers are in, so the newest messages have
        // cells when `after` looks for them.
        screen->list()->scrollViewToBottom(false);
        // An empty function tests false, so pages that pass {} are pictured as loaded.
        if (after)
            after(screen, clock);
        image = grab(window, clock, 0.5);
    }
    // The window and screen are gone by now, so the shared objects they used can be reset for the
    // next page.
    kit::Messaging::sharedInstance().reset();
    KTShared<KTUserAccountInterface>::reset();
    KTAccessNetInfo::resetShared();
    return image;
}

// The long-press menu over the newest text that is on screen.
void menuOnLastText(ChatViewController* screen, kit::VirtualClock& clock)
{
    const ChatRows& rows = screen->list()->dataSource();
    // Walks back from the newest row. The row number in the data source is also the row in the
    // table's only section used here, 0.
    for (int row = int(rows.size()) - 1; row >= 0; --row) {
        const ChatRow& entry = rows.at(row);
        // The time test comes first, so the model of a time row is never read.
        if (entry.isTime() || entry.model->type != qint64(kit::MessageBodyType::Text))
            continue;
        auto* cell = qobject_cast<EMChatViewCell*>(screen->tableView()->cellForRowAtIndexPath({0, row}));
        // The table gives no cell for a row that is not on screen, so the search goes on to an
        // older one. If no text is visible, no menu opens.
        if (!cell)
            continue;
        screen->list()->showMenuViewController(cell->bubbleView(), row, entry.model->type);
        settle(clock, 2);
        return;
    }
}

// The lookup answer for an ordinary chat. The punished page changes chat_status to -2 and adds a
// notice; the refused page changes isdefriend to 1.
const QJsonObject kAllowed{{"Result", 0}, {"msg", ""}, {"isdefriend", 0}, {"chat_status", 1}};
const QString kPeerUUID = QStringLiteral("2015120100000000000002");

const PageRegistrar conversationScreens([] {
    return QList<Page>{
        {QStringLiteral("chat-conversation"),
         [](kit::VirtualClock& clock) { return conversation(clock, kAllowed, kPeerUUID, {}); }},
        {QStringLiteral("chat-conversation-emoji"),
         [](kit::VirtualClock& clock) {
             return conversation(clock, kAllowed, kPeerUUID,
                                 [](ChatViewController* screen, kit::VirtualClock&) {
                                     screen->chatToolBar()->buttonAction(screen->chatToolBar()->faceButton());
                                 });
         }},
        {QStringLiteral("chat-conversation-more"),
         [](kit::VirtualClock& clock) {
             return conversation(clock, kAllowed, kPeerUUID,
                                 [](ChatViewController* screen, kit::VirtualClock&) {
                                     screen->chatToolBar()->buttonAction(screen->chatToolBar()->moreButton());
                                 });
         }},
        {QStringLiteral("chat-conversation-recording"),
         [](kit::VirtualClock& clock) {
             return conversation(
                 clock, kAllowed, kPeerUUID, [](ChatViewController* screen, kit::VirtualClock& c) {
                     // Test input is set before the press, so the recorder starts without a
                     // microphone.
                     kit::AudioRecorder::setTestInput(kit::AudioRecorder::TestInput{});
                     DXMessageToolBar* bar = screen->chatToolBar();
                     bar->buttonAction(bar->styleChangeButton());
                     bar->recordButton()->sendActionsForControlEvents(kit::ControlEventTouchDown);
                     // With the half second in grab(), the recording has run 2.5 virtual seconds
                     // in the picture.
                     c.advance(2);
                 });
         }},
        {QStringLiteral("chat-conversation-menu"),
         [](kit::VirtualClock& clock) { return conversation(clock, kAllowed, kPeerUUID, menuOnLastText); }},
        {QStringLiteral("chat-conversation-official"),
         [](kit::VirtualClock& clock) {
             // Uses the ordinary lookup answer; the uuid alone makes this the official account's
             // chat.
             return conversation(clock, kAllowed, ChatViewController::officialAccountUUID(), {});
         }},
        {QStringLiteral("chat-conversation-punished"),
         [](kit::VirtualClock& clock) {
             // No action follows the loading: the notice comes from the lookup answer itself, with
             // its text under punish.msg.
             const QJsonObject punished{{"Result", 0},
                                        {"isdefriend", 0},
                                        {"chat_status", -2},
                                        {"punish", QJsonObject{{"msg", "你因发布不当言论被禁言至明天"}}}};
             return conversation(clock, punished, kPeerUUID, {});
         }},
        {QStringLiteral("chat-conversation-refused"),
         [](kit::VirtualClock& clock) {
             const QJsonObject blocked{{"Result", 0}, {"isdefriend", 1}, {"chat_status", 1}};
             return conversation(clock, blocked, kPeerUUID,
                                 [](ChatViewController* screen, kit::VirtualClock&) {
                                     // The refusal needs an attempt to send, so a text is
                                     // submitted once the lookup answer is in.
                                     screen->input()->didSendText(QStringLiteral("还在吗"));
                                 });
         }},
    };
});

}  // namespace

}  // namespace gallery
