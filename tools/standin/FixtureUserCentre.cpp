// The user centre's answers in ./run: the help list with two picture-help pages, the app
// recommendations, each user's favourites (removals are kept; a user's own posts are
// still the posts page's, with what they published first), feedback, the change-password
// page and the partner's financing page.
#include "StandinAccounts.h"
#include "StandinFixtures.h"
#include "StandinOwnPosts.h"

#include "kit/core/Clock.h"
#include "kit/core/Value.h"
#include "support/fixtures/AppRecommendFixtures.h"
#include "support/fixtures/PostsFixtures.h"
#include "support/fixtures/UserCentreFixtures.h"

#include <QJsonArray>
#include <algorithm>

namespace {

using kt::test::RecordedRequest;
using kt::test::Reply;
using kt::test::StandinRole;
using kt::test::StandinServer;
namespace fixtures = kt::test::fixtures;

// A user's posts as the posts page's fixture answers them, pictures from this stand-in.
StandinServer::Handler ownPosts()
{
    auto data = fixtures::postsFixtureData(kit::Clock::now());
    standin::own::useOwnPosts(*data);
    return [data](const RecordedRequest& r) {
        const QString user = r.queryValue("userid");
        const QString viewer = r.queryValue("currentid");
        // A user with an account: their posts as they stand (the demo user's what they
        // published during the run, then their own); only the demo user's have new comments.
        fixtures::PostsData asked = *data;
        if (const standin::accounts::Account* account = standin::accounts::ofUuid(user)) {
            asked.people.insert(user, fixtures::personalInfo(user, QString(), QStringLiteral("0")));
            asked.postsOf.insert(user, standin::own::postsPageOf(user));
            if (!account->demo)
                asked.newComments = 0;
        }
        return Reply::json(standin::withMediaBase(
            fixtures::privatePostListReply(asked, user, viewer, kit::intValue(r.queryValue("pageidx")))));
    };
}

const standin::FixtureRegistrar userCentreApi(
    StandinRole::Api,
    [](StandinServer& s) {
        fixtures::installUserCentreApiFixtures(s);
        fixtures::installAppRecommendFixtures(s);
    },
    true);

const standin::FixtureRegistrar userCentreCommunity(
    StandinRole::Community,
    [](StandinServer& s) {
        fixtures::installUserCentreCommunityFixtures(s, ownPosts(), QStringLiteral("/Interfaces/Appv27/"),
                                                     standin::mediaBase());
    },
    true);

const standin::FixtureRegistrar userCentreAccount(
    StandinRole::Account,
    [](StandinServer& s) {
        s.on("/app/wifi/setpassword", [](const RecordedRequest& r) {
            if (!standin::accounts::ofToken(r.queryValue("token")))
                return Reply::text(fixtures::userCentrePage("请求出错 - QUORIN", "<p>请求出错</p>"));
            if (r.method == "POST" || !r.queryValue("password").isNull())
                return Reply::text(
                    fixtures::userCentrePage("提示信息 - Olvano用户中心", "<p>密码已修改，请重新登录。</p>"));
            return Reply::text(fixtures::userCentrePage(
                "修改密码 - Olvano用户中心",
                "<form method=\"get\"><input type=\"hidden\" name=\"token\" value=\"" +
                    r.queryValue("token").toHtmlEscaped() +
                    "\"><p>新密码 <input type=\"password\" name=\"password\"></p>"
                    "<p><input type=\"submit\" value=\"修改\"></p></form>"));
        });
    },
    true);

const standin::FixtureRegistrar userCentreFinancing(
    StandinRole::Financing,
    [](StandinServer& s) {
        s.on("/kestrum/p2p",
             Reply::text(fixtures::userCentrePage("金元宝理财", "<p>金元宝理财推荐（演示页面）</p>")));
    },
    true);

}  // namespace
