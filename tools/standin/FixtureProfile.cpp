// The personal page's and the profile editor's calls: the demo account's own profile with
// the edits made during the run, other users' profiles with the relations kept per uuid
// for the run, follow, unfollow, block, unblock, report, the profile edit (a sample
// author's nickname refused), the photo upload and the interest batches. Installed after
// the board's, the people lists' and the first profile form's routes, whose answers it
// takes over, so a relation set on a page shows wherever the stand-in is asked.
#include "StandinFixtures.h"
#include "support/fixtures/ProfileFixtures.h"

#include <QPointer>
#include <algorithm>

namespace {

// Where uploaded photos are served back: the community stand-in, beside its pictures.
QPointer<kt::test::StandinServer> community;

const standin::FixtureRegistrar pictures(
    kt::test::StandinRole::Community, [](kt::test::StandinServer& server) { community = &server; }, true);

const standin::FixtureRegistrar profile(
    kt::test::StandinRole::Account,
    [](kt::test::StandinServer& server) {
        auto data = std::make_shared<kt::test::fixtures::ProfileData>();
        // The pictures come from the community stand-in.
        data->mediaBase = standin::mediaBase();
        data->onUpload = [](const QString& name, const QByteArray& bytes) {
            if (community)
                community->on(QStringLiteral("/uploads/") + name,
                              kt::test::Reply::text(bytes, 200, "image/jpeg"));
        };
        kt::test::fixtures::installProfileFixtures(server, data);
    },
    true);

}  // namespace
