#pragma once

#include <QHash>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// The profile's place tables and the conversions between a city's id and its names.
// The profile stores home town and current place as a city id in decimal text; the
// editors offer provinces, then a province's cities. The tables are constant data
// (resources/places/places.json), read once.
class KTCityToID {
public:
    // The 34 province-level names in display order.
    static const QStringList& privinceArray();
    // Province name -> its city names in display order.
    static const QHash<QString, QStringList>& provinceMapCity();
    // City name -> province name (the listed cities and seven names no list offers).
    static const QHash<QString, QString>& cityMapProvince();
    // City name -> id as decimal text.
    static const QHash<QString, QString>& cityDict();

    // "province   city" for a known id (text or number), else " " (no place set).
    static QString cityIdToCityName(const QJsonValue& cityId);
    // The id of a bare city name as the lists hold it, else "10000" (no id of the table).
    static QString cityNameToCityId(const QJsonValue& cityName);
};
