// The personal page's calls: the demo account's own profile, other users' profiles with
// the relations kept per uuid for the run, follow, unfollow, block, unblock and report.
// Installed after the board's and the people lists' routes, whose follow and block
// answers it takes over, so a relation set on a page shows wherever the stand-in is asked.
#include "StandinFixtures.h"
#include "support/fixtures/ProfileFixtures.h"

#include <algorithm>

namespace {

const standin::FixtureRegistrar profile(
    kt::test::StandinRole::Account,
    [](kt::test::StandinServer& server) {
        auto data = std::make_shared<kt::test::fixtures::ProfileData>();
        // The photos come from the community stand-in's picture routes, on its fixed port.
        const auto& infos = kt::test::standinServerInfos();
        const auto info = std::find_if(infos.begin(), infos.end(), [](const kt::test::StandinServerInfo& s) {
            return s.role == kt::test::StandinRole::Community;
        });
        if (info != infos.end())
            data->mediaBase = QStringLiteral("http://127.0.0.1:%1/").arg(info->fixedPort);
        kt::test::fixtures::installProfileFixtures(server, data);
    },
    true);

}  // namespace
