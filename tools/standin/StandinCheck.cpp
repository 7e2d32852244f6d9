#include "StandinCheck.h"

#include "StandinChecker.h"
#include "StandinFixtures.h"
#include "StandinPeople.h"
#include "support/fixtures/AccountFixtures.h"
#include "support/fixtures/AppCoreFixtures.h"
#include "support/fixtures/CommerceFixtures.h"

#include "UserCenter/KTUserCenterInfo.h"
#include "kit/core/Value.h"

#include <QBuffer>
#include <QDate>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace standin {

namespace {

using checks::Checker;
using checks::kCommunity;
using checks::kUser;
using kt::test::Pairs;
using kt::test::RecordedRequest;
using kt::test::Reply;
using kt::test::StandinRole;
using kt::test::StandinServer;

// What a screen shows of a person.
struct Face {
    // An empty field means that the record did not tell it; such a field takes no part in the
    // comparison.
    QString nickname, sex, age, avatar, sign;
    QString relation;  // the demo user's follow code towards them
    // The last section of the request's path, such as "getfanslist", for the text of a fault.
    QString where;
};

// The follow code a record tells: a people list's "follow_status", or a post's, comment's
// or participant's "isattention" ("-1" is the user's own or the official account's).
QString relationText(const QJsonObject& o)
{
    if (o.contains("follow_status"))
        return kit::describe(o.value("follow_status"));
    // "isattention" counts only beside a "userid", because a topic's info carries the same key for
    // the topic itself. The "-1" becomes an empty text below, so one's own records are not
    // compared by relation.
    const QString code = o.contains("userid") ? kit::textOrEmpty(o.value("isattention")) : QString();
    return code == u"-1" ? QString() : code;
}

bool isDemo(const QString& id)
{
    // Answers name the demo user in both ways, so both have to be recognised wherever a record is
    // tested.
    return id == QLatin1String(kt::test::fixtures::kDemoUuid) || id == u"me";
}

QString ageText(const QJsonObject& o)
{
    if (o.contains("age"))
        return kit::describe(o.value("age"));
    // A record with only a birthday has its age worked out for today, so that it can be compared
    // as text with a record that states the age.
    if (o.contains("birthday"))
        return KTUserCenterInfo::calculateAgeWithBirthday(o.value("birthday"), QDate::currentDate());
    return {};
}

// Every person an answer shows, by id: each must look the same wherever they appear.
void collectFaces(const QJsonValue& value, const QString& where, QHash<QString, Face>& seen, Checker& checker)
{
    // Walks the whole answer, whatever its shape, so a new kind of list needs no code here as long
    // as its people carry "userid" or "uuid".
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray())
            collectFaces(item, where, seen, checker);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject o = value.toObject();
    // Children go first: a person nested in a post, such as a commenter, is entered before the
    // post's own author. They are walked even when the object around them names nobody.
    for (auto it = o.begin(); it != o.end(); ++it)
        collectFaces(*it, where, seen, checker);
    QString id = kit::textOrEmpty(o.value("userid"));
    // "userid" wins over "uuid" when a record has both. An object with neither is a container or a
    // thing, not a person.
    if (id.isEmpty())
        id = kit::textOrEmpty(o.value("uuid"));
    if (id.isEmpty())
        return;
    QString avatar = kit::textOrEmpty(o.value("avatar"));
    // A profile with a list of photos is represented by its first one, the same choice
    // logInReply() makes, so it can be held against the single "avatar" of other records.
    if (avatar.isEmpty() && !o.value("avatars").toArray().isEmpty())
        avatar = kit::textOrEmpty(o.value("avatars").toArray().first());
    const Face face{kit::textOrEmpty(o.value("nickname")),
                    kit::textOrEmpty(o.value("sex")),
                    ageText(o),
                    avatar,
                    kit::textOrEmpty(o.value("sign")),
                    relationText(o),
                    where};
    // The first sighting of an id is the reference and later ones do not replace it, so the order
    // of the requests in checkPeople() decides which answer the others are measured against.
    const auto known = seen.constFind(id);
    if (known == seen.constEnd()) {
        seen.insert(id, face);
        return;
    }
    // Only two told values can disagree: sex "1" in one list and "2" in another is a fault, while
    // "1" and an empty text pass.
    const auto differs = [&](const char* field, const QString& was, const QString& now) {
        if (!was.isEmpty() && !now.isEmpty() && was != now)
            checker.fault(QStringLiteral("%1 has the %2 \"%3\" in %4 but \"%5\" in %6")
                              .arg(id, QLatin1String(field), was, known->where, now, where));
    };
    differs("nickname", known->nickname, face.nickname);
    differs("sex", known->sex, face.sex);
    differs("age", known->age, face.age);
    differs("picture", known->avatar, face.avatar);
    differs("signature", known->sign, face.sign);
    differs("relation", known->relation, face.relation);
    // relationText() has already turned "-1" into an empty text, so a code left here on the demo
    // user's own post or comment would offer them a follow of themself. Records with
    // "follow_status" are left out of this rule.
    if (isDemo(id) && !o.contains("follow_status") && !face.relation.isEmpty())
        checker.fault(QStringLiteral("the demo user may follow themself in %1").arg(where));
}

