#pragma once

#include "support/StandinServer.h"
#include "support/StandinSet.h"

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

}  // namespace standin
