#include "StandinPeople.h"

#include "StandinAccounts.h"
#include "StandinFixtures.h"

#include "Profile/KTMyInforModel.h"
#include "kit/core/Value.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QtEndian>

namespace standin::people {

// qHash mixes in a seed of the process's own.
uint digest(const QString& id)
{
    // The first four bytes of the SHA-1, read in a fixed byte order, give an id the same number in
    // every run, and with it the same made-up birthday, sex and picture.
    const QByteArray hash = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1);
    return qFromBigEndian<quint32>(hash.constData());
}

namespace {

using kt::test::RecordedRequest;
using kt::test::Reply;
using kt::test::StandinRole;
using kt::test::StandinServer;

struct Directory {
    QHash<QString, Person> known;
    std::function<QJsonObject(const QString& uuid)> profiles;
    Relations relations;
    QHash<QString, QString> toldRelations;  // the first each list answer tells
};

Directory& directory()
{
    static Directory d;
    return d;
}

QDate birthdayFor(const QString& id, int age)
{
    const uint d = digest(id);
    // Days stop at 28 so the date is valid in any month. A digest of 100 gives month 100 % 12 + 1
    // = 5 and day 8 % 28 + 1 = 9.
    return QDate(QDate::currentDate().year() - age, int(d % 12) + 1, int(d / 12 % 28) + 1);
}

Person madeUp(const QString& id)
{
    // Sex comes out as "1" or "2" and the age as 20 to 35; a digest of 100 gives "1" and 24. The
    // avatar stays empty, which tells the callers to fill in a picture.
    const uint d = digest(id);
    return {QStringLiteral("用户%1").arg(id.right(4)), QString::number(d % 2 + 1),
            birthdayFor(id, 20 + int(d % 16)), QString(), QStringLiteral("你好")};
}

// A sample picture of the id's own, for a person the lists show without one.
QString pictureOf(const QString& id)
{
    return QStringLiteral("%1avatar/%2.jpg").arg(mediaBase()).arg(digest(id) % 40 + 1);
}

bool hasAccount(const QString& id)
{
    return accounts::ofUuid(id) != nullptr;
}

// A user with an account as their own profile stands; what it leaves open as the lists
// name them, or made up.
Person accountPerson(const QString& id)
{
    // The account is dereferenced unchecked, so call this only for an id that hasAccount()
    // accepts.
    const QString uuid = accounts::ofUuid(id)->uuid;
    const QJsonObject own = profileOf(uuid);
    const QJsonArray photos = own.value("avatars").toArray();
    Person p{kit::textOrEmpty(own.value("nickname")), kit::textOrEmpty(own.value("sex")),
             QDate::fromString(kit::textOrEmpty(own.value("birthday")), Qt::ISODate),
             photos.isEmpty() ? QString() : kit::textOrEmpty(photos.first()),
             kit::textOrEmpty(own.value("sign"))};
    // Only nickname, sex and birthday fall back to this; an empty avatar or sign in the profile
    // stays empty.
    const Person made = listed(uuid);
    if (p.nickname.isEmpty())
        p.nickname = made.nickname;
    if (p.sex.isEmpty())
        p.sex = made.sex;
    if (!p.birthday.isValid())
        p.birthday = made.birthday;
    return p;
}

QString idOf(const QJsonValue& value)
{
    // Ids come as strings or numbers and are compared as text; null, missing or other values count
    // as no id.
    return value.isString() || value.isDouble() ? kit::describe(value) : QString();
}

// The relation's key in a record: a people list's "follow_status", or a post's or
// participant's "isattention" ("-1" there is the user's own or the official account's,
// and a topic's "isattention" has no "userid" beside it).
QString relationKey(const QJsonObject& o)
{
    if (o.contains("uuid") && o.contains("follow_status"))
        return QStringLiteral("follow_status");
    if (o.contains("userid") && o.contains("isattention") && kit::describe(o.value("isattention")) != u"-1")
        return QStringLiteral("isattention");
    return {};
}

// Learns the person one record of an answer names, when not known yet.
void learnPerson(const QJsonObject& o)
{
    QString id = idOf(o.value("userid"));
    if (id.isEmpty())
        id = idOf(o.value("uuid"));
    if (id.isEmpty() || accounts::isDemo(id))
        return;
    // Taken before the nickname test, so a record without a name still tells its relation. The
    // first one told for an id wins.
    const QString key = relationKey(o);
    if (!key.isEmpty() && !directory().toldRelations.contains(id))
        directory().toldRelations.insert(id, kit::describe(o.value(key)));
    const QString nickname = kit::textOrEmpty(o.value("nickname"));
    if (nickname.isEmpty() || directory().known.contains(id))
        return;
    // Starts from made-up values, so whatever the record lacks or gives out of range still has a
    // usable value.
    Person p = madeUp(id);
    p.nickname = nickname;
    const QString sex = kit::textOrEmpty(o.value("sex"));
    if (sex == u"0" || sex == u"1" || sex == u"2")
        p.sex = sex;
    const int age = kit::intValue(o.value("age"));
    if (age > 0 && age < 120)
        p.birthday = birthdayFor(id, age);
    const QDate birthday = QDate::fromString(kit::textOrEmpty(o.value("birthday")), Qt::ISODate);
    // A birthday that contradicts a stated age is dropped. With age 25 in 2025 the year must be
    // 2000, so 2000-03-01 is taken and 1999-03-01 leaves the derived date.
    if (birthday.isValid() && (age <= 0 || birthday.year() == p.birthday.year()))
        p.birthday = birthday;
    const QString avatar = kit::textOrEmpty(o.value("avatar"));
    if (!avatar.isEmpty())
        p.avatar = avatar;
    // Tested by presence, unlike the avatar: an empty sign in the record replaces the made-up
    // greeting.
    if (o.contains("sign"))
        p.sign = kit::textOrEmpty(o.value("sign"));
    directory().known.insert(id, p);
}

int ageOf(const Person& p)
{
    // Counts calendar years only, the inverse of birthdayFor(), so a listed age comes back
    // unchanged whatever the month.
    return QDate::currentDate().year() - p.birthday.year();
}

// Sets `key` to `value` in the type the answer gives it (a number stays a number).
void put(QJsonObject& o, const QString& key, const QString& value, bool insert)
{
    const auto it = o.find(key);
    if (it == o.end()) {
        if (insert)
            o.insert(key, value);
        return;
    }
    *it = it->isDouble() ? QJsonValue(value.toDouble()) : QJsonValue(value);
}

void dress(QJsonObject& o, const QString& viewer)
{
    // A post, comment, liker or participant carries its author's face; a user record (with
    // "uuid") keeps the fields it has.
    for (const bool post : {true, false}) {
        // "userid" is tried first, and the loop ends at the first id found, so a record with both
        // keys is dressed as a post by its "userid".
        const QString id = idOf(o.value(post ? QStringLiteral("userid") : QStringLiteral("uuid")));
        if (id.isEmpty())
            continue;
        const Person p = personOf(id);
        const bool insert = post;
        put(o, "nickname", p.nickname, insert);
        put(o, "sex", p.sex, insert);
        put(o, "age", QString::number(ageOf(p)), insert);
        put(o, "avatar", p.avatar, insert);
        // From here on fields are only replaced where the answer already has them, even in a post.
        put(o, "birthday", p.birthday.toString(Qt::ISODate), false);
        put(o, "sign", p.sign, false);
        put(o, "constellation",
            KTMyInforModel::calculateConstellationWithMonth(p.birthday.month(), p.birthday.day()), false);
        QJsonArray photos = o.value("avatars").toArray();
        if (!photos.isEmpty() && !p.avatar.isEmpty()) {
            // Only the first photo is swapped, so it matches the avatar; the others keep their
            // places and an empty list stays empty.
            photos.replace(0, p.avatar);
            o.insert("avatars", photos);
        }
        // The user's own posts have nobody to follow; their page as another user sees it
        // keeps that user's relation.
        const QString key = relationKey(o);
        // Two ids that both belong to the demo user count as the same person even when their texts
        // differ.
        const bool own = id == viewer || (accounts::isDemo(id) && accounts::isDemo(viewer));
        if (key == u"isattention" && own)
            put(o, key, QStringLiteral("-1"), false);
        else if (!key.isEmpty() && !own && directory().relations.relation)
            put(o, key, directory().relations.relation(viewer, id), false);
        break;
    }
    // The one a comment answers.
    const QString to = idOf(o.value("touserid"));
    if (!to.isEmpty()) {
        const Person p = personOf(to);
        put(o, "tonickname", p.nickname, false);
        put(o, "tosex", p.sex, false);
        put(o, "toavatar", p.avatar, false);
    }
}

// The list answers that say who is who, in the order they count.
void learnFromLists(const std::map<StandinRole, StandinServer*>& servers)
{
    const auto ask = [&servers](StandinRole role, const QString& path, const kt::test::Pairs& query = {}) {
        const auto server = servers.find(role);
        if (server == servers.end())
            return;
        RecordedRequest request;
        request.method = "GET";
        request.path = path;
        request.query = query;
        const Reply reply = server->second->answer(request);
        // Nested records are learned before the one that holds them, and a name learned from an
        // earlier answer is not replaced by a later one.
        forEachObject(kit::parseJson(reply.body), learnPerson);
    };
    const QString user = QStringLiteral("/app/wifi/user/");
    const QString community = QStringLiteral("/Interfaces/Appv27/");
    ask(StandinRole::Account, user + "getfollowlist");
    ask(StandinRole::Account, user + "getfanslist");
    ask(StandinRole::Account, user + "getnearby", {{"sex", "0"}});
    ask(StandinRole::Account, user + "getdefriendlist");
    for (const QString page : {"1", "2"})
        ask(StandinRole::Community, community + "getPostList", {{"order", "1"}, {"pageidx", page}});
    for (const QString page : {"1", "2", "3"})
        ask(StandinRole::Community, community + "getPostsAndComments",
            {{"postid", "2001"}, {"pageidx", page}});
    ask(StandinRole::Community, community + "getCommentList");
    for (const QString page : {"1", "2"}) {
        ask(StandinRole::Community, community + "getTopicJoins", {{"topic_id", "301"}, {"pageidx", page}});
        ask(StandinRole::Community, community + "getPrivatePostList",
            {{"operate", "collection"}, {"pageidx", page}});
    }
    ask(StandinRole::Community, community + "getTopicsAndPosts", {{"topic_id", "301"}, {"lastid", "0"}});
}

}  // namespace

