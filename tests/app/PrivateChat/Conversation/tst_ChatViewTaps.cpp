/*
 * Checks what taps and long presses in the chat list lead to, without a server. A test usually
 * stores messages first, opens the screen, finds a row by message id and acts on it with tapRow or
 * a held press. The result is read from what the environment and the kit record: the controllers
 * shown, hints, opened links, sent messages, read acknowledgements and started playback. Kit time
 * moves when a test advances it, while work that ends in the event loop is awaited with the QTRY
 * macros.
 */
#include "ConversationEnvironment.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatAudioBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatImageBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatLocationBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatTextBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatVideoBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/EMChatViewCell.h"
#include "PrivateChat/SubClass/ChatView/MessageView/MessageReadManager.h"
#include "Profile/KTUserInfo.h"
#include "kit/core/Files.h"
#include "kit/media/AudioPlayer.h"
#include "kit/media/AudioSession.h"
#include "kit/media/VideoPlayerController.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/EditMenu.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/PhotoBrowser.h"
#include "kit/ui/UrlOpener.h"
#include "support/TablePress.h"
#include "support/TestRegistry.h"
#include "tests/kit/ui/ScrollTestUtil.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace kt::test;

namespace {

using Env = ConversationEnvironment;

// Puts the file in the kit's home folder and replaces one of the same name. The QFile closes on
// return, so the bytes are written out before the caller uses the path.
QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = kit::Files::home() + '/' + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// A real encoded picture, so that it can be decoded again; its 20 by 10 pixels match the size the
// image bodies below are given.
QByteArray pngBytes()
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

// Qt Test calls init and cleanup around each data row as well as each plain test, so every row
// starts with a new environment.
class TestChatViewTaps : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;

    // The data source holds time rows beside the messages, so a row number is not a message
    // number; the lookup goes by id and gives null for a message that is not listed.
    MessageModelPtr modelOf(ChatViewController* screen, const kit::MessagePtr& message)
    {
        const auto row = screen->list()->rowOfMessage(message->messageId());
        return row ? screen->list()->dataSource()[*row].model : nullptr;
    }
    // What a tap led to: the screen pushed or presented, a hint, a link opened, a message sent.
    QString outcome(ChatViewController* screen, int sentBefore)
    {
        // Pushes and presentations still under way are finished first, or the controllers read
        // below could be the old ones.
        env->settle();
        QStringList seen;
        if (env->nav->topViewController() != screen)
            seen << "pushed " + QString::fromLatin1(env->nav->topViewController()->metaObject()->className());
        if (auto* presented = env->window->rootViewController()->presentedViewController())
            seen << "presented " + QString::fromLatin1(presented->metaObject()->className());
        for (const QString& hint : env->hints())
            seen << "hint " + hint;
        for (const QUrl& url : kit::UrlOpener::opened())
            seen << "opened " + url.toString();
        // Only messages sent after the caller took its count matter, so sends from before the tap
        // don't show.
        if (env->chat().sentMessages().size() > sentBefore)
            seen << "sent";
        // The parts keep the fixed order above and repeats count once. Since the test compares the
        // whole text, a second effect fails it too: a link that also gave a hint would read "hint
        // ..., opened ...".
        seen.removeDuplicates();
        return seen.isEmpty() ? QStringLiteral("nothing") : seen.join(", ");
    }
    // row counts all rows of the data source, time rows included. The press lands 3 points from
    // the left edge at half height, and the hold passes in kit time.
    void longPress(ChatViewController* screen, int row)
    {
        kit::TableView* table = screen->tableView();
        const QRectF rect = table->rectForRowAtIndexPath({0, row});
        pressAndHold(table, QPointF(rect.left() + 3, rect.top() + rect.height() / 2), env->clock);
        env->settle();
    }
    // Makes a voice file through the device manager, as the voice tests need one that can be
    // played. The two seconds between start and stop are kit time.
    QString recordedAmr()
    {
        auto& device = EMCDDeviceManager::sharedInstance();
        // A random name keeps two recordings of one test from sharing a file.
        device.asyncStartRecordingWithFileName(QString::number(qrand()), [](const EMError&) {});
        env->clock.advance(2);
        QString amr;
        device.asyncStopRecordingWithCompletion(
            [&amr](const QString& path, int, const EMError&) { amr = path; });
        // QTRY_VERIFY leaves the function with a plain return when it fails, which a function
        // returning QString does not allow; the lambda takes that return. The failure is still
        // recorded, and the caller then gets an empty path.
        [&] { QTRY_VERIFY(!amr.isEmpty()); }();
        return amr;
    }
    static int qrand() { return int(QRandomGenerator::global()->bounded(100000)); }

private slots:
    void init()
    {
        env = std::make_unique<Env>();
        // Accepts each link and does nothing more, so a tapped link is recorded without a browser
        // opening.
        kit::UrlOpener::setHandler([](const QUrl&) { return true; });
        kit::UrlOpener::clearOpened();
    }
    void cleanup()
    {
        // The handler and the list of opened links are static and outlive env, so they are put
        // back by hand.
        kit::UrlOpener::setHandler(nullptr);
        kit::UrlOpener::clearOpened();
        env.reset();
    }

