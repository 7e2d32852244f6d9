/*
 * Drives the chat screen's input bar against an in-process chat service and a clock moved by hand,
 * then checks what reached the send log, the hints and the toasts. A new environment with an open
 * conversation is built before each test, and its status lookup is awaited so that a late answer
 * cannot change the rules midway. Touches are simulated by sending control events or calling the
 * input object directly. Advancing the clock moves timed work on, and settling lets queued work
 * finish before the assertions look at the result.
 */
#include "Common/UIViewController+HUD.h"
#include "ConversationEnvironment.h"
#include "kit/core/NotificationCenter.h"
#include "kit/media/AudioSession.h"
#include "kit/ui/Button.h"
#include "kit/ui/HUD.h"
#include "kit/ui/ImagePicker.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTest>

using namespace kt::test;

namespace {

using Env = ConversationEnvironment;

}  // namespace

class TestChatViewInput : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Cleared in cleanup() before the environment goes, so it never outlives the objects it points
    // into.
    ChatViewController* screen = nullptr;

    kit::Button* talk() { return screen->chatToolBar()->recordButton(); }
    void press() { talk()->sendActionsForControlEvents(kit::ControlEventTouchDown); }
    void release() { talk()->sendActionsForControlEvents(kit::ControlEventTouchUpInside); }
    // The overlay counts as shown only while its parent is the screen's own view; a record view
    // that exists but hangs elsewhere, or nowhere, reads as not shown.
    bool overlayShown() const
    {
        kit::View* overlay = screen->chatToolBar()->recordView();
        return overlay && overlay->parentWidget() == screen->view();
    }

