/*
 * Tests how a message cell measures, lays out and reuses itself for board posts. A post is built
 * as JSON, turned into an item and followed along two routes that must agree: the static measuring
 * functions, which need no cell, and the frames a real cell has after setMessageItem. Data rows
 * vary photos, links, templates and author fields, and several tests set further items on one cell
 * to see that nothing of an earlier one lingers. A fixed clock and a freshly reset screen keep
 * times and widths constant, so expected lengths are written out for a 320-point screen.
 */
#include "Common/KTUtility.h"
#include "MessageBoard/KTMessageTableCell.h"
#include "kit/core/Clock.h"
#include "kit/image/ImageLoader.h"
#include "kit/ui/Button.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/web/FakeWebView.h"
#include "kit/web/InlineWebView.h"
#include "support/AppFixture.h"
#include "support/TestNow.h"
#include "support/TestRegistry.h"
#include "support/fixtures/BoardPosts.h"

#include <QTest>
#include <cmath>

using namespace kt::test::fixtures;

using kt::test::kNow;

namespace {

// Photos are numbered from 1, so the first one's address ends in photos/1.jpg, which the image
// checks rely on. A count of 0 gives an empty list. For two or more photos the width and height do
// not affect the expected layout, as the grid squares depend on the screen width alone.
QJsonArray photoList(int count, int width = 640, int height = 480)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(boardPhoto(i + 1, width, height));
    return list;
}

// Lays the given fields over a text post. A key already in the post is replaced, and if a key is
// given twice the later value wins. The post is taken by value, so the changes stay local to the
// call. With no values the result is the plain text post, used below to see what a reused cell
// forgets.
KTMessageTableItemPtr itemWith(std::initializer_list<std::pair<QString, QJsonValue>> values,
                               QJsonObject post = boardTextPost(kNow))
{
    for (const auto& [key, value] : values)
        post[key] = value;
    return KTMessageTableItem::detailModelWithDict(post);
}

// Gives null when the template view holds no FakeWebView, which is the state expected after a
// refused template address. Callers that dereference the result need a page loaded first.
kit::FakeWebView* fakeOf(const KTMessageTableCell& cell)
{
    return qobject_cast<kit::FakeWebView*>(cell.webView()->webView());
}

// The page the cell's template view was last asked to load; empty when none.
QUrl loadedPage(const KTMessageTableCell& cell)
{
    const kit::FakeWebView* fake = fakeOf(cell);
    // Both checks are needed: the cast may have given null, and last() must not be called on an
    // empty list.
    return fake && !fake->loadedRequests().isEmpty() ? fake->loadedRequests().last() : QUrl();
}

// Reads the view's own hidden flag. isVisible() would not do, because the cells are not put on
// screen and a child counts as visible only when its ancestors are.
bool shown(const QWidget* view)
{
    return !view->isHidden();
}

}  // namespace

// QTest calls init() and cleanup() around each test function and, where there is a _data partner,
// around each data row, so a screen size set by one test does not reach the next.
class TestKTMessageTableCell : public QObject {
    Q_OBJECT
    std::unique_ptr<kt::test::AppFixture> app;
    std::unique_ptr<kit::VirtualClock> clock;

    // Functions and not constants, because both lengths follow the current screen size, which
    // derivedLengths() changes midway. On the 320-point screen they are 290 and 280 / 3.
    static double A() { return KTMessageTableCell::contentWidth(); }
    static double S() { return KTMessageTableCell::gridSide(); }

private slots:
    // The clock is pinned to kNow, the moment also handed to the post fixtures, so a relative time
    // such as the one in actionBar() gives the same text on any day. The app fixture comes first
    // and the clock after it.
    void init()
    {
        app = std::make_unique<kt::test::AppFixture>();
        clock = std::make_unique<kit::VirtualClock>(kNow);
        kit::Screen::mainScreen().reset();
    }
    // Undoes init() in reverse, the clock going before the app fixture. The main screen is shared
    // by the whole process, so the larger size left by derivedLengths() must be taken back here.
    void cleanup()
    {
        kit::Screen::mainScreen().reset();
        clock.reset();
        app.reset();
    }

