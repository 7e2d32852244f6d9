/*
 * Turns a server reply about one user into a record of texts, and derives from it what the screens
 * show, such as the last-seen time, star sign and completeness colour. Two factory functions fill
 * the record, sharing readSharedFields and fillPhotosAndInterests for the keys both replies carry.
 * Nested objects are kept whole in optionals, and the getters look into them at call time. The
 * own-profile factory leaves those optionals unset, so the getters then answer with their
 * fallbacks.
 */
#include "Profile/KTMyInforModel.h"

#include "Common/KTCityToID.h"
#include "Common/KTStyle.h"
#include "kit/core/Clock.h"
#include "kit/core/Value.h"

#include <QDateTime>
#include <limits>

namespace {

// An absent key reaches kit::describe as an undefined value, not as an empty text; nameLine
// therefore also checks for "(null)" and "<null>".
QString text(const QJsonObject& dict, const char* key)
{
    return kit::describe(dict.value(QLatin1String(key)));
}

// An absent key, a JSON null and any other non-object all become nullopt, while an empty object
// still counts as present.
std::optional<QJsonObject> dictionary(const QJsonObject& dict, const char* key)
{
    const QJsonValue value = dict.value(QLatin1String(key));
    if (!value.isObject()) {
        return std::nullopt;
    }
    return value.toObject();
}

}  // namespace

// A missing or non-array value reads as an empty array, so both lists end up empty. Photos go
// through setAvatars to keep the main photo in step with the list.
void KTMyInforModel::fillPhotosAndInterests(const QJsonObject& dict)
{
    QStringList photos;
    for (const QJsonValue& photo : dict.value(QStringLiteral("avatars")).toArray()) {
        photos.append(kit::describe(photo));
    }
    setAvatars(photos);
    interests.clear();
    for (const QJsonValue& interest : dict.value(QStringLiteral("interests")).toArray()) {
        interests.append(kit::describe(interest));
    }
}

void KTMyInforModel::readSharedFields(const QJsonObject& dict)
{
    // The two arrays pair by position: index 2 stores "region" in region. A new field needs its
    // key at the same index.
    QString* const fields[] = {&sex, &nickname, &region, &birthday, &QQ, &company, &sign};
    const char* const keys[] = {"sex", "nickname", "region", "birthday", "QQ", "company", "sign"};
    for (int i = 0; i < int(std::size(keys)); ++i)
        *fields[i] = text(dict, keys[i]);
}

std::shared_ptr<KTMyInforModel> KTMyInforModel::detailWithNSDictionary(const QJsonObject& dict)
{
    auto model = std::make_shared<KTMyInforModel>();
    model->readSharedFields(dict);
    model->username = text(dict, "username");
    // This reply carries city ids for both places, so they are mapped to names here; the other
    // factory takes its place texts as they come.
    model->hometown = KTCityToID::cityIdToCityName(dict.value(QStringLiteral("hometown")));
    model->location = KTCityToID::cityIdToCityName(dict.value(QStringLiteral("location")));
    model->integrities = text(dict, "integrities");
    model->completed = text(dict, "completed");
    model->fillPhotosAndInterests(dict);
    return model;
}

std::shared_ptr<KTMyInforModel> KTMyInforModel::detailWithOhterUserInfoDictionary(const QJsonObject& dict)
{
    auto model = std::make_shared<KTMyInforModel>();
    model->readSharedFields(dict);
    model->uuid = text(dict, "uuid");
    model->imcloudid = text(dict, "imcloudid");
    model->age = text(dict, "age");
    model->constellation = text(dict, "constellation");
    // Needs readSharedFields to have run, since region is filled there.
    model->location = model->region;  // the reply's own "location" is not this user's place
    model->hometown = text(dict, "hometown");
    model->follow_status = text(dict, "follow_status");
    model->defriend_status = text(dict, "defriend_status");
    model->chat_status = text(dict, "chat_status");
    model->postinfoDictionary = dictionary(dict, "postinfo");
    model->punishDictionary = dictionary(dict, "punish");
    model->positionDictionary = dictionary(dict, "position");
    model->fillPhotosAndInterests(dict);
    return model;
}

void KTMyInforModel::setAvatars(const QStringList& avatars)
{
    m_avatars = avatars;
    m_avatar = m_avatars.isEmpty() ? QString(QLatin1String("")) : m_avatars.first();
}

QString KTMyInforModel::distance() const
{
    if (!positionDictionary) {
        return QLatin1String("");
    }
    return kit::describe(positionDictionary->value(QStringLiteral("distance")));
}

QString KTMyInforModel::addtime() const
{
    if (!positionDictionary) {
        return QLatin1String("");
    }
    const QJsonValue stamp = positionDictionary->value(QStringLiteral("addtime"));
    const QDateTime when = QDateTime::fromSecsSinceEpoch(kit::integerValue(stamp));
    // A stamp on the first day of 1970, local time, counts as unset; otherwise timeAction would
    // show it as "01-01".
    if (when.isValid() && when.date() == QDate(1970, 1, 1)) {
        return QLatin1String("");  // no last-seen time recorded
    }
    return timeAction(stamp);
}

