/*
 * Checks how messages travel between the conversation screen and the chat library: sending,
 * delivery results, refusals, receiving, acknowledgements, attachments, groups and rooms. Tests
 * call the outbox, or let the in-process library deliver an event, then compare the library's logs
 * and store with the rows on screen. Row models are shared pointers that are replaced when a row
 * is rebuilt, so comparing pointers tells a rebuilt row from an untouched one. Results are applied
 * from a queue, so tests settle before looking, and advance the clock where acknowledgements are
 * gathered over an interval.
 */
#include "Common/KTChatMessgeExt.h"
#include "Common/KTUtility.h"
#include "ConversationEnvironment.h"
#include "PrivateChat/SubClass/ChatView/ChatSendHelper.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/EMChatViewCell.h"
#include "kit/core/NotificationCenter.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace kt::test;

namespace {

using Env = ConversationEnvironment;

// Addressed to the user; giving another sender makes a message that belongs to a different
// conversation.
kit::MessagePtr incomingText(const QString& text, const QString& from = QString::fromLatin1(Env::kPeer))
{
    return kit::InProcessChatManager::incoming(from, Env::kOwn, kit::MessageBody::text(text));
}

// Has no local file, only a size. A photo counts as read by its reader only once opened, which
// sets it apart from text in the acknowledgement tests.
kit::MessagePtr incomingPhoto()
{
    auto body = kit::MessageBody::image(QString(), QSizeF(40, 30));
    return kit::InProcessChatManager::incoming(Env::kPeer, Env::kOwn, body);
}

// Looks in the rows, not in the store: a message may be stored and still not be shown.
bool listed(ChatViewController* screen, const QString& id)
{
    return screen->list()->rowOfMessage(id).has_value();
}

}  // namespace

class TestChatViewMessages : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;