void checkPeople(Checker& c)
{
    // Shared by all the requests below, which is what lets an answer of one server be compared
    // with those of another.
    QHash<QString, Face> seen;
    const auto look = [&](StandinRole role, const QString& path, const Pairs& query = {}) {
        const QJsonValue answer = c.json(role, path, query);
        collectFaces(answer, path.section(u'/', -1), seen, c);
        return answer;
    };
    const QJsonValue following = look(StandinRole::Account, kUser + "getfollowlist");
    look(StandinRole::Account, kUser + "getfanslist");
    look(StandinRole::Account, kUser + "getdefriendlist");
    // "0" asks for everybody and may mix the sexes; "1" and "2" must bring only people of that
    // sex.
    for (const QString sex : {"0", "1", "2"}) {
        const QJsonValue nearby = look(StandinRole::Account, kUser + "getnearby", {{"sex", sex}});
        for (const QJsonValue& person : nearby["userlist"].toArray())
            if (sex != u"0" && kit::describe(person["sex"]) != sex)
                c.fault(QStringLiteral("the people nearby of sex %1 list %2")
                            .arg(sex, person["nickname"].toString()));
    }
    for (const QString page : {"1", "2"})
        look(StandinRole::Community, kCommunity + "getPostList", {{"order", "1"}, {"pageidx", page}});
    for (const QString post : {"2001", "1002"})
        look(StandinRole::Community, kCommunity + "getPostsAndComments",
             {{"postid", post}, {"pageidx", "1"}});
    look(StandinRole::Community, kCommunity + "getCommentList");
    look(StandinRole::Community, kCommunity + "getTopicJoins", {{"topic_id", "301"}, {"pageidx", "1"}});
    look(StandinRole::Community, kCommunity + "getTopicsAndPosts", {{"topic_id", "301"}, {"lastid", "0"}});
    look(StandinRole::Community, kCommunity + "getPrivatePostList",
         {{"operate", "collection"}, {"pageidx", "1"}});
    const QString demo = QString::fromLatin1(kt::test::fixtures::kDemoUuid);
    look(StandinRole::Community, kCommunity + "getPrivatePostList", {{"userid", demo}, {"currentid", demo}});
    look(StandinRole::Account, kUser + "getuserinfo", {{"token", kt::test::fixtures::kDemoAccessToken}});
    look(StandinRole::Api, QStringLiteral("/kestrum/auth2Internet"));
    // Each person's own pages.
    const QStringList ids = seen.keys();
    // The ids were copied before this loop because look() adds people to the table while it runs.
    // Somebody first met here is still compared, but their own pages are not visited.
    for (const QString& id : ids) {
        look(StandinRole::Account, kUser + "getuserdomain", {{"uuid", id}});
        look(StandinRole::Community, kCommunity + "getPrivatePostList",
             {{"userid", id}, {"currentid", demo}});
    }
    // An id that was not met yields an empty face, so this also reports the person being missing
    // altogether.
    if (seen.value(QStringLiteral("20151201000000000010")).nickname != u"张三")
        c.fault(QStringLiteral("the first person followed is not 张三"));
    Q_UNUSED(following);
}

// A distance as the lists write it ("120m", "4.9km") in metres.
double metres(const QString& distance)
{
    // "km" has to be tested first, since both units end in "m": "4.9km" loses two characters and
    // gives 4900, "120m" loses one and gives 120. The text must carry its unit, as the characters
    // are cut without a look.
    return distance.endsWith(u"km") ? distance.chopped(2).toDouble() * 1000 : distance.chopped(1).toDouble();
}

// A person's page tells where they are as the nearby list does; anyone the list leaves out
// is further off than it reaches.
void checkPlaces(Checker& c)
{
    const QJsonArray nearby =
        c.json(StandinRole::Account, kUser + "getnearby", {{"sex", "0"}})["userlist"].toArray();
    // The list's reach is taken from the list itself, as the distance of its farthest person, so
    // no radius has to be kept in step here.
    double farthest = 0;
    QSet<QString> listed;
    for (const QJsonValue& person : nearby) {
        const QString uuid = kit::describe(person["uuid"]);
        listed.insert(uuid);
        farthest = std::max(farthest, metres(person["distance"].toString()));
        const QJsonValue place =
            c.json(StandinRole::Account, kUser + "getuserdomain", {{"uuid", uuid}})["position"];
        // Asked a moment apart, the last times may be a second apart.
        if (place["distance"] != person["distance"] ||
            std::abs(kit::integerValue(place["addtime"]) - kit::integerValue(person["addtime"])) > 1)
            c.fault(QStringLiteral("%1's page is elsewhere than the nearby list says").arg(uuid));
    }
    for (const QJsonValue& person :
         c.json(StandinRole::Account, kUser + "getfollowlist")["userlist"].toArray()) {
        const QString uuid = kit::describe(person["uuid"]);
        const QJsonValue place =
            c.json(StandinRole::Account, kUser + "getuserdomain", {{"uuid", uuid}})["position"];
        // With a farthest listed distance of 4.9km, a followed person who is not listed but whose
        // page says "3km" is a fault, and one at "12km" is not. A page without a position object
        // says nothing about distance and is passed over.
        if (!listed.contains(uuid) && place.isObject() && metres(place["distance"].toString()) <= farthest)
            c.fault(QStringLiteral("%1 is within the nearby list's reach but not on it").arg(uuid));
    }
}

