/*
 * Turns one post's JSON into text ready for display. detailModelWithDict() creates the item, has
 * readPostKeys() fill the common keys through the setters, then adds the remaining fields from the
 * same object. The count setters keep a number beside the folded text, because folding loses
 * digits that a later like or favourite has to add to. Equality and hash both rest on the post id
 * and the worded time.
 */
#include "KTMessageTableItem.h"

#include "Common/KTServerValues.h"
#include "kit/core/Clock.h"
#include "kit/core/Dates.h"
#include "kit/core/Strings.h"
#include "kit/core/Value.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {

// Keeps time arithmetic on absurd server values away from 64-bit overflow.
constexpr qint64 kTimeLimit = qint64(1) << 53;

qint64 leadingSeconds(const QString& text)
{
    // Within 2^53 either way the difference from the current time stays far inside 64 bits, and
    // the later conversion to double is exact.
    return std::clamp(kit::integerValue(text), -kTimeLimit, kTimeLimit);
}

// "As it comes": absent when missing or null, otherwise the value's own text.
QString asItComes(const QJsonValue& value)
{
    return kit::isAbsent(value) ? QString() : kit::describe(value);
}

// Missing or null read as the empty text.
QString textOrBlank(const QJsonValue& value)
{
    return kit::isAbsent(value) ? QStringLiteral("") : kit::describe(value);
}

}  // namespace

QString KTMessageTableItem::relativeTime(const QString& unixTimeText)
{
    const qint64 t = leadingSeconds(unixTimeText);
    const qint64 now = qint64(std::trunc(kit::Clock::now()));
    const qint64 age = now - t;
    // A post stamped ahead of this phone's clock was written just now.
    if (age < 0)
        return QStringLiteral("刚刚");
    // The age is zero or more here, and integer division drops the remainder: 7 days and 23 hours
    // still reads "7天前", while 8 full days switch to the date. Units are tried from the largest
    // down, so 7300 seconds gives 0 days, then 2 hours.
    const qint64 days = age / 86400;
    if (days >= 8)
        return kit::Dates::format(double(t), QStringLiteral("MM-dd"));
    if (days >= 1)
        return kit::Strings::format("%lli天前", static_cast<long long>(days));
    const qint64 hours = age / 3600;
    if (hours != 0)
        return kit::Strings::format("%lli小时前", static_cast<long long>(hours));
    const qint64 minutes = age / 60;
    if (minutes > 0)
        return kit::Strings::format("%lli分钟前", static_cast<long long>(minutes));
    return QStringLiteral("刚刚");
}

QString KTMessageTableItem::absoluteTime(const QString& unixTimeText)
{
    return kit::Dates::format(double(leadingSeconds(unixTimeText)), QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString KTMessageTableItem::foldedCount(const QString& count)
{
    // "12345" gives 1 and shows as "1万＋"; "9999" gives 0 and comes back as the text it was. A
    // negative count also comes back unchanged.
    const qint64 tenThousands = kit::integerValue(count) / 10000;
    if (tenThousands > 0)
        return kit::Strings::format("%lld万＋", static_cast<long long>(tenThousands));
    return count;
}

void KTMessageTableItem::setAddTime(const QString& unixTimeText)
{
    m_addTime = relativeTime(unixTimeText);
}

void KTMessageTableItem::setCommentAddTime(const QString& unixTimeText)
{
    m_commentAddTime = absoluteTime(unixTimeText);
}

void KTMessageTableItem::setCommentCount(const QString& count)
{
    m_commentCount = foldedCount(count);
    m_commentCountValue = kit::integerValue(count);
}

void KTMessageTableItem::setLikeCount(const QString& count)
{
    m_likeCount = foldedCount(count);
    m_likeCountValue = kit::integerValue(count);
}

void KTMessageTableItem::setCollectcount(const QString& count)
{
    m_collectcount = foldedCount(count);
    m_collectcountValue = kit::integerValue(count);
}

void KTMessageTableItem::readPostKeys(const QJsonObject& d)
{
    // Unlike asItComes(), this has no test for absence: a missing key is stored as its described
    // text, "(null)", not as a null QString.
    const auto text = [&d](const char* key) { return kit::describe(d.value(QLatin1String(key))); };
    setAvatorUrl(asItComes(d.value(QLatin1String("avatar"))));
    setNickName(asItComes(d.value(QLatin1String("nickname"))));
    setContent(text("content"));
    setAddTime(text("addtime"));
    // A count beyond 64 bits saturates rather than showing as "1e+20" over a count of 1.
    setCommentCount(KTServerValues::countText(d.value(QLatin1String("commentcount"))));
    setLikeCount(KTServerValues::countText(d.value(QLatin1String("likecount"))));
    setCollectcount(KTServerValues::countText(d.value(QLatin1String("collectcount"))));
    setUrl(text("url"));
    setIsLike(text("islike"));
    setIsCollect(text("iscollect"));
    setUserID(text("userid"));
    setPostID(text("id"));
    setTopicID(text("topic_id"));
    const QJsonValue attachment = d.value(QLatin1String("attachment"));
    // Another kind of value leaves the optional unset, so attachmentCount() is 0; an empty array
    // is stored and counts 0 too.
    if (attachment.isArray())
        setAttachment(attachment.toArray());
    setExtend(text("extend"));
    setShowTemplateURL(text("show_template"));
    // Without a topic a post is an ordinary one: "(null)" would pass the two-character test
    // that shows a topic line.
    setComefrom(textOrBlank(d.value(QLatin1String("comefrom"))));
    setIsShowTotalText(false);
}

std::shared_ptr<KTMessageTableItem> KTMessageTableItem::detailModelWithDict(const QJsonValue& dict)
{
    // A value that is not an object becomes an empty one, so the caller still gets an item, built
    // from missing keys.
    const QJsonObject d = dict.toObject();
    const auto text = [&d](const char* key) { return kit::describe(d.value(QLatin1String(key))); };
    auto item = std::make_shared<KTMessageTableItem>();
    item->readPostKeys(d);
    item->setIsTop(text("istop") == QLatin1String("99"));
    item->setSex(text("sex"));
    item->setAge(text("age"));
    item->setAttentionStatus(text("isattention"));
    // Read from the dictionary again, because setAddTime() kept the relative wording and not the
    // seconds.
    item->setCommentAddTime(text("addtime"));
    // Likewise "(null)" would make a promotion row.
    item->setIosAdvertURL(textOrBlank(d.value(QLatin1String("ios_url"))));
    item->setFollowStatus(text("isattention"));
    return item;
}

bool KTMessageTableItem::isEqual(const KTMessageTableItem* other) const
{
    if (other == this)
        return true;
    if (!other || typeid(*other) != typeid(*this))
        return false;
    // The time compared is the worded one, so two records of one post differ if one was built at
    // "5分钟前" and the other at "6分钟前".
    return m_postID == other->m_postID && m_addTime == other->m_addTime;
}

size_t KTMessageTableItem::hash() const
{
    // Uses the same two fields as isEqual(), so equal items hash alike; setting the id or the time
    // changes the hash.
    return qHash(m_postID) ^ qHash(m_addTime);
}