    void derivedLengths()
    {
        QCOMPARE(KTMessageTableCell::screenScale(), 1.0);
        // 320 less 14 for the card's side margins and 2 * 8 for the padding inside it.
        QCOMPARE(A(), 290.0);
        // Three squares with two gaps of 5 fill the content width: (290 - 2 * 5) / 3, about 93.33.
        QCOMPARE(S(), 280.0 / 3);
        // The nickname's cap (141) and the topic line's (176) on a 320-point screen.
        const QString longName(60, QChar(0x6C49));
        // Sixty wide characters overflow the cap, so the result is the cap itself and not the
        // width of the text.
        QCOMPARE(KTMessageTableCell::measure(*itemWith({{"nickname", longName}})).nickNameWidth, 141.0);
        KTMessageTableCell cell;
        cell.setMessageItem(itemWith({{"comefrom", longName}}));
        QCOMPARE(cell.comeFrom()->frame().width(), 176.0);

        // The static lengths follow the new size at once. A second cell is made for the frame
        // checks, since the first was laid out for the smaller screen.
        kit::Screen::mainScreen().setSize(kit::Screen::kSize47);
        QCOMPARE(A(), 342.59375);
        KTMessageTableCell wide;
        wide.setMessageItem(KTMessageTableItem::detailModelWithDict(boardTemplatePost(kNow)));
        // The content width has a fraction, 342.59375, but the page is expected at a whole 342
        // points. The text font grows too: 16 pixels here against the 15 that rowHeights()
        // measures with.
        QCOMPARE(wide.webView()->frame().width(), 342.0);
        QCOMPARE(wide.contentText()->font().pixelSize(), 16);
    }

    // Expected heights include the 8-point gap below the photos. A single photo is scaled to the
    // content width, 290 * 300 / 400 = 217.5, plus 8 = 225.5, but gets no taller than a square:
    // 300 x 400 would need 386.67 and is held to 290 + 8 = 298. Several photos form rows of
    // squares with gaps of 5.
    void photoBlock_data()
    {
        QTest::addColumn<QJsonValue>("attachment");
        QTest::addColumn<double>("photoTotalHeight");
        const double s = 280.0 / 3;
        QTest::newRow("none") << QJsonValue(QJsonArray()) << 0.0;
        QTest::newRow("not a list") << QJsonValue("photo.jpg") << 0.0;
        QTest::newRow("one 400x300") << QJsonValue(photoList(1, 400, 300)) << 225.5;
        QTest::newRow("one 300x400: square") << QJsonValue(photoList(1, 300, 400)) << 298.0;
        // A side of zero or less, or no size at all, leaves no usable ratio, so the block vanishes
        // together with its 8-point gap.
        QTest::newRow("one 0 wide") << QJsonValue(photoList(1, 0, 300)) << 0.0;
        QTest::newRow("one negative high") << QJsonValue(photoList(1, 400, -3)) << 0.0;
        QTest::newRow("one without size")
            << QJsonValue(QJsonArray{QJsonObject{{"filepath", "http://127.0.0.1/p.jpg"}}}) << 0.0;
        // Sizes may arrive as text: 400px counts as 400 and 300.0 as 300, which gives the same
        // 225.5 as the numeric 400 x 300.
        QTest::newRow("one with text size")
            << QJsonValue(QJsonArray{QJsonObject{{"filepath", "x"}, {"width", "400px"}, {"height", "300.0"}}})
            << 225.5;
        // Sizes are read finite, non-negative and capped: no row is infinitely tall.
        const auto one = [](const QJsonValue& width, const QJsonValue& height) {
            return QJsonValue(
                QJsonArray{QJsonObject{{"filepath", "x"}, {"width", width}, {"height", height}}});
        };
        QTest::newRow("one 1e308 square") << one(1e308, 1e308) << 298.0;
        QTest::newRow("one 1 wide, 1e308 high") << one(1, 1e308) << 298.0;
        // The text 1e999 is beyond the range of a double. It has to end in a block of 0, like a
        // missing width, and not in an infinite or undefined height.
        QTest::newRow("one infinitely wide") << one("1e999", "300") << 0.0;
        QTest::newRow("two") << QJsonValue(photoList(2)) << s + 8;
        QTest::newRow("three") << QJsonValue(photoList(3)) << s + 8;
        // Two rows: 2 * 93.33 + 5 + 8 = 199.67, the same for four photos as for six.
        QTest::newRow("four") << QJsonValue(photoList(4)) << 2 * s + 5 + 8;
        QTest::newRow("six") << QJsonValue(photoList(6)) << 2 * s + 5 + 8;
        // Three rows: 3 * 93.33 + 2 * 5 + 8 = 298, which happens to equal the height of a single
        // square photo. Ten photos give the same, as the grid stops at nine.
        QTest::newRow("seven") << QJsonValue(photoList(7)) << 298.0;
        QTest::newRow("nine") << QJsonValue(photoList(9)) << 298.0;
        QTest::newRow("ten") << QJsonValue(photoList(10)) << 298.0;
    }

