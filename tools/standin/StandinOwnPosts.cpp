#include "StandinOwnPosts.h"

#include "StandinAccounts.h"
#include "StandinPeople.h"
#include "StandinPosts.h"

#include "kit/core/Value.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

namespace standin::own {

namespace {

// The demo user's posts, newest first, in the kinds the fixture's first posts have: a text,
// nine photos, a form, one, two and four photos, a link; then texts.
const QStringList& ownTexts()
{
    static const QStringList texts{
        QStringLiteral("下班路上连上地铁站的热点，一首歌的工夫就把周报发出去了。"),
        QStringLiteral("周末去了趟西湖，拍了九张，最喜欢断桥那一张。"),
        QStringLiteral("秋天到了，投一票：你最喜欢哪个季节出门？"),
        QStringLiteral("早上六点的江边，跑完十公里正好赶上日出。"),
        QStringLiteral("新开的面馆，牛肉面和小菜，两张都是随手拍的。"),
        QStringLiteral("周末在家看了四部老电影，截了几张喜欢的画面。"),
        QStringLiteral("这篇讲手机省电的文章挺实用，分享给大家。"),
        QStringLiteral("咖啡馆的热点比家里的还快，今天在这儿待了一下午。"),
        QStringLiteral("第一次用热点连上机场的网络，候机一点也不无聊了。"),
        QStringLiteral("跑步打卡第一百天，给自己点个赞。"),
        QStringLiteral("有人知道附近哪里的热点晚上也能用吗？"),
        QStringLiteral("刚注册，大家好，喜欢旅行、摄影和美食。"),
    };
    return texts;
}

// What strangers on the hotspots write, four texts for each of the fixture's kinds in turn
// (a text, nine photos, a form, one, two and four photos, a link, then texts).
const QList<QStringList>& othersTexts()
{
    static const QList<QStringList> texts{
        {QStringLiteral("楼下新开的书店有热点，看书上网两不误。"),
         QStringLiteral("今天加班，连着公司楼下的热点等车。"), QStringLiteral("周五晚上，约了老同学吃火锅。"),
         QStringLiteral("雨下了一整天，在家把攒着的剧都追完了。")},
        {QStringLiteral("这周末爬山，一路拍了九张，山顶的云海最好看。"),
         QStringLiteral("去动物园拍了一整天，九张里最喜欢熊猫那张。"),
         QStringLiteral("回老家拍了院子和菜地，一口气发九张。"),
         QStringLiteral("海边三天，九张照片装不下那片蓝。")},
        {QStringLiteral("纠结中，帮我投一票：你最喜欢哪个季节出门？"),
         QStringLiteral("投个票吧：一年里你最盼着哪个季节？"),
         QStringLiteral("大家来选一选：哪个季节最适合旅行？"),
         QStringLiteral("做个小调查：你最喜欢的季节是哪个？")},
        {QStringLiteral("公园里的银杏黄了，随手拍一张。"), QStringLiteral("窗外的晚霞，今天特别红。"),
         QStringLiteral("楼下的小猫在晒太阳，拍了一张。"), QStringLiteral("下班路上看到的彩虹。")},
        {QStringLiteral("自己做的红烧肉和青菜，卖相一般味道不错。"),
         QStringLiteral("新买的两盆绿植，摆在阳台上正好。"), QStringLiteral("今天的早餐和午餐，吃得很健康。"),
         QStringLiteral("两张车票，下周出发去看海。")},
        {QStringLiteral("整理了手机里的老照片，挑了四张留念。"),
         QStringLiteral("周末逛了四家咖啡馆，每家拍一张。"), QStringLiteral("孩子画的四幅画，贴在墙上了。"),
         QStringLiteral("四季的同一棵树，攒了一年才拍齐。")},
        {QStringLiteral("看到一篇讲蹭网安全的文章，转给大家看看。"),
         QStringLiteral("这篇讲连热点的小技巧挺实用，分享一下。"),
         QStringLiteral("分享一篇文章，出门在外上网少踩坑。"),
         QStringLiteral("这篇文章说清楚了公共热点怎么用才安全。")},
        {QStringLiteral("高铁上信号不好，到站连上热点才发出这条。"),
         QStringLiteral("新买的耳机到了，音质比想象的好。"),
         QStringLiteral("今天在图书馆待了一天，热点很稳。"),
         QStringLiteral("第一次在机场连热点，比想象的快。")},
        {QStringLiteral("有没有一起周末打球的？"), QStringLiteral("求推荐附近好吃的面馆。"),
         QStringLiteral("明天降温，大家注意加衣服。"), QStringLiteral("谁知道附近哪里能修手机？")},
    };
    return texts;
}

// The form's answers that the vote texts ask for.
const QStringList& othersChoices()
{
    static const QStringList choices{QStringLiteral("秋天"), QStringLiteral("春天"), QStringLiteral("夏天"),
                                     QStringLiteral("冬天")};
    return choices;
}

// Where each of the fixture's kinds sits among its first posts.
constexpr int kKindsKept = 7;

// The fixture's first posts, one of each kind, with the given texts: the later ones (a
// promotion, keys left out, JSON nulls) are the tests' cases, not a user's posts, and
// give their place to texts.
QJsonArray postsWithTexts(const QJsonArray& fixture, const QStringList& texts)
{
    QJsonArray posts;
    for (int i = 0; i < texts.size(); ++i) {
        const int at = i < kKindsKept ? i : i + 3;
        if (at >= fixture.size())
            break;
        QJsonObject post = fixture.at(at).toObject();
        post.insert("content", texts.at(i));
        if (i == 2)
            post.insert("extend", QStringLiteral("{\"choice\":\"秋天\"}"));
        posts.append(post);
    }
    return posts;
}

// The fixture's posts of every kind, whose kinds anyone else's posts take.
QJsonArray& othersKinds()
{
    static QJsonArray kinds;
    return kinds;
}

// How many texts of their own each person's page adds to the posts the lists showed by them.
constexpr int kOthersOwnTexts = 3;

// Where a person comes among those whose pages were asked for, in the order asked: each
// takes the next texts in turn, so the first dozen pages opened share none.
int personIndex(const QString& userId)
{
    static QHash<QString, int> index;
    const auto found = index.constFind(userId);
    if (found != index.constEnd())
        return *found;
    const int next = int(index.size());
    index.insert(userId, next);
    return next;
}

// Anyone else's posts page: the posts the lists showed by them (the board's, a topic's),
// and a few more of the fixture's kinds with texts, ids and times of their own.
QJsonArray othersPosts(const QJsonArray& fixture, const QString& userId)
{
    const QList<QStringList>& texts = othersTexts();
    const int kinds = int(texts.size());
    const int pool = kinds * int(texts.first().size());
    const int person = personIndex(userId);
    // Some hours earlier or later than the next person's, the same every run.
    const qint64 shift = qint64(people::digest(userId) % 72) * 3600;
    QList<QJsonObject> posts;
    QSet<QString> own;
    for (int i = 0; i < kOthersOwnTexts; ++i) {
        const int entry = (person * kOthersOwnTexts + i) % pool;
        const int kind = entry % kinds;
        const int text = entry / kinds;
        const int at = kind < kKindsKept ? kind : kind + 3;
        if (at >= fixture.size())
            continue;
        QJsonObject post = fixture.at(at).toObject();
        const QString id = QStringLiteral("6%1%2")
                               .arg(people::digest(userId) % 100000, 5, 10, QLatin1Char('0'))
                               .arg(i + 1, 2, 10, QLatin1Char('0'));
        own.insert(id);
        post.insert("id", id);
        post.insert("userid", userId);
        post.insert("content", texts.at(kind).at(text));
        post.insert("addtime", QString::number(kit::integerValue(post.value("addtime")) - shift));
        if (kind == 2)
            post.insert("extend", QStringLiteral("{\"choice\":\"%1\"}").arg(othersChoices().at(text)));
        posts.append(post);
    }
    for (const QJsonValue& listed : posts::postsBy(userId))
        if (!own.contains(kit::describe(listed["id"])))
            posts.append(listed.toObject());
    std::stable_sort(posts.begin(), posts.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return kit::integerValue(a.value("addtime")) > kit::integerValue(b.value("addtime"));
    });
    QJsonArray list;
    for (const QJsonObject& post : posts)
        list.append(post);
    return list;
}

// The published posts, newest first.
QJsonArray& publishedList()
{
    static QJsonArray list;
    return list;
}

// The demo user's own posts, as useOwnPosts() gives them their texts.
QJsonArray& demoPosts()
{
    static QJsonArray posts;
    return posts;
}

std::vector<std::function<void(const QJsonObject&)>>& publishedListeners()
{
    static std::vector<std::function<void(const QJsonObject&)>> listeners;
    return listeners;
}

}  // namespace

