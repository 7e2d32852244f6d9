/*
 * Drives the message composer against a scripted community server and checks how a topic gets onto
 * a message, how it comes off again and what the page then shows. A topic can arrive in three
 * ways: from the server's recommendation, preset before the composer appears, or handed back by
 * the chooser. In each case the checks follow it from the topic row to the template form and,
 * where the form matters, to the height of the block around it. Every test works on its own
 * ComposerEnvironment, and server replies have to be scripted before the page that asks for them
 * opens.
 */
#include "ComposerEnvironment.h"

#include "MessageBoard/KTReleaseMessage.h"
#include "MessageBoard/KTSelectHotTopic.h"
#include "MessageBoard/KTSelectTopicCell.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Toast.h"
#include "kit/web/FakeWebView.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace kt::test;

// The composer's topic row and template form, and the topic chooser.
class TestKTReleaseMessageTopic : public QObject {
    Q_OBJECT
    std::unique_ptr<ComposerEnvironment> env;

    KTReleaseMessage* composer() { return env->composer; }
    QString recommendedTitle() { return composer()->topic()->recommentedTitle()->titleLabel()->text(); }
    QString joined() { return composer()->topic()->joinTopic()->text(); }
    // Two conditions at once: the delete button is not hidden and the recommended row is. A false
    // result therefore says only that at least one of them fails, not which.
    bool showsTopic()
    {
        return !composer()->topic()->deleteJoinTopic()->isHidden() && composer()->topic()->recommendedView()->isHidden();
    }
    // The height doubles as the sign of a form: 0 means folded away or never given.
    double formHeight() { return composer()->joinTopicWeb()->frame().height(); }
    QString topicList() { return ComposerEnvironment::community("getTopicList"); }
    QString postTopic() { return ComposerEnvironment::community("getPostTopic"); }

