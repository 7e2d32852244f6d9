// The personal page's and the profile editor's calls: the demo account's own profile with
// the edits made during the run, other users' profiles with the relations kept per uuid
// for the run, follow, unfollow, block, unblock, report, the profile edit (a sample
// author's nickname refused), the photo upload and the interest batches. Installed after
// the board's, the people lists' and the first profile form's routes, whose answers it
// takes over, so a relation set on a page shows wherever the stand-in is asked.
#include "StandinFixtures.h"
#include "StandinPeople.h"
#include "support/fixtures/AccountFixtures.h"
#include "support/fixtures/PeopleFixtures.h"
#include "support/fixtures/ProfileFixtures.h"

#include "kit/core/Clock.h"
#include "kit/core/Value.h"

#include <QPointer>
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

// Where uploaded photos are served back: the community stand-in, beside its pictures.
QPointer<kt::test::StandinServer> community;

const standin::FixtureRegistrar pictures(
    kt::test::StandinRole::Community, [](kt::test::StandinServer& server) { community = &server; }, true);

const standin::FixtureRegistrar profile(
    kt::test::StandinRole::Account,
    [](kt::test::StandinServer& server) {
        auto data = std::make_shared<kt::test::fixtures::ProfileData>();
        // The pictures come from the community stand-in.
        data->mediaBase = standin::mediaBase();
        data->onUpload = [](const QString& name, const QByteArray& bytes) {
            if (community)
                community->on(QStringLiteral("/uploads/") + name,
                              kt::test::Reply::text(bytes, 200, "image/jpeg"));
        };
        // The relations start as the people lists give them, so a page agrees with the list
        // it was opened from.
        const QJsonObject lists[] = {kt::test::fixtures::fansListReply(),
                                     kt::test::fixtures::followListReply()};
        for (const QJsonObject& list : lists)
            for (const QJsonValue& person : list.value("userlist").toArray())
                data->follow.insert(person["uuid"].toString(), kit::describe(person["follow_status"]));
        for (const QJsonValue& person : kt::test::fixtures::defriendListReply().value("userlist").toArray())
            data->defriend.insert(person["uuid"].toString(), "1");
        kt::test::fixtures::installProfileFixtures(server, data);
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
            QJsonObject reply = kt::test::fixtures::userDomainReply(uuid, *data, kit::Clock::now());
            reply.insert("imcloudid", kt::test::fixtures::messagingIdOf(uuid));
            if (reply.value("chat_status").toString() == QLatin1String("-1"))
                reply.insert("chat_status", "0");
            return kt::test::Reply::json(reply);
        });
    },
    true);

}  // namespace