// A person looks the same from one run to the next: what the lists leave open (picture,
// birthday, sex) comes from the id alone, never from the process's hash seed.
void checkSameEveryRun(Checker& c)
{
    // Asked of personOf() directly, without a server, as the rule under test is how a person is
    // made from an id.
    const QString id = QStringLiteral("20151201000000009999");
    const people::Person p = people::personOf(id);
    // Only the picture's path and the birthday's month and day are taken, so the address the
    // pictures are served from does not count as a part of the person's looks.
    const QStringList face{QUrl(p.avatar).path(), p.birthday.toString(QStringLiteral("MM-dd")), p.sex};
    // Written down instead of computed twice: two calls in one process share a hash seed and would
    // agree even if the choice hung on it. A deliberate change to how people are made has to
    // change these values too.
    const QStringList always{QStringLiteral("/avatar/20.jpg"), QStringLiteral("08-16"), QStringLiteral("2")};
    if (face != always)
        c.fault(QStringLiteral("%1 looks different from one run to the next: %2, not %3")
                    .arg(id, face.join(u' '), always.join(u' ')));
}

// The log-in's answer for `number`, with any password.
QJsonValue logIn(Checker& c, const QString& number)
{
    // This is not a mere question: for a number without an account the log-in makes one, which
    // then stays in the account table.
    const QByteArray body = kit::toJson(QJsonObject{{"username", number}, {"password", "x"}});
    return kit::parseJson(c.ask(StandinRole::Account, "/app/wifi/login", {}, "POST", body).body);
}

// The messaging account of every person one can write to follows the one rule, the
// conversation may send, and the two demo accounts sign in to theirs.
void checkChat(Checker& c)
{
    using kt::test::fixtures::messagingIdOf;
    const QJsonArray people = c.json(StandinRole::Account, kUser + "getfollowlist")["userlist"].toArray();
    for (const QJsonValue& person : people) {
        const QString uuid = person["uuid"].toString();
        const QJsonValue chat = c.json(StandinRole::Account, kUser + "getchatuserinfo", {{"uuid", uuid}});
        const QJsonValue page = c.json(StandinRole::Account, kUser + "getuserdomain", {{"uuid", uuid}});
        // The expected id is derived here from the user id and then looked for in three answers:
        // the following list, the chat information and the person's page. One of them working it
        // out in another way would send messages to a different account.
        const QString account = messagingIdOf(uuid);
        if (person["imcloudid"].toString() != account || chat["imcloudid"].toString() != account ||
            page["imcloudid"].toString() != account)
            c.fault(QStringLiteral("%1's messaging account is not %2 everywhere").arg(uuid, account));
        if (kit::intValue(chat["chat_status"]) != 1 || kit::intValue(chat["isdefriend"]) != 0)
            c.fault(QStringLiteral("a conversation with %1 may not send").arg(uuid));
        if (kit::describe(page["follow_status"]) != kit::describe(person["follow_status"]))
            c.fault(QStringLiteral("%1's page and the following list tell two relations").arg(uuid));
        if (page["chat_status"].toString() == u"-1")
            c.fault(QStringLiteral("%1's page offers no chat").arg(uuid));
    }
    // The demo user's page as the peer sees it.
    const QJsonValue demoPage = c.json(StandinRole::Account, kUser + "getuserdomain",
                                       {{"uuid", QString::fromLatin1(kt::test::fixtures::kDemoUuid)}});
    // Compared with the fixture's constant and not with messagingIdOf(), so the demo user's id is
    // pinned to a known value. logInReply() derives its id by the rule, so the log-in test below
    // holds only while the rule yields this constant.
    if (demoPage["imcloudid"].toString() != kt::test::fixtures::kDemoImcloudid)
        c.fault(QStringLiteral("the demo user's page names another messaging account"));
    const QJsonValue peer = logIn(c, QString::fromLatin1(peer::kUsername));
    if (peer["imcloudid"].toString() != messagingIdOf(QString::fromLatin1(peer::kUuid)))
        c.fault(QStringLiteral("the demo peer signs in to another messaging account"));
    const QJsonValue demo = logIn(c, QString::fromLatin1(kt::test::fixtures::kDemoUsername));
    if (demo["imcloudid"].toString() != kt::test::fixtures::kDemoImcloudid)
        c.fault(QStringLiteral("the demo user signs in to another messaging account"));
}