    void photoBlock()
    {
        QFETCH(QJsonValue, attachment);
        QFETCH(double, photoTotalHeight);
        const auto item = itemWith({{"attachment", attachment}});
        const KTMessageTableCellMetrics v = KTMessageTableCell::measure(*item);
        // qFuzzyCompare works relative to its operands and is of no use against 0, which several
        // rows expect, so 1 is added to both sides.
        QVERIFY(qFuzzyCompare(1 + v.photoTotalHeight, 1 + photoTotalHeight));
        QVERIFY(std::isfinite(KTMessageTableCell::heightForMessageItem(*item)));

        // The row and the card grow by the photo block; the text starts below it.
        KTMessageTableCell cell;
        cell.setMessageItem(item);
        QCOMPARE(cell.cellBg()->frame().height(), KTMessageTableCell::heightForMessageItem(*item));
        // 8 above the avatar, 40 for the avatar and 7 below it put the text at 55 when there are
        // no photos. The block pushes it down by its full height, gap included.
        QCOMPARE(cell.contentText()->frame().y(), 8 + 40 + 7 + v.photoTotalHeight);
        QCOMPARE(cell.topBG()->frame().bottom(), cell.cellBg()->frame().bottom());
    }

    // Several rows sit right at a limit: a link takes up height at 11 characters but not at 10,
    // and an ios_url makes a promotion at 2 but not at 1. A template gets a height when its
    // address has rheight followed by a positive number and also contains the word width.
    void rowHeights_data()
    {
        QTest::addColumn<QJsonObject>("post");
        QTest::addColumn<bool>("appPush");
        QTest::addColumn<double>("webLink");
        QTest::addColumn<double>("webView");
        const QJsonObject text = boardTextPost(kNow);
        auto with = [&](const char* key, const QJsonValue& value) {
            QJsonObject p = text;
            p[key] = value;
            return p;
        };
        QTest::newRow("text") << text << false << 0.0 << 0.0;
        QTest::newRow("nine photos") << boardNinePhotoPost(kNow) << false << 0.0 << 0.0;
        QTest::newRow("template") << boardTemplatePost(kNow) << false << 0.0 << 150.0;
        QTest::newRow("promotion") << boardPromotionPost(kNow) << true << 0.0 << 0.0;
        QTest::newRow("url of 10") << with("url", "http://a.b") << false << 0.0 << 0.0;
        QTest::newRow("url of 11") << with("url", "http://a.bc") << false << 25.0 << 0.0;
        QTest::newRow("template of 10") << with("show_template", "rheight9wi") << false << 0.0 << 0.0;
        QTest::newRow("template without width")
            << with("show_template", "http://127.0.0.1/t/rheight150") << false << 0.0 << 0.0;
        QTest::newRow("template height not a number")
            << with("show_template", "http://127.0.0.1/t/rheight_abc_width") << false << 0.0 << 0.0;
        // Here width stands before rheight and the height is still read, as 8. The order of the
        // two does not matter, and the digits may run to the end of the address.
        QTest::newRow("template height of one digit")
            << with("show_template", "http://127.0.0.1/width/rheight8") << false << 0.0 << 8.0;
        QTest::newRow("template height negative")
            << with("show_template", "http://127.0.0.1/t/rheight-50width") << false << 0.0 << 0.0;
        QTest::newRow("ios_url of 1") << with("ios_url", "x") << false << 0.0 << 0.0;
        QTest::newRow("ios_url of 2") << with("ios_url", "xy") << true << 0.0 << 0.0;
    }

