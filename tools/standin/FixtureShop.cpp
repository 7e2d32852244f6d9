// The shop in ./run: every user stands on a paid channel with no Internet time, so the
// board offers "购买"; an order paid through the stand-in wallet becomes bought time, which
// the authorisation and the account server report from then on to that user, and lists as
// paid among that user's orders (the demo user's after the sample orders).
#include "StandinAccounts.h"
#include "StandinFixtures.h"
#include "support/fixtures/AppCoreFixtures.h"
#include "support/fixtures/CommerceFixtures.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>

namespace {

using kt::test::RecordedRequest;
using kt::test::Reply;
namespace fixtures = kt::test::fixtures;

// One user's orders and bought time.
struct Shop {
    qint64 boughtUntil = 0;
    QJsonArray orders;
};

struct Shops {
    QHash<QString, Shop> byUuid;
    QList<int> handedToPay;  // orders whose pay data went out
    int nextId = 2001;
};

Shops& shops()
{
    static Shops s;
    return s;
}

// The asker's shop; the demo user's starts with the sample orders, bought for their number.
Shop& shop(const RecordedRequest& request)
{
    const standin::accounts::Account& account = standin::accounts::asking(request);
    const auto found = shops().byUuid.find(account.uuid);
    if (found != shops().byUuid.end())
        return *found;
    Shop made;
    if (account.demo)
        made.orders = fixtures::shopOrderList().value("orderList").toArray();
    return *shops().byUuid.insert(account.uuid, made);
}

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Where the order is among the user's own: another user's order is none of theirs.
int indexOf(const Shop& shop, int orderId)
{
    for (int i = 0; i < shop.orders.size(); ++i)
        if (shop.orders.at(i).toObject().value("ord_id").toInt() == orderId)
            return i;
    return -1;
}

void setStatus(Shop& shop, int index, int status)
{
    QJsonObject order = shop.orders.at(index).toObject();
    order.insert("ord_status", status);
    if (status == 2) {
        const qint64 begin = std::max(now(), shop.boughtUntil);
        order.insert("ord_begin", begin);
        order.insert("ord_expires", begin + order.value("ord_online").toInt() * 60);
        shop.boughtUntil = begin + order.value("ord_online").toInt() * 60;
    }
    shop.orders.replace(index, order);
}

Reply noOrder()
{
    return Reply::json(QJsonObject{{"Result", -4000}, {"msg", "订单不存在"}});
}

// The hotspot authorisation tells the user who asks, and their bought time.
Reply authorisation(const RecordedRequest& request)
{
    const standin::accounts::Account& account = standin::accounts::asking(request);
    const qint64 boughtUntil = shop(request).boughtUntil;
    QJsonObject reply = fixtures::demoAuthorisation();
    QJsonObject objlist = reply.value("objlist").toObject();
    QJsonObject env = objlist.value("env_info").toObject();
    env.insert("chan_id", fixtures::kShopChannel);
    QJsonObject user = objlist.value("user_info").toObject();
    user.insert("channel_type", "1");
    user.insert("channel_expires", QString::number(std::max<qint64>(0, boughtUntil - now())));
    user.insert("channel_expires_date",
                boughtUntil ? QDateTime::fromSecsSinceEpoch(boughtUntil).toString("yyyy-MM-dd") : QString());
    const QJsonObject login = standin::accounts::logInReply(account);
    for (const char* key : {"uuid", "imcloudid", "imcloudpwd", "nickname", "avatar", "sex", "birthday"})
        user.insert(QLatin1String(key), login.value(QLatin1String(key)));
    objlist.insert("env_info", env);
    objlist.insert("user_info", user);
    reply.insert("objlist", objlist);
    return Reply::json(reply);
}

const standin::FixtureRegistrar shopApi(
    kt::test::StandinRole::Api,
    [](kt::test::StandinServer& server) {
        server.on("/kestrum/auth2Internet", [](const RecordedRequest& r) { return authorisation(r); });
    },
    true);

const standin::FixtureRegistrar shopAccount(
    kt::test::StandinRole::Account,
    [](kt::test::StandinServer& server) {
        fixtures::installShopAccountFixtures(server);
        server.on("/app/wifi/getonlineexpires", [](const RecordedRequest& r) {
            const bool here = r.queryValue("channel") == QLatin1String(fixtures::kShopChannel);
            return Reply::json(
                QJsonObject{{"Result", 0}, {"online_expires", here ? shop(r).boughtUntil : 0}});
        });
    },
    true);

const standin::FixtureRegistrar shopOrder(kt::test::StandinRole::Order, [](kt::test::StandinServer& server) {
    fixtures::installShopOrderFixtures(server);
    server.on("/api/addorder", [](const RecordedRequest& r) {
        const int id = shops().nextId++;
        const QJsonObject order = {{"ord_id", id},
                                   {"ord_name", r.formValue("goods_name")},
                                   {"ord_addtime", now()},
                                   {"ord_cash", r.formValue("goods_price")},
                                   {"ord_status", 0},
                                   {"ord_begin", 0},
                                   {"ord_expires", 0},
                                   {"ord_channel", r.formValue("goods_channel")},
                                   {"ord_channel_name", r.formValue("channel_name")},
                                   {"ord_online", r.formValue("goods_online").toInt()},
                                   {"ord_target", r.formValue("goods_target")},
                                   {"ord_paymode", r.formValue("paymode")}};
        shop(r).orders.prepend(order);
        shops().handedToPay << id;
        QJsonObject reply = fixtures::shopPayData();
        reply.insert("Result", 0);
        reply.insert("ord_id", id);
        return Reply::json(reply);
    });
    // The first state asked of an order not yet handed to a payment carries its pay data
    // (pay now); once it was, the order counts as paid through the stand-in wallet.
    server.on("/api/getstatus", [](const RecordedRequest& r) {
        Shop& own = shop(r);
        const int id = r.queryValue("ordid").toInt();
        const int index = indexOf(own, id);
        if (index < 0)
            return noOrder();
        if (shops().handedToPay.contains(id) &&
            own.orders.at(index).toObject().value("ord_status").toInt() == 0)
            setStatus(own, index, 2);
        shops().handedToPay << id;
        QJsonObject reply = fixtures::shopPayData();
        reply.insert("Result", 0);
        reply.insert("paymode", own.orders.at(index).toObject().value("ord_paymode"));
        return Reply::json(reply);
    });
    server.on("/api/cancelorder", [](const RecordedRequest& r) {
        Shop& own = shop(r);
        const int index = indexOf(own, r.queryValue("ordid").toInt());
        if (index < 0)
            return noOrder();
        setStatus(own, index, 3);
        return Reply::json(QJsonObject{{"Result", 0}, {"msg", "成功"}});
    });
    server.on("/api/getlist", [](const RecordedRequest& r) {
        const QJsonArray orders = shop(r).orders;
        return Reply::json(
            QJsonObject{{"Result", 0}, {"count", QString::number(orders.size())}, {"orderList", orders}});
    });
});

}  // namespace
