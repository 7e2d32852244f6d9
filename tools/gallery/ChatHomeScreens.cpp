// The chat home: the conversation list, the following list, the official messages and the
// search bar over its results.
#include "Pages.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTNavigationController.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTUtility.h"
#include "PrivateChat/Common/Custom/EMSearchBar.h"
#include "PrivateChat/Common/Custom/EMSearchDisplayController.h"
#include "PrivateChat/Common/RealtimeSearchUtil.h"
#include "PrivateChat/SubClass/ChatListViewController.h"
#include "PrivateChat/SubClass/ChatView/KTChatMemento.h"
#include "PrivateChat/SubClass/KTIMViewController.h"
#include "PrivateChat/SubClass/KTOfficialMessage.h"
#include "kit/core/Clock.h"
#include "kit/core/Settings.h"
#include "kit/core/UserDefaults.h"
#include "kit/messaging/Messaging.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/StandinCertificates.h"
#include "support/StandinServer.h"
#include "support/fixtures/ChatDemo.h"
#include "support/fixtures/OfficialMessageFixtures.h"
#include "support/fixtures/PeopleFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace gallery {

namespace {

// Used both as the session's chat id and as the owner of the seeded conversations. The two have to
// agree for the conversations to be the logged-in user's own.
const QString kChatHomeOwner = QStringLiteral("kt_demo");

using After = std::function<void(kit::ViewController* screen, kit::VirtualClock& clock)>;

// A screen at the root of the chat tab (the third of four), the account stand-in answering,
// the demo conversations in the store when `conversations`.
QImage chatScreen(kit::VirtualClock& clock, bool conversations,
                  const std::function<kit::ViewController*()>& make, const After& after)
{
    kt::test::AppFixture fixture;
    KTAccessNetInfo::resetShared();
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets();
    // Gives the loading its turns before the session is filled in, so the values set below are the
    // last ones written.
    settle(clock, 2);
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    session.setAccess_token(QStringLiteral("demo-token-0123456789"));
    session.setUuid(QStringLiteral("me"));
    session.setUsername(QStringLiteral("13800138000"));
    session.setImcloudid(kChatHomeOwner);
    kit::UserDefaults::standard().set(KTUtility::getAppVersion(), QStringLiteral("kRecordOldAppVersion"));
    // Empties the message store first. Without `conversations` it then stays empty, which is what
    // the empty chat home shows.
    kit::Messaging::sharedInstance().reset();
    if (conversations) {
        kt::test::fixtures::seedDemoConversations(*kit::Messaging::sharedInstance().chatManager(),
                                                  kChatHomeOwner, kit::Clock::now());
        // An unsent draft for one contact, so the list has a row with a draft among those with
        // ordinary last messages. It is stored after the messages and before a screen reads
        // either.
        KTChatMemento::setDraft(QStringLiteral("明天见，别迟到"), QStringLiteral("kt_amy"));
    }

    const auto& certificates = kt::test::TestCertificates::shared();
    kit::HttpClient::setExtraCaCertificates(certificates.ca().toPem());
    kt::test::StandinServer account;
    if (!account.listenTls(certificates))
        return {};
    kt::test::fixtures::installPeopleFixtures(account);
    kt::test::fixtures::installOfficialMessageFixtures(account);
    kit::Settings::override("kKTAppPassportQuorin", account.url("/").toString());
    KTShared<KTUserAccountInterface>::reset();

    QImage image;
    {
        kit::Window window;
        // Made only now, when session, store and server are ready, because a screen may begin to
        // load as soon as it exists.
        kit::ViewController* screen = make();
        // The chat home is its tab's root; what it opens is pushed over it, as the app
        // pushes it, and the tab bar hides under it.
        const bool tabRoot = qobject_cast<KTIMViewController*>(screen) != nullptr;
        // A screen that is not the chat home gets a plain controller beneath it, so it is pushed
        // and shows the way back.
        auto* nav = new KTNavigationController(tabRoot ? screen : new kit::ViewController);
        if (!tabRoot) {
            // Must be set before the push, which is when the flag is acted on.
            screen->setHidesBottomBarWhenPushed(true);
            nav->pushViewController(screen, false);
        }
        auto* tabs = new kit::TabBarController;
        // The three plain controllers only fill the bar's other places, so that index 2 is the
        // third of four tabs.
        tabs->setViewControllers(
            {new kit::ViewController, new kit::ViewController, nav, new kit::ViewController});
        tabs->setSelectedIndex(2);
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        waitForAnswers(clock);
        // Called once the first answers are in, so it acts on a loaded screen. It gets the clock
        // too, since a step that sends another request has to wait again by itself.
        if (after)
            after(screen, clock);
        image = grab(window, clock, 1);
    }
    // Runs after the inner scope has destroyed the window, so no screen is still listening when
    // the messages and the session are dropped.
    kit::Messaging::sharedInstance().reset();
    KTShared<KTUserAccountInterface>::reset();
    KTAccessNetInfo::resetShared();
    return image;
}

const PageRegistrar chatHomeScreens([] {
    auto page = [](const char* name, std::function<QImage(kit::VirtualClock&)> render) {
        return Page{QString::fromLatin1(name), std::move(render)};
    };
    // Makes a new chat home at each call. The page lambdas copy it, so it may go out of scope once
    // the list is built.
    auto home = [] { return new KTIMViewController; };
    return QList<Page>{
        page("chat-home", [=](kit::VirtualClock& c) { return chatScreen(c, true, home, {}); }),
        page("chat-home-empty", [=](kit::VirtualClock& c) { return chatScreen(c, false, home, {}); }),
        page("chat-home-following",
             [=](kit::VirtualClock& c) {
                 return chatScreen(c, true, home, [](kit::ViewController* screen, kit::VirtualClock& clock) {
                     auto* chatHome = static_cast<KTIMViewController*>(screen);
                     // Selecting the segment and calling its handler are two steps, as the handler
                     // works from the control it is given. The following list is fetched only
                     // then, so the wait comes last.
                     chatHome->segmentedControl()->setSelectedSegmentIndex(1);
                     chatHome->activeSegmentedControl(chatHome->segmentedControl());
                     waitForAnswers(clock);
                 });
             }),
        page("chat-official-messages",
             [](kit::VirtualClock& c) {
                 // This screen is not the chat home, so chatScreen pushes it over a plain root and
                 // the tab bar hides. Nothing needs doing once it has loaded.
                 return chatScreen(
                     c, true,
                     [] { return new KTOfficialMessage(kt::test::fixtures::kDemoOfficialImcloudid, 0); }, {});
             }),
        page("chat-search",
             [=](kit::VirtualClock& c) {
                 return chatScreen(c, true, home, [](kit::ViewController* screen, kit::VirtualClock& clock) {
                     // The list places its bar nowhere; the gallery shows it over the list.
                     ChatListViewController* list = static_cast<KTIMViewController*>(screen)->chatList();
                     EMSearchBar* bar = list->searchBar();
                     list->view()->addSubview(bar);
                     // The search is switched on before the text is set, so the text arrives in a
                     // running search, as when a user taps the bar and then types.
                     list->searchController()->setActive(true);
                     bar->setText(QStringLiteral("小"));
                     // Pushes the pending search through instead of waiting for its turn; the
                     // settle after it lets the results reach the list before the picture is
                     // taken.
                     RealtimeSearchUtil::currentUtil().flush();
                     settle(clock, 2);
                 });
             }),
    };
});

}  // namespace

}  // namespace gallery
