// My favourites' answer: every dictionary of its list becomes a record whose fields are
// texts within their caps (or unset), whose day has the fixed form, and whose first
// picture is a bounded text.
#include "FuzzSupport.h"

#include "Common/KTReply.h"
#include "UserCenter/KTMyCollectionModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

void check(const QJsonValue& element)
{
    KTMyCollectionModel record;
    record.setDataInfo(element.toObject());
    for (const QString* text : {&record.userid, &record.invitationID, &record.nickName, &record.avatorUrl,
                                &record.content, &record.url})
        KT_FUZZ_CHECK(text->size() <= (1 << 20));
    KT_FUZZ_CHECK(kt::fuzz::isBoundedDescription(record.attachmentIndexZero));
    KT_FUZZ_CHECK(!record.attachmentIndexZero.contains(QStringLiteral("(null)")) &&
                  !record.attachmentIndexZero.contains(QStringLiteral("<null>")));
    static const QRegularExpression day(QStringLiteral("^\\d{4,5}-\\d{2}-\\d{2}$"));
    KT_FUZZ_CHECK(day.match(record.addTime).hasMatch());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonValue reply = kit::parseReply(kt::fuzz::bytes(data, size));
    for (const QJsonValue& element : KTReply::status(reply).list().value_or(QJsonArray()))
        if (element.isObject())
            check(element);
    // Any dictionary of the answer read as a record, the answer itself included.
    if (reply.isObject())
        check(reply);
    return 0;
}
