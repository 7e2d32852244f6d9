/*
 * Reads the place tables from an embedded JSON file and answers lookups between city ids, cities
 * and provinces. The first call of any public method loads all tables into one static object;
 * later calls, and the references the getters return, use that same object. The id-to-name table
 * is not in the file but is derived from the name-to-id table.
 */
#include "Common/KTCityToID.h"

#include "kit/core/Value.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Stays outside the unnamed namespace below because Q_INIT_RESOURCE cannot be used inside a
// namespace.
static void initPlaceResources()
{
    Q_INIT_RESOURCE(places);
}

namespace {

struct PlaceTables {
    QStringList provinces;
    QHash<QString, QStringList> provinceCities;
    QHash<QString, QString> cityProvince;
    QHash<QString, QString> cityIds;
    QHash<QString, QString> idCities;  // the reverse of cityIds, for id -> name
};

QHash<QString, QString> textMap(const QJsonObject& object)
{
    QHash<QString, QString> map;
    for (auto it = object.begin(); it != object.end(); ++it) {
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

PlaceTables load()
{
    initPlaceResources();
    PlaceTables tables;
    QFile file(QStringLiteral(":/data/places.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        // The empty result is kept for the whole run, as tables() loads only once: every id then
        // reads as " " and every name as "10000".
        return tables;
    }
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    for (const QJsonValue& name : root.value(QStringLiteral("privinceArray")).toArray()) {
        tables.provinces.append(name.toString());
    }
    const QJsonObject cities = root.value(QStringLiteral("provinceMapCity")).toObject();
    for (auto it = cities.begin(); it != cities.end(); ++it) {
        QStringList list;
        for (const QJsonValue& name : it.value().toArray()) {
            list.append(name.toString());
        }
        tables.provinceCities.insert(it.key(), list);
    }
    tables.cityProvince = textMap(root.value(QStringLiteral("cityMapProvince")).toObject());
    tables.cityIds = textMap(root.value(QStringLiteral("cityDict")).toObject());
    for (auto it = tables.cityIds.cbegin(); it != tables.cityIds.cend(); ++it) {
        // Ids have to be unique in the file: if two cities shared one, the later insert would
        // replace the earlier, and hash order decides which that is.
        tables.idCities.insert(it.value(), it.key());
    }
    return tables;
}

const PlaceTables& tables()
{
    static const PlaceTables shared = load();
    return shared;
}

}  // namespace

const QStringList& KTCityToID::privinceArray()
{
    return tables().provinces;
}

const QHash<QString, QStringList>& KTCityToID::provinceMapCity()
{
    return tables().provinceCities;
}

const QHash<QString, QString>& KTCityToID::cityMapProvince()
{
    return tables().cityProvince;
}

const QHash<QString, QString>& KTCityToID::cityDict()
{
    return tables().cityIds;
}

QString KTCityToID::cityIdToCityName(const QJsonValue& cityId)
{
    // The id is turned into text first because the table's keys are text.
    const auto found = tables().idCities.constFind(kit::describe(cityId));
    if (found == tables().idCities.cend()) {
        return QStringLiteral(" ");
    }
    // Province X and city Y give "X   Y"; a city without a province entry gives the three spaces
    // and then its name.
    return tables().cityProvince.value(*found) + QStringLiteral("   ") + *found;
}

QString KTCityToID::cityNameToCityId(const QJsonValue& cityName)
{
    return tables().cityIds.value(kit::describe(cityName), QStringLiteral("10000"));
}
