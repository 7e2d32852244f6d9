// The calls of start-up, the hotspot authorisation and page-view logging.
#include "StandinFixtures.h"
#include "support/fixtures/AppCoreFixtures.h"

namespace {

const standin::FixtureRegistrar appCoreApi(kt::test::StandinRole::Api, [](kt::test::StandinServer& server) {
    kt::test::fixtures::installApiFixtures(server);
});

const standin::FixtureRegistrar appCoreUpgrade(kt::test::StandinRole::Upgrade,
                                               [](kt::test::StandinServer& server) {
                                                   kt::test::fixtures::installUpgradeFixtures(server);
                                               });

}  // namespace
