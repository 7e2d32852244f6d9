/*
 * Builds the profile page's views directly and compares their frames, fonts, colours and images
 * with expected numbers, at screen widths of 320 and 375 where the layout scales. init() and
 * cleanup() put a new application fixture and virtual clock around each case. The main screen and
 * the stored session are shared objects, so a case sets the width or sex it depends on before it
 * builds the view that reads them. Cases with a _data twin take their expected values from its
 * rows.
 */
#include "Common/KTAccessNetInfo.h"
#include "Profile/KTAlterCoverController.h"
#include "Profile/KTEditMyInfoTabelCell.h"
#include "Profile/KTMyInfoTableHeaderView.h"
#include "kit/core/Clock.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImagePicker.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <memory>

namespace {

// Numbers the photos from 1, so entries differ from each other; a count of 0 gives an empty list.
QStringList photoUrls(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("http://127.0.0.1:9/photos/%1.jpg").arg(i + 1);
    return list;
}

bool near(double a, double b)
{
    return qAbs(a - b) < 0.01;
}

}  // namespace

// The personal page's header, its row cell and the change-cover screen, as laid out.
class TestProfileViews : public QObject {
    Q_OBJECT
    std::unique_ptr<kt::test::AppFixture> app;
    // Declared after app, so plain member destruction would also take the clock down first, the
    // order cleanup() follows.
    std::unique_ptr<kit::VirtualClock> clock;

private slots:
    void init()
    {
        app = std::make_unique<kt::test::AppFixture>();
        clock = std::make_unique<kit::VirtualClock>();
    }
    // Undoes init() in reverse. The screen is reset in between because the layout cases change its
    // size, and a width of 375 would otherwise carry over into the next case.
    void cleanup()
    {
        clock.reset();
        kit::Screen::mainScreen().reset();
        app.reset();
    }

