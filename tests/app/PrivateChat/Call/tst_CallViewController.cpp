#include "Common/KTStringsTable.h"
#include "PrivateChat/SubClass/Call/CallViewController.h"
#include "kit/core/Localization.h"
#include "kit/core/Bundle.h"
#include "kit/core/Clock.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/UserDefaults.h"
#include "kit/device/CallCenter.h"
#include "kit/device/DeviceInfo.h"
#include "kit/media/AudioPlayer.h"
#include "kit/media/AudioSession.h"
#include "kit/messaging/CallVideoView.h"
#include "kit/messaging/InProcessCallManager.h"
#include "kit/messaging/Message.h"
#include "kit/messaging/MessageBody.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Button.h"
#include "kit/ui/HUD.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace kt::test;
using Reason = kit::CallStatusChangedReason;
using Status = kit::CallSessionStatus;

namespace {

const QString kPeer = QStringLiteral("kt_bob");

kit::ChatError failure()
{
    return kit::ChatError{kit::ChatError::ServerNotReachable, QStringLiteral("对方不在线")};
}

}  // namespace

class TestCallViewController : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> app;
    std::unique_ptr<kit::VirtualClock> clock;
    std::unique_ptr<kit::Window> window;
    kit::ViewController* root = nullptr;
    kit::CallSessionPtr session;
    QPointer<CallViewController> screen;
    QList<kit::MessagePtr> records;
    int closes = 0;

    kit::InProcessCallManager& calls()
    {
        return static_cast<kit::InProcessCallManager&>(*kit::Messaging::sharedInstance().callManager());
    }
    CallViewController* open(bool incoming, kit::CallSessionType type = kit::CallSessionType::Audio)
    {
        session = calls().incomingCall(kPeer, type);
        screen = new CallViewController(session, incoming);
        root->presentViewController(screen, false);
        settle();
        return screen;
    }
    // Runs what is due now: status changes, the close's last steps, the dismissal.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            clock->advance(0);
        }
    }
    void change(Status status, Reason reason = Reason::Null, const kit::OptionalError& error = std::nullopt,
                kit::CallConnectType type = kit::CallConnectType::None)
    {
        session->connectType = type;
        calls().changeStatus(session, status, reason, error);
        settle();
    }
    void advance(double seconds)
    {
        clock->advance(seconds);
        settle();
    }
    kit::Button* button(const char* name) const { return screen->view()->findChild<kit::Button*>(name); }
    QString label(const char* name) const { return screen->view()->findChild<kit::Label*>(name)->text(); }
    void tap(const char* name)
    {
        button(name)->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        settle();
    }
    // The buttons in the action area, by name.
    QStringList actions() const
    {
        QStringList out;
        for (auto* b : screen->actionView()->findChildren<kit::Button*>())
            if (!b->isHidden())
                out << b->objectName();
        out.sort();
        return out;
    }
    QStringList recordTexts() const
    {
        QStringList out;
        for (const auto& m : records)
            out << m->firstBody()->text();
        return out;
    }
    QStringList hints() const
    {
        QStringList out;
        for (const kit::HUD* hud : window->findChildren<kit::HUD*>())
            if (hud->isVisibleTo(window.get()))
                out << hud->labelText();
        return out;
    }
    // Whether the screen has gone, once a dismissal would have run.
    bool dismissed()
    {
        advance(kit::ViewController::kTransitionDuration);
        return !root->presentedViewController();
    }

