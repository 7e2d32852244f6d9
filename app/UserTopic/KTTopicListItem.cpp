/*
 * Turns one topic's JSON into display texts: the factory reads each key as text and passes it
 * through the setters, which shorten the counts, make the time relative and map the state to a
 * badge word.
 */
#include "UserTopic/KTTopicListItem.h"

#include "Post/KTMessageTableItem.h"
#include "kit/core/Value.h"

#include <QJsonObject>

std::shared_ptr<KTTopicListItem> KTTopicListItem::detailModelWithDict(const QJsonValue& dict)
{
    auto item = std::make_shared<KTTopicListItem>();
    // A value that isn't an object becomes an empty object here, so a record is still built, with
    // every key missing.
    const QJsonObject d = dict.toObject();
    auto text = [&d](const char* key) { return kit::describe(d.value(QLatin1String(key))); };
    item->setImgtopic(text("imgtopic"));
    item->setName(text("name"));
    item->setPostnum(text("postnum"));
    item->setLooknum(text("looknum"));
    item->setAddtime(text("addtime"));
    item->setTopic_id(text("topic_id"));
    item->setState(text("state"));
    item->setShow_template(text("show_template"));
    return item;
}

QString KTTopicListItem::countText(const QString& label, const QString& count)
{
    // Integer division drops the rest: 25999 gives 2 and reads "2万＋", while 9999 gives 0 and keeps
    // its own digits.
    const qint64 tenThousands = kit::integerValue(count) / 10000;
    if (tenThousands >= 1)
        return label + QLatin1Char(' ') + QString::number(tenThousands) + QStringLiteral("万＋");
    return label + QLatin1Char(' ') + count;
}

void KTTopicListItem::setPostnum(const QString& count)
{
    m_postnum = countText(QStringLiteral("热贴"), count);
}

void KTTopicListItem::setLooknum(const QString& count)
{
    m_looknum = countText(QStringLiteral("人气"), count);
}

void KTTopicListItem::setAddtime(const QString& unixTimeText)
{
    // The post times' rule: a time ahead of the clock, however far, reads "刚刚".
    m_addtime = KTMessageTableItem::relativeTime(unixTimeText);
}

void KTTopicListItem::setState(const QString& v)
{
    // The match is exact and case-sensitive, so "HOT" as input gives the empty text.
    if (v == u"hot")
        m_state = QStringLiteral("HOT");
    else if (v == u"new")
        m_state = QStringLiteral("NEW");
    else
        m_state = QString(QLatin1String(""));
}