    // Returns null when something other than the chooser is on top after the tap, and then skips
    // the wait, so a test should check the pointer before it uses it. The clock moves before the
    // cast because the push has to bring the chooser to the top first.
    KTSelectHotTopic* openChooser()
    {
        ComposerEnvironment::tap(composer()->topic()->recommentedMore());
        env->clock.advance(1);
        auto* chooser = qobject_cast<KTSelectHotTopic*>(env->nav->topViewController());
        if (chooser)
            env->waitFor(env->communityServer, postTopic(), 1);
        return chooser;
    }
    QStringList headers(KTSelectHotTopic* chooser)
    {
        QStringList texts;
        for (int i = 0; i < chooser->numberOfSectionsInTableView(chooser->topicList()); ++i) {
            // The header view belongs to the caller, so it is held in a unique_ptr and deleted
            // once its text is copied. Each header must contain a label, since the result of
            // findChild() is used directly.
            std::unique_ptr<QWidget> header(chooser->viewForHeaderInSection(chooser->topicList(), i));
            texts << header->findChild<kit::Label*>()->text();
        }
        return texts;
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so no scripted
    // reply, toast or chosen topic carries over from one row to the next.
    void init() { env = std::make_unique<ComposerEnvironment>(); }
    // Runs even after a failed QCOMPARE has left the test early, which is why no test tears its
    // environment down itself.
    void cleanup() { env.reset(); }

    void boardComposerOffersTheRecommendedTopic()
    {
        env->open();
        const RecordedRequest request = env->communityServer.requests(topicList()).at(0);
        QCOMPARE(request.queryValue("userid"), QString(""));
        QCOMPARE(request.queryValue("currentid"), QString("me"));
        QCOMPARE(request.queryValue("order"), QString("2"));
        QCOMPARE(request.queryValue("pageidx"), QString("1"));
        QCOMPARE(request.queryValue("need_reco"), QString("1"));
        // The title is a fixed prefix followed by "#" and the topic's name. With nothing to offer
        // only the prefix remains, as the tests below expect.
        QCOMPARE(recommendedTitle(), QString("推荐话题:#最爱的季节"));
        QVERIFY(!showsTopic());
        QCOMPARE(joined(), QString("参与话题:"));
        QCOMPARE(formHeight(), 0.0);
        QVERIFY(env->form()->loadedRequests().isEmpty());
        // Taking it: the topic, its form 120 points high, a block that grows by as much.
        ComposerEnvironment::tap(composer()->topic()->recommentedTitle());
        QCOMPARE(composer()->topicId(), QString("31"));
        QCOMPARE(joined(), QString("参与话题:#最爱的季节"));
        QVERIFY(showsTopic());
        QCOMPARE(formHeight(), 120.0);
        // The form hangs directly under the joined line, its top on the label's bottom, so moving
        // that label has to move the form too.
        QCOMPARE(composer()->joinTopicWeb()->frame().top(), composer()->topic()->joinTopic()->frame().bottom());
        // The block is 115 high without a form, so the 120 of this one make it 235. Its top stays
        // at 86, and removing the topic must bring back exactly 115.
        QCOMPARE(composer()->wantSayBg()->frame(), QRectF(0, 86, 320, 115 + 120));
        QCOMPARE(env->form()->loadedRequests(), QList<QUrl>{QUrl(fixtures::composerTemplateAddress())});
        // Removed: back to the recommended row, the form folded away and never asked again.
        ComposerEnvironment::tap(composer()->topic()->deleteJoinTopic());
        QCOMPARE(composer()->topicId(), QString(""));
        QVERIFY(!showsTopic());
        QCOMPARE(recommendedTitle(), QString("推荐话题:#最爱的季节"));
        QCOMPARE(formHeight(), 0.0);
        QCOMPARE(composer()->wantSayBg()->frame(), QRectF(0, 86, 320, 115));
    }

    void presetTopicShowsAtOnceAndALateRecommendationStaysHidden()
    {
        // Held before the composer exists, so the preset topic can be checked while the
        // recommendation is still on its way.
        env->communityServer.on(
            topicList(),
            Reply::hold(Reply::json(QJsonObject{
                {"status", 200}, {"objlist", QJsonArray{fixtures::composerTopic("32", "身边的美食")}}})));
        // Built by hand so that the topic is set before the composer is pushed. It is stored in
        // env->composer because composer() reads it from there.
        env->composer = new KTReleaseMessage;
        env->composer->setReleaseFrom(1);
        env->composer->setTopicId("31");
        env->composer->setTopicName("最爱的季节");
        env->composer->setShowTemplateURL(fixtures::composerTemplateAddress());
        env->root = new kit::ViewController;
        env->nav = new kit::NavigationController(env->root);
        env->window->setRootViewController(env->nav);
        env->nav->pushViewController(env->composer, false);
        env->settle();
        QVERIFY(showsTopic());
        QCOMPARE(joined(), QString("参与话题:#最爱的季节"));
        QCOMPARE(formHeight(), 120.0);
        QCOMPARE(env->form()->loadedRequests().size(), 1);
        // Waiting first makes sure the request has reached the server before its answer is let go.
        env->communityServer.waitForRequest(topicList());
        env->communityServer.release();
        QVERIFY(waitForAnswers([this] { env->settle(); }));
        // The late recommendation is kept but not written into the title while a topic is joined.
        // Deleting the topic is what brings its name out, as the last check shows.
        QVERIFY(composer()->topic()->hasRecommentedDic());
        QCOMPARE(recommendedTitle(), QString("推荐话题:"));
        QCOMPARE(joined(), QString("参与话题:#最爱的季节"));
        ComposerEnvironment::tap(composer()->topic()->deleteJoinTopic());
        QCOMPARE(recommendedTitle(), QString("推荐话题:#身边的美食"));
    }

    void noRecommendationLeavesTheRowBare_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::newRow("status 500") << Reply::json(QJsonObject{{"status", 500}, {"objlist", QJsonArray{}}});
        QTest::newRow("empty list") << Reply::json(QJsonObject{{"status", 200}, {"objlist", QJsonArray{}}});
        // The status is text here and counts as success, yet the first entry is a string. The
        // object behind it must not be taken in its place.
        QTest::newRow("first is no object")
            << Reply::json(QJsonObject{{"status", "200"}, {"objlist", QJsonArray{"31", QJsonObject{}}}});
        QTest::newRow("dropped") << Reply::drop();
    }
    void noRecommendationLeavesTheRowBare()
    {
        QFETCH(Reply, reply);
        env->communityServer.on(topicList(), reply);
        // The composer opens with a topic of its own, so the delete button has to be tapped before
        // the recommended row can be looked at.
        env->open(1, "33", "周末去哪儿", QString(""));
        QVERIFY(!composer()->topic()->hasRecommentedDic());
        ComposerEnvironment::tap(composer()->topic()->deleteJoinTopic());
        QCOMPARE(recommendedTitle(), QString("推荐话题:"));
        // Nothing to take.
        ComposerEnvironment::tap(composer()->topic()->recommentedTitle());
        QCOMPARE(composer()->topicName(), QString(""));
        QVERIFY(!showsTopic());
        QVERIFY(env->toasts(composer()->viewBg()).isEmpty());
    }

