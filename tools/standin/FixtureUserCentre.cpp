// The user centre's answers in ./run: the help list with two picture-help pages, the app
// recommendations, the demo user's favourites (removals are kept), feedback, the
// change-password page and the partner's financing page.
#include "StandinFixtures.h"

#include "support/fixtures/AccountFixtures.h"
#include "support/fixtures/AppRecommendFixtures.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QSet>

namespace {

using kt::test::RecordedRequest;
using kt::test::Reply;
using kt::test::StandinRole;
using kt::test::StandinServer;

QJsonObject ok(const QJsonValue& objlist)
{
    return {{"status", 200}, {"objlist", objlist}, {"mags", "正常"}};
}

QJsonArray helpItems(const QString& base)
{
    return {
        QJsonObject{
            {"id", "1"},
            {"title", "如何连接Olvano-WiFi？"},
            {"content", "1.打开手机的无线局域网； \n2.选择“Olvano-WiFi”； \n3.打开客户端登录即可上网。"},
            {"url", base + "helppage/connect"}},
        QJsonObject{
            {"id", "2"},
            {"title", "如何购买上网套餐？"},
            {"content",
             "1.进入“我的”，点击“上网套餐”； \n2.选择套餐，点击“购买套餐”； \n3.选择支付方式完成支付。"},
            {"url", base + "helppage/package"}},
        QJsonObject{{"id", "3"},
                    {"title", "密码忘记了怎么办？"},
                    {"content", "在登录页面点击“忘记密码”，按提示验证手机号后设置新密码。"},
                    {"url", ""}},
        QJsonObject{{"id", "4"},
                    {"title", "如何联系客服？"},
                    {"content", "客服电话：400-820-1234 \n服务时间：9:00~21:00"},
                    {"url", ""}},
        QJsonObject{{"id", "5"},
                    {"title", "上网很慢怎么办？"},
                    {"content", "请靠近无线路由器，或在设置中忽略Olvano-WiFi后重新连接。"},
                    {"url", ""}},
    };
}

QJsonArray favourites()
{
    QJsonArray list;
    for (int i = 1; i <= 12; ++i) {
        QJsonObject post{{"id", QString::number(900 + i)},
                         {"userid", QString::number(2000 + i)},
                         {"nickname", QStringLiteral("热聊用户%1").arg(i)},
                         {"avatar", ""},
                         {"content", QStringLiteral("收藏的第%1条热聊，宿舍的网速今天不错。").arg(i)},
                         {"addtime", 1735540200 - i * 86400},
                         {"url", ""}};
        if (i % 3 == 1)
            post.insert("attachment", QJsonArray{QJsonObject{{"filepath", ""}}});
        if (i == 4) {
            post.insert("content", "");
            post.insert("url", "https://example.invalid/post");
        }
        if (i == 5)
            post.insert("content", QString(QStringLiteral("很长的一段文字，")).repeated(12));
        if (i == 6)
            post.remove("addtime");
        list.append(post);
    }
    return list;
}

QByteArray page(const QString& title, const QString& body)
{
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
               "<body>%2</body></html>")
        .arg(title, body)
        .toUtf8();
}

const standin::FixtureRegistrar api(
    StandinRole::Api,
    [](StandinServer& s) {
        const QString base = s.url("/kestrum/").toString();
        s.on("/kestrum/getHelpList", Reply::json(ok(helpItems(base))));
        s.on("/kestrum/helppage/connect",
             Reply::text(page("图文帮助：连接", "<p>打开无线局域网，选择Olvano-WiFi。</p>")));
        s.on("/kestrum/helppage/package",
             Reply::text(page("图文帮助：套餐", "<p>我的 → 上网套餐 → 购买套餐。</p>")));
        kt::test::fixtures::installAppRecommendFixtures(s);
    },
    true);

const standin::FixtureRegistrar community(
    StandinRole::Community,
    [](StandinServer& s) {
        static QMutex mutex;
        static QSet<QString> removed;
        s.on("/Interfaces/Appv27/getPrivatePostList", [](const RecordedRequest& r) {
            if (r.queryValue("operate") != "collection")
                return Reply::json(ok(QJsonObject{{"lists", QJsonArray{}}}));
            QJsonArray kept;
            {
                QMutexLocker lock(&mutex);
                for (const QJsonValue& post : favourites())
                    if (!removed.contains(post.toObject().value("id").toString()))
                        kept.append(post);
            }
            const int p = std::max(1, r.queryValue("pageidx").toInt());
            QJsonArray slice;
            for (int i = (p - 1) * 10; i < kept.size() && i < p * 10; ++i)
                slice.append(kept.at(i));
            return Reply::json(ok(QJsonObject{{"lists", slice}}));
        });
        s.on("/Interfaces/Appv27/collection", [](const RecordedRequest& r) {
            if (r.queryValue("operat") == "cancel") {
                QMutexLocker lock(&mutex);
                removed.insert(r.queryValue("id"));
            }
            return Reply::json(QJsonObject{{"status", 200}, {"mags", "正常"}});
        });
        s.on("/Interfaces/Appv27/feedback", Reply::json(QJsonObject{{"status", 200}, {"mags", "正常"}}));
    },
    true);

const standin::FixtureRegistrar account(
    StandinRole::Account,
    [](StandinServer& s) {
        s.on("/app/wifi/setpassword", [](const RecordedRequest& r) {
            if (r.queryValue("token") != kt::test::fixtures::kDemoAccessToken)
                return Reply::text(page("请求出错 - QUORIN", "<p>请求出错</p>"));
            if (r.method == "POST" || !r.queryValue("password").isNull())
                return Reply::text(page("提示信息 - Olvano用户中心", "<p>密码已修改，请重新登录。</p>"));
            return Reply::text(page("修改密码 - Olvano用户中心",
                                    "<form method=\"get\"><input type=\"hidden\" name=\"token\" value=\"" +
                                        r.queryValue("token").toHtmlEscaped() +
                                        "\"><p>新密码 <input type=\"password\" name=\"password\"></p>"
                                        "<p><input type=\"submit\" value=\"修改\"></p></form>"));
        });
    },
    true);

const standin::FixtureRegistrar financing(
    StandinRole::Financing,
    [](StandinServer& s) {
        s.on("/kestrum/p2p", Reply::text(page("金元宝理财", "<p>金元宝理财推荐（演示页面）</p>")));
    },
    true);

}  // namespace