void useOwnPosts(kt::test::fixtures::PostsData& data)
{
    const QJsonArray posts = postsWithTexts(data.postsOf.value(QStringLiteral("me")), ownTexts());
    data.postsOf.insert(QStringLiteral("me"), posts);
    demoPosts() = posts;
    // Anyone else's posts page: their own posts, not the board's samples under their name.
    othersKinds() = data.otherPosts;
    data.postsOfOther = othersPostsOf;
    // Each new comment names the post it answers as that post reads.
    for (qsizetype i = 0; i < data.comments.size(); ++i) {
        QJsonObject comment = data.comments.at(i).toObject();
        for (const QJsonValue& post : posts) {
            if (kit::describe(post["id"]) != kit::describe(comment.value("postid")))
                continue;
            comment.insert("postcontent", post["content"]);
            const QJsonArray photos = post["attachment"].toArray();
            comment.insert("imgurl", photos.isEmpty() ? QString() : photos.first()["filepath"].toString());
        }
        data.comments.replace(i, comment);
    }
}

QJsonArray othersPostsOf(const QString& userId)
{
    return othersPosts(othersKinds(), userId);
}

void published(const QJsonObject& post)
{
    publishedList().prepend(post);
    for (const auto& listener : publishedListeners())
        listener(post);
}

