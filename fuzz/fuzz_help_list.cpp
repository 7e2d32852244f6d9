// The help list's answer: a success's "objlist" becomes one closed record per dictionary,
// in order, each field a text no longer than a description for a label may be.
#include "FuzzSupport.h"

#include "Common/KTReply.h"
#include "UserCenter/KTUserCenterHelpModel.h"

#include <QJsonArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonValue reply = kit::parseReply(kt::fuzz::bytes(data, size));
    const KTReply answer = KTReply::status(reply);
    const QJsonValue objlist = answer.payload();
    qsizetype dictionaries = 0;
    for (const QJsonValue& item : objlist.toArray())
        dictionaries += item.isObject() ? 1 : 0;
    const auto items = KTUserCenterHelpModel::listWithObjlist(objlist);
    KT_FUZZ_CHECK(items.size() == dictionaries);
    for (const auto& item : items) {
        KT_FUZZ_CHECK(item && !item->isOpenUp);
        for (const QString* text : {&item->ID, &item->title, &item->content, &item->url}) {
            KT_FUZZ_CHECK(kt::fuzz::isBoundedDescription(*text));
            KT_FUZZ_CHECK(*text != QStringLiteral("(null)") && *text != QStringLiteral("<null>"));
        }
        KT_FUZZ_CHECK(item->hasLink() == !item->url.isEmpty());
    }
    // The notice of a refusal is bounded whatever the message holds.
    if (answer.isDictionary() && !answer.isSuccess())
        KT_FUZZ_CHECK(kt::fuzz::isBoundedDescription(answer.message()));
    return 0;
}