    // Checks one height along three paths: the static function, the sum written out here and the
    // frame of a real cell. The photo height in the sum comes from measure() itself, as
    // photoBlock() already tests its values.
    void rowHeights()
    {
        QFETCH(QJsonObject, post);
        QFETCH(bool, appPush);
        QFETCH(double, webLink);
        QFETCH(double, webView);
        const auto item = KTMessageTableItem::detailModelWithDict(post);
        const KTMessageTableCellMetrics v = KTMessageTableCell::measure(*item);
        QCOMPARE(v.appPush, appPush);
        QCOMPARE(v.webLinkHeight, webLink);
        QCOMPARE(v.webViewHeight, webView);

        // 290 is the content width and 75 the cap on text height in a list row, the same cap that
        // textIsCappedInListRowsOnly() expects.
        const double ch =
            KTUtility::textHeightString(item->content(), kit::Font::systemFontOfSize(15), 290, false, 75);
        QCOMPARE(v.contentHeight, ch);
        // The fixed parts of a normal post add up to 7 + 55 + 40 + 40 + 1 = 143. A plain text post
        // is thus 143 + ch high, one with a link 168 + ch, and the template of 150 comes to 293 +
        // ch. A promotion shows no author row, time or action bar, which leaves 7 + 24 around its
        // text and photos.
        const double expected =
            appPush ? 7 + ch + v.photoTotalHeight + 24
                    : 7 + (40 + 7 + 8) + ch + webLink + webView + v.photoTotalHeight + 40 + 40 + 1;
        QCOMPARE(KTMessageTableCell::heightForMessageItem(*item), expected);

        KTMessageTableCell cell;
        cell.setMessageItem(item);
        QCOMPARE(cell.cellBg()->frame().height(), expected);
        QCOMPARE(cell.webLink()->frame().height(), webLink);
        QCOMPARE(cell.webView()->frame().height(), webView);
    }

    void textIsCappedInListRowsOnly()
    {
        QString longText;
        // Ten characters thirty times over, 300 in all, far more than fit into 75 points at a
        // width of 290.
        for (int i = 0; i < 30; ++i)
            longText += QStringLiteral("热点很快，网速很稳。");
        const auto item = itemWith({{"content", longText}});
        QCOMPARE(KTMessageTableCell::measure(*item).contentHeight, 75.0);
        // The flag lives on the item and is read at the next measurement, so the same item now
        // gives its whole height. The cell below is filled after the switch and must agree.
        item->setIsShowTotalText(true);
        const double whole = KTMessageTableCell::measure(*item).contentHeight;
        QVERIFY(whole > 200);

        KTMessageTableCell cell;
        cell.setMessageItem(item);
        QCOMPARE(cell.contentText()->frame().height(), whole);
        QCOMPARE(cell.contentText()->text(), longText);
        // The whole-text presentation shows the absolute time.
        QCOMPARE(cell.timeLabel()->text(), item->commentAddTime());

        // Empty text takes no room at all, not the height of one line.
        QCOMPARE(KTMessageTableCell::measure(*itemWith({{"content", ""}})).contentHeight, 0.0);
    }

