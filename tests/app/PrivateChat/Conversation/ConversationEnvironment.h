#pragma once

#include "support/AppFixture.h"
#include "support/StandinServer.h"

#include "PrivateChat/SubClass/ChatView/ChatViewController.h"
#include "kit/core/Clock.h"
#include "kit/messaging/InProcessChatManager.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"

#include <QJsonObject>
#include <QPointer>
#include <memory>

namespace kt::test {

// A tap on a listed row, as the row's cell or bubble tells it.
enum class RowTap { Link, Voice, Image, Video, Location, Avatar, Bubble, Resend };
// Emits the tap from the cell the table shows for the row that lists `model`, so it
// travels the way a user's does; false when the row has no cell of that kind on screen.
bool tapRow(ChatViewController* screen, const MessageModelPtr& model, RowTap tap, const QUrl& url = QUrl());

// A fresh app around one conversation: the app fixture, a virtual clock, the account
// stand-in (its chat-user lookup answering "allowed" unless a test says otherwise), the
// in-process messaging library logged in as "me_im", a signed-in session ("me", nickname
// "我") and a window whose first tab is a navigation stack with a root screen under the
// conversation.
class ConversationEnvironment {
public:
    static constexpr double kNow = 1'700'000'000;  // 2023-11-15 06:13:20 in Shanghai
    static constexpr auto kOwn = "me_im";
    static constexpr auto kPeer = "peer_im";
    static constexpr auto kPeerUUID = "peer";

    // With a data folder, the library keeps the user's messages in a file there, as the app
    // does, so a second environment on the same folder is the app's next start.
    explicit ConversationEnvironment(const QString& dataFolder = QString());
    ~ConversationEnvironment();

    kit::InProcessChatManager& chat();
    // A message of the peer's (or one's own) stored in the conversation, at `atSeconds`.
    kit::MessagePtr store(const QString& text, double atSeconds, bool own = false,
                          const QString& peer = QString::fromLatin1(kPeer));
    kit::MessagePtr storeBody(const kit::MessageBodyPtr& body, double atSeconds, bool own = false);
    // Opens the conversation with the peer as the conversation list does (with a
    // delegate unless `withDelegate` is false) and waits for its first page.
    ChatViewController* open(bool withDelegate = true, const QString& uuid = QString::fromLatin1(kPeerUUID),
                             const QString& chatter = QString::fromLatin1(kPeer));
    // Runs what the screen queued and what the library answers, until nothing is left.
    void settle();
    // Sends each text from the open screen's composer, one after another, and gives the
    // ids the library sent them with.
    QStringList sendTexts(ChatViewController* screen, const QStringList& texts);
    // Waits until `count` chat-user lookups came in and their answers were handled.
    void waitForLookup(int count = 1);
    void answerLookup(const QJsonObject& reply);

    QStringList toasts() const;
    QStringList notices() const;
    QStringList hints() const;

    AppFixture app;
    kit::VirtualClock clock{kNow};
    StandinServer api;
    StandinServer account;
    std::unique_ptr<kit::Window> window;
    QPointer<kit::NavigationController> nav;
    QPointer<ChatViewController> screen;

    // Answers for the peer as the conversation list does.
    class Delegate : public ChatViewControllerDelegate {
    public:
        QString avatarWithChatter(const QString&) override { return QString(); }
        QString nickNameWithChatter(const QString&) override { return QStringLiteral("小明"); }
        int followStatusWithChatter(const QString&) override { return 3; }
    } delegate;
};

}  // namespace kt::test
Q_DECLARE_METATYPE(kt::test::RowTap)
