#pragma once

#include "support/StandinServer.h"
#include "support/StandinSet.h"

#include <QJsonObject>
#include <functional>

// The fixture data each stand-in answers with in ./run. A feature adds its routes
// in a file of its own (Fixture<Feature>.cpp):
//
//   static const standin::FixtureRegistrar reg(kt::test::StandinRole::Api, [](kt::test::StandinServer& s) {
//       s.on("/kestrum/getList", kt::test::Reply::json(...));
//   });
namespace standin {

using Fixture = std::function<void(kt::test::StandinServer&)>;

// A `late` fixture is installed after the others of its role, so it can replace a route
// they set (the demo's own answers in place of the tests' shared ones).
struct FixtureRegistrar {
    FixtureRegistrar(kt::test::StandinRole role, Fixture fixture, bool late = false);
};

// Installs every registered fixture of `role` on `server`.
void installFixtures(kt::test::StandinRole role, kt::test::StandinServer& server);

// Where the sample pictures are served: the community stand-in, at the port it listens
// on (its fixed port until it listens).
QString mediaBase();
void setCommunityPort(quint16 port);
// `value` with the fixtures' picture addresses ("http://127.0.0.1/…") at mediaBase().
QJsonValue withMediaBase(const QJsonValue& value);

// Calls `visit` on every object within `value` (an answer's JSON), the innermost first.
void forEachObject(const QJsonValue& value, const std::function<void(const QJsonObject&)>& visit);
// `value` with `change` made to every object within it, the innermost first.
QJsonValue withEachObject(const QJsonValue& value, const std::function<void(QJsonObject&)>& change);

}  // namespace standin

// The demo peer: the account for a second instance of the app in ./run (KT_PEER=1), the
// first person of the demo user's following list (张三). It logs in with its own number and
// any password; its messaging account follows the stand-ins' rule (messagingIdOf).
namespace standin::peer {

inline constexpr auto kUsername = "13800138010";
inline constexpr auto kAccessToken = "demo-access-token-0010";
inline constexpr auto kUuid = "20151201000000000010";
inline constexpr auto kImPassword = "demo-peer-im-password";

}  // namespace standin::peer
