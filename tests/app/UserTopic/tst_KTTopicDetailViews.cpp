/*
 * Checks the topic page's header and post cell on their own, with no page or server behind them. A
 * test sets the size of the shared screen, builds the view, feeds it a topic or a post and
 * compares frames, texts and fonts with formulas scaled by s = width / 320. The size has to be set
 * first, since the views take their measures from the screen. For the cell, the measuring
 * functions and the real layout are compared with each other, because the table sizes its rows by
 * the first while the user sees the second.
 */
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "Post/KTMessageTableItem.h"
#include "UserTopic/KTTopicDetailCell.h"
#include "UserTopic/KTTopicDetailHeader.h"
#include "kit/core/Clock.h"
#include "kit/image/ImageLoader.h"
#include "kit/ui/Button.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/web/InlineWebView.h"
#include "support/AppFixture.h"
#include "support/TestNow.h"
#include "support/TestRegistry.h"
#include "support/fixtures/BoardPosts.h"

#include <QJsonArray>
#include <QTest>

using kt::test::kNow;

namespace {

// Stands in for the page and keeps the header's event numbers in the order they came: 0 for the
// follow button, 1 for the introduction.
class EventLog : public QObject, public KTTopicDetailHeaderDelegate {
public:
    QList<unsigned> events;
    void KTTopicDetailHeader_withEvent(KTTopicDetailHeader*, unsigned event) override { events << event; }
};

// Width and height are JSON values, so a case can pass them as numbers or as text.
QJsonArray photos(int count, const QJsonValue& width = 640, const QJsonValue& height = 480)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"filepath", QStringLiteral("http://127.0.0.1/photos/%1.jpg").arg(i + 1)},
                                {"width", width},
                                {"height", height}});
    return list;
}

// Starts from a complete text post with its content cleared, so text appears only where a case
// sets it, and applies `values` on top before the post is turned into an item.
KTMessageTableItemPtr postWith(std::initializer_list<std::pair<QString, QJsonValue>> values)
{
    QJsonObject post = kt::test::fixtures::boardTextPost(kNow);
    post["content"] = "";
    for (const auto& [key, value] : values)
        post[key] = value;
    return KTMessageTableItem::detailModelWithDict(post);
}

}  // namespace

