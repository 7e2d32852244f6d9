#include "Common/KTNetworkFailer.h"
#include "External/KTWebViewControl/KTWebViewController.h"
#include "UserCenter/KTHelpCell.h"
#include "UserCenter/KTUserCenterHelp.h"
#include "UserCentreEnvironment.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QTest>

using namespace kt::test;

class TestKTUserCenterHelp : public QObject {
    Q_OBJECT
    std::unique_ptr<UserCentreEnvironment> env;
    // A guarded pointer, because the tests hand the screen to the navigation stack and never
    // delete it themselves; it turns null if the screen is destroyed.
    QPointer<KTUserCenterHelp> screen;
    const QString helpList = CommerceEnvironment::api("getHelpList");

    // The reply has to be scripted before the screen exists: opening the screen is enough to send
    // the list request, with no tap needed. The plain controller beneath it gives the stack a root
    // to push over.
    void open(const Reply& reply)
    {
        env->apiServer.on(helpList, reply);
        env->showInNavigation(new kit::ViewController);
        screen = new KTUserCenterHelp;
        env->push(screen);
    }
    // Opens the screen and returns once the request was seen and the network indicator has gone
    // out, so the caller looks at the list as the reply left it.
    void answered(const Reply& reply)
    {
        open(reply);
        env->waitFor(env->apiServer, helpList);
        QTRY_VERIFY(!kit::Application::sharedApplication().isNetworkActivityIndicatorVisible());
    }
    // Asks the screen for the cell as a table view would. The cast gives null if the row comes
    // back as another cell type.
    KTHelpCell* cell(int row)
    {
        return qobject_cast<KTHelpCell*>(screen->cellForRowAtIndexPath(screen->helpTableView(), {0, row}));
    }
    double height(int row) { return screen->heightForRowAtIndexPath(screen->helpTableView(), {0, row}); }
    // Passes the row's own button as the sender, so the handler has to find the row from that
    // button alone.
    void tapQuestion(int row) { screen->onclickButton(cell(row)->button()); }
    // The IDs of the open questions, in list order. An empty result means that all are closed; two
    // entries would mean the accordion failed to close the earlier one.
    QStringList open() const
    {
        QStringList ids;
        for (const auto& item : screen->objlistArray())
            if (item->isOpenUp)
                ids << item->ID;
        return ids;
    }
    // Leaving `url` out drops the key altogether, while passing Null writes a JSON null, so the
    // tests can tell the two cases apart. The answer text has a line break, so measured heights
    // cover more than one line.
    static QJsonObject item(const QString& id, const QJsonValue& url = QJsonValue(QJsonValue::Undefined))
    {
        QJsonObject o{{"id", id}, {"title", "问题" + id}, {"content", "回答" + id + "\n第二行"}};
        if (!url.isUndefined())
            o.insert("url", url);
        return o;
    }

private slots:
    void init() { env = std::make_unique<UserCentreEnvironment>(); }
    void cleanup() { env.reset(); }

    void builtInListBeforeAnyAnswer()
    {
        // The reply is held back, so the checks below see the list as it stands before the server
        // has said anything.
        open(Reply::hold());
        QCOMPARE(screen->title(), QString("使用帮助"));
        QCOMPARE(screen->objlistArray().size(), 13);
        QStringList ids;
        // IDs start at "2", so row n holds ID n + 2: row 0 is "2" and row 12 is "14". A closed row
        // is 50 high, and no built-in question has a link.
        for (int row = 0; row < 13; ++row) {
            ids << screen->objlistArray().at(row)->ID;
            QCOMPARE(height(row), 50.0);
            QVERIFY(!screen->objlistArray().at(row)->hasLink());
        }
        QCOMPARE(ids.first(), QString("2"));
        QCOMPARE(ids.last(), QString("14"));
        QCOMPARE(cell(12)->button()->titleForState(kit::ControlStateNormal), QString("如何联系Olvano？"));
        QVERIFY(screen->objlistArray().at(12)->content.contains("400-820-1234"));
        // The two buttons of one row need different tags to be told apart; for row 3 they lie
        // 10000 apart.
        QCOMPARE(cell(3)->button()->tag(), 50570);
        QCOMPARE(cell(3)->webButton()->tag(), 60570);
        const RecordedRequest request = env->apiServer.waitForRequest(helpList);
        QVERIFY(!request.queryValue("sign").isEmpty());
        QCOMPARE(request.queryValue("client_version"), QString("ios_2.1"));
        env->apiServer.release();
    }

