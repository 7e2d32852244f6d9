// The profile record, from the own-profile reply and from another user's: any JSON
// object gives a record whose texts are bounded, whose main photo is the first of its
// photos, and whose times read as short texts; a birthday's day gives a sign or nothing.
#include "FuzzSupport.h"

#include "Profile/KTMyInforModel.h"

#include <QJsonObject>

namespace {

void check(const KTMyInforModel& model, const QJsonObject& dict)
{
    for (const QString* text :
         {&model.username, &model.sex, &model.nickname, &model.region, &model.birthday, &model.QQ,
          &model.hometown, &model.location, &model.company, &model.sign, &model.integrities, &model.completed,
          &model.uuid, &model.imcloudid, &model.age, &model.constellation, &model.follow_status,
          &model.defriend_status, &model.chat_status})
        KT_FUZZ_CHECK(kt::fuzz::isBoundedDescription(*text));
    KT_FUZZ_CHECK(model.avatars().size() == dict.value(QStringLiteral("avatars")).toArray().size());
    KT_FUZZ_CHECK(model.avatar() == (model.avatars().isEmpty() ? QString() : model.avatars().first()));
    KT_FUZZ_CHECK(model.interests.size() == dict.value(QStringLiteral("interests")).toArray().size());
    KT_FUZZ_CHECK(model.addtime().size() <= 16);
    KT_FUZZ_CHECK(kt::fuzz::isBoundedDescription(model.distance()));
    KT_FUZZ_CHECK(kt::fuzz::isBoundedDescription(model.total()));
    if (const auto images = model.imglist())
        KT_FUZZ_CHECK(!images->isEmpty());
    KT_FUZZ_CHECK(KTMyInforModel::percentLabelTextColorWithIntegrities(model.integrities).isValid());
}

}  // namespace

KT_FUZZ_FIXED_CLOCK()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonValue value = kit::parseJson(kt::fuzz::bytes(data, size));
    // A whole reply gives its "objlist"; anything else is the dictionary itself.
    const QJsonObject dict = value[QStringLiteral("objlist")].isObject()
                                 ? value[QStringLiteral("objlist")].toObject()
                                 : value.toObject();
    check(*KTMyInforModel::detailWithNSDictionary(dict), dict);
    check(*KTMyInforModel::detailWithOhterUserInfoDictionary(dict), dict);

    // A stamp of any kind reads as a short relative text.
    const QString time = KTMyInforModel::timeAction(dict.value(QStringLiteral("addtime")));
    KT_FUZZ_CHECK(!time.isEmpty() && time.size() <= 16);
    // A day of the year gives its sign, and no other day any.
    const qint64 month = kit::integerValue(dict.value(QStringLiteral("month")));
    const qint64 day = kit::integerValue(dict.value(QStringLiteral("day")));
    const QString sign = KTMyInforModel::calculateConstellationWithMonth(month, day);
    const bool real = month >= 1 && month <= 12 && day >= 1 && day <= 31;
    KT_FUZZ_CHECK(sign.isEmpty() || (real && sign.size() == 3 && sign.endsWith(QStringLiteral("座"))));
    return 0;
}
