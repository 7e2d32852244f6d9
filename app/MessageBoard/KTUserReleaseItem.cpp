#include "MessageBoard/KTUserReleaseItem.h"

#include "Common/KTServerValues.h"
#include "kit/core/Dates.h"
#include "kit/core/Value.h"

#include <QJsonObject>
#include <algorithm>

std::shared_ptr<KTUserReleaseItem> KTUserReleaseItem::detailModelWithDict(const QJsonValue& dict)
{
    const QJsonObject d = dict.toObject();
    const auto text = [&d](const char* key) { return kit::describe(d.value(QLatin1String(key))); };
    const auto asItComes = [&d](const char* key) {
        const QJsonValue value = d.value(QLatin1String(key));
        return kit::isAbsent(value) ? QString() : kit::describe(value);
    };
    auto item = std::make_shared<KTUserReleaseItem>();
    item->setNickName(asItComes("nickname"));
    item->setAvatorUrl(asItComes("avatar"));
    item->setContent(text("content"));
    item->setReleaseDate(text("addtime"));
    item->setAddTime(text("addtime"));
    // A count beyond 64 bits saturates rather than reading as a small number.
    item->setCommentCount(KTServerValues::countText(d.value(QLatin1String("commentcount"))));
    item->setLikeCount(KTServerValues::countText(d.value(QLatin1String("likecount"))));
    item->setCollectcount(KTServerValues::countText(d.value(QLatin1String("collectcount"))));
    item->setIsLike(text("islike"));
    item->setIsCollect(text("iscollect"));
    item->setUrl(text("url"));
    item->setIsTop(false);
    item->setUserID(text("userid"));
    item->setPostID(text("id"));
    item->setTopicID(text("topic_id"));
    const QJsonValue attachment = d.value(QLatin1String("attachment"));
    if (attachment.isArray())
        item->setAttachment(attachment.toArray());
    item->setExtend(text("extend"));
    item->setShowTemplateURL(text("show_template"));
    // Without a topic the post names none: "(null)" would pass the cell's two-character test.
    const QJsonValue comefrom = d.value(QLatin1String("comefrom"));
    item->setComefrom(kit::isAbsent(comefrom) ? QStringLiteral("") : kit::describe(comefrom));
    item->setIsShowTotalText(false);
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
