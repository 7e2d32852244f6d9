// The lists keep what the user did and agree with the pages they open.
#include "StandinChecker.h"

#include "support/fixtures/AccountFixtures.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace standin::checks {

namespace {

using kt::test::StandinRole;

QString demo()
{
    return QString::fromLatin1(kt::test::fixtures::kDemoUuid);
}

QStringList blockedNames(Checker& c)
{
    QStringList names;
    for (const QJsonValue& person :
         c.json(StandinRole::Account, kUser + "getdefriendlist")["userlist"].toArray())
        names << person["nickname"].toString();
    return names;
}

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
    const QStringList before = blockedNames(c);
    c.ask(StandinRole::Account, kUser + "defriend", {{"uuid", uuid}});
    const QStringList blocked = blockedNames(c);
    if (blocked.value(0) != u"阿明" || blocked.mid(1) != before || blockOnPage(c, uuid) != u"1")
        c.fault(QStringLiteral("a block of 阿明 lists %1 in 黑名单").arg(blocked.join(u' ')));
    c.ask(StandinRole::Account, kUser + "canceldefriend", {{"uuid", uuid}});
    if (blockedNames(c) != before || blockOnPage(c, uuid) != u"0")
        c.fault(QStringLiteral("a lifted block of 阿明 stays in 黑名单"));
    c.ask(StandinRole::Account, kUser + "defriend", {{"uuid", uuid}});
    const QJsonArray listed = c.json(StandinRole::Account, kUser + "getdefriendlist")["userlist"].toArray();
    const QJsonArray several{listed.at(0)["uuid"], listed.at(1)["uuid"]};
    c.ask(StandinRole::Account, kUser + "canceldefriendlist", {}, "POST",
          kit::toJson(QJsonObject{{"token", kt::test::fixtures::kDemoAccessToken}, {"userlist", several}}));
    if (blockedNames(c) != before.mid(1) || blockOnPage(c, uuid) != u"0")
        c.fault(QStringLiteral("blocks lifted together stay in 黑名单: %1").arg(blockedNames(c).join(u' ')));
}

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
    QHash<QString, QString> topicNames;
    for (const QJsonValue& topic : postsOf(c, "getTopicList", {{"order", "1"}, {"pageidx", "1"}}))
        topicNames.insert(topic["name"].toString(), kit::describe(topic["topic_id"]));
    for (const QJsonValue& topic : postsOf(c, "getTopicList", {{"order", "1"}, {"pageidx", "2"}}))
        topicNames.insert(topic["name"].toString(), kit::describe(topic["topic_id"]));
    static const QRegularExpression filler(QStringLiteral("第\\s*\\d+\\s*条|贴子"));
    QHash<QString, QString> authorOf;
    for (const auto& [where, posts] : lists) {
        for (const QJsonValue& post : posts) {
            const QString id = kit::describe(post["id"]);
            const QString content = post["content"].toString();
            if (content.contains(filler))
                c.fault(QStringLiteral("post %1 of %2 is filler: %3").arg(id, where, content));
            QString author = kit::describe(post["userid"]);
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
    for (const QJsonValue& comment : postsOf(c, "getCommentList", {{"currentid", demo()}})) {
        const QString id = kit::describe(comment["postid"]);
        if (own.value(id) != comment["postcontent"].toString())
            c.fault(QStringLiteral("a new comment answers post %1 as \"%2\"")
                        .arg(id, comment["postcontent"].toString()));
    }
}

}  // namespace

void checkListsKept(Checker& c)
{
    checkBlocks(c);
    checkPosts(c);
}

}  // namespace standin::checks
