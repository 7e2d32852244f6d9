// One post of a board page: any JSON value becomes a record, and the values a cell takes
// from it (counts, photo sizes, times) stay finite and in range.
#include "FuzzSupport.h"

#include "Common/KTServerValues.h"
#include "Post/KTMessageTableItem.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

KT_FUZZ_FIXED_CLOCK()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonValue post = kit::parseJson(kt::fuzz::bytes(data, size));
    const auto item = KTMessageTableItem::detailModelWithDict(post);
    KT_FUZZ_CHECK(item != nullptr);
    // Times read as short texts, whatever the number ("刚刚", "3天前", "MM-dd").
    KT_FUZZ_CHECK(item->addTime().size() <= 16);
    KT_FUZZ_CHECK(item->commentAddTime().isEmpty() || item->commentAddTime().size() <= 32);
    if (const auto& photos = item->attachment()) {
        for (const QJsonValue& photo : *photos) {
            const QSizeF side = KTServerValues::photoSize(photo);
            KT_FUZZ_CHECK(std::isfinite(side.width()) && std::isfinite(side.height()));
            KT_FUZZ_CHECK(side.width() >= 0 && side.width() <= KTServerValues::kMaxPhotoSide);
            KT_FUZZ_CHECK(side.height() >= 0 && side.height() <= KTServerValues::kMaxPhotoSide);
        }
    }
    // A record equals itself and hashes alike (the hottest list compares records).
    KT_FUZZ_CHECK(item->isEqual(item.get()));
    (void)item->hash();
    // A count that is a number folds to a short text ("1万＋" from ten thousand on).
    for (const char* key : {"commentcount", "likecount", "collectcount"}) {
        const QJsonValue count = post[QLatin1String(key)];
        if (count.isDouble())
            KT_FUZZ_CHECK(KTMessageTableItem::foldedCount(KTServerValues::countText(count)).size() <= 24);
    }
    KT_FUZZ_CHECK(KTMessageTableItem::absoluteTime(kit::describe(post[QStringLiteral("addtime")])).size() <=
                  32);
    return 0;
}
