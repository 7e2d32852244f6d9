/*
 * Checks the path from server replies to rows for the people lists: parsers turn a reply into
 * records, a factory picks the row class for a record, and the rows show its texts, badges, times
 * and pictures and report long presses. The tests build the rows directly and read their labels
 * and images without putting them on screen. A virtual clock fixed at kNow is made anew for each
 * test, since relative times and the length of a press are both measured on it.
 */
#include "PrivateChat/BaseClass/BaseTableViewCell.h"
#include "PrivateChat/BaseClass/KTPeopleTime.h"
#include "PrivateChat/Fectory/KTCellFectory.h"
#include "PrivateChat/ParserData/KTContactsDataParser.h"
#include "PrivateChat/ParserData/KTDefriendListParser.h"
#include "PrivateChat/ParserData/KTFansListDataParser.h"
#include "PrivateChat/ParserData/KTNearbyDataParser.h"
#include "PrivateChat/SubClass/KTConstactsSystemModel.h"
#include "PrivateChat/SubClass/KTContactsCell.h"
#include "PrivateChat/SubClass/KTContactsModel.h"
#include "PrivateChat/SubClass/KTContactsSystemCell.h"
#include "PrivateChat/SubClass/KTDefriendLiseCell.h"
#include "PrivateChat/SubClass/KTDefriendListModel.h"
#include "PrivateChat/SubClass/KTFansListCell.h"
#include "PrivateChat/SubClass/KTFansListModel.h"
#include "PrivateChat/SubClass/KTNearbyCell.h"
#include "PrivateChat/SubClass/KTNearbyModel.h"
#include "kit/core/Clock.h"
#include "kit/core/Dates.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "support/TestNow.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <memory>

using kt::test::kNow;

namespace {

// Formats in the machine's own time zone, so the expected date follows the zone the test runs in.
QString localDate(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd"));
}

// A nearby record of another class than the three that have rows.
class KTOtherModel : public KTBaseModel {};
// A subclass matches its base's row.
class KTSpecialFan : public KTFansListModel {};

// The null check comes first because two null images could compare equal, and a picture that
// failed to load would then pass.
bool isImage(const kit::Image& image, const QString& name)
{
    return !image.isNull() && image == kit::Image::named(name);
}

// Gives a braced list of fields a definite type, so that it stands as one object inside a
// QJsonArray list.
QJsonObject person(const QJsonObject& fields)
{
    return fields;
}

// Both delegate interfaces declare the same method, so one override receives presses from either
// kind of row, in the order they come.
struct Presses : public KTContactsCellDelegate, public KTNearbyCellDelegate {
    QList<kit::IndexPath> pressed;
    void cellImageViewLongPressAtIndexPath(const kit::IndexPath& indexPath) override { pressed << indexPath; }
};

// The mouse events go to the point (20, 20), so the row needs a frame that covers it; the time
// between them passes on the virtual clock. After 0.6 s the press is expected to count as long,
// and the next 2 s must add no second report.
void holdPress(kit::VirtualClock& clock, QWidget* row)
{
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(20, 20));
    clock.advance(0.6);
    clock.advance(2);  // held on: still one report
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(20, 20));
}

}  // namespace

class TestPeopleRecords : public QObject {
    Q_OBJECT
    std::unique_ptr<kit::VirtualClock> m_clock;

private slots:
    void init() { m_clock = std::make_unique<kit::VirtualClock>(kNow); }
    void cleanup() { m_clock.reset(); }