    void everyEventEndsInItsHandler_data()
    {
        QTest::addColumn<RowTap>("event");
        // The switch in the test turns this number into a body: 1 text, 2 image, 3 video, 4
        // location, 5 voice.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("link") << RowTap::Link << 1 << "opened https://example.com/a";
        QTest::newRow("voice downloading") << RowTap::Voice << 5 << "hint 正在下载语音，稍后点击";
        QTest::newRow("image without thumbnail") << RowTap::Image << 2 << "hint 缩略图获取失败!";
        QTest::newRow("location") << RowTap::Location << 4 << "pushed LocationViewController";
        QTest::newRow("video") << RowTap::Video << 3 << "presented kit::VideoPlayerController";
        QTest::newRow("avatar") << RowTap::Avatar << 1 << "pushed KTUserInfo";
        // The text holds a link here too, but a tap on the bubble outside it must do nothing.
        QTest::newRow("plain bubble") << RowTap::Bubble << 1 << "nothing";
    }
    void everyEventEndsInItsHandler()
    {
        QFETCH(RowTap, event);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        kit::MessageBodyPtr body;
        switch (kind) {
            case 1:
                body = kit::MessageBody::text("看 https://example.com/a");
                break;
            case 2:
                // No local file, a pending thumbnail and a remote path under which no file was
                // added: there is nothing to show, so the tap ends in the hint.
                body = kit::MessageBody::image(QString(), QSizeF(40, 30));
                body->setThumbnailDownloadStatus(kit::DownloadStatus::Pending);
                body->setThumbnailRemotePath("remote:none");
                break;
            case 3:
                // Three bytes are enough, as the test looks at whether the player is presented and
                // not at the picture.
                body = kit::MessageBody::video(writeFile("v.mp4", "mp4"), "video.mp4", 2);
                body->setAttachmentDownloadStatus(kit::DownloadStatus::Succeeded);
                break;
            case 4:
                body = kit::MessageBody::location(31.2, 121.5, "上海");
                break;
            case 5:
                body = kit::MessageBody::voice({QString(), "audio", 2});
                // A download already runs, so the tap is answered with a hint alone.
                body->setAttachmentDownloadStatus(kit::DownloadStatus::Downloading);
                break;
        }
        // Stored before the screen opens, so it is there when the list first loads.
        const kit::MessagePtr message = env->storeBody(body, Env::kNow - 60);
        ChatViewController* screen = env->open();
        // Counted after opening, so that only the tap can add to it.
        const int sent = int(env->chat().sentMessages().size());
        const MessageModelPtr model = modelOf(screen, message);
        QVERIFY(model);
        QVERIFY(tapRow(screen, model, event, QUrl("https://example.com/a")));
        // Steps that wait on a timer get a second of kit time before the outcome is read.
        env->clock.advance(1);
        QCOMPARE(outcome(screen, sent), expected);
    }

