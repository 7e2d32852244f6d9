/*
 * Opens the message board in a test environment and checks how its status bar, online check,
 * location upload and messaging callbacks react. A typical test calls show(), puts a channel and
 * remaining time into the shared KTAccessNetInfo with session(), then posts the outcome with
 * announce(); a successful run with time left starts the polling that tick() answers. Time moves
 * on the environment's virtual clock, while requests and dialogs are collected by the environment
 * for inspection. KTAccessNetInfo is shared state that board and tests both use, so its values
 * must be in place before the step that depends on them.
 */
#include "BoardEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTNotificationNames.h"
#include "MessageBoard/KTMessageBoard.h"
#include "Shop/KTGetPackage.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/UserDefaults.h"
#include "kit/location/Geocoder.h"
#include "kit/location/LocationManager.h"
#include "kit/location/PushedPositionSource.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "support/TestRegistry.h"
#include "support/TestTurns.h"

#include <QPointer>
#include <QTest>

// Needed so that a QList of placemarks can be a QTest data column in oneLocationIsUploaded_data().
Q_DECLARE_METATYPE(kit::Placemark)

using kt::test::BoardEnvironment;
using kt::test::Reply;

// The hotspot status bar, the 60-second online check with its dialogs, the one location
// upload and the messaging connection notices.
class TestKTMessageBoardStatus : public QObject {
    Q_OBJECT
    std::unique_ptr<BoardEnvironment> env;
    // Null until show() has run, so the helpers that read the status bar must not be called
    // earlier. The test doesn't delete it; cleanup() just drops the pointer before the environment
    // goes.
    KTMessageBoard* board = nullptr;
    const QString checkOnline = QStringLiteral("/kestrum/checkOnline");

    void show()
    {
        board = env->showBoard();
        env->settle();
    }
    // The authorisation's outcome as the tab screen announces it; absent: no key at all.
    void announce(std::optional<bool> success)
    {
        // With no value the map stays empty, which lets a test tell a missing key from an explicit
        // false.
        QVariantMap info;
        if (success)
            info.insert(kKTAuth2InternetSuccess, *success);
        kit::NotificationCenter::defaultCenter().post(kKTWifiStatusNotification, nullptr, info);
        env->settle();
    }
    // Call this before announce(): the same success outcome gives a different bar, toast and
    // polling state depending on these two values. The time is passed as text, so unreadable input
    // can be tested too.
    void session(const QString& chan, const QString& expires)
    {
        KTAccessNetInfo::shareKTAccessNetInfo().setChan_id(chan);
        KTAccessNetInfo::shareKTAccessNetInfo().setChannel_expires(expires);
    }
    bool barShown() const
    {
        // The bar counts as shown when the table's header is the status bar's own head view, so
        // this compares pointers and not a visibility flag.
        return board->messageNewTable()->tableHeaderView() == board->statusBar().headView();
    }
    QString label() const { return board->statusBar().label()->text(); }
    bool icon(const QString& name) const
    {
        return board->statusBar().image()->image() == kit::Image::named(name);
    }
    // One tick of the check answered with `reply`.
    void tick(const QJsonValue& reply)
    {
        // The answer must be registered before the clock moves, because the advance is what fires
        // the check. Requests add up over a test, so the helper waits for one more than it found:
        // the third tick of a test waits for a count of 3, not for a request that was already
        // there.
        env->api.on(checkOnline, Reply::json(reply));
        const int before = env->api.requests(checkOnline).size();
        env->clock.advance(60);
        env->waitFor(env->api, checkOnline, before + 1);
    }

private slots:
    void init()
    {
        env = std::make_unique<BoardEnvironment>();
        // A well-formed MAC, so that checks carry it as pmac. onlineCheckSendsNoMalformedMac()
        // discards this instance to test stored values instead.
        KTAccessNetInfo::shareKTAccessNetInfo().setMobileMac("3C15C2D8A9F0");
    }
    void cleanup()
    {
        board = nullptr;
        env.reset();
    }

