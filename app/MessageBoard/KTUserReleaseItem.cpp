#include "MessageBoard/KTUserReleaseItem.h"

#include "kit/core/Dates.h"
#include "kit/core/Value.h"

#include <QJsonObject>
#include <algorithm>

std::shared_ptr<KTUserReleaseItem> KTUserReleaseItem::detailModelWithDict(const QJsonValue& dict)
{
    const QJsonObject d = dict.toObject();
    auto item = std::make_shared<KTUserReleaseItem>();
    item->readPostKeys(d);
    item->setReleaseDate(kit::describe(d.value(QLatin1String("addtime"))));
    item->setIsTop(false);
    return item;
}

void KTUserReleaseItem::setReleaseDate(const QString& unixTimeText)
{
    // A time no date can hold reads as the epoch, so the text keeps the five characters
    // whose first two the cell sets large.
    constexpr qint64 limit = qint64(1) << 53;
    const qint64 seconds = std::clamp(kit::integerValue(unixTimeText), -limit, limit);
    QString monthDay = kit::Dates::format(double(seconds), QStringLiteral("MM-dd"));
    if (monthDay.size() != 5)
        monthDay = kit::Dates::format(0.0, QStringLiteral("MM-dd"));
    m_releaseDate = monthDay.mid(3, 2) + monthDay.left(2) + QStringLiteral("月");
}
