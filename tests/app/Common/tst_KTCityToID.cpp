/*
 * Checks the tables that tie provinces, cities and id strings together, and the two lookups over
 * them. The province lists are tested one by one, then all tables are held against each other for
 * unique names, unique ids and matching keys. The id and owner tables know seven names more than
 * the lists offer. Looking up an id gives display text with the province in front, while looking
 * up a name takes the bare city name, so the two are not inverses.
 */
#include "Common/KTCityToID.h"
#include "support/TestRegistry.h"

#include <QSet>
#include <QTest>

class TestKTCityToID : public QObject {
    Q_OBJECT

private slots:
    // Each province's count, and the first and last id of its list, as the data gives them.
    void provinceLists_data()
    {
        QTest::addColumn<QString>("province");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstId");
        QTest::addColumn<QString>("lastId");
        // First and last follow list order and are not the bounds of a run: 北京市 has 16 cities on
        // 3155 to 3170, but 香港 has 17 between 3171 and 3209, with ids of 澳门 in that span.
        const struct {
            const char* province;
            int count;
            const char* first;
            const char* last;
        } rows[] = {
            {"北京市", 16, "3155", "3170"}, {"天津市", 16, "3180", "3195"}, {"广东省", 21, "119", "340"},
            {"山东省", 17, "124", "372"},   {"上海市", 17, "3100", "3116"}, {"四川省", 21, "73", "369"},
            {"湖北省", 17, "156", "2734"},  {"湖南省", 14, "158", "363"},   {"河南省", 18, "152", "1277"},
            {"河北省", 11, "148", "307"},   {"陕西省", 10, "170", "352"},   {"江苏省", 13, "160", "348"},
            {"浙江省", 11, "178", "334"},   {"福建省", 9, "133", "300"},    {"云南省", 16, "104", "336"},
            {"安徽省", 16, "126", "370"},   {"广西省", 14, "142", "361"},   {"黑龙江", 13, "38", "50"},
            {"重庆市", 38, "3117", "3154"}, {"江西省", 11, "163", "365"},   {"甘肃省", 14, "33", "359"},
            {"贵州省", 9, "146", "343"},    {"辽宁省", 14, "58", "351"},    {"山西省", 11, "176", "368"},
            {"吉林省", 9, "51", "183"},     {"新疆省", 18, "82", "792"},    {"海南省", 8, "121", "2758"},
            {"内蒙古", 12, "61", "321"},    {"宁夏省", 5, "181", "360"},    {"青海省", 8, "65", "72"},
            {"西藏省", 7, "97", "103"},     {"香港", 17, "3171", "3209"},   {"澳门", 8, "3175", "3212"},
            {"台湾", 22, "3000", "3021"},
        };
        for (const auto& row : rows) {
            QTest::newRow(row.province) << QString::fromUtf8(row.province) << row.count
                                        << QString::fromLatin1(row.first) << QString::fromLatin1(row.last);
        }
    }
    void provinceLists()
    {
        QFETCH(QString, province);
        QFETCH(int, count);
        QFETCH(QString, firstId);
        QFETCH(QString, lastId);
        const QStringList cities = KTCityToID::provinceMapCity().value(province);
        // An unknown province gives an empty list. The count fails first and ends the test, so
        // first() and last() are not called on an empty list.
        QCOMPARE(cities.size(), count);
        QCOMPARE(KTCityToID::cityDict().value(cities.first()), firstId);
        QCOMPARE(KTCityToID::cityDict().value(cities.last()), lastId);
        // Taiwan is listed under "台湾", but its cities name "台湾省" as their owner, so an owner
        // cannot always be used as a key into the lists.
        const QString expected = province == QStringLiteral("台湾") ? QStringLiteral("台湾省") : province;
        for (const QString& city : cities) {
            QCOMPARE(KTCityToID::cityMapProvince().value(city), expected);
        }
    }

