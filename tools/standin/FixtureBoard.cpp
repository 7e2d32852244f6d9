// The board's calls: the post lists, new comments, likes, favourites, deletions,
// reports, follows and the chat-user lookup; a post's page with its comments and replies;
// publishing a post and the composer's topics.
#include "StandinFixtures.h"
#include "StandinOwnPosts.h"
#include "StandinPosts.h"
#include "kit/core/Clock.h"
#include "support/fixtures/BoardFixtures.h"
#include "support/fixtures/BoardPosts.h"
#include "support/fixtures/CommentFixtures.h"
#include "support/fixtures/ComposerFixtures.h"
#include "support/fixtures/TopicFixtures.h"

#include <algorithm>

namespace {

// The composer's topics are the topics list's, as a server keeps one table of topics: those
// the list has go under the list's ids, and a post published from any topic's page (which
// names its topic by the list's id) is kept in its topic.
void useListedTopics(kt::test::fixtures::ComposerData& composer)
{
    const QJsonArray listed =
        kt::test::fixtures::topicFixtureData(0)->topicsByOrder.value(QStringLiteral("1"));
    for (QJsonArray* topics : {&composer.recommendedTopics, &composer.recommend, &composer.joins}) {
        for (qsizetype i = 0; i < topics->size(); ++i) {
            QJsonObject topic = topics->at(i).toObject();
            for (const QJsonValue& same : listed)
                if (same["name"] == topic.value("name"))
                    topic.insert("topic_id", same["topic_id"]);
            topics->replace(i, topic);
        }
    }
    composer.topics = listed;
}

kt::test::fixtures::BoardData demoBoard()
{
    const double now = kit::Clock::now();
    kt::test::fixtures::BoardData data;
    data.posts = kt::test::fixtures::boardPosts(now);
    data.superdata = kt::test::fixtures::boardPinnedPost(now);
    data.newComments = 2;
    return data;
}

void installCommunity(kt::test::StandinServer& server)
{
    auto board = std::make_shared<kt::test::fixtures::BoardData>(demoBoard());
    kt::test::fixtures::BoardData& data = *board;
    // The pictures come from the community stand-in.
    data.mediaBase = standin::mediaBase();
    kt::test::fixtures::installBoardFixtures(server, board);
    kt::test::fixtures::installBoardPictures(server);
    // Every sample post's page shows the fixture's likers and comments, and keeps the
    // replies sent.
    auto comments = kt::test::fixtures::commentFixtureData(kit::Clock::now());
    for (const QJsonValue& post : data.posts)
        comments->posts.insert(post[QStringLiteral("id")].toString(), post.toObject());
    comments->posts.insert(data.superdata.value(QStringLiteral("id")).toString(), data.superdata);
    comments->mediaBase = data.mediaBase;
    // Any other post a list showed (a topic's, a user's, a favourite) opens as listed.
    comments->postOf = standin::posts::postOf;
    // A list tells as many comments as the post's page lists.
    standin::posts::setCommentCount([comments](const QString& id) {
        return qint64(comments->commentsOf.value(id, comments->comments).size());
    });
    kt::test::fixtures::installCommentFixtures(server, comments);
    // New posts join the newest list and open their own page, with nobody's likes or
    // comments yet; the composer's topics carry a template form.
    auto composer = kt::test::fixtures::composerFixtureData();
    useListedTopics(*composer);
    composer->mediaBase = data.mediaBase;
    composer->onPublished = [comments](const QJsonObject& post) {
        standin::own::published(post);
        const QString id = post.value(QStringLiteral("id")).toString();
        comments->posts.insert(id, post);
        comments->commentsOf.insert(id, QJsonArray());
        comments->likersOf.insert(id, QJsonArray());
    };
    kt::test::fixtures::installComposerFixtures(server, composer, board);
}

const standin::FixtureRegistrar boardCommunity(kt::test::StandinRole::Community, installCommunity);

const standin::FixtureRegistrar boardAccount(kt::test::StandinRole::Account,
                                             [](kt::test::StandinServer& server) {
                                                 kt::test::fixtures::installBoardAccountFixtures(server);
                                             });

}  // namespace