private slots:
    void init() { env = std::make_unique<Env>(); }
    void cleanup() { env.reset(); }

    void eachKindGoesToThePeerWithTheExt_data()
    {
        QTest::addColumn<int>("kind");
        // The numbers double as the body type values compared further down, so each case in the
        // switch has to send the kind with its own number.
        for (int kind = 1; kind <= 5; ++kind)
            QTest::addRow("kind %d", kind) << kind;
    }
    void eachKindGoesToThePeerWithTheExt()
    {
        QFETCH(int, kind);
        ChatViewController* screen = env->open();
        switch (kind) {
            case 1:
                screen->outbox()->sendTextMessage("你好");
                break;
            case 2:
                screen->outbox()->sendImageMessage(QImage(16, 16, QImage::Format_RGB32));
                break;
            case 3:
                screen->outbox()->sendVideoMessage({"/tmp/v.mp4", "video.mp4", 2});
                break;
            case 4:
                screen->outbox()->sendLocationLatitude(31.2, 121.5, "上海");
                // Goes to the outbox directly and not through the input bar, so the checks concern
                // the message as built and sent.
                break;
            case 5:
                screen->outbox()->sendAudioMessage({"/tmp/a.amr", "audio", 3});
                break;
        }
        env->settle();
        QCOMPARE(env->chat().sentMessages().size(), 1);
        const kit::MessagePtr sent = env->chat().sentMessages().first();
        QCOMPARE(sent->to(), QString::fromLatin1(Env::kPeer));
        QCOMPARE(sent->messageBodies().size(), 1);
        QCOMPARE(int(sent->firstBody()->messageBodyType()), kind);
        // A missing ext reads as an empty object here, so the next check is needed: without it,
        // two empty ones would pass as equal.
        QCOMPARE(sent->ext().value_or(QJsonObject()), screen->messageExt());
        QVERIFY(!screen->messageExt().isEmpty());
        QVERIFY(!sent->requireEncryption());
        QCOMPARE(sent->messageType(), kit::MessageType::Chat);
        // Only images carry this compression quality.
        if (kind == 2)
            QCOMPARE(sent->firstBody()->compressionQuality(), 0.6);
        // The row shows it at the end of the list.
        QCOMPARE(screen->list()->dataSource().last().model->messageId(), sent->messageId());
    }

    void theHelperSendsEmojiAsCodesAndTheGroupType()
    {
        // A conversation type of 1 makes a group message and 0, below, an ordinary chat message.
        // The emoji become codes at both ends of the text, and the character between them is left
        // alone.
        const auto text = ChatSendHelper::textMessage("😊好😊", "g1", qint64(1), false, std::nullopt);
        QCOMPARE(text->firstBody()->text(), "[):]好[):]");
        QCOMPARE(text->messageType(), kit::MessageType::GroupChat);
        // Passing no ext leaves the message without one, which differs from passing an empty
        // object.
        QVERIFY(!text->hasExt());
        const auto room = ChatSendHelper::locationMessage(1, 2, "x", "p", qint64(0), false, QJsonObject{});
        QCOMPARE(room->messageType(), kit::MessageType::Chat);
    }

    void aNullImageSendsNothing()
    {
        ChatViewController* screen = env->open();
        // A null image is dropped before a message is made, so neither a message row nor a time
        // row may appear.
        screen->outbox()->sendImageMessage(QImage());
        env->settle();
        QVERIFY(env->chat().sentMessages().isEmpty());
        QVERIFY(screen->list()->dataSource().isEmpty());
    }

    void theLaterSendResultShows()
    {
        // Sends now stay unfinished until finishSend() is called, so the test decides when the
        // result comes and what it is.
        env->chat().setAutoCompleteSends(false);
        ChatViewController* screen = env->open();
        screen->outbox()->sendTextMessage("一");
        env->settle();
        const kit::MessagePtr sent = env->chat().sentMessages().first();
        env->chat().finishSend(sent, kit::ChatError{1005, "down"});
        env->settle();
        const auto row = screen->list()->rowOfMessage(sent->messageId());
        QVERIFY(row);
        // The model's status is a plain number, so the delivery state is cast for the comparison.
        QCOMPARE(screen->list()->dataSource()[*row].model->status(),
                 qint64(kit::MessageDeliveryState::Failed));
        // A later success must replace the earlier failure in the same row. The row index is still
        // valid because no rows were added in between.
        env->chat().finishSend(sent, std::nullopt);
        env->settle();
        QCOMPARE(screen->list()->dataSource()[*row].model->status(),
                 qint64(kit::MessageDeliveryState::Delivered));
    }

    // Both codes fail the row, but only 1014 brings the hint. A refusal naming another chatter
    // changes nothing, even with 1014 and a message id that is on screen.
    void aRefusalAfterSendingFailsTheRow_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("ours");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("hint");
        QTest::newRow("inappropriate content") << 1014 << true << true << true;
        QTest::newRow("another code") << 1008 << true << true << false;
        QTest::newRow("another chatter's") << 1014 << false << false << false;
    }
    void aRefusalAfterSendingFailsTheRow()
    {
        QFETCH(int, code);
        QFETCH(bool, ours);
        QFETCH(bool, failed);
        QFETCH(bool, hint);
        ChatViewController* screen = env->open();
        screen->outbox()->sendTextMessage("坏话");
        env->settle();
        const kit::MessagePtr sent = env->chat().sentMessages().first();
        // The message has to count as delivered first, so that the refusal is seen to overturn a
        // finished send and not one still under way.
        QCOMPARE(sent->deliveryState(), kit::MessageDeliveryState::Delivered);
        const MessageModelPtr before = screen->list()->dataSource().last().model;
        screen->outbox()->didReceiveMessageRefused(sent->messageId(), ours ? Env::kPeer : "other_im",
                                                   kit::ChatError{code, {}});
        env->settle();
        const MessageModelPtr after = screen->list()->dataSource().last().model;
        QCOMPARE(after->status() == qint64(kit::MessageDeliveryState::Failed), failed);
        // A failed row gets a new model, while an ignored refusal must leave the very same object
        // in place.
        QCOMPARE(after != before, failed);
        QCOMPARE(env->hints().contains("你的消息包含不当言论"), hint);
    }

    // Three separate outcomes: whether the message gets a row, whether an acknowledgement goes to
    // the sender, and whether its conversation is marked read here. A photo in front is marked but
    // not acknowledged, as it has not been opened; one's own message is marked but needs no
    // acknowledgement.
    void receivedMessagesAreAcknowledgedByTheRules_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("photo");
        QTest::addColumn<bool>("added");
        QTest::addColumn<bool>("acked");
        QTest::addColumn<bool>("marked");
        QTest::newRow("text in front") << "active" << false << true << true << true;
        QTest::newRow("photo in front") << "active" << true << true << false << true;
        // With the application in the background, or the screen covered by the picker or a call,
        // the message is added but stays unread. Merely being inactive counts as being in front.
        QTest::newRow("in the background") << "background" << false << true << false << false;
        QTest::newRow("picker up") << "picker" << false << true << false << false;
        QTest::newRow("inactive") << "inactive" << false << true << true << true;
        QTest::newRow("one's own") << "own" << false << true << false << true;
        QTest::newRow("another peer's") << "other" << false << false << false << false;
        QTest::newRow("call screen up") << "call" << false << true << false << false;
    }
    void receivedMessagesAreAcknowledgedByTheRules()
    {
        QFETCH(QString, situation);
        QFETCH(bool, photo);
        QFETCH(bool, added);
        QFETCH(bool, acked);
        QFETCH(bool, marked);
        ChatViewController* screen = env->open();
        auto& app = kit::Application::sharedApplication();
        // The situation has to be in place before the message comes, since the decision is taken
        // on arrival.
        if (situation == "background")
            app.setApplicationState(kit::Application::StateBackground);
        if (situation == "inactive")
            app.setApplicationState(kit::Application::StateInactive);
        if (situation == "picker")
            screen->input()->moreViewPhotoAction(nullptr);
        if (situation == "call")
            screen->input()->moreViewAudioCallAction(nullptr);
        env->settle();
        kit::MessagePtr message = photo ? incomingPhoto() : incomingText("来了");
        if (situation == "own") {
            message = kit::Message::create(Env::kPeer, {kit::MessageBody::text("我自己的")});
            message->setFrom(Env::kOwn);
            // Made unread on purpose: if it were read already, the check for marking would prove
            // nothing.
            message->setIsRead(false);
        }
        if (situation == "other")
            message = incomingText("别人", "other_im");
        env->chat().receiveMessage(message);
        env->settle();
        QCOMPARE(listed(screen, message->messageId()), added);
        QCOMPARE(env->chat().readAcksSent().contains(message->messageId()), acked);
        // Looks up the message's own conversation, so for another peer's message it is that one,
        // not the open one, that must stay unread.
        const auto conversation =
            env->chat().conversationForChatter(message->conversationChatter(), kit::MessageType::Chat);
        QCOMPARE(conversation->unreadMessagesCount() == 0, marked);
        if (situation == "call") {
            // Back from the call screen, what came meanwhile is acknowledged.
            kit::NotificationCenter::defaultCenter().post("callControllerClose");
            env->settle();
            QVERIFY(env->chat().readAcksSent().contains(message->messageId()));
        }
        // The application object is shared by all tests, so a state left behind would change what
        // the next one sees.
        app.setApplicationState(kit::Application::StateActive);
    }

    // An acknowledgement covers the peer's messages before it: a page whose newest peer
    // message is acknowledged acknowledges nothing older again (a marker never goes back),
    // and of several unacknowledged ones only the newest goes, once.
    void anAcknowledgementCoversTheMessagesBeforeIt()
    {
        // Older than the acknowledged message that follows, so although it was never acknowledged
        // itself, opening the screen must not send anything for it.
        const auto older = env->store("早", Env::kNow - 600);
        const auto acked = env->store("早已读", Env::kNow - 500);
        acked->setIsReadAcked(true);
        // The flag is written back to the store, because the screen loads its page from there.
        env->chat().store()->updateMessage(acked);
        env->store("我的", Env::kNow - 450, true);  // one's own neither stops nor counts
        ChatViewController* screen = env->open();
        QVERIFY(listed(screen, older->messageId()));
        // Read acknowledgements and displayed markers are logged separately, and the two must
        // agree at every step.
        QVERIFY(env->chat().readAcksSent().isEmpty());
        QVERIFY(env->chat().displayedMarkersSent().isEmpty());

        const QList<kit::MessagePtr> texts{incomingText("一"), incomingText("二"), incomingPhoto()};
        for (const kit::MessagePtr& message : texts)
            env->chat().receiveMessage(message);
        env->settle();
        // Lets a whole hand-over interval pass, so an extra acknowledgement still held back would
        // turn up in the lists below.
        env->clock.advance(KTChatReceipts::kHandOverInterval);
        env->settle();
        // The photo waits to be opened; the newest text covers the other.
        QCOMPARE(env->chat().readAcksSent(), QStringList{texts[1]->messageId()});
        QCOMPARE(env->chat().displayedMarkersSent(), QStringList{texts[1]->messageId()});
        // Reloading shows the same messages again, which must not acknowledge them a second time.
        screen->list()->reloadData();
        env->settle();
        QCOMPARE(env->chat().readAcksSent(), QStringList{texts[1]->messageId()});
        // Everything shown is marked read all the same.
        QCOMPARE(
            env->chat().conversationForChatter(Env::kPeer, kit::MessageType::Chat)->unreadMessagesCount(), 0);
    }

    // A message that comes while the window is minimised is nobody's read: it is neither
    // acknowledged nor marked until the window is back in front.
    void minimisedWindowHoldsTheReadStateBack()
    {
        ChatViewController* screen = env->open();
        auto& app = kit::Application::sharedApplication();
        // From here the application state follows the real window, so minimising it takes effect
        // without the state being set by hand.
        app.followSystemState();
        env->window->showMinimized();
        const kit::MessagePtr message = incomingText("你在吗");
        env->chat().receiveMessage(message);
        env->settle();
        QVERIFY(listed(screen, message->messageId()));
        QVERIFY(!env->chat().readAcksSent().contains(message->messageId()));
        const auto conversation = env->chat().conversationForChatter(Env::kPeer, kit::MessageType::Chat);
        // Having a row does not make the message read: it is listed, yet still counts as 1 unread.
        QCOMPARE(conversation->unreadMessagesCount(), 1);

        env->window->showNormal();
        env->window->activateWindow();
        // The window system reports activation in its own time, so the state is polled for before
        // the read state is checked.
        QTRY_COMPARE(app.applicationState(), kit::Application::StateActive);
        env->settle();
        QVERIFY(env->chat().readAcksSent().contains(message->messageId()));
        QCOMPARE(conversation->unreadMessagesCount(), 0);
        // Sets a definite state again for the tests that follow, whatever the window reported
        // last.
        app.setApplicationState(kit::Application::StateActive);
    }

    void commandMessagesOnlyHint()
    {
        ChatViewController* screen = env->open();
        // A command carries an instruction and no content to show, so it brings a hint and leaves
        // the list empty, without even a time row.
        auto command =
            kit::InProcessChatManager::incoming(Env::kPeer, Env::kOwn, kit::MessageBody::command("ping"));
        env->chat().receiveCmdMessage(command);
        env->settle();
        QVERIFY(env->hints().contains("有透传消息"));
        QVERIFY(screen->list()->dataSource().isEmpty());
    }

    void offlineMessagesReloadWithTheirCount()
    {
        // 25 stored messages are more than one page, so there are older ones for the enlarged
        // reload to bring in.
        for (int i = 0; i < 25; ++i)
            env->store(QString::number(i), Env::kNow - 3000 + i * 10);
        ChatViewController* screen = env->open();
        QCOMPARE(screen->list()->messages().size(), 20);
        auto a = incomingText("离线1");
        auto b = incomingText("离线2");
        // Belongs to another conversation: it raises the number of messages to load but gets no
        // row here.
        auto c = incomingText("别人离线", "other_im");
        // Offline messages carry the times they were sent.
        a->setTimestamp(qint64(Env::kNow - 5) * 1000);
        b->setTimestamp(qint64(Env::kNow - 4) * 1000);
        env->chat().receiveOfflineMessages({a, b, c});
        env->settle();
        // 20 on screen plus all 3 offline ones, whichever conversation they belong to.
        QCOMPARE(screen->list()->messages().size(), 23);
        QVERIFY(listed(screen, a->messageId()));
        QVERIFY(listed(screen, b->messageId()));
    }

    // The device clock ten minutes slow: messages the server stamped with its own time
    // show, on opening and when they come offline.
    void messagesAheadOfASlowClockShow()
    {
        const double server = Env::kNow + 600;
        const auto before = env->store("早些", Env::kNow - 60);
        // Stamped 570 seconds ahead of the device clock. A page that took the clock as its upper
        // limit would leave it out.
        const auto whileAway = env->store("离开时", server - 30);
        ChatViewController* screen = env->open();
        QVERIFY(listed(screen, before->messageId()));
        QVERIFY(listed(screen, whileAway->messageId()));
        auto offline = incomingText("离线");
        offline->setTimestamp(qint64(server) * 1000);
        env->chat().receiveOfflineMessages({offline});
        env->settle();
        QVERIFY(listed(screen, offline->messageId()));
        // Neither message ahead of the clock is lost or doubled, and the offline one, 30 seconds
        // newer than the other, comes last.
        QCOMPARE(screen->list()->messages().size(), 3);
        QCOMPARE(screen->list()->messages().last()->messageId(), offline->messageId());
    }

    // An acknowledgement covers the user's earlier messages to the peer, back to one
    // acknowledged already, and none after it.
    void readReceiptsMarkTheirRowsOnly()
    {
        const auto first = env->store("早", Env::kNow - 600, true);
        const auto acked = env->store("早已读", Env::kNow - 500, true);
        // This message is the barrier: covering earlier messages stops here, so the older one
        // stays unacknowledged.
        acked->setIsReadAcked(true);
        env->chat().store()->updateMessage(acked);
        ChatViewController* screen = env->open();
        const QStringList sent =
            env->sendTexts(screen, {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
        // An acknowledgement for an unknown id comes first; it must change nothing and must not
        // keep the next one from working.
        env->chat().receiveReadAck("not-loaded", Env::kPeer);
        // Names the second of three texts, which covers the first as well but not the third.
        env->chat().receiveReadAck(sent[1], Env::kPeer);
        env->settle();
        env->clock.advance(KTChatReceipts::kHandOverInterval);
        env->settle();
        // Reads from the store, so the check shows that the change was saved; the cells are looked
        // at separately below.
        const auto readAcked = [&](const QString& id) {
            return env->chat().store()->message(id)->isReadAcked();
        };
        QVERIFY(readAcked(sent[0]));
        QVERIFY(readAcked(sent[1]));
        QVERIFY(!readAcked(sent[2]));
        // Older than one acknowledged already: its own acknowledgement went missing.
        QVERIFY(!readAcked(first->messageId()));
        for (int i = 0; i < sent.size(); ++i) {
            const auto row = screen->list()->rowOfMessage(sent[i]);
            QVERIFY(row);
            auto* cell = qobject_cast<EMChatViewCell*>(screen->tableView()->cellForRowAtIndexPath({0, *row}));
            QVERIFY(cell);
            // isVisibleTo() asks whether the mark would show within its cell, so the result does
            // not depend on the cell itself being on screen. Indexes 0 and 1 are read, 2 is not.
            QCOMPARE(cell->hasRead()->isVisibleTo(cell), i < 2);
        }
    }

    void attachmentChangesRebuildOnlyFinishedThumbnails()
    {
        auto body = kit::MessageBody::image(QString(), QSizeF(40, 30));
        body->setThumbnailDownloadStatus(kit::DownloadStatus::Succeeded);
        const kit::MessagePtr photo = env->storeBody(body, Env::kNow - 60);
        ChatViewController* screen = env->open();
        const MessageModelPtr before = screen->list()->dataSource().last().model;
        // A rebuild needs two things, a thumbnail that succeeded and a change reported without an
        // error. This round lacks the first, the next lacks the second, and the last has both.
        body->setThumbnailDownloadStatus(kit::DownloadStatus::Failed);
        screen->receipts()->didMessageAttachmentsStatusChanged(screen->list()->messages().last(),
                                                               std::nullopt);
        env->settle();
        QCOMPARE(screen->list()->dataSource().last().model, before);
        body->setThumbnailDownloadStatus(kit::DownloadStatus::Succeeded);
        screen->receipts()->didMessageAttachmentsStatusChanged(screen->list()->messages().last(),
                                                               kit::ChatError{1007, {}});
        env->settle();
        QCOMPARE(screen->list()->dataSource().last().model, before);
        screen->receipts()->didMessageAttachmentsStatusChanged(screen->list()->messages().last(),
                                                               std::nullopt);
        env->settle();
        // A new model for the same message: the row was rebuilt in place and not replaced by
        // another.
        QVERIFY(screen->list()->dataSource().last().model != before);
        QCOMPARE(screen->list()->dataSource().last().model->messageId(), photo->messageId());
    }

    void aRebuiltRowLandsOnItsOwnMessage()
    {
        for (int i = 0; i < 30; ++i)
            env->store(QString::number(i), Env::kNow - 30000 + i * 120);
        ChatViewController* screen = env->open();
        // The page holds 10 to 29 of the 30 stored, so index 3 is message 13, with others before
        // and after it that must not be touched.
        const kit::MessagePtr target = screen->list()->messages().at(3);
        const ChatRows before = screen->list()->dataSource();
        // An older page is queued first, so it is inserted before the rebuild is applied.
        screen->list()->loadMoreMessagesFrom(0, ChatViewController::kPageSize, true);
        screen->list()->reloadTableViewDataWithMessage(target);
        env->settle();
        QCOMPARE(screen->list()->messages().size(), 30);
        const ChatRows after = screen->list()->dataSource();
        // The 10 older messages come with their time rows, so the former rows move down by 20. A
        // rebuild that remembered the old row number would hit the wrong message.
        const int shift = int(after.size() - before.size());
        for (int i = 0; i < before.size(); ++i) {
            const ChatRow& was = before[i];
            const ChatRow& now = after[i + shift];
            // Time rows have no message model to compare.
            if (was.isTime())
                continue;
            // The target must have a new model, and the other messages must keep the very objects
            // they had; the ids then show that nothing changed places.
            if (was.model->messageId() == target->messageId())
                QVERIFY(now.model != was.model);
            else
                QCOMPARE(now.model, was.model);
            QCOMPARE(now.model->messageId(), was.model->messageId());
        }
    }

    void groupsAndRoomsOnTheInProcessLibrary()
    {
        // The second argument picks the kind of conversation: 1 for a group and, further down, 2
        // for a room.
        auto* group = new ChatViewController(QStringLiteral("g1"), qint64(1));
        env->screen = group;
        env->nav->pushViewController(group, false);
        env->settle();
        auto message = kit::InProcessChatManager::incoming("peer_im", "g1", kit::MessageBody::text("群里"),
                                                           std::nullopt, kit::MessageType::GroupChat);
        env->chat().receiveMessage(message);
        env->settle();
        QVERIFY(listed(group, message->messageId()));
        // Group messages are shown but not acknowledged to their sender.
        QVERIFY(!env->chat().readAcksSent().contains(message->messageId()));
        env->chat().updateGroupInfo(std::make_shared<kit::Group>("g1", "新群名"));
        env->settle();
        QCOMPARE(group->title(), "新群名");
        // Being removed from the group closes its screen, which leaves only the controller
        // underneath.
        env->chat().leaveGroup(std::make_shared<kit::Group>("g1", "新群名"),
                               kit::GroupLeaveReason::BeRemoved);
        env->settle();
        QTRY_COMPARE(env->nav->viewControllers().size(), 1);

        // Set before the room is opened, because joining records the subject in the user defaults.
        env->chat().setChatroomSubject("r1", "房间");
        auto* room = new ChatViewController(QStringLiteral("r1"), qint64(2));
        env->screen = room;
        env->nav->pushViewController(room, false);
        env->settle();
        QCOMPARE(env->chat().joinedChatrooms(), QStringList{"r1"});
        // The record is kept per account, with the user's own name in the key, and maps room ids
        // to subjects.
        const QJsonObject once =
            KTUtility::getUserDefaults(QStringLiteral("OnceJoinedChatrooms_") + Env::kOwn).toObject();
        QCOMPARE(once.value("r1").toString(), "房间");
        env->chat().kickFromChatroom("r1", kit::ChatroomBeKickedReason::BeRemoved);
        env->settle();
        // The kick is noted by the receipts object, and the room's screen then closes as the
        // group's did.
        QVERIFY(room->receipts()->isKicked());
        QTRY_COMPARE(env->nav->viewControllers().size(), 1);
    }
};

KT_TEST(TestChatViewMessages)
#include "tst_ChatViewMessages.moc"
