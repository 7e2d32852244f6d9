/*
 * Checks how the conversation screen loads, orders and pages its messages, and how the peer's
 * status answer, the draft and the stored conversation change what it does. Tests seed the message
 * store, the drafts or the account server's answer before opening the screen, because these are
 * read on opening. The status is asked for again whenever the screen comes back to the front, so
 * several tests push a plain controller over it and pop that again to get a second answer. Row
 * counts are twice the message counts here, since the messages lie far enough apart for each to
 * get a time row.
 */
#include "ConversationEnvironment.h"
#include "PrivateChat/Common/Custom/XHMessageTextView.h"
#include "PrivateChat/SubClass/ChatView/KTChatMemento.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/RefreshHeader.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QTest>

using namespace kt::test;

namespace {

using Env = ConversationEnvironment;

// Reduces messages to the text of their first body, so a page's contents and order can be compared
// with plain strings.
QStringList texts(const QList<kit::MessagePtr>& messages)
{
    QStringList out;
    for (const auto& m : messages)
        out << m->firstBody()->text();
    return out;
}

// 45 messages two minutes apart, each under a time row of its own.
void storeHistory(Env& env, int count = 45)
{
    // The text is the index, which lets a test name the messages it expects. Odd ones are the
    // user's own. With the default 45 the last lies 44 * 120 = 5280 seconds after the first, so
    // the whole history is in the past.
    for (int i = 0; i < count; ++i)
        env.store(QString::number(i), Env::kNow - 86400 + i * 120, i % 2);
}

// Gives -1 when no row is visible, a value no real row has, so a comparison with an expected row
// fails instead of reading an empty list.
int firstVisibleRow(ChatViewController* screen)
{
    const auto rows = screen->tableView()->indexPathsForVisibleRows();
    return rows.isEmpty() ? -1 : rows.first().row;
}

}  // namespace

class TestChatViewList : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;

