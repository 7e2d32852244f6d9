#include "StandinOwnPosts.h"

#include "kit/core/Value.h"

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

// Anyone else's posts, in the same kinds: what a stranger on the hotspots writes.
const QStringList& othersTexts()
{
    static const QStringList texts{
        QStringLiteral("楼下新开的书店有热点，看书上网两不误。"),
        QStringLiteral("这周末爬山，一路拍了九张，山顶的云海最好看。"),
        QStringLiteral("纠结中，帮我投一票：周末去郊外还是在家？"),
        QStringLiteral("公园里的银杏黄了，随手拍一张。"),
        QStringLiteral("自己做的红烧肉和青菜，卖相一般味道不错。"),
        QStringLiteral("整理了手机里的老照片，挑了四张留念。"),
        QStringLiteral("看到一篇讲蹭网安全的文章，转给大家看看。"),
        QStringLiteral("今天加班，连着公司楼下的热点等车。"),
        QStringLiteral("高铁上信号不好，到站连上热点才发出这条。"),
        QStringLiteral("周五晚上，约了老同学吃火锅。"),
        QStringLiteral("新买的耳机到了，音质比想象的好。"),
        QStringLiteral("有没有一起周末打球的？"),
    };
    return texts;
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

// The published posts, newest first.
QJsonArray& publishedList()
{
    static QJsonArray list;
    return list;
}

}  // namespace

void useOwnPosts(kt::test::fixtures::PostsData& data)
{
    const QJsonArray posts = postsWithTexts(data.postsOf.value(QStringLiteral("me")), ownTexts());
    data.postsOf.insert(QStringLiteral("me"), posts);
    // Anyone else's posts page: their own texts, not the board's posts under their name.
    data.otherPosts = postsWithTexts(data.otherPosts, othersTexts());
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

void published(const QJsonObject& post)
{
    publishedList().prepend(post);
}

QJsonArray publishedPosts()
{
    return publishedList();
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
