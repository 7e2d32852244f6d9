// A page of the board's lists: the reply, its posts as records, the pinned post, and the
// first page as it is kept in the user defaults (what is written must read back).
#include "FuzzSupport.h"

#include "Common/KTReply.h"
#include "Post/KTMessageTableItem.h"

#include <QJsonArray>
#include <QJsonObject>

KT_FUZZ_FIXED_CLOCK()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const KTReply answer = KTReply::status(kit::parseReply(kt::fuzz::bytes(data, size)));
    if (!answer.isSuccess())
        return 0;
    const std::optional<QJsonArray> posts = answer.list();
    if (!posts)
        return 0;
    const QJsonValue payload = answer.payload();
    int records = 0;
    for (const QJsonValue& post : *posts) {
        if (!post.isObject())
            continue;  // no record: the list skips it
        KT_FUZZ_CHECK(KTMessageTableItem::detailModelWithDict(post) != nullptr);
        ++records;
    }
    KT_FUZZ_CHECK(records <= posts->size());
    const QJsonValue pinned = payload[QStringLiteral("superdata")];
    if (pinned.isObject())
        KT_FUZZ_CHECK(KTMessageTableItem::detailModelWithDict(pinned) != nullptr);

    // The first page's "objlist" is stored as it came: its JSON must read back the same.
    KT_FUZZ_CHECK(kit::isJsonSerializable(payload));
    const QByteArray stored = kit::toJson(payload);
    KT_FUZZ_CHECK(kit::parseJson(stored) == payload);
    return 0;
}
