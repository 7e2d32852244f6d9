// The demo peer's log-in on the account stand-in (see StandinFixtures.h).
#include "StandinFixtures.h"
#include "support/fixtures/AccountFixtures.h"

namespace standin::peer {

void becomePeer(QJsonObject& userInfo)
{
    userInfo.insert("uuid", kUuid);
    userInfo.insert("imcloudid", kImcloudid);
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

const standin::FixtureRegistrar login(
    kt::test::StandinRole::Account,
    [](kt::test::StandinServer& server) {
        server.on("/app/wifi/login", [](const RecordedRequest& request) {
            QJsonObject reply = kt::test::fixtures::demoLogin();
            if (request.json().toObject().value("username").toString() ==
                QLatin1String(standin::peer::kUsername))
                standin::peer::becomePeer(reply);
            return Reply::json(reply);
        });
    },
    true);

}  // namespace
