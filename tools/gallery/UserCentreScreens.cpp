// The user centre: the 我的 tab on the default channel and on a paid one, the settings
// with the cache size and the clear notice, the financing failure page, the favourites
// (rows, empty, the removal dialog), the followed topics (rows, empty), help (closed and
// with an answer open), feedback (placeholder, topics with the counter, the empty-text
// notice), the service agreement (top and end), the about page, the app recommendations
// (carousel and rows, a search that found nothing) and the drafts box (drafts, the delete
// dialog).
#include "Pages.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAppInterface.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTNavigationController.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTVlogSingleton.h"
#include "UserCenter/KTAPPRecomend/KTAppRecommendController.h"
#include "UserCenter/KTAboutWe.h"
#include "UserCenter/KTAdviceFeedback.h"
#include "UserCenter/KTDraftViewController.h"
#include "UserCenter/KTExceptions.h"
#include "UserCenter/KTMyCollection.h"
#include "UserCenter/KTSettingViewController.h"
#include "UserCenter/KTUserCenter.h"
#include "UserCenter/KTUserCenterHelp.h"
#include "UserCenter/KTUserCenterInfo.h"
#include "UserTopic/KTMyTopicViewController.h"
#include "kit/core/Clock.h"
#include "kit/core/Files.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Settings.h"
#include "kit/core/UserDefaults.h"
#include "kit/image/ImageCache.h"
#include "kit/image/ImageLoader.h"
#include "kit/messaging/Messaging.h"
#include "kit/net/HttpClient.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Button.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/StandinCertificates.h"
#include "support/StandinServer.h"
#include "support/fixtures/AppRecommendFixtures.h"
#include "support/fixtures/BoardFixtures.h"
#include "support/fixtures/CommerceFixtures.h"
#include "support/fixtures/TopicFixtures.h"
#include "support/fixtures/UserCentreFixtures.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QTimer>

