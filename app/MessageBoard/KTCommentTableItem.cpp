/*
 * Turns one comment dictionary from the server into an item and derives the text a row shows. Most
 * fields are copied as text, while the time and the like count are converted in their setters,
 * which therefore expect the raw server text.
 */
#include "MessageBoard/KTCommentTableItem.h"

#include "Common/KTServerValues.h"
#include "Post/KTMessageTableItem.h"
#include "kit/core/Value.h"

#include <QJsonObject>

std::shared_ptr<KTCommentTableItem> KTCommentTableItem::detailModelWithDict(const QJsonValue& dict)
{
    // A value that is not an object gives an empty one, so every key below reads as missing.
    const QJsonObject d = dict.toObject();
    const auto value = [&d](const char* key) { return d.value(QLatin1String(key)); };
    const auto text = [&](const char* key) { return kit::describe(value(key)); };
    // "As received": absent when missing or null, otherwise the value's own text.
    const auto received = [&](const char* key) {
        return kit::isAbsent(value(key)) ? QString() : kit::describe(value(key));
    };
    auto item = std::make_shared<KTCommentTableItem>();
    item->setNickName(received("nickname"));
    item->setAvatorUrl(received("avatar"));
    item->setContent(received("content"));
    item->setAddTime(text("addtime"));
    // A count beyond 64 bits saturates rather than showing as "1e+20".
    item->setLikeCount(KTServerValues::countText(value("likecount")));
    item->setIsLike(text("islike"));
    item->setUserID(text("userid"));
    item->setCommentID(text("id"));
    item->setUserSex(text("sex"));
    item->setUserlocation(text("region"));
    item->setToNickname(text("tonickname"));
    item->setToUserID(text("touserid"));
    item->setToRegion(text("toregion"));
    item->setToSex(text("tosex"));
    item->setToAvatar(text("toavatar"));
    return item;
}

void KTCommentTableItem::setAddTime(const QString& unixTimeText)
{
    m_addTime = KTMessageTableItem::absoluteTime(unixTimeText);
}

void KTCommentTableItem::setLikeCount(const QString& count)
{
    m_likeCount = KTMessageTableItem::foldedCount(count);
    // Parsed from the raw text, not from the folded m_likeCount, so folding does not affect the
    // number.
    m_likeCountValue = kit::integerValue(count);
}

bool KTCommentTableItem::isReply() const
{
    return m_toNickname != QLatin1String("") && m_toUserID != QLatin1String("");
}

QString KTCommentTableItem::shownText() const
{
    // Both values go into one arg() call, so a "%2" inside a nickname stays literal. "Anna" and
    // "hi" give "回复Anna:hi".
    return isReply() ? QStringLiteral("回复%1:%2").arg(m_toNickname, content()) : content();
}
