// The people lists' calls: following, blocks, fans and the people nearby.
#include "StandinFixtures.h"
#include "support/fixtures/PeopleFixtures.h"

namespace {

const standin::FixtureRegistrar peopleAccount(kt::test::StandinRole::Account,
                                              [](kt::test::StandinServer& server) {
                                                  kt::test::fixtures::installPeopleFixtures(server);
                                              });

}  // namespace
