#include "StandinFixtures.h"

#include <map>

namespace standin {

namespace {

std::multimap<Role, Fixture>& registry()
{
    static std::multimap<Role, Fixture> fixtures;
    return fixtures;
}

}  // namespace

const std::vector<ServerSpec>& servers()
{
    static const std::vector<ServerSpec> all = {
        {Role::Api, "api", "kKTAppAPIMsQuorin", 18080, false, "/kestrum/"},
        {Role::Community, "community", "kKTAppChatQuorin", 18081, false, "/Interfaces/Appv27/"},
        {Role::Account, "account", "kKTAppPassportQuorin", 18443, true, "/"},
        {Role::Order, "order", "kKTAppOrderQuorin", 18444, true, "/api/"},
        {Role::Upgrade, "upgrade", "kKTAppUpgradeQuorin", 18082, false, "/"},
        {Role::Financing, "financing", "kKTFinancingQuorin", 18083, false, "/kestrum/p2p?"},
    };
    return all;
}

FixtureRegistrar::FixtureRegistrar(Role role, Fixture fixture)
{
    registry().emplace(role, std::move(fixture));
}

void installFixtures(Role role, kt::test::StandinServer& server)
{
    const auto [begin, end] = registry().equal_range(role);
    for (auto it = begin; it != end; ++it)
        it->second(server);
}

}  // namespace standin
