// The calls of log-in, registration, password reset and the first profile form.
#include "StandinFixtures.h"
#include "support/fixtures/AccountFixtures.h"

namespace {

const standin::FixtureRegistrar accountCalls(kt::test::StandinRole::Account,
                                             [](kt::test::StandinServer& server) {
                                                 kt::test::fixtures::installAccountFixtures(server);
                                             });

}  // namespace
