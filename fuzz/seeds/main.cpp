// Writes the fuzz targets' seed inputs from the stand-in servers' fixtures: each server
// as ./run starts it, asked what the app asks, each answer saved as a file in the folder
// of every target that reads it. Texts that no server sends (chat texts, time stamps)
// come from the app's own tables.
//   fuzz_seeds DIR    writes DIR/<target>/<name>
#include "../../tools/standin/StandinFixtures.h"
#include "External/Emoji/Emoji.h"
#include "PrivateChat/SubClass/ChatView/ConvertToCommonEmoticonsHelper.h"
#include "kit/core/Value.h"
#include "support/StandinServer.h"
#include "support/StandinSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using kt::test::StandinRole;

struct Call {
    StandinRole role;
    const char* path;  // after the server's base path, query included
    const char* name;
    QStringList targets;
};

const QStringList kEveryReply = {"fuzz_reply", "fuzz_status_texts"};

const std::vector<Call>& calls()
{
    static const std::vector<Call> list = {
        {StandinRole::Api, "getMyDevMac", "mac", {"fuzz_authorisation_reply"}},
        {StandinRole::Api, "auth2Internet", "authorisation", {"fuzz_authorisation_reply"}},
        {StandinRole::Api, "envInfo", "environment", {"fuzz_authorisation_reply"}},
        {StandinRole::Api, "uLogin", "device-login", {"fuzz_login_reply"}},
        {StandinRole::Api, "checkOnline", "online", {}},
        {StandinRole::Api, "getChanFeeset", "packages", {}},
        {StandinRole::Account, "app/wifi/login", "login", {"fuzz_login_reply"}},
        {StandinRole::Community, "getPostList?order=1&pageidx=1&lastid=0", "newest-1", {"fuzz_post_page"}},
        {StandinRole::Community, "getPostList?order=1&pageidx=2&lastid=0", "newest-2", {"fuzz_post_page"}},
        {StandinRole::Community, "getPostList?order=2&pageidx=1&lastid=0", "hottest-1", {"fuzz_post_page"}},
        {StandinRole::Community,
         "getPrivatePostList?userid=me&currentid=me&pageidx=1",
         "posts-1",
         {"fuzz_posts_record"}},
        {StandinRole::Community,
         "getCommentList?only_new=0&pagesize=10000",
         "new-comments",
         {"fuzz_posts_record"}},
        {StandinRole::Account, "app/wifi/user/getfollowlist", "following", {"fuzz_people_lists"}},
        {StandinRole::Account, "app/wifi/user/getfanslist", "fans", {"fuzz_people_lists"}},
        {StandinRole::Account, "app/wifi/user/getnearby?sex=0", "nearby", {"fuzz_people_lists"}},
        {StandinRole::Account, "app/wifi/user/getdefriendlist", "blocked", {"fuzz_people_lists"}},
    };
    return list;
}

bool write(const QString& folder, const QString& target, const QString& name, const QByteArray& bytes)
{
    if (!QDir().mkpath(folder + '/' + target))
        return false;
    QSaveFile file(folder + '/' + target + '/' + name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QByteArray fetch(QNetworkAccessManager& network, const QUrl& url)
{
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);

    // The stand-ins on free ports, plain HTTP: the seeds are the bodies, not the transport.
    std::map<StandinRole, std::unique_ptr<kt::test::StandinServer>> servers;
    std::map<StandinRole, QString> bases;
    for (const auto& info : kt::test::standinServerInfos()) {
        auto server = std::make_unique<kt::test::StandinServer>();
        standin::installFixtures(info.role, *server);
        if (!server->listen()) {
            std::fprintf(stderr, "fuzz_seeds: the %s stand-in cannot listen\n", info.name);
            return 1;
        }
        bases[info.role] = server->url(QString::fromLatin1(info.basePath)).toString();
        servers[info.role] = std::move(server);
    }

    QNetworkAccessManager network;
    int written = 0;
    bool ok = true;
    for (const Call& call : calls()) {
        const QByteArray body = fetch(network, QUrl(bases[call.role] + QString::fromLatin1(call.path)));
        if (body.isEmpty()) {
            std::fprintf(stderr, "fuzz_seeds: no answer to %s\n", call.path);
            ok = false;
            continue;
        }
        for (const QString& target : call.targets + kEveryReply)
            ok &= write(folder, target, QString::fromLatin1(call.name), body);
        ++written;
        // Each post of a page, and its pinned post, on its own.
        const QJsonValue payload = kit::parseReply(body)[QStringLiteral("objlist")];
        int index = 0;
        for (const QJsonValue& post :
             payload[QStringLiteral("lists")].toArray() + payload[QStringLiteral("superdata")])
            if (post.isObject())
                ok &= write(folder, "fuzz_post_record", QStringLiteral("%1-%2").arg(call.name).arg(index++),
                            kit::toJson(post));
    }

    // Chat texts: the panel's emoji, as shown and as sent, among other text.
    const QString emoji = Emoji::allEmoji().join(QString());
    const QString codes = ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(emoji);
    ok &= write(folder, "fuzz_emoji", "emoji", emoji.toUtf8());
    ok &= write(folder, "fuzz_emoji", "codes", codes.toUtf8());
    ok &= write(folder, "fuzz_emoji", "mixed",
                QStringLiteral("你好%1，明天见%2").arg(codes.left(8), emoji.left(4)).toUtf8());
    // Message stamps in seconds and in milliseconds.
    for (const char* stamp : {"1700000000", "1699990000000", "0", "-86400"})
        ok &= write(folder, "fuzz_chat_dates", QString::fromLatin1(stamp), stamp);

    std::printf("fuzz_seeds: %d answers of the stand-ins in %s\n", written, qPrintable(folder));
    return ok ? 0 : 1;
}
