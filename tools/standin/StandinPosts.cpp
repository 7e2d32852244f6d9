/*
 * Keeps one table of posts, likes and favourites for the run and rewrites the community server's
 * JSON replies to agree with it. install() first asks that server for its own lists to fill the
 * table, then adds the handlers that change it and a reply filter that learns new posts and marks
 * each one for the user who asks. postOf() and postsBy() read the same table. The order matters: a
 * post has to be learned before it is marked, and the first record seen for an id stays.
 */
#include "StandinPosts.h"

#include "StandinFixtures.h"

#include "support/fixtures/AccountFixtures.h"
#include "support/fixtures/BoardFixtures.h"
#include "support/fixtures/TopicFixtures.h"
#include "support/fixtures/UserCentreFixtures.h"

#include "kit/core/Value.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace standin::posts {

namespace {

using kt::test::RecordedRequest;
using kt::test::Reply;
using kt::test::StandinRole;
using kt::test::StandinServer;

const QString kBase = QStringLiteral("/Interfaces/Appv27/");

// A count shown is the count before plus the marks kept here. A record that says likecount 5 and
// islike "99" is kept as likesBefore 4 with the demo user in likers, so it shows 5 again, and 6
// once a second user likes it.
struct Post {
    QJsonObject record;      // as the first answer that showed it
    qint64 likesBefore = 0;  // the counts without the marks kept here
    qint64 favouritesBefore = 0;
    QStringList likers;  // newest first
    // A set is enough, as only membership and size are read. The order of a user's favourites is
    // in Table::favouritesOf, and both have to change together.
    QSet<QString> favouriters;
};

struct Table {
    QHash<QString, Post> posts;
    // Empty until setCommentCount() is called; until then markPost() leaves a record's
    // commentcount as it came.
    std::function<qint64(const QString& id)> commentCount;
    QHash<QString, QStringList> favouritesOf;  // each user's, newest first
    // By comment id, as ownCommentIds() makes it, so the key already tells the post.
    QHash<QString, QSet<QString>> commentLikers;
};

Table& table()
{
    // Built at the first call, so it does not depend on the order in which static objects are set
    // up.
    static Table t;
    return t;
}

QString demo()
{
    return QString::fromLatin1(kt::test::fixtures::kDemoUuid);
}

// Who asks or acts: the demo user when the request names nobody (or the fixtures' "me").
QString userOf(const QString& id)
{
    return id.isEmpty() || id == u"me" ? demo() : id;
}

bool isPost(const QJsonObject& o)
{
    // Told by its keys alone. A comment may carry islike too, so touserid is what keeps it from
    // being taken for a post.
    return o.contains("id") && (o.contains("islike") || o.contains("iscollect")) && !o.contains("touserid");
}

bool isComment(const QJsonObject& o)
{
    return o.contains("id") && o.contains("touserid");
}

void favourite(const QString& user, const QString& id, bool add)
{
    // The caller checks that the post is known: operator[] would add an empty one, and learn()
    // would then skip the real record.
    Post& post = table().posts[id];
    QStringList& list = table().favouritesOf[user];
    // Removing first keeps an id in the list once: a post favourited again moves to the front.
    list.removeAll(id);
    if (add) {
        post.favouriters.insert(user);
        list.prepend(id);
    } else {
        post.favouriters.remove(user);
    }
}

// Learns a post at its first sight; the demo user's marks in it are theirs (a favourite of a
// list of the demo user's favourites is one however the record reads).
void learn(const QJsonObject& record, bool favourited = false)
{
    const QString id = kit::describe(record.value("id"));
    // A known post is left alone even when `favourited` is true, so the favourites have to be
    // learned before other lists show the same posts.
    if (id.isEmpty() || table().posts.contains(id))
        return;
    Post& post = table().posts[id];
    post.record = record;
    const bool liked = kit::textOrEmpty(record.value("islike")) == u"99";
    favourited = favourited || kit::textOrEmpty(record.value("iscollect")) == u"99";
    // The demo user's own like is taken out because markPost() adds the likers back. A record with
    // islike "99" but likecount 0 stays at 0 here and shows 1.
    post.likesBefore = qMax<qint64>(0, kit::integerValue(record.value("likecount")) - (liked ? 1 : 0));
    post.favouritesBefore =
        qMax<qint64>(0, kit::integerValue(record.value("collectcount")) - (favourited ? 1 : 0));
    if (liked)
        post.likers.append(demo());
    if (favourited) {
        post.favouriters.insert(demo());
        // Appended, not prepended: the pages are read from the first on, so the list keeps their
        // order.
        table().favouritesOf[demo()].append(id);
    }
}

void learnAll(const QJsonValue& value)
{
    forEachObject(value, [](const QJsonObject& o) {
        if (isPost(o))
            learn(o);
    });
}

// Sets `key` when the record has it, in the type it has (a number stays a number).
void put(QJsonObject& o, const QString& key, const QString& value)
{
    const auto it = o.find(key);
    if (it != o.end())
        *it = it->isDouble() ? QJsonValue(value.toDouble()) : QJsonValue(value);
}

QString mark(bool given)
{
    return given ? QStringLiteral("99") : QStringLiteral("1");
}

// A post names its topic as the topics list has it: the samples' "周末去哪儿" is topic 301
// there, not the fixture's 12, so the topic opens from the post.
QString listedTopicId(const QString& name)
{
    // Built once, at the first call. A name that is not in the list gives an empty id, and
    // markPost() then keeps the record's own topic_id.
    static const QHash<QString, QString> ids = [] {
        QHash<QString, QString> byName;
        const auto topics = kt::test::fixtures::topicFixtureData(0)->topicsByOrder.value(QStringLiteral("1"));
        for (const QJsonValue& topic : topics)
            byName.insert(topic["name"].toString(), kit::describe(topic["topic_id"]));
        return byName;
    }();
    return ids.value(name);
}

void markPost(QJsonObject& o, const QString& viewer)
{
    if (const QString topic = listedTopicId(kit::textOrEmpty(o.value("comefrom"))); !topic.isEmpty())
        put(o, "topic_id", topic);
    // Expects a learned post, which is why the reply filter calls learnAll() before marked().
    const Post& post = table().posts[kit::describe(o.value("id"))];
    put(o, "islike", mark(post.likers.contains(viewer)));
    put(o, "likecount", QString::number(post.likesBefore + post.likers.size()));
    put(o, "iscollect", mark(post.favouriters.contains(viewer)));
    put(o, "collectcount", QString::number(post.favouritesBefore + post.favouriters.size()));
    if (table().commentCount)
        put(o, "commentcount", QString::number(table().commentCount(kit::describe(o.value("id")))));
}

void markComment(QJsonObject& o, const QString& viewer)
{
    // Comments have no record in the table: the likes kept here are added to the count the reply
    // itself carries, and a comment without any goes out as it came.
    const QSet<QString> likers = table().commentLikers.value(kit::describe(o.value("id")));
    if (likers.isEmpty())
        return;
    if (likers.contains(viewer))
        put(o, "islike", mark(true));
    put(o, "likecount", QString::number(kit::integerValue(o.value("likecount")) + likers.size()));
}

// A post's page lists its likers, the newest first, as many as its count says.
QJsonArray likersOf(const QJsonObject& subject, const QJsonArray& listed)
{
    const Post& post = table().posts[kit::describe(subject.value("id"))];
    // The subject's likecount is the limit. With a count of 3, a kept liker A and the listed A, B,
    // C and D, the result is A, B and C: A is not repeated and D is cut from the end. A list
    // shorter than the count is not filled up.
    const qint64 count = kit::integerValue(subject.value("likecount"));
    QJsonArray likers;
    QSet<QString> shown;
    for (const QString& user : post.likers) {
        likers.append(QJsonObject{{"userid", user}, {"avatar", ""}});
        shown.insert(user);
    }
    for (const QJsonValue& liker : listed)
        if (!shown.contains(kit::describe(liker[QStringLiteral("userid")])))
            likers.append(liker);
    while (likers.size() > count)
        likers.removeLast();
    return likers;
}

QJsonValue marked(const QJsonValue& value, const QString& viewer)
{
    return withEachObject(value, [&viewer](QJsonObject& o) {
        if (isPost(o))
            markPost(o, viewer);
        else if (isComment(o))
            markComment(o, viewer);
        if (o.contains("subject") && o.contains("likelist"))
            o.insert("likelist", likersOf(o.value("subject").toObject(), o.value("likelist").toArray()));
    });
}

// "我的收藏": the user's favourites as the table has them, newest first.
Reply favouritesAnswer(const RecordedRequest& r)
{
    const QString user = userOf(r.queryValue("userid"));
    QJsonArray list;
    for (const QString& id : table().favouritesOf.value(user)) {
        // A copy, so the marks made for this user do not get into the stored record.
        QJsonObject record = table().posts.value(id).record;
        markPost(record, user);
        list.append(record);
    }
    return Reply::json(kt::test::fixtures::favouritesPage(list, kit::intValue(r.queryValue("pageidx"))));
}

// The fixtures give every post's comments the same ids: here each post's comments have
// ids of their own, so a comment's like stays with that comment.
QJsonValue ownCommentIds(const QJsonValue& answer, const QString& postId)
{
    QJsonObject envelope = answer.toObject();
    QJsonObject objlist = envelope.value("objlist").toObject();
    QJsonArray comments = objlist.value("lists").toArray();
    for (qsizetype i = 0; i < comments.size(); ++i) {
        QJsonObject comment = comments.at(i).toObject();
        // Comment "3" of post "12" becomes "123". The app sends this id back with a like, and
        // commentLikers keeps it as the key.
        comment.insert("id", postId + kit::describe(comment.value("id")));
        // Qt's JSON values are copies, so each changed level has to be put back into the one
        // around it.
        comments.replace(i, comment);
    }
    objlist.insert("lists", comments);
    envelope.insert("objlist", objlist);
    return envelope;
}

bool isFavouritesList(const RecordedRequest& r)
{
    // Other values of operate on this path go through the general marking instead.
    return r.path == kBase + "getPrivatePostList" && r.queryValue("operate") == u"collection";
}

// The demo user's favourites and the board as the fixtures start them.
void learnFromLists(StandinServer& community)
{
    // Asks the server object directly, without a connection, so this works before it listens.
    const auto ask = [&community](const QString& path, const kt::test::Pairs& query) {
        RecordedRequest request;
        request.method = "GET";
        request.path = kBase + path;
        request.query = query;
        return kit::parseJson(community.answer(request).body);
    };
    // Ends at the first empty page; the bound ends it even if no page is ever empty.
    for (int page = 1; page < 100; ++page) {
        const QJsonArray listed =
            ask("getPrivatePostList", {{"operate", "collection"},
                                       {"userid", demo()},
                                       {"currentid", demo()},
                                       {"pageidx", QString::number(page)}})["objlist"]["lists"]
                .toArray();
        for (const QJsonValue& post : listed)
            learn(post.toObject(), true);
        if (listed.isEmpty())
            break;
    }
    // After the favourites: a post in both is already known as a favourite and is skipped here.
    for (const QString page : {"1", "2", "3"})
        learnAll(ask("getPostList", {{"order", "1"}, {"pageidx", page}, {"lastid", "0"}}));
}

}  // namespace

