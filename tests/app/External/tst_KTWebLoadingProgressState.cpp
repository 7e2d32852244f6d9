/*
 * Checks the arithmetic behind a web page's loading bar and behind keeping the reading position
 * when the screen turns. The first test class drives a progress state by hand: starts and ends
 * change the load counts, the counts and the interactive flag give the next value, and a setter
 * accepts or refuses it. The second passes plain sizes and offsets to static functions and
 * compares the resulting zoom, offset and rectangles. Functions ending in _data fill the table
 * whose rows QTest feeds to the function with the same base name.
 */
#include "support/TestRegistry.h"

#include "External/KTWebViewControl/KTWebLoadingProgressState.h"
#include "External/KTWebViewControl/KTWebViewRotation.h"

#include <QTest>
#include <cmath>
#include <limits>

class KTWebLoadingProgressStateTest : public QObject {
    Q_OBJECT
private slots:
    // Follows one page from reset to reset. Every step works on the counts and the progress left
    // by the step before, so the order of the calls is part of the test.
    void typicalPage()
    {
        KTWebLoadingProgressState s;
        s.reset();
        // Asked before the first loadStarted(): true after a reset, false once loads are running,
        // which limits the slide-in to the first start.
        QVERIFY(s.startMovesBar());
        s.loadStarted();
        QVERIFY(s.setLoadingProgress(KTWebLoadingProgressState::kStartProgress));
        // Sub-frames start: the bar does not slide in again.
        s.loadStarted();
        s.loadStarted();
        QVERIFY(!s.startMovesBar());
        QCOMPARE(s.maxLoadCount, 3);
        // Each finished load closes part of the gap to 0.5 by the share still pending.
        s.loadEnded();
        // Two of three loads are still pending, so the value goes from 0.1 to 0.1 + 0.4 × 2/3,
        // about 0.367.
        QVERIFY(s.setLoadingProgress(s.incrementedProgress()));
        QCOMPARE(float(s.loadingProgress), 0.1f + (0.5f - 0.1f) * (2.0f / 3.0f));
        s.loadEnded();
        // One of three is pending now, about 0.367 + 0.133 × 1/3 = 0.411. The last end leaves a
        // share of 0, which adds nothing, so these results are not checked for a change.
        s.setLoadingProgress(s.incrementedProgress());
        s.loadEnded();
        s.setLoadingProgress(s.incrementedProgress());
        QVERIFY(s.loadingProgress <= 0.5);
        // Until the document was interactive the bar never passes the half.
        s.loadStarted();
        s.loadEnded();
        s.setLoadingProgress(s.incrementedProgress());
        QVERIFY(s.loadingProgress <= 0.5);
        s.interactive = true;
        s.loadStarted();
        // Two starts and one end leave a load pending. With only one start the share would drop to
        // 0 and the bar could not pass the half, interactive or not.
        s.loadStarted();
        s.loadEnded();
        s.setLoadingProgress(s.incrementedProgress());
        QVERIFY(s.loadingProgress > 0.5 && s.loadingProgress <= 0.9f);
        // Increments stop at 0.9, so completion has to be set explicitly.
        QVERIFY(s.setLoadingProgress(1.0));
        QVERIFY(s.loadingProgress >= KTWebLoadingProgressState::kCompleteThreshold);
        s.reset();
        QCOMPARE(s.loadingProgress, 0.0);
        QCOMPARE(s.loadingCount, 0);
        // A flag left over from the old page would give the next one the 0.9 ceiling from its
        // first load.
        QVERIFY(!s.interactive);
    }