// Each number is an account of its own: another number than the demo user's signs in to an
// account that has none of the demo user's favourites, posts, comments, orders or bought
// time, and is the same account at its next log-in; its topic follow and its purchase stay
// its own; a registration makes a new account and refuses a number that has one.
void checkAccounts(Checker& c)
{
    // Exactly one followed topic and one order are expected of this number below, so no earlier
    // check may follow or buy with it.
    const QString number = QStringLiteral("13912345678");
    const QJsonObject other = logIn(c, number).toObject();
    const QString uuid = other.value("uuid").toString();
    const QString token = other.value("access_token").toString();
    const QString demo = QString::fromLatin1(kt::test::fixtures::kDemoUuid);
    if (uuid.isEmpty() || uuid == demo || token == QLatin1String(kt::test::fixtures::kDemoAccessToken) ||
        other.value("imcloudid").toString() != kt::test::fixtures::messagingIdOf(uuid))
        c.fault(QStringLiteral("%1 signs in to the demo user's account or no account").arg(number));
    if (logIn(c, number)["uuid"].toString() != uuid)
        c.fault(QStringLiteral("%1 signs in to another account the second time").arg(number));
    const QJsonValue own = c.json(StandinRole::Account, kUser + "getuserinfo", {{"token", token}});
    if (own["username"].toString() != number || own["uuid"].toString() != uuid)
        c.fault(QStringLiteral("%1's own profile is another's").arg(number));
    // What the demo user has, and the new account has not.
    const auto favourites = [&c](const QString& user) {
        return c
            .json(StandinRole::Community, kCommunity + "getPrivatePostList",
                  {{"operate", "collection"},
                   {"userid", user},
                   {"currentid", user},
                   {"pageidx", "1"}})["objlist"]["lists"]
            .toArray();
    };
    const auto posts = [&c](const QString& user) {
        return c.json(StandinRole::Community, kCommunity + "getPrivatePostList",
                      {{"userid", user}, {"currentid", user}, {"pageidx", "1"}});
    };
    const auto orders = [&c](const QString& token) {
        return c.json(StandinRole::Order, "/api/getlist", {{"token", token}})["orderList"].toArray();
    };
    const QString demoToken = QString::fromLatin1(kt::test::fixtures::kDemoAccessToken);
    // Gives the tests for emptiness below their meaning: servers that answered everybody with
    // empty lists would pass those, but not this one.
    if (favourites(demo).isEmpty() || posts(demo)["objlist"]["lists"].toArray().isEmpty() ||
        orders(demoToken).isEmpty())
        c.fault(QStringLiteral("the demo user has no favourites, posts or orders"));
    const QJsonValue page = posts(uuid);
    // The count of new comments has to be 0 as well, because the posts fixture carries a count
    // that belongs to the demo user.
    if (!favourites(uuid).isEmpty() || !page["objlist"]["lists"].toArray().isEmpty() ||
        kit::intValue(page["new_comment"]) != 0 ||
        !c.json(StandinRole::Community, kCommunity + "getCommentList", {{"userid", uuid}})["objlist"]
             .toArray()
             .isEmpty() ||
        !orders(token).isEmpty())
        c.fault(QStringLiteral("%1 has another user's favourites, posts, comments or orders").arg(number));
    // The topics each follows.
    const auto followedTopics = [&c](const QString& user) {
        return kit::intValue(
            c.json(StandinRole::Community, kCommunity + "getTopicList",
                   {{"order", "3"}, {"userid", user}, {"currentid", user}, {"pageidx", "1"}})["topicnum"]);
    };
    // Taken before the other user's follow, to show that it leaves this count alone. With the
    // three topics the demo user starts with, the counts afterwards have to be 1 and 3; a list
    // shared between users would give 4 to both.
    const int demoTopics = followedTopics(demo);
    c.ask(StandinRole::Community, kCommunity + "attentionTopic",
          {{"topic_id", "305"}, {"userid", uuid}, {"operate", "add"}});
    if (demoTopics == 0 || followedTopics(uuid) != 1 || followedTopics(demo) != demoTopics)
        c.fault(QStringLiteral("%1 follows %2 topics after one follow, the demo user %3 of %4")
                    .arg(number)
                    .arg(followedTopics(uuid))
                    .arg(followedTopics(demo))
                    .arg(demoTopics));
    // A purchase of the new account: its own order and time, none of the demo user's.
    RecordedRequest purchase;
    // Built by hand because the order is a posted form, with the token among its fields, and then
    // handed straight to the order server.
    purchase.method = "POST";
    purchase.path = QStringLiteral("/api/addorder");
    purchase.form = {{"token", token}, {"goods_online", "60"}};
    c.servers.at(StandinRole::Order)->answer(purchase);
    const QJsonArray bought = orders(token);
    // The steps below need the id of this order, so without exactly one there is nothing to go on
    // with.
    if (bought.size() != 1) {
        c.fault(QStringLiteral("%1's order is not listed as its own").arg(number));
        return;
    }
    for (const QJsonValue& order : orders(demoToken))
        if (order["ord_id"] == bought.at(0)["ord_id"])
            c.fault(QStringLiteral("%1's order is listed among the demo user's").arg(number));
    const auto authorised = [&c](const QString& token) {
        return c.json(StandinRole::Api, QStringLiteral("/kestrum/auth2Internet"),
                      {{"token", token}})["objlist"]["user_info"];
    };
    // Asked twice: the first answer hands out the pay data, the second finds it paid.
    for (int i = 0; i < 2; ++i)
        c.ask(StandinRole::Order, "/api/getstatus",
              {{"token", token}, {"ordid", kit::describe(bought[0]["ord_id"])}});
    // Bought time shows as "channel_expires": above 0 for the buyer and still 0 for the demo user.
    // The second half holds only while no earlier check buys time for the demo user.
    if (authorised(token)["uuid"].toString() != uuid ||
        kit::integerValue(authorised(token)["channel_expires"]) <= 0 ||
        kit::integerValue(authorised(demoToken)["channel_expires"]) != 0)
        c.fault(QStringLiteral("the authorisation tells another user or another user's bought time"));
    // Registration.
    const auto registration = [&c](const QString& number) {
        const QByteArray body = kit::toJson(QJsonObject{{"mobile", number}, {"password", "secret"}});
        return c.ask(StandinRole::Account, "/app/wifi/reg", {{"action", "reg"}}, "POST", body);
    };
    // "Result" 0 means success, so here it is the fault: the number got its account from the
    // log-in above, and registerNumber() gives nullptr for a number that has one.
    if (kit::intValue(kit::parseJson(registration(number).body)["Result"]) == 0)
        c.fault(QStringLiteral("%1 is registered a second time").arg(number));
    // Must be a number that nothing before this has signed in with, or the registration would
    // rightly be refused.
    const QString fresh = QStringLiteral("13955550002");
    const QJsonValue registered = kit::parseJson(registration(fresh).body);
    const QString freshUuid = registered["uuid"].toString();
    // The log-in after the registration still has to say "completed" "0": signIn() finds the
    // registered account and returns it as it is, where making a new one would mark it completed.
    if (kit::intValue(registered["Result"]) != 0 || freshUuid.isEmpty() || freshUuid == uuid ||
        freshUuid == demo || logIn(c, fresh)["completed"].toString() != u"0" ||
        !favourites(freshUuid).isEmpty())
        c.fault(QStringLiteral("a registration of %1 makes no empty account of its own").arg(fresh));
}

