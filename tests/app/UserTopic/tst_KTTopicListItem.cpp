/*
 * Checks the texts a topic record makes from raw JSON and the layout of the topic row at 320 and
 * 375 points. Most tests are table driven: a _data function lists values with their expected
 * texts, topicWith puts one value into an otherwise complete topic, and detailModelWithDict turns
 * it into the record. A virtual clock starts each test at kNow, so ages are exact to the second.
 * The row's sizes follow from the shared screen's width, which is therefore set before a cell is
 * built.
 */
#include "UserTopic/KTTopicListCell.h"
#include "UserTopic/KTTopicListItem.h"
#include "kit/core/Clock.h"
#include "kit/image/ImageLoader.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "support/AppFixture.h"
#include "support/TestNow.h"
#include "support/TestRegistry.h"

#include <QJsonObject>
#include <QTest>

using kt::test::kNow;

namespace {

// Builds a complete topic and then applies the given changes. An Undefined value removes its key,
// while a Null value stays in the topic as a JSON null; the record prints these two as "(null)"
// and "<null>", so the difference matters.
QJsonObject topicWith(std::initializer_list<std::pair<QString, QJsonValue>> values)
{
    // Numbers and texts are mixed on purpose of the conversion: "postnum" is text, "looknum" and
    // "topic_id" are numbers, and the record has to turn them all into text. The time lies 120
    // seconds back, which rowGeometry expects as 2分钟前.
    QJsonObject topic{{"imgtopic", "http://127.0.0.1/photos/1.jpg"},
                      {"name", "周末去哪儿"},
                      {"postnum", "12"},
                      {"looknum", 345},
                      {"topic_id", 301},
                      {"addtime", QString::number(qint64(kNow) - 120)},
                      {"state", "hot"},
                      {"show_template", ""}};
    for (const auto& [key, value] : values) {
        if (value.isUndefined())
            topic.remove(key);
        else
            topic[key] = value;
    }
    return topic;
}

}  // namespace

// The topic record's texts and the topic row's layout.
class TestKTTopicListItem : public QObject {
    Q_OBJECT
    std::unique_ptr<kt::test::AppFixture> app;
    std::unique_ptr<kit::VirtualClock> clock;

private slots:
    void init()
    {
        app = std::make_unique<kt::test::AppFixture>();
        clock = std::make_unique<kit::VirtualClock>(kNow);
    }
    void cleanup()
    {
        // The screen outlives the test, so its size is put back. The clock and the fixture then go
        // in the reverse of the order init made them.
        kit::Screen::mainScreen().reset();
        clock.reset();
        app.reset();
    }

