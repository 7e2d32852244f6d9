// The board's calls: the post lists, new comments, likes, favourites, deletions,
// reports, follows and the chat-user lookup.
#include "StandinFixtures.h"
#include "kit/core/Clock.h"
#include "support/fixtures/BoardFixtures.h"
#include "support/fixtures/BoardPosts.h"

namespace {

kt::test::fixtures::BoardData demoBoard()
{
    const double now = kit::Clock::now();
    kt::test::fixtures::BoardData data;
    data.posts = kt::test::fixtures::boardPosts(now);
    data.superdata = kt::test::fixtures::boardPinnedPost(now);
    data.newComments = 2;
    return data;
}

const standin::FixtureRegistrar community(kt::test::StandinRole::Community,
                                          [](kt::test::StandinServer& server) {
                                              kt::test::fixtures::installBoardFixtures(server, demoBoard());
                                          });

const standin::FixtureRegistrar account(kt::test::StandinRole::Account, [](kt::test::StandinServer& server) {
    kt::test::fixtures::installBoardAccountFixtures(server);
});

}  // namespace
