/*
 * Turns the app list's JSON reply into plain values, with textOf reading and bounding each text.
 * Input of the wrong type raises no error: it ends as an empty text or an empty list.
 */
#include "UserCenter/KTAPPRecomend/KTRecommendModel.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Texts from the server are cut: a name or an address longer than this is no app's.
constexpr qsizetype kMaxText = 4096;

QString textOf(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return QString();
    QString text = value.toString();
    if (text.size() > kMaxText) {
        qsizetype cut = kMaxText;
        // The cut must not leave half a surrogate pair at the end: a text of 5000 units is cut to
        // 4096, or to 4095 when unit 4095 is the first half of a pair.
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        text.truncate(cut);
    }
    return text;
}

}  // namespace

// An element that is not an object still gives a model, with four empty texts, and not a null
// pointer.
std::shared_ptr<KTRecommendModel> KTRecommendModel::detailWithDictionary(const QJsonValue& element)
{
    auto model = std::make_shared<KTRecommendModel>();
    const QJsonObject object = element.toObject();
    model->avaterURL = textOf(object, "icon");
    model->appName = textOf(object, "name");
    model->appIntroduce = textOf(object, "info");
    model->downurl = textOf(object, "downurl");
    return model;
}

QList<KTRecommendBanner> KTRecommendBanner::listOf(const QJsonValue& reply)
{
    QList<KTRecommendBanner> banners;
    const QJsonValue list = reply.toObject().value(QStringLiteral("banner"));
    if (!list.isArray())
        return banners;
    for (const QJsonValue& element : list.toArray()) {
        const QJsonObject banner = element.toObject();
        banners.append({textOf(banner, "img"), textOf(banner, "link")});
    }
    return banners;
}
