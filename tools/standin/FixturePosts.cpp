// A user's posts page: each user's profile summary and posts, and the new comments on the
// signed-in user's posts.
#include "StandinFixtures.h"
#include "StandinOwnPosts.h"
#include "kit/core/Clock.h"
#include "support/fixtures/PostsFixtures.h"

#include <algorithm>

namespace {

void installPosts(kt::test::StandinServer& server)
{
    auto data = kt::test::fixtures::postsFixtureData(kit::Clock::now());
    // The pictures come from the community stand-in.
    data->mediaBase = standin::mediaBase();
    standin::own::useOwnPosts(*data);
    kt::test::fixtures::installPostsFixtures(server, data);
}

const standin::FixtureRegistrar postsCommunity(kt::test::StandinRole::Community, installPosts);

}  // namespace
