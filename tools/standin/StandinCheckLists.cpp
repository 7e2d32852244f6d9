// The lists keep what the user did and agree with the pages they open.
#include "StandinChecker.h"

#include "support/fixtures/AccountFixtures.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace standin::checks {

namespace {

using kt::test::StandinRole;

QString demo()
{
    return QString::fromLatin1(kt::test::fixtures::kDemoUuid);
}

// Asks the server anew on each call and keeps the names in the order the answer gives, which
// checkBlocks relies on. An answer without a userlist yields an empty list rather than a failure,
// so a broken answer shows up only in the comparisons of the caller.
QStringList blockedNames(Checker& c)
{
    QStringList names;
    for (const QJsonValue& person :
         c.json(StandinRole::Account, kUser + "getdefriendlist")["userlist"].toArray())
        names << person["nickname"].toString();
    return names;
}

// The flag as text, read from the person's own page and not from the list, so that checkBlocks can
// hold the two against each other: 1 while the block stands, 0 once it is lifted.
QString blockOnPage(Checker& c, const QString& uuid)
{
    return kit::describe(
        c.json(StandinRole::Account, kUser + "getuserdomain", {{"uuid", uuid}})["defriend_status"]);
}

// A block set on a person's page shows first in the block list, and a block lifted there,
// one or several at once, takes the person off the list and off the page.
void checkBlocks(Checker& c)
{
    const QString uuid = QStringLiteral("20151201000000000013");  // 阿明, followed
    // The yardstick for the steps below, taken before anything is changed. 阿明 must not be blocked
    // yet, since the later comparisons expect this list to come back without that name.
    const QStringList before = blockedNames(c);
    c.ask(StandinRole::Account, kUser + "defriend", {{"uuid", uuid}});
    const QStringList blocked = blockedNames(c);
    // With A and B blocked before, the list must now read 阿明, A, B: the new name in front and the
    // old ones behind it, complete and in their old order. value(0) gives an empty string for an
    // empty list, so that case ends as a fault and not as an access out of range.
    if (blocked.value(0) != u"阿明" || blocked.mid(1) != before || blockOnPage(c, uuid) != u"1")
        c.fault(QStringLiteral("a block of 阿明 lists %1 in 黑名单").arg(blocked.join(u' ')));
    c.ask(StandinRole::Account, kUser + "canceldefriend", {{"uuid", uuid}});
    if (blockedNames(c) != before || blockOnPage(c, uuid) != u"0")
        c.fault(QStringLiteral("a lifted block of 阿明 stays in 黑名单"));
    // Blocked a second time so that the list has a fresh first entry to lift together with an
    // older one.
    c.ask(StandinRole::Account, kUser + "defriend", {{"uuid", uuid}});
    const QJsonArray listed = c.json(StandinRole::Account, kUser + "getdefriendlist")["userlist"].toArray();
    // The first two entries, 阿明 and the person who headed the list at the start. Their ids are
    // taken from the list's own answer, so this also shows that the uuid it gives is one the
    // lifting call accepts.
    const QJsonArray several{listed.at(0)["uuid"], listed.at(1)["uuid"]};
    c.ask(StandinRole::Account, kUser + "canceldefriendlist", {}, "POST",
          kit::toJson(QJsonObject{{"token", kt::test::fixtures::kDemoAccessToken}, {"userlist", several}}));
    // From 阿明, A, B only B may remain, which is the starting list without its first name. The
    // check does not block A again, so the list stays one shorter for whatever runs after it.
    if (blockedNames(c) != before.mid(1) || blockOnPage(c, uuid) != u"0")
        c.fault(QStringLiteral("blocks lifted together stay in 黑名单: %1").arg(blockedNames(c).join(u' ')));
}

// The answers come in two shapes: objlist is either the array itself or an object that holds the
// array under the name in list. When neither fits, the result is an empty array, and a loop over
// it simply does not run.
QJsonArray postsOf(Checker& c, const QString& path, const kt::test::Pairs& query, const char* list = "lists")
{
    const QJsonValue objlist = c.json(StandinRole::Community, kCommunity + path, query)["objlist"];
    return objlist.isArray() ? objlist.toArray() : objlist[QLatin1String(list)].toArray();
}

// Every post the lists show tells the count of comments its page lists and names a listed
// topic by its id; a text is one author's, none is numbered filler, and the demo user's
// posts are their own.
void checkPosts(Checker& c)
{
    // Each list goes with the label used for it in the messages. The label 我的热聊 is also what the
    // end of this function searches for, so the two spellings must stay the same.
    QList<std::pair<QString, QJsonArray>> lists;
    for (const QString page : {"1", "2"})
        lists.append({QStringLiteral("the board"),
                      postsOf(c, "getPostList", {{"order", "1"}, {"pageidx", page}, {"currentid", demo()}})});
    for (const QString page : {"1", "2"})
        lists.append({QStringLiteral("我的热聊"),
                      postsOf(c, "getPrivatePostList",
                              {{"userid", demo()}, {"currentid", demo()}, {"pageidx", page}})});
    for (int topic = 301; topic <= 313; ++topic)
        lists.append(
            {QStringLiteral("topic %1").arg(topic),
             postsOf(c, "getTopicsAndPosts", {{"topic_id", QString::number(topic)}, {"lastid", "0"}})});
    // Topic name to id, gathered from the first two pages of the topics list. A post whose topic
    // is on neither page is not compared further down.
    QHash<QString, QString> topicNames;
    for (const QJsonValue& topic : postsOf(c, "getTopicList", {{"order", "1"}, {"pageidx", "1"}}))
        topicNames.insert(topic["name"].toString(), kit::describe(topic["topic_id"]));
    for (const QJsonValue& topic : postsOf(c, "getTopicList", {{"order", "1"}, {"pageidx", "2"}}))
        topicNames.insert(topic["name"].toString(), kit::describe(topic["topic_id"]));
    // Matches a text such as 第 12 条, with or without spaces around the number, or one that
    // contains 贴子.
    static const QRegularExpression filler(QStringLiteral("第\\s*\\d+\\s*条|贴子"));
    // Text to author over all the lists together. The same post may turn up on the board, in a
    // topic and in 我的热聊, which is fine as long as the author is the same each time.
    QHash<QString, QString> authorOf;
    for (const auto& [where, posts] : lists) {
        for (const QJsonValue& post : posts) {
            const QString id = kit::describe(post["id"]);
            const QString content = post["content"].toString();
            if (content.contains(filler))
                c.fault(QStringLiteral("post %1 of %2 is filler: %3").arg(id, where, content));
            QString author = kit::describe(post["userid"]);
            // An author may be given as "me" in one list and by uuid in another. Both are brought
            // to the uuid first, or the demo user's own post would count as the work of two
            // authors.
            if (author == u"me")
                author = demo();
            if (authorOf.contains(content) && authorOf.value(content) != author)
                c.fault(QStringLiteral("\"%1\" is by %2 and by %3 (%4)")
                            .arg(content, authorOf.value(content), author, where));
            authorOf.insert(content, author);
            const QString topic = post["comefrom"].toString();
            if (!topic.isEmpty() && topicNames.contains(topic) &&
                topicNames.value(topic) != kit::describe(post["topic_id"]))
                c.fault(QStringLiteral("post %1 of %2 names the topic %3 by the id %4")
                            .arg(id, where, topic, kit::describe(post["topic_id"])));
            // A post without the field has no count to compare, and skipping it here also saves
            // the request for its page.
            if (!post.toObject().contains("commentcount"))
                continue;
            const QJsonValue page = c.json(StandinRole::Community, kCommunity + "getPostsAndComments",
                                           {{"postid", id}, {"pageidx", "1"}})["objlist"]["subject"];
            if (kit::describe(post["commentcount"]) != kit::describe(page["commentcount"]))
                c.fault(QStringLiteral("post %1 of %2 tells %3 comments, its page %4")
                            .arg(id, where, kit::describe(post["commentcount"]),
                                 kit::describe(page["commentcount"])));
        }
    }
    // The new comments name the demo user's posts as they read.
    QHash<QString, QString> own;
    for (const auto& [where, posts] : lists)
        if (where == u"我的热聊")
            for (const QJsonValue& post : posts)
                own.insert(kit::describe(post["id"]), post["content"].toString());
    // The comment's quoted text is held against the post under the same id in the first two pages
    // of 我的热聊. An id found there on neither page gives an empty text, so a comment that quotes
    // anything for it is reported.
    for (const QJsonValue& comment : postsOf(c, "getCommentList", {{"currentid", demo()}})) {
        const QString id = kit::describe(comment["postid"]);
        if (own.value(id) != comment["postcontent"].toString())
            c.fault(QStringLiteral("a new comment answers post %1 as \"%2\"")
                        .arg(id, comment["postcontent"].toString()));
    }
}

QStringList followedNames(Checker& c)
{
    QStringList names;
    for (const QJsonValue& person :
         c.json(StandinRole::Account, kUser + "getfollowlist")["userlist"].toArray())
        names << person["nickname"].toString();
    return names;
}

// A person followed from the board shows in the following list, and an unfollow takes them
// off it.
void checkFollowingList(Checker& c)
{
    // The three steps need this author unfollowed at the start, and they end in that same state,
    // so the following list is left as it was found.
    const QString author = QStringLiteral("20151001");  // 小鱼, the first sample post's
    if (followedNames(c).contains(u"小鱼"))
        c.fault(QStringLiteral("小鱼 is in the following list before a follow"));
    c.ask(StandinRole::Account, kUser + "follow", {{"uuid", author}});
    if (!followedNames(c).contains(u"小鱼"))
        c.fault(QStringLiteral("小鱼, followed, is not in the following list: %1")
                    .arg(followedNames(c).join(u' ')));
    c.ask(StandinRole::Account, kUser + "cancelfollow", {{"uuid", author}});
    if (followedNames(c).contains(u"小鱼"))
        c.fault(QStringLiteral("小鱼 stays in the following list after an unfollow"));
}

// A post published in a topic names that topic on the board and on its page, as the topics
// list knows it, and heads the topic's posts: chosen in the composer (under the id the
// chooser gives it) or preset on the topic's own page (under the topics list's id).
void checkPublishedInTopic(Checker& c)
{
    const auto field = [](const char* name, const QString& value) {
        kt::test::MultipartPart part;
        part.name = QString::fromLatin1(name);
        part.body = value.toUtf8();
        return part;
    };
    // Stays empty when the chooser does not offer 周末去哪儿; the first post is then sent with an empty
    // topic id.
    QString chosen;
    for (const QJsonValue& topic :
         c.json(StandinRole::Community, kCommunity + "getPostTopic")["objlist"]["joins"].toArray())
        if (topic["name"].toString() == u"周末去哪儿")
            chosen = kit::describe(topic["topic_id"]);
    for (const QString& topic : {chosen, QStringLiteral("301")}) {
        // The id is part of the text, so the post sent under 301 reads 周末去郊外骑车（301）. The post of
        // the first round, still listed, therefore cannot be taken for it as long as the chooser's
        // id differs.
        const QString text = QStringLiteral("周末去郊外骑车（%1）").arg(topic);
        c.ask(
            StandinRole::Community, kCommunity + "submitPost", {}, "POST", {},
            {field("userid", demo()), field("extend", ""), field("topic_id", topic), field("content", text)});
        // The new post is expected at the very top of the board, and its id is learnt from there
        // to open its page. An empty list gives an empty object, whose text fails the comparison
        // below.
        const QJsonObject listed =
            postsOf(c, "getPostList", {{"order", "1"}, {"pageidx", "1"}}).at(0).toObject();
        const QJsonObject page =
            c.json(StandinRole::Community, kCommunity + "getPostsAndComments",
                   {{"postid", kit::describe(listed["id"])}, {"pageidx", "1"}})["objlist"]["subject"]
                .toObject();
        const QJsonObject inTopic =
            postsOf(c, "getTopicsAndPosts", {{"topic_id", "301"}, {"lastid", "0"}}).at(0).toObject();
        // Whichever id the post was sent with, all three places must give 301, the id of the
        // topics list; an id of the chooser's that came back unchanged would be a fault.
        for (const QJsonObject& post : {listed, page, inTopic})
            if (post["content"].toString() != text || post["comefrom"].toString() != u"周末去哪儿" ||
                kit::describe(post["topic_id"]) != u"301")
                c.fault(QStringLiteral("a post published in 周末去哪儿 (%1) shows \"%2\" from \"%3\" (%4)")
                            .arg(topic, post["content"].toString(), post["comefrom"].toString(),
                                 kit::describe(post["topic_id"])));
    }
}

// Each person's posts page lists posts of their own: their board post first, then posts no
// other person's page lists.
void checkPeoplesPages(Checker& c)
{
    QHash<QString, QString> pageOf;  // post id → whose page lists it
    QList<QStringList> texts;
    QSet<QString> people;
    for (const QJsonValue& board : postsOf(c, "getPostList", {{"order", "1"}, {"pageidx", "1"}})) {
        const QString person = kit::describe(board["userid"]);
        // Someone with several posts on the board is examined once, by the topmost of them. The
        // demo user is left out here.
        if (person == demo() || people.contains(person))
            continue;
        people.insert(person);
        const QJsonArray posts =
            postsOf(c, "getPrivatePostList", {{"userid", person}, {"currentid", demo()}, {"pageidx", "1"}});
        QStringList shown;
        for (const QJsonValue& post : posts) {
            const QString id = kit::describe(post["id"]);
            if (kit::describe(post["userid"]) != person ||
                (pageOf.contains(id) && pageOf.value(id) != person))
                c.fault(QStringLiteral("post %1 on %2's page is another person's").arg(id, person));
            pageOf.insert(id, person);
            shown << post["content"].toString();
        }
        if (!shown.contains(board["content"].toString()))
            c.fault(QStringLiteral("%1's page does not list their board post").arg(person));
        const QString counted = kit::describe(
            c.json(StandinRole::Account, kUser + "getuserdomain", {{"uuid", person}})["postinfo"]["total"]);
        // The profile's total is compared with the number of posts on page 1 alone, so the two
        // agree only when a person's posts all fit on that page.
        if (counted != QString::number(posts.size()))
            c.fault(QStringLiteral("%1's profile counts %2 posts, their page lists %3")
                        .arg(person, counted)
                        .arg(posts.size()));
        // Compares the whole sequence of texts, not single ones. It catches pages that repeat the
        // same texts under different ids, which the test by id above would let through.
        if (texts.contains(shown))
            c.fault(QStringLiteral("%1's page lists the same posts as another's").arg(person));
        texts << shown;
    }
}

// The links the posts show open pages of the stand-in, not its "not found".
void checkLinksServed(Checker& c)
{
    QJsonArray posts = postsOf(c, "getPostList", {{"order", "1"}, {"pageidx", "1"}});
    // Added as one more entry, next to the posts of the board, so that its url is followed like
    // theirs.
    posts.append(c.json(StandinRole::Community, kCommunity + "getPostList",
                        {{"order", "1"}, {"pageidx", "1"}})["objlist"]["superdata"]);
    for (const QJsonValue& post : postsOf(c, "getTopicsAndPosts", {{"topic_id", "301"}, {"lastid", "0"}}))
        posts.append(post);
    int links = 0;
    for (const QJsonValue& post : posts) {
        const QString link = post["url"].toString();
        if (link.isEmpty())
            continue;
        ++links;
        const kt::test::Reply page = c.ask(StandinRole::Community, QUrl(link).path());
        if (page.status != 200 || !page.contentType.startsWith("text/html"))
            c.fault(QStringLiteral("the link %1 of post %2 opens %3")
                        .arg(link, kit::describe(post["id"]), QString::fromUtf8(page.body.left(60))));
    }
    // Guards the loop itself: if the posts stopped carrying a url, nothing would be opened and the
    // check would pass without having tested a link. A link shown by two posts counts twice.
    if (links < 3)
        c.fault(QStringLiteral("the posts show %1 links").arg(links));
}

}  // namespace

// The steps change what the servers hold, so their order matters. checkPublishedInTopic comes
// before checkPosts, so the two posts it leaves behind also go through the comparison of comment
// counts, topics and authors.
void checkListsKept(Checker& c)
{
    checkBlocks(c);
    checkFollowingList(c);
    checkPublishedInTopic(c);
    checkPosts(c);
    checkPeoplesPages(c);
    checkLinksServed(c);
}

}  // namespace standin::checks
