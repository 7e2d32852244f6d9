// The topics: the tab's two lists, a topic's page with photos and a form, the
// introduction with its participants strip, and the participants list, all from the
// topics' stand-in.
#include "Pages.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTNavigationController.h"
#include "Common/KTUtility.h"
#include "UserTopic/KTTopicDetail.h"
#include "UserTopic/KTTopicIntroduce.h"
#include "UserTopic/KTUserJoinTopic.h"
#include "UserTopic/KTUserTopic.h"
#include "kit/core/Clock.h"
#include "kit/core/Settings.h"
#include "kit/core/UserDefaults.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/StandinServer.h"
#include "support/fixtures/BoardFixtures.h"
#include "support/fixtures/TopicFixtures.h"

namespace gallery {

namespace {

// Builds the screen to show over the stand-in and, once it has loaded, does what the
// page shows (a switch, a push).
using Build = std::function<kit::ViewController*()>;
using After = std::function<void(kit::ViewController* root, kit::VirtualClock& clock)>;

// A pushed screen sits over the tab's root, as the app pushes it, and the tab bar hides
// under it.
QImage topicScreen(kit::VirtualClock& clock, const Build& build, const After& after = {}, bool pushed = false)
{
    kt::test::AppFixture fixture;
    KTAccessNetInfo::resetShared();
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets();
    settle(clock, 2);
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    session.setAccess_token(QStringLiteral("demo-token-0123456789"));
    session.setUuid(QStringLiteral("me"));
    kit::UserDefaults::standard().set(KTUtility::getAppVersion(), QStringLiteral("kRecordOldAppVersion"));
    kit::Messaging::sharedInstance().reset();

    kt::test::StandinServer community;
    if (!community.listen())
        return {};
    auto data = kt::test::fixtures::topicFixtureData(kit::Clock::now());
    data->mediaBase = community.url("/").toString();
    kt::test::fixtures::installTopicFixtures(community, data);
    kt::test::fixtures::installBoardPictures(community);
    kit::Settings::override("kKTAppChatQuorin", community.url("/Interfaces/Appv27/").toString());
    KTShared<KTHotMessageInterface>::reset();

    QImage image;
    {
        kit::Window window;
        kit::ViewController* root = build();
        auto* nav = new KTNavigationController(pushed ? new kit::ViewController : root);
        if (pushed) {
            root->setHidesBottomBarWhenPushed(true);
            nav->pushViewController(root, false);
        }
        auto* tabs = new kit::TabBarController;
        tabs->setViewControllers({new kit::ViewController, nav});
        tabs->setSelectedIndex(1);
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        // Every answer in and handled, however busy the machine, then the pictures.
        auto answered = [&clock] { kt::test::waitForAnswers([&clock] { settle(clock, 1); }); };
        settle(clock);
        answered();
        if (after) {
            after(root, clock);
            settle(clock);
            answered();
        }
        settle(clock, 10);
        answered();
        image = renderWindow(window);
    }
    kit::Messaging::sharedInstance().reset();
    KTShared<KTHotMessageInterface>::reset();
    KTAccessNetInfo::resetShared();
    return image;
}

QImage topicsTab(kit::VirtualClock& clock, int list)
{
    return topicScreen(
        clock, [] { return new KTUserTopic; },
        [list](kit::ViewController* root, kit::VirtualClock&) {
            if (list == 1)
                static_cast<KTUserTopic*>(root)->selectList(1);
        });
}

// Topic 301's page: its banner header, then posts with no photo, one photo with a filled
// form, two photos and a web link.
kit::ViewController* topicPage()
{
    auto* page = new KTTopicDetail;
    page->setTopicId(QStringLiteral("301"));
    page->setDismissBlock([](bool) {});
    return page;
}

QImage topicIntroduction(kit::VirtualClock& clock)
{
    return topicScreen(
        clock, [] { return new kit::ViewController; },
        [](kit::ViewController* root, kit::VirtualClock& clock) {
            auto* introduce = new KTTopicIntroduce;
            auto data = kt::test::fixtures::topicFixtureData(kit::Clock::now());
            introduce->setTopicInfo(data->infos.value(QStringLiteral("301")));
            introduce->setHidesBottomBarWhenPushed(true);
            root->navigationController()->pushViewController(introduce, false);
            settle(clock);
        });
}

QImage topicParticipants(kit::VirtualClock& clock)
{
    return topicScreen(
        clock,
        [] {
            auto* joins = new KTUserJoinTopic;
            joins->setTopicID(QStringLiteral("301"));
            return joins;
        },
        {}, true);
}

const PageRegistrar topicScreens([] {
    return QList<Page>{
        Page{QStringLiteral("topics-all"), [](kit::VirtualClock& clock) { return topicsTab(clock, 0); }},
        Page{QStringLiteral("topics-followed"), [](kit::VirtualClock& clock) { return topicsTab(clock, 1); }},
        Page{QStringLiteral("topic-page"),
             [](kit::VirtualClock& clock) { return topicScreen(clock, topicPage, {}, true); }},
        Page{QStringLiteral("topic-introduction"), topicIntroduction},
        Page{QStringLiteral("topic-participants"), topicParticipants},
    };
});

}  // namespace

}  // namespace gallery
