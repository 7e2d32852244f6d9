// The board's calls: the post lists, new comments, likes, favourites, deletions,
// reports, follows and the chat-user lookup.
#include "StandinFixtures.h"
#include "kit/core/Clock.h"
#include "support/fixtures/BoardFixtures.h"

namespace {

kt::test::fixtures::BoardData demoBoard()
{
    static const char* const texts[] = {
        "今天的热点网速真快，刷视频一点都不卡！",
        "有人知道地铁站附近哪里有好吃的面馆吗？",
        "周末一起去爬山吧，天气预报说是晴天。",
        "刚买的上网套餐很划算，推荐给大家。",
        "分享一张今天拍的晚霞。",
    };
    kt::test::fixtures::BoardData data;
    const qint64 now = qint64(kit::Clock::now());
    for (int i = 0; i < 25; ++i) {
        QJsonObject post =
            kt::test::fixtures::boardPost(QString::number(1000 - i), QString::number(200 + i % 7),
                                          now - qint64(i) * 1800, QString::fromUtf8(texts[i % 5]));
        post.insert(QStringLiteral("likecount"), QString::number((i * 37) % 50));
        post.insert(QStringLiteral("commentcount"), QString::number(i % 4));
        data.posts.append(post);
    }
    QJsonObject pinned =
        kt::test::fixtures::boardPost("1", "100", now - 86400, QStringLiteral("欢迎来到热聊！"));
    pinned.insert(QStringLiteral("istop"), "99");
    data.superdata = pinned;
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
