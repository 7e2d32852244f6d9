/*
 * Checks how chat messages become the view models shown in a conversation. The tests build a
 * message with message(), pass it to MessageModelManager::modelWithMessage() and compare the
 * model's fields with the message and its body. Whether a message counts as one's own depends on
 * shared state, namely the chat library's log-in and the session id that init() sets, so that
 * state must be in place before the conversion. The voice tests also look at the message and the
 * store afterwards, because the conversion can write to both. The last test repeats the conversion
 * on a queue while the GUI thread changes the same objects.
 */
#include "ChatEnvironment.h"
#include "Common/KTAccessNetInfo.h"
#include "PrivateChat/SubClass/ChatView/MessageView/MessageModelManager.h"
#include "kit/core/SerialQueue.h"
#include "kit/messaging/MemoryMessageStore.h"
#include "support/TestRegistry.h"

#include <QImage>
#include <QTest>
#include <atomic>

using namespace kt::test;

namespace {

// The folder must exist already, since QImage::save() does not create directories. The data is PNG
// whatever the name ends in.
QString writePicture(const QString& folder, const QString& name, QSize size)
{
    QImage pixels(size, QImage::Format_RGB32);
    pixels.fill(Qt::darkCyan);
    const QString path = folder + QLatin1Char('/') + name;
    pixels.save(path, "PNG");
    return path;
}

// By default the message has an empty extension, which is not the same as none: pass std::nullopt
// for a message without one. A null groupSender leaves the group sender unset.
kit::MessagePtr message(const QString& from, const kit::MessageBodyPtr& body,
                        const std::optional<QJsonObject>& ext = QJsonObject(),
                        kit::MessageType type = kit::MessageType::Chat, const QString& groupSender = QString())
{
    // Own messages are built as incoming ones too; what makes them one's own in these tests is the
    // sender's name.
    auto m = kit::InProcessChatManager::incoming(from, "kt_peer", body, ext, type);
    if (!groupSender.isNull())
        m->setGroupSenderName(groupSender);
    return m;
}

}  // namespace

class TestMessageModelManager : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatEnvironment> env;

    void logIn(const QString& name)
    {
        env->chat().addAccount(name, "pw");
        // The callback writes to this local by reference, so the function has to wait here until
        // the log-in has answered.
        bool done = false;
        env->chat().asyncLogin(name, "pw", [&done](const QJsonObject&, const auto&) { done = true; });
        QVERIFY(env->settleUntil([&] { return done; }));
    }

