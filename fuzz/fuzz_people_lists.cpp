// The people lists' replies (following, system accounts, fans, nearby, block list): any
// JSON object becomes records, one per dictionary of its list at most, with the fields a
// row shows kept as texts no longer than a field may be and times read as short texts.
#include "FuzzSupport.h"

#include "PrivateChat/ParserData/KTContactsDataParser.h"
#include "PrivateChat/ParserData/KTDefriendListParser.h"
#include "PrivateChat/ParserData/KTFansListDataParser.h"
#include "PrivateChat/ParserData/KTNearbyDataParser.h"
#include "PrivateChat/SubClass/KTNearbyModel.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

qsizetype dictionaries(const QJsonValue& list)
{
    qsizetype n = 0;
    for (const QJsonValue& v : list.toArray())
        n += v.isObject() ? 1 : 0;
    return n;
}

void check(const QList<KTBaseModelPtr>& records, const QJsonValue& list)
{
    KT_FUZZ_CHECK(records.size() <= dictionaries(list));
    for (const KTBaseModelPtr& record : records) {
        KT_FUZZ_CHECK(record != nullptr);
        if (const auto* near = dynamic_cast<const KTNearbyModel*>(record.get())) {
            KT_FUZZ_CHECK(near->addtime().size() <= 16);
            KT_FUZZ_CHECK(near->nickName().size() <= kit::kMaxTextFieldLength);
            KT_FUZZ_CHECK(near->distance().size() <= kit::kMaxTextFieldLength);
        }
    }
}

}  // namespace

KT_FUZZ_FIXED_CLOCK()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonObject reply = kit::parseJson(kt::fuzz::bytes(data, size)).toObject();
    const QJsonValue people = reply.value(QStringLiteral("userlist"));
    check(KTContactsDataParser().dataParserFormDic(reply), people);
    check(KTContactsDataParser().dataSystemForDic(reply), reply.value(QStringLiteral("systemlist")));
    check(KTFansListDataParser().dataParserFormDic(reply), people);
    check(KTNearbyDataParser().dataParserFormDic(reply), people);
    check(KTDefriendListParser().dataParserFormDic(reply), people);
    // A stamp of any kind reads as a short relative text.
    KT_FUZZ_CHECK(KTNearbyModel::timeAction(reply.value(QStringLiteral("addtime"))).size() <= 16);
    return 0;
}