    void counts_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("posts");
        QTest::addColumn<QString>("views");
        // 9999 is the last count written in full; 10000 is the first one shortened to units of ten
        // thousand.
        QTest::newRow("9999") << QJsonValue("9999") << "热贴 9999"
                              << "人气 9999";
        QTest::newRow("10000") << QJsonValue(10000) << "热贴 1万＋"
                               << "人气 1万＋";
        // The shortened count drops the remainder instead of rounding: 25800 / 10000 gives 2, not
        // 3.
        QTest::newRow("25800") << QJsonValue("25800") << "热贴 2万＋"
                               << "人气 2万＋";
        // Text without leading digits does not reach 10000, so it is shown as it came.
        QTest::newRow("text") << QJsonValue("abc") << "热贴 abc"
                              << "人气 abc";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "热贴 (null)"
                                 << "人气 (null)";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "热贴 <null>"
                              << "人气 <null>";
        // A number's "%@" text is read as the platform reads it: up to the first non-digit.
        QTest::newRow("huge") << QJsonValue(1e20) << "热贴 1e+20"
                              << "人气 1e+20";
        // Too many digits for 64 bits stop at the largest value, 9223372036854775807; divided by
        // 10000 that leaves 922337203685477.
        QTest::newRow("huge text") << QJsonValue("99999999999999999999999") << "热贴 922337203685477万＋"
                                   << "人气 922337203685477万＋";
    }
    void counts()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, posts);
        QFETCH(QString, views);
        const auto item =
            KTTopicListItem::detailModelWithDict(topicWith({{"postnum", value}, {"looknum", value}}));
        QCOMPARE(item->postnum(), posts);
        QCOMPARE(item->looknum(), views);
    }

    void times_data()
    {
        QTest::addColumn<QJsonValue>("time");
        QTest::addColumn<QString>("expected");
        // Gives the time "age" seconds before kNow as text; a negative age lies in the future.
        const auto at = [](qint64 age) { return QJsonValue(QString::number(qint64(kNow) - age)); };
        // The rows come in pairs around each change of unit. Units are cut, not rounded: 3599 s is
        // 59 full minutes and 86399 s is 23 full hours.
        QTest::newRow("59 s") << at(59) << "刚刚";
        QTest::newRow("60 s") << at(60) << "1分钟前";
        QTest::newRow("3599 s") << at(3599) << "59分钟前";
        QTest::newRow("3600 s") << at(3600) << "1小时前";
        QTest::newRow("86399 s") << at(86399) << "23小时前";
        QTest::newRow("86400 s") << at(86400) << "1天前";
        // One second short of eight days is still 7 full days. From eight days on, the text
        // changes to month and day.
        QTest::newRow("8 days less 1 s") << at(8 * 86400 - 1) << "7天前";
        QTest::newRow("8 days") << at(8 * 86400) << "11-07";
        // Times ahead of the clock read as just now, however far ahead they are.
        QTest::newRow("30 min ahead") << at(-1800) << "刚刚";
        QTest::newRow("2 days ahead") << at(-2 * 86400) << "刚刚";
        QTest::newRow("as a number") << QJsonValue(kNow - 7200) << "2小时前";
        // A missing or unreadable time ends up as 01-01, the day of second zero of Unix time.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "01-01";
        QTest::newRow("not a number") << QJsonValue("soon") << "01-01";
    }
    void times()
    {
        QFETCH(QJsonValue, time);
        QFETCH(QString, expected);
        QCOMPARE(KTTopicListItem::detailModelWithDict(topicWith({{"addtime", time}}))->addtime(), expected);
    }

    void badgesAndPlainFields_data()
    {
        QTest::addColumn<QJsonValue>("state");
        QTest::addColumn<QString>("badge");
        QTest::newRow("hot") << QJsonValue("hot") << "HOT";
        QTest::newRow("new") << QJsonValue("new") << "NEW";
        // The state is matched by exact case, so only the lower-case words get a badge.
        QTest::newRow("HOT") << QJsonValue("HOT") << "";
        QTest::newRow("Hot") << QJsonValue("Hot") << "";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "";
    }
    void badgesAndPlainFields()
    {
        QFETCH(QJsonValue, state);
        QFETCH(QString, badge);
        const auto item = KTTopicListItem::detailModelWithDict(topicWith({{"state", state}}));
        QCOMPARE(item->state(), badge);
        // QCOMPARE treats a null QString and an empty one as equal, so this asks separately that
        // the state is empty but not null.
        QVERIFY(!item->state().isNull());
        QCOMPARE(item->topic_id(), QString("301"));
        QCOMPARE(item->name(), QString("周末去哪儿"));
        QCOMPARE(item->show_template(), QString(""));
        // A record made from an empty object shows that name and topic_id fall back to "(null)",
        // whereas a missing state gives an empty text.
        const auto bare = KTTopicListItem::detailModelWithDict(QJsonObject{});
        QCOMPARE(bare->name(), QString("(null)"));
        QCOMPARE(bare->topic_id(), QString("(null)"));
    }

    void rowGeometry_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QJsonValue>("state");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("nameCap");
        QTest::addColumn<double>("nameFont");
        QTest::addColumn<double>("countFont");
        // 40 wide characters exceed the room at both widths, so the name's width shows the cap and
        // not the text.
        const QString longName = QString(40, QChar(0x8BDD));
        // At 320 the cover side is 50 and the name starts at 70. Keeping 10 free at the right
        // leaves 240; a badge takes 30 plus a gap of 10, which leaves 200.
        QTest::newRow("320, badge, long name")
            << 320.0 << QJsonValue("hot") << longName << 200.0 << 15.0 << 14.0;
        QTest::newRow("320, no badge, long name")
            << 320.0 << QJsonValue("") << longName << 240.0 << 15.0 << 14.0;
        QTest::newRow("375, badge, long name")
            << 375.0 << QJsonValue("new") << longName << 375.0 - (70 * 375.0 / 320 - 20) - 70 << 16.0 << 15.0;
        // A cap of -1 marks a name that keeps its natural width; rowGeometry then only checks that
        // it stays under 60.
        QTest::newRow("375, short name")
            << 375.0 << QJsonValue("hot") << QString("话题") << -1.0 << 16.0 << 15.0;
    }
    void rowGeometry()
    {
        QFETCH(double, width);
        QFETCH(QJsonValue, state);
        QFETCH(QString, name);
        QFETCH(double, nameCap);
        QFETCH(double, nameFont);
        QFETCH(double, countFont);
        kit::Screen::mainScreen().setSize(QSizeF(width, 568));
        // The row is 70 high at a width of 320 and scales with the width; the cover loses 10 above
        // and 10 below. At 320 this gives 50, at 375 about 62.03.
        const double s = 70 * width / 320 - 20;
        // The extra point is the bottom line, which sits below the scaled height.
        QCOMPARE(KTTopicListCell::rowHeight(), 70 * width / 320 + 1);
        QCOMPARE(KTTopicListCell::coverSide(), s);

        KTTopicListCell cell(kit::TableViewCell::StyleDefault, "userTopic");
        cell.setListItem(KTTopicListItem::detailModelWithDict(topicWith({{"state", state}, {"name", name}})));
        QCOMPARE(cell.imgtopic()->frame(), QRectF(10, 10, s, s));
        // The three texts share what is left after the cover and three margins of 10. At 320 that
        // is (320 - 50 - 30) / 3 = 80, so they start at 70, 150 and 230 and the last ends at 310.
        const double third = (width - s - 30) / 3;
        QCOMPARE(cell.postnum()->frame(), QRectF(s + 20, 10 + s / 2, third, s / 2));
        QCOMPARE(cell.looknum()->frame().x(), s + 20 + third);
        QCOMPARE(cell.addtime()->frame().x(), s + 20 + 2 * third);
        QCOMPARE(cell.addtime()->frame().right(), width - 10);
        QCOMPARE(cell.bottomLine()->frame(), QRectF(0, 70 * width / 320, width, 1));
        QCOMPARE(kit::Font::pointSize(cell.name()->font()), nameFont);
        QCOMPARE(kit::Font::pointSize(cell.postnum()->font()), countFont);
        QCOMPARE(kit::Font::pointSize(cell.state()->font()), nameFont - 4);
        QCOMPARE(cell.postnum()->text(), QString("热贴 12"));
        QCOMPARE(cell.looknum()->text(), QString("人气 345"));
        QCOMPARE(cell.addtime()->text(), QString("2分钟前"));

        const QRectF nameFrame = cell.name()->frame();
        QCOMPARE(nameFrame.topLeft(), QPointF(s + 20, 10));
        QCOMPARE(nameFrame.height(), s / 2);
        if (nameCap > 0)
            QCOMPARE(nameFrame.width(), nameCap);
        else
            QVERIFY(nameFrame.width() < 60);
        const bool badge = !state.toString().isEmpty();
        QCOMPARE(cell.state()->isHidden(), !badge);
        if (badge) {
            // The badge follows the name after a gap of 10 and is centred on the name's half of
            // the row. At 320 the half is 25 high, so the top is 10 + (25 - 18) / 2 = 13.5.
            QCOMPARE(cell.state()->frame(), QRectF(nameFrame.right() + 10, 10 + (s / 2 - 18) / 2, 30, 18));
            QCOMPARE(cell.state()->backgroundColor(),
                     state.toString() == "hot" ? QColor(248, 149, 171) : QColor(96, 163, 230));
        }
    }

    void coverAskedAtTwiceItsSide()
    {
        kit::Screen::mainScreen().setSize(QSizeF(320, 568));
        KTTopicListCell cell;
        cell.setListItem(KTTopicListItem::detailModelWithDict(topicWith({})));
        QCOMPARE(KTTopicListCell::coverSide(), 50.0);
        // The side of 50 is doubled to 100 for the requested width, which keeps the picture sharp
        // on a screen with two pixels per point.
        QCOMPARE(kit::ImageLoader::sharedLoader().urlFor(cell.imgtopic()).toString(),
                 QStringLiteral("http://127.0.0.1/photos/1.jpg@100w.jpg"));
    }
};

KT_TEST(TestKTTopicListItem)
#include "tst_KTTopicListItem.moc"
