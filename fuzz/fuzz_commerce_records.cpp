// The shop's records: my orders' list and each order, the recharge records, and the
// amounts (prices and face values) read as exact decimals. Any JSON value: the records
// keep bounded texts, a date text of the fixed form, no more orders than the answer
// holds, and an amount written with two places reads back as itself.
#include "FuzzSupport.h"

#include "Shop/KTIndentTexts.h"
#include "Shop/KTMyIndentList.h"
#include "Shop/KTRechargeListModel.h"
#include "kit/core/Decimal.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

bool isAmount(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^-?[0-9]+\\.[0-9]{2}$|^-?inf$"));
    return form.match(text).hasMatch();
}

void checkAmount(const QJsonValue& value)
{
    const kit::Decimal amount = kit::Decimal::fromValue(value);
    const QString fixed = amount.toFixed(2);
    KT_FUZZ_CHECK(isAmount(fixed));
    KT_FUZZ_CHECK(fixed.size() <= 320);
    if (!amount.isInfinite())
        KT_FUZZ_CHECK(kit::Decimal::fromText(fixed).toFixed(2) == fixed);
    KT_FUZZ_CHECK(amount == amount && !(amount < amount));
    KT_FUZZ_CHECK(amount.toFixed(0).size() <= fixed.size());
}

void checkRecharge(const QJsonValue& element)
{
    const KTRechargeListModel record = KTRechargeListModel::detailModelWithDict(element);
    KT_FUZZ_CHECK(isAmount(record.discountPrice()));
    for (const QString& text :
         {record.mobileCarrier(), record.ordId(), record.originalPrice(), record.targetMobile(),
          record.ordStatus(), record.rechargeStatus(), record.ordPaymode()})
        KT_FUZZ_CHECK(kt::fuzz::isBoundedDescription(text));
    static const QRegularExpression date(QStringLiteral("^\\d{4}年\\d{2}月\\d{2}日 \\d{2}:\\d{2}$"));
    KT_FUZZ_CHECK(date.match(record.ordAddtime()).hasMatch());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonValue value = kit::parseJson(kt::fuzz::bytes(data, size));
    const QJsonArray orders = value[QStringLiteral("orderList")].toArray();

    // My orders: as many as both "count" and the list hold, each with its record.
    KTMyIndentList list;
    list.take(value.toObject());
    KT_FUZZ_CHECK(list.count() <= orders.size() && list.count() >= 0);
    for (int i = 0; i < list.count(); ++i) {
        const KTMyIndentModel& record = list.record(i);
        static const QRegularExpression time(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$"));
        KT_FUZZ_CHECK(time.match(record.orderAddtime).hasMatch());
        KT_FUZZ_CHECK(record.orderOnline.size() <= 32);
        for (const QString* text :
             {&record.orderID, &record.orderName, &record.orderCash, &record.orderStatus, &record.orderTarget,
              &record.orderPaymode, &record.orderChannelName})
            KT_FUZZ_CHECK(kt::fuzz::isBoundedDescription(*text));
        KT_FUZZ_CHECK(time.match(KTIndentTexts::validityDate(kit::doubleValue(record.orderExpires))).hasMatch());
    }
    // An order taken out is no longer held, the others stay.
    if (list.count() > 0) {
        const int before = list.count();
        const QString id = list.orderId(0);
        KT_FUZZ_CHECK(list.removeOrder(id));
        KT_FUZZ_CHECK(list.count() == before - 1);
    }

    // Recharge records: each element of the list, and the value itself.
    for (const QJsonValue& element : orders)
        checkRecharge(element);
    checkRecharge(value);

    // Amounts: the recharge offers' face values and prices, an order's prices.
    for (const QJsonValue& offer : value[QStringLiteral("objlist")][QStringLiteral("feeset")].toArray()) {
        checkAmount(offer[QStringLiteral("price_original")]);
        checkAmount(offer[QStringLiteral("price_discount")]);
    }
    for (const QJsonValue& order : orders)
        checkAmount(order[QStringLiteral("discount_price")]);
    checkAmount(value);
    return 0;
}