QJsonObject postOf(const QString& id)
{
    const auto known = table().posts.constFind(id);
    if (known == table().posts.constEnd())
        return {};
    const QJsonObject& listed = known->record;
    QJsonObject post = kt::test::fixtures::boardPost(id, kit::describe(listed.value("userid")),
                                                     kit::integerValue(listed.value("addtime")),
                                                     kit::textOrEmpty(listed.value("content")));
    // The listed values replace the made-up ones, so boardPost() only fills the keys the list left
    // out. Counts and marks are those of the first sight; the reply filter brings them up to date.
    for (auto it = listed.begin(); it != listed.end(); ++it)
        post.insert(it.key(), it.value());
    return post;
}

QJsonArray postsBy(const QString& userId)
{
    QList<QJsonObject> found;
    for (auto it = table().posts.cbegin(); it != table().posts.cend(); ++it)
        if (kit::describe(it->record.value("userid")) == userId)
            found.append(postOf(it.key()));
    // QHash has no fixed order, so posts of the same time are ordered by id, to give the same list
    // each run. Ids compare as text: "9" comes before "10".
    std::sort(found.begin(), found.end(), [](const QJsonObject& a, const QJsonObject& b) {
        const qint64 first = kit::integerValue(a.value("addtime"));
        const qint64 second = kit::integerValue(b.value("addtime"));
        return first != second ? first > second : kit::describe(a.value("id")) > kit::describe(b.value("id"));
    });
    QJsonArray posts;
    for (const QJsonObject& post : found)
        posts.append(post);
    return posts;
}