    // One rule for the nearby record, the nearby row and (later) the conversation row.
    void peopleTime_data()
    {
        // A JSON value, because a time may come as a number, as text or not at all.
        QTest::addColumn<QJsonValue>("time");
        QTest::addColumn<QString>("text");
        const qint64 now = qint64(kNow);
        auto ago = [now](qint64 seconds) { return QJsonValue(double(now - seconds)); };
        QTest::newRow("59 s") << ago(59) << "刚刚";
        // A unit starts at its exact second and is rounded down: 3599 / 60 gives 59 minutes, 3600
        // gives one hour, 86399 / 3600 gives 23 hours and 86400 one day.
        QTest::newRow("60 s") << ago(60) << "1分钟前";
        QTest::newRow("3599 s") << ago(3599) << "59分钟前";
        QTest::newRow("3600 s") << ago(3600) << "1小时前";
        QTest::newRow("86399 s") << ago(86399) << "23小时前";
        QTest::newRow("86400 s") << ago(86400) << "1天前";
        QTest::newRow("two days") << ago(2 * 86400 + 5) << "2天前";
        // Four days are 4 * 86400 = 345600 s. One second less still counts as 3 days; from four
        // full days on, the date is written instead.
        QTest::newRow("four days less a second") << ago(345599) << "3天前";
        QTest::newRow("four days") << ago(345600) << localDate(now - 345600);
        QTest::newRow("as text") << QJsonValue(QString::number(now - 120)) << "2分钟前";
        // Leading digits are read and the rest is dropped, so this is second 123; text without
        // digits and an absent value both read as second 0.
        QTest::newRow("digits then letters") << QJsonValue("123abc") << localDate(123);
        QTest::newRow("no digits") << QJsonValue("abc") << "1970-01-01";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "1970-01-01";
        QTest::newRow("two hours ahead") << ago(-7200) << "刚刚";
        // Far beyond a 64-bit integer, so a plain cast to qint64 would be undefined; the expected
        // answer is the one for a time two hours ahead.
        QTest::newRow("a year far ahead") << QJsonValue(1e300) << "刚刚";
    }
    void peopleTime()
    {
        QFETCH(QJsonValue, time);
        QFETCH(QString, text);
        QCOMPARE(KTPeopleRelativeTime(time), text);
        // The record and the row each have their own entry point, and both must agree with the
        // shared rule for the same value.
        QCOMPARE(KTNearbyModel::timeAction(time), text);
        QCOMPARE(KTNearbyCell::setAddTime(time), text);
    }

