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

struct FixtureRegistrar {
    FixtureRegistrar(kt::test::StandinRole role, Fixture fixture);
};

// Installs every registered fixture of `role` on `server`.
void installFixtures(kt::test::StandinRole role, kt::test::StandinServer& server);

}  // namespace standin
