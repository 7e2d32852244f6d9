#include "ConversationEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTChatMessgeExt.h"
#include "Common/KTNavigationController.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTUtility.h"
#include "Common/KTVlogSingleton.h"
#include "KTScreens.h"
#include "PrivateChat/SubClass/ChatView/KTChatOutbox.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatAudioBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatLocationBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatTextBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatVideoBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/EMChatViewCell.h"
#include "kit/core/Settings.h"
#include "kit/core/UserDefaults.h"
#include "kit/media/AudioPlayer.h"
#include "kit/media/AudioRecorder.h"
#include "kit/media/AudioSession.h"
#include "kit/messaging/Messaging.h"
#include "kit/net/HttpClient.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Application.h"
#include "kit/ui/HUD.h"
#include "kit/ui/Label.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Toast.h"
#include "support/ScreenTexts.h"
#include "support/StandinCertificates.h"

#include <QTest>

namespace kt::test {

namespace {

// Shared by answerLookup() and waitForLookup(), so the path that is answered is also the path
// whose requests are counted.
const QString kLookup = QStringLiteral("/app/wifi/user/getchatuserinfo");

}  // namespace

// The model leads to a row, the row to its cell, and the cell or its bubble emits the signal. A
// null model, an unlisted message or a row of another cell class ends in false with nothing
// emitted. `url` matters for RowTap::Link alone.
bool tapRow(ChatViewController* screen, const MessageModelPtr& model, RowTap tap, const QUrl& url)
{
    const auto row = model ? screen->list()->rowOfMessage(model->messageId()) : std::nullopt;
    auto* cell =
        row ? qobject_cast<EMChatViewCell*>(screen->tableView()->cellForRowAtIndexPath({0, *row})) : nullptr;
    if (!cell)
        return false;
    EMChatBaseBubbleView* bubble = cell->bubbleView();
    switch (tap) {
        case RowTap::Avatar:
            emit cell->avatarTapped(model);
            return true;
        case RowTap::Resend:
            // Passes the model the cell holds, while the other taps pass the caller's.
            emit cell->resendTapped(cell->messageModel());
            return true;
        case RowTap::Bubble:
            emit bubble->bubbleTapped(model);
            return true;
        case RowTap::Link:
            // The emit gives no result, so the cast is repeated for the return value: a bubble of
            // another kind casts to null, which becomes false. The typed cases below follow the
            // same pattern.
            if (auto* text = qobject_cast<EMChatTextBubbleView*>(bubble))
                emit text->linkTapped(url, model);
            return qobject_cast<EMChatTextBubbleView*>(bubble);
        case RowTap::Voice:
            if (auto* voice = qobject_cast<EMChatAudioBubbleView*>(bubble))
                emit voice->voiceTapped(model);
            return qobject_cast<EMChatAudioBubbleView*>(bubble);
        case RowTap::Image:
            if (auto* image = qobject_cast<EMChatImageBubbleView*>(bubble))
                emit image->imageTapped(model);
            return qobject_cast<EMChatImageBubbleView*>(bubble);
        case RowTap::Video:
            if (auto* video = qobject_cast<EMChatVideoBubbleView*>(bubble))
                emit video->videoTapped(model);
            return qobject_cast<EMChatVideoBubbleView*>(bubble);
        case RowTap::Location:
            if (auto* location = qobject_cast<EMChatLocationBubbleView*>(bubble))
                emit location->locationTapped(model);
            return qobject_cast<EMChatLocationBubbleView*>(bubble);
    }
    // Each enumerator returns from its own case, so this is reached for a value outside RowTap.
    return false;
}

// The order matters: servers before the settings that hold their addresses, resets before the
// session values, and login before the window. A failed QVERIFY or QTRY_VERIFY normally returns
// from this constructor alone, so the object still exists, with `window` and `nav` null if the
// failure came before they were made.
ConversationEnvironment::ConversationEnvironment(const QString& dataFolder)
{
    const auto& certificates = TestCertificates::shared();
    // The account server uses TLS with these test certificates, so the client gets their CA before
    // it makes a request.
    kit::HttpClient::setExtraCaCertificates(certificates.ca().toPem());
    QVERIFY(api.listen());
    QVERIFY2(account.listenTls(certificates), qPrintable(certificates.error()));
    api.setFallback([](const RecordedRequest&) { return Reply::json(QJsonObject{{"status", 200}}); });
    kit::Settings::override("kKTAppAPIMsQuorin", api.url("/kestrum/").toString());
    kit::Settings::override("kKTAppPassportQuorin", account.url("/").toString());
    answerLookup(QJsonObject{{"Result", 0}, {"msg", "成功"}, {"isdefriend", 0}, {"chat_status", 1}});
    KTShared<KTUserAccountInterface>::reset();
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
    kit::Messaging::sharedInstance().reset();
    bool loaded = false;
    // Loading finishes through a callback. Waiting for it keeps the loaded state from arriving
    // after the session values set below.
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets([&loaded] { loaded = true; });
    QTRY_VERIFY(loaded);
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    session.setUuid("me");
    session.setNickname("我");
    session.setAvatar("");
    session.setImcloudid(kOwn);
    session.setAccess_token("token-0123456789");
    session.setChan_id("45");
    // Has to follow reset() above and precede the login, so that the user logs in with the storage
    // already chosen. Without a folder neither setting is touched.
    if (!dataFolder.isEmpty()) {
        kit::Messaging::sharedInstance().setDataFolder(dataFolder);
        kit::Messaging::sharedInstance().setPersistentStores(true);
    }
    chat().addAccount(kOwn, "pw");
    bool loggedIn = false;
    chat().asyncLogin(kOwn, "pw",
                      [&loggedIn](const QJsonObject&, const kit::OptionalError&) { loggedIn = true; });
    QTRY_VERIFY(loggedIn);
    kit::Reachability::shared().setFake(true);
    // A 1 kHz tone as the microphone, silent playback, the voice services at rest.
    kit::AudioRecorder::setTestInput(kit::AudioRecorder::TestInput{});
    kit::AudioPlayer::setAudible(false);
    kit::AudioPlayer::reset();
    kit::AudioSession::sharedInstance().reset();
    // Recording and playback belong to a shared manager that outlives an environment, so an
    // earlier test's leftovers are stopped here as well as in the destructor.
    EMCDDeviceManager::sharedInstance().cancelCurrentRecording();
    EMCDDeviceManager::sharedInstance().stopPlaying();
    kit::Application::sharedApplication().setApplicationState(kit::Application::StateActive);
    KTRegisterScreens();
    window = std::make_unique<kit::Window>();
    window->makeKeyAndVisible();
    nav = new KTNavigationController(new kit::ViewController);
    auto* tabs = new kit::TabBarController;
    tabs->setViewControllers({nav, new kit::ViewController});
    window->setRootViewController(tabs);
    settle();
}

// The window goes first, while the services its screens use are still there. It can't be left to
// member destruction: `delegate` is declared last and would be destroyed before the window, with a
// screen possibly still pointing to it. The servers, clock and app fixture are declared earlier
// and outlive this body.
ConversationEnvironment::~ConversationEnvironment()
{
    window.reset();
    EMCDDeviceManager::sharedInstance().cancelCurrentRecording();
    EMCDDeviceManager::sharedInstance().stopPlaying();
    kit::AudioSession::sharedInstance().reset();
    kit::Reachability::shared().clearFake();
    kit::Messaging::sharedInstance().reset();
    KTShared<KTUserAccountInterface>::reset();
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
}

kit::InProcessChatManager& ConversationEnvironment::chat()
{
    // The cast is unchecked and relies on the library running with the in-process manager. The
    // manager is looked up on each call, so no pointer is kept across a reset().
    return *static_cast<kit::InProcessChatManager*>(kit::Messaging::sharedInstance().chatManager());
}

kit::MessagePtr ConversationEnvironment::storeBody(const kit::MessageBodyPtr& body, double atSeconds,
                                                   bool own)
{
    kit::MessagePtr message;
    if (own) {
        // create() is given the peer as the other party, so the sender has to be set separately.
        // The delivery state is set by hand because this message never goes through sending.
        message = kit::Message::create(kPeer, {body});
        message->setFrom(kOwn);
        message->setDeliveryState(kit::MessageDeliveryState::Delivered);
    } else {
        message = kit::InProcessChatManager::incoming(kPeer, kOwn, body);
    }
    // Seconds become whole milliseconds: kNow - 600 is 1,699,999,400 s and is stored as
    // 1,699,999,400,000. The time is set before the insert, so the message is written with it.
    message->setTimestamp(qint64(atSeconds * 1000));
    chat().insertMessageToDB(message, false);
    return message;
}

kit::MessagePtr ConversationEnvironment::store(const QString& text, double atSeconds, bool own,
                                               const QString& peer)
{
    // `own` counts for kPeer alone; a message stored for another peer is built as incoming
    // whatever the flag says.
    if (peer == QLatin1String(kPeer))
        return storeBody(kit::MessageBody::text(text), atSeconds, own);
    kit::MessagePtr message = kit::InProcessChatManager::incoming(peer, kOwn, kit::MessageBody::text(text));
    message->setTimestamp(qint64(atSeconds * 1000));
    chat().insertMessageToDB(message, false);
    return message;
}

ChatViewController* ConversationEnvironment::open(bool withDelegate, const QString& uuid,
                                                  const QString& chatter)
{
    auto* chatScreen = new ChatViewController(chatter, qint64(0));
    chatScreen->setMessageExt(
        KTChatMessgeExt().messageWithMessageExtNickname("小明", "http://a/peer.png", 3, 0, uuid, 0));
    chatScreen->setChatterUUID(uuid);
    // The screen gets a pointer to a member of this environment, so the environment must outlive
    // the screen's use of it.
    if (withDelegate)
        chatScreen->setDelelgate(&delegate);
    chatScreen->setTitle("小明");
    chatScreen->setHidesBottomBarWhenPushed(true);
    // Set before settle(), which flushes the queue of the screen found here. After a second open()
    // it is the newer screen's queue that gets flushed.
    screen = chatScreen;
    nav->pushViewController(chatScreen, false);
    settle();
    return chatScreen;
}

QStringList ConversationEnvironment::sendTexts(ChatViewController* screen, const QStringList& texts)
{
    QStringList sent;
    for (const QString& text : texts) {
        screen->outbox()->sendTextMessage(text);
        // Each text is settled before the next is sent, so the last sent message is the one just
        // typed and the ids line up with `texts`. settle() flushes the member `screen`, which this
        // parameter hides, so pass the screen opened last.
        settle();
        sent << chat().sentMessages().last()->messageId();
    }
    return sent;
}

void ConversationEnvironment::settle()
{
    // One step can queue work for another: a due timer may start queue work whose result arrives
    // through the event loop. Four rounds let such chains run out, and the closing advance(0)
    // takes up what the last round left due. Virtual time stands still, so a test that waits for a
    // delay must advance the clock itself.
    for (int i = 0; i < 4; ++i) {
        clock.advance(0);
        if (screen && screen->list()->messageQueue())
            screen->list()->messageQueue()->flush();
        QTest::qWait(0);
    }
    clock.advance(0);
}

void ConversationEnvironment::answerLookup(const QJsonObject& reply)
{
    account.on(kLookup, Reply::json(reply));
}

void ConversationEnvironment::waitForLookup(int count)
{
    // `count` is compared with all lookups recorded so far, not with new ones: after a first
    // lookup, waiting for the next takes 2. A recorded request doesn't mean its answer was
    // handled, hence the second wait, which keeps settling meanwhile.
    QTRY_VERIFY(account.requests(kLookup).size() >= count);
    QVERIFY(waitForAnswers([this] { settle(); }));
    settle();
}

QStringList ConversationEnvironment::toasts() const
{
    return toastTexts(window.get());
}

QStringList ConversationEnvironment::notices() const
{
    return noticeTexts(window.get());
}

QStringList ConversationEnvironment::hints() const
{
    return hintTexts(window.get());
}

}  // namespace kt::test
