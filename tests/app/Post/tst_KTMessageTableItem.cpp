/*
 * Checks how a board post turns server JSON into the text and flags that the app shows: times,
 * folded counts, pinning, photo lists and the fallbacks for missing or null values. Records come
 * either from detailModelWithDict() on a fixture post, often altered by postWith(), or from
 * setters on an empty item. A virtual clock starts each run at kNow, so ages are exact to the
 * second and a test may move time without affecting the next. Slots ending in _data supply the
 * rows for the slot of the same name.
 */
#include "Post/KTMessageTableItem.h"
#include "kit/core/Clock.h"
#include "kit/core/Value.h"
#include "support/TestNow.h"
#include "support/TestRegistry.h"
#include "support/fixtures/BoardPosts.h"

#include <QTest>
#include <limits>

using kt::test::kNow;

namespace {

// Builds the standard text post with some keys replaced. An Undefined value removes its key, while
// a JSON null is stored as null, so "missing" and "null" rows reach the model as two different
// inputs.
QJsonObject postWith(std::initializer_list<std::pair<QString, QJsonValue>> values)
{
    QJsonObject post = kt::test::fixtures::boardTextPost(kNow);
    for (const auto& [key, value] : values) {
        if (value.isUndefined())
            post.remove(key);
        else
            post[key] = value;
    }
    return post;
}

// Adds nothing to the base, so it differs from a plain record by type alone. equality() relies on
// that.
class KTCommentSubjectLikeItem : public KTMessageTableItem {};

}  // namespace

class TestKTMessageTableItem : public QObject {
    Q_OBJECT
    std::unique_ptr<kit::VirtualClock> clock;

private slots:
    // Runs before every data row as well as every plain test. relativeTime() moves the clock two
    // hours per row, and without a new clock the later rows would be measured from the wrong
    // moment.
    void init() { clock = std::make_unique<kit::VirtualClock>(kNow); }
    void cleanup() { clock.reset(); }

