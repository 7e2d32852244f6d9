// The app recommendations' records: each element of a list answer's "objlist" becomes an
// app of four texts, and its "banner" list the carousel's images and links, from any JSON
// value. Texts stay texts of a bounded length that never end in half a surrogate pair, and
// every banner element counts, so a tap's index is the carousel's.
#include "FuzzSupport.h"

#include "UserCenter/KTAPPRecomend/KTRecommendModel.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

bool isBoundedText(const QString& text)
{
    return text.size() <= 4096 && (text.isEmpty() || !text.back().isHighSurrogate());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonValue value = kit::parseJson(kt::fuzz::bytes(data, size));
    QJsonArray elements = value[QStringLiteral("objlist")].toArray();
    elements.append(value);
    for (const QJsonValue& element : elements) {
        const auto app = KTRecommendModel::detailWithDictionary(element);
        KT_FUZZ_CHECK(app != nullptr);
        for (const QString* text : {&app->avaterURL, &app->appName, &app->appIntroduce, &app->downurl})
            KT_FUZZ_CHECK(isBoundedText(*text));
    }
    const QList<KTRecommendBanner> banners = KTRecommendBanner::listOf(value);
    const QJsonValue list = value[QStringLiteral("banner")];
    KT_FUZZ_CHECK(banners.size() == (list.isArray() ? list.toArray().size() : 0));
    for (const KTRecommendBanner& banner : banners)
        KT_FUZZ_CHECK(isBoundedText(banner.img) && isBoundedText(banner.link));
    return 0;
}
