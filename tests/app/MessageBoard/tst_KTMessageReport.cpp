#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTUserAccountInterface.h"
#include "MessageBoard/KTMessageReport.h"
#include "MessageBoard/KTReportCell.h"
#include "kit/core/Clock.h"
#include "kit/core/NotificationCenter.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Toast.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/StandinSet.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

using kt::test::RecordedRequest;
using kt::test::Reply;

namespace {

// A post report goes to the community server, whose answer has "status" (200 is success) and
// "mags". A user report goes to the account server, whose answer has "Result" (0 is success) and
// "msg".
const QString kPostReport = QStringLiteral("/Interfaces/Appv27/report");
const QString kUserReport = QStringLiteral("/app/wifi/user/report");

void dropReportClients()
{
    KTShared<KTHotMessageInterface>::reset();
    KTShared<KTUserAccountInterface>::reset();
}

}  // namespace

// Qt Test runs init() and cleanup() around each test function and, where there is a _data partner,
// around each data row. No row can lean on a reply or a screen left by another.
class TestKTMessageReport : public QObject {
    Q_OBJECT
    std::unique_ptr<kt::test::AppFixture> app;
    std::unique_ptr<kit::VirtualClock> clock;
    std::unique_ptr<kt::test::StandinSet> servers;
    std::unique_ptr<kit::Window> window;
    // These three are watched here, not owned. A QPointer turns null when its object is deleted,
    // which is how a test can tell that the screen is gone.
    QPointer<kit::NavigationController> nav;
    QPointer<kit::ViewController> root;
    QPointer<KTMessageReport> screen;

    // Opens the screen as the board does for a post, or as the profile page does for a user.
    void open(bool user)
    {
        screen = new KTMessageReport;
        if (user) {
            screen->setReportType(1);
            screen->setUserID("20150001");
        } else {
            screen->setReportMessageType("post");
            screen->setReportID("1002");
        }
        screen->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(screen, true);
        clock->advance(1);
        QCOMPARE(nav->topViewController(), screen.data());
    }

    // The indicator belongs to the application, not to the screen, so it can still be read after
    // the screen has been deleted.
    static bool indicatorOn()
    {
        return kit::Application::sharedApplication().isNetworkActivityIndicatorVisible();
    }

    void submit() { screen->navigationItem()->rightBarButtonItem()->trigger(); }

    // Waits for the request at `path`; the screen acts on the reply when it arrives.
    RecordedRequest sent(kt::test::StandinServer& server, const QString& path)
    {
        const RecordedRequest request = server.waitForRequest(path);
        // This gives the screen a chance to handle an answer that is already there, but does not
        // promise that one has come. Tests that depend on the outcome wait for it themselves.
        QCoreApplication::processEvents();
        return request;
    }

    QStringList notices() const
    {
        QStringList texts;
        for (KTAlertView* box : screen->viewBg()->findChildren<KTAlertView*>())
            texts << box->remindercontentText()->text();
        return texts;
    }

    void tapRow(int row) { screen->didSelectRowAtIndexPath(screen->reportTable(), kit::IndexPath{0, row}); }

    QList<bool> checkMarks()
    {
        QList<bool> marks;
        for (int row = 0; row < 6; ++row) {
            auto* cell = qobject_cast<KTReportCell*>(screen->reportTable()->cellForRowAtIndexPath({0, row}));
            marks << (cell && !cell->selectedImage()->isHidden());
        }
        return marks;
    }

