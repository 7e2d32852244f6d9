// The log-in on the account stand-in: the demo peer's (see StandinFixtures.h) or the demo
// account's under the number typed.
#include "StandinFixtures.h"
#include "StandinPeople.h"
#include "support/fixtures/AccountFixtures.h"

namespace standin::peer {

void becomePeer(QJsonObject& userInfo)
{
    userInfo.insert("uuid", kUuid);
    userInfo.insert("imcloudid", kt::test::fixtures::messagingIdOf(QString::fromLatin1(kUuid)));
    userInfo.insert("imcloudpwd", kImPassword);
    userInfo.insert("nickname", kNickname);
    userInfo.insert("avatar", "");
    if (userInfo.contains("access_token"))
        userInfo.insert("access_token", kAccessToken);
    if (userInfo.contains("username"))
        userInfo.insert("username", kUsername);
}

}  // namespace standin::peer

namespace {

using kt::test::RecordedRequest;
using kt::test::Reply;

const standin::FixtureRegistrar peerLogin(
    kt::test::StandinRole::Account,
    [](kt::test::StandinServer& server) {
        server.on("/app/wifi/login", [](const RecordedRequest& request) {
            QJsonObject reply = kt::test::fixtures::demoLogin();
            // The demo account answers to the number typed (as its own from then on).
            const QString username = request.json().toObject().value("username").toString();
            if (username == QLatin1String(standin::peer::kUsername)) {
                standin::peer::becomePeer(reply);
            } else if (!username.isEmpty()) {
                standin::people::signedIn(username);
                reply.insert("username", username);
            }
            return Reply::json(reply);
        });
    },
    true);

}  // namespace