// A post published with a photo and a form's answer: its pictures at the size the board
// asks for, its answer kept as the sample posts keep theirs and shown as the form shows it.
void checkNewPost(Checker& c)
{
    // A real JPEG is encoded in memory because the served picture is decoded again further down,
    // which made-up bytes would not survive.
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG");
    const auto field = [](const char* name, const QByteArray& body) {
        kt::test::MultipartPart part;
        part.name = QString::fromLatin1(name);
        part.body = body;
        return part;
    };
    kt::test::MultipartPart attachment = field("attachment[0]", jpeg);
    attachment.fileName = QStringLiteral("attachment0.jpg");
    attachment.hasFileName = true;
    // The composer's form answer: indented, without blanks.
    const QList<kt::test::MultipartPart> parts{
        field("userid", kt::test::fixtures::kDemoUuid), field("extend", "{\n\"choice\":\"秋天\"\n}"),
        field("topic_id", "31"), field("content", "秋天到了"), attachment};
    c.ask(StandinRole::Community, kCommunity + "submitPost", {}, "POST", {}, parts);
    const QJsonValue page =
        c.json(StandinRole::Community, kCommunity + "getPostList", {{"order", "1"}, {"pageidx", "1"}});
    // The newest post heads the first page. If the list is empty, the index gives an undefined
    // value and the object is empty, so the content test below reports it.
    const QJsonObject post = page["objlist"]["lists"][0].toObject();
    if (post["content"].toString() != u"秋天到了") {
        c.fault(QStringLiteral("a published post is not the newest"));
        return;
    }
    const QJsonValue own = c.json(StandinRole::Community, kCommunity + "getPostsAndComments",
                                  {{"postid", post["id"].toString()}, {"pageidx", "1"}})["objlist"];
    // Nobody has had the chance to comment on or like the new post, so anything listed here would
    // belong to another one.
    if (own["subject"]["content"].toString() != u"秋天到了" || !own["lists"].toArray().isEmpty() ||
        !own["likelist"].toArray().isEmpty())
        c.fault(QStringLiteral("a published post's page shows another post or others' comments"));
    QJsonObject sample;  // the sample template post
    // The sample has to be on the first page still, below the post just published.
    for (const QJsonValue& listed : page["objlist"]["lists"].toArray())
        if (listed["id"].toString() == u"1003")
            sample = listed.toObject();
    // The form sent line breaks inside the braces, and the same object has to come back without
    // them. The sample is tested for line breaks too, so that sent and built-in posts are kept in
    // one form.
    if (post["extend"].toString() != u"{\"choice\":\"秋天\"}" || sample["extend"].toString().contains(u'\n'))
        c.fault(QStringLiteral("a published post keeps its form's answer as \"%1\"")
                    .arg(post["extend"].toString()));
    const auto get = [&c](const QString& address) {
        const QUrl url(address);
        return c.ask(StandinRole::Community, url.path(QUrl::FullyDecoded));
    };
    for (const QJsonValue& picture :
         QJsonArray{post["attachment"][0]["filepath"], sample.value("avatar"), post["avatar"]}) {
        // The suffix asks for the picture 187 wide. A good status is not enough; the body has to
        // decode as an image too.
        const Reply reply = get(picture.toString() + "@187w.jpg");
        if (reply.status != 200 || QImage::fromData(reply.body).isNull())
            c.fault(QStringLiteral("%1 is not served at 187 points").arg(picture.toString()));
    }
    // The kept answer travels as the last part of the path, so its braces and quotes are escaped
    // here and get() undoes that.
    const QString shown =
        QString::fromUtf8(get(post["show_template"].toString() + "/" +
                              QString::fromLatin1(QUrl::toPercentEncoding(post["extend"].toString())))
                              .body);
    // The page has to show the chosen value 秋天 and not the key "choice", whose presence would mean
    // that the raw data was printed.
    if (!shown.contains(u"秋天") || shown.contains(u"choice"))
        c.fault(QStringLiteral("a published post's form shows its data, not its answer"));
}

