// The people lists from the account stand-in: the chat tab's following list with its
// letter groups and index, the block list (rows, edit mode with ticks, a swipe open, the
// empty list), the people nearby (badges, the male filter, the empty list, the location
// alert), the fans and the sex filter panel.
#include "Pages.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTNavigationController.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTUtility.h"
#include "PrivateChat/CoreData/KTPeopleCache.h"
#include "PrivateChat/SubClass/ContactsViewController.h"
#include "PrivateChat/SubClass/KTDefriendListController.h"
#include "PrivateChat/SubClass/KTFansListController.h"
#include "PrivateChat/SubClass/KTFilterViewController.h"
#include "PrivateChat/SubClass/KTIMViewController.h"
#include "PrivateChat/SubClass/KTNearbyViewController.h"
#include "kit/core/Clock.h"
#include "kit/core/Settings.h"
#include "kit/core/UserDefaults.h"
#include "kit/location/LocationManager.h"
#include "kit/location/PushedPositionSource.h"
#include "kit/messaging/Messaging.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/StandinCertificates.h"
#include "support/StandinServer.h"
#include "support/fixtures/PeopleFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QPointer>

namespace gallery {

namespace {

// The position source the screen under the camera asked for, if any.
QPointer<kit::PushedPositionSource>& position()
{
    // QPointer turns null when the source it watches is deleted, so a source that went away with
    // an earlier page's screen reads as "none" here instead of dangling. The pointer only watches;
    // it doesn't own.
    static QPointer<kit::PushedPositionSource> source;
    return source;
}

// Where the screen waits for a position, the demo's phone is in Shanghai.
void pushPosition(kit::VirtualClock& clock)
{
    // A screen that never asks for a position leaves the pointer null, and a source may exist
    // without having been started. Both cases skip the push and also the wait after it, which
    // would cost real time.
    if (position() && position()->isRunning()) {
        // Latitude comes first, then longitude, both in degrees.
        position()->push(31.2304, 121.4737);
        // Gives a request set off by the new position time to be answered before `after` runs.
        waitForAnswers(clock);
    }
}

using Setup = std::function<void(kt::test::StandinServer& account)>;
using Make = std::function<kit::ViewController*()>;
using PeopleAfter =
    std::function<void(kit::ViewController* screen, kit::Window& window, kit::VirtualClock& clock)>;

// One people screen on the chat tab's navigation stack, its account calls
// answered by the stand-in (changed by `setup`); `after` acts on it before the picture.
QImage peopleScreen(kit::VirtualClock& clock, const Setup& setup, const Make& make, const PeopleAfter& after,
                    int authorization = kit::LocationManager::AuthorizedWhenInUse)
{
    // Declared first and so destroyed last: the server and the window below are gone by the time
    // the fixture ends.
    kt::test::AppFixture fixture;
    // The shared session is dropped before it is used, so that the token and user an earlier page
    // set don't carry over. References taken before this call must not be used after it.
    KTAccessNetInfo::resetShared();
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets();
    // Two rounds, 100 ms on the clock, let work that is already queued run before the account
    // values are written, not after them.
    settle(clock, 2);
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    session.setAccess_token(QStringLiteral("demo-token-0123456789"));
    session.setUuid(QStringLiteral("2015120100000000000001"));
    session.setUsername(QStringLiteral("13800138000"));
    // The value comes first and the key second: the current version is stored under
    // kRecordOldAppVersion, so the recorded version and the running one are equal.
    kit::UserDefaults::standard().set(KTUtility::getAppVersion(), QStringLiteral("kRecordOldAppVersion"));
    // A list kept under this key would outlast the page that stored it and could show people on
    // the empty or denied page. It is removed here and again at the end.
    KTUtility::removeObjectForKey(KTPeopleCache::nearbyKey());
    // Has to be in place before the screen is made, since the screen's location manager gets its
    // source from here. The source belongs to `parent`; position() just remembers the latest one
    // so that pushPosition can reach it.
    kit::LocationManager::setSourceFactory([](QObject* parent) {
        auto* source = new kit::PushedPositionSource(parent);
        position() = source;
        return source;
    });
    // `authorization` is captured by value because the provider is kept beyond this statement. The
    // int is cast back to the enum, so callers should pass one of its values, as
    // people-nearby-denied does with Denied.
    kit::LocationManager::setAuthorizationProvider(
        [authorization] { return kit::LocationManager::AuthorizationStatus(authorization); });
    kit::Messaging::sharedInstance().reset();

    const auto& certificates = kt::test::TestCertificates::shared();
    kit::HttpClient::setExtraCaCertificates(certificates.ca().toPem());
    kt::test::StandinServer account;
    if (!account.listenTls(certificates))
        return {};
    // The standard answers go in first and `setup` runs after them, so that it can change the
    // answer to a single call, as replyEmpty does, and leave the others as they are.
    kt::test::fixtures::installPeopleFixtures(account);
    if (setup)
        setup(account);
    kit::Settings::override("kKTAppPassportQuorin", account.url("/").toString());
    KTShared<KTUserAccountInterface>::reset();

    // Declared outside the block below so that it outlives the window. The block's end destroys
    // the window while the shared objects its screens use are still there; only then are they
    // reset.
    QImage image;
    {
        kit::Window window;
        // The maker is called only now, with the session, the location hooks and the server
        // address ready, so even a screen's constructor finds them.
        kit::ViewController* screen = make();
        // The chat home is its tab's root; the people lists are pushed over a root, as the
        // app pushes them, and the tab bar hides under them.
        const bool tabRoot = qobject_cast<KTIMViewController*>(screen) != nullptr;
        auto* nav = new KTNavigationController(tabRoot ? screen : new kit::ViewController);
        if (!tabRoot) {
            // Set before the push, so that it already applies when the navigation controller lays
            // out the screen.
            screen->setHidesBottomBarWhenPushed(true);
            nav->pushViewController(screen, false);
        }
        auto* tabs = new kit::TabBarController;
        tabs->setViewControllers({nav});
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        // Showing the window comes first, then this wait, then the position: pushPosition does
        // nothing unless the screen has already started its source.
        waitForAnswers(clock);
        pushPosition(clock);
        // By now the first answers have had time to arrive, so `after` can address rows of a
        // loaded list.
        if (after)
            after(screen, window, clock);
        // One more second on the clock lets animations started by `after` come to rest before the
        // picture.
        image = grab(window, clock, 1);
    }
    // The hooks are static and would still be used by pages rendered later; empty functions take
    // them out.
    kit::LocationManager::setSourceFactory({});
    kit::LocationManager::setAuthorizationProvider({});
    kit::Messaging::sharedInstance().reset();
    KTShared<KTUserAccountInterface>::reset();
    KTUtility::removeObjectForKey(KTPeopleCache::nearbyKey());
    KTAccessNetInfo::resetShared();
    return image;
}

// `call` is the last part of the path: "getnearby" answers /app/wifi/user/getnearby. The reply is
// complete JSON with an empty userlist, so the screen gets an answer with nobody in it and not a
// failed request.
void replyEmpty(kt::test::StandinServer& account, const char* call)
{
    account.on(QStringLiteral("/app/wifi/user/") + call,
               kt::test::Reply::json(QJsonObject{{"Result", 0}, {"msg", ""}, {"userlist", QJsonArray()}}));
}

// Returns a maker and not a controller: arguments are evaluated before peopleScreen starts, so a
// controller built here would exist before its fixture and server.
Make following()
{
    return [] { return new KTIMViewController; };
}

// The chat home with "关注" in front, its list answered.
ContactsViewController* showFollowing(kit::ViewController* screen, kit::VirtualClock& clock)
{
    // The cast is unchecked, so this may only be used on screens made by following().
    auto* home = static_cast<KTIMViewController*>(screen);
    // The handler is called by hand after the segment is selected, so switching the list doesn't
    // depend on whether a selection made in code sends an event.
    home->segmentedControl()->setSelectedSegmentIndex(1);
    home->activeSegmentedControl(home->segmentedControl());
    waitForAnswers(clock);
    return home->contacts();
}

Make blockList()
{
    return [] { return new KTDefriendListController; };
}

Make nearby()
{
    return [] { return new KTNearbyViewController; };
}

// Constructing this constant hands over a function that builds the list, so a new page needs only
// an entry here. Building the list renders nothing; peopleScreen runs when an entry's `render` is
// called.
const PageRegistrar peopleScreens([] {
    auto page = [](const char* name, std::function<QImage(kit::VirtualClock&)> render) {
        return Page{QString::fromLatin1(name), std::move(render)};
    };
    return QList<Page>{
        page("people-following",
             [](kit::VirtualClock& c) {
                 return peopleScreen(c, {}, following(),
                                     [](kit::ViewController* screen, kit::Window&, kit::VirtualClock& clock) {
                                         showFollowing(screen, clock);
                                     });
             }),
        page("people-following-letters",
             [](kit::VirtualClock& c) {
                 return peopleScreen(
                     c, {}, following(),
                     [](kit::ViewController* screen, kit::Window&, kit::VirtualClock& clock) {
                         auto* contacts = showFollowing(screen, clock);
                         // The cast gives null when no view has the tag or the view isn't a
                         // button. The press is then skipped and the list stays as showFollowing
                         // left it.
                         if (auto* z = qobject_cast<kit::Button*>(contacts->letterView()->viewWithTag(2012)))
                             contacts->indexButtonPressed(z);
                     });
             }),
        page("people-block-list", [](kit::VirtualClock& c) { return peopleScreen(c, {}, blockList(), {}); }),
        page("people-block-edit",
             [](kit::VirtualClock& c) {
                 return peopleScreen(c, {}, blockList(),
                                     [](kit::ViewController* screen, kit::Window&, kit::VirtualClock&) {
                                         auto* list = static_cast<KTDefriendListController*>(screen);
                                         // Edit mode has to be on before rows are selected, since
                                         // the ticks belong to it.
                                         list->navigationItem()->rightBarButtonItem()->trigger();
                                         // Rows 0 and 2 leave row 1 unticked between them, so the
                                         // picture shows both states. The fixture's list needs at
                                         // least three rows for this.
                                         for (int row : {0, 2})
                                             list->tableView()->selectRowAtIndexPath(
                                                 {0, row}, false, kit::TableView::ScrollPositionNone);
                                     });
             }),
        page("people-block-swipe",
             [](kit::VirtualClock& c) {
                 return peopleScreen(
                     c, {}, blockList(), [](kit::ViewController* screen, kit::Window&, kit::VirtualClock&) {
                         // Section 0, row 1: the second row is open, with a closed one above it.
                         static_cast<KTDefriendListController*>(screen)->tableView()->openDeleteConfirmation(
                             {0, 1});
                     });
             }),
        page("people-block-empty",
             [](kit::VirtualClock& c) {
                 return peopleScreen(c, [](kt::test::StandinServer& a) { replyEmpty(a, "getdefriendlist"); },
                                     blockList(), {});
             }),
        page("people-nearby", [](kit::VirtualClock& c) { return peopleScreen(c, {}, nearby(), {}); }),
        page("people-nearby-male",
             [](kit::VirtualClock& c) {
                 return peopleScreen(
                     c, {}, nearby(),
                     [](kit::ViewController* screen, kit::Window&, kit::VirtualClock& clock) {
                         // The sheet's answer is delivered directly, with no sheet shown and so
                         // null in its place; index 2 is the choice this page depicts.
                         static_cast<KTNearbyViewController*>(screen)->KTActionSheet_clickedButtonAtIndex(
                             nullptr, 2);
                         // 30 rounds are 1.5 s on the clock, for timers and animations; the wait
                         // after it is in real time, for the network.
                         settle(clock, 30);
                         // The filtered list comes over loopback.
                         waitForAnswers(clock);
                     });
             }),
        page("people-nearby-empty",
             [](kit::VirtualClock& c) {
                 return peopleScreen(c, [](kt::test::StandinServer& a) { replyEmpty(a, "getnearby"); },
                                     nearby(), {});
             }),
        page("people-nearby-denied",
             [](kit::VirtualClock& c) {
                 return peopleScreen(c, {}, nearby(), {}, kit::LocationManager::Denied);
             }),
        page("people-fans",
             [](kit::VirtualClock& c) {
                 return peopleScreen(c, {}, [] { return new KTFansListController; }, {});
             }),
        page("people-filter-panel",
             [](kit::VirtualClock& c) {
                 return peopleScreen(
                     c, {}, nearby(),
                     [](kit::ViewController* screen, kit::Window&, kit::VirtualClock& clock) {
                         auto* panel = new KTFilterViewController;
                         panel->setModalPresentationStyle(kit::ModalPresentationOverFullScreen);
                         // The tab bar controller presents the panel, so it lies over the bars as
                         // well as the list, and the over-full-screen style keeps what is beneath
                         // it visible.
                         screen->navigationController()->tabBarController()->presentViewController(panel,
                                                                                                   false);
                         settle(clock, 5);
                     });
             }),
    };
});

}  // namespace

}  // namespace gallery