private slots:
    void init()
    {
        env = std::make_unique<ChatEnvironment>();
        // No log-in is made here. Unless a test calls logIn(), "kt_session" is therefore the
        // user's own name.
        KTAccessNetInfo::shareKTAccessNetInfo().setImcloudid("kt_session");
    }
    void cleanup() { env.reset(); }

    // Who sent it: the library's log-in name, else the session's id; a group message by
    // its group sender.
    void sender_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("groupSender");
        QTest::addColumn<bool>("isSender");
        QTest::addColumn<QString>("username");
        QTest::newRow("own, by log-in name") << true << "kt_me" << 0 << QString() << true << "kt_me";
        QTest::newRow("peer's") << true << "kt_bob" << 0 << QString() << false << "kt_bob";
        // Once the library has a log-in name the session id no longer counts, so this message is
        // someone else's.
        QTest::newRow("session id is not the log-in") << true << "kt_session" << 0 << QString() << false
                                                       << "kt_session";
        QTest::newRow("no record: session id") << false << "kt_session" << 0 << QString() << true
                                                << "kt_session";
        // In a group the from field holds kt_bob, but the group sender kt_me decides both
        // ownership and the name shown. The next row swaps the two and expects the opposite.
        QTest::newRow("group, own group sender") << true << "kt_bob" << 1 << "kt_me" << true << "kt_me";
        QTest::newRow("group, from field ignored") << true << "kt_me" << 1 << "kt_bob" << false << "kt_bob";
    }
    void sender()
    {
        QFETCH(bool, loggedIn);
        QFETCH(QString, from);
        QFETCH(int, type);
        QFETCH(QString, groupSender);
        if (loggedIn)
            logIn("kt_me");
        auto m = message(from, kit::MessageBody::text("hi"), QJsonObject(), kit::MessageType(type), groupSender);
        m->setIsRead(true);
        const MessageModelPtr model = MessageModelManager::modelWithMessage(m);
        // QTEST compares with the data column of the given name, which is why isSender and
        // username are not fetched above.
        QTEST(model->isSender, "isSender");
        QTEST(model->username, "username");
        QCOMPARE(model->messageType, qint64(type));
        QVERIFY(model->isRead);
        QVERIFY(!model->isPlaying);
        QCOMPARE(model->message, m);
        QCOMPARE(model->messageBody, m->firstBody());
        // Nickname and head picture are left blank by the conversion; whoever shows the model has
        // to fill them in.
        QVERIFY(model->nickName.isNull() && model->headImageURL.isEmpty());
    }

    // The fields of each body kind.
    void bodyKinds()
    {
        const QString folder = env->app.home();
        // Has to come before writePicture(), which cannot save into a folder that does not exist.
        QDir().mkpath(folder);
        const QString thumb = writePicture(folder, "thumb.png", {40, 30});

        // full.jpg is never written to disk; only the thumbnail is a real file.
        auto sentImage = kit::MessageBody::image(folder + "/full.jpg", {800, 600}, {40, 30});
        sentImage->setThumbnailLocalPath(thumb);
        auto own = MessageModelManager::modelWithMessage(message("kt_session", sentImage));
        QCOMPARE(own->type, qint64(2));
        QCOMPARE(own->size, QSizeF(800, 600));
        QCOMPARE(own->thumbnailSize, QSizeF(40, 30));
        QCOMPARE(own->localPath, folder + "/full.jpg");
        QCOMPARE(own->thumbnailImage.size(), QSizeF(40, 30));
        // The picture is 40 by 30 although size says 800 by 600: for an own message whose full
        // file cannot be loaded, the thumbnail takes its place.
        QCOMPARE(own->image.size(), QSizeF(40, 30));
        QVERIFY(own->imageRemoteURL.isEmpty());
        QVERIFY(own->thumbnailRemoteURL.isEmpty());

        auto receivedImage = kit::MessageBody::image(folder + "/missing.jpg", {800, 600}, {40, 30});
        receivedImage->setThumbnailLocalPath(thumb);
        receivedImage->setRemotePath("http://127.0.0.1:1/p.jpg");
        auto peers = MessageModelManager::modelWithMessage(message("kt_bob", receivedImage));
        QCOMPARE(peers->imageRemoteURL, QUrl("http://127.0.0.1:1/p.jpg"));
        // For a peer's message the full picture stays null even though a thumbnail is there, so
        // the remote address is what leads to the real one.
        QVERIFY(peers->image.isNull());
        QVERIFY(!peers->thumbnailImage.isNull());

        auto video = kit::MessageBody::video(folder + "/v.mp4", "v.mp4", 12);
        video->setSize({320, 240});
        video->setThumbnailLocalPath(thumb);
        auto v = MessageModelManager::modelWithMessage(message("kt_bob", video));
        QCOMPARE(v->type, qint64(3));
        QCOMPARE(v->size, QSizeF(320, 240));
        // Both sizes come from the video body, 320 by 240, and not from the thumbnail file, which
        // is 40 by 30.
        QCOMPARE(v->thumbnailSize, v->size);
        // For a video, localPath names the thumbnail and not v.mp4.
        QCOMPARE(v->localPath, thumb);
        QVERIFY(!v->image.isNull() && v->image == v->thumbnailImage);

        auto place = MessageModelManager::modelWithMessage(
            message("kt_bob", kit::MessageBody::location(31.23, 121.47, QStringLiteral("上海"))));
        QCOMPARE(place->type, qint64(4));
        QCOMPARE(place->address, QStringLiteral("上海"));
        QCOMPARE(place->latitude, 31.23);
        QCOMPARE(place->longitude, 121.47);

        auto text = MessageModelManager::modelWithMessage(message("kt_bob", kit::MessageBody::text("ok [):] [:D]")));
        QCOMPARE(text->type, qint64(1));
        // Codes in square brackets turn into emoji while the plain text and the spaces around them
        // stay.
        QCOMPARE(text->content, QStringLiteral("ok 😊 😃"));
        QCOMPARE(MessageModelManager::modelWithMessage(message("kt_bob", kit::MessageBody::text("")))->content,
                 QString(""));

        // Kinds without fields of their own pass on just their type; the other fields checked here
        // keep their empty defaults.
        for (const auto& body : {kit::MessageBody::file(folder + "/a.pdf", "a.pdf"), kit::MessageBody::command("x")}) {
            auto other = MessageModelManager::modelWithMessage(message("kt_bob", body));
            QCOMPARE(other->type, qint64(body->messageBodyType()));
            QVERIFY(other->content.isEmpty() && other->localPath.isEmpty() && other->image.isNull());
            QCOMPARE(other->time, qint64(0));
        }
        // A message without any body must still convert, with type 0, although there is no first
        // body to read.
        auto none = kit::Message::create("kt_peer", {});
        QCOMPARE(MessageModelManager::modelWithMessage(none)->type, qint64(0));
    }

    // The played flag of voice messages; a message with no extension gets one, stored.
    void voicePlayedFlag_data()
    {
        // The optional keeps "no extension" apart from "empty extension". Only the former is
        // filled in with isPlayed false; the latter stays as it was.
        QTest::addColumn<std::optional<QJsonObject>>("ext");
        QTest::addColumn<bool>("isPlayed");
        QTest::addColumn<QJsonObject>("extAfter");
        const QJsonObject relation{{"chat_from_nickname", "B"}};
        QTest::newRow("played") << std::optional(QJsonObject{{"isPlayed", true}}) << true
                                << QJsonObject{{"isPlayed", true}};
        // A number 1 counts as true, and the stored value is not rewritten as a boolean.
        QTest::newRow("played as a number") << std::optional(QJsonObject{{"isPlayed", 1}}) << true
                                            << QJsonObject{{"isPlayed", 1}};
        QTest::newRow("no key") << std::optional(relation) << false << relation;
        QTest::newRow("empty extension") << std::optional(QJsonObject()) << false << QJsonObject();
        QTest::newRow("no extension") << std::optional<QJsonObject>() << false
                                      << QJsonObject{{"isPlayed", false}};
    }
    void voicePlayedFlag()
    {
        QFETCH(std::optional<QJsonObject>, ext);
        QFETCH(QJsonObject, extAfter);
        kit::ChatVoice voice{env->app.home() + "/v.amr", "v.amr", 7};
        auto body = kit::MessageBody::voice(voice);
        body->setRemotePath("http://127.0.0.1:1/v.amr");
        auto m = message("kt_bob", body, ext);
        // The message must be in the store before the conversion, so that the added extension has
        // a stored record to go to.
        QVERIFY(env->chat().insertMessageToDB(m, false));
        const auto model = MessageModelManager::modelWithMessage(m);
        QCOMPARE(model->type, qint64(5));
        QTEST(model->isPlayed, "isPlayed");
        QCOMPARE(model->time, qint64(7));
        QCOMPARE(model->chatVoice.localPath, voice.localPath);
        QCOMPARE(model->localPath, voice.localPath);
        QCOMPARE(model->remotePath, QString("http://127.0.0.1:1/v.amr"));
        QCOMPARE(m->ext(), std::optional(extAfter));
        auto* store = dynamic_cast<kit::MemoryMessageStore*>(env->chat().store().get());
        QVERIFY(store);
        // A given extension must be found unchanged in the store. Where there was none, the store
        // must hold the new {"isPlayed": false}, so the flag outlasts this message object.
        QCOMPARE(store->storedExt(m->messageId()), ext ? ext : std::optional(extAfter));
    }

    // Delivery state and id come from the message at each read.
    void statusFollowsTheMessage()
    {
        auto m = message("kt_session", kit::MessageBody::text("hi"));
        m->setDeliveryState(kit::MessageDeliveryState::Delivering);
        const auto model = MessageModelManager::modelWithMessage(m);
        // 1 stands for Delivering and 3 for Failed. The model is built once, so the second value
        // shows that status() asks the message instead of keeping a copy.
        QCOMPARE(model->status(), qint64(1));
        m->setDeliveryState(kit::MessageDeliveryState::Failed);
        QCOMPARE(model->status(), qint64(3));
        m->setMessageId("server-id");
        QCOMPARE(model->messageId(), QString("server-id"));
    }

    // The factory runs on the chat screen's formatting queue while the GUI thread goes
    // on changing the message, the log-in record and the session.
    void factoryOnTheFormattingQueue()
    {
        // Logging in first makes kt_me the own name, so isSender must be true in all 200 models
        // whatever the loop below changes.
        logIn("kt_me");
        // Without an extension the conversion has to write one, so the queue changes the message
        // too and does not merely read it.
        auto voice = message("kt_me", kit::MessageBody::voice({env->app.home() + "/v.amr", "v.amr", 3}),
                             std::nullopt);
        QVERIFY(env->chat().insertMessageToDB(voice, false));
        QList<MessageModelPtr> built;
        {
            kit::SerialQueue queue(QStringLiteral("formatting"));
            // The first function builds the model on the queue; the second receives the result and
            // appends it to built, with this as its context object.
            for (int i = 0; i < 200; ++i)
                queue.run([voice] { return MessageModelManager::modelWithMessage(voice); }, this,
                          [&built](MessageModelPtr model) { built << model; });
            for (int i = 0; i < 200; ++i) {
                // Odd and even turns alternate the state and the read flag, so the message keeps
                // changing while models are being built from it.
                voice->setDeliveryState(i % 2 ? kit::MessageDeliveryState::Delivered
                                              : kit::MessageDeliveryState::Delivering);
                voice->setIsRead(i % 2);
                KTAccessNetInfo::shareKTAccessNetInfo().setNickname(QString::number(i));
            }
            // Needed before counting: the results must have been handed over, and the queue ends
            // with this block.
            queue.flush();
        }
        QCOMPARE(built.size(), 200);
        for (const auto& model : std::as_const(built)) {
            QVERIFY(model->isSender);
            QCOMPARE(model->time, qint64(3));
            QVERIFY(!model->isPlayed);
        }
        // However many conversions ran, the extension must hold the single flag, still false.
        QCOMPARE(voice->ext(), std::optional(QJsonObject{{"isPlayed", false}}));
    }
};

KT_TEST(TestMessageModelManager)
#include "tst_MessageModelManager.moc"
