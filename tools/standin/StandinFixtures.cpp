#include "StandinFixtures.h"

#include <map>

namespace standin {

namespace {

std::multimap<kt::test::StandinRole, Fixture>& registry()
{
    static std::multimap<kt::test::StandinRole, Fixture> fixtures;
    return fixtures;
}

}  // namespace

FixtureRegistrar::FixtureRegistrar(kt::test::StandinRole role, Fixture fixture)
{
    registry().emplace(role, std::move(fixture));
}

void installFixtures(kt::test::StandinRole role, kt::test::StandinServer& server)
{
    const auto [begin, end] = registry().equal_range(role);
    for (auto it = begin; it != end; ++it)
        it->second(server);
}

}  // namespace standin
