/*
 * Checks that the navigator builds the right screen for every request one feature can make of
 * another, and hands it the right values. A test asks the shared navigator for a page, casts it to
 * its concrete class and reads the properties back; one test pushes pages in a real window to
 * follow their close callbacks. Pages can also come from the screen factory by class name, so
 * registered stubs change what the navigator returns. The factory and the installed navigator
 * outlive a single test, and a test that alters them puts them back itself.
 */
#include "support/ScreenEnvironment.h"

#include "Common/KTNavigator.h"
#include "External/KTWebViewControl/KTWebViewController.h"
#include "KTScreens.h"
#include "MessageBoard/KTBrowseURLPhotos.h"
#include "MessageBoard/KTMessageReport.h"
#include "MessageBoard/KTReleaseMessage.h"
#include "MessageBoard/KTUserComment.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "PrivateChat/SubClass/ChatView/ChatViewController.h"
#include "Profile/KTUserInfo.h"
#include "Shop/KTGetPackage.h"
#include "UserCenter/KTUserCenterHelp.h"
#include "UserTopic/KTTopicDetail.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/ScreenFactory.h"
#include "support/TestRegistry.h"

#include <QPointer>
#include <QTest>

using namespace kt::test;

namespace {

using Screen = std::unique_ptr<kit::ViewController>;

// Gives null for a page of another class as well as for an empty pointer, so a plain QVERIFY on
// the result checks the class. The pointer is borrowed and lives as long as the Screen it came
// from.
template <class T>
T* as(const Screen& screen)
{
    return qobject_cast<T*>(screen.get());
}

}  // namespace

// The one door between features: which screen each call makes, and with what.
class TestKTNavigator : public QObject {
    Q_OBJECT
    std::unique_ptr<ScreenEnvironment> env;

    // Looks the navigator up on each call and keeps no copy, because one test swaps the installed
    // navigator while it runs.
    KTNavigator& navigator() { return KTNavigator::shared(); }

private slots:
    // Qt Test calls this before each test function and cleanup() after it, so window, clock and
    // replies start anew each time.
    void init() { env = std::make_unique<ScreenEnvironment>(); }
    void cleanup() { env.reset(); }

    void eachCallMakesItsScreenWithWhatItWasGiven()
    {
        // The navigator returns a raw pointer. Wrapping it at once deletes the page at the end of
        // the test, even when a failed QCOMPARE returns early.
        const Screen post(navigator().post("1001"));
        QVERIFY(as<KTUserComment>(post));
        QCOMPARE(as<KTUserComment>(post)->postID(), "1001");

        const Screen posts(navigator().userPosts("u-7"));
        QCOMPARE(as<KTUserReleaseMessage>(posts)->userReleaseID(), "u-7");

        const Screen topic(navigator().topic("7"));
        QCOMPARE(as<KTTopicDetail>(topic)->topicId(), "7");

        const Screen profile(navigator().profile("u-7"));
        QCOMPARE(as<KTUserInfo>(profile)->UUID(), "u-7");
        QVERIFY(!as<KTUserInfo>(profile)->isNotAllowChat());
        // The argument and the property have opposite senses: false here makes isNotAllowChat()
        // true, and leaving the argument out, as above, makes it false.
        const Screen fromChat(navigator().profile("u-8", false));
        QCOMPARE(as<KTUserInfo>(fromChat)->UUID(), "u-8");
        QVERIFY(as<KTUserInfo>(fromChat)->isNotAllowChat());

        const QJsonObject ext{{"chat_to_nickname", "张三"}};
        const Screen chat(navigator().chat({"kt_u-7", "u-7", "张三", ext}));
        QVERIFY(as<ChatViewController>(chat));
        QCOMPARE(as<ChatViewController>(chat)->chatter(), "kt_u-7");
        QCOMPARE(as<ChatViewController>(chat)->chatterUUID(), "u-7");
        QCOMPARE(chat->title(), "张三");
        QCOMPARE(as<ChatViewController>(chat)->messageExt(), ext);

        const Screen web(navigator().webPage(QUrl("https://example.com/a")));
        QCOMPARE(as<KTWebViewController>(web)->url(), QUrl("https://example.com/a"));
        QVERIFY(as<KTWebViewController>(web)->showActionButton());
        // The second argument controls the action button. It is on when left out and off here, for
        // an address that carries a token in its query.
        const Screen tokenPage(navigator().webPage(QUrl("https://example.com/t?token=x"), false));
        QVERIFY(!as<KTWebViewController>(tokenPage)->showActionButton());

        const Screen shop(navigator().shop());
        QVERIFY(as<KTGetPackage>(shop));
        // QString counts null and empty as equal, so this accepts either for a shop opened without
        // an origin.
        QCOMPARE(as<KTGetPackage>(shop)->comeFrom(), QString());
        const Screen presentedShop(navigator().shop("AlertView"));
        QCOMPARE(as<KTGetPackage>(presentedShop)->comeFrom(), "AlertView");

        const QJsonArray urls{"http://p/1.jpg", "http://p/2.jpg"};
        const Screen photos(navigator().photos(urls, 1, KTBrowseURLPhotos::FromImageAddresses));
        QCOMPARE(as<KTBrowseURLPhotos>(photos)->photoImageUrls(), urls);
        QCOMPARE(as<KTBrowseURLPhotos>(photos)->photoIndex(), 1);
        // The getter returns an unsigned number, so the enum value is converted to give QCOMPARE
        // two sides of one type.
        QCOMPARE(as<KTBrowseURLPhotos>(photos)->fromType(), unsigned(KTBrowseURLPhotos::FromImageAddresses));

        const Screen report(navigator().reportRecord("comment", "c-3"));
        QCOMPARE(as<KTMessageReport>(report)->reportMessageType(), "comment");
        QCOMPARE(as<KTMessageReport>(report)->reportID(), "c-3");
        // A report on a user is told apart by report type 1 and carries a user ID, where a report
        // on a record carries a message type and a record ID.
        const Screen userReport(navigator().reportUser("u-7"));
        QCOMPARE(as<KTMessageReport>(userReport)->reportType(), 1u);
        QCOMPARE(as<KTMessageReport>(userReport)->userID(), "u-7");

        const Screen composer(
            navigator().composer({1, KTNavigator::ComposerTopic{"7", "最爱的季节", "http://t"}, {}}));
        QCOMPARE(as<KTReleaseMessage>(composer)->releaseFrom(), 1);
        QCOMPARE(as<KTReleaseMessage>(composer)->topicId(), "7");
        QCOMPARE(as<KTReleaseMessage>(composer)->topicName(), "最爱的季节");
        QCOMPARE(as<KTReleaseMessage>(composer)->showTemplateURL(), "http://t");
        // Unset, the composer keeps its own defaults, as the drafts box opens it.
        const Screen plain(navigator().composer({}));
        const Screen own(new KTReleaseMessage);
        QCOMPARE(as<KTReleaseMessage>(plain)->releaseFrom(), as<KTReleaseMessage>(own)->releaseFrom());
        // Compares isNull() and not the texts, because == would not tell an unset topic from one
        // set to an empty string.
        QCOMPARE(as<KTReleaseMessage>(plain)->topicId().isNull(),
                 as<KTReleaseMessage>(own)->topicId().isNull());

        const Screen help(navigator().help());
        QVERIFY(as<KTUserCenterHelp>(help));
    }

