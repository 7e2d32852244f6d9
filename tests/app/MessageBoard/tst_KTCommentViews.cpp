/*
 * Checks the comment cell, the row of likers and the reply box by building each directly and
 * reading its texts, frames and buttons, with no window or page around them. Items come from a
 * fixture comment with a few keys changed, and the clock is fixed at kNow. Layout depends on the
 * shared screen size, where s = width / 320 is the scale. The screen is therefore reset before and
 * after a test, and the tests that need another width set it before they build the view.
 */
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "MessageBoard/KTCommentLikeView.h"
#include "MessageBoard/KTCommentTableCell.h"
#include "MessageBoard/KTCommentTextView.h"
#include "kit/core/Clock.h"
#include "kit/ui/Button.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "support/AppFixture.h"
#include "support/TestNow.h"
#include "support/TestRegistry.h"
#include "support/fixtures/CommentFixtures.h"

#include <QPlainTextEdit>
#include <QTest>

using kt::test::kNow;

namespace {

// Replaces or adds keys on a complete comment. The base comment is 60 seconds older than kNow,
// which gives the 06:12 expected of the time label.
KTCommentTableItemPtr commentItemWith(std::initializer_list<std::pair<QString, QJsonValue>> values)
{
    QJsonObject comment = kt::test::fixtures::commentOf("5001", "u10", qint64(kNow) - 60, "好看");
    for (const auto& [key, value] : values)
        comment[key] = value;
    return KTCommentTableItem::detailModelWithDict(comment);
}

// Records the indexes it is told of, so a test can see both that a tap arrived and which one.
struct Likes : KTCommentLikeViewDelegate {
    QList<qint64> tapped;
    void KTCommentLikeView_withButtonIndex(KTCommentLikeView*, qint64 index) override { tapped << index; }
};

}  // namespace

// The comment cell, the likers row and the reply box as the post page shows them.
class TestKTCommentViews : public QObject {
    Q_OBJECT
    std::unique_ptr<kt::test::AppFixture> app;
    std::unique_ptr<kit::VirtualClock> clock;

private slots:
    void init()
    {
        app = std::make_unique<kt::test::AppFixture>();
        clock = std::make_unique<kit::VirtualClock>(kNow);
        kit::Screen::mainScreen().reset();
    }
    void cleanup()
    {
        kit::Screen::mainScreen().reset();
        clock.reset();
        app.reset();
    }

    // A single digit gets a blank in front, so " 0" is as many characters long as "12". The
    // picture depends on islike being 99, as text or as a number; "1" is not a like.
    void likeTitle_data()
    {
        QTest::addColumn<QJsonValue>("likecount");
        QTest::addColumn<QJsonValue>("islike");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("image");
        QTest::newRow("one digit") << QJsonValue("0") << QJsonValue("1") << " 0"
                                   << "HotMessageNoSupport";
        QTest::newRow("two digits") << QJsonValue(12) << QJsonValue("99") << "12"
                                    << "HotMessageSupport";
        QTest::newRow("folded") << QJsonValue(10000) << QJsonValue(99) << "1万＋"
                                << "HotMessageSupport";
    }
    void likeTitle()
    {
        QFETCH(QJsonValue, likecount);
        QFETCH(QJsonValue, islike);
        QFETCH(QString, title);
        QFETCH(QString, image);
        KTCommentTableCell cell;
        cell.setCommentItem(commentItemWith({{"likecount", likecount}, {"islike", islike}}));
        QCOMPARE(cell.supportButton()->titleForState(kit::ControlStateNormal), title);
        QVERIFY(cell.supportButton()->imageForState(kit::ControlStateNormal) == kit::Image::named(image));
        // The button ends 14 points from the right edge of a 320-point screen, so its left edge is
        // at 246.
        QCOMPARE(cell.supportButton()->frame(), QRectF(320 - 14 - 60, 14, 60, 28));
    }

    void replyColoursTheNameAndShowsItsTapTarget()
    {
        KTCommentTableCell cell;
        cell.setCommentItem(commentItemWith({{"tonickname", "阿杰哥"}, {"touserid", "u11"}}));
        const kit::AttributedText& text = cell.contentText()->attributedText();
        QCOMPARE(text.text(), QString("回复阿杰哥:好看"));
        // In the shown text, indexes 0 and 1 are the reply word, 2 to 4 the name and 5 the colon.
        // Comparing the two conditions checks both that the name is green and that nothing else
        // is.
        for (int i = 0; i < text.text().size(); ++i)
            QCOMPARE(text.styleAt(i).color == KTStyle::green(), i >= 2 && i <= 4);
        QVERIFY(!cell.toNicknameButton()->isHidden());
        QCOMPARE(cell.toNicknameButton()->frame().left(), cell.contentText()->frame().left() + 35);
        QCOMPARE(cell.toNicknameButton()->frame().top(), cell.contentText()->frame().top());

        // Reused for a plain comment: nothing of the reply carries over.
        cell.setCommentItem(commentItemWith({{"tonickname", "阿杰哥"}, {"touserid", ""}}));
        QVERIFY(cell.toNicknameButton()->isHidden());
        QCOMPARE(cell.contentText()->attributedText().text(), QString("好看"));
        QVERIFY(cell.contentText()->attributedText().ranges().isEmpty());
    }