    void relativeTime_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("expected");
        // Gives the time stamp that lies age seconds before kNow; a negative age lies ahead of it.
        // It counts from the constant, not from the clock, so the rows do not depend on the
        // clock's state.
        const auto at = [](qint64 age) { return QString::number(qint64(kNow) - age); };
        QTest::newRow("now") << at(0) << "刚刚";
        QTest::newRow("59 s") << at(59) << "刚刚";
        // Units are whole divisions, rounded down, and the rows sit on both sides of each limit.
        // For example, 3599 / 60 gives 59 minutes, one second more gives 1 hour, and 86399 / 3600
        // gives 23 hours.
        QTest::newRow("60 s") << at(60) << "1分钟前";
        QTest::newRow("3599 s") << at(3599) << "59分钟前";
        QTest::newRow("3600 s") << at(3600) << "1小时前";
        QTest::newRow("86399 s") << at(86399) << "23小时前";
        QTest::newRow("86400 s") << at(86400) << "1天前";
        // 691199 s is still 7 whole days. At 691200 s the text changes to month and day: kNow is
        // 2023-11-15 on the phone, so 8 days back is 11-07. A year back shows 11-15, with no year
        // to tell it from today.
        QTest::newRow("8 days less 1 s") << at(8 * 86400 - 1) << "7天前";
        QTest::newRow("8 days") << at(8 * 86400) << "11-07";
        QTest::newRow("a year") << at(365 * 86400) << "11-15";
        // Stamps ahead of the clock, as when the phone runs behind the server, read as "just now"
        // and never as a negative age.
        QTest::newRow("30 s ahead") << at(-30) << "刚刚";
        QTest::newRow("3 h ahead") << at(-3 * 3600) << "刚刚";
        // The fraction must be dropped from the stamp before the age is taken. That leaves 120 s,
        // or 2 minutes; keeping .75 would make the age 119.25 s and show 1 minute.
        QTest::newRow("decimals") << at(120) + ".75"
                                  << "2分钟前";
        // Text with no leading number counts as stamp 0, which falls on the first of January 1970.
        QTest::newRow("not a number") << "abc"
                                      << "01-01";
        QTest::newRow("(null)") << "(null)"
                                << "01-01";
        // Too large for 64 bits. The null expected text means that no particular wording is
        // required; the row still checks that the value is accepted and that the text stays the
        // same.
        QTest::newRow("far past") << "-99999999999999999999999" << QString();
        QTest::newRow("far future") << "99999999999999999999999"
                                    << "刚刚";
    }

    void relativeTime()
    {
        QFETCH(QString, time);
        QFETCH(QString, expected);
        KTMessageTableItem item;
        item.setAddTime(time);
        if (!expected.isNull())
            QCOMPARE(item.addTime(), expected);
        // The text is fixed when set: the clock moving on changes nothing.
        const QString first = item.addTime();
        // Two hours are enough to show a difference: if the text were worked out on reading, the
        // "now" row would change to 2 hours ago.
        clock->advance(7200);
        QCOMPARE(item.addTime(), first);
    }

    void absoluteTime()
    {
        KTMessageTableItem item;
        item.setCommentAddTime(QString::number(qint64(kNow)));
        QCOMPARE(item.commentAddTime(), QStringLiteral("2023-11-15 06:13"));
        // The placeholder for a missing value is read as stamp 0, which is 08:00 in the phone's
        // UTC+8 zone.
        item.setCommentAddTime("(null)");
        QCOMPARE(item.commentAddTime(), QStringLiteral("1970-01-01 08:00"));
    }

    // Counts from 10000 up are shown in units of 万 (10000), rounded down and followed by a plus
    // sign: 19999 / 10000 gives 1 and 25000 / 10000 gives 2. Smaller and negative counts keep
    // their digits. Placeholders pass through as text, with a raw count of 0.
    void countFolding_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<qint64>("raw");
        QTest::newRow("0") << "0"
                           << "0" << qint64(0);
        QTest::newRow("9999") << "9999"
                              << "9999" << qint64(9999);
        QTest::newRow("10000") << "10000"
                               << "1万＋" << qint64(10000);
        QTest::newRow("19999") << "19999"
                               << "1万＋" << qint64(19999);
        QTest::newRow("20000") << "20000"
                               << "2万＋" << qint64(20000);
        QTest::newRow("25000") << "25000"
                               << "2万＋" << qint64(25000);
        QTest::newRow("100000") << "100000"
                                << "10万＋" << qint64(100000);
        QTest::newRow("negative") << "-20000"
                                  << "-20000" << qint64(-20000);
        QTest::newRow("(null)") << "(null)"
                                << "(null)" << qint64(0);
        QTest::newRow("<null>") << "<null>"
                                << "<null>" << qint64(0);
    }

    void countFolding()
    {
        QFETCH(QString, count);
        QFETCH(QString, expected);
        QFETCH(qint64, raw);
        KTMessageTableItem item;
        // The three counts must fold alike, so one input goes to all of them. Likes and collects
        // are also checked for the unfolded number kept beside the text.
        item.setCommentCount(count);
        item.setLikeCount(count);
        item.setCollectcount(count);
        QCOMPARE(item.commentCount(), expected);
        QCOMPARE(item.likeCount(), expected);
        QCOMPARE(item.collectcount(), expected);
        QCOMPARE(item.likeCountValue(), raw);
        QCOMPARE(item.collectcountValue(), raw);
    }

    // Counts sent as JSON numbers: whole numbers only, saturated at the 64-bit range, so
    // the folded text always stands for the raw count that the actions add to.
    void countsFromNumbers_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("raw");
        // The largest 64-bit value is 9223372036854775807; divided by 10000 and rounded down it
        // gives the 922337203685477 shown below.
        const qint64 top = std::numeric_limits<qint64>::max();
        QTest::newRow("12000") << QJsonValue(12000) << "1万＋" << qint64(12000);
        QTest::newRow("whole real") << QJsonValue(12.0) << "12" << qint64(12);
        QTest::newRow("1e20") << QJsonValue(1e20) << "922337203685477万＋" << top;
        // The smallest real number above the 64-bit range. It has to be limited before conversion,
        // since converting an out-of-range real to an integer is undefined in C++.
        QTest::newRow("2^63") << QJsonValue(9223372036854775808.0) << "922337203685477万＋" << top;
        // Limited at the lower end instead, and shown in full because negative counts are not
        // folded.
        QTest::newRow("-1e20") << QJsonValue(-1e20) << "-9223372036854775808"
                               << std::numeric_limits<qint64>::min();
        // A fraction is not rounded or cut to 2: it is no valid count and gives 0, as a boolean
        // does. Digits sent as text are still accepted.
        QTest::newRow("fraction") << QJsonValue(2.5) << "0" << qint64(0);
        QTest::newRow("true") << QJsonValue(true) << "0" << qint64(0);
        QTest::newRow("text") << QJsonValue("12") << "12" << qint64(12);
    }
    void countsFromNumbers()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, shown);
        QFETCH(qint64, raw);
        const auto item = KTMessageTableItem::detailModelWithDict(
            QJsonObject{{"likecount", value}, {"collectcount", value}, {"commentcount", value}});
        QCOMPARE(item->likeCount(), shown);
        QCOMPARE(item->collectcount(), shown);
        QCOMPARE(item->commentCount(), shown);
        QCOMPARE(item->likeCountValue(), raw);
        QCOMPARE(item->collectcountValue(), raw);
        QCOMPARE(KTMessageTableItem::foldedCount(QString::number(raw)), item->likeCount());
    }

    // The shown text cannot be used for arithmetic. 30000 is shown as "3万＋", and reading that back
    // as a number gives 3, so adding one like would lead to 4. Code that changes a count must
    // start from likeCountValue().
    void foldedCountReadsBackItsLeadingDigits()
    {
        KTMessageTableItem item;
        item.setLikeCount("30000");
        QCOMPARE(kit::intValue(item.likeCount()), 3);
        QCOMPARE(item.likeCountValue(), qint64(30000));
    }

    void factoryReadsEveryField()
    {
        using namespace kt::test::fixtures;
        const auto item = KTMessageTableItem::detailModelWithDict(boardNinePhotoPost(kNow));
        QCOMPARE(item->postID(), QStringLiteral("1002"));
        QCOMPARE(item->userID(), QStringLiteral("20151002"));
        QCOMPARE(item->avatorUrl(), QStringLiteral("http://127.0.0.1/avatar/1002.jpg"));
        QCOMPARE(item->nickName(), QStringLiteral("旅行的猫"));
        QCOMPARE(item->content(), QStringLiteral("九张照片记录这次的旅行，最喜欢第五张。"));
        // One addtime value feeds both forms: five minutes before 06:13 is the 06:08 in the next
        // line.
        QCOMPARE(item->addTime(), QStringLiteral("5分钟前"));
        QCOMPARE(item->commentAddTime(), QStringLiteral("2023-11-15 06:08"));
        QCOMPARE(item->commentCount(), QStringLiteral("3"));
        QCOMPARE(item->likeCount(), QStringLiteral("1万＋"));
        QCOMPARE(item->likeCountValue(), qint64(12500));
        QCOMPARE(item->collectcount(), QStringLiteral("1"));
        QCOMPARE(item->isLike(), QStringLiteral("99"));
        QCOMPARE(item->isCollect(), QStringLiteral("1"));
        QCOMPARE(item->topicID(), QStringLiteral("12"));
        QCOMPARE(item->attachmentCount(), 9);
        QCOMPARE(item->attachment()->at(0).toObject().value("filepath").toString(),
                 QStringLiteral("http://127.0.0.1/photos/1.jpg"));
        QCOMPARE(item->sex(), QStringLiteral("2"));
        QCOMPARE(item->age(), QStringLiteral("25"));
        QCOMPARE(item->comefrom(), QStringLiteral("周末去哪儿"));
        // Both values come from the single isattention key. They are equal until something in the
        // app sets the first one.
        QCOMPARE(item->attentionStatus(), QStringLiteral("2"));
        QCOMPARE(item->followStatus(), QStringLiteral("2"));
        QCOMPARE(item->iosAdvertURL(), QString(""));
        QCOMPARE(item->url(), QString(""));
        QVERIFY(!item->isTop());
        QVERIFY(!item->isShowTotalText());

        // The photo post leaves the advert address empty, so a promotion post covers that field
        // and a template post covers the form fields. The extend value stays as JSON text and is
        // not parsed.
        const auto promotion = KTMessageTableItem::detailModelWithDict(boardPromotionPost(kNow));
        QCOMPARE(promotion->iosAdvertURL(), QStringLiteral("https://example.invalid/app/hotspot"));
        const auto templ = KTMessageTableItem::detailModelWithDict(boardTemplatePost(kNow));
        QCOMPARE(templ->showTemplateURL(), boardTemplateAddress());
        QCOMPARE(templ->extend(), QStringLiteral("{\"choice\":\"秋天\",\"votes\":[3,5,9,2]}"));
    }

    // setAttentionStatus() changes only the app's view of the relation, while followStatus() keeps
    // what the server sent. The number 0 arrives as the text "0".
    void followActionLeavesServerRelation()
    {
        const auto item = KTMessageTableItem::detailModelWithDict(postWith({{"isattention", 0}}));
        item->setAttentionStatus("1");
        QCOMPARE(item->attentionStatus(), QStringLiteral("1"));
        QCOMPARE(item->followStatus(), QStringLiteral("0"));
    }

    // The value 99 pins a post whether it is sent as text, integer or real. A value of "1" does
    // not, so the field must not be treated as an ordinary true or false flag.
    void pinned_data()
    {
        QTest::addColumn<QJsonValue>("istop");
        QTest::addColumn<bool>("pinned");
        QTest::newRow("text 99") << QJsonValue("99") << true;
        QTest::newRow("number 99") << QJsonValue(99) << true;
        QTest::newRow("real 99") << QJsonValue(99.0) << true;
        QTest::newRow("1") << QJsonValue("1") << false;
        QTest::newRow("0") << QJsonValue(0) << false;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
    }

    void pinned()
    {
        QFETCH(QJsonValue, istop);
        QFETCH(bool, pinned);
        QCOMPARE(KTMessageTableItem::detailModelWithDict(postWith({{"istop", istop}}))->isTop(), pinned);
    }

    void missingAndNullValues_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("percentAt");  // the "%@" form the ordinary text fields take
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "(null)";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "<null>";
    }

    void missingAndNullValues()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, percentAt);
        // The list is held in a named variable because an initializer_list does not own its
        // elements: the array behind it lives as long as this variable, and so outlasts the call
        // to postWith().
        std::initializer_list<std::pair<QString, QJsonValue>> all = {
            {"avatar", value},       {"nickname", value},      {"content", value},      {"addtime", value},
            {"commentcount", value}, {"likecount", value},     {"collectcount", value}, {"url", value},
            {"islike", value},       {"iscollect", value},     {"userid", value},       {"id", value},
            {"topic_id", value},     {"attachment", value},    {"sex", value},          {"age", value},
            {"extend", value},       {"show_template", value}, {"isattention", value},  {"comefrom", value},
            {"ios_url", value}};
        const auto item = KTMessageTableItem::detailModelWithDict(postWith(all));

        // "As it comes": absent, never "(null)".
        QVERIFY(item->avatorUrl().isNull());
        QVERIFY(item->nickName().isNull());
        // Without these a post is an ordinary post with no topic line.
        QCOMPARE(item->iosAdvertURL(), QString(""));
        QCOMPARE(item->comefrom(), QString(""));
        // Comparing with "" is not enough here, since a null QString equals an empty one. The
        // separate check makes sure that the value is present but empty.
        QVERIFY(!item->iosAdvertURL().isNull());

        // These fields turn an absent value into visible placeholder text, so testing them for
        // emptiness does not reveal a missing value. The counts show the placeholder too, while
        // the raw like count below is 0.
        for (const QString& text :
             {item->content(), item->commentCount(), item->likeCount(), item->collectcount(), item->url(),
              item->isLike(), item->isCollect(), item->userID(), item->postID(), item->topicID(), item->sex(),
              item->age(), item->extend(), item->showTemplateURL(), item->attentionStatus(),
              item->followStatus()})
            QCOMPARE(text, percentAt);
        QCOMPARE(item->likeCountValue(), qint64(0));
        QVERIFY(!item->attachment());
        // Time stamp 0: 1970-01-01 00:00 UTC in the phone's zone (UTC+8 here).
        QCOMPARE(item->addTime(), QStringLiteral("01-01"));
        QCOMPARE(item->commentAddTime(), QStringLiteral("1970-01-01 08:00"));
    }

    // Only a JSON array makes a photo list; a lone dictionary or address is not wrapped into one.
    // An empty array still gives a list, with 0 entries, which is different from having no list.
    void attachmentOnlyFromAList_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("count");  // -1: no photo list
        QTest::newRow("dictionary") << QJsonValue(QJsonObject{{"filepath", "x"}}) << -1;
        QTest::newRow("text") << QJsonValue("http://127.0.0.1/photos/1.jpg") << -1;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << -1;
        QTest::newRow("empty list") << QJsonValue(QJsonArray()) << 0;
        QTest::newRow("two") << QJsonValue(QJsonArray{kt::test::fixtures::boardPhoto(1),
                                                      kt::test::fixtures::boardPhoto(2)})
                             << 2;
    }

    void attachmentOnlyFromAList()
    {
        QFETCH(QJsonValue, value);
        QFETCH(int, count);
        const auto item = KTMessageTableItem::detailModelWithDict(postWith({{"attachment", value}}));
        // attachmentCount() is 0 both for no list and for an empty one. Code that goes on to use
        // the list has to test attachment() itself.
        QCOMPARE(bool(item->attachment()), count >= 0);
        QCOMPARE(item->attachmentCount(), std::max(count, 0));
    }

    // A reply of the wrong type still yields a record, filled as if every key were missing, so the
    // caller gets placeholders and not a null pointer.
    void replyThatIsNotADictionary()
    {
        const auto item = KTMessageTableItem::detailModelWithDict(QJsonValue("not a post"));
        QCOMPARE(item->postID(), QStringLiteral("(null)"));
        QCOMPARE(item->iosAdvertURL(), QString(""));
        QVERIFY(!item->isTop());
    }

    // A record that was never filled has null strings. This differs from one made from a reply
    // without values, whose postID() is the text "(null)".
    void emptyRecord()
    {
        KTMessageTableItem item;
        QVERIFY(item.postID().isNull());
        QVERIFY(item.content().isNull());
        QVERIFY(!item.attachment());
        QVERIFY(!item.isTop());
        QVERIFY(!item.isShowTotalText());
    }

    void equality()
    {
        // 59 minutes old, one minute short of the change to hours that the last step needs.
        const QJsonObject post = postWith({{"addtime", QString::number(qint64(kNow) - 59 * 60)}});
        const auto a = KTMessageTableItem::detailModelWithDict(post);
        const auto b = KTMessageTableItem::detailModelWithDict(post);
        QVERIFY(a->isEqual(a.get()));
        QVERIFY(a->isEqual(b.get()));
        // Equal records must have equal hashes, or a hashed container could hold the same record
        // twice.
        QCOMPARE(a->hash(), b->hash());
        QVERIFY(!a->isEqual(nullptr));

        const auto other = KTMessageTableItem::detailModelWithDict(postWith({{"id", "2001"}}));
        QVERIFY(!b->isEqual(other.get()));

        // A subclass's record never equals a base record with the same values.
        KTCommentSubjectLikeItem sub;
        sub.setPostID(a->postID());
        sub.setAddTime(post.value("addtime").toString());
        QCOMPARE(sub.addTime(), a->addTime());
        // Asked from both sides, because equality has to be symmetric whichever record makes the
        // comparison.
        QVERIFY(!a->isEqual(&sub));
        QVERIFY(!sub.isEqual(a.get()));

        // A minute later the same post reads "1小时前" and is another record.
        clock->advance(60);
        // The age is now 3540 + 60 = 3600 s, so the same JSON gives a new time text, while the
        // earlier record keeps its 59 minutes. Equality therefore depends on when a record was
        // made; to find the same post again, compare postID().
        const auto later = KTMessageTableItem::detailModelWithDict(post);
        QCOMPARE(later->addTime(), QStringLiteral("1小时前"));
        QVERIFY(!a->isEqual(later.get()));
    }
};

KT_TEST(TestKTMessageTableItem)
#include "tst_KTMessageTableItem.moc"
