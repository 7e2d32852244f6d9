/*
 * Builds a notice record from one reply object and works out the date to show for it. Each key is
 * first read as text, the type numbers are parsed from that text, and the stamp is kept twice: raw
 * through setRecordTimeStamp and as a display date through setAddTime.
 */
#include "PrivateChat/SubClass/KTOfficialMessageModel.h"

#include "kit/core/Dates.h"
#include "kit/core/Value.h"

#include <QTimeZone>
#include <algorithm>

std::shared_ptr<KTOfficialMessageModel> KTOfficialMessageModel::detailModelWithDict(const QJsonObject& dict)
{
    auto text = [&dict](const char* key) { return kit::describe(dict.value(QLatin1String(key))); };
    auto record = std::make_shared<KTOfficialMessageModel>();
    record->setTitle(text("title"));
    record->setAddTime(text("addtime"));
    record->setRecordTimeStamp(text("addtime"));
    record->setImgUrl(text("img"));
    record->setMessageContent(text("msg"));
    record->setMessageType(text("msg_type"));
    record->setDirectInfo(text("redirect_to"));
    record->setDirectType(kit::integerValue(text("redirect_type")));
    record->setSystemType(kit::integerValue(text("system_type")));
    // Both flags test the converted text, not whether the key is present in the reply.
    record->setImgUrlEmpty(text("img").isEmpty());
    record->setContentEmpty(text("msg").isEmpty());
    return record;
}

void KTOfficialMessageModel::setAddTime(const QString& timeStamp)
{
    // A stamp no calendar date holds is kept within the years 1 to 9999.
    const qint64 seconds =
        std::clamp<qint64>(kit::integerValue(timeStamp) / 1000, -62'135'596'800, 253'402'300'799);
    // The division has dropped the milliseconds: 1700000000000 gives 1700000000 seconds, 14
    // November 2023 in UTC.
    const QDateTime time = kit::Dates::fromUnix(double(seconds));
    // The year starts in Beijing time, whatever the phone's zone; the date shows in the phone's.
    const int year = kit::Dates::components(kit::Dates::now()).year;
    const QDateTime yearStart(QDate(year, 1, 1), QTime(0, 0, 1),
                              QTimeZone(QByteArrayLiteral("Asia/Shanghai")));
    // With that stamp a phone on UTC shows "11-14" during 2023 and "2023-11-14" from 2024 on. An
    // invalid date on either side takes the short pattern.
    const bool earlierYear = yearStart.isValid() && time.isValid() && yearStart > time;
    m_addTime =
        kit::Dates::format(time, earlierYear ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("MM-dd"));
}