    void pagesHandTheirCloseToTheOpener()
    {
        auto* root = new kit::ViewController;
        env->window->setRootViewController(new kit::NavigationController(root));
        kit::NavigationController* nav = root->navigationController();
        QList<bool> calls;
        // Both pages are created before the loop starts, then pushed and closed one after the
        // other. The two callbacks write to the same list, so its order follows the order of
        // closing.
        for (kit::ViewController* page :
             {navigator().post("1001", [&calls](bool collected) { calls << collected; }),
              navigator().topic("7", [&calls](bool changed) { calls << changed; })}) {
            nav->pushViewController(page, true);
            // The push is animated, so the test clock has to move on before the top page is looked
            // at; the same holds after the close button.
            env->clock.advance(1);
            QCOMPARE(nav->topViewController(), page);
            page->navigationItem()->leftBarButtonItem()->trigger();
            env->clock.advance(1);
            QCOMPARE(nav->topViewController(), root);
        }
        // One false for each page: nothing was collected or changed, and each callback ran exactly
        // once.
        QCOMPARE(calls, (QList<bool>{false, false}));
    }

    void aScreenRegisteredByNameStandsIn()
    {
        kit::ScreenFactory::registerStub("KTUserInfo");
        const Screen stub(navigator().profile("u-7"));
        // The name is freed before the checks. A failing check leaves the function at once and
        // would otherwise leave the stub registered for later tests.
        kit::ScreenFactory::unregisterClass("KTUserInfo");
        QVERIFY(stub);
        QVERIFY(!as<KTUserInfo>(stub));
        QCOMPARE(stub->className(), "KTUserInfo");
    }

    void withoutANavigatorNothingOpens()
    {
        KTNavigator::install(nullptr);
        const Screen none(KTNavigator::shared().post("1001"));
        // Installs the real navigator again before the check, so that a failure here cannot leave
        // later tests without one.
        KTInstallNavigator();
        QVERIFY(!none);
    }

    // The pages that data and rows open by name, unless a finished screen took the name.
    void theRegistryKeepsAScreenAlreadyRegistered()
    {
        kit::ScreenFactory::registerStub("KTTopicDetail");
        KTRegisterScreens();
        const Screen topic(kit::ScreenFactory::create("KTTopicDetail"));
        QVERIFY(topic && !as<KTTopicDetail>(topic));
        // With the stub gone the name is free, and a second registration must now fill it with the
        // real screen.
        kit::ScreenFactory::unregisterClass("KTTopicDetail");
        KTRegisterScreens();
        for (const char* name :
             {"KTReleaseMessage", "KTUserComment", "KTUserReleaseMessage", "KTTopicDetail", "KTGetPackage"}) {
            const Screen screen(kit::ScreenFactory::create(name));
            // A name that nobody registered gives a null screen; the empty string then fails the
            // comparison with the name in view instead of crashing.
            QCOMPARE(screen ? screen->className() : QString(), QString(name));
        }
    }
};

KT_TEST(TestKTNavigator)
#include "tst_KTNavigator.moc"