    void photoButtons()
    {
        KTMessageTableCell cell;
        const kit::ImageLoader& loader = kit::ImageLoader::sharedLoader();

        cell.setMessageItem(itemWith({{"attachment", photoList(1, 400, 300)}}));
        // The button's frame leaves out the 8-point gap, so its height is 217.5 where
        // photoTotalHeight is 225.5.
        QCOMPARE(cell.attachment1()->frame(), QRectF(8, 55, 290, 217.5));
        // The image is asked for at twice the shown width: 2 * 290 = 580, and in the grid below 2
        // * 93.33 = 186.67, which becomes 187.
        QCOMPARE(loader.urlFor(cell.attachment1()).toString(),
                 QStringLiteral("http://127.0.0.1/photos/1.jpg@580w.jpg"));
        // A button without a photo is collapsed to an empty frame, not left where an earlier post
        // had put it.
        QCOMPARE(cell.attachment2()->frame(), QRectF());

        // A single photo of unknown size: no block, but its image is still asked for.
        cell.setMessageItem(itemWith({{"attachment", photoList(1, 0, 300)}}));
        QCOMPARE(cell.attachment1()->frame(), QRectF(8, 55, 290, 0));
        QCOMPARE(loader.urlFor(cell.attachment1()).toString(),
                 QStringLiteral("http://127.0.0.1/photos/1.jpg@580w.jpg"));

        // Four photos: two rows of two.
        const double s = S();
        cell.setMessageItem(itemWith({{"attachment", photoList(4)}}));
        QCOMPARE(cell.attachment2()->frame(), QRectF(8 + s + 5, 55, s, s));
        // The third photo starts the second row instead of filling a third column, unlike the grid
        // of seven or more below.
        QCOMPARE(cell.attachment3()->frame(), QRectF(8, 55 + s + 5, s, s));
        QCOMPARE(cell.attachment4()->frame(), QRectF(8 + s + 5, 55 + s + 5, s, s));
        QCOMPARE(cell.attachment5()->frame(), QRectF());
        QCOMPARE(loader.urlFor(cell.attachment4()).toString(),
                 QStringLiteral("http://127.0.0.1/photos/4.jpg@187w.jpg"));

        // Seven photos already take three rows; ten show the first nine.
        cell.setMessageItem(itemWith({{"attachment", photoList(7)}}));
        // The seventh photo is alone in the third row, at 55 + 2 * 98.33 = 251.67.
        QCOMPARE(cell.attachment7()->frame(), QRectF(8, 55 + 2 * (s + 5), s, s));
        QCOMPARE(cell.attachment8()->frame(), QRectF());
        cell.setMessageItem(itemWith({{"attachment", photoList(10)}}));
        QCOMPARE(cell.attachment9()->frame(), QRectF(8 + 2 * (s + 5), 55 + 2 * (s + 5), s, s));
        for (kit::Button* photo : cell.attachments())
            QVERIFY(shown(photo));

        // Reused for a text post, nothing of the photos stays.
        cell.setMessageItem(itemWith({}));
        for (kit::Button* photo : cell.attachments())
            QCOMPARE(photo->frame(), QRectF());
    }