    // The four parsers over the same shapes of reply.
    void parsers_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QStringList>("people");  // uuid:follow status:sex of each record, all four parsers
        QTest::addColumn<int>("system");
        QTest::newRow("no userlist") << QJsonObject{{"Result", 0}} << QStringList() << 0;
        QTest::newRow("empty userlist") << QJsonObject{{"userlist", QJsonArray()}} << QStringList() << 0;
        // System accounts come in a list of their own and must not turn up among the people.
        QTest::newRow("only systemlist")
            << QJsonObject{{"systemlist", QJsonArray{QJsonObject{{"uuid", "s1"}, {"usertype", "msgpush"}}}}}
            << QStringList() << 1;
        // Numbers and text are read alike: "3" gives 3, while "x3" has no leading digits and gives
        // 0, as does an absent field. The ids b, a, c, d come out as they went in, so nothing
        // sorts them.
        QTest::newRow("statuses, order kept")
            << QJsonObject{{"userlist",
                            QJsonArray{person({{"uuid", "b"}, {"follow_status", 3}, {"sex", "1"}}),
                                       person({{"uuid", "a"}, {"follow_status", "3"}, {"sex", 2}}),
                                       person({{"uuid", "c"}, {"follow_status", "x3"}}),
                                       person({{"uuid", "d"}})}}}
            << QStringList{"b:3:1", "a:3:2", "c:0:0", "d:0:0"} << 0;
        // Three entries give two records: the numeric id becomes its digits, the null id becomes
        // empty text but keeps its record, and the entry that is not an object is dropped.
        QTest::newRow("uuid as a number, nulls")
            << QJsonObject{{"userlist",
                            QJsonArray{person({{"uuid", 20151201},
                                               {"follow_status", QJsonValue::Null},
                                               {"sex", QJsonValue::Null}}),
                                       person({{"uuid", QJsonValue::Null}}), QJsonValue("not a person")}}}
            << QStringList{"20151201:0:0", ":0:0"} << 0;
    }
    void parsers()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, people);
        QFETCH(int, system);
        // The record classes name their id getter differently (buddyUUID or uuid), so each
        // parser's check passes its own reader, and the results all come down to the same
        // uuid:status:sex strings.
        auto described = [](const QList<KTBaseModelPtr>& records, auto read) {
            QStringList out;
            for (const KTBaseModelPtr& r : records)
                out << read(r);
            return out;
        };
        const auto contacts = KTContactsDataParser().dataParserFormDic(reply);
        QCOMPARE(described(contacts,
                           [](const KTBaseModelPtr& r) {
                               auto* m = dynamic_cast<KTContactsModel*>(r.get());
                               return QStringLiteral("%1:%2:%3")
                                   .arg(m->buddyUUID())
                                   .arg(m->followStatus())
                                   .arg(m->sex());
                           }),
                 people);
        QCOMPARE(
            described(
                KTDefriendListParser().dataParserFormDic(reply),
                [](const KTBaseModelPtr& r) {
                    auto* m = dynamic_cast<KTDefriendListModel*>(r.get());
                    return QStringLiteral("%1:%2:%3").arg(m->uuid()).arg(m->followStatus()).arg(m->sex());
                }),
            people);
        QCOMPARE(
            described(
                KTFansListDataParser().dataParserFormDic(reply),
                [](const KTBaseModelPtr& r) {
                    auto* m = dynamic_cast<KTFansListModel*>(r.get());
                    return QStringLiteral("%1:%2:%3").arg(m->uuid()).arg(m->followStatus()).arg(m->sex());
                }),
            people);
        QCOMPARE(described(KTNearbyDataParser().dataParserFormDic(reply),
                           [](const KTBaseModelPtr& r) {
                               auto* m = dynamic_cast<KTNearbyModel*>(r.get());
                               return QStringLiteral("%1:%2:%3")
                                   .arg(m->buddyUUID())
                                   .arg(m->followStatus())
                                   .arg(m->sex());
                           }),
                 people);
        const auto systems = KTContactsDataParser().dataSystemForDic(reply);
        QCOMPARE(systems.size(), system);
        if (system)
            QCOMPARE(dynamic_cast<KTConstactsSystemModel*>(systems.first().get())->usertype(), "msgpush");
        // Only the following list's parser knows system accounts.
        QVERIFY(KTFansListDataParser().dataSystemForDic(reply).isEmpty());
    }

    // A JSON null gives a null QString, and an empty JSON text gives an empty one that is not
    // null. The difference can reach the screen: the fan's row writes a null signature as
    // "(null)".
    void nullTextsStayNothing()
    {
        const QJsonObject reply{
            {"userlist", QJsonArray{person({{"nickname", QJsonValue::Null}, {"sign", ""}})}}};
        const auto records = KTContactsDataParser().dataParserFormDic(reply);
        QVERIFY(!records.isEmpty());
        auto* m = dynamic_cast<KTContactsModel*>(records.first().get());
        QVERIFY(m);
        QVERIFY(m->nickName().isNull());
        QVERIFY(!m->signName().isNull() && m->signName().isEmpty());
    }

    // An empty class name means the factory is expected to find no row.
    void cellFactory_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("cellClass");
        QTest::addColumn<double>("height");
        QTest::newRow("nearby") << "nearby"
                                << "KTNearbyCell" << 85.0;
        QTest::newRow("blocked") << "blocked"
                                 << "KTDefriendLiseCell" << 85.0;
        QTest::newRow("fan") << "fan"
                             << "KTFansListCell" << 80.0;
        QTest::newRow("a fan's subclass") << "special fan"
                                          << "KTFansListCell" << 80.0;
        // The followed person has a row class of its own, KTContactsCell, but the factory does not
        // hand it out.
        QTest::newRow("followed person") << "contact" << QString() << 0.0;
        QTest::newRow("another class") << "other" << QString() << 0.0;
    }
    void cellFactory()
    {
        QFETCH(QString, record);
        QFETCH(QString, cellClass);
        QFETCH(double, height);
        // Held by the base class, so the factory has to tell the records apart by their run-time
        // type; a subclass of the fan record must still end at the fan's row.
        std::shared_ptr<KTBaseModel> model;
        if (record == "nearby")
            model = std::make_shared<KTNearbyModel>();
        else if (record == "blocked")
            model = std::make_shared<KTDefriendListModel>();
        else if (record == "fan")
            model = std::make_shared<KTFansListModel>();
        else if (record == "special fan")
            model = std::make_shared<KTSpecialFan>();
        else if (record == "contact")
            model = std::make_shared<KTContactsModel>();
        else
            model = std::make_shared<KTOtherModel>();
        const KTCellClass* found = KTCellFectory::cellClassForModel(model.get());
        QCOMPARE(found ? found->name : QString(), cellClass);
        if (!found)
            return;
        QCOMPARE(found->cellHeightForModel(*model), height);
        // The caller owns the cell the factory makes.
        std::unique_ptr<KTBaseTableViewCell> cell(KTCellFectory::cellForModel(model.get(), "id"));
        QCOMPARE(cell->metaObject()->className(), cellClass);
        QCOMPARE(cell->reuseIdentifier(), "id");
    }

    // Statuses 1 and 3 show a badge, each with its own picture; 0 and 2 hide it.
    void followBadgeByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("icon");
        QTest::newRow("0") << 0 << false << QString();
        QTest::newRow("1") << 1 << true << "OK";
        QTest::newRow("2") << 2 << false << QString();
        QTest::newRow("3") << 3 << true << "huguan";
    }
    void followBadgeByStatus()
    {
        QFETCH(int, status);
        QFETCH(bool, shown);
        QFETCH(QString, icon);
        KTContactsCell contact(kit::TableViewCell::StyleDefault, "ContactListCell");
        contact.setDataForCell(
            std::make_shared<KTContactsModel>("", "张三", "签名", "u1", "im1", status, 1, 20, ""));
        KTFansListCell fan;
        fan.setDataForCell(std::make_shared<KTFansListModel>("", "u1", "im1", "张三", QString(), 1, status));
        // Both rows expose the same struct of views, so one loop checks the same rule on the
        // followed person's row and the fan's.
        for (const KTFollowRowViews* views : {&contact.views(), &fan.views()}) {
            // isHidden tells whether the label itself was hidden. isVisible would be false
            // throughout, since the rows are never put on screen.
            QCOMPARE(!views->followLabel->isHidden(), shown);
            if (shown)
                QVERIFY(isImage(views->followImageView->image(), icon));
        }
        QCOMPARE(contact.views().titleLabel->text(), "张三");
        // A fan without a signature shows it as the platform writes nothing.
        QCOMPARE(fan.views().signLabel->text(), "(null)");
    }

    // Goes from hidden to shown on one row: filling it must show the badge again and not only hide
    // it, or a reused row would keep the state of the person before.
    void reusedContactRowShowsTheBadgeAgain()
    {
        KTContactsCell cell(kit::TableViewCell::StyleDefault, "ContactListCell");
        cell.setDataForCell(std::make_shared<KTContactsModel>("", "a", "", "u1", "", 0, 0, 0, ""));
        QVERIFY(cell.views().followLabel->isHidden());
        cell.setDataForCell(std::make_shared<KTContactsModel>("", "b", "", "u2", "", 1, 0, 0, ""));
        QVERIFY(!cell.views().followLabel->isHidden());
        QVERIFY(isImage(cell.views().followImageView->image(), "OK"));
    }

    void longPressReportsOnce()
    {
        Presses presses;
        KTContactsCell withBoth(kit::TableViewCell::StyleDefault, "ContactListCell");
        withBoth.setFrame(QRectF(0, 0, 320, 80));
        withBoth.setDelegate(&presses);
        withBoth.setIndexPath(kit::IndexPath{1, 4});
        holdPress(*m_clock, &withBoth);
        // A hold of 0.6 + 2 = 2.6 s gives one entry, carrying the index path that was set on the
        // row.
        QCOMPARE(presses.pressed, (QList<kit::IndexPath>{{1, 4}}));

        // One row lacks the index path, the other the delegate. Either lack keeps the press
        // silent, so the count stays at 1.
        KTContactsCell noIndex(kit::TableViewCell::StyleDefault, "ContactListCell");
        noIndex.setFrame(QRectF(0, 0, 320, 80));
        noIndex.setDelegate(&presses);
        holdPress(*m_clock, &noIndex);
        KTNearbyCell noDelegate;
        noDelegate.setFrame(QRectF(0, 0, 320, 85));
        noDelegate.setIndexPath(kit::IndexPath{0, 2});
        holdPress(*m_clock, &noDelegate);
        QCOMPARE(presses.pressed.size(), 1);

        KTNearbyCell nearby;
        nearby.setFrame(QRectF(0, 0, 320, 85));
        nearby.setDelegate(&presses);
        nearby.setIndexPath(kit::IndexPath{0, 2});
        holdPress(*m_clock, &nearby);
        QCOMPARE(presses.pressed.last(), (kit::IndexPath{0, 2}));
    }

    // The values 0 and 7 share one neutral badge: a sex outside the known range is drawn as not
    // given.
    void nearbyBadgeBySex_data()
    {
        QTest::addColumn<int>("sex");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("icon");
        QTest::newRow("female") << 2 << QColor(248, 149, 171) << "HotMessageFemale";
        QTest::newRow("male") << 1 << QColor(96, 163, 230) << "HotMessageMan";
        QTest::newRow("not given") << 0 << QColor(239, 195, 129) << "MessagePrivary";
        QTest::newRow("outside 0-2") << 7 << QColor(239, 195, 129) << "MessagePrivary";
    }
    void nearbyBadgeBySex()
    {
        QFETCH(int, sex);
        QFETCH(QColor, colour);
        QFETCH(QString, icon);
        KTNearbyCell cell;
        // A reused row that showed a woman before: an unknown sex never keeps her badge.
        cell.setDataForCell(
            std::make_shared<KTNearbyModel>("", "a", "", "u", "", 0, 2, 20, "", "", "1km", 0));
        cell.setDataForCell(
            std::make_shared<KTNearbyModel>("", "b", "", "u", "", 0, sex, 31, "", "", "1km", 0));
        QCOMPARE(cell.sexLabel()->backgroundColor(), colour);
        QVERIFY(isImage(cell.sexImageView()->image(), icon));
        QCOMPARE(cell.ageLabel()->text(), "31");
    }

    void nearbyRowTexts_data()
    {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("distance");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("distanceText");
        QTest::newRow("named") << "小明"
                               << "u1"
                               << "0.5km"
                               << "小明"
                               << "0.5km|2分钟前";
        // With an empty name the row shows the id from its 15th character on: 26 characters less
        // the first 14 leave 123456789012. An id of 10 characters has nothing there, and the name
        // stays empty.
        QTest::newRow("empty name, 26-character id") << ""
                                                     << "20151201000000123456789012"
                                                     << "1km"
                                                     << "123456789012"
                                                     << "1km|2分钟前";
        QTest::newRow("empty name, short id") << ""
                                              << "2015120100"
                                              << "1km"
                                              << ""
                                              << "1km|2分钟前";
        QTest::newRow("missing name, missing distance") << QString() << "u1" << QString() << ""
                                                        << "(null)|2分钟前";
    }
    void nearbyRowTexts()
    {
        QFETCH(QString, nickname);
        QFETCH(QString, uuid);
        QFETCH(QString, distance);
        QFETCH(QString, name);
        QFETCH(QString, distanceText);
        KTNearbyCell cell;
        // A time 120 s before the fixed now gives the 2 minutes of the expected text, joined to
        // the distance by a bar.
        cell.setDataForCell(std::make_shared<KTNearbyModel>("", nickname, "sign", uuid, "", 0, 1, 20, "", "",
                                                            distance, kNow - 120));
        QCOMPARE(cell.nickNameLabel()->text(), name);
        QCOMPARE(cell.distanceAndaddTimeLabel()->text(), distanceText);
    }

    // The label keeps its size and colour even with no text in it.
    void emptyStarSignKeepsItsPill()
    {
        KTNearbyCell cell;
        cell.setFrame(QRectF(0, 0, 320, 85));
        cell.setDataForCell(
            std::make_shared<KTNearbyModel>("", "a", "", "u", "", 0, 1, 20, "", "", "1km", 0));
        // The row is never shown, so the layout is run by hand before the label's frame is read.
        cell.layoutSubviews();
        QCOMPARE(cell.constellationLabel()->text(), "");
        QCOMPARE(cell.constellationLabel()->frame().size(), QSizeF(50, 20));
        QCOMPARE(cell.constellationLabel()->backgroundColor(), QColor(91, 194, 164));
    }

    // The block list writes its time on the 24-hour clock.
    void blockTime()
    {
        // An afternoon hour is what tells the clocks apart: 13:05:09 would be 01:05:09 on a
        // 12-hour one.
        const double at1305 =
            kit::Dates::toUnix(QDateTime(QDate(2026, 3, 4), QTime(13, 5, 9), Qt::LocalTime));
        KTDefriendLiseCell cell;
        cell.setDataForCell(std::make_shared<KTDefriendListModel>("", "李四", QString::number(qint64(at1305)),
                                                                  "u", "", 0, "", 0));
        QCOMPARE(cell.defriendTimeLabel()->text(), "拉黑时间:  2026-03-04 13:05:09");
        QCOMPARE(cell.nickNameLabel()->text(), "李四");
        // Text without digits reads as second 0, which is 08:00:00 in a zone eight hours ahead of
        // UTC.
        QCOMPARE(KTDefriendLiseCell::setAddTime("abc"), "1970-01-01 08:00:00");
    }

    void systemRow()
    {
        KTContactsSystemCell cell(kit::TableViewCell::StyleDefault, "SystemCell");
        cell.setDataForCell(std::make_shared<KTConstactsSystemModel>("", "官方消息", "签名", "s", "im", 0, 0,
                                                                     0, "", "msgpush"));
        QCOMPARE(cell.titleLabel()->text(), "官方消息");
        QVERIFY(isImage(cell.cavarImageView()->image(), "SystemMessage"));
        // The height is asked of the class, without a cell, so a default record is enough.
        QCOMPARE(KTContactsSystemCell::cellHeightForModel(KTConstactsSystemModel()), 80.0);
        QCOMPARE(KTContactsCell::cellHeightForModel(KTContactsModel()), 80.0);
    }

    void plainRowWithoutProfile()
    {
        Presses presses;
        BaseTableViewCell cell;
        // No profile is set up for this name, so the row falls back to the name itself and the
        // SystemMessage picture.
        cell.setUsername("im-nobody");
        QCOMPARE(cell.textLabel()->text(), "im-nobody");
        QVERIFY(isImage(cell.imageView()->image(), "SystemMessage"));
        cell.setFrame(QRectF(0, 0, 320, 50));
        // There is nothing to compare afterwards; the press only has to pass without a crash.
        holdPress(*m_clock, &cell);  // no delegate, no index path
    }
};

KT_TEST(TestPeopleRecords)
#include "tst_PeopleRecords.moc"
