// A user's posts page: the own page with its new-comment strip, at the top and scrolled
// (the bar faded in), another user's page ending with the access notice, a user without
// posts, and the new-comment notices, all from the posts page's stand-in.
#include "Pages.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTNavigationController.h"
#include "MessageBoard/KTNewMessage.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "kit/core/Clock.h"
#include "kit/core/Settings.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/StandinServer.h"
#include "support/fixtures/BoardFixtures.h"
#include "support/fixtures/PostsFixtures.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace gallery {

namespace {

// Notices builds a KTNewMessage; the other four build the same KTUserReleaseMessage and differ
// only in the user ID it gets and in how far its table is scrolled.
enum class PostsPage { Own, OwnScrolled, Another, Empty, Notices };

// Runs the event loop until `done` (a busy machine takes a while over loopback).
QImage postsPage(kit::VirtualClock& clock, PostsPage kind)
{
    // Declared before the server and the window, so it is destroyed after both of them.
    kt::test::AppFixture fixture;
    // The session object is shared by the whole process, so what an earlier page left in it is
    // dropped before this page signs in. The demo values come after loadSecrets(), which makes
    // them the last ones written.
    KTAccessNetInfo::resetShared();
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets();
    settle(clock, 2);
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    session.setAccess_token(QStringLiteral("demo-token-0123456789"));
    session.setUuid(QStringLiteral("me"));
    kit::Messaging::sharedInstance().reset();

    kt::test::StandinServer community;
    // The app needs the server's URL below, so without a listening server the page gives a null
    // image.
    if (!community.listen())
        return {};
    auto data = kt::test::fixtures::postsFixtureData(kit::Clock::now());
    data->mediaBase = community.url(QStringLiteral("/")).toString();
    kt::test::fixtures::installPostsFixtures(community, data);
    kt::test::fixtures::installBoardPictures(community);
    // The address is overridden first and the shared interface dropped second, so that an
    // interface made for another address is not used again.
    kit::Settings::override("kKTAppChatQuorin", community.url("/Interfaces/Appv27/").toString());
    KTShared<KTHotMessageInterface>::reset();
    const QString pages = QStringLiteral("/Interfaces/Appv27/getPrivatePostList");

    QImage image;
    {
        // The inner block destroys the window and its screens before the shared objects they use
        // are reset below.
        kit::Window window;
        auto* nav = new KTNavigationController(new kit::ViewController);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        settle(clock, 2);
        if (kind == PostsPage::Notices) {
            auto* notices = new KTNewMessage;
            notices->setDismissBlock([] {});
            notices->setMaxPageSize(QStringLiteral("3"));
            nav->pushViewController(notices, false);
            waitUntil(clock,
                      [&] { return !community.requests().isEmpty() && notices->messageArray().size() > 0; });
        } else {
            auto* page = new KTUserReleaseMessage;
            // Own and OwnScrolled both end in the last branch: a null user ID, not "me", asks for
            // the own page.
            page->setUserReleaseID(kind == PostsPage::Another ? QStringLiteral("u_fan")
                                   : kind == PostsPage::Empty ? QStringLiteral("u_empty")
                                                              : QString());
            nav->pushViewController(page, false);
            // Both halves are needed: a list that has not yet sent its first request may not be
            // loading either, and the wait would end before anything was asked.
            waitUntil(clock,
                      [&] { return !community.requests(pages).isEmpty() && !page->list().isLoading(); });
            kit::TableView* table = page->tableView();
            if (kind == PostsPage::OwnScrolled) {
                // The offset is set from code, so the page's scroll handler is called by hand
                // afterwards, when it can read the new offset.
                table->setContentOffset(QPointF(0, 300));
                page->scrollViewDidScroll(table);
            } else if (kind == PostsPage::Another) {
                // The end of the list, where the notice stands.
                table->setContentOffset(table->maximumContentOffset());
                page->scrollViewDidScroll(table);
            }
            settle(clock, 4);
        }
        image = renderWindow(window);
    }
    kit::Messaging::sharedInstance().reset();
    KTShared<KTHotMessageInterface>::reset();
    KTAccessNetInfo::resetShared();
    return image;
}

const PageRegistrar postsPageScreens([] {
    auto page = [](const char* name, PostsPage kind) {
        return Page{QString::fromLatin1(name),
                    [kind](kit::VirtualClock& clock) { return postsPage(clock, kind); }};
    };
    return QList<Page>{
        page("posts-page-own", PostsPage::Own),
        page("posts-page-own-scrolled", PostsPage::OwnScrolled),
        page("posts-page-another-user", PostsPage::Another),
        page("posts-page-empty", PostsPage::Empty),
        page("new-comment-notices", PostsPage::Notices),
    };
});

}  // namespace

}  // namespace gallery