// The official notices' and the favourites' pictures are served at the sizes asked for.
void checkPictures(Checker& c)
{
    // Each address gets the size suffix of its place, 300 wide for a notice and 80 for a
    // favourite, and both kinds then go through one loop.
    QStringList pictures;
    for (const QJsonValue& notice : c.json(StandinRole::Account, kUser + "getpushmsglist",
                                           {{"timestamp", "0"}, {"num", "10"}})["msglist"]
                                        .toArray())
        if (!notice["img"].toString().isEmpty())
            pictures << notice["img"].toString() + "@300w.jpg";
    for (const QJsonValue& post : c.json(StandinRole::Community, kCommunity + "getPrivatePostList",
                                         {{"operate", "collection"}, {"pageidx", "1"}})["objlist"]["lists"]
                                      .toArray())
        for (const QJsonValue& photo : post["attachment"].toArray())
            pictures << photo["filepath"].toString() + "@80w.jpg";
    // A lower limit, so that the loop below cannot pass merely because there was little or nothing
    // to look at.
    if (pictures.size() < 5)
        c.fault(QStringLiteral("the notices and favourites show %1 pictures").arg(pictures.size()));
    for (const QString& address : pictures) {
        const Reply reply = c.ask(StandinRole::Community, QUrl(address).path(QUrl::FullyDecoded));
        // The request above uses only the path, so the address's beginning has to be compared
        // separately: a picture that points at another server would otherwise go unnoticed.
        if (!address.startsWith(mediaBase()) || reply.status != 200 || QImage::fromData(reply.body).isNull())
            c.fault(QStringLiteral("the picture %1 is not served").arg(address));
    }
}

// A follow on a person's page shows on the board after a refresh, as on the page.
void checkFollowKept(Checker& c)
{
    // Asks for the board anew at each call, as a refresh does, and takes the author's first post
    // on it. Without such a post the result is empty, which matches neither "0" nor "1" and so
    // ends in a fault.
    const auto boardRelation = [&c](const QString& id) {
        const QJsonValue page =
            c.json(StandinRole::Community, kCommunity + "getPostList", {{"order", "1"}, {"pageidx", "1"}});
        for (const QJsonValue& post : page["objlist"]["lists"].toArray())
            if (kit::describe(post["userid"]) == id)
                return kit::describe(post["isattention"]);
        return QString();
    };
    const QString author = QStringLiteral("20151001");  // the first sample post's, not followed
    if (boardRelation(author) != u"0")
        c.fault(QStringLiteral("the first sample post's author is followed from the start"));
    // Carries no token, "currentid" or "userid", the case in which accounts::asking() settles on
    // the demo user.
    c.ask(StandinRole::Account, kUser + "follow", {{"uuid", author}});
    const QString page = kit::describe(
        c.json(StandinRole::Account, kUser + "getuserdomain", {{"uuid", author}})["follow_status"]);
    if (page != u"1" || boardRelation(author) != page)
        c.fault(QStringLiteral("after a follow the page tells %1 and the board %2")
                    .arg(page, boardRelation(author)));
    // Takes the follow back, so the checks that come later find the relation as it was at the
    // start.
    c.ask(StandinRole::Account, kUser + "cancelfollow", {{"uuid", author}});
}