Person listed(const QString& id)
{
    const auto known = directory().known.constFind(id);
    // Someone the lists never named comes back without a picture here; personOf() adds it.
    if (known == directory().known.constEnd())
        return madeUp(id);
    Person p = *known;
    if (p.avatar.isEmpty())
        p.avatar = pictureOf(id);
    return p;
}

void setProfiles(std::function<QJsonObject(const QString& uuid)> profile)
{
    directory().profiles = std::move(profile);
}

QJsonObject profileOf(const QString& uuid)
{
    // Looked up on each call, so a profile edited during the run shows in the next answer if the
    // callback returns it; without a callback the profile is empty.
    return directory().profiles ? directory().profiles(uuid) : QJsonObject();
}

void setRelations(Relations relations)
{
    directory().relations = std::move(relations);
}

Person personOf(const QString& id)
{
    if (hasAccount(id))
        return accountPerson(id);
    Person p = listed(id);
    if (p.avatar.isEmpty())
        p.avatar = pictureOf(id);
    return p;
}

QJsonValue dressed(const QJsonValue& answer, const QString& viewer)
{
    return withEachObject(answer, [&viewer](QJsonObject& o) { dress(o, viewer); });
}

void install(const std::map<StandinRole, StandinServer*>& servers)
{
    // Has to run before the filters are added, or it would learn from answers already dressed with
    // made-up or incomplete people.
    learnFromLists(servers);
    if (directory().relations.seed)
        for (auto it = directory().toldRelations.cbegin(); it != directory().toldRelations.cend(); ++it)
            directory().relations.seed(it.key(), it.value());
    for (const auto& [role, server] : servers) {
        if (role != StandinRole::Community && role != StandinRole::Account && role != StandinRole::Api)
            continue;
        server->addReplyFilter([](const RecordedRequest& r, Reply& reply) {
            if (!reply.contentType.startsWith("application/json"))
                return;
            // A body that parses to neither an object nor an array is passed on untouched.
            // Otherwise it is written anew, with relations as seen by the account that asks.
            const QJsonValue answer = kit::parseJson(reply.body);
            if (answer.isObject() || answer.isArray())
                reply.body = kit::toJson(dressed(answer, accounts::asking(r).uuid));
        });
    }
}

}  // namespace standin::people
