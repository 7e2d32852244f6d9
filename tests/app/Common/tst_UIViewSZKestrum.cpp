/*
 * Checks the SZKestrum helpers for view geometry, pop animation and image scaling against exact
 * numbers. The geometry test runs its setters one after another on a single view, so each expected
 * frame builds on the one before. The animation test steps a virtual clock, and the image tests
 * compare pixels, or cache keys where an image must come back unchanged.
 */
#include "Common/UIImage+SZKestrum.h"
#include "Common/UIView+SZKestrum.h"

#include "kit/core/Clock.h"
#include "kit/ui/Animation.h"
#include "kit/ui/View.h"
#include "support/TestRegistry.h"

#include <QTest>

class TestUIViewSZKestrum : public QObject {
    Q_OBJECT
private slots:
    void settersKeepTheOtherComponents()
    {
        kit::View view(QRectF(10, 20, 100, 50));
        QCOMPARE(SZKestrum::right(&view), 110.0);
        QCOMPARE(SZKestrum::bottom(&view), 70.0);
        // Right and bottom move the view instead of stretching it: x becomes 200 - 100 = 100, then
        // y becomes 100 - 50 = 50.
        SZKestrum::setRight(&view, 200);
        QCOMPARE(view.frame(), QRectF(100, 20, 100, 50));
        SZKestrum::setBottom(&view, 100);
        QCOMPARE(view.frame(), QRectF(100, 50, 100, 50));
        SZKestrum::setWidth(&view, 40);
        SZKestrum::setHeight(&view, 30);
        QCOMPARE(view.frame(), QRectF(100, 50, 40, 30));
        // The frame is now (100, 50, 40, 30), so the centre's y is 50 + 30 / 2 = 65 and must
        // survive a change of x alone.
        SZKestrum::setCenterX(&view, 0);
        QCOMPARE(view.center(), QPointF(0, 65));
        SZKestrum::setCenterY(&view, 10);
        QCOMPARE(view.center(), QPointF(0, 10));
        SZKestrum::setOrigin(&view, QPointF(1, 2));
        SZKestrum::setSize(&view, QSizeF(3, 4));
        QCOMPARE(view.frame(), QRectF(1, 2, 3, 4));
        SZKestrum::setLeft(&view, 5);
        SZKestrum::setTop(&view, 6);
        QCOMPARE(view.frame(), QRectF(5, 6, 3, 4));
    }

    void screenPositionAddsTheFrameOrigins()
    {
        kit::View root(QRectF(0, 0, 320, 568));
        auto* middle = new kit::View(QRectF(10, 64, 300, 400), &root);
        // A plain QWidget in the chain must count too: x is 2.5 + 5 + 10 + 0 = 17.5 and y is 3.5 +
        // 7 + 64 + 0 = 74.5.
        auto* plain = new QWidget(middle);
        plain->setGeometry(5, 7, 50, 50);
        auto* leaf = new kit::View(QRectF(2.5, 3.5, 10, 10), plain);
        QCOMPARE(SZKestrum::screenX(leaf), 17.5);
        QCOMPARE(SZKestrum::screenY(leaf), 74.5);
    }

    void popAnimationSettlesAtOne_data()
    {
        QTest::addColumn<int>("type");
        // "first" is the scale as soon as the call returns, "second" the scale 0.16 s later; 7
        // stands for a type other than 0 and 1.
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::newRow("0") << 0 << 1.15 << 1.15;
        QTest::newRow("1") << 1 << 0.5 << 0.92;
        QTest::newRow("other") << 7 << 0.5 << 1.15;
    }
    void popAnimationSettlesAtOne()
    {
        QFETCH(int, type);
        QFETCH(double, first);
        QFETCH(double, second);
        kit::VirtualClock clock;
        kit::View mark(QRectF(0, 0, 20, 20));
        SZKestrum::showAnimationWithLayer(&mark, type);
        QCOMPARE(mark.transformScale(), first);
        clock.advance(0.16);
        QCOMPARE(mark.transformScale(), second);
        clock.advance(0.16);
        QCOMPARE(mark.transformScale(), 1.0);
        // The scale is back at 1 after 0.32 s; a little later the animation itself must have ended
        // as well.
        clock.advance(0.1);
        QVERIFY(!kit::Animation::isAnimating(&mark));
    }

    void scaleToWidthKeepsTheAspect()
    {
        QImage big(3000, 4000, QImage::Format_RGB32);
        big.fill(Qt::red);
        // The height follows the width: 4000 * 750 / 3000 = 1000.
        const kit::Image scaled = SZKestrum::imageCompressOriginalImage(kit::Image(big), 750);
        QCOMPARE(scaled.size(), QSizeF(750, 1000));
        QCOMPARE(scaled.scale(), 1.0);
        QCOMPARE(scaled.pixels().size(), QSize(750, 1000));
        QCOMPARE(scaled.pixels().pixelColor(375, 500), QColor(Qt::red));

        // At 600 pixels this one is already narrower than 750. An equal cache key shows that the
        // pixels are shared, neither enlarged nor redrawn.
        QImage small(600, 400, QImage::Format_RGB32);
        small.fill(Qt::blue);
        const kit::Image same(small);
        QVERIFY(SZKestrum::imageCompressOriginalImage(same, 750).pixels().cacheKey() == small.cacheKey());
    }

    void cameraPhotoIsRedrawnUpright()
    {
        // A portrait photo stored sideways: the top row of what is shown is red.
        QImage stored(3264, 2448, QImage::Format_RGB32);
        stored.fill(Qt::white);
        for (int y = 0; y < 2448; ++y)
            stored.setPixelColor(0, y, Qt::red);  // the stored left column is the shown top row
        // The Right orientation swaps the sides that size() reports, while the stored pixels stay
        // 3264 by 2448.
        const kit::Image photo(stored, 1.0, kit::Image::Right);
        QCOMPARE(photo.size(), QSizeF(2448, 3264));
        const kit::Image upright = SZKestrum::imageAdjustOrientation(photo);
        QCOMPARE(upright.orientation(), kit::Image::Up);
        QCOMPARE(upright.pixels().size(), QSize(2448, 3264));
        // Rows 0 and 1 together show that the red edge is still one pixel thick and not blended
        // into the white.
        QCOMPARE(upright.pixels().pixelColor(1000, 0), QColor(Qt::red));
        QCOMPARE(upright.pixels().pixelColor(1000, 1), QColor(Qt::white));

        // Without an orientation argument the photo is taken as upright, so the very same pixels
        // must come back.
        const kit::Image already(stored);
        QVERIFY(SZKestrum::imageAdjustOrientation(already).pixels().cacheKey() == stored.cacheKey());
    }
};

KT_TEST(TestUIViewSZKestrum)
#include "tst_UIViewSZKestrum.moc"