    void addressWithoutHeightsGivesNoForm_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<double>("form");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("wheight and width")
            << "http://127.0.0.1/template/a_wheight150_width320" << 150.0 << true;
        QTest::newRow("no width") << "http://127.0.0.1/template/a_wheight150" << 0.0 << true;
        QTest::newRow("no wheight") << "http://127.0.0.1/template/a_width320" << 0.0 << true;
        QTest::newRow("10 characters") << "http://a.b" << 0.0 << false;
        QTest::newRow("(null)") << "(null)" << 0.0 << false;
    }
    void addressWithoutHeightsGivesNoForm()
    {
        QFETCH(QString, address);
        QFETCH(double, form);
        QFETCH(bool, loaded);
        env->open();
        composer()->setSelectPhotoArray(ComposerEnvironment::photos(4));
        composer()->topic()->chooseTopic("最爱的季节", "31", address);
        QCOMPARE(formHeight(), form);
        // With four photos the block starts at 164 instead of the 86 seen above, 78 lower. Its
        // height follows the form alone: 115 + 150 = 265 in the first row, 115 in the others.
        QCOMPARE(composer()->wantSayBg()->frame(), QRectF(0, 164, 320, 115 + form));
        QCOMPARE(env->form()->loadedRequests().size(), loaded ? 1 : 0);
        // The topic is joined whether or not its address yields a form.
        QVERIFY(showsTopic());
    }

    void chooserHandsTheTopicBackBeforeItPops()
    {
        env->open();
        KTSelectHotTopic* chooser = openChooser();
        QVERIFY(chooser);
        QCOMPARE(chooser->title(), QString("选择话题"));
        const RecordedRequest request = env->communityServer.requests(postTopic()).at(0);
        QCOMPARE(request.queryValue("currentid"), QString("me"));
        QCOMPARE(request.queryValue("display"), QString("1"));
        QCOMPARE(headers(chooser), (QStringList{"Olvano推荐", "参与过的"}));
        QCOMPARE(chooser->numberOfRowsInSection(chooser->topicList(), 1), 2);
        // Cells asked for directly like this belong to the test, hence the delete after the
        // checks.
        auto* cell =
            qobject_cast<KTSelectTopicCell*>(chooser->cellForRowAtIndexPath(chooser->topicList(), {0, 0}));
        QCOMPARE(cell->name()->text(), QString("最爱的季节"));
        QCOMPARE(cell->postnum()->text(), QString("12"));
        QCOMPARE(cell->imgtopic()->frame(), QRectF(10, 10, 50, 50));
        QCOMPARE(cell->name()->frame().width(), 195.0);
        // The count ends at 265 + 45 = 310, leaving the same margin of 10 on a 320 wide row that
        // the image has on the left.
        QCOMPARE(cell->postnum()->frame(), QRectF(265, 10, 45, 25));
        delete cell;
        // The composer has the topic by the time the chooser leaves.
        QPointer<KTSelectHotTopic> guard(chooser);
        chooser->didSelectRowAtIndexPath(chooser->topicList(), {0, 0});
        QCOMPARE(composer()->topicName(), QString("最爱的季节"));
        QCOMPARE(composer()->topicId(), QString("31"));
        QCOMPARE(composer()->showTemplateURL(), fixtures::composerTemplateAddress());
        QCOMPARE(env->form()->loadedRequests().size(), 1);
        QCOMPARE(formHeight(), 120.0);
        // The clock has stood still since the selection, so the checks above prove the hand-over
        // happened inside that call. Only this step lets the pop finish.
        env->clock.advance(1);
        QCOMPARE(env->nav->topViewController(), composer());

        // Back leaves the chosen topic alone.
        chooser = openChooser();
        chooser->navigationItem()->leftBarButtonItem()->trigger();
        env->clock.advance(1);
        QCOMPARE(env->nav->topViewController(), composer());
        QCOMPARE(composer()->topicId(), QString("31"));
    }

    void chooserAnswers_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("toast");
        // The id is a number here and has to reach the composer as the text "7".
        const QJsonArray one{QJsonObject{{"topic_id", 7}, {"name", "无表单"}, {"postnum", 3}}};
        QTest::newRow("recommended only")
            << Reply::json(QJsonObject{{"status", 200}, {"objlist", QJsonObject{{"recommend", one}}}})
            << QStringList{"Olvano推荐"} << ""
            << "";
        // An empty "recommend" list gets no section, so the joined topics move up to section 0.
        QTest::newRow("joined only")
            << Reply::json(QJsonObject{{"status", "200"},
                                       {"objlist", QJsonObject{{"recommend", QJsonArray{}}, {"joins", one}}}})
            << QStringList{"参与过的"} << ""
            << "";
        QTest::newRow("refused") << Reply::json(QJsonObject{
                                        {"status", 500}, {"mags", "稍后再试"}, {"objlist", QJsonObject{}}})
                                 << QStringList{} << "稍后再试"
                                 << "";
        // The same refusal as above, but "objlist" is an array. Without a dictionary there the
        // message is not shown, and no toast takes its place.
        QTest::newRow("refused without a dictionary")
            << Reply::json(QJsonObject{{"status", 500}, {"mags", "稍后再试"}, {"objlist", QJsonArray{}}})
            << QStringList{} << ""
            << "";
        QTest::newRow("dropped") << Reply::drop() << QStringList{} << ""
                                 << "网络不太顺畅哦~";
    }
    void chooserAnswers()
    {
        QFETCH(Reply, reply);
        QFETCH(QStringList, sections);
        QFETCH(QString, notice);
        QFETCH(QString, toast);
        env->communityServer.on(postTopic(), reply);
        env->open();
        KTSelectHotTopic* chooser = openChooser();
        QCOMPARE(headers(chooser), sections);
        QCOMPARE(env->notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(env->toasts(chooser->viewBg()), toast.isEmpty() ? QStringList() : QStringList{toast});
        // Without sections there is no row to select. The other rows go on with {0, 0}, which is
        // the first section shown, be it recommended or joined.
        if (sections.isEmpty())
            return;
        // A topic without "show_template" hands "(null)" over: no form.
        chooser->didSelectRowAtIndexPath(chooser->topicList(), {0, 0});
        QCOMPARE(composer()->topicId(), QString("7"));
        QCOMPARE(composer()->showTemplateURL(), QString("(null)"));
        QCOMPARE(formHeight(), 0.0);
        QVERIFY(env->form()->loadedRequests().isEmpty());
    }
};

// The class is declared in a .cpp file, so the moc output for Q_OBJECT has to be included at the
// end.
KT_TEST(TestKTReleaseMessageTopic)
#include "tst_KTReleaseMessageTopic.moc"