    // Types as the keyboard would: the text view takes the focus, then the text changes.
    void type(const QString& text)
    {
        // Focus comes first because gaining it clears the hint and the chosen row, as
        // typedReason() checks. The notification is then posted by hand, with the field as its
        // object, to tell the screen of the change.
        kit::TextView* field = screen->otherText();
        field->becomeFirstResponder();
        field->setText(text);
        kit::NotificationCenter::defaultCenter().post(kit::UITextViewTextDidChangeNotification, field);
    }

private slots:
    void init()
    {
        app = std::make_unique<kt::test::AppFixture>();
        clock = std::make_unique<kit::VirtualClock>(1'700'000'000);
        servers = std::make_unique<kt::test::StandinSet>();
        QVERIFY(servers->isValid());
        dropReportClients();
        KTAccessNetInfo::resetShared();
        // Loading ends in a callback, so the event loop has to run until the flag is set. The
        // account values are filled in afterwards, and the tests find them again in the requests
        // as userid, chan and token.
        bool loaded = false;
        KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets([&loaded] { loaded = true; });
        QTRY_VERIFY(loaded);
        KTAccessNetInfo::shareKTAccessNetInfo().setUuid("20159999");
        KTAccessNetInfo::shareKTAccessNetInfo().setChan_id("45");
        KTAccessNetInfo::shareKTAccessNetInfo().setAccess_token("token-for-tests-0123456789");
        // Both servers start with a success answer. A test that needs another one registers it
        // over this before opening the screen.
        servers->community().on(kPostReport, Reply::json(QJsonObject{{"status", 200}, {"mags", "ok"}}));
        servers->account().on(kUserReport, Reply::json(QJsonObject{{"Result", 0}, {"msg", "ok"}}));

        window = std::make_unique<kit::Window>();
        root = new kit::ViewController;
        nav = new kit::NavigationController(root);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        kit::setPrimaryInputLanguage("en");
    }

    void cleanup()
    {
        kit::setPrimaryInputLanguage(QString());
        // The order is that of init() in reverse: the window goes first, while the clients,
        // servers and clock still exist, and the app fixture goes last.
        window.reset();
        dropReportClients();
        KTAccessNetInfo::resetShared();
        servers.reset();
        clock.reset();
        app.reset();
    }

    void postReportLayout()
    {
        open(false);
        QCOMPARE(screen->title(), QStringLiteral("举报"));
        QCOMPARE(screen->topLabel()->text(), QStringLiteral("  请告诉我们你举报该帖子的理由"));
        QCOMPARE(screen->reportTable()->numberOfRowsInSection(0), 6);
        // The six rows have indexes 0 to 5, so 6 stands for no row chosen. The request carries the
        // index plus one, which is why a typed reason is sent as reason_type 7.
        QCOMPARE(screen->selectedIndex(), 6);
        QCOMPARE(checkMarks(), QList<bool>(6, false));
        auto* cell = qobject_cast<KTReportCell*>(screen->reportTable()->cellForRowAtIndexPath({0, 4}));
        QVERIFY(cell);
        QCOMPARE(cell->reportTitle()->text(), QStringLiteral("  欺诈(酒托、话费托等骗钱行为)"));
        QCOMPARE(screen->otherText()->text(), QStringLiteral("最多20个字"));
        QCOMPARE(screen->footerView()->frame().height(), 45.0);
        QVERIFY(screen->shieldingSwitch()->isHidden());
        QVERIFY(screen->shieldingUser()->isHidden());
        QCOMPARE(screen->viewBg()->frame(), QRectF(0, 0, 320, 568 - 64));
    }

    void userReportLayout()
    {
        open(true);
        QCOMPARE(screen->title(), QStringLiteral("举报用户"));
        QCOMPARE(screen->topLabel()->text(), QStringLiteral("  请告诉我们你举报该用户的理由"));
        QCOMPARE(screen->footerView()->frame().size(), QSizeF(320, 98));
        QVERIFY(!screen->shieldingSwitch()->isHidden());
        QVERIFY(!screen->shieldingSpace()->isHidden());
        QCOMPARE(screen->shieldingUser()->text(), QStringLiteral("  同时拉黑TA"));
        QVERIFY(screen->shieldingSwitch()->isOn());
        QCOMPARE(screen->shieldingSwitch()->frame(), QRectF(320 - 51 - 10, 53 + 7, 51, 31));
    }

    void submittingNothingSendsNothing()
    {
        open(false);
        // The field still holds its hint here as ordinary text, and that must not be taken for a
        // typed reason.
        submit();
        QCOMPARE(notices(), QStringList{"举报内容不能为空"});
        // Tapping into the field and leaving it empty is no reason either.
        type("");
        submit();
        QCoreApplication::processEvents();
        QVERIFY(servers->community().requests(kPostReport).isEmpty());
    }

    void fixedReasons_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("content");
        QTest::newRow("spam") << 0 << "垃圾广告";
        QTest::newRow("fraud") << 4 << "欺诈(酒托、话费托等骗钱行为)";
        QTest::newRow("illegal") << 5 << "违法行为(涉毒、违禁品等)";
    }

