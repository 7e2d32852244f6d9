// The official messages' reply: any JSON object's "msglist" becomes one record per
// dictionary, whose shown date is a short text whatever the stamp, and whose link kind is
// read from any value.
#include "FuzzSupport.h"

#include "PrivateChat/SubClass/KTOfficialMessageModel.h"
#include "kit/core/Clock.h"
#include "kit/core/Value.h"

#include <QJsonArray>
#include <QJsonObject>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The year a date is shown against comes from the clock: a fixed one keeps a finding repeatable.
    static kit::VirtualClock clock(1'700'000'000.0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonObject reply = kit::parseJson(kt::fuzz::bytes(data, size)).toObject();
    for (const QJsonValue& element : reply.value(QStringLiteral("msglist")).toArray()) {
        if (!element.isObject())
            continue;
        const auto record = KTOfficialMessageModel::detailModelWithDict(element.toObject());
        KT_FUZZ_CHECK(record != nullptr);
        KT_FUZZ_CHECK(record->addTime().size() <= 10);
        KT_FUZZ_CHECK(record->imgUrlEmpty() == record->imgUrl().isEmpty());
        KT_FUZZ_CHECK(record->contentEmpty() == record->messageContent().isEmpty());
    }
    return 0;
}