namespace gallery {

namespace {

namespace fixtures = kt::test::fixtures;
using kt::test::RecordedRequest;
using kt::test::Reply;

// Renders the user-centre pages of the gallery: each entry in the list at the end pairs a picture
// name with a function that calls renderCentreScreen. That function starts three local servers,
// fills them with fixtures, points the app's base addresses at them, resets the shared objects,
// signs the demo user in, builds the screen in a window, runs the entry's steps and returns the
// image. Settings, singletons and the picture cache belong to the whole process, so this order
// matters and the shared objects are reset again afterwards. An entry varies the result through
// its `before` hook, which changes replies, session or cache, and its steps, which drive the
// screen.
struct Servers {
    kt::test::StandinServer api, community, account;
};

// The demo user's session on a channel; `paid` is the shop's channel with Internet time.
void signIn(bool paid)
{
    // The values go into the shared session object, so this has to run after that object is reset
    // and its secrets are loaded, as renderCentreScreen does.
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    session.setAccess_token(QStringLiteral("demo-token-0123456789"));
    session.setUuid(QStringLiteral("me"));
    session.setUsername(QString::fromLatin1(fixtures::kShopOwnNumber));
    session.setNickname(paid ? QStringLiteral("南门宿舍楼下喝奶茶的小橘子同学") : QStringLiteral("小橘子"));
    session.setSex(paid ? QStringLiteral("2") : QStringLiteral("1"));
    session.setBirthday(QStringLiteral("1998-05-20"));
    session.setChannel_type(QStringLiteral("1"));
    session.setChan_id(paid ? QString::fromLatin1(fixtures::kShopChannel) : QStringLiteral("45"));
    session.setChannel_expires(paid ? QStringLiteral("3600") : QStringLiteral("0"));
    // The value comes first and the key second. The default channel leaves this key unwritten.
    if (paid)
        kit::UserDefaults::standard().set("1", QString::fromLatin1(KTUserCenterInfo::kRecordShowPackage));
}

using Step = std::function<void(kit::ViewController*)>;

// What the last step leaves on screen: a notice box is taken while it is fully up, before
// the clock reaches its fading out (1.5 s after it shows).
enum class CentreShot { Settled, NoticeUp };

// One user-centre screen in a tab, or at the root of its navigation stack, over the
// stand-ins; `before` runs before the screen is made, each step once the answers are in.
QImage renderCentreScreen(kit::VirtualClock& clock, const std::function<kit::ViewController*()>& make,
                          bool paid, const std::function<void(Servers&)>& before = {},
                          const QList<Step>& steps = {}, bool inTab = false,
                          CentreShot shot = CentreShot::Settled)
{
    // Declared first so that it is destroyed last: the servers go before the fixture whose home
    // folder holds this page's pictures.
    kt::test::AppFixture fixture;
    Servers servers;
    const auto& certificates = kt::test::TestCertificates::shared();
    // The account server speaks TLS with a test certificate, so the client must know the test
    // authority before the first request to it.
    kit::HttpClient::setExtraCaCertificates(certificates.ca().toPem());
    // A server that cannot listen gives a null image, which main reports as a failed page.
    if (!servers.api.listen() || !servers.community.listen() || !servers.account.listenTls(certificates))
        return {};
    fixtures::installShopApiFixtures(servers.api);
    fixtures::installShopAccountFixtures(servers.account);
    fixtures::installUserCentreApiFixtures(servers.api);
    fixtures::installAppRecommendFixtures(servers.api);
    // The picture base has to be in the topic data before the fixtures are installed, and the
    // community server's address is read only once it is listening.
    auto topics = fixtures::topicFixtureData(kit::Clock::now());
    topics->mediaBase = servers.community.url("/").toString();
    fixtures::installTopicFixtures(servers.community, topics);
    fixtures::installBoardPictures(servers.community);
    fixtures::installUserCentreCommunityFixtures(servers.community);
    kit::Settings::override("kKTAppAPIMsQuorin", servers.api.url("/kestrum/").toString());
    kit::Settings::override("kKTAppChatQuorin", servers.community.url("/Interfaces/Appv27/").toString());
    kit::Settings::override("kKTAppPassportQuorin", servers.account.url("/").toString());
    // All pages render in one process, so without these resets a page could start with what the
    // page before it left in the shared objects.
    KTShared<KTAppInterface>::reset();
    KTShared<KTHotMessageInterface>::reset();
    KTShared<KTUserAccountInterface>::reset();
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets();
    kit::Messaging::sharedInstance().reset();
    // The network counts as reachable whatever the machine's real connection is, until clearFake
    // below.
    kit::Reachability::shared().setFake(true);
    // Each page caches pictures under its own fixture home. This must be set before `before` runs,
    // because fillImageCache asks the cache for its directory.
    kit::ImageLoader::sharedLoader().cache().setDirectory(fixture.home() + "/images");
    settle(clock, 2);
    signIn(paid);
    // The hook runs after fixtures, cache folder and sign-in, so it can replace any of them, and
    // before the screen is made, so the screen's first load already sees the change.
    if (before)
        before(servers);

    // The image is declared outside the inner block so that it outlives the window: the window is
    // gone before the shared objects below are reset.
    QImage image;
    {
        kit::Window window;
        kit::ViewController* screen = make();
        if (inTab) {
            auto* tabs = new kit::TabBarController;
            // Three empty controllers fill the tabs in front, which puts the screen in the fourth
            // tab, index 3.
            tabs->setViewControllers({new kit::ViewController, new kit::ViewController,
                                      new kit::ViewController, new KTNavigationController(screen)});
            tabs->setSelectedIndex(3);
            window.setRootViewController(tabs);
        } else {
            window.setRootViewController(new KTNavigationController(screen));
        }
        window.makeKeyAndVisible();
        // Answers arrive in real time while the app's timers follow the virtual clock, so the wait
        // is given a callback that keeps the clock moving too.
        auto answered = [&clock] { kt::test::waitForAnswers([&clock] { settle(clock, 1); }); };
        settle(clock);
        answered();
        for (const Step& step : steps) {
            step(screen);
            settle(clock);
            answered();
        }
        // Pictures come over loopback too: real time for them, then the clock.
        for (int round = 0; round < 3; ++round) {
            // A local event loop lets real time pass, 250 ms a round and so at least 750 ms over
            // the three rounds, while sockets are still served.
            QEventLoop loop;
            QTimer::singleShot(250, &loop, &QEventLoop::quit);
            loop.exec();
            // A settled shot moves on by 4 in each round, 12 in all, far beyond the notice's 1.5
            // s. NoticeUp passes 0, so these rounds do not carry the notice into its fading out.
            settle(clock, shot == CentreShot::NoticeUp ? 0 : 4);
        }
        answered();
        image = renderWindow(window);
    }
    // The picture cache stops using the fixture's folder before the fixture is destroyed at the
    // end of this function.
    kit::ImageLoader::sharedLoader().cache().setDirectory({});
    kit::Reachability::shared().clearFake();
    kit::Messaging::sharedInstance().reset();
    KTShared<KTAppInterface>::reset();
    KTShared<KTHotMessageInterface>::reset();
    KTShared<KTUserAccountInterface>::reset();
    KTAccessNetInfo::resetShared();
    kit::HttpClient::setExtraCaCertificates({});
    return image;
}

// Gives a plain function for a screen that needs no set-up, so an entry can pass make<Screen>
// straight to renderCentreScreen. The screen must have a default constructor.
template <class Screen>
kit::ViewController* make()
{
    return new Screen;
}

// The cast is unchecked. It holds because renderCentreScreen hands each step the very pointer its
// `make` returned, so a step must name the same class as its entry.
template <class Screen>
Screen* as(kit::ViewController* screen)
{
    return static_cast<Screen*>(screen);
}

// Searches the whole tree under the screen's view and returns the first button with the tag, or
// null if there is none, so callers test the result before pressing it.
kit::Button* buttonWithTag(kit::ViewController* screen, int tag)
{
    for (kit::Button* button : screen->view()->findChildren<kit::Button*>())
        if (button->tag() == tag)
            return button;
    return nullptr;
}

// 12.3 MiB of cached pictures on the disk.
void fillImageCache(Servers&)
{
    const QString folder = kit::ImageLoader::sharedLoader().cache().directory();
    // The cache folder may not exist yet, and opening the file does not create it.
    QDir().mkpath(folder);
    QFile file(folder + "/cached-picture");
    // 12.3 * 1048576 is 12897484.8, cut to 12897484 bytes. Resizing sets the length without any
    // picture data being written.
    if (file.open(QIODevice::WriteOnly))
        file.resize(qint64(12.3 * 1048576));
}

void emptyCommunityLists(Servers& servers)
{
    // The two empty replies differ in shape: here objlist is an object holding an empty `lists`
    // array, while getTopicList below returns objlist itself as the empty array.
    servers.community.on(
        "/Interfaces/Appv27/getPrivatePostList",
        Reply::json(QJsonObject{{"status", 200}, {"objlist", QJsonObject{{"lists", QJsonArray{}}}}}));
    servers.community.on("/Interfaces/Appv27/getTopicList",
                         Reply::json(QJsonObject{{"status", 200}, {"objlist", QJsonArray{}}}));
}

kit::ViewController* drafts()
{
    // The file must be saved under the name the first draft's attachment gives, draft-1.png, in
    // the kit's temporary folder. It is written before the screen exists, so it is there whenever
    // the drafts are read.
    QImage photo(240, 240, QImage::Format_RGB32);
    photo.fill(QColor(96, 163, 230));
    photo.save(kit::Files::tmp() + "/draft-1.png");
    auto* screen = new KTDraftViewController;
    screen->setDraftProvider([] {
        // The same two drafts come back on every call. They cover both forms of timestamp, a
        // number and a string, 86400 seconds or one day apart, and a draft with and without a
        // photo.
        return QList<QJsonObject>{
            {{"timestamp", 1'735'540'200},
             {"content", "南门的热点今天好快，拍了一张操场的照片。"},
             {"attachment", QJsonArray{"draft-1.png"}},
             {"unsendCause", "网络不给力，发送失败"}},
            {{"timestamp", "1735453800"},
             {"content", "没有照片的一条草稿，文字稍微长一点，看看三行以内是怎么排的，超出的部分会被截断。"},
             {"unsendCause", "内容含有敏感词"}},
        };
    });
    return screen;
}

// The names become file names, as main saves each page as name.png, so they must be unique. They
// also serve main's prefix filter: "feedback" renders feedback, feedback-topics and
// feedback-empty-notice.
const PageRegistrar userCentreScreens([] {
    return QList<Page>{
        {QStringLiteral("usercentre-channel-45"),
         [](kit::VirtualClock& c) { return renderCentreScreen(c, make<KTUserCenter>, false, {}, {}, true); }},
        {QStringLiteral("usercentre-paid"),
         [](kit::VirtualClock& c) { return renderCentreScreen(c, make<KTUserCenter>, true, {}, {}, true); }},
        {QStringLiteral("usercentre-financing-failure"),
         [](kit::VirtualClock& c) {
             return renderCentreScreen(
                 c, make<KTUserCenter>, true,
                 [](Servers&) {
                     // Replaces the 3600 that signIn has just stored, so the screen is built for
                     // the paid channel with no time left.
                     KTAccessNetInfo::shareKTAccessNetInfo().setChannel_expires(QStringLiteral("0"));
                 },
                 {[](kit::ViewController* s) {
                     // Calls the table's selection handler directly, with the screen's own table,
                     // instead of sending a touch.
                     as<KTUserCenter>(s)->didSelectRowAtIndexPath(as<KTUserCenter>(s)->userTable(), {1, 1});
                 }},
                 true);
         }},
        {QStringLiteral("settings-cache-size"),
         [](kit::VirtualClock& c) {
             return renderCentreScreen(c, make<KTSettingViewController>, true, fillImageCache);
         }},
        {QStringLiteral("settings-clear-notice"),
         [](kit::VirtualClock& c) {
             // Starts from the same filled cache as the page above, then clears it in a step, so
             // there is something to remove when the notice comes up.
             return renderCentreScreen(
                 c, make<KTSettingViewController>, true, fillImageCache,
                 {[](kit::ViewController* s) { as<KTSettingViewController>(s)->clearUserCache(); }}, false,
                 CentreShot::NoticeUp);
         }},
        {QStringLiteral("favourites"),
         [](kit::VirtualClock& c) { return renderCentreScreen(c, make<KTMyCollection>, true); }},
        {QStringLiteral("favourites-empty"),
         [](kit::VirtualClock& c) {
             return renderCentreScreen(c, make<KTMyCollection>, true, emptyCommunityLists);
         }},
        {QStringLiteral("favourites-removal-dialog"),
         [](kit::VirtualClock& c) {
             return renderCentreScreen(c, make<KTMyCollection>, true, {}, {[](kit::ViewController* s) {
                                           // The row is pressed first, then the sheet's handler is
                                           // called as if its button 1 had been chosen. The sheet
                                           // argument is null, so this relies on the handler not
                                           // needing it for that button.
                                           as<KTMyCollection>(s)->pressRow(1);
                                           as<KTMyCollection>(s)->KTActionSheet_clickedButtonAtIndex(nullptr,
                                                                                                     1);
                                       }});
         }},
        {QStringLiteral("followed-topics"),
         [](kit::VirtualClock& c) { return renderCentreScreen(c, make<KTMyTopicViewController>, true); }},
        {QStringLiteral("followed-topics-empty"),
         [](kit::VirtualClock& c) {
             return renderCentreScreen(c, make<KTMyTopicViewController>, true, emptyCommunityLists);
         }},
        {QStringLiteral("help"),
         [](kit::VirtualClock& c) { return renderCentreScreen(c, make<KTUserCenterHelp>, true); }},
        {QStringLiteral("help-answer-open"),
         [](kit::VirtualClock& c) {
             return renderCentreScreen(c, make<KTUserCenterHelp>, true, {}, {[](kit::ViewController* s) {
                                           // The tag sought is 50568. If no button has it, the
                                           // step does nothing and the picture shows the page with
                                           // its answers closed.
                                           if (kit::Button* question = buttonWithTag(s, 50567 + 1))
                                               as<KTUserCenterHelp>(s)->onclickButton(question);
                                       }});
         }},
        {QStringLiteral("feedback"),
         [](kit::VirtualClock& c) { return renderCentreScreen(c, make<KTAdviceFeedback>, true); }},
        {QStringLiteral("feedback-topics"),
         [](kit::VirtualClock& c) {
             return renderCentreScreen(c, make<KTAdviceFeedback>, true, {}, {[](kit::ViewController* s) {
                                           // Presses two topic buttons in turn and leaves out
                                           // 3201, so the picture shows more than one press. A tag
                                           // with no button is passed over.
                                           for (int tag : {3200, 3202})
                                               if (kit::Button* topic = buttonWithTag(s, tag))
                                                   as<KTAdviceFeedback>(s)->onTypeOfClickbutton(topic);
                                       }});
         }},
        {QStringLiteral("feedback-empty-notice"),
         [](kit::VirtualClock& c) {
             return renderCentreScreen(c, make<KTAdviceFeedback>, true, {}, {[](kit::ViewController* s) {
                                           // No text is entered before sending, which is what
                                           // brings up the notice; NoticeUp then takes the picture
                                           // while it is showing.
                                           as<KTAdviceFeedback>(s)->sendSugetstionFeedback();
                                       }},
                                       false, CentreShot::NoticeUp);
         }},
        {QStringLiteral("agreement-top"),
         [](kit::VirtualClock& c) { return renderCentreScreen(c, make<KTExceptions>, true); }},
        {QStringLiteral("agreement-end"),
         [](kit::VirtualClock& c) {
             return renderCentreScreen(c, make<KTExceptions>, true, {}, {[](kit::ViewController* s) {
                                           kit::ScrollView* text = as<KTExceptions>(s)->backGrounView();
                                           // The end of the text is known only once the page is
                                           // laid out, so the offset is read in a step, after the
                                           // first settling, and not when the screen is made.
                                           text->setContentOffset(text->maximumContentOffset());
                                       }});
         }},
        {QStringLiteral("about"),
         [](kit::VirtualClock& c) { return renderCentreScreen(c, make<KTAboutWe>, true); }},
        {QStringLiteral("app-recommendations"),
         [](kit::VirtualClock& c) { return renderCentreScreen(c, make<KTAppRecommendController>, true); }},
        {QStringLiteral("app-recommendations-nothing-found"),
         [](kit::VirtualClock& c) {
             return renderCentreScreen(
                 c, make<KTAppRecommendController>, true, {}, {[](kit::ViewController* s) {
                     auto* screen = as<KTAppRecommendController>(s);
                     // Follows the order of a real search: editing begins, the keyboard appears,
                     // text is entered, and search is pressed last so that it finds the text in
                     // the bar.
                     screen->searchBarShouldBeginEditing(screen->searchBar());
                     // No keyboard opens offscreen, so its notification is posted by hand with a
                     // height of 216.
                     kit::NotificationCenter::defaultCenter().post(
                         kit::UIKeyboardWillShowNotification, nullptr, {{kit::UIKeyboardHeightKey, 216.0}});
                     screen->searchBar()->setText(QStringLiteral("没有这个应用"));
                     screen->searchBarSearchButtonClicked(screen->searchBar());
                 }});
         }},
        {QStringLiteral("drafts"), [](kit::VirtualClock& c) { return renderCentreScreen(c, drafts, true); }},
        {QStringLiteral("drafts-delete-dialog"),
         [](kit::VirtualClock& c) {
             // Button 1 is reported to the handler directly, with null for the sheet, so the
             // dialog opens without a sheet being shown first.
             return renderCentreScreen(c, drafts, true, {}, {[](kit::ViewController* s) {
                                           as<KTDraftViewController>(s)->KTActionSheet_clickedButtonAtIndex(
                                               nullptr, 1);
                                       }});
         }},
    };
});

}  // namespace

}  // namespace gallery