private slots:
    void init()
    {
        app = std::make_unique<AppFixture>();
        clock = std::make_unique<kit::VirtualClock>();
        kit::Messaging::sharedInstance().reset();
        kit::AudioSession::sharedInstance().reset();
        kit::AudioPlayer::reset();
        kit::CaptureDevice::setTestSource(kit::TestCameraSource());
        window = std::make_unique<kit::Window>();
        root = new kit::ViewController;
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        records.clear();
        closes = 0;
        auto& centre = kit::NotificationCenter::defaultCenter();
        centre.addObserver(this, kInsertCallMessageNotification, [this](const kit::Notification& n) {
            QVERIFY(!n.object);
            records << n.userInfo.value(kCallMessageKey).value<kit::MessagePtr>();
        });
        centre.addObserver(this, kCallControllerCloseNotification, [this](const kit::Notification& n) {
            QVERIFY(!n.object && n.userInfo.isEmpty());
            ++closes;
        });
    }
    void cleanup()
    {
        for (auto* alert : kit::SystemAlert::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        kit::NotificationCenter::defaultCenter().removeObserver(this);
        window.reset();
        settle();
        session.reset();
        kit::CaptureDevice::setTestSource(std::nullopt);
        kit::CaptureDevice::setAuthorizationStatusForTests(std::nullopt);
        kit::DeviceInfo::resetOverrides();
        kit::Messaging::sharedInstance().reset();
        clock.reset();
        app.reset();
    }

    // Opening, connecting after a while and ending, with what the screen shows and records.
    void states_data()
    {
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<int>("connectType");  // -1: never connects
        QTest::addColumn<double>("seconds");   // connected this long
        QTest::addColumn<int>("endReason");    // -1: never ends
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("controls");
        QTest::addColumn<QString>("record");

        const QStringList waiting{"answerButton", "rejectButton"};
        const QStringList calling{"hangupButton"};
        const QStringList talking{"hangupButton", "silenceButton", "speakerOutButton"};
        QTest::newRow("incoming") << true << -1 << 0.0 << -1 << "call.waiting" << waiting << "";
        QTest::newRow("outgoing") << false << -1 << 0.0 << -1 << "call.connecting" << calling << "";
        QTest::newRow("answered, direct") << true << 1 << 0.0 << -1 << "call.speak.direct" << talking << "";
        QTest::newRow("relayed") << false << 2 << 0.0 << -1 << "call.speak.relay" << talking << "";
        QTest::newRow("other connection") << false << 0 << 0.0 << -1 << "call.speak" << talking << "";
        QTest::newRow("talked 10 s") << false << 1 << 10.0 << 3 << "call.suspended" << talking << "call.over";
        QTest::newRow("hung up before it connected")
            << false << -1 << 0.0 << 3 << "call.suspended" << calling << "call.cancel";
        QTest::newRow("rejected") << false << -1 << 0.0 << 4 << "call.suspended" << calling
                                  << "call.rejected";
        QTest::newRow("busy") << false << -1 << 0.0 << 5 << "call.suspended" << calling << "call.in";
        QTest::newRow("no answer") << false << -1 << 0.0 << 2 << "call.suspended" << calling << "call.over";
        QTest::newRow("rejected within its first second")
            << true << 1 << 0.5 << 4 << "call.suspended" << talking << "call.rejected";
    }
    void states()
    {
        QFETCH(bool, incoming);
        QFETCH(int, connectType);
        QFETCH(double, seconds);
        QFETCH(int, endReason);
        QFETCH(QString, state);
        QFETCH(QStringList, controls);
        QFETCH(QString, record);

        open(incoming);
        QCOMPARE(label("nameLabel"), kPeer);
        QCOMPARE(screen->chatter(), kPeer);
        if (connectType >= 0) {
            change(Status::Connected, Reason::Null, std::nullopt, kit::CallConnectType(connectType));
            advance(seconds);
        }
        // Intermediate states and other calls change nothing.
        change(Status::Answering);
        auto other = calls().incomingCall(QStringLiteral("kt_carol"), kit::CallSessionType::Audio);
        calls().changeStatus(other, Status::Disconnected, Reason::Hangup);
        settle();
        if (endReason >= 0)
            change(Status::Disconnected, Reason(endReason));

        QCOMPARE(screen->statusLabel()->text(), state);
        QCOMPARE(actions(), controls);
        QCOMPARE(recordTexts(), record.isEmpty() ? QStringList() : QStringList{record});
        QCOMPARE(closes, endReason >= 0 ? 1 : 0);
        QCOMPARE(dismissed(), endReason >= 0);
        if (endReason >= 0) {
            // Late changes after the close are ignored.
            change(Status::Connected);
            change(Status::Disconnected, Reason::Hangup);
            QCOMPARE(records.size(), 1);
            QCOMPARE(closes, 1);
            QVERIFY(!calls().hasDelegate(screen));
        }
    }

    void theRecordAndTheClose()
    {
        kit::AudioSession::sharedInstance().setActive(true, false);
        open(false);
        change(Status::Disconnected, Reason::Hangup);
        QCOMPARE(records.size(), 1);
        const kit::MessagePtr message = records.first();
        QCOMPARE(message->to(), kPeer);
        QCOMPARE(message->messageBodies().size(), 1);
        QCOMPARE(message->firstBody()->messageBodyType(), kit::MessageBodyType::Text);
        QVERIFY(message->isRead());
        QCOMPARE(message->deliveryState(), kit::MessageDeliveryState::Delivered);
        QCOMPARE(closes, 1);
        QVERIFY(!kit::AudioSession::sharedInstance().isActive());
        QVERIFY(dismissed());
        QVERIFY(!screen || !screen->callSession());
    }

    void timeTexts_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("9 s") << 9 << "00:9";
        QTest::newRow("65 s") << 65 << "1:5";
        QTest::newRow("an hour") << 3600 << "1:0:0";
        QTest::newRow("3725 s") << 3725 << "1:2:5";
    }
    void timeTexts()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(CallViewController::timeText(seconds), text);
        if (seconds > 100)
            return;
        open(false);
        change(Status::Connected);
        advance(seconds);
        QCOMPARE(screen->timeLength(), seconds);
        QCOMPARE(label("timeLabel"), text);
    }

    // A failed connection records once and waits for the alert; whatever comes next closes once.
    void failure_data()
    {
        QTest::addColumn<bool>("endedFirst");
        QTest::newRow("the alert's button") << false;
        QTest::newRow("an ended status, then the button") << true;
    }
    void failure()
    {
        QFETCH(bool, endedFirst);
        open(false);
        change(Status::Connecting, Reason::Failure, ::failure());
        QCOMPARE(screen->statusLabel()->text(), QString("call.connectFailed"));
        QCOMPARE(recordTexts(), QStringList{"call.failed"});
        const auto alerts = kit::SystemAlert::visibleAlerts();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts[0]->title(), QString("error"));
        QCOMPARE(alerts[0]->message(), QString("对方不在线"));
        QCOMPARE(alerts[0]->buttonTitles(), QStringList{"ok"});
        QCOMPARE(alerts[0]->tag(), 100);
        QVERIFY(!dismissed());

        if (endedFirst)
            change(Status::Disconnected, Reason::Hangup);
        alerts[0]->dismissWithClickedButtonIndex(0, false);
        settle();
        QCOMPARE(recordTexts(), QStringList{"call.failed"});
        QCOMPARE(closes, 1);
        QVERIFY(dismissed());
        using Ended = QList<QPair<QString, Reason>>;
        QCOMPARE(calls().ended(), (endedFirst ? Ended{} : Ended{{session->sessionId, Reason::Null}}));
    }

    void endButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("record");
        QTest::newRow("reject") << "rejectButton" << false << "call.rejected" << 4 << "call.rejected";
        QTest::newRow("reject, refused") << "rejectButton" << true << "call.rejected" << 4 << "";
        QTest::newRow("hang up") << "hangupButton" << false << "call.dealloc" << 3 << "call.over";
        QTest::newRow("hang up, refused") << "hangupButton" << true << "call.dealloc" << 3 << "";
    }
    void endButtons()
    {
        QFETCH(QString, button);
        QFETCH(bool, refused);
        QFETCH(QString, hint);
        QFETCH(int, reason);
        QFETCH(QString, record);
        const bool hangup = button == "hangupButton";
        open(!hangup);
        if (hangup) {
            change(Status::Connected);
            advance(3);
        }
        if (refused)
            calls().setEndCallError(::failure());
        tap(button.toLatin1().constData());
        QCOMPARE(hints(), QStringList{hint});
        using Ended = QList<QPair<QString, Reason>>;
        QCOMPARE(calls().ended(), (Ended{{session->sessionId, Reason(reason)}}));
        QCOMPARE(recordTexts(), record.isEmpty() ? QStringList() : QStringList{record});
        QCOMPARE(closes, 1);
        QVERIFY(dismissed());
        if (hangup)
            QCOMPARE(screen ? screen->timeLength() : 3, 3);  // the clock stopped with the tap
    }

    void answerSetsTheAudioCategory_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("ambient") << kit::AudioSession::CategoryAmbient;
        QTest::newRow("already play and record") << kit::AudioSession::CategoryPlayAndRecord;
    }
    void answerSetsTheAudioCategory()
    {
        QFETCH(QString, before);
        kit::AudioSession& audio = kit::AudioSession::sharedInstance();
        audio.setCategory(before);
        const int asked = audio.requests().size();
        open(true);
        tap("answerButton");
        QCOMPARE(hints(), QStringList{"call.init"});
        QCOMPARE(calls().answered(), QStringList{session->sessionId});
        QCOMPARE(screen->audioCategory(), before);
        QCOMPARE(audio.category(), kit::AudioSession::CategoryPlayAndRecord);
        const bool switched = before != kit::AudioSession::CategoryPlayAndRecord;
        QCOMPARE(
            audio.requests().mid(asked),
            (switched ? QStringList{"category " + audio.CategoryPlayAndRecord, "active 1"} : QStringList{}));
        // The answer connects: hang up takes the place of reject and answer.
        QCOMPARE(actions(), (QStringList{"hangupButton", "silenceButton", "speakerOutButton"}));
        tap("hangupButton");
        QCOMPARE(audio.category(), before);
        QVERIFY(audio.isActive() == false);  // deactivated by the close
    }

    void muteAndLoudspeaker()
    {
        open(false);
        change(Status::Connected);
        tap("silenceButton");
        QVERIFY(button("silenceButton")->isSelected());
        QVERIFY(calls().isSilent(session->sessionId));
        tap("silenceButton");
        QVERIFY(!calls().isSilent(session->sessionId));
        QCOMPARE(label("silenceLabel"), QString("call.silence"));
        QCOMPARE(label("speakerOutLabel"), QString("call.speaker"));

        kit::AudioSession& audio = kit::AudioSession::sharedInstance();
        tap("speakerOutButton");
        QVERIFY(button("speakerOutButton")->isSelected());
        QCOMPARE(audio.outputOverride(), kit::AudioSession::PortOverride::Speaker);
        QVERIFY(audio.isActive());
        tap("speakerOutButton");
        QVERIFY(!button("speakerOutButton")->isSelected());
        QCOMPARE(audio.outputOverride(), kit::AudioSession::PortOverride::None);
    }

    // The program installs its strings table: a user reads Chinese, never a key.
    void textsFromTheStringsTable()
    {
        KTInstallStringsTable();
        open(false);
        change(Status::Connected);
        const QString state = screen->statusLabel()->text();
        const QString hangup = button("hangupButton")->currentTitle();
        const QString silence = label("silenceLabel");
        kit::Localization::clear();
        QCOMPARE(state, QStringLiteral("通话中"));
        QCOMPARE(hangup, QStringLiteral("挂断"));
        QCOMPARE(silence, QStringLiteral("静音"));
    }

    void aPhoneCallEndsTheCall()
    {
        open(false);
        change(Status::Connected);
        kit::CallCenter::simulateCall(kit::CallCenter::CallState::Dialing);
        settle();
        QVERIFY(!dismissed());
        kit::CallCenter::simulateCall(kit::CallCenter::CallState::Incoming);
        settle();
        using Ended = QList<QPair<QString, Reason>>;
        QCOMPARE(calls().ended(), (Ended{{session->sessionId, Reason::Hangup}}));
        QCOMPARE(closes, 1);
        QVERIFY(dismissed());
        // The ended status that follows and a second phone call find the screen closed.
        kit::CallCenter::simulateCall(kit::CallCenter::CallState::Incoming);
        settle();
        QCOMPARE(calls().ended().size(), 1);
        QCOMPARE(closes, 1);
        QVERIFY(records.isEmpty());
    }

    void statistics_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("showCallInfo set") << true;
        QTest::newRow("unset") << false;
    }
    void statistics()
    {
        QFETCH(bool, shown);
        if (shown)
            kit::UserDefaults::standard().set(true, kShowCallInfoKey);
        calls().setVideoStats({352, 288, 120, 15, 2, 300, 280});
        open(false, kit::CallSessionType::Video);
        QVERIFY(screen->propertyView());
        QCOMPARE(screen->propertyView()->isHidden(), !shown);
        auto texts = [this] {
            QStringList out;
            for (auto* l : screen->propertyView()->findChildren<kit::Label*>())
                out << l->text();
            return out;
        };
        change(Status::Connected);
        const QStringList first{"call.videoSize352/288",     "call.videoTimedelay120",
                                "call.videoFramerate15",     "call.videoLostcnt2",
                                "call.videoLocalBitrate300", "call.videoRemoteBitrate280"};
        QCOMPARE(texts(), shown ? first : QStringList(6, QString()));
        calls().setVideoStats({352, 288, 90, 14, 3, 310, 290});
        advance(1.5);
        QCOMPARE(texts(), shown ? first : QStringList(6, QString()));
        advance(0.5);
        QCOMPARE(texts().at(1), shown ? QString("call.videoTimedelay90") : QString());
    }

    void canVideo_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("authorised") << "12.1" << int(kit::CaptureDevice::Authorized) << true;
        QTest::newRow("denied on 12") << "12.1" << int(kit::CaptureDevice::Denied) << false;
        QTest::newRow("denied on 8") << "8.0" << int(kit::CaptureDevice::Denied) << false;
        QTest::newRow("a system before 7") << "6.1" << int(kit::CaptureDevice::Denied) << true;
    }
    void canVideo()
    {
        QFETCH(QString, version);
        QFETCH(int, status);
        QFETCH(bool, allowed);
        kit::DeviceInfo::Overrides pins;
        pins.systemVersion = version;
        kit::DeviceInfo::setOverrides(pins);
        kit::CaptureDevice::setAuthorizationStatusForTests(kit::CaptureDevice::AuthorizationStatus(status));
        QCOMPARE(CallViewController::canVideo(), allowed);
        const auto alerts = kit::SystemAlert::visibleAlerts();
        QCOMPARE(alerts.size(), allowed ? 0 : 1);
        if (!allowed) {
            QCOMPARE(alerts[0]->title(), QString("setting.cameraNoAuthority"));
            QCOMPARE(alerts[0]->message(), QString("setting.cameraAuthority"));
            QCOMPARE(alerts[0]->buttonTitles(), QStringList{"ok"});
        }
    }

    void theRingIsInTheBundle()
    {
        const QString path = kit::Bundle::pathForResource("callRing", "mp3");
        QVERIFY(!path.isEmpty());
        QVERIFY(kit::AudioPlayer::create(QUrl::fromLocalFile(path)));
        QVERIFY(kit::Bundle::pathForResource("callRing", "wav").isEmpty());
        QVERIFY(kit::Bundle::pathForResource("../callRing", "mp3").isEmpty());
        // No state of the screen rings.
        open(true);
        change(Status::Connected);
        change(Status::Disconnected, Reason::Hangup);
        QVERIFY(kit::AudioPlayer::played().isEmpty());
    }
};

KT_TEST(TestCallViewController)
#include "tst_CallViewController.moc"
