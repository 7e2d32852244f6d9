/*
 * Checks how server JSON becomes the text and numbers of a comment and of its post, and how
 * template addresses and form answers are read. The record tests take a valid fixture, change or
 * remove single keys, build the item and compare its getters. Much of this concerns odd input:
 * numbers sent as text, missing keys, wrong types and values out of range. The clock is fixed at
 * kNow so that times counted from now come out the same on each run.
 */
#include "MessageBoard/KTCommentSubjectItem.h"
#include "MessageBoard/KTCommentTableItem.h"
#include "Post/KTTopicTemplate.h"
#include "kit/core/Clock.h"
#include "support/TestNow.h"
#include "support/TestRegistry.h"
#include "support/fixtures/BoardPosts.h"
#include "support/fixtures/CommentFixtures.h"

#include <QTest>

using kt::test::kNow;

namespace {

// Starts from a complete comment and changes just the keys a test names. An undefined value
// removes the key, which is how the data rows spell "missing".
QJsonObject commentWith(std::initializer_list<std::pair<QString, QJsonValue>> values)
{
    QJsonObject comment = kt::test::fixtures::commentOf("5001", "u10", qint64(kNow) - 60, "好看");
    for (const auto& [key, value] : values) {
        if (value.isUndefined())
            comment.remove(key);
        else
            comment[key] = value;
    }
    return comment;
}

}  // namespace

// The two records of a post's page (a comment, the post itself) and the template format
// that posts with a form carry.
class TestKTCommentRecords : public QObject {
    Q_OBJECT
    std::unique_ptr<kit::VirtualClock> clock;

private slots:
    void init() { clock = std::make_unique<kit::VirtualClock>(kNow); }
    void cleanup() { clock.reset(); }

    // Counts below 10000 are shown as they are; from there on the text gives whole ten-thousands,
    // rounded down: 25999 / 10000 = 2. The numeric value keeps the full count beside the shortened
    // text.
    void commentLikeCount_data()
    {
        QTest::addColumn<QJsonValue>("likecount");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("value");
        QTest::newRow("9999") << QJsonValue("9999") << "9999" << qint64(9999);
        QTest::newRow("10000") << QJsonValue(10000) << "1万＋" << qint64(10000);
        QTest::newRow("25999") << QJsonValue("25999") << "2万＋" << qint64(25999);
        QTest::newRow("123456") << QJsonValue(123456) << "12万＋" << qint64(123456);
        // A missing count shows the text "(null)", while its number is 0.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "(null)" << qint64(0);
        // 1e20 does not fit in a qint64, so the value stops at 9223372036854775807, and that
        // divided by 10000 gives the 922337203685477 shown.
        QTest::newRow("beyond 64 bits")
            << QJsonValue(1e20) << "922337203685477万＋" << std::numeric_limits<qint64>::max();
    }
    void commentLikeCount()
    {
        QFETCH(QJsonValue, likecount);
        QFETCH(QString, shown);
        QFETCH(qint64, value);
        const auto item = KTCommentTableItem::detailModelWithDict(commentWith({{"likecount", likecount}}));
        QCOMPARE(item->likeCount(), shown);
        QCOMPARE(item->likeCountValue(), value);
    }

    // Comment times are shown as date and time in UTC+8, so epoch 0 reads 08:00. Text that is no
    // number is taken as 0 and gives the same result.
    void commentTimeIsAbsolute_data()
    {
        QTest::addColumn<QJsonValue>("addtime");
        QTest::addColumn<QString>("shown");
        QTest::newRow("epoch") << QJsonValue("0") << "1970-01-01 08:00";
        QTest::newRow("a minute ago") << QJsonValue(QString::number(qint64(kNow) - 60)) << "2023-11-15 06:12";
        QTest::newRow("a number") << QJsonValue(kNow) << "2023-11-15 06:13";
        QTest::newRow("not a number") << QJsonValue("abc") << "1970-01-01 08:00";
    }
    void commentTimeIsAbsolute()
    {
        QFETCH(QJsonValue, addtime);
        QFETCH(QString, shown);
        QCOMPARE(KTCommentTableItem::detailModelWithDict(commentWith({{"addtime", addtime}}))->addTime(),
                 shown);
    }