// The topic page's header and its post cell: what they show and the cell's measuring rule.
class TestKTTopicDetailViews : public QObject {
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
        // The screen outlives the test, so a width of 375 set here would carry over into the next
        // one without the reset.
        kit::Screen::mainScreen().reset();
        clock.reset();
        app.reset();
    }

    // The height is 170 scaled by width / 320, plus a fixed strip of 40: 170 + 40 = 210 at 320,
    // and 170 * 1.171875 + 40 = 239.21875 at 375.
    void headerHeights_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("nameFont");
        QTest::newRow("320") << 320.0 << 210.0 << 16.0;
        QTest::newRow("375") << 375.0 << 239.21875 << 17.0;
    }
    void headerHeights()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, nameFont);
        kit::Screen::mainScreen().setSize(QSizeF(width, 667));
        // The rectangle passed in is meant to have no effect; the header places itself at the
        // origin with the screen's width.
        KTTopicDetailHeader header(QRectF(5, 5, 10, 10));
        QCOMPARE(header.frame(), QRectF(0, 0, width, height));
        const double s = width / 320;
        // The name ends level with the picture at 170 * s and leaves 70 points for the follow
        // button. At 375 its width is 375 - 23.4375 - 70 = 281.5625.
        QCOMPARE(header.topicName()->frame(), QRectF(10 * s, 170 * s - 40, width - 20 * s - 70, 40));
        QCOMPARE(header.attentionTopic()->frame(),
                 QRectF(header.topicName()->frame().right(), 170 * s - 33, 70, 25));
        QCOMPARE(kit::Font::pointSize(header.topicName()->font()), nameFont);
        // Without topic info it is unknown whether the topic is followed, so the button stays
        // hidden until setTopicInfo() decides.
        QVERIFY(header.attentionTopic()->isHidden());
        QCOMPARE(header.topicDetail()->frame(), QRectF(0, 170 * s, width, 40));
    }

    void headerShowsTheTopic_data()
    {
        QTest::addColumn<QJsonObject>("info");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("subname");
        QTest::addColumn<bool>("followHidden");
        const QJsonObject full{
            {"name", "读书会"}, {"subname", "一起读书"}, {"imgtopicbg", "http://127.0.0.1/b.jpg"}};
        QJsonObject numbered = full;
        numbered["isattention"] = 99;
        QJsonObject text = full;
        text["isattention"] = "99";
        QJsonObject notFollowed = full;
        notFollowed["isattention"] = "1";
        QTest::newRow("99 as number") << numbered << "#读书会#"
                                      << "一起读书" << true;
        QTest::newRow("99 as text") << text << "#读书会#"
                                    << "一起读书" << true;
        QTest::newRow("not followed") << notFollowed << "#读书会#"
                                      << "一起读书" << false;
        // Missing keys come out as the text "(null)", and a missing follow flag counts as not
        // followed, so the button is shown.
        QTest::newRow("missing keys") << QJsonObject{} << "#(null)#"
                                      << "(null)" << false;
    }
    void headerShowsTheTopic()
    {
        QFETCH(QJsonObject, info);
        QFETCH(QString, name);
        QFETCH(QString, subname);
        QFETCH(bool, followHidden);
        KTTopicDetailHeader header;
        header.setTopicInfo(info);
        QCOMPARE(header.topicName()->text(), name);
        QCOMPARE(header.topicSubName()->text(), subname);
        QCOMPARE(header.attentionTopic()->isHidden(), followHidden);
        // The background picture is requested in a size of its own, by adding "@640w.jpg" to the
        // address from the topic info.
        if (info.contains("imgtopicbg"))
            QCOMPARE(kit::ImageLoader::sharedLoader().urlFor(header.topicBGImage()).toString(),
                     QString("http://127.0.0.1/b.jpg@640w.jpg"));
    }

    void headerTapsReachTheDelegate()
    {
        KTTopicDetailHeader header;
        header.setTopicInfo(QJsonObject{{"isattention", "1"}});
        // No delegate: the follow button still hides itself.
        header.attentionTopic()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QVERIFY(header.attentionTopic()->isHidden());
        EventLog log;
        header.setDelegate(&log);
        // The tap before hid the button, so the info is set again to bring it back before the next
        // tap.
        header.setTopicInfo(QJsonObject{{"isattention", "1"}});
        header.attentionTopic()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        header.topicDetail()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        // Exactly two events: the tap made before the delegate was set must not be delivered
        // later.
        QCOMPARE(log.events, (QList<unsigned>{0, 1}));
    }

    void measuringRule_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<KTMessageTableItemPtr>("item");
        QTest::addColumn<double>("photoBlock");
        QTest::addColumn<double>("link");
        QTest::addColumn<double>("form");
        // The side of a square in a grid of three: the width less two gaps of 5 and two margins of
        // 10 * s. That gives 290 / 3 = 96.67 at 320 and 341.5625 / 3 = 113.85 at 375.
        const double c320 = (320.0 - 10 - 20) / 3;
        const double c375 = (375.0 - 10 - 20 * 375.0 / 320) / 3;
        const QString form = QStringLiteral("http://127.0.0.1/template/form?width=320&rheight180&wheight200");
        QTest::newRow("no photos") << 320.0 << postWith({}) << 0.0 << 0.0 << 0.0;
        // A single photo keeps its proportions. Here and in the tall case the block is half the
        // photo's height plus a gap of 8: 300 gives 150 and 600 gives 300.
        QTest::newRow("one wide photo")
            << 320.0 << postWith({{"attachment", photos(1, 600, 300)}}) << 150.0 + 8 << 0.0 << 0.0;
        QTest::newRow("one tall photo")
            << 320.0 << postWith({{"attachment", photos(1, "300", "600")}}) << 300.0 + 8 << 0.0 << 0.0;
        // With a width of 0 there are no proportions to work from, so the photo takes no room and
        // its gap of 8 goes too.
        QTest::newRow("one photo, no size")
            << 320.0 << postWith({{"attachment", photos(1, 0, 300)}}) << 0.0 << 0.0 << 0.0;
        QTest::newRow("three") << 320.0 << postWith({{"attachment", photos(3)}}) << c320 + 8 << 0.0 << 0.0;
        // Four photos need two rows: 2 * 113.85 + 5 between them + 8 below = 240.71.
        QTest::newRow("four") << 375.0 << postWith({{"attachment", photos(4)}}) << 2 * c375 + 5 + 8 << 0.0
                              << 0.0;
        // Nine photos are the most a cell shows, so twelve measure as three rows with two gaps:
        // 290 + 10 + 8 = 308.
        QTest::newRow("twelve") << 320.0 << postWith({{"attachment", photos(12)}}) << 3 * c320 + 10 + 8 << 0.0
                                << 0.0;
        // A link must be longer than 10 characters to get its line of 25 points; this case and the
        // next sit on either side of that limit.
        QTest::newRow("link of 10") << 320.0 << postWith({{"url", "http://a.b"}}) << 0.0 << 0.0 << 0.0;
        QTest::newRow("link of 11") << 320.0 << postWith({{"url", "http://a.bc"}}) << 0.0 << 25.0 << 0.0;
        // The form's height is the number written directly after "rheight" in its address, here
        // 180; the "wheight200" behind it plays no part.
        QTest::newRow("form 180") << 320.0 << postWith({{"show_template", form}, {"extend", "{\"a\":1}"}})
                                  << 0.0 << 0.0 << 180.0;
        // An "=" before the digits means that no height is found, and the form gets no room.
        QTest::newRow("form rheight=")
            << 320.0 << postWith({{"show_template", QString(form).replace("rheight", "rheight=")}}) << 0.0
            << 0.0 << 0.0;
        // The address ends after a single digit, so reading the number must stop at the end of the
        // text.
        QTest::newRow("form, short tail")
            << 320.0 << postWith({{"show_template", "http://127.0.0.1/width/rheight9"}}) << 0.0 << 0.0 << 9.0;
    }
    void measuringRule()
    {
        QFETCH(double, width);
        QFETCH(KTMessageTableItemPtr, item);
        QFETCH(double, photoBlock);
        QFETCH(double, link);
        QFETCH(double, form);
        kit::Screen::mainScreen().setSize(QSizeF(width, 667));
        const double s = width / 320;
        const KTTopicDetailCell::Metrics m = KTTopicDetailCell::measure(*item);
        QCOMPARE(m.photoTotalHeight, photoBlock);
        QCOMPARE(m.webLinkHeight, link);
        QCOMPARE(m.webViewHeight, form);
        QCOMPARE(KTTopicDetailCell::heightForMessageItem(*item),
                 57 + 90 * s + m.contentHeight + link + form + photoBlock);

        // The cell lays out to the same height, its bar ending at the row's bottom.
        KTTopicDetailCell cell;
        cell.setMessageItem(item);
        QCOMPARE(cell.cellBg()->frame().height(), KTTopicDetailCell::heightForMessageItem(*item));
        // The button's frame is relative to topBG, so the bar's top is added to bring it into the
        // cell's coordinates.
        QCOMPARE(cell.topBG()->frame().top() + cell.collectButton()->frame().bottom(),
                 cell.cellBg()->frame().height());
        // Photos stand between the author's part and the text, so the whole photo block, gap
        // included, pushes the text down.
        QCOMPARE(cell.contentText()->frame().top(), 50 * s + 8 + photoBlock);
        QCOMPARE(cell.webLink()->isHidden(), link == 0);
        QCOMPARE(cell.webView()->frame().height(), form);
        const int n = item->attachmentCount();
        // Slots without a photo must be emptied, or a reused cell would keep old frames. With
        // twelve photos all nine slots are in use and the loop doesn't run.
        for (int i = std::min(n, 9); i < 9; ++i)
            QCOMPARE(cell.attachments()[size_t(i)]->frame(), QRectF());
        if (n == 4) {
            // Four photos form a two by two square: the fourth sits in the second column of the
            // second row, where a three-column grid would put it in the first column.
            const double c = KTTopicDetailCell::gridSide();
            QCOMPARE(cell.attachments()[3]->frame(), QRectF(10 * s + c + 5, 50 * s + 8 + c + 5, c, c));
        }
    }

    void textHeightAndFonts()
    {
        kit::Screen::mainScreen().setSize(QSizeF(320, 568));
        const QString longText = QString(400, QChar(0x5B57));
        // 400 characters are far more than the cell shows, so this measures the upper limit of the
        // folded text, 75 points at this width.
        auto folded = postWith({{"content", longText}});
        QCOMPARE(KTTopicDetailCell::measure(*folded).contentHeight, 75.0);
        KTTopicDetailCell cell;
        cell.setMessageItem(folded);
        QCOMPARE(kit::Font::pointSize(cell.contentText()->font()), 15.0);
        QCOMPARE(kit::Font::pointSize(cell.userName()->titleLabel()->font()), 16.0);
        // s = 1, no photos, text 36 points: 57 + 90 + 36.
        auto shortText = postWith({{"content", "两行文字"}});
        const double c = KTTopicDetailCell::measure(*shortText).contentHeight;
        QCOMPARE(KTTopicDetailCell::heightForMessageItem(*shortText), 147 + c);
        // The wider screen needs a new cell; both fonts then come out one point larger, 16 and 17
        // in place of 15 and 16.
        kit::Screen::mainScreen().setSize(QSizeF(375, 667));
        KTTopicDetailCell wide;
        wide.setMessageItem(folded);
        QCOMPARE(kit::Font::pointSize(wide.contentText()->font()), 16.0);
        QCOMPARE(kit::Font::pointSize(wide.userName()->titleLabel()->font()), 17.0);
    }

    // The badge has a space before the age, which is dropped when the age has three digits. Follow
    // is offered for "0" and "2", where the user doesn't follow the author yet, and not for "3" or
    // the user's own post.
    void ageAndFollowLooks_data()
    {
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("attention");
        QTest::addColumn<bool>("followShown");
        QTest::newRow("9, none") << "9"
                                 << " 9"
                                 << "0" << true;
        QTest::newRow("25, follows me") << "25"
                                        << " 25"
                                        << "2" << true;
        QTest::newRow("100, both") << "100"
                                   << "100"
                                   << "3" << false;
        QTest::newRow("own") << "30"
                             << " 30"
                             << "-1" << false;
    }
    void ageAndFollowLooks()
    {
        QFETCH(QString, age);
        QFETCH(QString, badge);
        QFETCH(QString, attention);
        QFETCH(bool, followShown);
        KTTopicDetailCell cell;
        cell.setMessageItem(postWith({{"age", age}, {"isattention", attention}}));
        QCOMPARE(cell.sexAndAge()->titleForState(kit::ControlStateNormal), badge);
        QCOMPARE(!cell.attention()->isHidden(), followShown);
        // The wording is the same for a stranger and for somebody who already follows the user.
        if (followShown)
            QCOMPARE(cell.attention()->titleForState(kit::ControlStateNormal), QString("＋关注"));
    }
};

KT_TEST(TestKTTopicDetailViews)
#include "tst_KTTopicDetailViews.moc"
