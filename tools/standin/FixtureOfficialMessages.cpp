// The official account's notices, paged by time.
#include "StandinFixtures.h"
#include "support/fixtures/OfficialMessageFixtures.h"

namespace {

const standin::FixtureRegistrar notices(kt::test::StandinRole::Account, [](kt::test::StandinServer& server) {
    kt::test::fixtures::installOfficialMessageFixtures(server);
});

}  // namespace
