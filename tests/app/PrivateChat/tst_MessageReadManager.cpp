/*
 * Checks how the shared message manager marks voice messages as playing and played, and how it
 * presents pictures in a browser. A helper puts an incoming voice message into the chat store and
 * wraps it in a model; a tap hands that model to the manager, whose (previous, current) callbacks
 * are gathered in a list, and the stored extension is read back to see what was written. The
 * manager and the sound device are shared by the whole process, so the manager is stopped before
 * and after each test and the device after it, around a fresh environment.
 */
#include "ChatEnvironment.h"
#include "External/DeviceUtil/EMCDDeviceManager.h"
#include "PrivateChat/SubClass/ChatView/MessageView/MessageModelManager.h"
#include "PrivateChat/SubClass/ChatView/MessageView/MessageReadManager.h"
#include "kit/core/Files.h"
#include "kit/media/AudioPlayer.h"
#include "kit/ui/ImageView.h"
#include "kit/messaging/MemoryMessageStore.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace kt::test;

namespace {

// One second of 8 kHz 16-bit mono silence in a standard 44-byte-header WAV.
QString writeWav(const QString& path)
{
    // 8000 samples of 2 bytes give 16000 data bytes, so the RIFF size below is 36 + 16000 = 16036:
    // the whole 16044-byte file less its first 8 bytes.
    const int samples = 8000;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QDataStream out(&file);
    // WAV numbers are little-endian, while QDataStream writes big-endian unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    // The stream keeps no buffer of its own, so writing to the file directly still lands behind
    // the header. The file is closed as the function returns, before a caller can play it.
    file.write(QByteArray(samples * 2, '\0'));
    return path;
}

using Seen = QList<std::pair<MessageModelPtr, MessageModelPtr>>;

}  // namespace

class TestMessageReadManager : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatEnvironment> env;
    MessageReadManager& manager() { return MessageReadManager::defaultManager(); }

    MessageModelPtr voiceModel(const std::optional<QJsonObject>& ext, const QString& name = "a")
    {
        // The body names a .wav path under the environment's home, but no file is made here; a
        // test that needs sound writes it itself.
        auto m = kit::InProcessChatManager::incoming(
            "kt_bob", "kt_me", kit::MessageBody::voice({env->app.home() + "/" + name + ".wav", name, 1}), ext);
        // Stored first, so that storedExt can find the message by its id and show what a tap
        // changed.
        env->chat().insertMessageToDB(m, false);
        auto model = std::make_shared<MessageModel>();
        // 5 is the type the manager accepts as voice; the rows of firstTap_data expect 1 and 2 to
        // be refused.
        model->type = 5;
        model->message = m;
        model->messageBody = m->firstBody();
        model->isPlayed = ext && MessageModelManager::isPlayedInExt(*ext);
        return model;
    }
    std::optional<QJsonObject> storedExt(const MessageModelPtr& model)
    {
        // Relies on the environment's store being the in-memory one, which can hand back the
        // extension as stored, apart from the model's own copy.
        auto* store = dynamic_cast<kit::MemoryMessageStore*>(env->chat().store().get());
        return store->storedExt(model->messageId());
    }
    bool tap(const MessageModelPtr& model, Seen& seen)
    {
        return manager().prepareMessageAudioModel(
            model, [&seen](const MessageModelPtr& prev, const MessageModelPtr& now) { seen.append({prev, now}); });
    }