void whenPublished(std::function<void(const QJsonObject& post)> listener)
{
    publishedListeners().push_back(std::move(listener));
}

QJsonArray publishedBy(const QString& userId)
{
    const accounts::Account* author = accounts::ofUuid(userId);
    QJsonArray posts;
    for (const QJsonValue& post : publishedList()) {
        const accounts::Account* by = accounts::ofUuid(kit::describe(post["userid"]));
        if (author && by == author)
            posts.append(post);
    }
    return posts;
}

QJsonArray postsPageOf(const QString& userId)
{
    if (!accounts::ofUuid(userId))
        return othersPostsOf(userId);
    QJsonArray posts = publishedBy(userId);
    if (accounts::isDemo(userId))
        for (const QJsonValue& post : demoPosts())
            posts.append(post);
    return posts;
}

void fillWeekendTopic(QJsonArray& posts)
{
    static const QStringList texts{
        QStringLiteral("周六沿着滨江步道骑了一圈，两个小时，风景很好。"),
        QStringLiteral("周末去哪儿？先投一票，看看大家最喜欢哪个季节出门。"),
        QStringLiteral("整理了一份城市周边一日游的清单，点链接看看。"),
        QStringLiteral("周日在家附近的公园野餐，带上了新买的相机。"),
        QStringLiteral("植物园的樱花开了，早上去人少，九点以后就排队了。"),
        QStringLiteral("带爸妈去古镇住了一晚，夜里的河边特别安静。"),
        QStringLiteral("郊外的草莓园可以自己摘，三十块一斤，小朋友玩得很开心。"),
        QStringLiteral("博物馆的新展免费，周末记得提前在网上预约。"),
        QStringLiteral("和朋友去爬了城郊的小山，山顶的热点居然也能连上。"),
        QStringLiteral("老街新开了一家书店，二楼可以喝咖啡看一下午书。"),
        QStringLiteral("周末去海边看日落，傍晚六点的光线最好看。"),
        QStringLiteral("下雨天就去商场的室内攀岩馆，新手也能玩。"),
        QStringLiteral("推荐湖边的露营地，帐篷可以租，晚上能看到星星。"),
    };
    for (qsizetype i = 0; i < posts.size() && i < texts.size(); ++i) {
        QJsonObject post = posts.at(i).toObject();
        post.insert("content", texts.at(i));
        // A form's answer as the form asks for it, and a link to a page that is served.
        if (!kit::textOrEmpty(post.value("show_template")).isEmpty())
            post.insert("extend", QStringLiteral("{\"choice\":\"夏天\"}"));
        if (!kit::textOrEmpty(post.value("url")).isEmpty())
            post.insert("url", QStringLiteral("http://127.0.0.1/articles/2.html"));
        posts.replace(i, post);
    }
}

}  // namespace standin::own