    // The title gets a leading space when the age has one or two characters and none from three
    // on. The colour follows the sex: 1 and 2 have their own, while 0 and the text (null) share a
    // third.
    void authorRow_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("badgeTitle");
        QTest::addColumn<QColor>("badgeColour");
        QTest::newRow("male 25") << "1"
                                 << "25"
                                 << " 25" << QColor(96, 163, 230);
        QTest::newRow("female 5") << "2"
                                  << "5"
                                  << " 5" << QColor(248, 149, 171);
        QTest::newRow("unstated 100") << "0"
                                      << "100"
                                      << "100" << QColor(239, 195, 129);
        QTest::newRow("(null)") << "(null)"
                                << "(null)"
                                << "(null)" << QColor(239, 195, 129);
    }

    void authorRow()
    {
        QFETCH(QString, sex);
        QFETCH(QString, age);
        QFETCH(QString, badgeTitle);
        QFETCH(QColor, badgeColour);
        KTMessageTableCell cell;
        cell.setMessageItem(itemWith({{"sex", sex}, {"age", age}}));
        QVERIFY(shown(cell.sexAndAge()));
        QCOMPARE(cell.sexAndAge()->titleForState(kit::ControlStateNormal), badgeTitle);
        QCOMPARE(cell.sexAndAge()->backgroundColor(), badgeColour);
        QCOMPARE(cell.userName()->titleForState(kit::ControlStateNormal), QStringLiteral("小鱼"));
        QCOMPARE(cell.headImage()->frame(), QRectF(8, 8, 40, 40));
        // Right-aligned in the 306-wide card with 8 to spare, which puts x at 238. With y 15 and
        // height 26 its middle is at 28, level with the middle of the 40-point avatar.
        QCOMPARE(cell.attention()->frame(), QRectF(320 - 14 - 8 - 60, 15, 60, 26));
    }

    // Hidden on the reader's own post and where the reader already follows the author, 1 and 3. A
    // status of 2, where only the author follows, still offers the button, and so does a missing
    // value.
    void followButton_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("visible");
        QTest::newRow("none") << "0" << true;
        QTest::newRow("followed by") << "2" << true;
        QTest::newRow("own post") << "-1" << false;
        QTest::newRow("following") << "1" << false;
        QTest::newRow("both") << "3" << false;
        QTest::newRow("missing") << "(null)" << true;
    }

    void followButton()
    {
        QFETCH(QString, status);
        QFETCH(bool, visible);
        KTMessageTableCell cell;
        // An own post comes first and hides the button, so the visible rows prove that a reused
        // cell shows it again.
        cell.setMessageItem(itemWith({{"isattention", "-1"}}));
        cell.setMessageItem(itemWith({{"isattention", status}}));
        QCOMPARE(shown(cell.attention()), visible);
        if (visible)
            QCOMPARE(cell.attention()->titleForState(kit::ControlStateNormal), QStringLiteral("＋关注"));
    }

    void topicLineAndBadges()
    {
        KTMessageTableCell cell;
        // No topic: the nickname and badges sit centred on the avatar.
        cell.setMessageItem(itemWith({{"comefrom", "x"}}));
        QVERIFY(!shown(cell.comeFrom()));
        // The 10 is half of a 20-point line: with a topic the name is at 8 and the topic at 28,
        // without one the name moves down to 18. The badge lies 1 lower than the name.
        QCOMPARE(cell.userName()->frame().y(), 8 + 10.0);
        QCOMPARE(cell.sexAndAge()->frame().y(), 8 + 1 + 10.0);
        QVERIFY(!shown(cell.officiaLabel()));

        cell.setMessageItem(itemWith({{"comefrom", "(null)"}}));
        QVERIFY(shown(cell.comeFrom()));
        QCOMPARE(cell.comeFrom()->titleForState(kit::ControlStateNormal), QStringLiteral("來自 ＃(null)"));
        QCOMPARE(cell.userName()->frame().y(), 8.0);
        QCOMPARE(cell.comeFrom()->frame().y(), 28.0);

        // Pinned: after the badge, or right after the nickname for the official account.
        cell.setMessageItem(itemWith({{"istop", "99"}}));
        QVERIFY(shown(cell.officiaLabel()));
        QCOMPARE(cell.officiaLabel()->frame().x(), cell.sexAndAge()->frame().right() + 7);
        QCOMPARE(cell.officiaLabel()->frame().y(), 8 + 1 + 10.0);
        cell.setMessageItem(KTMessageTableItem::detailModelWithDict(boardPinnedPost(kNow)));
        QVERIFY(!shown(cell.sexAndAge()));
        QVERIFY(shown(cell.officiaLabel()));
        QCOMPARE(cell.officiaLabel()->frame().x(), cell.userName()->frame().right() + 7);
        QVERIFY(!shown(cell.attention()));
        QVERIFY(shown(cell.webLink()));
        QCOMPARE(cell.webLink()->titleForState(kit::ControlStateNormal), QStringLiteral("网络链接"));
    }

    void actionBar()
    {
        KTMessageTableCell cell;
        cell.setMessageItem(KTMessageTableItem::detailModelWithDict(boardNinePhotoPost(kNow)));
        QCOMPARE(cell.commentButton()->titleForState(kit::ControlStateNormal), QStringLiteral(" 3"));
        QCOMPARE(cell.likeButton()->titleForState(kit::ControlStateNormal), QStringLiteral(" 1万＋"));
        QCOMPARE(cell.collectButton()->titleForState(kit::ControlStateNormal), QStringLiteral(" 1"));
        QVERIFY(!cell.likeButton()->imageForState(kit::ControlStateNormal).isNull());
        QCOMPARE(cell.timeLabel()->text(), QStringLiteral("5分钟前"));

        // Three buttons and two 1-point dividers share the 306-point card, 304 / 3 = 101.33 for
        // each button. The third ends at 3 * b + 2 = 306, and the 25-point divider is centred by
        // 7.5 above and below it.
        const double b = (320 - 14 - 2) / 3.0;
        const double barY = cell.horizontalLine()->frame().bottom();
        QCOMPARE(cell.commentButton()->frame(), QRectF(0, barY, b, 40));
        QCOMPARE(cell.likeButton()->frame(), QRectF(b + 1, barY, b, 40));
        QCOMPARE(cell.collectButton()->frame(), QRectF(2 * b + 2, barY, b, 40));
        QCOMPARE(cell.verticalLine1()->frame(), QRectF(b, barY + 7.5, 1, 25));
        // The bar closes the card: a gap here would mean that the row height and the layout
        // disagree.
        QCOMPARE(cell.collectButton()->frame().bottom(), cell.topBG()->frame().height());
    }

    void promotionRow()
    {
        KTMessageTableCell cell;
        // A full post comes first, so the hidden checks below show that a switch to a promotion
        // clears what the cell had on display.
        cell.setMessageItem(KTMessageTableItem::detailModelWithDict(boardNinePhotoPost(kNow)));
        QJsonObject promo = boardPromotionPost(kNow);
        promo["attachment"] = photoList(3);
        const auto item = KTMessageTableItem::detailModelWithDict(promo);
        cell.setMessageItem(item);

        QVERIFY(shown(cell.advert()));
        // The advert takes the whole block height the three photos would have had, 93.33 + 8, and
        // shows the first of them.
        QCOMPARE(cell.advert()->frame(), QRectF(8, 8, 290, S() + 8));
        QCOMPARE(kit::ImageLoader::sharedLoader().urlFor(cell.advert()).toString(),
                 QStringLiteral("http://127.0.0.1/photos/1.jpg@580w.jpg"));
        for (QWidget* view : std::initializer_list<QWidget*>{
                 cell.headImage(), cell.userName(), cell.sexAndAge(), cell.officiaLabel(), cell.attention(),
                 cell.comeFrom(), cell.commentButton(), cell.likeButton(), cell.collectButton(),
                 cell.horizontalLine(), cell.timeLabel(), cell.timeImage(), cell.attachment2()})
            QVERIFY(!shown(view));
        for (kit::Button* photo : cell.attachments())
            QVERIFY(!shown(photo));
        // 8 above the advert, its own height of S + 8 and 8 more below it: about 117.33.
        QCOMPARE(cell.contentText()->frame().y(), 16 + S() + 8);
        QCOMPARE(cell.cellBg()->frame().height(), KTMessageTableCell::heightForMessageItem(*item));

        // Back to a post row, everything of a post shows again.
        cell.setMessageItem(KTMessageTableItem::detailModelWithDict(boardNinePhotoPost(kNow)));
        QVERIFY(!shown(cell.advert()));
        for (QWidget* view :
             std::initializer_list<QWidget*>{cell.headImage(), cell.userName(), cell.attention(),
                                             cell.comeFrom(), cell.likeButton(), cell.timeLabel()})
            QVERIFY(shown(view));
        for (kit::Button* photo : cell.attachments())
            QVERIFY(shown(photo));
    }

    // The extend text is percent-encoded and appended as one path component, so slashes, ? and #
    // in it stay data instead of starting a new path, query or fragment. An empty extend still
    // leaves the closing slash. The https address is loaded, whereas javascript and file give an
    // empty one.
    void templatePage_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("extend");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("json data") << boardTemplateAddress() << "{\"a\":\"秋\"}"
                                   << boardTemplateAddress() + "/%7B%22a%22%3A%22%E7%A7%8B%22%7D";
        QTest::newRow("slashes and a query stay in one component")
            << boardTemplateAddress() << "../../admin?x=1#y"
            << boardTemplateAddress() + "/..%2F..%2Fadmin%3Fx%3D1%23y";
        QTest::newRow("https") << "https://127.0.0.1/t/rheight120width"
                               << ""
                               << "https://127.0.0.1/t/rheight120width/";
        QTest::newRow("javascript") << "javascript:alert(1)//rheight120width"
                                    << "x"
                                    << "";
        QTest::newRow("file") << "file:///etc/rheight120width"
                              << "x"
                              << "";
    }

    void templatePage()
    {
        QFETCH(QString, address);
        QFETCH(QString, extend);
        QFETCH(QString, loaded);
        const auto item = itemWith({{"show_template", address}, {"extend", extend}});
        // FullyEncoded matters in both comparisons: the default form of toString() decodes some
        // escapes, and the encoded Chinese character would no longer match.
        QCOMPARE(KTMessageTableCell::templateURL(*item).toString(QUrl::FullyEncoded), loaded);

        KTMessageTableCell cell;
        cell.setMessageItem(item);
        QCOMPARE(loadedPage(cell).toString(QUrl::FullyEncoded), loaded);
        // The frame has its measured height even for the refused addresses, since that height is
        // read from the address text and does not wait for a page.
        QCOMPARE(cell.webView()->frame(), QRectF(8, cell.contentText()->frame().bottom(), 290,
                                                 KTMessageTableCell::measure(*item).webViewHeight));
        QCOMPARE(cell.timeImage()->frame(), QRectF(4, cell.webView()->frame().bottom() + 10, 20, 20));
        QVERIFY(!cell.webView()->userInteractionEnabled());
    }

    // Takes one cell through five items: a template, a text post, the same template, a refused
    // address and the template again. The page is kept while a text post is shown, but a refused
    // address removes the view that held it.
    void templatePageStaysAtHeightZeroOnReuse()
    {
        KTMessageTableCell cell;
        cell.setMessageItem(KTMessageTableItem::detailModelWithDict(boardTemplatePost(kNow)));
        const QUrl page = loadedPage(cell);
        // Guards the rest: without a page, fakeOf() on the next line would give null, and the
        // later comparison would match empty with empty.
        QVERIFY(!page.isEmpty());
        const qsizetype loads = fakeOf(cell)->loadedRequests().size();
        cell.setMessageItem(itemWith({}));
        QCOMPARE(cell.webView()->frame().height(), 0.0);
        QCOMPARE(loadedPage(cell), page);
        // The same page again is not loaded twice.
        cell.setMessageItem(KTMessageTableItem::detailModelWithDict(boardTemplatePost(kNow)));
        QCOMPARE(fakeOf(cell)->loadedRequests().size(), loads);

        // A template whose address is refused gets its height but never the earlier post's page.
        cell.setMessageItem(itemWith({{"show_template", "javascript:alert(1)//rheight120width"}}));
        QCOMPARE(cell.webView()->frame().height(), 120.0);
        // No FakeWebView is left inside, so the 120-point space cannot show the page of the
        // earlier post.
        QVERIFY(!fakeOf(cell));
        cell.setMessageItem(KTMessageTableItem::detailModelWithDict(boardTemplatePost(kNow)));
        QCOMPARE(loadedPage(cell), page);
    }

    void cardCorners()
    {
        KTMessageTableCell cell;
        const auto item = itemWith({});
        cell.setMessageItem(item);
        // Belongs to the list layout. The whole-text layout may have another height, so the last
        // check reads bounds() afresh.
        const QRectF card = cell.topBG()->bounds();
        // All four corners of a list row are cut; a post page keeps its bottom ones square.
        QVERIFY(!cell.topBG()->mask().contains(QPoint(0, int(card.height()) - 1)));
        item->setIsShowTotalText(true);
        cell.setMessageItem(item);
        QVERIFY(!cell.topBG()->mask().contains(QPoint(0, 0)));
        QVERIFY(cell.topBG()->mask().contains(QPoint(0, int(cell.topBG()->bounds().height()) - 1)));
    }
};

// The moc include after this is required because the Q_OBJECT class is defined in a .cpp file.
KT_TEST(TestKTMessageTableCell)
#include "tst_KTPostCard.moc"