// A post of the board's first page as `viewer` sees it, and that post's page.
QJsonObject listedPost(Checker& c, const QString& id, const QString& viewer)
{
    // Gives an empty object when the post is not on the first page; its marks are then empty texts
    // and match none of those the callers look for.
    const QJsonValue page = c.json(StandinRole::Community, kCommunity + "getPostList",
                                   {{"order", "1"}, {"pageidx", "1"}, {"currentid", viewer}});
    for (const QJsonValue& post : page["objlist"]["lists"].toArray())
        if (kit::describe(post["id"]) == id)
            return post.toObject();
    return {};
}

// The answer holds the post as "subject", its comments as "lists" and the people who like it as
// "likelist".
QJsonObject postPage(Checker& c, const QString& id, const QString& viewer)
{
    return c
        .json(StandinRole::Community, kCommunity + "getPostsAndComments",
              {{"postid", id}, {"pageidx", "1"}, {"currentid", viewer}})["objlist"]
        .toObject();
}

QStringList favouriteIds(Checker& c)
{
    QStringList ids;
    // Reads page after page until one is empty, keeping the list's order. The limit of nine pages
    // ends the loop even if a server answered every page number with the same posts.
    for (int page = 1; page < 10; ++page) {
        const QJsonArray listed =
            c.json(StandinRole::Community, kCommunity + "getPrivatePostList",
                   {{"operate", "collection"}, {"pageidx", QString::number(page)}})["objlist"]["lists"]
                .toArray();
        for (const QJsonValue& post : listed)
            ids << kit::describe(post["id"]);
        if (listed.isEmpty())
            break;
    }
    return ids;
}

// A like and a favourite are kept: the board, the post's page and "我的收藏" tell them to
// the one who gave them, and the counts to everyone.
void checkLikesKept(Checker& c)
{
    const QString demo = QString::fromLatin1(kt::test::fixtures::kDemoUuid);
    const QString peer = QString::fromLatin1(peer::kUuid);
    const QString id = QStringLiteral("1001");
    // Both counts are read before anything is changed, so the tests below need no fixed numbers
    // from the sample data.
    const qint64 likes = kit::integerValue(listedPost(c, id, demo)["likecount"]);
    const qint64 favourites = kit::integerValue(listedPost(c, id, demo)["collectcount"]);
    const auto like = [&] {
        c.ask(StandinRole::Community, kCommunity + "supportPost",
              {{"for", "post"}, {"userid", demo}, {"id", id}});
    };
    like();
    like();  // one like a user
    // "99" means that this viewer has liked the post and "1" that they have not. The board and the
    // post's page have to agree on both mark and count: had the post 12 likes, then after two from
    // the demo user both viewers see 13, the demo user with "99" and the peer with "1".
    const auto tells = [&](const QString& viewer, const char* mark, qint64 count) {
        const QJsonObject listed = listedPost(c, id, viewer);
        const QJsonObject page = postPage(c, id, viewer);
        const QJsonObject subject = page["subject"].toObject();
        return listed["islike"].toString() == QLatin1String(mark) && subject["islike"] == listed["islike"] &&
               kit::integerValue(listed["likecount"]) == count &&
               kit::integerValue(subject["likecount"]) == count;
    };
    if (!tells(demo, "99", likes + 1) || !tells(peer, "1", likes + 1))
        c.fault(QStringLiteral("a like of post %1 is not kept on the board and its page").arg(id));
    if (kit::describe(postPage(c, id, demo)["likelist"][0]["userid"]) != demo)
        c.fault(QStringLiteral("the user who liked post %1 is not its first liker").arg(id));

    // The key is spelled "operat" in this request, while following a topic uses "operate".
    const auto collect = [&](const char* operation) {
        c.ask(StandinRole::Community, kCommunity + "collection",
              {{"userid", demo}, {"operat", operation}, {"id", id}});
    };
    const auto favourite = [&](const char* mark, qint64 count) {
        const QJsonObject listed = listedPost(c, id, demo);
        return listed["iscollect"].toString() == QLatin1String(mark) &&
               postPage(c, id, demo).value("subject")[QStringLiteral("iscollect")] == listed["iscollect"] &&
               kit::integerValue(listed["collectcount"]) == count;
    };
    collect("add");
    // The newest favourite comes first. value(0) gives an empty text for an empty list, which
    // counts as a fault and not as an index out of range.
    if (!favourite("99", favourites + 1) || favouriteIds(c).value(0) != id)
        c.fault(QStringLiteral("a favourite of post %1 is not kept or not first in 我的收藏").arg(id));
    collect("cancel");
    // The count has to return to the number read at the start, and the id must be gone from every
    // page read. The like given above is not taken back, so it remains for the check that follows.
    if (!favourite("1", favourites) || favouriteIds(c).contains(id))
        c.fault(QStringLiteral("post %1 stays a favourite after its removal").arg(id));

    // A comment's like stays with that comment of that post.
    const QJsonObject before = postPage(c, id, demo)["lists"][0].toObject();
    c.ask(StandinRole::Community, kCommunity + "supportPost",
          {{"for", "comment"}, {"userid", demo}, {"id", kit::describe(before["id"])}});
    // Read from the same place in the list, so this relies on a like not moving the comment.
    const QJsonObject after = postPage(c, id, demo)["lists"][0].toObject();
    if (after["islike"].toString() != u"99" ||
        kit::integerValue(after["likecount"]) != kit::integerValue(before["likecount"]) + 1)
        c.fault(QStringLiteral("a comment's like on post %1 is not kept").arg(id));
    // Comments of different posts might carry the same id; likes kept by the comment's id alone
    // would then show up here as well.
    for (const QJsonValue& comment : postPage(c, QStringLiteral("2001"), demo)["lists"].toArray())
        if (comment["islike"].toString() == u"99")
            c.fault(QStringLiteral("a comment's like on post %1 shows on post 2001").arg(id));
}

