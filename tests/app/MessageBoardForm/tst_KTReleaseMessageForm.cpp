/*
 * Drives the message composer through one whole post, from loading a template page served on the
 * local machine to the multipart request that the server records. The shared objects and the
 * server address are set up first, so that what the composer uses afterwards finds them. Page
 * loading, the form's answers and the network are asynchronous, so each stage waits for its result
 * before the next begins. The window lives in an inner scope and is gone before the shared state
 * is reset.
 */
#include "Common/KTAccessNetInfo.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTNavigationController.h"
#include "MessageBoard/KTCommentTextView.h"
#include "MessageBoard/KTReleaseMessage.h"
#include "kit/core/Settings.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Window.h"
#include "kit/web/WebEngineSetup.h"
#include "kit/web/WebView.h"
#include "kit/web/WebViewFactory.h"
#include "support/AppFixture.h"
#include "support/StandinServer.h"
#include "support/TestRegistry.h"
#include "support/fixtures/BoardFixtures.h"
#include "support/fixtures/ComposerFixtures.h"

#include <QPlainTextEdit>
#include <QTest>

using namespace kt::test;

namespace {
// Counts finished page loads, so the test can wait for the real page instead of sleeping for a
// fixed time.
struct Loaded : kit::WebViewDelegate {
    int finished = 0;
    void webViewDidFinishLoad(kit::WebView*) override { ++finished; }
};
}  // namespace

// The stand-in's template form in the real engine: the composer loads it, asks it
// "getkeyboard();" when the keyboard shows, and publishes its "senddata();" answer as the
// post's extend.
class TestKTReleaseMessageForm : public QObject {
    Q_OBJECT
private slots:
    void formDataGoesOutWithThePost()
    {
        AppFixture fixture;
        kit::useWebEngine();
        KTAccessNetInfo::resetShared();
        bool loaded = false;
        KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets([&loaded] { loaded = true; });
        QTRY_VERIFY(loaded);
        KTAccessNetInfo::shareKTAccessNetInfo().setUuid("me");
        kit::Messaging::sharedInstance().reset();
        StandinServer community;
        QVERIFY(community.listen());
        auto topics = fixtures::composerFixtureData();
        fixtures::installComposerFixtures(community, topics, nullptr);
        fixtures::installBoardPictures(community);
        // Sends the app's requests to the local server. It comes before the interface reset, so an
        // instance made afterwards meets this address.
        kit::Settings::override("kKTAppChatQuorin", community.url("/Interfaces/Appv27/").toString());
        KTShared<KTHotMessageInterface>::reset();
        const QString address = community.url("/template/season_wheight120_rheight150_width320").toString();

        {
            kit::Window window;
            auto* composer = new KTReleaseMessage;
            composer->setReleaseFrom(1);
            composer->setTopicId("31");
            composer->setTopicName("最爱的季节");
            composer->setShowTemplateURL(address);
            auto* nav = new KTNavigationController(new kit::ViewController);
            window.setRootViewController(nav);
            window.makeKeyAndVisible();
            nav->pushViewController(composer, false);
            // With a fake web view the form's script would not run, so the test stops here if the
            // factory would create one.
            QVERIFY(!kit::WebViewFactory::createsFakes());
            Loaded form;
            // The load finishes through the event loop, which first runs in the wait below, so the
            // count still starts from 0. The height checked afterwards, 120, is the "wheight120"
            // in the address.
            composer->joinTopicWeb()->setDelegate(&form);
            QTRY_COMPARE_WITH_TIMEOUT(form.finished, 1, 60000);
            QCOMPARE(composer->joinTopicWeb()->frame().height(), 120.0);

            // The keyboard shows for the text box: the form is asked and says "OK", which
            // moves the block up when the keyboard would cover it.
            composer->wantToSay()->becomeFirstResponder();
            QTRY_VERIFY(composer->viewBg()->contentOffset().y() > 0);
            composer->wantToSay()->editor()->insertPlainText("秋天最好");

            composer->onClickRightButtonItem();
            const RecordedRequest post = community.waitForRequest("/Interfaces/Appv27/submitPost", 1, 60000);
            QString extend;
            // If the request has no such part, extend stays empty and the comparison fails. The
            // match is on exact text, line breaks included.
            for (const MultipartPart& part : post.parts)
                if (part.name == u"extend")
                    extend = QString::fromUtf8(part.body);
            QCOMPARE(extend, QString("{\n\"choice\":\"秋天\"\n}"));
            // Outstanding answers are waited for while the window still exists.
            QVERIFY(waitForAnswers());
        }
        kit::Messaging::sharedInstance().reset();
        KTShared<KTHotMessageInterface>::reset();
        KTAccessNetInfo::resetShared();
        kit::WebViewFactory::setCreator({});
    }
};
KT_TEST(TestKTReleaseMessageForm)

#include "tst_KTReleaseMessageForm.moc"