    void accordion()
    {
        open(Reply::hold());
        tapQuestion(12);
        QCOMPARE(open(), QStringList{"14"});
        const double h =
            KTUserCenterHelp::calculateCellHeightWithText(screen->objlistArray().at(12)->content);
        // An open row without a link is its measured text plus the 50 of the closed row. The link
        // button of such a row keeps an empty frame and takes no space.
        QCOMPARE(height(12), h + 50);
        QCOMPARE(cell(12)->contentLabel()->frame(),
                 QRectF(10, 0, cell(12)->contentLabel()->frame().width(), h));
        QCOMPARE(cell(12)->webButton()->frame(), QRectF());
        QVERIFY(cell(12)->button()->isSelected());
        // Opening row 0 closes row 12. Tapping the open row closes it, and a third tap opens it
        // again, so the remembered row must not block reopening.
        tapQuestion(0);
        QCOMPARE(open(), QStringList{"2"});
        tapQuestion(0);
        QCOMPARE(open(), QStringList());
        tapQuestion(0);
        QCOMPARE(open(), QStringList{"2"});
        env->apiServer.release();
    }

    void serverAnswers_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<QStringList>("ids");
        // Compared only where five ids are expected, so the other rows may leave it empty.
        QTest::addColumn<QList<bool>>("links");
        QTest::addColumn<QString>("notice");
        const QStringList builtIn = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"};
        const QList<bool> none(13, false);
        // Five forms of `url`: a full address, an empty text, no key, a JSON null and an address
        // without scheme. Only the first and the last count as links.
        const QJsonArray five = {item("a", "http://x.test/1"), item("b", ""), item("c"),
                                 item("d", QJsonValue::Null), item("e", "y.test/2")};
        // The status comes as the text "200" here and as a number in the next rows; both mean
        // success.
        QTest::newRow("five") << QJsonValue(QJsonObject{{"status", "200"}, {"objlist", five}})
                              << QStringList{"a", "b", "c", "d", "e"}
                              << QList<bool>{true, false, false, false, true} << "";
        // Elements that are no dictionaries are no questions: no blank rows.
        QTest::newRow("only dictionaries")
            << QJsonValue(QJsonObject{
                   {"status", 200},
                   {"objlist", QJsonArray{"x", item("a"), QJsonValue::Null, 3, QJsonArray{}, item("b")}}})
            << QStringList{"a", "b"} << QList<bool>() << "";
        // Success without an "objlist" still replaces the built-in questions, leaving an empty
        // list.
        QTest::newRow("numeric 200, none")
            << QJsonValue(QJsonObject{{"status", 200}}) << QStringList() << QList<bool>() << "";
        QTest::newRow("refused") << QJsonValue(QJsonObject{{"status", 400}, {"mags", "出错了"}}) << builtIn
                                 << none << "出错了";
        // With no "mags" in the refusal, the notice reads "(null)".
        QTest::newRow("refused without mags")
            << QJsonValue(QJsonObject{{"status", 400}}) << builtIn << none << "(null)";
        QTest::newRow("not a dictionary") << QJsonValue(QJsonArray{five}) << builtIn << none << "";
    }
    void serverAnswers()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(QStringList, ids);
        QFETCH(QList<bool>, links);
        QFETCH(QString, notice);
        // An open built-in item beyond the new list: the list still takes the answer.
        open(Reply::hold(Reply::json(answer)));
        // Row 10 is opened while the built-in list is up, so the screen remembers a row that a
        // five-question answer no longer has.
        tapQuestion(10);
        // Releasing makes sense only once the request has reached the server and is being held
        // there.
        QTRY_VERIFY(env->apiServer.heldCount() > 0);
        env->apiServer.release();
        env->waitFor(env->apiServer, helpList);
        QTRY_VERIFY(!kit::Application::sharedApplication().isNetworkActivityIndicatorVisible());
        QStringList seen;
        QList<bool> seenLinks;
        for (const auto& record : screen->objlistArray()) {
            seen << record->ID;
            seenLinks << record->hasLink();
            // A missing or null address must not turn into the text "(null)", which would look
            // like a link.
            QVERIFY(!record->url.contains("(null)"));
        }
        QCOMPARE(seen, ids);
        if (ids.size() == 5) {
            QCOMPARE(seenLinks, links);
            QCOMPARE(open(), QStringList());
            // The remembered row survives the change of list: still 10, although the rows now run
            // from 0 to 4.
            QCOMPARE(screen->buttonTag(), 10);
            // A tap with the remembered row beyond the list opens the tapped one.
            tapQuestion(0);
            QCOMPARE(open(), QStringList{"a"});
            // Question "a" has a link, so its open row is the text plus 100: 50 for the closed row
            // and 50 for the link button, which starts right below the text at y = h.
            QCOMPARE(
                height(0),
                KTUserCenterHelp::calculateCellHeightWithText(screen->objlistArray().at(0)->content) + 100);
            const double h =
                KTUserCenterHelp::calculateCellHeightWithText(screen->objlistArray().at(0)->content);
            QCOMPARE(cell(0)->webButton()->frame().topLeft(), QPointF(10, h));
            QCOMPARE(cell(0)->webButton()->frame().height(), 50.0);
        }
        QCOMPARE(env->notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
    }

    void failedTransferShowsNothing()
    {
        // Unlike a refusal, a lost connection is silent here: the 13 built-in questions stay, with
        // neither notice nor toast.
        answered(Reply::drop());
        QCOMPARE(screen->objlistArray().size(), 13);
        QVERIFY(env->notices().isEmpty());
        QVERIFY(env->toasts().isEmpty());
    }

    void links_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("url");
        // The address of the page that should open, or the failure page's title when unreachable;
        // empty means that the help screen stays on top.
        QTest::addColumn<QString>("opens");
        QTest::newRow("unreachable") << false << "http://x.test/1"
                                     << "找不到网页";
        QTest::newRow("http") << true << "http://x.test/1"
                              << "http://x.test/1";
        QTest::newRow("no scheme") << true << "x.test/2"
                                   << "http://x.test/2";
        QTest::newRow("javascript") << true << "javascript:alert(1)"
                                    << "";
    }
    void links()
    {
        QFETCH(bool, reachable);
        QFETCH(QString, url);
        QFETCH(QString, opens);
        answered(Reply::json(QJsonObject{{"status", 200}, {"objlist", QJsonArray{item("a", url)}}}));
        // Set only after the list has arrived, so the fake state bears on the link tap and not on
        // loading the list.
        kit::Reachability::shared().setFake(reachable);
        tapQuestion(0);
        screen->onclickWebButton(cell(0)->webButton());
        env->advance(0.5);
        if (opens.isEmpty()) {
            QCOMPARE(env->top(), screen.data());
        } else if (!reachable) {
            auto* failer = qobject_cast<KTNetworkFailer*>(env->top());
            QVERIFY(failer);
            QCOMPARE(failer->title(), opens);
        } else {
            auto* page = qobject_cast<KTWebViewController*>(env->top());
            QVERIFY(page);
            QCOMPARE(page->url(), QUrl(opens));
        }
    }
};

// The moc include below is needed because a Q_OBJECT class is declared in a .cpp file.
KT_TEST(TestKTUserCenterHelp)
#include "tst_KTUserCenterHelp.moc"
