// The personal page's and the profile editor's calls, each for the account that asks: its
// own profile with the edits made during the run, other users' profiles with its relations
// kept per uuid for the run, follow, unfollow, block, unblock, report, its block list and
// following list as its blocks and follows stand, the profile edit (a sample author's
// nickname refused), the photo upload and the interest batches. The demo user starts with
// the sample people's relations and blocks, any other account with none. Installed after
// the board's, the people lists' and the first profile form's routes, whose answers it
// takes over, so a relation set on a page shows wherever the stand-in is asked.
#include "StandinAccounts.h"
#include "StandinFixtures.h"
#include "StandinOwnPosts.h"
#include "StandinPeople.h"
#include "support/fixtures/AccountFixtures.h"
#include "support/fixtures/FixtureReplies.h"
#include "support/fixtures/PeopleFixtures.h"
#include "support/fixtures/ProfileFixtures.h"

#include "kit/core/Clock.h"
#include "kit/core/Value.h"

#include <QDate>
#include <QJsonArray>
#include <QPointer>
#include <QSet>
#include <algorithm>

namespace {

namespace fixtures = kt::test::fixtures;
using kt::test::RecordedRequest;
using kt::test::Reply;
using standin::accounts::Account;

// Where uploaded photos are served back: the community stand-in, beside its pictures.
QPointer<kt::test::StandinServer> uploadsServer;

const standin::FixtureRegistrar profilePictures(
    kt::test::StandinRole::Community, [](kt::test::StandinServer& server) { uploadsServer = &server; }, true);

struct Block {
    QJsonObject record;  // a sample's as the list starts it; empty: from the directory
    qint64 since = 0;
};

// One account's side of the profile calls: its edits and relations, and its blocks.
struct User {
    std::shared_ptr<fixtures::ProfileData> data = std::make_shared<fixtures::ProfileData>();
    QHash<QString, Block> blocks;
};

User& userOf(const Account& account)
{
    static QHash<QString, std::shared_ptr<User>> users;
    std::shared_ptr<User>& user = users[account.uuid];
    if (!user) {
        user = std::make_shared<User>();
        // The pictures come from the community stand-in.
        user->data->mediaBase = standin::mediaBase();
        user->data->onUpload = [](const QString& name, const QByteArray& bytes) {
            if (uploadsServer)
                uploadsServer->on(QStringLiteral("/uploads/") + name, Reply::text(bytes, 200, "image/jpeg"));
        };
        // Only the demo user has the sample people's relations.
        if (!account.demo)
            user->data->unlistedFollow = QStringLiteral("0");
    }
    return *user;
}

User& asker(const RecordedRequest& r)
{
    return userOf(standin::accounts::asking(r));
}

// A new account's profile: a number signed in without registering has the face the lists
// give its id (the demo peer's, 张三), or one made up from it without a picture; a
// registration's is empty until the first profile form fills it in.
QJsonObject newProfile(const Account& account)
{
    const standin::people::Person p = standin::people::listed(account.uuid);
    const bool made = account.completed;
    return fixtures::resultOk({{"nickname", made ? p.nickname : QString()},
                               {"sex", made ? p.sex : QStringLiteral("0")},
                               {"birthday", made ? p.birthday.toString(Qt::ISODate) : QString()},
                               {"region", QJsonValue::Null},
                               {"QQ", ""},
                               {"company", ""},
                               {"sign", made ? p.sign : QString()},
                               {"hometown", ""},
                               {"location", ""},
                               {"integrities", "20"},
                               {"avatars", made && !p.avatar.isEmpty() ? QJsonArray{p.avatar} : QJsonArray{}},
                               {"interests", QJsonArray{}}});
}

// An account's own profile with the edits made during the run.
QJsonObject ownProfile(const Account& account)
{
    const User& user = userOf(account);
    QJsonObject own = account.demo ? fixtures::ownProfileReply(user.data->mediaBase) : newProfile(account);
    for (auto it = user.data->ownEdits.begin(); it != user.data->ownEdits.end(); ++it)
        own.insert(it.key(), it.value());
    own.insert("username", account.number);
    own.insert("uuid", account.uuid);
    own.insert("imcloudid", fixtures::messagingIdOf(account.uuid));
    // The first profile form's save fills a registration's profile in.
    own.insert("completed", account.completed || !user.data->ownEdits.isEmpty() ? "1" : "0");
    return own;
}

// `user`'s relation to the person `id` (the follow code).
QString relationOf(const User& user, const QString& id)
{
    return fixtures::userDomainReply(id, *user.data, 0).value("follow_status").toString();
}

// The block list as the asker's blocks stand: for the demo user the sample people as the
// list starts them, then whoever the user blocks during the run, newest first; a lifted
// block (one or several at once) takes the person off, and the person's page tells the same.
void installBlockList(kt::test::StandinServer& server)
{
    User& demo = userOf(standin::accounts::demo());
    for (const QJsonValue& person : fixtures::defriendListReply().value("userlist").toArray()) {
        const QString uuid = person["uuid"].toString();
        demo.data->defriend.insert(uuid, "1");
        demo.blocks.insert(uuid, {person.toObject(), kit::integerValue(person["addtime"])});
    }
    const QString user = QStringLiteral("/app/wifi/user/");
    const auto ok = [] { return Reply::json(QJsonObject{{"Result", 0}, {"msg", QStringLiteral("成功")}}); };
    server.on(user + "defriend", [ok](const RecordedRequest& r) {
        User& blocker = asker(r);
        const QString uuid = r.queryValue("uuid");
        blocker.data->defriend.insert(uuid, "1");
        blocker.blocks[uuid].since = qint64(kit::Clock::now());
        return ok();
    });
    server.on(user + "canceldefriendlist", [ok](const RecordedRequest& r) {
        User& blocker = asker(r);
        for (const QJsonValue& uuid : r.json()["userlist"].toArray())
            blocker.data->defriend.insert(kit::describe(uuid), "0");
        return ok();
    });
    server.on(user + "getdefriendlist", [](const RecordedRequest& r) {
        const User& blocker = asker(r);
        QList<std::pair<qint64, QJsonObject>> listed;
        for (auto it = blocker.blocks.cbegin(); it != blocker.blocks.cend(); ++it) {
            if (blocker.data->defriend.value(it.key()) != u"1")
                continue;
            QJsonObject record = it->record;
            if (record.isEmpty()) {
                const standin::people::Person p = standin::people::personOf(it.key());
                record = {{"uuid", it.key()},
                          {"imcloudid", fixtures::messagingIdOf(it.key())},
                          {"nickname", p.nickname},
                          {"sign", p.sign},
                          {"avatar", p.avatar},
                          {"sex", p.sex.toInt()},
                          {"follow_status", relationOf(blocker, it.key())}};
            }
            record.insert("addtime", it->since);
            listed.append({it->since, record});
        }
        std::stable_sort(listed.begin(), listed.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        QJsonArray users;
        for (const auto& [since, record] : listed)
            users.append(record);
        return Reply::json(QJsonObject{{"Result", 0}, {"msg", QStringLiteral("成功")}, {"userlist", users}});
    });
}

// The following list as the asker's follows stand: the sample people and fans the user
// follows, then whoever else the user follows (from a post, a page or a list), by id; an
// unfollow takes the person off. Those records show the person as the directory has them.
// The system accounts are everyone's.
void installFollowList(kt::test::StandinServer& server)
{
    server.on("/app/wifi/user/getfollowlist", [](const RecordedRequest& r) {
        const User& user = asker(r);
        const auto following = [&user](const QString& uuid) {
            const QString status = relationOf(user, uuid);
            return status == u"1" || status == u"3";
        };
        QJsonObject reply = fixtures::followListReply();
        QJsonArray people;
        QSet<QString> listed;
        for (const QJsonValue& person : reply.value("userlist").toArray()) {
            const QString uuid = person["uuid"].toString();
            listed.insert(uuid);
            if (following(uuid))
                people.append(person);
        }
        // The fans followed back, as their own list has them.
        for (const QJsonValue& person : fixtures::fansListReply().value("userlist").toArray()) {
            const QString uuid = person["uuid"].toString();
            listed.insert(uuid);
            if (following(uuid))
                people.append(person);
        }
        QStringList since;
        for (auto it = user.data->follow.cbegin(); it != user.data->follow.cend(); ++it)
            if (!listed.contains(it.key()) && following(it.key()))
                since << it.key();
        since.sort();
        for (const QString& uuid : since) {
            const standin::people::Person p = standin::people::personOf(uuid);
            people.append(QJsonObject{{"uuid", uuid},
                                      {"imcloudid", fixtures::messagingIdOf(uuid)},
                                      {"nickname", p.nickname},
                                      {"sign", p.sign},
                                      {"avatar", p.avatar},
                                      {"sex", p.sex.toInt()},
                                      {"age", QDate::currentDate().year() - p.birthday.year()},
                                      {"constellation", ""},
                                      {"follow_status", relationOf(user, uuid).toInt()}});
        }
        reply.insert("userlist", people);
        return Reply::json(reply);
    });
    // The sample fans follow the demo user; nobody follows a new account yet.
    server.on("/app/wifi/user/getfanslist", [](const RecordedRequest& r) {
        if (standin::accounts::asking(r).demo)
            return Reply::json(fixtures::fansListReply());
        return Reply::json(fixtures::resultOk({{"userlist", QJsonArray{}}}));
    });
}

// A person's posts as their page summarises them: how many, and the first few photos.
QJsonObject postsSummary(const QJsonArray& posts)
{
    QJsonArray photos;
    for (const QJsonValue& post : posts)
        for (const QJsonValue& photo : post["attachment"].toArray())
            if (photos.size() < 6)
                photos.append(photo["filepath"].toString().replace(QStringLiteral("http://127.0.0.1/"),
                                                                   standin::mediaBase()));
    return {{"total", QString::number(posts.size())}, {"imglist", photos}};
}

// Where someone the nearby list does not show is: further off than it reaches (its
// farthest is under 5 km), at a distance and a last time of their own.
QJsonObject farPosition(const QString& uuid, double now)
{
    const uint d = standin::people::digest(uuid);
    return {{"distance", QStringLiteral("%1km").arg(5 + (d % 950) / 10.0, 0, 'f', 1)},
            {"addtime", qint64(now) - qint64(d / 950 % 72 + 1) * 3600}};
}

const standin::FixtureRegistrar profileAccount(
    kt::test::StandinRole::Account,
    [](kt::test::StandinServer& server) {
        // The demo user's relations start as the people lists give them, so a page agrees
        // with the list it was opened from.
        User& demo = userOf(standin::accounts::demo());
        const QJsonObject lists[] = {fixtures::fansListReply(), fixtures::followListReply()};
        for (const QJsonObject& list : lists)
            for (const QJsonValue& person : list.value("userlist").toArray())
                demo.data->follow.insert(person["uuid"].toString(), kit::describe(person["follow_status"]));
        // Nobody follows a user with an account, nor is followed by them, until they do.
        standin::accounts::whenMade([](const Account& account) {
            User& demoUser = userOf(standin::accounts::demo());
            if (!demoUser.data->follow.contains(account.uuid))
                demoUser.data->follow.insert(account.uuid, QStringLiteral("0"));
        });
        fixtures::installProfileFixtures(server, [](const RecordedRequest& r) { return asker(r).data; });
        installBlockList(server);
        installFollowList(server);
        // One relation per person and user on every screen, as the pages keep it.
        standin::people::setRelations({[](const QString& viewer, const QString& id) {
                                           const Account* who = standin::accounts::ofUuid(viewer);
                                           const Account* other = standin::accounts::ofUuid(id);
                                           return relationOf(userOf(who ? *who : standin::accounts::demo()),
                                                             other ? other->uuid : id);
                                       },
                                       [](const QString& id, const QString& relation) {
                                           User& demoUser = userOf(standin::accounts::demo());
                                           if (!demoUser.data->follow.contains(id))
                                               demoUser.data->follow.insert(id, relation);
                                       }});
        // Who is who on every screen: each user with an account as their profile now stands.
        standin::people::setProfiles([](const QString& uuid) {
            const Account* account = standin::accounts::ofUuid(uuid);
            return account ? ownProfile(*account) : QJsonObject();
        });
        // The own profile of whoever asks.
        server.on("/app/wifi/user/getuserinfo", [](const RecordedRequest& r) {
            return Reply::json(ownProfile(standin::accounts::asking(r)));
        });
        // Everyone in the demo can be written to: the tests' cases of users without a
        // messaging account or with chat closed are not the demo's people.
        server.on("/app/wifi/user/getuserdomain", [](const RecordedRequest& r) {
            const QString uuid = r.queryValue("uuid");
            const double now = kit::Clock::now();
            QJsonObject reply = fixtures::userDomainReply(uuid, *asker(r).data, now);
            // The page tells where the person is as the nearby list does, also for one whose
            // page would otherwise show no place.
            const QJsonObject nearby = fixtures::nearbyPosition(uuid, now);
            if (!nearby.isEmpty())
                reply.insert("position", nearby);
            else if (reply.contains("position"))
                reply.insert("position", farPosition(uuid, now));
            reply.insert("imcloudid", fixtures::messagingIdOf(uuid));
            if (reply.value("chat_status").toString() == QLatin1String("-1"))
                reply.insert("chat_status", "0");
            // A user with an account shows their own photos and interests.
            if (const Account* account = standin::accounts::ofUuid(uuid)) {
                const QJsonObject own = ownProfile(*account);
                reply.insert("uuid", account->uuid);
                reply.insert("avatars", own.value("avatars"));
                reply.insert("interests", own.value("interests"));
            }
            // The page's "个人动态" counts and shows what the person's posts page lists.
            reply.insert("postinfo", postsSummary(standin::own::postsPageOf(uuid)));
            return Reply::json(reply);
        });
    },
    true);

}  // namespace
