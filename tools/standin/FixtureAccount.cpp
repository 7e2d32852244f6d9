// The calls of log-in, registration, password reset and the first profile form, each
// number with an account of its own (StandinAccounts.h).
#include "StandinAccounts.h"
#include "StandinFixtures.h"
#include "support/fixtures/AccountFixtures.h"
#include "support/fixtures/FixtureReplies.h"

namespace {

using kt::test::RecordedRequest;
using kt::test::Reply;

const standin::FixtureRegistrar accountCalls(kt::test::StandinRole::Account,
                                             [](kt::test::StandinServer& server) {
                                                 kt::test::fixtures::installAccountFixtures(server);
                                             });

const standin::FixtureRegistrar ownAccounts(
    kt::test::StandinRole::Account,
    [](kt::test::StandinServer& server) {
        // Any number and password sign in: to the number's own account, made on its first
        // log-in.
        server.on("/app/wifi/login", [](const RecordedRequest& r) {
            const QString number = r.json().toObject().value("username").toString();
            return Reply::json(standin::accounts::logInReply(
                number.isEmpty() ? standin::accounts::demo() : standin::accounts::signIn(number)));
        });
        // A registration makes a new, empty account; a number that has one is refused.
        server.addReplyFilter([](const RecordedRequest& r, Reply& reply) {
            if (r.path != u"/app/wifi/reg" || r.queryValue("action") != u"reg")
                return;
            const QString number = r.json().toObject().value("mobile").toString();
            const standin::accounts::Account* account = standin::accounts::registerNumber(number);
            if (!account) {
                reply =
                    Reply::json(QJsonObject{{"Result", -1001}, {"msg", QStringLiteral("手机号码被使用")}});
                return;
            }
            reply = Reply::json(kt::test::fixtures::resultOk(
                {{"access_token", account->token}, {"uuid", account->uuid}, {"username", account->number}}));
        });
    },
    true);

}  // namespace