    void fixedReasons()
    {
        QFETCH(int, row);
        QFETCH(QString, content);
        open(false);
        type("先打几个字");
        tapRow(row);
        // The typed text is discarded and the hint is back; only the chosen row is checked.
        QCOMPARE(screen->otherText()->text(), QStringLiteral("最多20个字"));
        QList<bool> expected(6, false);
        expected[row] = true;
        QCOMPARE(checkMarks(), expected);

        submit();
        // No event has been processed since submit(), so the indicator has to come on within the
        // tap itself.
        QVERIFY(indicatorOn());
        const RecordedRequest request = sent(servers->community(), kPostReport);
        QTRY_VERIFY(!indicatorOn());
        QCOMPARE(request.queryValue("id"), QStringLiteral("1002"));
        QCOMPARE(request.queryValue("obj"), QStringLiteral("post"));
        // Reasons are numbered from one in the request: row 4, fraud, is sent as 5.
        QCOMPARE(request.queryValue("reason_type"), QString::number(row + 1));
        QCOMPARE(request.queryValue("reason_content"), content);
        QCOMPARE(request.queryValue("chan"), QStringLiteral("45"));
        QCOMPARE(request.queryValue("userid"), QStringLiteral("20159999"));
        QVERIFY(!request.queryValue("sign").isEmpty());

        // "举报成功", and 1.5 s later the screen leaves.
        QTRY_COMPARE(notices(), QStringList{"举报成功"});
        // The first step stops at 1.4 s, just short of the wait, so the screen must still be
        // there. The second brings the total to 2.9 s, well past it.
        clock->advance(1.4);
        QCOMPARE(nav->topViewController(), screen.data());
        clock->advance(1.5);
        QCOMPARE(nav->topViewController(), root.data());
    }

    void typedReason()
    {
        open(false);
        tapRow(2);
        // Tapping into the field takes the check mark away: the typed reason is the chosen one.
        screen->otherText()->becomeFirstResponder();
        QCOMPARE(screen->otherText()->text(), QString());
        QCOMPARE(screen->selectedIndex(), 6);
        QCOMPARE(checkMarks(), QList<bool>(6, false));
        // The spaces around the text are part of the check: the reason is sent as typed, not
        // trimmed.
        type("  楼主发广告 ");
        submit();
        const RecordedRequest request = sent(servers->community(), kPostReport);
        QCOMPARE(request.queryValue("reason_type"), QStringLiteral("7"));
        QCOMPARE(request.queryValue("reason_content"), QStringLiteral("  楼主发广告 "));
    }

