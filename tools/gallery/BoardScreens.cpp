// The board screen: its newest and hottest lists from the board's stand-in, and the
// hotspot status bar above the newest list in its states.
#include "Pages.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTNavigationController.h"
#include "Common/KTNotificationNames.h"
#include "Common/KTUtility.h"
#include "MessageBoard/KTMessageBoard.h"
#include "kit/core/Clock.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Settings.h"
#include "kit/core/UserDefaults.h"
#include "kit/location/LocationManager.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Button.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/StandinServer.h"
#include "support/fixtures/BoardFixtures.h"
#include "support/fixtures/BoardPosts.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

namespace gallery {

namespace {

// What is done to the board after its list has arrived. Starting leaves the status bar as it
// opens; the others set the channel and its remaining time in the session first.
enum class BarState { Starting, Failed, NoInternetTime, Online };

QImage boardScreen(kit::VirtualClock& clock, int list, BarState state)
{
    kt::test::AppFixture fixture;
    KTAccessNetInfo::resetShared();
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets();
    // Lets the loading finish before the token and user id are set, so that the values below are
    // the ones that stay.
    settle(clock, 2);
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    session.setAccess_token(QStringLiteral("demo-token-0123456789"));
    session.setUuid(QStringLiteral("2015120100000000000001"));
    kit::UserDefaults::standard().set(KTUtility::getAppVersion(), QStringLiteral("kRecordOldAppVersion"));
    // With a factory that returns no source, the page does not depend on where the machine is. The
    // empty factory at the end takes this back for later pages.
    kit::LocationManager::setSourceFactory([](QObject*) { return nullptr; });
    kit::Messaging::sharedInstance().reset();

    kt::test::StandinServer community;
    if (!community.listen())
        return {};
    kt::test::fixtures::BoardData data;
    // The posts and the pinned one carry times taken from the clock, so their ages look the same
    // in each run.
    data.posts = kt::test::fixtures::boardPosts(kit::Clock::now());
    data.superdata = kt::test::fixtures::boardPinnedPost(kit::Clock::now());
    data.newComments = 2;
    kt::test::fixtures::installBoardFixtures(community, data);
    kit::Settings::override("kKTAppChatQuorin", community.url("/Interfaces/Appv27/").toString());
    KTShared<KTHotMessageInterface>::reset();

    QImage image;
    {
        kit::Window window;
        auto* board = new KTMessageBoard;
        auto* tabs = new kit::TabBarController;
        tabs->setViewControllers({new KTNavigationController(board)});
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        settle(clock);
        // The list comes over loopback: real time for it (the clock stands still, so
        // the status bar's toasts stay as the user sees them).
        kt::test::waitForAnswers();
        // Setting the index and running the handler are separate steps here, in this order because
        // the handler is given the control and must find the new segment selected. The other list
        // is a new request, hence the second wait.
        if (list == 1) {
            board->segmented()->setSelectedSegmentIndex(1);
            board->onSwitchSegmented(board->segmented());
            kt::test::waitForAnswers();
        }
        // Done after the list has come in, so the bar changes above a filled board and not in the
        // middle of loading.
        switch (state) {
            case BarState::Starting:
                break;
            case BarState::Failed:
                // A press on the bar of a channel without time, and the authorisation fails.
                session.setChan_id(QStringLiteral("12"));
                session.setChannel_expires(QStringLiteral("0"));
                // The call is given null, so the bar has only the session to go by; the channel
                // values must be set before it.
                board->statusBar().updateStatus(nullptr);
                // The press comes before the failure is posted, so the bar is already waiting for
                // an authorisation when it hears that it failed.
                board->statusBar().pressed(board->statusBar().button());
                kit::NotificationCenter::defaultCenter().post(kKTWifiStatusNotification, nullptr,
                                                              {{kKTAuth2InternetSuccess, false}});
                break;
            case BarState::NoInternetTime:
                // The same channel and time as in Failed, but nobody presses the bar, so it stays
                // at telling that the time is used up.
                session.setChan_id(QStringLiteral("12"));
                session.setChannel_expires(QStringLiteral("0"));
                board->statusBar().updateStatus(nullptr);
                break;
            case BarState::Online:
                session.setChan_id(QStringLiteral("12"));
                // Differs from the case above only in the remaining time: "3600" in place of "0".
                session.setChannel_expires(QStringLiteral("3600"));
                board->statusBar().updateStatus(nullptr);
                break;
        }
        // The toasts of the status are left on: they are part of what the user sees.
        settle(clock, 10);
        image = renderWindow(window);
    }
    // The window is gone by now, so no board is left that could use the location, the messages or
    // the session while they are put back.
    kit::LocationManager::setSourceFactory({});
    kit::Messaging::sharedInstance().reset();
    KTShared<KTHotMessageInterface>::reset();
    KTAccessNetInfo::resetShared();
    return image;
}

// The helper's inner lambda copies `list` and `state`, because the page is rendered long after the
// helper has returned; a reference would dangle by then.
const PageRegistrar boardScreens([] {
    auto page = [](const char* name, int list, BarState state) {
        return Page{QString::fromLatin1(name),
                    [list, state](kit::VirtualClock& clock) { return boardScreen(clock, list, state); }};
    };
    return QList<Page>{
        page("board-newest", 0, BarState::Starting),
        page("board-hottest", 1, BarState::Starting),
        page("board-status-failed", 0, BarState::Failed),
        page("board-status-no-internet-time", 0, BarState::NoInternetTime),
        page("board-status-online", 0, BarState::Online),
    };
});

}  // namespace

}  // namespace gallery
