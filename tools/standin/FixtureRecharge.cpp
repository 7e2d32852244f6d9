// Phone-credit recharge in ./run (no screen opens it; the gallery and the tests do): the
// amounts sold for a number, recharge orders with their pay data, and a list of recharges.
#include "StandinFixtures.h"
#include "support/fixtures/RechargeFixtures.h"

namespace {

const standin::FixtureRegistrar rechargeApi(kt::test::StandinRole::Api, [](kt::test::StandinServer& server) {
    kt::test::fixtures::installRechargeApiFixtures(server);
});

const standin::FixtureRegistrar rechargeOrder(kt::test::StandinRole::Order,
                                              [](kt::test::StandinServer& server) {
                                                  kt::test::fixtures::installRechargeOrderFixtures(server);
                                              });

}  // namespace
