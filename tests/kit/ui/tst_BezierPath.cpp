#include "kit/ui/BezierPath.h"
#include "kit/ui/ImageContext.h"
#include "support/TestRegistry.h"

#include <QTest>

class TestBezierPath : public QObject {
    Q_OBJECT
private slots:
    void tangentArcEndsOnTheSecondLine()
    {
        // From (0,0) towards the corner (100,0), turning down towards (100,100), radius 20:
        // the arc leaves the first line at (80,0) and meets the second at (100,20).
        kit::BezierPath path;
        path.moveToPoint(QPointF(0, 0));
        path.addArcToPoint(QPointF(100, 0), QPointF(100, 100), 20);
        QCOMPARE(path.currentPoint().x(), 100.0);
        QVERIFY(qAbs(path.currentPoint().y() - 20) < 1e-6);
        QVERIFY(path.path().elementCount() > 2);
        // Straight on: just a line to the corner.
        kit::BezierPath straight;
        straight.moveToPoint(QPointF(0, 0));
        straight.addArcToPoint(QPointF(50, 0), QPointF(100, 0), 20);
        QCOMPARE(straight.currentPoint(), QPointF(50, 0));
    }

    void arcsTurnAsOnScreen()
    {
        // Clockwise on screen from 0 to π/2 (y down) ends at the bottom of the circle.
        kit::BezierPath path;
        path.addArcWithCenter(QPointF(50, 50), 10, 0, M_PI / 2, true);
        QVERIFY(qAbs(path.currentPoint().x() - 50) < 1e-6);
        QVERIFY(qAbs(path.currentPoint().y() - 60) < 1e-6);
        QVERIFY(path.bounds().height() < 11);  // a quarter, not three quarters
    }

    void onlyChosenCornersAreRounded()
    {
        const auto card = kit::BezierPath::bezierPathWithRoundedRect(
            QRectF(0, 0, 40, 40), kit::BezierPath::TopLeft | kit::BezierPath::TopRight, QSizeF(10, 10));
        kit::ImageContext::begin(QSizeF(40, 40), false, 1);
        kit::BezierPath::setFillColor(Qt::red);
        card.fill();
        const QImage out = kit::ImageContext::image().pixels();
        kit::ImageContext::end();
        QCOMPARE(out.pixelColor(0, 0).alpha(), 0);  // rounded away
        QCOMPARE(out.pixelColor(39, 0).alpha(), 0);
        QCOMPARE(out.pixelColor(0, 39).alpha(), 255);  // square
        QCOMPARE(out.pixelColor(39, 39).alpha(), 255);
        QCOMPARE(out.pixelColor(20, 20), QColor(Qt::red));
    }
};

KT_TEST(TestBezierPath)
#include "tst_BezierPath.moc"
