// The official account's notices, paged by time.
#include "StandinFixtures.h"
#include "support/fixtures/OfficialMessageFixtures.h"

namespace {

const standin::FixtureRegistrar officialNotices(
    kt::test::StandinRole::Account, [](kt::test::StandinServer& server) {
        // Their pictures come from the community stand-in, as the board's do.
        kt::test::fixtures::installOfficialMessageFixtures(
            server, QStringLiteral("/"), standin::mediaBase() + QStringLiteral("photos/21.jpg"));
    });

}  // namespace
