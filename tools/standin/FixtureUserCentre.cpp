// The user centre's answers in ./run: the help list with two picture-help pages, the app
// recommendations, the demo user's favourites (removals are kept; a user's own posts are
// still the posts page's, the demo user's with what they published first), feedback, the
// change-password page and the partner's financing page.
#include "StandinFixtures.h"
#include "StandinOwnPosts.h"

#include "kit/core/Clock.h"
#include "kit/core/Value.h"
#include "support/fixtures/AccountFixtures.h"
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
    const QByteArray media = standin::mediaBase().toUtf8();
    return [data, media](const RecordedRequest& r) {
        const QString user = r.queryValue("userid");
        const QString viewer = r.queryValue("currentid");
        // The demo user's posts: what they published during the run, then their own.
        fixtures::PostsData asked = *data;
        QJsonArray mine = standin::own::publishedPosts();
        for (const QJsonValue& post : data->postsOf.value(QStringLiteral("me")))
            mine.append(post);
        asked.postsOf.insert(QStringLiteral("me"), mine);
        if (user == QLatin1String(fixtures::kDemoUuid) && viewer != user) {
            asked.people.insert(user, fixtures::personalInfo(user, QString(), QStringLiteral("0")));
            asked.postsOf.insert(user, mine);
        }
        const QJsonObject answer =
            fixtures::privatePostListReply(asked, user, viewer, kit::intValue(r.queryValue("pageidx")));
        QByteArray text = kit::toJson(answer);
        if (!media.isEmpty())
            text.replace("http://127.0.0.1/", media);
        return Reply::json(kit::parseJson(text));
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
            if (r.queryValue("token") != fixtures::kDemoAccessToken)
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
