// A user's posts page: each user's profile summary and posts, and the new comments on the
// signed-in user's posts.
#include "StandinFixtures.h"
#include "kit/core/Clock.h"
#include "support/fixtures/PostsFixtures.h"

#include <algorithm>

namespace {

void installPosts(kt::test::StandinServer& server)
{
    auto data = kt::test::fixtures::postsFixtureData(kit::Clock::now());
    // The sample posts' pictures come from this stand-in, on its fixed port.
    const auto& infos = kt::test::standinServerInfos();
    const auto info = std::find_if(infos.begin(), infos.end(), [](const kt::test::StandinServerInfo& s) {
        return s.role == kt::test::StandinRole::Community;
    });
    if (info != infos.end())
        data->mediaBase = QStringLiteral("http://127.0.0.1:%1/").arg(info->fixedPort);
    kt::test::fixtures::installPostsFixtures(server, data);
}

const standin::FixtureRegistrar posts(kt::test::StandinRole::Community, installPosts);

}  // namespace