void setCommentCount(std::function<qint64(const QString& id)> count)
{
    table().commentCount = std::move(count);
}

void install(const std::map<StandinRole, StandinServer*>& servers)
{
    const auto found = servers.find(StandinRole::Community);
    if (found == servers.end())
        return;
    StandinServer& community = *found->second;
    // Before the filter is added, which would answer the favourites request from the table that is
    // still empty.
    learnFromLists(community);
    community.on(kBase + "supportPost", [](const RecordedRequest& r) {
        const QString user = userOf(r.queryValue("userid"));
        const QString id = r.queryValue("id");
        if (r.queryValue("for") == u"comment") {
            table().commentLikers[id].insert(user);
        } else if (table().posts.contains(id) && !table().posts[id].likers.contains(user)) {
            table().posts[id].likers.prepend(user);
        }
        return Reply::json(QJsonObject{{"status", 200}, {"objlist", QJsonObject{}}, {"mags", "成功"}});
    });
    community.on(kBase + "collection", [](const RecordedRequest& r) {
        const QString id = r.queryValue("id");
        // An unknown post changes nothing, yet the reply is the same. Any operat other than
        // "cancel" adds the favourite.
        if (table().posts.contains(id))
            favourite(userOf(r.queryValue("userid")), id, r.queryValue("operat") != u"cancel");
        return Reply::json(QJsonObject{{"status", 200}, {"mags", "正常"}});
    });
    community.addReplyFilter([](const RecordedRequest& r, Reply& reply) {
        if (isFavouritesList(r)) {
            reply = favouritesAnswer(r);
            return;
        }
        if (!reply.contentType.startsWith("application/json"))
            return;
        QJsonValue answer = kit::parseJson(reply.body);
        if (!answer.isObject() && !answer.isArray())
            return;
        // Before the marking, as comment likes are looked up by the joined ids.
        if (r.path == kBase + "getPostsAndComments" && answer.isObject())
            answer = ownCommentIds(answer, r.queryValue("postid"));
        learnAll(answer);
        // The viewer is in currentid here, while the two handlers above take the acting user from
        // userid.
        reply.body = kit::toJson(marked(answer, userOf(r.queryValue("currentid"))));
    });
}

}  // namespace standin::posts