    // Empty and missing differ here: an empty touserid makes a plain comment even when a name is
    // given, while two missing keys still make a reply, with "(null)" as the name.
    void replyRule_data()
    {
        QTest::addColumn<QJsonValue>("tonickname");
        QTest::addColumn<QJsonValue>("touserid");
        QTest::addColumn<QString>("shown");
        const QJsonValue missing(QJsonValue::Undefined);
        QTest::newRow("both empty") << QJsonValue("") << QJsonValue("") << "好看";
        QTest::newRow("name without id") << QJsonValue("阿杰") << QJsonValue("") << "好看";
        QTest::newRow("a reply") << QJsonValue("阿杰") << QJsonValue("u11") << "回复阿杰:好看";
        // Kept as the server's old clients show it.
        QTest::newRow("both missing") << missing << missing << "回复(null):好看";
    }
    void replyRule()
    {
        QFETCH(QJsonValue, tonickname);
        QFETCH(QJsonValue, touserid);
        QFETCH(QString, shown);
        const auto item = KTCommentTableItem::detailModelWithDict(
            commentWith({{"tonickname", tonickname}, {"touserid", touserid}}));
        QCOMPARE(item->shownText(), shown);
        // The content starts with other characters, so the prefix in the expected text is enough
        // to tell a reply from a plain comment.
        QCOMPARE(item->isReply(), shown.startsWith("回复"));
    }

    // Ids and flags are read as text even when they arrive as JSON numbers: 77 becomes "77" and 2
    // becomes "2". The values not named in the call come from the fixture.
    void commentReadsEveryField()
    {
        const auto item = KTCommentTableItem::detailModelWithDict(commentWith({{"id", 77},
                                                                               {"islike", "99"},
                                                                               {"region", "北京"},
                                                                               {"toregion", "上海"},
                                                                               {"tosex", 2},
                                                                               {"toavatar", "a.jpg"}}));
        QCOMPARE(item->commentID(), QString("77"));
        QCOMPARE(item->userID(), QString("u10"));
        QCOMPARE(item->isLike(), QString("99"));
        QCOMPARE(item->userSex(), QString("1"));
        QCOMPARE(item->userlocation(), QString("北京"));
        QCOMPARE(item->toRegion(), QString("上海"));
        QCOMPARE(item->toSex(), QString("2"));
        QCOMPARE(item->toAvatar(), QString("a.jpg"));
        QCOMPARE(item->avatorUrl(), QString("http://127.0.0.1/avatar/10.jpg"));
        // Text "as received": a null nickname is absent, never the text "<null>".
        const auto bare = KTCommentTableItem::detailModelWithDict(
            commentWith({{"nickname", QJsonValue::Null}, {"content", QJsonValue::Undefined}}));
        QVERIFY(bare->nickName().isNull());
        QVERIFY(bare->content().isNull());
        // An array in place of an object is read like a record without keys. A missing id becomes
        // the text "(null)", unlike the nickname and content above, which become null strings.
        QVERIFY(KTCommentTableItem::detailModelWithDict(QJsonArray{1})->commentID() == "(null)");
    }

    // The post's page reads the same JSON as the board but must not take over the pin or the
    // advert link, so both are set here to values that would show if they were read.
    void subjectLeavesBoardOnlyFieldsUnread()
    {
        QJsonObject post = kt::test::fixtures::boardNinePhotoPost(kNow);
        post["istop"] = "99";
        post["ios_url"] = "https://example.invalid/app";
        post.remove("comefrom");
        post["commentcount"] = "12345";
        const auto item = KTCommentSubjectItem::detailModelWithDict(post);
        QVERIFY(!item->isTop());
        QCOMPARE(item->iosAdvertURL(), QString(""));
        QVERIFY(item->isShowTotalText());
        QCOMPARE(item->comefrom(), QString(""));
        QCOMPARE(item->commentCount(), QString("1万＋"));
        QCOMPARE(item->commentCountValue(), qint64(12345));
        // The same moment in two forms: relative to the fixed clock, and as a date five minutes
        // before the 06:13 of kNow.
        QCOMPARE(item->addTime(), QString("5分钟前"));
        QCOMPARE(item->commentAddTime(), QString("2023-11-15 06:08"));
        QCOMPARE(item->attentionStatus(), QString("2"));
        QCOMPARE(item->followStatus(), QString("2"));
        QCOMPARE(item->attachmentCount(), 9);

        // A text where the list should be counts as no photos, and a missing key leaves no
        // attachment at all.
        post["attachment"] = "photos";
        QCOMPARE(KTCommentSubjectItem::detailModelWithDict(post)->attachmentCount(), 0);
        post.remove("attachment");
        QVERIFY(!KTCommentSubjectItem::detailModelWithDict(post)->attachment());
    }

