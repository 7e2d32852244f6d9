// A user's posts page: each user's profile summary and posts, and the new comments on the
// signed-in user's posts.
#include "StandinAccounts.h"
#include "StandinFixtures.h"
#include "StandinOwnPosts.h"
#include "kit/core/Clock.h"
#include "support/fixtures/FixtureReplies.h"
#include "support/fixtures/PostsFixtures.h"

#include <QJsonArray>
#include <algorithm>

namespace {

void installPosts(kt::test::StandinServer& server)
{
    auto data = kt::test::fixtures::postsFixtureData(kit::Clock::now());
    // The pictures come from the community stand-in.
    data->mediaBase = standin::mediaBase();
    standin::own::useOwnPosts(*data);
    kt::test::fixtures::installPostsFixtures(server, data);
    // The new comments are on the demo user's posts: nobody else has any yet.
    server.addReplyFilter([](const kt::test::RecordedRequest& r, kt::test::Reply& reply) {
        if (standin::accounts::asking(r).demo)
            return;
        const QString base = QStringLiteral("/Interfaces/Appv27/");
        if (r.path == base + "getCommentList")
            reply = kt::test::Reply::json(kt::test::fixtures::envelope(QJsonArray{}));
        else if (r.path == base + "getNewComment")
            reply = kt::test::Reply::json(kt::test::fixtures::envelope(QJsonObject{{"new_comment", 0}}));
    });
}

const standin::FixtureRegistrar postsCommunity(kt::test::StandinRole::Community, installPosts);

}  // namespace