private slots:
    void init()
    {
        env = std::make_unique<Env>();
        screen = env->open();
        env->waitForLookup();
        // The recording tests need the record button, so the bar's style is toggled once up front.
        screen->chatToolBar()->buttonAction(screen->chatToolBar()->styleChangeButton());
    }
    void cleanup()
    {
        screen = nullptr;
        // The audio session is a process-wide singleton: a provider left in place would go on
        // refusing the microphone in later tests.
        kit::AudioSession::sharedInstance().setRecordPermissionProvider({});
        env.reset();
    }

    void aHeldRecordingGoesOutAsVoice()
    {
        press();
        QVERIFY(overlayShown());
        // The length is measured on this clock, not in real time, so advancing by 3 gives a
        // duration of exactly 3 below.
        env->clock.advance(3);
        release();
        QTRY_COMPARE(env->chat().sentMessages().size(), 1);
        const kit::MessageBodyPtr body = env->chat().sentMessages().first()->firstBody();
        QCOMPARE(body->messageBodyType(), kit::MessageBodyType::Voice);
        QCOMPARE(body->duration(), 3);
        QCOMPARE(body->displayName(), "audio");
        // Reads the file back from disk; a body that merely named a path, or held another format,
        // would fail on the six-byte AMR header.
        QFile amr(body->localPath());
        QVERIFY(amr.open(QIODevice::ReadOnly));
        QCOMPARE(amr.read(6), QByteArray("#!AMR\n"));
        env->settle();
        // 5 is the number of the voice body kind, so the row's model must agree with the message
        // that was sent.
        QCOMPARE(screen->list()->dataSource().last().model->type, 5);
    }

    // Half a second is too short to send. The button is disabled, one second on the clock enables
    // it again, and the last check waits two seconds more to catch a message sent late.
    void aShortRecordingLocksTheButtonForASecond()
    {
        press();
        env->clock.advance(0.5);
        release();
        env->settle();
        QVERIFY(env->hints().contains("录音时间太短了"));
        QVERIFY(!talk()->isEnabled());
        env->clock.advance(1);
        env->settle();
        QVERIFY(talk()->isEnabled());
        QVERIFY(!UIViewControllerHUD::HUD(screen) || !UIViewControllerHUD::HUD(screen)->isShowing());
        env->clock.advance(2);
        env->settle();
        QVERIFY(env->chat().sentMessages().isEmpty());
    }

    void aRefusedMicrophoneShowsNothingThenTooShort()
    {
        // Answers within the call itself, so the refusal is already known when press() returns.
        kit::AudioSession::sharedInstance().setRecordPermissionProvider([](auto answer) { answer(false); });
        press();
        QVERIFY(!overlayShown());
        QVERIFY(!EMCDDeviceManager::sharedInstance().isRecording());
        // Held for 2 seconds, yet the hint is still the one for a short recording, because none
        // was running.
        env->clock.advance(2);
        release();
        env->settle();
        QVERIFY(env->hints().contains("录音时间太短了"));
        QVERIFY(env->chat().sentMessages().isEmpty());
    }

    void theSixtySecondFinishSendsOnce()
    {
        press();
        // At 60 the recording ends and is sent with the button still down. The release that
        // follows finds nothing to finish, so the count must stay at 1.
        env->clock.advance(60);
        QTRY_COMPARE(env->chat().sentMessages().size(), 1);
        release();
        env->clock.advance(2);
        env->settle();
        QCOMPARE(env->chat().sentMessages().size(), 1);
        QCOMPARE(env->chat().sentMessages().first()->firstBody()->duration(), 60);
    }

    void aBlockedRecordingIsRefused()
    {
        // The lookup made on opening has already been answered, so the new answer counts only
        // after another one. Covering the screen and uncovering it brings that about.
        env->answerLookup(QJsonObject{{"Result", 0}, {"isdefriend", 1}, {"chat_status", 1}});
        env->nav->pushViewController(new kit::ViewController, false);
        env->nav->popViewControllerAnimated(false);
        // Sending is open until the answer has been taken in, so pressing earlier could let the
        // voice message out.
        QTRY_COMPARE(screen->outbox()->defriendStatus(), 1);
        press();
        env->clock.advance(3);
        release();
        QTRY_VERIFY(env->toasts().contains(kKTAlertViewString));
        QVERIFY(env->chat().sentMessages().isEmpty());
    }

    void anAlbumPhotoGoesOut()
    {
        screen->input()->moreViewPhotoAction(nullptr);
        env->settle();
        auto* picker = qobject_cast<kit::ImagePicker*>(screen->presentedViewController());
        QVERIFY(picker);
        QCOMPARE(picker->sourceType(), kit::ImagePicker::SourceTypePhotoLibrary);
        // The screen counts as invisible while the picker covers it, and must be visible again
        // once a photo is picked or the picker cancelled.
        QVERIFY(screen->isInvisible());
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(Qt::red);
        picker->pickImage(photo);
        env->clock.advance(1);
        env->settle();
        QCOMPARE(env->chat().sentMessages().size(), 1);
        QCOMPARE(env->chat().sentMessages().first()->firstBody()->messageBodyType(),
                 kit::MessageBodyType::Image);
        QVERIFY(!screen->isInvisible());
        QVERIFY(!screen->presentedViewController());
    }

    void theCameraOrACancelSendsNothing()
    {
        kit::ImagePicker::setCameraAvailabilityProvider([] { return false; });
        screen->input()->moreViewTakePicAction(nullptr);
        env->settle();
        // Put back before the assertions: a failing QVERIFY returns at once and would leave the
        // static provider set for later tests.
        kit::ImagePicker::setCameraAvailabilityProvider({});
        QVERIFY(env->hints().contains("当前系统不支持拍照"));
        QVERIFY(!screen->presentedViewController());
        QVERIFY(!screen->isInvisible());

        screen->input()->moreViewPhotoAction(nullptr);
        env->settle();
        auto* picker = qobject_cast<kit::ImagePicker*>(screen->presentedViewController());
        QVERIFY(picker);
        picker->cancel();
        env->clock.advance(1);
        env->settle();
        QVERIFY(!screen->isInvisible());
        QVERIFY(env->chat().sentMessages().isEmpty());
    }

    void theLocationScreenAnswersTheScreen()
    {
        screen->input()->moreViewLocationAction(nullptr);
        env->clock.advance(1);
        env->settle();
        auto* location = qobject_cast<LocationViewController*>(env->nav->topViewController());
        QVERIFY(location);
        QVERIFY(location->isSendLocation());
        // The outbox is the delegate, so a chosen place goes straight to the object that sends it.
        // The cast gives both sides the same pointer type for the comparison.
        QCOMPARE(location->delegate(), static_cast<LocationViewDelegate*>(screen->outbox()));
    }

    void theCallActionsPostTheirNotification()
    {
        QList<QVariantMap> posted;
        QObject observer;
        kit::NotificationCenter::defaultCenter().addObserver(
            &observer, "callOutWithChatter", [&posted](const kit::Notification& n) { posted << n.userInfo; });
        screen->input()->moreViewAudioCallAction(nullptr);
        screen->input()->moreViewVideoCallAction(nullptr);
        QCOMPARE(posted.size(), 2);
        QCOMPARE(posted[0].value("chatter").toString(), QString::fromLatin1(Env::kPeer));
        // Both calls use the same notification and differ only in type: 0 for audio, 1 for video.
        QCOMPARE(posted[0].value("type").toInt(), 0);
        QCOMPARE(posted[1].value("type").toInt(), 1);
        QVERIFY(screen->isInvisible());
        kit::NotificationCenter::defaultCenter().removeObserver(&observer);
    }

    void theListFollowsTheToolbar()
    {
        // Twelve rows make the content taller than the list; with less, the last row could not
        // reach the bottom edge checked below.
        for (int i = 0; i < 12; ++i)
            screen->outbox()->sendTextMessage(QString::number(i));
        env->settle();
        const double viewHeight = screen->view()->frame().height();
        // 46 + 216 = 262, so the list must end 262 above the bottom of the view. Going back to 46
        // afterwards lowers its edge by 216 again.
        screen->input()->didChangeFrameToHeight(46 + 216);
        env->clock.advance(0.3);
        env->settle();
        QCOMPARE(screen->tableView()->frame().bottom(), viewHeight - 262);
        // The last row ends on the list's bottom edge.
        kit::TableView* table = screen->tableView();
        const QRectF last = table->rectForRowAtIndexPath({0, int(screen->list()->dataSource().size()) - 1});
        QCOMPARE(last.bottom(), table->contentOffset().y() + table->frame().height());
        screen->input()->didChangeFrameToHeight(46);
        env->clock.advance(0.3);
        QCOMPARE(screen->tableView()->frame().bottom(), viewHeight - 46);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the .moc include below is needed for its
// meta-object to be compiled.
KT_TEST(TestChatViewInput)
#include "tst_ChatViewInput.moc"
