/*
 * Runs the image carousel on a virtual clock and checks where its strip stands at given moments.
 * The strip holds a copy of the last image in front and of the first behind, so page 1 is the
 * first real image and the dot is the page less one. A test fills the view through `make`, moves
 * time with `at`, and reads the strip's offset and the dot. Real mouse events serve for drags and
 * taps.
 */
#include "UserCenter/KTAPPRecomend/RunLoopView.h"
#include "kit/core/Clock.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/PageControl.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <cmath>

using namespace kt::test;

namespace {

constexpr double kWidth = 320;

// Keeps each reported index in order, so a test can see both which image was tapped and how often.
struct Taps : QObject, RunLoopViewDelegate {
    QList<int> indices;
    void RunLoopView_onClickAtIndex(RunLoopView*, int index) override { indices.append(index); }
};

// Addresses that no one answers: the images keep their placeholder.
QStringList images(const QStringList& names)
{
    QStringList out;
    for (const QString& name : names)
        out << QStringLiteral("http://127.0.0.1:9/%1.png").arg(name);
    return out;
}

}  // namespace

class TestRunLoopView : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> app;
    std::unique_ptr<kit::VirtualClock> clock;
    // Guarded, so that a test may delete the view itself: the pointer turns null and the delete in
    // `cleanup` then does nothing.
    QPointer<RunLoopView> view;
    Taps taps;
    double started = 0;

    void make(const QStringList& names)
    {
        view = new RunLoopView(QRectF(0, 0, kWidth, 200));
        view->setDelegate(&taps);
        view->show();
        // Read just before filling, so the times given to `at` count from the moment the images
        // arrive.
        started = clock->now();
        view->setImageURLArray(images(names));
    }
    // The clock at `t` seconds after filling, in frame-sized steps.
    void at(double t)
    {
        // The last step is trimmed to end on `t`, and the 1e-9 absorbs rounding from adding many
        // steps of 0.02, which could otherwise cost one more tiny step.
        while (clock->now() - started < t - 1e-9)
            clock->advance(std::min(0.02, t - (clock->now() - started)));
    }
    double offset() const { return view->runloopScrollView()->contentOffset().x(); }
    // The page on the strip, copies included: an offset of 640 gives 640 / 320 = 2, the second
    // real image.
    int shownPage() const { return int(std::lround(offset() / kWidth)); }
    int dot() const { return view->pageControl()->currentPage(); }
    // Eight moves of 5 ms and a pause of 0.11 s use 0.15 s of virtual time. A negative `dx` pulls
    // the strip left, towards the next page.
    void drag(double dx)
    {
        kit::ScrollView* strip = view->runloopScrollView();
        const QPoint from(160, 100);
        QTest::mousePress(strip, Qt::LeftButton, {}, from);
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            clock->advance(0.005);
            QTest::mouseMove(strip, from + QPoint(int(dx * i / steps), 0));
        }
        // Held still before letting go: no flick.
        clock->advance(0.11);
        QTest::mouseRelease(strip, Qt::LeftButton, {}, from + QPoint(int(dx), 0));
    }

