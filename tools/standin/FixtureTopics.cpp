// The topics: both topic lists, a topic's info, posts and participants, and following a
// topic (kept, so the followed list changes after a follow). Installed after the board's
// fixtures: its "getTopicList" also answers the composer's order "2" with the composer's
// recommended topics.
#include "StandinFixtures.h"
#include "kit/core/Clock.h"
#include "support/fixtures/ComposerFixtures.h"
#include "support/fixtures/TopicFixtures.h"

#include <algorithm>

namespace {

void installTopics(kt::test::StandinServer& server)
{
    auto data = kt::test::fixtures::topicFixtureData(kit::Clock::now());
    data->topicsByOrder.insert(QStringLiteral("2"),
                               kt::test::fixtures::composerFixtureData()->recommendedTopics);
    // The pictures come from the community stand-in.
    data->mediaBase = standin::mediaBase();
    kt::test::fixtures::installTopicFixtures(server, data);
}

const standin::FixtureRegistrar topics(kt::test::StandinRole::Community, installTopics, true);

}  // namespace
