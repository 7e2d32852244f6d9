// A post's page: the post with photos, its template form and likers over its comments
// (a reply among them), the reply bar grown over the keyboard, and a post without
// comments, all from the post page's stand-in.
#include "Pages.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTNavigationController.h"
#include "MessageBoard/KTCommentTextView.h"
#include "MessageBoard/KTUserComment.h"
#include "kit/core/Clock.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Settings.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/StandinServer.h"
#include "support/fixtures/BoardFixtures.h"
#include "support/fixtures/CommentFixtures.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTimer>

namespace gallery {

namespace {

// Replying uses the same data as WithComments and differs in what is done to the page afterwards;
// NoComments changes the data before it is served.
enum class PostPage { WithComments, Replying, NoComments };

QImage postPage(kit::VirtualClock& clock, PostPage kind)
{
    kt::test::AppFixture fixture;
    KTAccessNetInfo::resetShared();
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets();
    settle(clock, 2);
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    session.setAccess_token(QStringLiteral("demo-token-0123456789"));
    session.setUuid(QStringLiteral("2015120100000000000001"));
    kit::Messaging::sharedInstance().reset();

    kt::test::StandinServer community;
    if (!community.listen())
        return {};
    auto data = kt::test::fixtures::commentFixtureData(kit::Clock::now());
    // Picture addresses are built on this server's own address, so it has to be listening already.
    data->mediaBase = community.url(QStringLiteral("/")).toString();
    if (kind == PostPage::NoComments) {
        // The attachments, form, link and likes are emptied along with the comments, so the page
        // shows little more than the post itself. The count is the string "0" and has to agree
        // with the empty liker list.
        QJsonObject post = kt::test::fixtures::commentFixturePost(kit::Clock::now());
        post["attachment"] = QJsonArray();
        post["show_template"] = "";
        post["url"] = "";
        post["likecount"] = "0";
        // Stored under the id the page is given below, so this post takes the place of the
        // fixture's.
        data->posts.insert(QStringLiteral("2001"), post);
        data->likers = QJsonArray();
        data->comments = QJsonArray();
    }
    kt::test::fixtures::installCommentFixtures(community, data);
    kt::test::fixtures::installBoardPictures(community);
    // The interface is reset after the override, so the next one is created with this address in
    // the settings.
    kit::Settings::override("kKTAppChatQuorin", community.url("/Interfaces/Appv27/").toString());
    KTShared<KTHotMessageInterface>::reset();

    QImage image;
    {
        kit::Window window;
        auto* page = new KTUserComment;
        page->setPostID(QStringLiteral("2001"));
        page->setDismissBlock([](bool) {});
        auto* nav = new KTNavigationController(new kit::ViewController);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        settle(clock, 2);
        nav->pushViewController(page, false);
        // The first page comes over loopback: wait for it (a busy machine takes a while).
        QElapsedTimer waited;
        waited.start();
        // Each turn gives the sockets 20 ms of real time and then moves the clock by 50 ms. The
        // limit is measured in real time because the clock advances only when settled; after 10 s
        // the page is drawn as it stands.
        while (page->commentTable()->numberOfSections() == 0 && waited.elapsed() < 10000) {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
            settle(clock, 1);
        }
        // With the table filled, 20 rounds give layout a second on the clock and wait for the
        // photos the rows asked for.
        settle(clock);
        if (kind == PostPage::Replying) {
            // A reply to a commenter, long enough that the bar grows to its cap.
            page->didSelectRowAtIndexPath(page->commentTable(), {1, 1});
            // Four rounds, 200 ms on the clock, let the reply bar open before text goes into it.
            settle(clock, 4);
            // Inserting at the cursor changes the text as typing would, so the bar reacts to it by
            // growing.
            page->replayText()->editor()->insertPlainText(
                QStringLiteral("同感！上周我也去了，山里的红叶正好，空气也特别好。下次约上大家一起去，"
                               "记得带上相机和保温杯，早上出发能看到云海。"));
            // The new height needs a few rounds to settle before the picture.
            settle(clock, 4);
        }
        image = renderWindow(window);
    }
    // The window is gone by here, so no page still uses the shared objects being reset.
    kit::Messaging::sharedInstance().reset();
    KTShared<KTHotMessageInterface>::reset();
    KTAccessNetInfo::resetShared();
    return image;
}

const PageRegistrar postPageScreens([] {
    auto page = [](const char* name, PostPage kind) {
        // `kind` is captured by value, since the renderer is called after this helper has
        // returned.
        return Page{QString::fromLatin1(name),
                    [kind](kit::VirtualClock& clock) { return postPage(clock, kind); }};
    };
    return QList<Page>{
        page("post-page", PostPage::WithComments),
        page("post-page-replying", PostPage::Replying),
        page("post-page-no-comments", PostPage::NoComments),
    };
});

}  // namespace

}  // namespace gallery