    // The height worked out from the item alone must equal that of the cell built for it, or the
    // row would cut the text or leave a gap.
    void heightFollowsTheTextTheCellShows_data()
    {
        QTest::addColumn<double>("width");
        QTest::newRow("320") << 320.0;
        QTest::newRow("414") << 414.0;
    }
    void heightFollowsTheTextTheCellShows()
    {
        QFETCH(double, width);
        kit::Screen::mainScreen().setSize(QSizeF(width, 736));
        const double s = width / 320;
        const QString text(70, QChar(0x597D));
        const auto item = commentItemWith({{"content", text}, {"tonickname", "阿杰"}, {"touserid", "u11"}});
        // Measured with the reply prefix, since the cell shows it and it can add a line. At 320
        // the scale is 1 and the text is 320 - 14 - 24 - 35 = 247 points wide; at 414 it is about
        // 326.6.
        const double h = KTUtility::textHeightString("回复阿杰:" + text, kit::Screen::font(14, 15),
                                                     width - 14 * s - 24 - 35 * s, true, 10000);
        // At scale 1 this is 8 + 35 + 40 + 1 = 84 points plus the height of the text.
        QCOMPARE(KTCommentTableCell::heightForCommentItem(*item), 8 + 35 * s + h + 40 + 1);
        KTCommentTableCell cell;
        cell.setCommentItem(item);
        QCOMPARE(cell.cellBg()->frame().height(), KTCommentTableCell::heightForCommentItem(*item));
        QCOMPARE(cell.contentText()->frame().height(), h);
        QCOMPARE(cell.timeLabel()->frame().top(), cell.contentText()->frame().bottom());
        QCOMPARE(cell.timeLabel()->text(), QString("2023-11-15 06:12"));
    }

    // The number of avatars is limited by the width of the row and by the number of likers,
    // whichever is smaller: twenty likers give 7 at 320 points, three give 3.
    void likersThatFit_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("likers");
        QTest::addColumn<int>("shown");
        QTest::newRow("320, twenty") << 320.0 << 20 << 7;
        QTest::newRow("375, twenty") << 375.0 << 20 << 8;
        QTest::newRow("414, twenty") << 414.0 << 20 << 8;
        QTest::newRow("320, three") << 320.0 << 3 << 3;
        QTest::newRow("none") << 320.0 << 0 << 0;
    }
    void likersThatFit()
    {
        QFETCH(double, width);
        QFETCH(int, likers);
        QFETCH(int, shown);
        kit::Screen::mainScreen().setSize(QSizeF(width, 667));
        const double s = width / 320;
        KTCommentLikeView view(QRectF(7 * s, 0, width - 14 * s, 25 * s + 20));
        view.setLikeArray(kt::test::fixtures::commentFixtureLikers(likers));
        QCOMPARE(view.headerButtons().size(), shown);
        QCOMPARE(view.likeImage()->frame(), QRectF(10, (25 * s + 20 - 14 * s) / 2, 14 * s, 14 * s));
        // The exact edges are checked at scale 1, where the seven avatars span 270 - 35 = 235
        // points.
        if (width == 320 && shown == 7) {
            QCOMPARE(view.headerButtons().first()->frame().left(), 35.0);
            QCOMPARE(view.headerButtons().last()->frame().right(), 270.0);
        }
        // The tag is 8000 plus the position in the list, so a button can be traced back to its
        // liker.
        for (int i = 0; i < shown; ++i)
            QCOMPARE(view.headerButtons().at(i)->tag(), 8000 + i);
        // Set again with fewer: the old avatars go.
        view.setLikeArray(kt::test::fixtures::commentFixtureLikers(1));
        QCOMPARE(view.headerButtons().size(), 1);
    }

    // The first tap is sent with no delegate set and must pass without effect. The second reports
    // 2, the plain position, and not the tag 8002.
    void likerTapReachesOnlyADelegate()
    {
        KTCommentLikeView view(QRectF(7, 0, 306, 45));
        view.setLikeArray(kt::test::fixtures::commentFixtureLikers(3));
        view.headerButtons().at(2)->sendActionsForControlEvents(
            kit::ControlEventTouchUpInside);  // nobody listens
        Likes likes;
        view.setDelegate(&likes);
        view.headerButtons().at(2)->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(likes.tapped, QList<qint64>{2});
    }

    void textViewPlaceholderAndLines()
    {
        KTCommentTextView box(QRectF(0, 0, 200, 33));
        // An empty box shows no placeholder until one has been set, and empty text counts as 0
        // lines rather than 1.
        QVERIFY(!box.showsPlaceHolder());
        QCOMPARE(box.numberOfLinesOfText(), 0);
        box.setPlaceHolder("写评论...");
        QVERIFY(box.showsPlaceHolder());
        // Goes through the inner editor as typing does, while the setText call further down covers
        // text set by the program; both have to update the placeholder.
        box.editor()->insertPlainText("a");
        QVERIFY(!box.showsPlaceHolder());
        QCOMPARE(box.numberOfLinesOfText(), 1);
        box.setText("");
        QVERIFY(box.showsPlaceHolder());
        // A long text counts no more lines than 75 points hold.
        box.setText(QString(400, QChar(0x597D)));
        const QFont font = kit::Screen::font(16, 17);
        // The height of a single "X" is taken as the height of one line.
        const double line = KTUtility::textHeightString("X", font, 200, true, 0);
        // The conversion drops the fraction: with a line of 20 points, 75 / 20 = 3.75 would count
        // as 3 lines.
        QCOMPARE(box.numberOfLinesOfText(), qint64(75 / line));
        QCOMPARE(box.font(), font);
    }
};

KT_TEST(TestKTCommentViews)
#include "tst_KTCommentViews.moc"