    void avatarsOpenTheRightProfile_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("official");
        QTest::addColumn<QString>("uuid");
        // The last column is the profile expected; an empty one means that no profile page may
        // open.
        QTest::newRow("one's own") << true << false << "me";
        QTest::newRow("the peer's") << false << false << "peer";
        QTest::newRow("the official account's") << false << true << "";
    }
    void avatarsOpenTheRightProfile()
    {
        QFETCH(bool, own);
        QFETCH(bool, official);
        QFETCH(QString, uuid);
        const kit::MessagePtr message = env->store("你好", Env::kNow - 60, own);
        // The official account differs only in the id the screen is opened with; the message is an
        // ordinary incoming one.
        ChatViewController* screen = env->open(
            true, official ? ChatViewController::officialAccountUUID() : QString::fromLatin1(Env::kPeerUUID));
        QVERIFY(tapRow(screen, modelOf(screen, message), RowTap::Avatar));
        env->clock.advance(1);
        env->settle();
        auto* page = qobject_cast<KTUserInfo*>(env->nav->topViewController());
        // Compares two yes-or-no values: a page must be there exactly when an id is expected. For
        // the official account the cast gives null and the checks below are passed over.
        QCOMPARE(page != nullptr, !uuid.isEmpty());
        if (page) {
            QCOMPARE(page->UUID(), uuid);
            // The peer's page, reached from the chat with that peer, has the flag set; one's own
            // page does not.
            QCOMPARE(page->isNotAllowChat(), !own);
        }
    }

    void voiceDownloadsAgainWhenFailedOrNotStarted_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("failed") << int(kit::DownloadStatus::Failed);
        QTest::newRow("not started") << int(kit::DownloadStatus::Pending);
    }
    void voiceDownloadsAgainWhenFailedOrNotStarted()
    {
        QFETCH(int, status);
        auto body = kit::MessageBody::voice({QString(), "audio", 2});
        body->setRemotePath("remote:v.amr");
        const kit::MessagePtr message = env->storeBody(body, Env::kNow - 60);
        ChatViewController* screen = env->open();
        // Set after opening, so whatever the screen did with the attachment while loading can't
        // change the state the tap meets.
        body->setAttachmentDownloadStatus(kit::DownloadStatus(status));
        // The remote file appears just before the tap, so the success below comes from a fetch
        // that found it.
        env->chat().addRemoteFile("remote:v.amr", "#!AMR\n");
        QVERIFY(tapRow(screen, modelOf(screen, message), RowTap::Voice));
        QVERIFY(env->hints().contains("正在下载语音，稍后点击"));
        env->settle();
        // The test holds the very body the download updates, so its status can be watched
        // directly.
        QTRY_COMPARE(body->attachmentDownloadStatus(), kit::DownloadStatus::Succeeded);
        // Nothing played, nothing acknowledged, nothing marked played.
        QVERIFY(kit::AudioPlayer::played().isEmpty());
        // A voice message is acknowledged when it is played; a tap that only starts the download
        // must not do it.
        QVERIFY(env->chat().readAcksSent().isEmpty());
        QVERIFY(!screen->playback()->isPlayingAudio());
    }

    void voicePlaysStopsAndSwitches()
    {
        const QString first = recordedAmr();
        const QString second = recordedAmr();
        const auto a = env->storeBody(kit::MessageBody::voice({first, "audio", 2}), Env::kNow - 60);
        const auto b = env->storeBody(kit::MessageBody::voice({second, "audio", 2}), Env::kNow - 50);
        ChatViewController* screen = env->open();
        const MessageModelPtr modelA = modelOf(screen, a);
        QVERIFY(tapRow(screen, modelA, RowTap::Voice));
        // played() counts starts and a stop takes nothing away, so the number goes 1, 2, 3 through
        // this test.
        QTRY_COMPARE(kit::AudioPlayer::played().size(), 1);
        QVERIFY(screen->playback()->isPlayingAudio());
        QTRY_VERIFY(env->chat().readAcksSent().contains(a->messageId()));
        // The played mark is kept in the message's own extension, not just in the row's model.
        QCOMPARE(a->ext()->value("isPlayed").toBool(), true);
        // A second tap stops it.
        QVERIFY(tapRow(screen, modelOf(screen, a), RowTap::Voice));
        QVERIFY(!screen->playback()->isPlayingAudio());
        QVERIFY(!EMCDDeviceManager::sharedInstance().isPlaying());
        // Another one switches.
        QVERIFY(tapRow(screen, modelOf(screen, a), RowTap::Voice));
        QTRY_COMPARE(kit::AudioPlayer::played().size(), 2);
        // Tapped while the first is still playing: a third start is recorded and the playing flag
        // moves from one row to the other, so one message plays at a time.
        QVERIFY(tapRow(screen, modelOf(screen, b), RowTap::Voice));
        QTRY_COMPARE(kit::AudioPlayer::played().size(), 3);
        QVERIFY(modelOf(screen, b)->isPlaying);
        QVERIFY(!modelOf(screen, a)->isPlaying);
        // The end of playback resets the flag.
        env->clock.advance(5);
        // The recordings last two seconds, so five seconds of kit time are well past the end.
        QTRY_VERIFY(!screen->playback()->isPlayingAudio());
        QVERIFY(!modelOf(screen, b)->isPlaying);
    }

    void proximitySwitchesTheAudioRoute()
    {
        ChatViewController* screen = env->open();
        auto& session = kit::AudioSession::sharedInstance();
        // The handler is called directly in place of a sensor: true selects the category that can
        // also record, false the one for playback alone.
        screen->playback()->proximitySensorChanged(true);
        QCOMPARE(session.category(), kit::AudioSession::CategoryPlayAndRecord);
        screen->playback()->proximitySensorChanged(false);
        QCOMPARE(session.category(), kit::AudioSession::CategoryPlayback);
        QVERIFY(session.isActive());
    }

    void imagesOpenInTheBrowser_data()
    {
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<bool>("remote");
        // An empty hint means the picture must open; a text means the fetch must fail with it.
        QTest::addColumn<QString>("hint");
        QTest::newRow("downloaded") << true << false << "";
        QTest::newRow("fetched first") << false << true << "";
        QTest::newRow("fetch fails") << false << false << "大图获取失败!";
    }
    void imagesOpenInTheBrowser()
    {
        QFETCH(bool, downloaded);
        QFETCH(bool, remote);
        QFETCH(QString, hint);
        auto body =
            kit::MessageBody::image(downloaded ? writeFile("p.png", pngBytes()) : QString(), QSizeF(20, 10));
        // The remote path is set in all three cases. What makes the fetch fail is that no file was
        // added under it.
        body->setRemotePath("remote:p.png");
        body->setAttachmentDownloadStatus(downloaded ? kit::DownloadStatus::Succeeded
                                                     : kit::DownloadStatus::Pending);
        if (remote)
            env->chat().addRemoteFile("remote:p.png", pngBytes());
        const auto message = env->storeBody(body, Env::kNow - 60);
        ChatViewController* screen = env->open();
        auto& reader = MessageReadManager::defaultManager();
        reader.showBrowserWithImages({});
        // The manager outlives the test, so the failing case compares with the count it had before
        // the tap.
        const int before = int(reader.photos().size());
        QVERIFY(tapRow(screen, modelOf(screen, message), RowTap::Image));
        // Checked without waiting: the hint has to come with the tap, before the fetch can end.
        if (!downloaded)
            QVERIFY(env->hints().contains("正在获取大图..."));
        if (hint.isEmpty()) {
            QTRY_COMPARE(reader.photos().size(), 1);
        } else {
            QTRY_VERIFY(env->hints().contains(hint));
            // A failed fetch must leave the browser's photos as they were.
            QCOMPARE(int(reader.photos().size()), before);
        }
    }

    // A finger's tap on a picture opens the viewer; the picture's row keeps no selection,
    // behind the viewer or after "完成" closes it.
    void aPicturesRowStaysPlainAroundTheViewer()
    {
        auto body = kit::MessageBody::image(writeFile("p.png", pngBytes()), QSizeF(20, 10));
        body->setAttachmentDownloadStatus(kit::DownloadStatus::Succeeded);
        const auto message = env->storeBody(body, Env::kNow - 60);
        ChatViewController* screen = env->open();
        const auto row = screen->list()->rowOfMessage(modelOf(screen, message)->messageId());
        QVERIFY(row);
        kit::TableView* table = screen->tableView();
        auto* cell = qobject_cast<EMChatViewCell*>(table->cellForRowAtIndexPath({0, *row}));
        QVERIFY(cell);
        kit::PhotoBrowser* browser = MessageReadManager::defaultManager().photoBrowser();
        // A touch at the middle of the bubble itself, in place of tapRow, since the row's
        // selection depends on how the touch is handled.
        kt::test::tap(cell->bubbleView(), cell->bubbleView()->rect().center());
        env->clock.advance(1);
        // A presenting controller means that the viewer is on the screen; it is null again once
        // the viewer is closed.
        QVERIFY(browser->navigationController()->presentingViewController());
        QVERIFY(!table->indexPathForSelectedRow());

        browser->navigationItem()->rightBarButtonItem()->trigger();
        env->clock.advance(1);
        QVERIFY(!browser->navigationController()->presentingViewController());
        QVERIFY(!table->indexPathForSelectedRow());
        // The table's selected row and the cell's own flag are separate states, so both are
        // checked.
        QVERIFY(!cell->isSelected());
    }

    void videosPlayOrSayTheyFailed_data()
    {
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<bool>("remote");
        QTest::newRow("downloaded") << true << false;
        QTest::newRow("fetched first") << false << true;
        QTest::newRow("fetch fails") << false << false;
    }
    void videosPlayOrSayTheyFailed()
    {
        QFETCH(bool, downloaded);
        QFETCH(bool, remote);
        auto body =
            kit::MessageBody::video(downloaded ? writeFile("v.mp4", "mp4") : QString(), "video.mp4", 2);
        body->setRemotePath("remote:v.mp4");
        body->setAttachmentDownloadStatus(downloaded ? kit::DownloadStatus::Succeeded
                                                     : kit::DownloadStatus::Pending);
        if (remote)
            env->chat().addRemoteFile("remote:v.mp4", "mp4");
        const auto message = env->storeBody(body, Env::kNow - 60);
        ChatViewController* screen = env->open();
        QVERIFY(tapRow(screen, modelOf(screen, message), RowTap::Video));
        if (!downloaded)
            QVERIFY(env->hints().contains("正在获取视频..."));
        env->clock.advance(1);
        env->settle();
        // A local file plays at once and a remote one after its fetch; with neither there is
        // nothing to play.
        const bool plays = downloaded || remote;
        // Compares presence with the expectation. In the failing case this holds at once, so the
        // hint is awaited separately below.
        QTRY_COMPARE(qobject_cast<kit::VideoPlayerController*>(
                         env->window->rootViewController()->presentedViewController()) != nullptr,
                     plays);
        if (!plays)
            QTRY_VERIFY(env->hints().contains("视频获取失败!"));
    }

    void theMenuActsOnThePressedMessage()
    {
        // Three messages a minute apart share a time row; the last one has a row of its own.
        const auto a = env->store("甲", Env::kNow - 600);
        // The first three messages lie 10 seconds apart and the fourth comes 280 seconds after the
        // third, which is enough for a time row of its own.
        const auto b = env->store("乙", Env::kNow - 590);
        const auto loc = env->storeBody(kit::MessageBody::location(1, 2, "某地"), Env::kNow - 580);
        const auto c = env->store("丙", Env::kNow - 300);
        ChatViewController* screen = env->open();
        // The rows are now time, 甲, 乙, 某地, time, 丙, numbered 0 to 5; the presses below rely on
        // these numbers.
        QCOMPARE(screen->list()->dataSource().size(), 6);
        longPress(screen, 0);  // a time row: no menu
        // An empty id means that no message is held for a menu.
        QVERIFY(screen->list()->longPressMessageId().isEmpty());
        longPress(screen, 3);
        QCOMPARE(screen->list()->longPressMessageId(), loc->messageId());
        // A location has no text to copy, so deleting is the one action offered.
        QCOMPARE(screen->list()->menuController()->titles(), QStringList{"删除"});
        longPress(screen, 2);
        QCOMPARE(screen->list()->menuController()->titles(), (QStringList{"复制", "删除"}));
        QVERIFY(screen->list()->menuController()->perform("复制"));
        QCOMPARE(kit::Clipboard::string(), "乙");
        // Performing an action lets go of the message, so a later one can't act on it by accident.
        QVERIFY(screen->list()->longPressMessageId().isEmpty());

        // Deleting a message followed by one of its time group keeps the time row.
        longPress(screen, 1);
        screen->list()->menuController()->perform("删除");
        // Left are time, 乙, 某地, time, 丙: the first time row stays because 乙 still needs it.
        QCOMPARE(screen->list()->dataSource().size(), 5);
        QVERIFY(screen->list()->dataSource()[0].isTime());
        QVERIFY(!screen->list()->rowOfMessage(a->messageId()));
        // Deleting reaches the store as well as the list, or the message would return with the
        // next load.
        QVERIFY(!env->chat().store()->message(a->messageId()));
        // The last message goes with its time row.
        longPress(screen, 4);
        screen->list()->menuController()->perform("删除");
        // 丙 was row 4 and its time row 3. Both go, as nothing else stands under that time, leaving
        // time, 乙, 某地.
        QCOMPARE(screen->list()->dataSource().size(), 3);
        QVERIFY(!screen->list()->rowOfMessage(c->messageId()));
        // messages() leaves out time rows: three rows, two messages.
        QCOMPARE(screen->list()->messages().size(), 2);
        Q_UNUSED(b);
    }

    void theMenuKeepsItsMessageWhenAnOlderPageComes()
    {
        // Each text is its own number, oldest first, so the newest message is "24" and a wrong row
        // shows up as a wrong number.
        for (int i = 0; i < 25; ++i)
            env->store(QString::number(i), Env::kNow - 30000 + i * 120);
        ChatViewController* screen = env->open();
        const int row = int(screen->list()->dataSource().size()) - 1;
        const QString pressed = screen->list()->dataSource()[row].model->messageId();
        longPress(screen, row);
        QCOMPARE(screen->list()->longPressMessageId(), pressed);
        // Older messages go in above and shift the row numbers while the menu is open. The menu
        // must hold on to the message id, because the old number now belongs to another message.
        screen->list()->loadMoreMessagesFrom(0, ChatViewController::kPageSize, true);
        env->settle();
        QCOMPARE(screen->list()->messages().size(), 25);
        screen->list()->menuController()->perform("复制");
        QCOMPARE(kit::Clipboard::string(), "24");
        // The held press needs its row in view, so the list returns to the bottom before the
        // second round.
        screen->list()->scrollViewToBottom(false);
        env->settle();
        longPress(screen, int(screen->list()->dataSource().size()) - 1);
        QCOMPARE(screen->list()->longPressMessageId(), pressed);
        // All 25 are listed by now, so this load brings nothing new; it only disturbs the list
        // before the delete.
        screen->list()->loadMoreMessagesFrom(0, ChatViewController::kPageSize, true);
        env->settle();
        screen->list()->menuController()->perform("删除");
        QVERIFY(!screen->list()->rowOfMessage(pressed));
        QVERIFY(!env->chat().store()->message(pressed));
        // One less than 25: the repeated load left no duplicates, and the delete took one message.
        QCOMPARE(screen->list()->messages().size(), 24);
        QCOMPARE(screen->list()->messages().last()->firstBody()->text(), "23");
    }

    void resendOnlyForPendingOrFailed_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("resent");
        QTest::newRow("pending") << int(kit::MessageDeliveryState::Pending) << true;
        QTest::newRow("delivering") << int(kit::MessageDeliveryState::Delivering) << false;
        QTest::newRow("delivered") << int(kit::MessageDeliveryState::Delivered) << false;
        QTest::newRow("failed") << int(kit::MessageDeliveryState::Failed) << true;
    }
    void resendOnlyForPendingOrFailed()
    {
        QFETCH(int, state);
        QFETCH(bool, resent);
        const auto message = env->store("重发我", Env::kNow - 60, true);
        // Set on the stored message before opening, so the row is built with this state.
        message->setDeliveryState(kit::MessageDeliveryState(state));
        ChatViewController* screen = env->open();
        const auto row = screen->list()->rowOfMessage(message->messageId());
        auto* cell = qobject_cast<EMChatViewCell*>(screen->tableView()->cellForRowAtIndexPath({0, *row}));
        QVERIFY(cell);
        // The event is raised in all four states, whether or not a retry button shows, so it is
        // the handler that has to decline the delivering and delivered ones.
        QVERIFY(tapRow(screen, cell->messageModel(), RowTap::Resend));
        env->settle();
        // Storing a message does not count as sending, so the list is empty until a resend.
        QCOMPARE(env->chat().sentMessages().size(), resent ? 1 : 0);
    }

    // The app ended before a send was confirmed: the next start offers it for resending,
    // and the resend keeps its id (the peer drops an id it has).
    void aSendLeftDeliveringIsResendableAfterARestart()
    {
        // Holds the stored data across two environments, so it has to outlive both.
        QTemporaryDir data;
        // An assignment alone would build the new environment before the old one is destroyed; the
        // reset keeps two from existing at once.
        env.reset();
        env = std::make_unique<Env>(data.path());
        const auto left = env->store("没发完", Env::kNow - 60, true);
        left->setDeliveryState(kit::MessageDeliveryState::Delivering);
        // The changed state is written to the store, because the next environment knows only what
        // was saved there.
        QVERIFY(env->chat().store()->updateMessage(left));
        env.reset();

        // A second environment over the same folder stands for the next start of the app.
        env = std::make_unique<Env>(data.path());
        ChatViewController* screen = env->open();
        const auto row = screen->list()->rowOfMessage(left->messageId());
        QVERIFY(row);
        auto* cell = qobject_cast<EMChatViewCell*>(screen->tableView()->cellForRowAtIndexPath({0, *row}));
        QVERIFY(cell);
        // The state was saved as delivering, for which a resend is declined, so loading must have
        // turned it into one that can be sent again.
        QVERIFY(!cell->retryButton()->isHidden());
        QVERIFY(tapRow(screen, cell->messageModel(), RowTap::Resend));
        env->settle();
        QCOMPARE(env->chat().sentMessages().size(), 1);
        // The resend uses the stored message and not a new copy, which would have another id.
        QCOMPARE(env->chat().sentMessages().first()->messageId(), left->messageId());
        QCOMPARE(env->chat().store()->message(left->messageId())->deliveryState(),
                 kit::MessageDeliveryState::Delivered);
        // data is deleted when this function ends, which is before cleanup runs, so the
        // environment using the folder has to be closed here.
        env.reset();
    }
};

KT_TEST(TestChatViewTaps)
#include "tst_ChatViewTaps.moc"