    void increment_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("expected");
        // The whole load count is pending, so the full gap closes: 0.1 + 0.4 × 1 = 0.5.
        QTest::newRow("all pending") << qint64(2) << qint64(2) << false << 0.1 << 0.5;
        QTest::newRow("half pending") << qint64(1) << qint64(2) << false << 0.1 << double(0.1f + 0.4f * 0.5f);
        QTest::newRow("none pending") << qint64(0) << qint64(2) << false << 0.3 << 0.3;
        QTest::newRow("interactive ceiling") << qint64(1) << qint64(1) << true << 0.5 << double(0.9f);
        // The gap to the ceiling is negative here: 0.7 + (0.5 - 0.7) × 1 = 0.5. The setter then
        // has to refuse that step back, which increment() checks last.
        QTest::newRow("above the ceiling stays limited") << qint64(1) << qint64(1) << false << 0.7 << 0.5;
        // A finish after a reset without a start: negative or not finite shares.
        QTest::newRow("negative share")
            << qint64(-1) << qint64(1) << false << 0.2 << double(0.2f + 0.3f * -1.0f);
        // -1 / 0 is minus infinity in floating point; the current progress comes back instead.
        QTest::newRow("minus infinity") << qint64(-1) << qint64(0) << false << 0.0 << 0.0;
        // 0 / 0 is not a number and falls back to the current progress in the same way.
        QTest::newRow("zero over zero") << qint64(0) << qint64(0) << false << 0.0 << 0.0;
        QTest::newRow("zero over zero, interactive") << qint64(0) << qint64(0) << true << 0.3 << 0.3;
    }

    void increment()
    {
        QFETCH(qint64, count);
        QFETCH(qint64, max);
        QFETCH(bool, interactive);
        QFETCH(double, progress);
        QFETCH(double, expected);
        KTWebLoadingProgressState s;
        // The fields are written directly, because rows such as -1 of 0 do not come from matched
        // starts and ends.
        s.loadingCount = count;
        s.maxLoadCount = max;
        s.interactive = interactive;
        s.loadingProgress = progress;
        const double next = s.incrementedProgress();
        QVERIFY(std::isfinite(next));
        // The expected values are built from float terms, so both sides are compared at float
        // precision; a double comparison would be stricter than the calculation.
        QCOMPARE(float(next), float(expected));
        // Whatever the share, the bar never moves backwards or to a non-number.
        s.setLoadingProgress(next);
        QVERIFY(s.loadingProgress >= progress);
    }

    void progressOnlyGrowsExceptTheReset()
    {
        KTWebLoadingProgressState s;
        // The result tells whether the value changed, so setting 0.5 a second time gives false.
        QVERIFY(s.setLoadingProgress(0.5));
        QVERIFY(!s.setLoadingProgress(0.4));
        QVERIFY(!s.setLoadingProgress(0.5));
        // NaN compares false with every number, so a plain "smaller than the current value" check
        // would let it through.
        QVERIFY(!s.setLoadingProgress(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY(!s.setLoadingProgress(-std::numeric_limits<double>::infinity()));
        QCOMPARE(s.loadingProgress, 0.5);
        // Zero is accepted although it is smaller than 0.5: it is the way back to the start.
        QVERIFY(s.setLoadingProgress(0));
        QCOMPARE(s.loadingProgress, 0.0);
    }
};
KT_TEST(KTWebLoadingProgressStateTest)

class KTWebViewRotationTest : public QObject {
    Q_OBJECT
private slots:
    void visibleRegion_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<bool>("dynamic");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<double>("top");
        QTest::addColumn<QRectF>("expected");
        // Bounds 320 × 480, content 2000 high.
        QTest::newRow("landscape at top")
            << true << false << QPointF(0, -64) << 64.0 << QRectF(0, 0, 320, 480);
        // The offset is 24 past the resting position of -64, so the height shrinks to 480 - 24 =
        // 456 while the top stays at 0.
        QTest::newRow("landscape pulled down")
            << true << false << QPointF(0, -40) << 64.0 << QRectF(0, 0, 320, 456);
        QTest::newRow("landscape middle")
            << true << false << QPointF(5, 700) << 64.0 << QRectF(5, 700, 320, 480);
        // Only 2000 - 1800 = 200 of content is left below the offset.
        QTest::newRow("landscape near the end")
            << true << false << QPointF(0, 1800) << 0.0 << QRectF(0, 1800, 320, 200);
        QTest::newRow("portrait dynamic")
            << false << true << QPointF(0, 300) << 0.0 << QRectF(0, 300, 320, 320);
        // A square of 320 from 1900 would end at 2220, so its top moves up to 2000 - 320 = 1680.
        QTest::newRow("portrait dynamic at the end")
            << false << true << QPointF(0, 1900) << 0.0 << QRectF(0, 1680, 320, 320);
        // Fixed width: h = 320 × 320 / 480, centred on the old view's middle.
        const double h = 320.0 * 320.0 / 480.0;
        // h is about 213.3, so the top is 500 + 240 - 106.7, about 633.3.
        QTest::newRow("portrait fixed middle")
            << false << false << QPointF(0, 500) << 0.0 << QRectF(0, 500 + 240 - h / 2, 320, h);
        // Centring gives -200 + 240 - 106.7, about -66.7, which is raised to 0.
        QTest::newRow("portrait fixed above the top")
            << false << false << QPointF(0, -200) << 0.0 << QRectF(0, 0, 320, h);
        // Centring gives about 2033.3, which is lowered to 2000 - h, about 1786.7.
        QTest::newRow("portrait fixed past the end")
            << false << false << QPointF(0, 1900) << 0.0 << QRectF(0, 2000 - h, 320, h);
    }

    void visibleRegion()
    {
        QFETCH(bool, landscape);
        QFETCH(bool, dynamic);
        QFETCH(QPointF, offset);
        QFETCH(double, top);
        QFETCH(QRectF, expected);
        const QRectF r =
            KTWebViewRotation::rectForVisibleRegion(landscape, dynamic, offset, QSizeF(320, 480), 2000, top);
        QCOMPARE(r, expected);
    }

    void snapshotStartsOverTheVisiblePart()
    {
        KTWebViewState saved;
        saved.frameSize = QSizeF(320, 480);
        saved.contentSize = QSizeF(320, 2000);
        saved.topEdgeInset = 64;
        const QRectF region(0, 0, 320, 213);

        saved.contentOffset = QPointF(0, -64);  // at the top
        auto s = KTWebViewRotation::snapshotStart(false, false, saved, region);
        QCOMPARE(s.contentMode, KTWebViewRotation::ContentModeAspectFill);
        QCOMPARE(s.frame, QRectF(0, 64, 320, 213));

        saved.contentOffset = QPointF(0, 900);  // in the middle: centred in the frame height
        s = KTWebViewRotation::snapshotStart(false, false, saved, region);
        QCOMPARE(s.frame.top(), (480 - 213) / 2.0);

        saved.contentOffset = QPointF(0, 1700);  // the region reaches the content's end
        s = KTWebViewRotation::snapshotStart(false, false, saved, region);
        // Centred at 133.5, the snapshot would end at 346.5, but only 300 of content remains, so
        // it starts at 300 - 213 = 87.
        QCOMPARE(s.frame.top(), 2000 - 1700 - 213.0);

        saved.contentOffset = QPointF(0, 1700);
        s = KTWebViewRotation::snapshotStart(false, true, saved, region);
        // Only the second flag differs from the case before, so the mode and the background come
        // from it.
        QCOMPARE(s.contentMode, KTWebViewRotation::ContentModeBottomLeft);
        QVERIFY(s.pageBackground);

        saved.contentOffset = QPointF(0, -30);  // pulled down going to landscape
        s = KTWebViewRotation::snapshotStart(true, true, saved, region);
        QCOMPARE(s.contentMode, KTWebViewRotation::ContentModeTop);
        QCOMPARE(s.frame.top(), 30.0);
    }

    void zoomAndOffsetAfterTheTurn()
    {
        KTWebViewState saved;
        saved.frameSize = QSizeF(320, 480);
        saved.contentSize = QSizeF(640, 2000);
        saved.contentOffset = QPointF(100, 500);
        saved.zoomScale = 1.0;
        saved.minimumZoomScale = 0.5;
        saved.maximumZoomScale = 1.0;

        double maximum = 1.0;
        // The old zoom was 1.0 / 0.5 = 2 times its minimum; keeping that ratio gives 2 × 0.75 =
        // 1.5.
        QCOMPARE(KTWebViewRotation::restoredZoom(saved, 0.75, &maximum), 1.5);
        QCOMPARE(maximum, 1.5);  // raised to the new zoom

        KTWebViewRotation::After now;
        now.frameSize = QSizeF(480, 320);
        now.boundsHeight = 320;
        now.contentSize = QSizeF(960, 3000);
        // Half of this, 100, less half the bounds height, 160, shifts the scaled offset: 500 × 1.5
        // = 750 becomes 690.
        now.snapshotHeight = 200;
        // Landscape, fixed width: scaled by 960 / 640, then moved by half the height change.
        QCOMPARE(KTWebViewRotation::restoredOffset(true, false, saved, now), QPointF(150, 750 + 100 - 160));

        // The page was at its top: it stays there, under the new inset.
        saved.contentOffset = QPointF(0, -20);
        saved.topEdgeInset = 20;
        now.topInset = 32;
        QCOMPARE(KTWebViewRotation::restoredOffset(true, false, saved, now), QPointF(0, -32));

        // Limits: the lower ones first, the upper last.
        saved.contentOffset = QPointF(5000, 5000);
        saved.topEdgeInset = 0;
        now.topInset = 0;
        // 5000 lies far beyond both ends, so just the upper limits show: 480 and 2680.
        QCOMPARE(KTWebViewRotation::restoredOffset(true, true, saved, now), QPointF(960 - 480, 3000 - 320));
        now.contentSize = QSizeF(100, 100);  // shorter than the view: the end wins
        // The upper limit is applied last and may go below zero: -380 and -220.
        QCOMPARE(KTWebViewRotation::restoredOffset(true, true, saved, now), QPointF(100 - 480, 100 - 320));
    }
};
KT_TEST(KTWebViewRotationTest)

#include "tst_KTWebLoadingProgressState.moc"
