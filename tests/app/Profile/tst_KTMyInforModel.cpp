/*
 * Checks how server answers turn into a profile record, and the static helpers around it: age
 * texts, star signs, completeness colours and photo files. Answers come in two shapes with a
 * factory each, one for the user's own record and one for another user's. Most tests are pairs:
 * the slot ending in _data fills a table, and the slot with the matching name runs once per row,
 * fetching its columns by name. Tests whose result depends on the current time put a virtual clock
 * in place before calling the model.
 */
#include "Profile/KTMyInforModel.h"
#include "kit/core/Clock.h"
#include "kit/core/Files.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QJsonDocument>
#include <QTest>

namespace {

// JSON written with single quotes, which keeps the table readable.
QJsonObject json(const char* text)
{
    // Replaces each single quote, so a table text can't contain an apostrophe. Text that doesn't
    // parse gives an empty object rather than an error, and a mistyped row then behaves like an
    // answer without keys.
    return QJsonDocument::fromJson(QByteArray(text).replace('\'', '"')).object();
}

}  // namespace

class TestKTMyInforModel : public QObject {
    Q_OBJECT
    static constexpr double kNow = 1'700'000'000;  // 2023-11-15 06:13:20 in Shanghai

private slots:
    // The rows separate three kinds of absence. A missing text key reads "(null)", a JSON null
    // reads "<null>", and an empty text stays empty. Places fall back to a single space and the
    // main photo to an empty text.
    void ownRecord_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QStringList>("fields");  // nickname, hometown, location, avatar, integrities
        QTest::addColumn<QStringList>("avatars");
        QTest::addColumn<QStringList>("interests");
        // The place codes 340 and 3155 come out as province and city joined by three spaces, the
        // number 80 becomes the text "80", and the main photo is the first of the list.
        QTest::newRow("full")
            << json(
                   "{'Result':0,'username':'13800000000','nickname':'小明',"
                   "'hometown':'340','location':'3155','integrities':80,'avatars':['a','b','c','d'],"
                   "'interests':['旅行','音乐']}")
            << QStringList{"小明", "广东省   深圳市", "北京市   东城区", "a", "80"}
            << QStringList{"a", "b", "c", "d"} << QStringList{"旅行", "音乐"};
        QTest::newRow("missing keys") << json("{'Result':0}") << QStringList{"(null)", " ", " ", "", "(null)"}
                                      << QStringList{} << QStringList{};
        QTest::newRow("nulls") << json(
                                      "{'nickname':null,'hometown':null,'location':null,"
                                      "'integrities':null,'avatars':null,'interests':null}")
                               << QStringList{"<null>", " ", " ", "", "<null>"} << QStringList{}
                               << QStringList{};
        // The location code is a number here and gives the same place as the text '3155' above.
        // Interests sent as a text instead of a list count as no interests.
        QTest::newRow("empty photos, text lists")
            << json("{'nickname':'','location':3155,'avatars':[],'interests':'旅行'}")
            << QStringList{"", " ", "北京市   东城区", "", "(null)"} << QStringList{} << QStringList{};
        // A lone address is not taken as a one-photo list, and a code without a place, 99999,
        // reads like a missing one.
        QTest::newRow("photos a text")
            << json("{'avatars':'http://x/a.jpg','hometown':'99999'}")
            << QStringList{"(null)", " ", " ", "", "(null)"} << QStringList{} << QStringList{};
    }
    void ownRecord()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, avatars);
        QFETCH(QStringList, interests);
        const auto model = KTMyInforModel::detailWithNSDictionary(reply);
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE((QStringList{model->nickname, model->hometown, model->location, model->avatar(),
                              model->integrities}),
                 fields);
        // QCOMPARE treats a null and an empty QString as equal, so a separate check is needed to
        // show that the main photo is empty but not null.
        QVERIFY(!model->avatar().isNull());
        QCOMPARE(model->avatars(), avatars);
        QCOMPARE(model->interests, interests);
        // Fields of another user's record stay unset.
        QVERIFY(model->uuid.isNull() && model->imcloudid.isNull() && model->follow_status.isNull());
        QVERIFY(!model->positionDictionary && !model->postinfoDictionary && !model->punishDictionary);
        QCOMPARE(model->total(), QStringLiteral("0"));
        QCOMPARE(model->distance(), QString());
        QCOMPARE(model->addtime(), QString());
    }

    void otherRecord_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        // region, location, hometown, follow_status, distance, addtime, total, imglist size
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("imglist");
        // The region wins over the location sent beside it, so both fields read 海淀. The hometown
        // stays the raw code 340, unlike in the user's own record. The addtime lies 1000 s before
        // kNow, which is 16 whole minutes.
        QTest::newRow("full")
            << json(
                   "{'uuid':'u1','region':'海淀','location':'朝阳','hometown':'340',"
                   "'follow_status':3,'position':{'distance':'1.2千米','addtime':1699999000},"
                   "'postinfo':{'total':12,'imglist':['p1','p2']},'punish':{'type':1}}")
            << QStringList{"海淀", "海淀", "340", "3", "1.2千米", "16分钟前", "12"} << 2;
        // A text, a list or a number where a dictionary is expected counts as no dictionary. An
        // imglist of -1 means that the model returns no list.
        QTest::newRow("no dictionaries")
            << json("{'position':'x','postinfo':[1],'punish':5}")
            << QStringList{"(null)", "(null)", "(null)", "(null)", "", "", "0"} << -1;
        QTest::newRow("nulls") << json("{'region':null,'position':null,'postinfo':null}")
                               << QStringList{"<null>", "<null>", "(null)", "(null)", "", "", "0"} << -1;
        // An empty picture list reads as no list, and addtime 0 as no time rather than a date in
        // 1970. The distance beside it is still kept.
        QTest::newRow("empty imglist, addtime 0")
            << json("{'position':{'distance':'0.0千米','addtime':0},'postinfo':{'total':'0','imglist':[]}}")
            << QStringList{"(null)", "(null)", "(null)", "(null)", "0.0千米", "", "0"} << -1;
    }
    void otherRecord()
    {
        // Has to exist before addtime() is read below, because the age text counts back from the
        // current time.
        kit::VirtualClock clock(kNow);
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, fields);
        QFETCH(int, imglist);
        const auto model = KTMyInforModel::detailWithOhterUserInfoDictionary(reply);
        QCOMPARE((QStringList{model->region, model->location, model->hometown, model->follow_status,
                              model->distance(), model->addtime(), model->total()}),
                 fields);
        QCOMPARE(model->imglist() ? int(model->imglist()->size()) : -1, imglist);
        QCOMPARE(model->punishDictionary.has_value(), reply.value("punish").isObject());
        QVERIFY(model->username.isNull() && model->integrities.isNull());
    }

    // The main photo follows the list: replacing the list changes avatar(), and emptying it gives
    // an empty text instead of the former photo.
    void setAvatarsMovesMainPhoto()
    {
        const auto model = KTMyInforModel::detailWithNSDictionary(json("{'avatars':['a','b']}"));
        model->setAvatars({"c"});
        QCOMPARE(model->avatar(), QStringLiteral("c"));
        model->setAvatars({});
        QCOMPARE(model->avatar(), QString(""));
    }

    // Rows sit on both sides of each limit: 60 s, 3600 s, 86400 s and four days. Counts round
    // down, so 4 * 86400 - 1 seconds is still three days.
    void timeAction_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << qint64(59) << QStringLiteral("刚刚");
        QTest::newRow("60 s") << qint64(60) << QStringLiteral("1分钟前");
        QTest::newRow("3599 s") << qint64(3599) << QStringLiteral("59分钟前");
        QTest::newRow("3600 s") << qint64(3600) << QStringLiteral("1小时前");
        QTest::newRow("86399 s") << qint64(86399) << QStringLiteral("23小时前");
        QTest::newRow("1 day") << qint64(86400) << QStringLiteral("1天前");
        QTest::newRow("2 days") << qint64(2 * 86400 + 5) << QStringLiteral("2天前");
        QTest::newRow("3 days") << qint64(4 * 86400 - 1) << QStringLiteral("3天前");
        // Four days before kNow is 11 November in Shanghai but still 10 November in UTC, so this
        // row also pins the time zone used for the date.
        QTest::newRow("4 days") << qint64(4 * 86400) << QStringLiteral("11-11");
        // Stamps ahead of the clock, near or far, read as just now and not as a negative age.
        QTest::newRow("30 s ahead") << qint64(-30) << QStringLiteral("刚刚");
        QTest::newRow("2 h ahead") << qint64(-7200) << QStringLiteral("刚刚");
    }
    void timeAction()
    {
        // If the clock were rounded up instead, the row "59 s" would become 60 s and read "1分钟前".
        kit::VirtualClock clock(kNow + 0.9);  // whole seconds, truncated
        QFETCH(qint64, age);
        QFETCH(QString, text);
        QCOMPARE(KTMyInforModel::timeAction(QJsonValue(qint64(kNow) - age)), text);
        // The same stamp is accepted as a number and as a text.
        QCOMPARE(KTMyInforModel::timeAction(QJsonValue(QString::number(qint64(kNow) - age))), text);
    }

    void timeActionExtremes()
    {
        kit::VirtualClock clock(kNow);
        // Far in the past reads as a date (none the calendar can write), without overflowing.
        QVERIFY(KTMyInforModel::timeAction(QJsonValue("-9223372036854775808")) != QStringLiteral("刚刚"));
        QCOMPARE(KTMyInforModel::timeAction(QJsonValue("9223372036854775807")), QStringLiteral("刚刚"));
    }

    void constellation_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("name");
        // Entry month - 1 is the day on which the later sign of that month begins. The names list
        // has 13 entries with 魔羯 at both ends, so December needs no wrap-around. For January, the
        // 19th takes names[0], 魔羯座, and the 20th takes names[1], 水瓶座.
        const int cutOvers[] = {20, 19, 21, 20, 21, 22, 23, 23, 23, 24, 23, 22};
        const QStringList names{"魔羯", "水瓶", "双鱼", "白羊", "金牛", "双子", "巨蟹",
                                "狮子", "处女", "天秤", "天蝎", "射手", "魔羯"};
        for (int month = 1; month <= 12; ++month) {
            const int cut = cutOvers[month - 1];
            QTest::addRow("%d-%d", month, cut - 1) << month << cut - 1 << names[month - 1] + "座";
            QTest::addRow("%d-%d", month, cut) << month << cut << names[month] + "座";
        }
        // No year is passed, so 29 February is accepted. Days that no year has, and months outside
        // 1 to 12, give an empty text.
        QTest::newRow("2-29") << 2 << 29 << QStringLiteral("双鱼座");
        QTest::newRow("2-30") << 2 << 30 << QString();
        QTest::newRow("4-31") << 4 << 31 << QString();
        QTest::newRow("1-32") << 1 << 32 << QString();
        QTest::newRow("13-1") << 13 << 1 << QString();
        QTest::newRow("0-5") << 0 << 5 << QString();
        QTest::newRow("5-0") << 5 << 0 << QString();
    }
    void constellation()
    {
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QString, name);
        QCOMPARE(KTMyInforModel::calculateConstellationWithMonth(month, day), name);
    }

    // The colour steps down at 100, 80, 60, 40 and 1. Zero, negative values and a text that is no
    // number share the last colour.
    void completeness_data()
    {
        QTest::addColumn<QString>("integrities");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("150") << "150" << QColor(100, 158, 217);
        QTest::newRow("100") << "100" << QColor(100, 158, 217);
        QTest::newRow("99") << "99" << QColor(126, 132, 249);
        QTest::newRow("80") << "80" << QColor(126, 132, 249);
        QTest::newRow("79") << "79" << QColor(207, 126, 249);
        QTest::newRow("60") << "60" << QColor(207, 126, 249);
        QTest::newRow("59") << "59" << QColor(249, 126, 193);
        QTest::newRow("40") << "40" << QColor(249, 126, 193);
        QTest::newRow("39") << "39" << QColor(249, 143, 126);
        QTest::newRow("1") << "1" << QColor(249, 143, 126);
        QTest::newRow("0") << "0" << QColor(239, 180, 76);
        QTest::newRow("-10") << "-10" << QColor(239, 180, 76);
        QTest::newRow("(null)") << "(null)" << QColor(239, 180, 76);
    }
    void completeness()
    {
        QFETCH(QString, integrities);
        QFETCH(QColor, colour);
        QCOMPARE(KTMyInforModel::percentLabelTextColorWithIntegrities(integrities), colour);
        QCOMPARE(KTMyInforModel::calculatePercentWithIntegrities(QStringLiteral("80")),
                 QStringLiteral("完整度80%"));
    }

    void fileServicesStayInTheAppFolder()
    {
        kt::test::AppFixture app;
        kit::VirtualClock clock(kNow);
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = KTMyInforModel::getIconImageLocalPathWithImage(image, 3);
        // The name carries the clock's whole seconds. The 3 passed above doesn't show in it.
        QCOMPARE(path, QDir(kit::Files::avatars()).filePath("avatar1700000000.jpg"));
        QVERIFY(path.startsWith(app.home()));
        QVERIFY(!QImage(path).isNull());
        // A file that must survive the clean-up, which shows that it picks out photo files instead
        // of emptying the folder.
        kit::Files::writeAtomic(QDir(kit::Files::avatars()).filePath("keep.png"), "x");
        KTMyInforModel::removeAllPictersInDocuments();
        QCOMPARE(kit::Files::list(kit::Files::avatars()), QStringList{"keep.png"});
    }
};

// The include of the .moc file is needed because the Q_OBJECT class is defined in a .cpp file and
// not in a header.
KT_TEST(TestKTMyInforModel)
#include "tst_KTMyInforModel.moc"
