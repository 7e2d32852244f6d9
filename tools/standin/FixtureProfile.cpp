// The personal page's and the profile editor's calls: the demo account's own profile with
// the edits made during the run, other users' profiles with the relations kept per uuid
// for the run, follow, unfollow, block, unblock, report, the block list as the blocks
// stand, the profile edit (a sample author's nickname refused), the photo upload and the
// interest batches. Installed after the board's, the people lists' and the first profile
// form's routes, whose answers it takes over, so a relation set on a page shows wherever
// the stand-in is asked.
#include "StandinFixtures.h"
#include "StandinOwnPosts.h"
#include "StandinPeople.h"
#include "support/fixtures/AccountFixtures.h"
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

// The demo account's profile with the edits made during the run.
QJsonObject ownProfile(const kt::test::fixtures::ProfileData& data)
{
    QJsonObject own = kt::test::fixtures::ownProfileReply(data.mediaBase);
    for (auto it = data.ownEdits.begin(); it != data.ownEdits.end(); ++it)
        own.insert(it.key(), it.value());
    return own;
}

// The block list as the blocks stand: the sample people as the list starts them, then
// whoever the user blocks during the run, newest first; a lifted block (one or several
// at once) takes the person off, and the person's page tells the same.
void installBlockList(kt::test::StandinServer& server, std::shared_ptr<kt::test::fixtures::ProfileData> data)
{
    using kt::test::RecordedRequest;
    using kt::test::Reply;
    struct Block {
        QJsonObject record;  // a sample's as the list starts it; empty: from the directory
        qint64 since = 0;
    };
    auto blocks = std::make_shared<QHash<QString, Block>>();
    for (const QJsonValue& person : kt::test::fixtures::defriendListReply().value("userlist").toArray()) {
        const QString uuid = person["uuid"].toString();
        data->defriend.insert(uuid, "1");
        blocks->insert(uuid, {person.toObject(), kit::integerValue(person["addtime"])});
    }
    const QString user = QStringLiteral("/app/wifi/user/");
    const auto ok = [] { return Reply::json(QJsonObject{{"Result", 0}, {"msg", QStringLiteral("成功")}}); };
    server.on(user + "defriend", [data, blocks, ok](const RecordedRequest& r) {
        const QString uuid = r.queryValue("uuid");
        data->defriend.insert(uuid, "1");
        (*blocks)[uuid].since = qint64(kit::Clock::now());
        return ok();
    });
    server.on(user + "canceldefriendlist", [data, ok](const RecordedRequest& r) {
        for (const QJsonValue& uuid : r.json()["userlist"].toArray())
            data->defriend.insert(kit::describe(uuid), "0");
        return ok();
    });
    server.on(user + "getdefriendlist", [data, blocks](const RecordedRequest&) {
        QList<std::pair<qint64, QJsonObject>> listed;
        for (auto it = blocks->cbegin(); it != blocks->cend(); ++it) {
            if (data->defriend.value(it.key()) != u"1")
                continue;
            QJsonObject record = it->record;
            if (record.isEmpty()) {
                const standin::people::Person p = standin::people::personOf(it.key());
                record = {{"uuid", it.key()},
                          {"imcloudid", kt::test::fixtures::messagingIdOf(it.key())},
                          {"nickname", p.nickname},
                          {"sign", p.sign},
                          {"avatar", p.avatar},
                          {"sex", p.sex.toInt()},
                          {"follow_status",
                           kt::test::fixtures::userDomainReply(it.key(), *data, 0)["follow_status"]}};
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

// The following list as the follows stand: the sample people and fans the user follows,
// then whoever else the user follows (from a post, a page or a list), by id; an unfollow
// takes the person off. Those records show the person as the directory has them.
void installFollowList(kt::test::StandinServer& server, std::shared_ptr<kt::test::fixtures::ProfileData> data)
{
    server.on("/app/wifi/user/getfollowlist", [data](const kt::test::RecordedRequest&) {
        const auto following = [&data](const QString& uuid) {
            const QString status =
                kt::test::fixtures::userDomainReply(uuid, *data, 0).value("follow_status").toString();
            return status == u"1" || status == u"3";
        };
        QJsonObject reply = kt::test::fixtures::followListReply();
        QJsonArray people;
        QSet<QString> listed;
        for (const QJsonValue& person : reply.value("userlist").toArray()) {
            const QString uuid = person["uuid"].toString();
            listed.insert(uuid);
            if (following(uuid))
                people.append(person);
        }
        // The fans followed back, as their own list has them.
        for (const QJsonValue& person : kt::test::fixtures::fansListReply().value("userlist").toArray()) {
            const QString uuid = person["uuid"].toString();
            listed.insert(uuid);
            if (following(uuid))
                people.append(person);
        }
        QStringList since;
        for (auto it = data->follow.cbegin(); it != data->follow.cend(); ++it)
            if (!listed.contains(it.key()) && following(it.key()))
                since << it.key();
        since.sort();
        for (const QString& uuid : since) {
            const standin::people::Person p = standin::people::personOf(uuid);
            people.append(QJsonObject{
                {"uuid", uuid},
                {"imcloudid", kt::test::fixtures::messagingIdOf(uuid)},
                {"nickname", p.nickname},
                {"sign", p.sign},
                {"avatar", p.avatar},
                {"sex", p.sex.toInt()},
                {"age", QDate::currentDate().year() - p.birthday.year()},
                {"constellation", ""},
                {"follow_status",
                 kt::test::fixtures::userDomainReply(uuid, *data, 0)["follow_status"].toString().toInt()}});
        }
        reply.insert("userlist", people);
        return kt::test::Reply::json(reply);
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

// Where uploaded photos are served back: the community stand-in, beside its pictures.
QPointer<kt::test::StandinServer> uploadsServer;

const standin::FixtureRegistrar profilePictures(
    kt::test::StandinRole::Community, [](kt::test::StandinServer& server) { uploadsServer = &server; }, true);

const standin::FixtureRegistrar profileAccount(
    kt::test::StandinRole::Account,
    [](kt::test::StandinServer& server) {
        auto data = std::make_shared<kt::test::fixtures::ProfileData>();
        // The pictures come from the community stand-in.
        data->mediaBase = standin::mediaBase();
        data->onUpload = [](const QString& name, const QByteArray& bytes) {
            if (uploadsServer)
                uploadsServer->on(QStringLiteral("/uploads/") + name,
                                  kt::test::Reply::text(bytes, 200, "image/jpeg"));
        };
        // The relations start as the people lists give them, so a page agrees with the list
        // it was opened from.
        const QJsonObject lists[] = {kt::test::fixtures::fansListReply(),
                                     kt::test::fixtures::followListReply()};
        for (const QJsonObject& list : lists)
            for (const QJsonValue& person : list.value("userlist").toArray())
                data->follow.insert(person["uuid"].toString(), kit::describe(person["follow_status"]));
        kt::test::fixtures::installProfileFixtures(server, data);
        installBlockList(server, data);
        installFollowList(server, data);
        // One relation per person on every screen, as the pages keep it.
        standin::people::setRelations(
            {[data](const QString& id) {
                 return kt::test::fixtures::userDomainReply(id, *data, 0).value("follow_status").toString();
             },
             [data](const QString& id, const QString& relation) {
                 if (!data->follow.contains(id))
                     data->follow.insert(id, relation);
             }});
        // Who is who on every screen: the demo user as their profile now stands.
        standin::people::setOwnProfile([data] { return ownProfile(*data); });
        // The own profile of whoever asks: the number the demo user signed in with, or the
        // demo peer (whose other fields stay the demo's).
        server.on("/app/wifi/user/getuserinfo", [data](const kt::test::RecordedRequest& r) {
            QJsonObject own = ownProfile(*data);
            own.insert("username", standin::people::demoUsername());
            if (r.queryValue("token") == QLatin1String(standin::peer::kAccessToken)) {
                own.insert("uuid", standin::peer::kUuid);
                own.insert("imcloudid",
                           kt::test::fixtures::messagingIdOf(QString::fromLatin1(standin::peer::kUuid)));
                own.insert("username", standin::peer::kUsername);
            }
            return kt::test::Reply::json(own);
        });
        // Everyone in the demo can be written to: the tests' cases of users without a
        // messaging account or with chat closed are not the demo's people.
        server.on("/app/wifi/user/getuserdomain", [data](const kt::test::RecordedRequest& r) {
            const QString uuid = r.queryValue("uuid");
            const double now = kit::Clock::now();
            QJsonObject reply = kt::test::fixtures::userDomainReply(uuid, *data, now);
            // The page tells where the person is as the nearby list does, also for one whose
            // page would otherwise show no place.
            const QJsonObject nearby = kt::test::fixtures::nearbyPosition(uuid, now);
            if (!nearby.isEmpty())
                reply.insert("position", nearby);
            else if (reply.contains("position"))
                reply.insert("position", farPosition(uuid, now));
            reply.insert("imcloudid", kt::test::fixtures::messagingIdOf(uuid));
            if (reply.value("chat_status").toString() == QLatin1String("-1"))
                reply.insert("chat_status", "0");
            // The page's "个人动态" counts and shows what the person's posts page lists.
            if (uuid != QLatin1String(kt::test::fixtures::kDemoUuid))
                reply.insert("postinfo", postsSummary(standin::own::othersPostsOf(uuid)));
            return kt::test::Reply::json(reply);
        });
    },
    true);

}  // namespace