// A post opens as its list shows it: the favourites' and the topics' too.
void checkPostPages(Checker& c, const QJsonArray& listed, const QString& where)
{
    for (const QJsonValue& post : listed) {
        // Asked for without a viewer, since content and author do not depend on who looks. A post
        // that cannot be found has no content to match and is reported as well.
        const QJsonObject subject = postPage(c, kit::describe(post["id"]), QString())["subject"].toObject();
        if (subject["content"] != post["content"] || subject["userid"] != post["userid"])
            c.fault(
                QStringLiteral("post %1 of %2 opens as another post").arg(kit::describe(post["id"]), where));
    }
}

// Every topic the topics list shows has posts, by people the lists name.
void checkTopics(Checker& c)
{
    QSet<QString> listedPeople;
    for (const QString list : {"getfollowlist", "getfanslist", "getnearby"})
        for (const QJsonValue& person : c.json(StandinRole::Account, kUser + list)["userlist"].toArray())
            listedPeople.insert(kit::describe(person["uuid"]));
    // The demo user stands in none of the three lists as one of the others, but may write posts,
    // and the topics' fixture leaves records by "me" under that name.
    listedPeople.insert(QString::fromLatin1(kt::test::fixtures::kDemoUuid));
    listedPeople.insert(QStringLiteral("me"));
    const QJsonValue topics = c.json(StandinRole::Community, kCommunity + "getTopicList", {{"order", "1"}});
    const int count = kit::intValue(topics["topicnum"]);
    QJsonArray all;
    // Collects pages until the announced number is reached. The page limit keeps a list that falls
    // short of its own count from being asked for endlessly.
    for (int page = 1; all.size() < count && page < 10; ++page)
        for (const QJsonValue& topic : c.json(StandinRole::Community, kCommunity + "getTopicList",
                                              {{"order", "1"}, {"pageidx", QString::number(page)}})["objlist"]
                                           .toArray())
            all.append(topic);
    // A count of 0 is tested on its own, because 0 topics of 0 would otherwise look complete.
    if (all.size() != count || count == 0)
        c.fault(QStringLiteral("the topics list shows %1 topics of %2").arg(all.size()).arg(count));
    for (const QJsonValue& topic : all) {
        const QString name = topic["name"].toString();
        const QJsonArray posts =
            c.json(StandinRole::Community, kCommunity + "getTopicsAndPosts",
                   {{"topic_id", kit::describe(topic["topic_id"])}, {"lastid", "0"}})["objlist"]
                .toArray();
        if (posts.isEmpty())
            c.fault(QStringLiteral("the topic %1 has no posts").arg(name));
        for (const QJsonValue& post : posts)
            if (!listedPeople.contains(kit::describe(post["userid"])))
                c.fault(QStringLiteral("a post of the topic %1 is by %2, whom no list names")
                            .arg(name, kit::describe(post["userid"])));
        // The posts a topic lists have to open by their ids too, not only appear in the list.
        checkPostPages(c, posts, name);
    }
    checkPostPages(c,
                   c.json(StandinRole::Community, kCommunity + "getPrivatePostList",
                          {{"operate", "collection"}, {"pageidx", "1"}})["objlist"]["lists"]
                       .toArray(),
                   QStringLiteral("我的收藏"));
}

}  // namespace

// The map must hold a server for the order role: checkAccounts() takes it with at(), which throws
// when it is missing.
bool check(const std::map<StandinRole, StandinServer*>& servers)
{
    Checker c{servers};
    // Runs before the checks that add accounts, a post and likes, so the faces are gathered from
    // the data the servers start with.
    checkPeople(c);
    checkPlaces(c);
    checkSameEveryRun(c);
    checkChat(c);
    checkAccounts(c);
    checkNewPost(c);
    // Comes after the new post, so the sample author's post has to be on the board's first page
    // even with one more above it.
    checkFollowKept(c);
    checkPictures(c);
    checkTopics(c);
    checkLikesKept(c);
    checks::checkListsKept(c);
    return c.faults == 0;
}

}  // namespace standin
