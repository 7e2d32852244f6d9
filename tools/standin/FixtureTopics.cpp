// The topics: both topic lists, a topic's info, posts and participants, and following a
// topic (kept for each user, so the followed list changes after a follow: the demo user
// follows three topics to start with, anyone else none). Every listed topic has posts
// of its own, written by the people the lists name. Installed after the board's
// fixtures: its "getTopicList" also answers the composer's order "2" with the composer's
// recommended topics.
#include "StandinAccounts.h"
#include "StandinFixtures.h"
#include "StandinOwnPosts.h"
#include "kit/core/Clock.h"
#include "kit/core/Value.h"
#include "support/fixtures/ComposerFixtures.h"
#include "support/fixtures/PeopleFixtures.h"
#include "support/fixtures/TopicFixtures.h"

#include "support/fixtures/FixtureReplies.h"

#include <QJsonArray>
#include <algorithm>

namespace {

namespace fixtures = kt::test::fixtures;

// Four posts for each topic after the first (which has the fixture's), by its name.
const QHash<QString, QStringList>& topicTexts()
{
    static const QHash<QString, QStringList> texts{
        {"晒晒我的午餐",
         {"公司楼下新开的盖浇饭，十五块一份，分量很足。", "自己带的便当：番茄炒蛋加西兰花，简单又好吃。",
          "今天食堂的红烧肉终于不用排长队了。", "午饭时间连上热点刷了会儿视频，下午继续干活。"}},
        {"地铁上的故事",
         {"早高峰的二号线，一位大叔把座位让给了抱孩子的妈妈，车厢里好几个人给他点赞。",
          "在地铁上捡到一张公交卡，交给了站务员，希望失主能找回来。",
          "末班车上和陌生人聊了一路，原来我们住在同一个小区。", "地铁里连上热点，一站路就把邮件回完了。"}},
        {"随手拍",
         {"下班路上的晚霞，手机随手一拍就很好看。", "楼下的猫又在晒太阳了。", "雨后的街道，路灯倒映在水里。",
          "路过花店，门口的向日葵开得正好。"}},
        {"考研加油站",
         {"距离考研还有一百天，每天图书馆打卡。", "英语作文模板整理好了，需要的同学评论区说一声。",
          "数学真题刷到第三遍，错题终于少了。", "和研友约好一起早起背政治，互相监督。"}},
        {"萌宠日常",
         {"家里的橘猫又胖了两斤，减肥计划再次失败。", "狗狗第一次学会了握手，奖励一根肉干。",
          "仓鼠把瓜子全藏在腮帮子里，可爱死了。", "带猫去打疫苗，一路上叫个不停。"}},
        {"健身打卡",
         {"连续打卡第三十天，今天跑了五公里。", "今天练腿，明天估计下不了楼梯。",
          "早上六点的操场，人比想象的多。", "体脂率降到了百分之十八，继续加油。"}},
        {"读书会",
         {"这周读完了《平凡的世界》，孙少平的故事让人感动。", "推荐一本好书：《人类简史》，视角很特别。",
          "周六下午读书会在图书馆三楼，欢迎大家来。", "睡前读二十页书，比刷手机睡得好。"}},
        {"旅行攻略",
         {"厦门三天两晚：鼓浪屿早上去人少，沙茶面一定要吃。", "高铁票提前十五天买最稳，学生证记得带上。",
          "成都必去：宽窄巷子、锦里、大熊猫基地。", "出门旅行记得下载离线地图，山里信号不好。"}},
        {"追剧时间",
         {"最近在追一部悬疑剧，每集结尾都让人想看下一集。", "周末一口气刷完了一整季，眼睛都酸了。",
          "这部剧的配乐太好听了，求歌名。", "有没有好看的古装剧推荐？"}},
        {"美食探店",
         {"巷子里的老面馆，牛肉面汤头很浓，开了二十年。", "新开的火锅店排队一小时，味道值得。",
          "这家甜品店的芒果班戟是我吃过最好的。", "路边摊的烤冷面，五块钱吃得很满足。"}},
        {"摄影技巧",
         {"拍夜景记得用三脚架，快门慢一点。", "逆光拍人像，对着脸测光效果更好。",
          "手机拍照打开网格线，构图会更稳。", "日出后和日落前的一小时光线最柔和。"}},
        {"校园生活",
         {"食堂二楼的麻辣香锅今天打折。", "社团招新开始了，摄影社欢迎你。",
          "期末考试周，图书馆座位一座难求。", "宿舍楼下的热点网速比教室快多了。"}},
    };
    return texts;
}

// The people the following list and the people nearby name, who write in the topics.
QStringList writers()
{
    QStringList ids;
    const QJsonObject lists[] = {fixtures::followListReply(), fixtures::nearbyReply(0, kit::Clock::now())};
    for (const QJsonObject& list : lists)
        for (const QJsonValue& person : list.value("userlist").toArray())
            if (!kit::textOrEmpty(person["nickname"]).isEmpty())
                ids << kit::describe(person["uuid"]);
    return ids;
}

// The fixture's sample authors and participants (made-up ids) become people of the lists,
// whose relation to the user is the one kept for them.
void byListedPeople(QJsonArray& records, const QStringList& people, int& next)
{
    for (qsizetype i = 0; i < records.size(); ++i) {
        QJsonObject record = records.at(i).toObject();
        if (kit::describe(record["userid"]) == u"me")
            continue;
        record.insert("userid", people.at(next++ % people.size()));
        if (record.contains("isattention"))
            record.insert("isattention", "0");
        records.replace(i, record);
    }
}

// Each user's followed topics, newest first: the fixture's followed list is the demo user's.
void installFollowedTopics(kt::test::StandinServer& server, std::shared_ptr<fixtures::TopicData> data)
{
    using kt::test::RecordedRequest;
    using kt::test::Reply;
    const QString base = QStringLiteral("/Interfaces/Appv27/");
    auto followed = std::make_shared<QHash<QString, QJsonArray>>();
    followed->insert(standin::accounts::demo().uuid, data->topicsByOrder.value(QStringLiteral("3")));
    const auto followedBy = [followed](const RecordedRequest& r) -> QJsonArray& {
        return (*followed)[standin::accounts::asking(r).uuid];
    };
    const auto follows = [](const QJsonArray& topics, const QString& id) {
        return std::any_of(topics.begin(), topics.end(),
                           [&id](const QJsonValue& topic) { return kit::describe(topic["topic_id"]) == id; });
    };
    server.on(base + "attentionTopic", [data, followedBy](const RecordedRequest& r) {
        QJsonArray& topics = followedBy(r);
        const QString id = r.queryValue("topic_id");
        for (qsizetype i = topics.size() - 1; i >= 0; --i)
            if (kit::describe(topics.at(i)[QStringLiteral("topic_id")]) == id)
                topics.removeAt(i);
        if (r.queryValue("operate") == u"add")
            for (const QJsonValue& topic : data->topicsByOrder.value(QStringLiteral("1")))
                if (kit::describe(topic["topic_id"]) == id)
                    topics.prepend(topic);
        return Reply::json(fixtures::envelope(QJsonObject{}));
    });
    server.addReplyFilter([base, followedBy, follows](const RecordedRequest& r, Reply& reply) {
        if (r.path == base + "getTopicList" && r.queryValue("order") == u"3") {
            fixtures::TopicData asked;
            asked.topicsByOrder.insert(QStringLiteral("3"), followedBy(r));
            reply = Reply::json(standin::withMediaBase(fixtures::topicListReply(
                asked, QStringLiteral("3"), kit::intValue(r.queryValue("pageidx")))));
        } else if (r.path == base + "viewTopic") {
            QJsonObject answer = kit::parseJson(reply.body).toObject();
            QJsonObject info = answer.value("objlist").toObject();
            if (!info.contains("isattention"))
                return;
            info.insert("isattention", follows(followedBy(r), r.queryValue("topic_id")) ? "99" : "1");
            answer.insert("objlist", info);
            reply = Reply::json(answer);
        }
    });
}

void installTopics(kt::test::StandinServer& server)
{
    const double now = kit::Clock::now();
    auto data = fixtures::topicFixtureData(now);
    data->topicsByOrder.insert(QStringLiteral("2"), fixtures::composerFixtureData()->recommendedTopics);
    // The pictures come from the community stand-in.
    data->mediaBase = standin::mediaBase();
    const QStringList people = writers();
    int next = 0;
    for (const QJsonValue& topic : data->topicsByOrder.value(QStringLiteral("1"))) {
        const QString id = kit::describe(topic["topic_id"]);
        QJsonArray posts = data->postsOf.value(id);
        QJsonArray joins = data->joinsOf.value(id);
        if (!posts.isEmpty()) {
            standin::own::fillWeekendTopic(posts);
            byListedPeople(posts, people, next);
            byListedPeople(joins, people, next);
        } else {
            const QStringList texts = topicTexts().value(kit::textOrEmpty(topic["name"]));
            for (int i = 0; i < texts.size(); ++i) {
                const QString author = people.at(next++ % people.size());
                posts.append(fixtures::topicPost(QStringLiteral("7%1%2").arg(id).arg(i + 1), author,
                                                 qint64(now) - 2400 * (i + 1) - 600 * posts.size(),
                                                 texts.at(i), i % 3));
                joins.append(fixtures::topicJoin(author, QString(), QStringLiteral("0")));
            }
        }
        data->postsOf.insert(id, posts);
        data->joinsOf.insert(id, joins);
    }
    // A post the user publishes in a topic heads the topic's posts from then on.
    standin::own::whenPublished([data](const QJsonObject& post) {
        for (const QJsonValue& topic : data->topicsByOrder.value(QStringLiteral("1")))
            if (topic["name"].toString() == kit::textOrEmpty(post.value("comefrom")))
                data->postsOf[kit::describe(topic["topic_id"])].prepend(post);
    });
    fixtures::installTopicFixtures(server, data);
    installFollowedTopics(server, data);
}

const standin::FixtureRegistrar topicsCommunity(kt::test::StandinRole::Community, installTopics, true);

}  // namespace