private slots:
    void init()
    {
        env = std::make_unique<ChatEnvironment>();
        QDir().mkpath(env->app.home());
        kit::AudioPlayer::setAudible(false);
        // The manager outlives a test, so a model left over from an earlier one would show up as
        // the previous message in the first callback.
        manager().stopMessageAudioModel();
    }
    void cleanup()
    {
        manager().stopMessageAudioModel();
        EMCDDeviceManager::sharedInstance().stopPlaying();
        env.reset();
    }

    // The first tap on a message: the answer, the flags and what is written to the store.
    void firstTap_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<std::optional<QJsonObject>>("ext");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<std::optional<QJsonObject>>("stored");
        const QJsonObject relation{{"chat_from_nickname", "B"}};
        QJsonObject relationPlayed = relation;
        // The expected result keeps the other key: marking as played adds to the extension and
        // does not replace it.
        relationPlayed.insert("isPlayed", true);
        QTest::newRow("unplayed") << 5 << std::optional(QJsonObject{{"isPlayed", false}}) << true
                                  << std::optional(QJsonObject{{"isPlayed", true}});
        QTest::newRow("unplayed, key missing") << 5 << std::optional(relation) << true
                                               << std::optional(relationPlayed);
        // Without an extension the tap still succeeds and sets both flags on the model, yet the
        // store stays without one.
        QTest::newRow("no extension: none written") << 5 << std::optional<QJsonObject>() << true
                                                    << std::optional<QJsonObject>();
        QTest::newRow("text") << 1 << std::optional(QJsonObject{{"isPlayed", false}}) << false
                              << std::optional(QJsonObject{{"isPlayed", false}});
        QTest::newRow("picture") << 2 << std::optional(QJsonObject{{"isPlayed", false}}) << false
                                 << std::optional(QJsonObject{{"isPlayed", false}});
    }
    void firstTap()
    {
        QFETCH(int, type);
        QFETCH(std::optional<QJsonObject>, ext);
        QFETCH(bool, answer);
        const MessageModelPtr model = voiceModel(ext);
        // Changed after the voice body is built, so a refusal comes from the type and not from the
        // body.
        model->type = type;
        Seen seen;
        QCOMPARE(tap(model, seen), answer);
        QTEST(storedExt(model), "stored");
        QCOMPARE(model->isPlaying, answer);
        QCOMPARE(model->isPlayed, answer);
        if (answer) {
            QCOMPARE(seen, (Seen{{nullptr, model}}));
            QCOMPARE(manager().audioMessageModel(), model);
        } else {
            QVERIFY(seen.isEmpty());
            QVERIFY(!manager().audioMessageModel());
        }
    }

    // A message already played is not written again, even when its stored copy differs.
    void alreadyPlayedNotWrittenAgain()
    {
        const MessageModelPtr model = voiceModel(QJsonObject{{"isPlayed", true}, {"x", 1}});
        // The model's copy now lacks x. Were the tap to write it back, the stored extension would
        // lose x as well, and the last comparison would fail.
        model->message->setExt(QJsonObject{{"isPlayed", true}});
        Seen seen;
        QVERIFY(tap(model, seen));
        QCOMPARE(storedExt(model), std::optional(QJsonObject{{"isPlayed", true}, {"x", 1}}));
    }

    // A plays; a tap on B moves the playing mark; a tap on B again stops the sound
    // (whose completion never comes); playback of A ending reports A.
    void tapSequence()
    {
        const MessageModelPtr a = voiceModel(QJsonObject{{"isPlayed", false}}, "a");
        const MessageModelPtr b = voiceModel(QJsonObject{{"isPlayed", false}}, "b");
        auto& device = EMCDDeviceManager::sharedInstance();
        Seen seen;
        QVERIFY(!manager().stopMessageAudioModel());  // idle

        QVERIFY(tap(a, seen));
        QVERIFY(tap(b, seen));
        QVERIFY(!a->isPlaying && b->isPlaying);
        QCOMPARE(seen.last(), (std::pair{a, b}));

        int played = 0;
        device.asyncPlayingWithPath(writeWav(env->app.home() + "/b.wav"), [&played](const auto&) { ++played; });
        QVERIFY(env->settleUntil([&] { return device.isPlaying(); }));
        // Here false means that the tap ended playback: the callback gets b as previous and null
        // as current, and b stays marked as played.
        QVERIFY(!tap(b, seen));
        QCOMPARE(seen.last(), (std::pair{b, MessageModelPtr()}));
        QVERIFY(!b->isPlaying && b->isPlayed);
        QVERIFY(!device.isPlaying());
        QVERIFY(!manager().audioMessageModel());
        // Two seconds are past the end of the one-second sound, so a completion still pending
        // would have raised the counter by now.
        env->clock.advance(2);
        env->settle();
        QCOMPARE(played, 0);

        QVERIFY(tap(a, seen));  // already played: started again
        QCOMPARE(seen.last(), (std::pair{MessageModelPtr(), a}));
        QCOMPARE(manager().stopMessageAudioModel(), a);
        QVERIFY(!a->isPlaying);
        QVERIFY(!manager().stopMessageAudioModel());
    }

    // One picture is shown in the browser, in a navigation screen that fades in over
    // the key window's root; an empty list shows nothing.
    void showsPictures()
    {
        kit::Window window;
        auto* root = new kit::ViewController;
        window.setRootViewController(root);
        window.makeKeyAndVisible();

        manager().showBrowserWithImages({});
        QVERIFY(!root->presentedViewController());

        QImage pixels(30, 20, QImage::Format_RGB32);
        pixels.fill(Qt::yellow);
        manager().showBrowserWithImages({kit::Image(pixels)});
        auto* nav = qobject_cast<kit::NavigationController*>(root->presentedViewController());
        QVERIFY(nav);
        QCOMPARE(nav->modalTransitionStyle(), kit::ModalTransitionStyleCrossDissolve);
        QCOMPARE(nav->topViewController(), manager().photoBrowser());
        kit::PhotoBrowser* browser = manager().photoBrowser();
        QCOMPARE(manager().numberOfPhotosInPhotoBrowser(browser), 1);
        // The manager feeds the browser by index: with one photo, index 1 is past the end and
        // gives null.
        QVERIFY(!manager().photoBrowser(browser, 1));
        QCOMPARE(browser->numberOfPhotos(), 1);
        QCOMPARE(browser->currentIndex(), 0);
        QVERIFY(browser->displayNavArrows() && !browser->displayActionButton());
        QVERIFY(!browser->displaySelectionButtons() && !browser->enableGrid() && browser->zoomPhotosToFill());
        // The fade runs on the virtual clock, so advancing it by a second brings the view to full
        // opacity without waiting.
        env->clock.advance(1);
        QCOMPARE(nav->view()->alpha(), 1.0);
        QCOMPARE(browser->pageImageView(0)->image().size(), QSizeF(30, 20));

        root->dismissViewControllerAnimated(false);
        QVERIFY(!root->presentedViewController());
        env->settle();
        // The browser and its navigation screen stay for the next pictures.
        manager().showBrowserWithImages({env->app.home() + "/missing.png", QUrl("http://127.0.0.1:1/p.jpg")});
        QCOMPARE(root->presentedViewController(), nav);
        // Both entries count at once, a path with no file and an address alike; the list is
        // checked here, not the loading.
        QCOMPARE(browser->numberOfPhotos(), 2);
        QCOMPARE(manager().photoBrowser(browser, 1)->url(), QUrl("http://127.0.0.1:1/p.jpg"));
        root->dismissViewControllerAnimated(false);
    }
};

KT_TEST(TestMessageReadManager)
#include "tst_MessageReadManager.moc"