    void typedReasonLimit_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("composing");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        const QString twenty = QStringLiteral("一二三四五六七八九十一二三四五六七八九十");
        QTest::newRow("21st letter") << "en" << false << QString(21, 'a') << QString(20, 'a');
        QTest::newRow("pasted 30") << "en" << false << twenty + "0123456789" << twenty;
        QTest::newRow("exactly 20") << "en" << false << twenty << twenty;
        // The emoji takes two UTF-16 units, so the text is 19 + 2 = 21 long. A cut at 20 would
        // leave half a surrogate pair, so the whole emoji goes and 19 letters remain.
        QTest::newRow("pair at the cut")
            << "en" << false << QString(19, 'a') + QString::fromUtf8("😀") << QString(19, 'a');
        // The limit waits while a Chinese input method is still composing, so all 21 characters
        // stay. The next row has the same text with composing over, and it is cut to 20.
        QTest::newRow("Chinese composing") << "zh-Hans" << true << twenty + "五" << twenty + "五";
        QTest::newRow("Chinese composed") << "zh-Hans" << false << twenty + "五" << twenty;
    }

    void typedReasonLimit()
    {
        QFETCH(QString, language);
        QFETCH(bool, composing);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        open(false);
        kit::setPrimaryInputLanguage(language);
        kit::TextView* field = screen->otherText();
        field->becomeFirstResponder();
        if (composing) {
            // A preedit string with nothing committed puts the editor in the composing state.
            // Without it this row would test the plain cut.
            QInputMethodEvent compose(QStringLiteral("wu"), {});
            QCoreApplication::sendEvent(field->editor(), &compose);
            QVERIFY(field->hasMarkedText());
        }
        type(typed);
        QCOMPARE(field->text(), kept);
    }

    void returnKeyIsRefused()
    {
        open(false);
        // A replacement that is just a newline is refused, while one that merely contains a
        // newline, such as "a\n", goes through.
        QVERIFY(!screen->shouldChangeTextInRange(screen->otherText(), {0, 0}, "\n"));
        QVERIFY(screen->shouldChangeTextInRange(screen->otherText(), {0, 0}, "a\n"));
        QVERIFY(screen->shouldChangeTextInRange(screen->otherText(), {0, 0}, "a"));
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("user");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("notice");
        QTest::newRow("post refused")
            << false << QJsonObject{{"status", 500}, {"mags", "已举报过"}} << "已举报过";
        QTest::newRow("post without status") << false << QJsonObject{{"mags", "出错了"}} << "出错了";
        QTest::newRow("user refused")
            << true << QJsonObject{{"Result", -2}, {"msg", "token无效"}} << "token无效";
        QTest::newRow("user refused without msg") << true << QJsonObject{{"Result", -100}} << "(null)";
        // A missing Result must not be read as 0, since 0 means success; a plain toInt() without a
        // default would do just that.
        QTest::newRow("user without Result") << true << QJsonObject{{"msg", "?"}} << "?";
    }

    void refusals()
    {
        QFETCH(bool, user);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, notice);
        kt::test::StandinServer& server = user ? servers->account() : servers->community();
        const QString path = user ? kUserReport : kPostReport;
        server.on(path, Reply::json(reply));
        open(user);
        tapRow(1);
        submit();
        sent(server, path);
        QTRY_COMPARE(notices(), QStringList{notice});
        clock->advance(3);
        // The screen stays, so the user can send again.
        QCOMPARE(nav->topViewController(), screen.data());
        // No row is tapped again. The chosen reason has to survive the refusal, because without a
        // reason no second request would go out.
        submit();
        QTRY_COMPARE(server.requests(path).size(), 2);
    }

    void userReportBlocks()
    {
        open(true);
        tapRow(1);
        submit();
        QVERIFY(indicatorOn());
        RecordedRequest request = sent(servers->account(), kUserReport);
        QTRY_VERIFY(!indicatorOn());
        QJsonObject body = QJsonDocument::fromJson(request.body).object();
        QCOMPARE(body.value("uuid").toString(), QStringLiteral("20150001"));
        QCOMPARE(body.value("reason").toString(), QStringLiteral("色情、骚扰"));
        // The default of -1 keeps a missing or non-numeric defriend from passing as the 0 expected
        // further down.
        QCOMPARE(body.value("defriend").toInt(-1), 1);
        QCOMPARE(body.value("token").toString(), QStringLiteral("token-for-tests-0123456789"));
        QVERIFY(!body.contains("reason_type"));

        // The clock has not moved since the first success, so the screen is still open and can
        // send a second report.
        screen->shieldingSwitch()->setOn(false);
        submit();
        QTRY_COMPARE(servers->account().requests(kUserReport).size(), 2);
        body = QJsonDocument::fromJson(servers->account().requests(kUserReport).last().body).object();
        QCOMPARE(body.value("defriend").toInt(-1), 0);
    }

    void replyNotADictionaryShowsNothing()
    {
        servers->community().on(kPostReport, Reply::text("<html>busy</html>"));
        open(false);
        tapRow(0);
        submit();
        sent(servers->community(), kPostReport);
        QTRY_VERIFY(!indicatorOn());
        clock->advance(0.1);
        QVERIFY(notices().isEmpty());
        QVERIFY(screen->viewBg()->findChildren<kit::Toast*>().isEmpty());
        QCOMPARE(nav->topViewController(), screen.data());
    }

    void transportFailure()
    {
        servers->community().on(kPostReport, Reply::drop());
        open(false);
        type("刷屏");
        submit();
        QVERIFY(indicatorOn());
        QTRY_VERIFY(!screen->viewBg()->findChildren<kit::Toast*>().isEmpty());
        // Checked without waiting: the indicator must already be off when the toast appears.
        QVERIFY(!indicatorOn());
        QCOMPARE(screen->viewBg()->findChildren<kit::Toast*>().first()->text(),
                 QStringLiteral("网络不太顺畅哦~"));
        QVERIFY(notices().isEmpty());
        // The typed reason is kept.
        QCOMPARE(screen->otherText()->text(), QStringLiteral("刷屏"));
    }

    void goingBackBeforeTheNoticeEndsPopsNothingMore()
    {
        // The extra controller makes a second pop visible. The back item takes the screen off; if
        // the pop planned after the success still ran, middle would go too and root would be on
        // top.
        auto* middle = new kit::ViewController;
        nav->pushViewController(middle, false);
        open(false);
        tapRow(3);
        submit();
        sent(servers->community(), kPostReport);
        QTRY_COMPARE(notices(), QStringList{"举报成功"});
        screen->navigationItem()->leftBarButtonItem()->trigger();
        clock->advance(0.5);
        QCOMPARE(nav->topViewController(), middle);
        clock->advance(3);
        QCOMPARE(nav->topViewController(), middle);
    }

    void indicatorGoesOffAfterTheUserWentBack_data()
    {
        QTest::addColumn<bool>("user");
        QTest::addColumn<bool>("answered");
        QTest::newRow("post, answered") << false << true;
        QTest::newRow("post, transfer failed") << false << false;
        QTest::newRow("user, answered") << true << true;
        QTest::newRow("user, transfer failed") << true << false;
    }

    // The report goes on after the back item: its answer still turns the indicator off,
    // and nothing of the gone screen is touched.
    void indicatorGoesOffAfterTheUserWentBack()
    {
        QFETCH(bool, user);
        QFETCH(bool, answered);
        kt::test::StandinServer& server = user ? servers->account() : servers->community();
        const QString path = user ? kUserReport : kPostReport;
        const QJsonObject success =
            user ? QJsonObject{{"Result", 0}, {"msg", "ok"}} : QJsonObject{{"status", 200}, {"mags", "ok"}};
        // Holding the answer fixes the order of events: the request arrives, the user goes back,
        // the screen is deleted, and then the answer is let through.
        server.on(path, Reply::hold(answered ? Reply::json(success) : Reply::drop()));
        open(user);
        tapRow(0);
        submit();
        sent(server, path);
        QVERIFY(indicatorOn());
        // Qt sends a request once more when its connection closes unanswered.
        if (!answered)
            server.on(path, Reply::drop());
        screen->navigationItem()->leftBarButtonItem()->trigger();
        clock->advance(1);
        // The release has to come after this, or the answer could still find a living screen and
        // the test would prove nothing.
        QTRY_VERIFY(!screen);
        server.release(path);
        QTRY_VERIFY(!indicatorOn());
        clock->advance(3);
        QCOMPARE(nav->topViewController(), root.data());
    }

    void keyboardScrollsTheTypedReasonIntoView_data()
    {
        QTest::addColumn<QSizeF>("screenSize");
        QTest::addColumn<double>("offset");
        // On the 568 high screen the view has to scroll 63 points when the field gets the focus;
        // on the 667 high one it stays where it is.
        QTest::newRow("568 high") << kit::Screen::kSize40 << 63.0;
        QTest::newRow("667 high") << kit::Screen::kSize47 << 0.0;
    }

    void keyboardScrollsTheTypedReasonIntoView()
    {
        QFETCH(QSizeF, screenSize);
        QFETCH(double, offset);
        kit::Screen::mainScreen().setSize(screenSize);
        open(false);
        screen->otherText()->becomeFirstResponder();
        clock->advance(1);
        QCOMPARE(screen->viewBg()->contentOffset(), QPointF(0, offset));
        screen->view()->endEditing(true);
        clock->advance(1);
        QCOMPARE(screen->viewBg()->contentOffset(), QPointF(0, 0));
        kit::Screen::mainScreen().reset();
    }
};

KT_TEST(TestKTMessageReport)
#include "tst_KTMessageReport.moc"