    void startsAnimatingUntilTheFirstResult()
    {
        show();
        QVERIFY(barShown());
        QCOMPARE(label(), QString("正在开启极速上网"));
        QVERIFY(!board->statusBar().button()->isEnabled());
        QCOMPARE(board->statusBar().button()->titleForState(kit::ControlStateNormal), QString("开启"));
        QVERIFY(board->statusBar().loopWifiTimer());
        QVERIFY(icon("KestrumNoWIFIImage"));
        // The animation moves on every half second: frame 0 shows at 0.5 s, and two more steps
        // bring frame 2 at 1.5 s. Before the first step the no-WiFi icon is still up.
        env->clock.advance(0.5);
        QVERIFY(icon("KestrumWIFIImage0"));
        env->clock.advance(1.0);
        QVERIFY(icon("KestrumWIFIImage2"));
        // The count is the class's: a stop after frame 2 resumes at 3, then 0.
        announce(false);
        QVERIFY(!board->statusBar().loopWifiTimer());
        QCOMPARE(KTMessageBoard::wifiImageFrame(), qint64(3));
        // The failure stopped the animation timer, so a press is used to start it again on the
        // same board.
        board->statusBar().pressed(board->statusBar().button());
        env->clock.advance(0.5);
        QVERIFY(icon("KestrumWIFIImage3"));
        env->clock.advance(0.5);
        QVERIFY(icon("KestrumWIFIImage0"));
    }