    void invariants()
    {
        const QStringList& provinces = KTCityToID::privinceArray();
        QCOMPARE(provinces.size(), 34);
        QCOMPARE(provinces.mid(0, 3), (QStringList{"北京市", "天津市", "广东省"}));
        QCOMPARE(provinces.mid(31), (QStringList{"香港", "澳门", "台湾"}));
        QCOMPARE(KTCityToID::provinceMapCity().size(), 34);

        QSet<QString> listed;
        for (const QString& province : provinces) {
            for (const QString& city : KTCityToID::provinceMapCity().value(province)) {
                // The id and owner tables are keyed by city name alone, so a name listed in two
                // provinces could keep only one id and one owner.
                QVERIFY2(!listed.contains(city), qPrintable(city));
                listed.insert(city);
            }
        }
        // The sum of the 34 counts in provinceLists_data; a city added to a list changes both
        // places.
        QCOMPARE(listed.size(), 481);

        const auto& ids = KTCityToID::cityDict();
        const auto& owners = KTCityToID::cityMapProvince();
        // The 481 listed names plus the seven extras below.
        QCOMPARE(ids.size(), 488);
        QCOMPARE(owners.size(), 488);
        QSet<QString> seen;
        for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
            // With equal sizes, finding each id's name among the owners proves that both tables
            // have the same keys.
            QVERIFY(owners.contains(it.key()));
            const int id = it.value().toInt();
            // Text that is not a number converts to 0 and fails here too. Both ends are in use: 33
            // opens the list of 甘肃省 and 3212 closes that of 澳门.
            QVERIFY2(id >= 33 && id <= 3212, qPrintable(it.key()));
            // A repeated id would leave the lookup from id to name with two possible answers.
            QVERIFY2(!seen.contains(it.value()), qPrintable(it.value()));
            seen.insert(it.value());
        }
        // A gap inside the valid range, which idToName uses as its unknown id.
        QVERIFY(!seen.contains(QStringLiteral("3196")));

        // Names no province list offers.
        const struct {
            const char* name;
            const char* id;
            const char* province;
        } extras[] = {{"北京市", "131", "北京市"}, {"上海市", "289", "上海市"}, {"天津市", "332", "天津市"},
                      {"重庆市", "132", "重庆市"}, {"香港", "2912", "香港"},    {"澳门", "2911", "澳门"},
                      {"三沙市", "2759", "海南省"}};
        for (const auto& extra : extras) {
            const QString name = QString::fromUtf8(extra.name);
            // These names still have an id and an owner, so a stored id such as 131 can be shown
            // although no list offers it.
            QVERIFY(!listed.contains(name));
            QCOMPARE(ids.value(name), QString::fromLatin1(extra.id));
            QCOMPARE(owners.value(name), QString::fromUtf8(extra.province));
        }
    }

    void idToName_data()
    {
        QTest::addColumn<QJsonValue>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("district") << QJsonValue("3155") << QStringLiteral("北京市   东城区");
        // The province is put in front even when the city has the same name, so the name appears
        // twice.
        QTest::newRow("city itself") << QJsonValue("131") << QStringLiteral("北京市   北京市");
        QTest::newRow("taiwan") << QJsonValue("3000") << QStringLiteral("台湾省   台北市");
        QTest::newRow("sansha") << QJsonValue("2759") << QStringLiteral("海南省   三沙市");
        // The id may come as a JSON number or as a string; 119 and "119" must give the same city.
        QTest::newRow("number") << QJsonValue(119) << QStringLiteral("广东省   东莞市");
        QTest::newRow("text") << QJsonValue("119") << QStringLiteral("广东省   东莞市");
        // An id without a city gives a single space, not an empty string, so callers cannot test
        // the result with isEmpty().
        QTest::newRow("unused") << QJsonValue("3196") << QStringLiteral(" ");
        // The value the name lookup returns for an unknown name; passed back in, it shows as
        // blank.
        QTest::newRow("10000") << QJsonValue("10000") << QStringLiteral(" ");
        QTest::newRow("empty") << QJsonValue("") << QStringLiteral(" ");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QStringLiteral(" ");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QStringLiteral(" ");
    }
    void idToName()
    {
        QFETCH(QJsonValue, id);
        QFETCH(QString, name);
        QCOMPARE(KTCityToID::cityIdToCityName(id), name);
    }

    void nameToId_data()
    {
        QTest::addColumn<QJsonValue>("name");
        QTest::addColumn<QString>("id");
        QTest::newRow("district") << QJsonValue("东城区") << QStringLiteral("3155");
        QTest::newRow("unlisted city") << QJsonValue("北京市") << QStringLiteral("131");
        // A province name is not itself a city unless the id table has it: "台湾" is unknown, while
        // "北京市" above gives 131.
        QTest::newRow("province") << QJsonValue("台湾") << QStringLiteral("10000");
        QTest::newRow("display text") << QJsonValue("北京市   东城区") << QStringLiteral("10000");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QStringLiteral("10000");
    }
    void nameToId()
    {
        QFETCH(QJsonValue, name);
        QFETCH(QString, id);
        QCOMPARE(KTCityToID::cityNameToCityId(name), id);
    }
};

KT_TEST(TestKTCityToID)
#include "tst_KTCityToID.moc"