    // A height is read from at most three characters after its keyword, "wheight" for the form and
    // "rheight" for the display, and just when "width" occurs somewhere in the address. In
    // "wheight80&" the three characters are "80&", which give 80; in "wheight1200" they are "120".
    void templateHeights_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<double>("form");
        QTest::addColumn<double>("display");
        QTest::newRow("both") << "http://h/t?wheight150&rheight120&width320" << 150.0 << 120.0;
        QTest::newRow("ampersand after two digits") << "http://h/t?wheight80&width=1" << 80.0 << 0.0;
        QTest::newRow("four digits read three") << "http://h/t?wheight1200width" << 120.0 << 0.0;
        // The three characters are "=15", which do not start with a digit, so the height is 0.
        QTest::newRow("equals sign") << "http://h/t?wheight=150&rheight=90&width" << 0.0 << 0.0;
        QTest::newRow("no width") << "http://h/t?wheight150&rheight120" << 0.0 << 0.0;
        QTest::newRow("case matters") << "http://h/t?WHEIGHT150&rheight120&WIDTH" << 0.0 << 0.0;
        // "width" may come before the keyword, and a tail shorter than three characters is read as
        // far as it goes.
        QTest::newRow("short tail") << "http://h/t/width/rheight8" << 0.0 << 8.0;
        QTest::newRow("nothing after") << "http://h/t/width/rheight" << 0.0 << 0.0;
        // "-50" does not become a negative height; the result is 0.
        QTest::newRow("negative") << "http://h/t/rheight-50width" << 0.0 << 0.0;
        QTest::newRow("ten characters") << "rheight9wi" << 0.0 << 0.0;
        QTest::newRow("keywords only") << "rheight99width" << 0.0 << 99.0;
        QTest::newRow("(null)") << "(null)" << 0.0 << 0.0;
        QTest::newRow("empty") << "" << 0.0 << 0.0;
    }
    void templateHeights()
    {
        QFETCH(QString, address);
        QFETCH(double, form);
        QFETCH(double, display);
        QCOMPARE(KTTopicTemplate::formHeight(address), form);
        QCOMPARE(KTTopicTemplate::displayHeight(address), display);
        // Being in use depends on the length alone, more than 10 characters, so an address can be
        // in use and still have both heights 0.
        QCOMPARE(KTTopicTemplate::isInUse(address), address.size() > 10);
    }

    // A refusal needs a JSON object whose status is not 1; a missing status counts as such. An
    // empty answer, text that is not JSON and an array pass as accepted with no data. For an
    // accepted object or list the extend is the message as indented JSON with the blanks taken out
    // and the line breaks kept, so "a b" turns into "ab".
    void sendDataAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("text");  // the extend, or the message of a refusal
        QTest::newRow("blank inside a value goes")
            << R"({"status":"1","message":{"name":"a b"}})" << false << "{\n\"name\":\"ab\"\n}";
        QTest::newRow("status as a number")
            << R"({"status":1,"message":{"n":2}})" << false << "{\n\"n\":2\n}";
        QTest::newRow("a list") << R"({"status":"1","message":[1, 2]})" << false << "[\n1,\n2\n]";
        QTest::newRow("message a text") << R"({"status":"1","message":"ok"})" << false << "";
        QTest::newRow("message missing") << R"({"status":"1"})" << false << "";
        QTest::newRow("refused") << R"({"status":"0","message":"请选择一项"})" << true << "请选择一项";
        QTest::newRow("status missing") << R"({"message":"x"})" << true << "x";
        // A status is its number or that number's text, never a truth value.
        QTest::newRow("status true") << R"({"status":true,"message":"x"})" << true << "x";
        QTest::newRow("empty answer") << "" << false << "";
        QTest::newRow("not JSON") << "undefined" << false << "";
        QTest::newRow("an array") << R"([{"status":"1"}])" << false << "";
    }
    void sendDataAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, refused);
        QFETCH(QString, text);
        const KTTopicTemplate::SendData read = KTTopicTemplate::readSendData(answer);
        QCOMPARE(read.refused, refused);
        QCOMPARE(refused ? read.message : read.extend, text);
        // Comparing with "" also succeeds for a null string, so the extend is checked for null
        // separately.
        if (!refused)
            QVERIFY(!read.extend.isNull());
    }

    // The data is appended as one path component. Its slash becomes %2F and its question mark %3F,
    // as otherwise they would split the path or start a query. Without data the address still gets
    // its closing slash, and an address that is not http or https gives an empty URL.
    void displayAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("extend");
        QTest::addColumn<QString>("url");
        QTest::newRow("data in one component")
            << "http://h/t/rheight120width"
            << "{\n\"a\":\"b/c?d\"\n}"
            << "http://h/t/rheight120width/%7B%0A%22a%22%3A%22b%2Fc%3Fd%22%0A%7D";
        QTest::newRow("https, no data") << "https://h/t"
                                        << ""
                                        << "https://h/t/";
        QTest::newRow("not a web address") << "javascript:alert(1)//rheight120width"
                                           << "x"
                                           << "";
    }
    void displayAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, extend);
        QFETCH(QString, url);
        // Compared in fully encoded form, so that the escapes themselves are visible in the
        // result.
        QCOMPARE(KTTopicTemplate::displayURL(address, extend).toString(QUrl::FullyEncoded), url);
    }
};

KT_TEST(TestKTCommentRecords)
#include "tst_KTCommentRecords.moc"