    // The first photo belongs to button 0, so a list of n photos fills n - 1 slots, up to three:
    // two photos show one slot, five show three. One filled slot is enough to add the whole row,
    // which at 320 is 93.33 + 10 and lifts the height from 276 to 379.33.
    void headerPhotoLayout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("slotsShown");
        for (double w : {320.0, 375.0}) {
            const double low = w == 320 ? 276 : 334.44;
            const double high = w == 320 ? 379.33 : 455.53;
            QTest::addRow("%g, none", w) << w << 0 << low << 0;
            QTest::addRow("%g, one", w) << w << 1 << low << 0;
            QTest::addRow("%g, two", w) << w << 2 << high << 1;
            QTest::addRow("%g, three", w) << w << 3 << high << 2;
            QTest::addRow("%g, five", w) << w << 5 << high << 3;
        }
    }
    void headerPhotoLayout()
    {
        QFETCH(double, width);
        QFETCH(int, count);
        QFETCH(double, height);
        QFETCH(int, slotsShown);
        // Set before the header is built: the header is given an empty rectangle, so the expected
        // sizes can come only from the screen width.
        kit::Screen::mainScreen().setSize(QSizeF(width, width == 320 ? 568 : 667));
        const double s = width / 320;
        KTMyInfoTableHeaderView header(QRectF(), photoUrls(4), "n", 1);
        // A shorter list empties the slots it no longer uses.
        header.setIconsArray(photoUrls(count));
        QVERIFY2(near(header.frame().height(), height), qPrintable(QString::number(header.frame().height())));
        // Three slots share the width with four gaps of 10 * s. At 320 the side is (320 - 40) / 3
        // = 93.33, and the second slot starts at 10 + 93.33 + 10 = 113.33.
        const double side = (width - 40 * s) / 3;
        for (int i = 1; i < 4; ++i) {
            kit::Button* slot = header.photoButton(i);
            if (i <= slotsShown) {
                QVERIFY(near(slot->frame().x(), 10 * s + (i - 1) * (side + 10 * s)));
                QVERIFY(near(slot->frame().y(), header.nameLabel()->frame().bottom() + 10 * s));
                QVERIFY(near(slot->frame().width(), side));
            } else {
                // The header started with four photos, so an unused slot had a frame and must give
                // it up, or it would still take up room.
                QCOMPARE(slot->frame(), QRectF());
                QVERIFY(slot->currentImage().isNull());
            }
        }
        QCOMPARE(header.photoButton(0)->tag(), KTMyInfoTableHeaderView::kPhotoTagStart);
        QCOMPARE(header.photoButton(3)->tag(), KTMyInfoTableHeaderView::kPhotoTagStart + 3);
        QCOMPARE(kit::Font::pointSize(header.nameLabel()->font()), width == 320 ? 15.0 : 16.0);
    }

    // Values 1 and 2 have a picture and a border colour of their own; 0 and 3 stand for the rest,
    // which get no picture and a transparent border.
    void headerSexLooksAndLocationBox()
    {
        KTMyInfoTableHeaderView header(QRectF(), {}, "n", 0);
        QVERIFY(header.GPSView()->isHidden());
        QCOMPARE(header.distanceLabel()->text(), QString("0.0千米"));
        QCOMPARE(header.timeLabel()->text(), QString("0分钟之前"));
        for (int sex : {0, 3, 1, 2}) {
            header.setSexType(sex);
            QCOMPARE(header.sexImageView()->image().isNull(), sex != 1 && sex != 2);
            QCOMPARE(header.photoButton(0)->borderColor(), sex == 1   ? QColor(89, 144, 229)
                                                           : sex == 2 ? QColor(236, 127, 155)
                                                                      : QColor(Qt::transparent));
        }
        header.setIsShowGPSView(true);
        QVERIFY(!header.GPSView()->isHidden());
    }

    void rowCellLooks_data()
    {
        QTest::addColumn<bool>("searchMore");
        QTest::addColumn<bool>("trends");
        QTest::addColumn<double>("titleRight");
        QTest::addColumn<double>("valueX");
        QTest::newRow("plain") << false << false << 70.0 << 80.0;
        QTest::newRow("see-more") << true << false << 110.0 << 120.0;
        QTest::newRow("activity") << false << true << 70.0 << 80.0;
    }
    // The value starts 10 after the title's right edge in each row of the table, so the wider
    // see-more title moves it from 80 to 120. The flags are set before layoutSubviews(), which is
    // called by hand to place the labels.
    void rowCellLooks()
    {
        QFETCH(bool, searchMore);
        QFETCH(bool, trends);
        QFETCH(double, titleRight);
        QFETCH(double, valueX);
        KTEditMyInfoTabelCell cell;
        cell.setFrame(QRectF(0, 0, 320, 64));
        cell.setIsSearchMoreCell(searchMore);
        cell.setIsIndividualTrends(trends);
        cell.layoutSubviews();
        QCOMPARE(cell.textLabel()->frame().right(), titleRight);
        QCOMPARE(cell.detailTextLabel()->frame().x(), valueX);
        QCOMPARE(cell.textLabel()->textAlignment(),
                 trends ? kit::TextAlignment::Center : kit::TextAlignment::Left);
        QVERIFY(cell.imageViewArray().isEmpty());  // no photo list, no thumbnails
    }

    void activityRowShowsFourOfSixThenReusedAsBasicRow()
    {
        KTEditMyInfoTabelCell cell;
        cell.setFrame(QRectF(0, 0, 320, 63.75));
        cell.setIsIndividualTrends(true);
        cell.setImglist(photoUrls(6));
        cell.layoutSubviews();
        QCOMPARE(cell.imageViewArray().size(), 4);
        // The step is 56.25, a thumbnail of 51.25 and a gap of 5, so the fourth ends at 295,
        // inside the 320 wide row.
        const double xs[] = {75, 131.25, 187.5, 243.75};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(cell.imageViewArray().at(i)->frame().x(), xs[i]);
            QCOMPARE(cell.imageViewArray().at(i)->frame().width(), 51.25);
            QVERIFY(!cell.imageViewArray().at(i)->isHidden());
        }
        // A shorter list hides the thumbnails it does not use.
        cell.setImglist(photoUrls(2));
        cell.layoutSubviews();
        QVERIFY(!cell.imageViewAt(1)->isHidden());
        QVERIFY(cell.imageViewAt(2)->isHidden());
        // Reused for a basic row: left-aligned title, no thumbnails.
        cell.prepareForReuse();
        cell.layoutSubviews();
        QCOMPARE(cell.textLabel()->textAlignment(), kit::TextAlignment::Left);
        for (int i = 0; i < 4; ++i)
            QVERIFY(cell.imageViewAt(i)->isHidden());
    }

    // The button height scales with the width, 40 * 375 / 320 = 46.875, while the fonts grow by
    // one point instead of in proportion.
    void changeCoverLayout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("buttonHeight");
        QTest::addColumn<double>("buttonFont");
        QTest::addColumn<double>("labelFont");
        QTest::newRow("320") << 320.0 << 40.0 << 17.0 << 18.0;
        QTest::newRow("375") << 375.0 << 46.875 << 18.0 << 19.0;
    }
    void changeCoverLayout()
    {
        QFETCH(double, width);
        QFETCH(double, buttonHeight);
        QFETCH(double, buttonFont);
        QFETCH(double, labelFont);
        kit::Screen::mainScreen().setSize(QSizeF(width, width == 320 ? 568 : 667));
        // The sex has to be stored before the view loads, because the recommended picture is
        // chosen from it: "2" gives the woman's picture here.
        KTAccessNetInfo::shareKTAccessNetInfo().setSex("2");
        auto screen = std::make_unique<KTAlterCoverController>();
        screen->loadViewIfNeeded();
        QCOMPARE(screen->title(), QString("更换个人主页封面"));
        QCOMPARE(screen->localPhotoButton()->frame().height(), buttonHeight);
        QCOMPARE(screen->cameraButton()->tag(), 121011);
        QCOMPARE(kit::Font::pointSize(screen->cameraButton()->titleLabel()->font()), buttonFont);
        QCOMPARE(kit::Font::pointSize(screen->commendLabel()->font()), labelFont);
        kit::Button* picture = screen->commendPicterButton();
        QVERIFY(picture->currentBackgroundImage() == kit::Image::named("CommendView_woman"));
        QVERIFY(!picture->isSelected());
        // Sent as a control event, so the button's wiring is exercised too. Two taps bring the
        // choice back to unselected, the state whose image is compared below.
        picture->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QVERIFY(picture->isSelected());
        picture->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QVERIFY(!picture->isSelected());
        QVERIFY(picture->currentImage() == kit::Image::named("photo_def_photoPickerVc@2x.png"));
        QVERIFY(!kit::Image::named("photo_sel_photoPickerVc@2x.png").isNull());
    }

    void recommendedPictureByStoredSex()
    {
        KTAccessNetInfo::shareKTAccessNetInfo().setSex("1");
        auto screen = std::make_unique<KTAlterCoverController>();
        screen->loadViewIfNeeded();
        QVERIFY(screen->commendPicterButton()->currentBackgroundImage() ==
                kit::Image::named("CommendView_man"));
    }
};

// The class has Q_OBJECT inside a .cpp, so the moc output is included below; QTest finds the slots
// and their _data twins through that meta-object.
KT_TEST(TestProfileViews)
#include "tst_ProfileViews.moc"