private slots:
    // Qt Test calls init() and cleanup() around each test and each data row, so stored messages
    // and canned answers do not carry over.
    void init() { env = std::make_unique<Env>(); }
    void cleanup() { env.reset(); }

    void opensOnTheNewestPageWithTheLastRowInView()
    {
        storeHistory(*env);
        ChatViewController* screen = env->open();
        // A page holds 20, so of 45 messages, numbered 0 to 44, the newest page runs from 25 to
        // 44.
        QCOMPARE(screen->list()->messages().size(), 20);
        QCOMPARE(texts(screen->list()->messages()).first(), "25");
        QCOMPARE(texts(screen->list()->messages()).last(), "44");
        QCOMPARE(screen->list()->dataSource().size(), 40);
        const auto visible = screen->tableView()->indexPathsForVisibleRows();
        QVERIFY(!visible.isEmpty());
        // 20 messages with their time rows make 40 rows, so the last has index 39.
        QCOMPARE(visible.last().row, 39);
    }

    void pullingLoadsOlderPagesUntilTheOldest()
    {
        storeHistory(*env);
        ChatViewController* screen = env->open();
        screen->refreshView()->beginRefreshing();
        env->settle();
        QCOMPARE(screen->list()->messages().size(), 40);
        // The second page reaches 20 further back, from 24 down to 5.
        QCOMPARE(texts(screen->list()->messages()).first(), "5");
        QCOMPARE(screen->list()->dataSource().size(), 80);
        // The newest row of the page stands at the top, the former first row right below it.
        QCOMPARE(firstVisibleRow(screen), 39);
        // The offset must match the row's top exactly: the 40 new rows took indexes 0 to 39, and
        // the list was scrolled so that index 39 is not cut off.
        QCOMPARE(screen->tableView()->rectForRowAtIndexPath({0, 39}).top(),
                 screen->tableView()->contentOffset().y());
        QVERIFY(!screen->refreshView()->isRefreshing());

        // Only messages 0 to 4 are left, so this page is short and the total becomes 45, not 60.
        screen->refreshView()->beginRefreshing();
        env->settle();
        QCOMPARE(screen->list()->messages().size(), 45);
        // Nothing older remains. The list must stay as it is, and the header must still stop
        // refreshing even though the page brought nothing.
        screen->refreshView()->beginRefreshing();
        env->settle();
        QCOMPARE(screen->list()->messages().size(), 45);
        QCOMPARE(screen->list()->dataSource().size(), 90);
        QVERIFY(!screen->refreshView()->isRefreshing());
    }

    void aMessageAddedWhileAPageIsQueuedComesAfterIt()
    {
        storeHistory(*env, 3);
        // Built by hand, not through env->open(), because the message has to be added between
        // queuing the first page and applying it.
        auto* screen = new ChatViewController(QString::fromLatin1(Env::kPeer), qint64(0));
        env->screen = screen;
        screen->view();  // queues the first page
        auto late =
            kit::InProcessChatManager::incoming(Env::kPeer, Env::kOwn, kit::MessageBody::text("late"));
        // Message timestamps are in milliseconds, while kNow is in seconds.
        late->setTimestamp(qint64(Env::kNow * 1000));
        screen->list()->addMessage(late);
        env->nav->pushViewController(screen, false);
        env->settle();
        // The late message was added first but is the newest, so the queued page must go in before
        // it. Four messages with their time rows give the 8 rows below.
        QCOMPARE(texts(screen->list()->messages()), (QStringList{"0", "1", "2", "late"}));
        QCOMPARE(screen->list()->dataSource().last().model->content, "late");
        QCOMPARE(screen->list()->dataSource().size(), 8);
    }

    // Both attachments are stored as pending, which makes the page fetch them. Only the voice file
    // is registered as a remote file, so the thumbnail ends in a hint and the voice in success.
    void aPageFetchesThumbnailsAndVoices()
    {
        auto image = kit::MessageBody::image(QString(), QSizeF(100, 100));
        image->setThumbnailRemotePath("http://files/missing-thumb");
        image->setThumbnailDownloadStatus(kit::DownloadStatus::Pending);
        env->storeBody(image, Env::kNow - 60);
        auto voice = kit::MessageBody::voice({QString(), "audio", 3});
        voice->setRemotePath("http://files/voice.amr");
        voice->setAttachmentDownloadStatus(kit::DownloadStatus::Pending);
        env->chat().addRemoteFile("http://files/voice.amr", "#!AMR\n");
        env->storeBody(voice, Env::kNow - 30);
        ChatViewController* screen = env->open();
        QCOMPARE(screen->list()->messages().size(), 2);
        // The fetches finish some time after the page is shown, so both results are polled for.
        QTRY_VERIFY(env->hints().contains("缩略图获取失败!"));
        QTRY_COMPARE(screen->list()->messages().last()->firstBody()->attachmentDownloadStatus(),
                     kit::DownloadStatus::Succeeded);
    }

    // Opened from a person's page (no delegate), the peer's rows carry the nickname and
    // picture the page handed over, as they do when opened from the conversation list.
    void thePeerHasThePagesPictureWithoutADelegate()
    {
        env->store("你好", Env::kNow - 60);
        // The false opens the screen without a delegate, leaving the picture and nickname given on
        // opening as the source for the row.
        ChatViewController* screen = env->open(false);
        QCOMPARE(screen->list()->dataSource().size(), 2);
        const MessageModelPtr model = screen->list()->dataSource().last().model;
        QVERIFY(!model->isSender);
        QCOMPARE(model->headImageURL.toString(), "http://a/peer.png");
        QCOMPARE(model->nickName, "小明");
    }

    void theOfficialAccountsChatIsReadOnly()
    {
        env->store("欢迎", Env::kNow - 60);
        ChatViewController* screen = env->open(false, ChatViewController::officialAccountUUID());
        QCOMPARE(screen->list()->messages().size(), 1);
        QVERIFY(screen->chatToolBar()->isHidden());
        // A request that was not made can only be shown by waiting first; checked straight after
        // opening, the list would be empty even if one were on its way.
        QVERIFY(waitForAnswers([this] { env->settle(); }));
        QVERIFY(env->account.requests("/app/wifi/user/getchatuserinfo").isEmpty());
    }

    void theLookupAsksForThePeer()
    {
        env->open();
        env->waitForLookup();
        const auto request = env->account.requests("/app/wifi/user/getchatuserinfo").first();
        // The lookup names the peer by UUID, not by the chatter name that messages are addressed
        // to.
        QCOMPARE(request.queryValue("uuid"), QString::fromLatin1(Env::kPeerUUID));
        QCOMPARE(request.queryValue("token"), "token-0123456789");
    }

    // Sending is refused only by an answer with Result 0 whose flags say so. Another Result, a
    // missing one, an answer that is not a dictionary and a failed transfer all leave it allowed,
    // whatever the flags say.
    void peerStatusGatesSending_data()
    {
        QTest::addColumn<QJsonValue>("answer");  // undefined: the transfer fails
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("toast");
        QTest::newRow("allowed") << QJsonValue(
                                        QJsonObject{{"Result", 0}, {"isdefriend", 0}, {"chat_status", 1}})
                                 << true << ""
                                 << "";
        QTest::newRow("blocked") << QJsonValue(
                                        QJsonObject{{"Result", 0}, {"isdefriend", 1}, {"chat_status", 1}})
                                 << false << ""
                                 << "";
        // The flags may come as text: "0" and "1" must read like the numbers.
        QTest::newRow("allowed, as texts")
            << QJsonValue(QJsonObject{{"Result", 0}, {"isdefriend", "0"}, {"chat_status", "1"}}) << true << ""
            << "";
        // Past the int range the flag reads saturated: still blocked, never 0.
        QTest::newRow("blocked, huge")
            << QJsonValue(QJsonObject{{"Result", 0}, {"isdefriend", 1e20}, {"chat_status", 1}}) << false << ""
            << "";
        // Either flag is enough to refuse: here isdefriend is 0, but chat_status is not 1.
        QTest::newRow("not allowed") << QJsonValue(
                                            QJsonObject{{"Result", 0}, {"isdefriend", 0}, {"chat_status", 0}})
                                     << false << ""
                                     << "";
        // A negative chat_status with a punish entry refuses as well, and its msg is shown to the
        // user as a notice.
        QTest::newRow("punished") << QJsonValue(QJsonObject{{"Result", 0},
                                                            {"isdefriend", 0},
                                                            {"chat_status", -2},
                                                            {"punish", QJsonObject{{"msg", "禁言至明天"}}}})
                                  << false << "禁言至明天"
                                  << "";
        QTest::newRow("another Result")
            << QJsonValue(QJsonObject{{"Result", 3}, {"chat_status", 0}}) << true << ""
            << "";
        QTest::newRow("no Result") << QJsonValue(QJsonObject{{"isdefriend", 1}, {"chat_status", 0}}) << true
                                   << ""
                                   << "";
        QTest::newRow("not a dictionary") << QJsonValue(QJsonArray{1}) << true << ""
                                          << "";
        // The one case with a toast on opening, though sending stays allowed.
        QTest::newRow("transfer failure") << QJsonValue(QJsonValue::Undefined) << true << ""
                                          << "网络不太顺畅哦~ ";
    }
    void peerStatusGatesSending()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(bool, allowed);
        QFETCH(QString, notice);
        QFETCH(QString, toast);
        const QString path = "/app/wifi/user/getchatuserinfo";
        // Set before the screen opens, since opening sends the request. An undefined value cannot
        // be sent as JSON, so it stands for a dropped connection.
        if (answer.isUndefined())
            env->account.on(path, Reply::drop());
        else
            env->account.on(path, Reply::json(answer));
        ChatViewController* screen = env->open();
        env->waitForLookup();
        // The failure toast can come after the wait for the lookup ends, so it is polled for
        // before the exact comparison below.
        if (!toast.isEmpty())
            QTRY_COMPARE(env->toasts(), QStringList{toast});
        QCOMPARE(env->notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(env->toasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        // Counted from here, so the checks depend only on what this test sends.
        const int before = int(env->chat().sentMessages().size());
        // One text and one photo pass through the gate: 2 more messages when allowed, 0 when
        // refused, and the refusal toast exactly when refused.
        screen->input()->didSendText("你好");
        screen->input()->imagePickerController(
            screen->input()->imagePicker(),
            {{kit::UIImagePickerControllerOriginalImage, QImage(8, 8, QImage::Format_RGB32)}});
        env->settle();
        QCOMPARE(env->chat().sentMessages().size(), before + (allowed ? 2 : 0));
        QCOMPARE(env->toasts().contains(kKTAlertViewString), !allowed);
        // A location goes out whatever the status says.
        screen->outbox()->sendLocationLatitude(31.2, 121.5, "上海");
        env->settle();
        // The location adds one in both cases: 2 + 1 = 3 when allowed, 0 + 1 = 1 when refused.
        QCOMPARE(env->chat().sentMessages().size(), before + (allowed ? 3 : 1));
    }

    void everyKindGoesOutBeforeTheAnswer()
    {
        // The blocking answer is held at the server, so the first text is sent while the peer's
        // status is still unknown.
        env->account.on(
            "/app/wifi/user/getchatuserinfo",
            Reply::hold(Reply::json(QJsonObject{{"Result", 0}, {"isdefriend", 1}, {"chat_status", 1}})));
        ChatViewController* screen = env->open();
        screen->input()->didSendText("先发");
        env->settle();
        QCOMPARE(env->chat().sentMessages().size(), 1);
        env->account.waitForRequest("/app/wifi/user/getchatuserinfo");
        // Release works on held replies, so the reply has to be held before it is let go.
        QTRY_COMPARE(env->account.heldCount(), 1);
        env->account.release();
        // The second text must wait until the answer has been taken in. The count then stays at 1,
        // because that text is refused.
        QTRY_COMPARE(screen->outbox()->defriendStatus(), 1);
        screen->input()->didSendText("后发");
        env->settle();
        QCOMPARE(env->chat().sentMessages().size(), 1);
    }

    void punishmentShowsOncePerAppearance()
    {
        env->answerLookup(
            QJsonObject{{"Result", 0}, {"chat_status", -2}, {"punish", QJsonObject{{"msg", "禁言"}}}});
        env->open();
        env->waitForLookup();
        QCOMPARE(env->notices(), QStringList{"禁言"});
        // Three seconds are enough for the notice to go away; without this, the one after the
        // return could be the first still standing.
        env->clock.advance(3);
        env->settle();
        QVERIFY(env->notices().isEmpty());
        env->nav->pushViewController(new kit::ViewController, false);
        env->nav->popViewControllerAnimated(false);
        // Waits for the second lookup, the one made on coming back, whose answer shows the notice
        // again.
        env->waitForLookup(2);
        QCOMPARE(env->notices(), QStringList{"禁言"});
    }

    void anExpiredTokenLeadsToTheLogIn()
    {
        // This -2 is the Result of the whole answer and means the log-in has expired; the -2 of a
        // punished peer is in chat_status, under Result 0.
        env->answerLookup(QJsonObject{{"Result", -2}, {"msg", "登录已过期"}});
        env->open();
        env->waitForLookup();
        QCOMPARE(env->notices(), QStringList{"登录已过期"});
        // The notice comes first and the log-in only after its time has run, so the user can read
        // why.
        QVERIFY(!env->window->rootViewController()->presentedViewController());
        env->clock.advance(3);
        env->settle();
        QTRY_VERIFY(env->window->rootViewController()->presentedViewController());
        // The log-in comes wrapped in a navigation controller, so the class name is checked on its
        // first controller.
        auto* presented = qobject_cast<kit::NavigationController*>(
            env->window->rootViewController()->presentedViewController());
        QVERIFY(presented);
        QCOMPARE(presented->viewControllers().first()->className(), "KTUserLogin");
    }

    void backFromAnEmptyChatDropsItsConversation_data()
    {
        QTest::addColumn<bool>("withMessage");
        QTest::newRow("never held a message") << false;
        QTest::newRow("with messages") << true;
    }
    void backFromAnEmptyChatDropsItsConversation()
    {
        QFETCH(bool, withMessage);
        if (withMessage)
            env->store("你好", Env::kNow - 60);
        ChatViewController* screen = env->open();
        screen->back();
        env->settle();
        QTRY_COMPARE(env->nav->viewControllers().size(), 1);
        // Going back keeps a conversation that holds a message and drops one that never did, so
        // being listed must equal withMessage.
        bool listed = false;
        for (const auto& c : env->chat().conversations())
            listed = listed || c->chatter() == QLatin1String(Env::kPeer);
        QCOMPARE(listed, withMessage);
    }

    void theDraftComesBackAndGoesWithTheText()
    {
        // A second chatter's draft is stored to show that loading, saving and clearing touch only
        // the peer's own.
        KTChatMemento::setDraft("另一个", "other_im");
        KTChatMemento::setDraft("没发完", Env::kPeer);
        ChatViewController* screen = env->open();
        QCOMPARE(screen->chatToolBar()->inputTextView()->text(), "没发完");
        QCOMPARE(screen->input()->chatMessageMeme(), "没发完");
        screen->chatToolBar()->inputTextView()->setText("改过了");
        // The change callback is called by hand, so the input object learns the new text before
        // the draft is saved.
        screen->input()->inputTextViewDidChange(screen->chatToolBar()->inputTextView());
        // Covering the screen is what saves the draft; it need not be closed.
        env->nav->pushViewController(new kit::ViewController, false);
        env->settle();
        QCOMPARE(KTChatMemento::draftForChatter(Env::kPeer), "改过了");
        env->nav->popViewControllerAnimated(false);
        env->settle();
        // A text that was sent clears both the remembered input and the stored draft; otherwise it
        // would come back on the next opening.
        screen->input()->didSendText("改过了");
        QCOMPARE(screen->input()->chatMessageMeme(), QString());
        QCOMPARE(KTChatMemento::draftForChatter(Env::kPeer), QString());
        QCOMPARE(KTChatMemento::draftForChatter("other_im"), "另一个");
        // Refused by the gate, the text stays and becomes the draft.
        screen->chatToolBar()->inputTextView()->setText("被拒");
        screen->input()->inputTextViewDidChange(screen->chatToolBar()->inputTextView());
        env->answerLookup(QJsonObject{{"Result", 0}, {"isdefriend", 1}, {"chat_status", 1}});
        env->nav->pushViewController(new kit::ViewController, false);
        env->nav->popViewControllerAnimated(false);
        // The third lookup: one on opening and one for each of the two returns. Waiting for fewer
        // could let the text out under the earlier, allowing answer.
        env->waitForLookup(3);
        screen->input()->didSendText("被拒");
        QCOMPARE(screen->input()->chatMessageMeme(), "被拒");
        // Leaving the conversation keeps the refused text, so the user can find it again.
        env->nav->popViewControllerAnimated(false);
        env->settle();
        QCOMPARE(KTChatMemento::draftForChatter(Env::kPeer), "被拒");
    }
};

KT_TEST(TestChatViewList)
#include "tst_ChatViewList.moc"
