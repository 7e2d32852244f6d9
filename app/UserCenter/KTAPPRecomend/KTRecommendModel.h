#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <memory>

// One recommended app of the API server's app list.
class KTRecommendModel {
public:
    // Reads one element of the reply's "objlist": texts are taken as they come, anything
    // else (a missing key, a number, null) leaves the property empty.
    static std::shared_ptr<KTRecommendModel> detailWithDictionary(const QJsonValue& element);

    QString avaterURL;     // "icon"
    QString appName;       // "name"
    QString appIntroduce;  // "info"
    QString downurl;       // "downurl"
};
using KTRecommendModelPtr = std::shared_ptr<KTRecommendModel>;

// One banner of the app list's first page.
struct KTRecommendBanner {
    QString img;
    QString link;

    // The reply's "banner" list in order; a banner that is not a dictionary reads as two
    // empty texts, so the indices of the others stay the carousel's.
    static QList<KTRecommendBanner> listOf(const QJsonValue& reply);
};