QString KTMyInforModel::total() const
{
    if (!postinfoDictionary) {
        return QStringLiteral("0");
    }
    return kit::describe(postinfoDictionary->value(QStringLiteral("total")));
}

// No post info, a missing list and an empty list all give nullopt, so a returned array has at
// least one element.
std::optional<QJsonArray> KTMyInforModel::imglist() const
{
    if (!postinfoDictionary) {
        return std::nullopt;
    }
    const QJsonArray list = postinfoDictionary->value(QStringLiteral("imglist")).toArray();
    if (list.isEmpty()) {
        return std::nullopt;
    }
    return list;
}

QString KTMyInforModel::timeAction(const QJsonValue& stamp)
{
    const qint64 then = kit::integerValue(stamp);
    const auto now = static_cast<qint64>(kit::Clock::now());
    qint64 seconds = 0;
    // The stamp comes from the reply and may be extreme. On overflow the difference is pinned to
    // the end it ran past: a hugely negative stamp counts as very old, a huge positive one as
    // ahead of the clock.
    if (__builtin_sub_overflow(now, then, &seconds)) {
        seconds = then < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    if (seconds < 60) {
        return QStringLiteral("刚刚");  // also a stamp ahead of the clock
    }
    // Whole days are rounded down: 90000 seconds is 1 day, and 345600 seconds is the first value
    // shown as a date.
    const qint64 days = seconds / 86400;
    if (days >= 4) {
        return QDateTime::fromSecsSinceEpoch(then).toString(QStringLiteral("MM-dd"));
    }
    if (days >= 1) {
        return QStringLiteral("%1天前").arg(days);
    }
    if (seconds >= 3600) {
        return QStringLiteral("%1小时前").arg(seconds / 3600);
    }
    return QStringLiteral("%1分钟前").arg(seconds / 60);
}

QString KTMyInforModel::calculateConstellationWithMonth(qint64 month, qint64 day)
{
    if (month < 1 || month > 12 || day < 1 || day > 31 || (month == 2 && day > 29) ||
        ((month == 4 || month == 6 || month == 9 || month == 11) && day > 30)) {
        return QLatin1String("");
    }
    static const QString cutOvers = QStringLiteral("102123444543");
    static const QString names = QStringLiteral("魔羯水瓶双鱼白羊金牛双子巨蟹狮子处女天秤天蝎射手魔羯");
    // Each digit plus 19 is the day on which the month's second sign begins: January's 1 gives 20,
    // October's 5 gives 24.
    const int cutOver = cutOvers.at(month - 1).digitValue() + 19;
    // Names are two characters wide, and the first is repeated at the end for late December. 20
    // May is before 21, so the index is 10 - 2 = 8, 金牛; 22 December gives 24, the closing 魔羯.
    const qsizetype index = 2 * month - (day < cutOver ? 2 : 0);
    return names.mid(index, 2) + QStringLiteral("座");
}

QColor KTMyInforModel::percentLabelTextColorWithIntegrities(const QString& integrities)
{
    const int percent = kit::intValue(integrities);
    // The bands are tested from the top, so each needs only its lower bound: 79 falls through to
    // the 60 band, and 0 or less to the last return.
    if (percent >= 100) {
        return KTStyle::kCompletenessFull;
    }
    if (percent >= 80) {
        return KTStyle::kCompletenessFrom80;
    }
    if (percent >= 60) {
        return KTStyle::kCompletenessFrom60;
    }
    if (percent >= 40) {
        return KTStyle::kCompletenessFrom40;
    }
    if (percent >= 1) {
        return KTStyle::kCompletenessStarted;
    }
    return KTStyle::kCompletenessEmpty;
}

QString KTMyInforModel::calculatePercentWithIntegrities(const QString& integrities)
{
    return QStringLiteral("完整度%1%").arg(integrities);
}

QString KTMyInforModel::nameLine() const
{
    const bool missing =
        nickname.isEmpty() || nickname == QLatin1String("(null)") || nickname == QLatin1String("<null>");
    const QString name = missing ? QStringLiteral("Olvano用户") : nickname;
    // "yyyy-MM-dd": month at 5, day from 8; too short a text holds neither.
    if (birthday.size() < 8 || birthday == QLatin1String("(null)") || birthday == QLatin1String("<null>"))
        return name;
    const QString constellation =
        calculateConstellationWithMonth(kit::intValue(birthday.mid(5, 2)), kit::intValue(birthday.mid(8)));
    // Both values go in with one arg call, so a nickname that itself contains "%2" is not filled
    // in with the star sign.
    return QStringLiteral("%1 %2").arg(name, constellation);
}
