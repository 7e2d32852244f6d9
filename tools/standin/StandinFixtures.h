#pragma once

#include "support/StandinServer.h"

#include <QString>
#include <functional>
#include <vector>

// The servers the app talks to, and the fixture data each one answers with. A
// feature adds its routes in a file of its own (Fixture<Feature>.cpp):
//
//   static const standin::FixtureRegistrar reg(standin::Role::Api, [](kt::test::StandinServer& s) {
//       s.on("/kestrum/getList", kt::test::Reply::json(...));
//   });
namespace standin {

enum class Role { Api, Community, Account, Order, Upgrade, Financing };

struct ServerSpec {
    Role role;
    const char* name;
    const char* settingKey;  // the base-URL key of the app's settings
    quint16 defaultPort;
    bool tls;
    const char* basePath;  // what follows host and port in the base URL
};

const std::vector<ServerSpec>& servers();

using Fixture = std::function<void(kt::test::StandinServer&)>;

struct FixtureRegistrar {
    FixtureRegistrar(Role role, Fixture fixture);
};

// Installs every registered fixture of `role` on `server`.
void installFixtures(Role role, kt::test::StandinServer& server);

}  // namespace standin