    void statusUpdates_data()
    {
        QTest::addColumn<int>("outcome");  // 1 success, 0 failure, -1 key missing, 2 no notification
        QTest::addColumn<QString>("chan");
        QTest::addColumn<QString>("expires");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("polling");
        // Channel 12 with 3600 left is what the "online" row uses, so this row shows that a failed
        // outcome outweighs a usable session.
        QTest::newRow("failed") << 0 << "12"
                                << "3600" << true << "极速上网开启失败!"
                                << "网络不太顺畅哦~ " << false;
        QTest::newRow("key missing is a failure") << -1 << "12"
                                                  << "3600" << true << "极速上网开启失败!"
                                                  << "网络不太顺畅哦~ " << false;
        // Channel 45 hides the bar although no time is left, with neither toast nor polling.
        // Channel 12 with the same time keeps the bar up in the "no time" row.
        QTest::newRow("default channel") << 1 << "45"
                                         << "0" << false << "正在开启极速上网"
                                         << "" << false;
        QTest::newRow("default channel, no notification") << 2 << "45"
                                                          << "0" << false << "正在开启极速上网"
                                                          << "" << false;
        // The one row that ends with polling on: a success, a channel other than 45 and a time
        // above zero.
        QTest::newRow("online") << 1 << "12"
                                << "3600" << false << "正在开启极速上网"
                                << "极速上网已成功开启" << true;
        // Zero, a negative number and text that is no number must all end the same way: bar up, no
        // toast, no polling.
        QTest::newRow("no time") << 1 << "12"
                                 << "0" << true << "未开启极速上网"
                                 << "" << false;
        QTest::newRow("negative time") << 1 << "12"
                                       << "-3" << true << "未开启极速上网"
                                       << "" << false;
        QTest::newRow("time unreadable") << 1 << "12"
                                         << "(null)" << true << "未开启极速上网"
                                         << "" << false;
    }
    void statusUpdates()
    {
        QFETCH(int, outcome);
        QFETCH(QString, chan);
        QFETCH(QString, expires);
        QFETCH(bool, bar);
        QFETCH(QString, text);
        QFETCH(QString, toast);
        QFETCH(bool, polling);
        show();
        session(chan, expires);
        // Outcome 2 calls updateStatus() directly with a null notification, so the result has to
        // come from the session values alone.
        if (outcome == 2)
            board->statusBar().updateStatus(nullptr);
        else
            announce(outcome == -1 ? std::nullopt : std::optional<bool>(outcome == 1));
        QCOMPARE(barShown(), bar);
        // In the rows that hide the bar, the label still reads what show() left there. That is why
        // the icon check at the end uses this text to skip them.
        QCOMPARE(label(), text);
        QVERIFY(board->statusBar().button()->isEnabled());
        QVERIFY(!board->statusBar().loopWifiTimer());
        QCOMPARE(bool(board->statusBar().checkOnlineTimer()), polling);
        const QStringList toasts = env->toasts(board->messageNewView());
        // An empty toast column means no toast at all, so it is compared with an empty list and
        // not with a list holding one empty string.
        QCOMPARE(toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
        QVERIFY(env->dialogs().isEmpty());  // no package offer without a press
        if (text != u"正在开启极速上网")
            QVERIFY(icon("KestrumNoWIFIImage"));
    }

    void aPressOffersAPackageWhenTheAnswerHasNoTime()
    {
        show();
        // Zero time makes a successful run end without access, the case in which a package can be
        // offered. The run that follows comes before any press and so brings no dialog.
        session("12", "0");
        announce(true);
        board->statusBar().pressed(board->statusBar().button());
        QVERIFY(!board->statusBar().button()->isEnabled());
        // The text after a press differs by one character from the one shown when the board opens
        // (正开启, not 正在开启), so the two can't share a constant.
        QCOMPARE(label(), QString("正开启极速上网"));
        // The press sets this flag and the offer clears it. It carries the user's request across
        // runs, so that a result nobody asked for doesn't open a dialog.
        QVERIFY(board->statusBar().isPopBuyAlert());
        // A failed run keeps the offer pending; the next run without time makes it.
        announce(false);
        QVERIFY(board->statusBar().isPopBuyAlert());
        QVERIFY(env->dialogs().isEmpty());
        announce(true);
        QCOMPARE(env->dialogs().size(), 1);
        QCOMPARE(env->dialogs().at(0).first, 8000);
        QCOMPARE(env->dialogs().at(0).second, QString("当前账号未购买套餐呢,点击购买前去购买套餐!"));
        QVERIFY(!board->statusBar().isPopBuyAlert());
        // "购买" presents the package screen, which dismisses itself when left.
        KTAlertView* dialog = env->dialog(8000);
        board->KTAlertView_withButtonIndex(dialog, 1);
        env->clock.advance(1);
        auto* presented = qobject_cast<kit::NavigationController*>(env->tabs->presentedViewController());
        QVERIFY(presented);
        auto* package = qobject_cast<KTGetPackage*>(presented->topViewController());
        QVERIFY(package);
        QCOMPARE(package->comeFrom(), QString("AlertView"));
    }

    void onlineCheckPollsEverySixtySeconds()
    {
        show();
        session("12", "3600");
        announce(true);
        env->clock.advance(30);
        announce(true);  // a second success starts a fresh period, still one timer
        // 89 s after the first success but 59 s after the second. A timer left over from the first
        // would have fired at 60 s, so a count of zero shows that it was replaced.
        env->clock.advance(59);
        // Lets outstanding work finish before the zero is read; otherwise a request still on its
        // way could be missed.
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(env->api.requests(checkOnline).size(), 0);
        env->clock.advance(1);
        const auto request = env->api.waitForRequest(checkOnline);
        QCOMPARE(request.queryValue("pmac"), QString("3C15C2D8A9F0"));
        QCOMPARE(request.queryValue("enstr"), KTAccessNetInfo::shareKTAccessNetInfo().online_expires());
        QVERIFY(!request.queryValue("sign").isEmpty());
        env->clock.advance(60);
        // The timer repeats without another success. The request may arrive after advance()
        // returns, hence the retrying comparison.
        QTRY_COMPARE(env->api.requests(checkOnline).size(), 2);
    }

    // A stored MAC that is no MAC reads as none: the check goes with the placeholder,
    // never with the malformed text.
    void onlineCheckSendsNoMalformedMac_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("pmac");
        // Eleven digits, one short of a MAC; the next row has one too many. Neither is padded or
        // cut to twelve.
        QTest::newRow("11") << "3C15C2D8A9F"
                            << "000000000000";
        QTest::newRow("13") << "3C15C2D8A9F01"
                            << "000000000000";
        QTest::newRow("placeholder") << "000000000000"
                                     << "000000000000";
        // Separators and case don't make a MAC malformed: the colons are dropped and the letters
        // raised, which leaves the twelve digits expected here.
        QTest::newRow("with colons") << "3c:15:c2:d8:a9:f0"
                                     << "3C15C2D8A9F0";
    }
    void onlineCheckSendsNoMalformedMac()
    {
        QFETCH(QString, stored);
        QFETCH(QString, pmac);
        // init() put a good MAC into the shared instance. Resetting it makes the next read depend
        // on what is stored in the user defaults.
        KTAccessNetInfo::resetShared();
        bool loaded = false;
        KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets([&loaded] { loaded = true; });
        QTRY_VERIFY(loaded);
        // Written straight to the defaults, past setMobileMac(), so that it is the reading side
        // that has to deal with the bad value.
        kit::UserDefaults::standard().set(stored, "kKTAccessNetInfoMobileMac");
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().mobileMac(), pmac);
        show();
        session("12", "3600");
        announce(true);
        env->clock.advance(60);
        QCOMPARE(env->api.waitForRequest(checkOnline).queryValue("pmac"), pmac);
        // Sending the placeholder is no reason to stop: the timer is still there after the check.
        QVERIFY(board->statusBar().checkOnlineTimer());
    }

    void onlineCheckAnswers_data()
    {
        QTest::addColumn<QJsonValue>("status");
        // The expected dialog's tag, with 0 for no dialog. 8008 is the expired package, 8009 the
        // cases that ask for a new log-in.
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("text");
        QTest::newRow("411")
            << QJsonValue(411) << 8008
            << "您上网套餐已过期！请您及时续费获取上网权限，以免影响您的使用。您将在续费后继续使用网络!";
        QTest::newRow("412")
            << QJsonValue(412) << 8009
            << "你的账号已在其他设备登录，如果该操作非本人操作，请您及时修改账号密码防止账号丢失导致信息"
               "泄露和无法正常使用网络。您将在重新登录后继续使用网络！";
        // The status may arrive as text as well as a number; "413" must be understood like 413.
        QTest::newRow("413 as text")
            << QJsonValue("413") << 8009
            << "您账号的密码已被修改，如果该操作不是您执行的，请您及时选择忘记密码并修改密码防止账号"
               "丢失导致信息泄露和无法正常使用网络。您将在重新登录后继续使用网络！";
        QTest::newRow("414") << QJsonValue(414) << 8009
                             << "您的账号异常，请重新登录。您将在重新登录后继续使用网络！";
        QTest::newRow("415") << QJsonValue(415) << 8009
                             << "您的账号异常，请重新登录。您将在重新登录后继续使用网络！";
        QTest::newRow("200") << QJsonValue(200) << 0 << "";
        // Just past the handled range of 411 to 415, so it is ignored like 200.
        QTest::newRow("416") << QJsonValue(416) << 0 << "";
        // Undefined makes the test leave the key out of the reply altogether, which must also pass
        // without a dialog.
        QTest::newRow("no status") << QJsonValue(QJsonValue::Undefined) << 0 << "";
    }
    void onlineCheckAnswers()
    {
        QFETCH(QJsonValue, status);
        QFETCH(int, tag);
        QFETCH(QString, text);
        show();
        session("12", "3600");
        announce(true);
        QJsonObject reply{{"mags", ""}};
        if (!status.isUndefined())
            reply["status"] = status;
        tick(reply);
        const auto dialogs = env->dialogs();
        QCOMPARE(dialogs.size(), tag ? 1 : 0);
        if (tag) {
            QCOMPARE(dialogs.at(0).first, tag);
            QCOMPARE(dialogs.at(0).second, text);
            QCOMPARE(env->dialog(tag)->cancelButton()->titleForState(kit::ControlStateNormal),
                     QString(tag == 8008 ? "我知道了" : "确定"));
        }
        // A dialog stops the polling; anything else keeps it on.
        QCOMPARE(bool(board->statusBar().checkOnlineTimer()), tag == 0);
    }

    void heldBackDialogsComeAtALaterTick()
    {
        show();
        session("12", "3600");
        announce(true);
        auto& info = KTAccessNetInfo::shareKTAccessNetInfo();
        // While a log-in is under way the 411 dialog is held back. The timer has to survive this,
        // since a later tick is what gives the dialog another chance.
        info.setIsInUserLogin(true);
        tick(QJsonObject{{"status", 411}});
        QVERIFY(env->dialogs().isEmpty());
        QVERIFY(board->statusBar().checkOnlineTimer());
        info.setIsInUserLogin(false);

        // 412 waits while the messaging client is still logged in.
        env->chat().addAccount("kt_me", "pw");
        env->chat().asyncLogin("kt_me", "pw", [](const QJsonObject&, const kit::OptionalError&) {});
        // The log-in is asynchronous; without settling, the client might not yet count as logged
        // in when the tick is answered.
        env->settle();
        tick(QJsonObject{{"status", 412}});
        QVERIFY(env->dialogs().isEmpty());
        env->chat().asyncLogoff(true, [](const QJsonObject&, const kit::OptionalError&) {});
        env->settle();
        // The same answer as before, now with the client logged off, so the log-off alone makes
        // the difference.
        tick(QJsonObject{{"status", 412}});
        QCOMPARE(env->dialogs().size(), 1);
        QVERIFY(!board->statusBar().checkOnlineTimer());

        // "确定" leads to a new log-in; polling waits for the next success.
        board->KTAlertView_withButtonIndex(env->dialog(8009), 0);
        env->settle();
        // Confirming 8009 resets the token to "0", whereas closing 8008 leaves it as it was.
        QCOMPARE(info.access_token(), QString("0"));
        // Two full periods. The three ticks above account for three requests, so a timer still
        // running would bring the count to five.
        env->clock.advance(120);
        QCOMPARE(env->api.requests(checkOnline).size(), 3);
    }

    void expiredPackageDialogOnlyClosesOnIKnow()
    {
        show();
        session("12", "3600");
        announce(true);
        tick(QJsonObject{{"status", 411}});
        board->KTAlertView_withButtonIndex(env->dialog(8008), 0);
        env->settle();
        // Button 0 must not lead to the package screen, and the unchanged token below shows that
        // the user stays logged in.
        QVERIFY(!env->tabs->presentedViewController());
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(), QString("token-0123456789"));
        // Three periods pass and the count stays at the single request made by tick(), so closing
        // the dialog doesn't restart the polling.
        env->clock.advance(180);
        QCOMPARE(env->api.requests(checkOnline).size(), 1);
    }

    void oneLocationIsUploaded_data()
    {
        QTest::addColumn<QList<kit::Placemark>>("placemarks");
        // Null and empty differ here: null expects no upload, while an empty string expects an
        // upload whose location is empty.
        QTest::addColumn<QString>("uploaded");  // null: nothing
        QTest::newRow("named") << QList<kit::Placemark>{kit::Placemark{QString("人民广场"), {}, {}}}
                               << "人民广场";
        // A placemark without a name suppresses the upload, but a failed lookup, the row after it,
        // still uploads the coordinates with an empty place.
        QTest::newRow("first has no name") << QList<kit::Placemark>{kit::Placemark{}} << QString();
        QTest::newRow("none") << QList<kit::Placemark>{} << "";
    }
    void oneLocationIsUploaded()
    {
        QFETCH(QList<kit::Placemark>, placemarks);
        QFETCH(QString, uploaded);
        QPointer<kit::PushedPositionSource> source;
        // Must be installed before show(), because the board is already running its position
        // source when show() returns. The factory also keeps a pointer to that source, so the test
        // can push positions into it.
        kit::LocationManager::setSourceFactory([&source](QObject* parent) {
            source = new kit::PushedPositionSource(parent);
            return source.data();
        });
        kit::FakeGeocoder geocoder;
        // An empty list stands for a failed lookup, not for a successful one without results.
        if (placemarks.isEmpty())
            geocoder.fail({});
        else
            geocoder.answer(placemarks);
        show();
        QVERIFY(source && source->isRunning());
        source->push(31.2304, 121.4737);
        // The first position stops the source at once, before the place name is known.
        QVERIFY(!source->isRunning());
        source->push(30.0, 120.0);  // one location per board
        // The place name comes on a later turn; the upload it leads to has been answered.
        kt::test::runPostedTurns();
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        // Two positions were pushed but one lookup was made, so the second never reached the
        // geocoder.
        QCOMPARE(geocoder.requests().size(), 1);
        const QString path = "/app/wifi/user/uploadlocation";
        if (uploaded.isNull()) {
            QCOMPARE(env->account.requests(path).size(), 0);
            return;
        }
        const QJsonValue body = env->account.waitForRequest(path).json();
        QCOMPARE(body["location"].toString(), uploaded);
        // The coordinates of the first push. 30.0 and 120.0 here would mean that the later
        // position had replaced it.
        QCOMPARE(body["lat"].toDouble(), 31.2304);
        QCOMPARE(body["lng"].toDouble(), 121.4737);
        QCOMPARE(body["token"].toString(), QString("token-0123456789"));
    }

    void messagingNotices()
    {
        show();
        auto& info = KTAccessNetInfo::shareKTAccessNetInfo();
        // The board has registered itself by the time show() returns. The callbacks below are
        // still called directly on it, so no server event is needed.
        QVERIFY(env->chat().hasDelegate(board));
        info.setIsInUserLogin(true);
        board->didLoginFromOtherDevice();
        env->settle();
        // During a log-in the client is still logged off, exactly once; just the dialog is
        // withheld.
        QCOMPARE(env->chat().logoffCalls(), QList<bool>{true});
        QVERIFY(env->dialogs().isEmpty());
        // Unlike the other-device notice, this one appears even though the log-in flag is still
        // set.
        board->didRemovedFromServer();
        env->settle();
        QCOMPARE(env->dialogs().size(), 1);
        QCOMPARE(env->dialogs().at(0), (QPair<int, QString>{8015, "你的账号已被从服务器端移除"}));
        info.setIsInUserLogin(false);
        // The same callback as above with the flag cleared, which now brings up dialog 8014.
        board->didLoginFromOtherDevice();
        env->settle();
        QVERIFY(env->dialog(8014));

        // The reconnect hints stay off unless switched on by hand.
        board->willAutoReconnect();
        // Finishing with an error must stay as quiet as starting the reconnect, so the labels are
        // searched after both calls.
        board->didAutoReconnectFinished(kit::ChatError{1005, "x"});
        for (const kit::Label* label : env->window->findChildren<kit::Label*>())
            QVERIFY(!label->text().contains("重连"));
    }
};

KT_TEST(TestKTMessageBoardStatus)
#include "tst_KTMessageBoardStatus.moc"
