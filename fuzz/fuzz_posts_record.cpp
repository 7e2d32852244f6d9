// One post of a user's posts page, or one new-comment notice: any JSON value becomes a
// record, the post's date line keeps the five characters whose first two the cell sets
// large, and the times stay short texts.
#include "FuzzSupport.h"

#include "MessageBoard/KTNewMessageItem.h"
#include "MessageBoard/KTUserReleaseItem.h"

#include <QJsonArray>
#include <QJsonObject>

KT_FUZZ_FIXED_CLOCK()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonValue value = kit::parseJson(kt::fuzz::bytes(data, size));
    // A whole answer: each of its posts or notices; anything else: the value itself.
    QJsonArray elements = value[QStringLiteral("objlist")][QStringLiteral("lists")].toArray();
    if (value[QStringLiteral("objlist")].isArray())
        elements = value[QStringLiteral("objlist")].toArray();
    if (elements.isEmpty())
        elements.append(value);
    for (const QJsonValue& element : elements) {
        const auto post = KTUserReleaseItem::detailModelWithDict(element);
        KT_FUZZ_CHECK(post != nullptr);
        KT_FUZZ_CHECK(post->releaseDate().size() == 5);
        KT_FUZZ_CHECK(post->releaseDate().endsWith(QStringLiteral("月")));
        KT_FUZZ_CHECK(post->addTime().size() <= 16);
        KT_FUZZ_CHECK(!post->isTop() && !post->isShowTotalText());
        KT_FUZZ_CHECK(post->isEqual(post.get()));
        const auto notice = KTNewMessageItem::detailModelWithDict(element);
        KT_FUZZ_CHECK(notice != nullptr);
        KT_FUZZ_CHECK(notice->addTime().size() <= 32);
    }
    return 0;
}