private slots:
    void init()
    {
        app = std::make_unique<AppFixture>();
        clock = std::make_unique<kit::VirtualClock>();
        taps.indices.clear();
    }
    void cleanup()
    {
        // The view goes first, while the clock its timer runs on still exists; the app, made
        // first, goes last.
        delete view;
        clock.reset();
        app.reset();
    }

    void threeImagesMoveAtFiveAndEightThenWrap()
    {
        make({"a", "b", "c"});
        QCOMPARE(view->imageURLArray(), images({"c", "a", "b", "c", "a"}));
        QCOMPARE(view->imageViews().size(), 5);
        QCOMPARE(view->pageControl()->numberOfPages(), 3);
        QCOMPARE(view->runloopScrollView()->contentSize(), QSizeF(5 * kWidth, 200));
        QCOMPARE(shownPage(), 1);
        // The first move comes at 5 s and the next ones 3 s apart, at 8 and 11. The checks at 4.9
        // and 7.9 prove that nothing moves early.
        at(4.9);
        QCOMPARE(offset(), kWidth);
        at(5.5);
        QCOMPARE(offset(), 2 * kWidth);
        QCOMPARE(dot(), 1);
        at(7.9);
        QCOMPARE(offset(), 2 * kWidth);
        at(8.5);
        QCOMPARE(offset(), 3 * kWidth);
        QCOMPARE(dot(), 2);
        // Onto the back copy of the first image, and at once to the real one.
        at(11.5);
        QCOMPARE(offset(), kWidth);
        QCOMPARE(dot(), 0);
        QVERIFY(!view->runloopScrollView()->isDecelerating());
    }

    void dragPutsNextMoveThreeTicksLater()
    {
        make({"a", "b", "c"});
        at(5.5);
        QCOMPARE(shownPage(), 2);
        at(6.5);
        // Without the drag the next move would come at 8 s. Let go at 6.65 s, the strip still
        // rests at 8.9 and has moved by 9.5.
        drag(-40);  // not far enough to page: the strip comes back
        at(8.9);
        QCOMPARE(offset(), 2 * kWidth);
        at(9.5);
        QCOMPARE(offset(), 3 * kWidth);
    }

    void dragRightFromFirstShowsLast()
    {
        make({"a", "b", "c"});
        at(1);
        // Pulling right from page 1 reaches page 0, the copy of "c"; the strip must then end on
        // the real "c", page 3, with dot 2.
        drag(kWidth + 20);
        at(2);
        QCOMPARE(offset(), 3 * kWidth);
        QCOMPARE(dot(), 2);
    }

    void oneImageSlidesOntoItsCopyAndBack()
    {
        make({"a"});
        // One image still makes three pages, so each move lands on page 2, a copy, and ends back
        // at offset 320.
        QCOMPARE(view->imageURLArray(), images({"a", "a", "a"}));
        QCOMPARE(view->pageControl()->numberOfPages(), 1);
        at(5.5);
        QCOMPARE(offset(), kWidth);
        QCOMPARE(dot(), 0);
        at(8.5);
        QCOMPARE(offset(), kWidth);
    }

    void filledOnceAndTapsReportTheShownIndex()
    {
        make({"a", "b", "c"});
        // A filled carousel ignores a second list: pages, views and dots stay as they were.
        view->setImageURLArray(images({"x", "y"}));
        QCOMPARE(view->imageURLArray(), images({"c", "a", "b", "c", "a"}));
        QCOMPARE(view->imageViews().size(), 5);
        QCOMPARE(view->pageControl()->numberOfPages(), 3);
        at(5.5);
        // Page 2 is showing, and the delegate must get 1, the index in the caller's list, not the
        // page on the strip.
        QTest::mouseClick(view->runloopScrollView(), Qt::LeftButton, {}, QPoint(160, 100));
        clock->advance(1);
        QCOMPARE(taps.indices, QList<int>{1});
        // The dots take no touch.
        const int before = dot();
        QVERIFY(!view->pageControl()->isEnabled());
        QTest::mouseClick(view->pageControl(), Qt::LeftButton, {}, QPoint(300, 12));
        QCOMPARE(dot(), before);
    }

    void emptyListArmsNothing()
    {
        make({});
        QVERIFY(view->imageURLArray().isEmpty());
        QVERIFY(view->imageViews().isEmpty());
        QCOMPARE(view->pageControl()->numberOfPages(), 0);
        // No timer may wait for an empty carousel. An empty list also doesn't count as the one
        // filling, so the next list is taken.
        QCOMPARE(clock->pendingCount(), 0);
        // A later list still fills it.
        view->setImageURLArray(images({"a", "b"}));
        QCOMPARE(view->pageControl()->numberOfPages(), 2);
    }

    void tickStopsWithTheCarousel()
    {
        make({"a", "b", "c"});
        at(4.5);
        // Deleted half a second before the first move. A tick left pending would run into the dead
        // view during the 10 s that follow.
        delete view;
        QCOMPARE(clock->pendingCount(), 0);
        clock->advance(10);
    }
};

KT_TEST(TestRunLoopView)
#include "tst_RunLoopView.moc"
