#include "kit/core/Clock.h"
#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ScrollView.h"
#include "support/TestRegistry.h"
#include "tests/kit/ui/ScrollTestUtil.h"

#include <QTest>
#include <array>

namespace {

struct ButtonEvents : QObject {
    int taps = 0;
    int cancels = 0;
    void tapped() { ++taps; }
    void cancelled() { ++cancels; }
};

struct Recorder : QObject, kit::ScrollViewDelegate {
    int scrolls = 0;
    int endDecelerating = 0;
    int endAnimation = 0;
    int willDecelerate = 0;
    QList<bool> endDragging;
    QWidget* zoomView = nullptr;
    void scrollViewDidScroll(kit::ScrollView*) override { ++scrolls; }
    void scrollViewDidEndDecelerating(kit::ScrollView*) override { ++endDecelerating; }
    void scrollViewDidEndScrollingAnimation(kit::ScrollView*) override { ++endAnimation; }
    void scrollViewDidEndDragging(kit::ScrollView*, bool decelerate) override { endDragging << decelerate; }
    void scrollViewWillBeginDecelerating(kit::ScrollView*) override { ++willDecelerate; }
    QWidget* viewForZoomingInScrollView(kit::ScrollView*) override { return zoomView; }
};

// Three pages side by side, 320 × 480 each, with a recording delegate.
struct Paged {
    kit::VirtualClock clock;
    kit::ScrollView sv{QRectF(0, 0, 320, 480)};
    Recorder rec;
    explicit Paged(int page)
    {
        sv.setDelegate(&rec);
        sv.setContentSize(QSizeF(960, 480));
        sv.setPagingEnabled(true);
        sv.setContentOffset(QPointF(320 * page, 0));
    }
};

// Three zoomable photo pages in a pager, 320 × 480 each, as the photo viewers build them.
struct NestedPages {
    kit::VirtualClock clock;
    kit::ScrollView pager{QRectF(0, 0, 320, 480)};
    Recorder pagerRec;
    std::array<Recorder, 3> pageRecs;
    QList<kit::ScrollView*> pages;
    kit::Button* button = nullptr;
    explicit NestedPages(int page)
    {
        pager.setDelegate(&pagerRec);
        pager.setPagingEnabled(true);
        pager.setContentSize(QSizeF(960, 480));
        for (int i = 0; i < 3; ++i) {
            auto* p = new kit::ScrollView(QRectF(320 * i, 0, 320, 480));
            auto* photo = new kit::View(QRectF(0, 0, 320, 480));
            p->addSubview(photo);
            pageRecs[i].zoomView = photo;
            p->setDelegate(&pageRecs[i]);
            p->setContentSize(QSizeF(320, 480));
            p->setMaximumZoomScale(3);
            pager.addSubview(p);
            pages << p;
        }
        button = new kit::Button(QRectF(100, 300, 120, 60));
        pages[0]->addSubview(button);
        pager.setContentOffset(QPointF(320 * page, 0));
    }
    // A finger's way over `seconds`, in the pager's coordinates: the press lands on `w` (what
    // lies under it), and the moves and the lift go to `w` too, where the finger is then in
    // `w`'s coordinates, as the window sends them to what took the press.
    void swipe(QWidget* w, QPointF from, QPointF to, int steps, double seconds)
    {
        const auto at = [&](QPointF p) { return QPointF(w->mapFrom(&pager, p.toPoint())); };
        kt::test::sendMouse(w, QEvent::MouseButtonPress, at(from));
        for (int i = 1; i <= steps; ++i) {
            clock.advance(seconds / steps);
            kt::test::sendMouse(w, QEvent::MouseMove, at(from + (to - from) * (double(i) / steps)));
        }
        kt::test::sendMouse(w, QEvent::MouseButtonRelease, at(to));
        clock.advance(1.0);
    }
};

}  // namespace

class TestScrollView : public QObject {
    Q_OBJECT
private slots:
    void pagingSwipeSnapsAndEndsDeceleratingOnce_data()
    {
        QTest::addColumn<int>("startPage");
        QTest::addColumn<double>("dx");
        QTest::addColumn<int>("endPage");
        QTest::newRow("past half a page") << 0 << -200.0 << 1;
        QTest::newRow("under half snaps back") << 1 << -100.0 << 1;
        QTest::newRow("back a page") << 2 << 220.0 << 1;
        QTest::newRow("beyond the first page bounces") << 0 << 150.0 << 0;
        QTest::newRow("beyond the last page bounces") << 2 << -250.0 << 2;
    }
    void pagingSwipeSnapsAndEndsDeceleratingOnce()
    {
        QFETCH(int, startPage);
        QFETCH(double, dx);
        QFETCH(int, endPage);
        Paged p(startPage);
        auto& [clock, sv, rec] = p;
        rec.scrolls = 0;

        kt::test::drag(&sv, QPointF(160, 200), QPointF(160 + dx, 200));
        QVERIFY(rec.scrolls > 0);
        QCOMPARE(rec.endDragging, QList<bool>{true});
        QCOMPARE(rec.willDecelerate, 1);   // the page moves on after the finger lifts
        QCOMPARE(rec.endDecelerating, 0);  // not before the snap
        clock.advance(0.1);
        QCOMPARE(rec.endDecelerating, 0);
        clock.advance(1.0);
        QCOMPARE(sv.contentOffset(), QPointF(320 * endPage, 0));
        QCOMPARE(rec.endDecelerating, 1);
        clock.advance(5.0);
        QCOMPARE(rec.endDecelerating, 1);
        QVERIFY(!sv.isDecelerating());
    }

    void programmaticOffsetScrollsButNeverEndsDecelerating()
    {
        Paged p(1);
        auto& [clock, sv, rec] = p;
        QCOMPARE(rec.scrolls, 1);
        sv.setContentOffset(QPointF(320, 0));
        QCOMPARE(rec.scrolls, 1);  // no change, no call

        sv.setContentOffset(QPointF(640, 0), true);
        QCOMPARE(sv.contentOffset(), QPointF(320, 0));
        clock.advance(0.1);
        const double midway = sv.contentOffset().x();
        QVERIFY(midway > 320 && midway < 640);
        clock.advance(1.0);
        QCOMPARE(sv.contentOffset(), QPointF(640, 0));
        QVERIFY(rec.scrolls > 3);  // every step of the animation is reported
        QCOMPARE(rec.endAnimation, 1);
        QCOMPARE(rec.endDecelerating, 0);
    }

    void dragBeyondTheEdgeBouncesBackOnlyWhenBouncing_data()
    {
        QTest::addColumn<bool>("bounces");
        QTest::newRow("bounces") << true;
        QTest::newRow("no bounce") << false;
    }
    void dragBeyondTheEdgeBouncesBackOnlyWhenBouncing()
    {
        QFETCH(bool, bounces);
        kit::VirtualClock clock;
        kit::ScrollView sv(QRectF(0, 0, 320, 480));
        sv.setContentSize(QSizeF(320, 2000));
        sv.setBounces(bounces);
        double lowest = 0;
        connect(&sv, &kit::ScrollView::contentOffsetChanged, &sv,
                [&] { lowest = std::min(lowest, sv.contentOffset().y()); });
        kt::test::drag(&sv, QPointF(100, 100), QPointF(100, 300));
        QCOMPARE(lowest < 0, bounces);
        clock.advance(1.0);
        QCOMPARE(sv.contentOffset(), QPointF(0, 0));

        // Dragging content up moves the offset down by the same distance.
        kt::test::drag(&sv, QPointF(100, 400), QPointF(100, 100));
        clock.advance(1.0);
        QCOMPARE(sv.contentOffset(), QPointF(0, 300));
    }

    // A finger that lands on a button in the content (a post's photo on the board) and
    // moves scrolls the content, as a finger landing between buttons does; the button lets
    // the touch go without firing, and a tap still fires it.
    void aDragBegunOnAButtonScrollsTheContent()
    {
        kit::VirtualClock clock;
        kit::ScrollView sv(QRectF(0, 0, 320, 480));
        sv.setContentSize(QSizeF(320, 2000));
        auto* photo = new kit::Button(QRectF(10, 300, 300, 150));
        sv.addSubview(photo);
        ButtonEvents events;
        photo->addTarget(&events, &ButtonEvents::tapped, kit::ControlEventTouchUpInside);
        photo->addTarget(&events, &ButtonEvents::cancelled, kit::ControlEventTouchCancel);

        // The pointer goes from 400 to 100 in the scroll view; the events go to the button
        // that took the press, in its own coordinates as it moves with the content.
        const auto at = [&](double y) { return QPointF(photo->mapFrom(&sv, QPoint(100, int(y)))); };
        kt::test::sendMouse(photo, QEvent::MouseButtonPress, at(400));
        for (int i = 1; i <= 10; ++i)
            kt::test::sendMouse(photo, QEvent::MouseMove, at(400 - 30 * i));
        kt::test::sendMouse(photo, QEvent::MouseButtonRelease, at(100));
        clock.advance(1.0);
        QCOMPARE(sv.contentOffset(), QPointF(0, 300));
        QCOMPARE(events.cancels, 1);
        QCOMPARE(events.taps, 0);
        QVERIFY(!photo->isHighlighted());

        kt::test::tap(photo, QPointF(50, 50));
        QCOMPARE(events.taps, 1);
        QCOMPARE(sv.contentOffset(), QPointF(0, 300));
    }

    // A sideways drag on a photo page that is not zoomed turns the pager around it, however
    // it goes; a drag the pager cannot follow either moves nothing.
    void aDragThePageCannotFollowMovesThePager_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("onButton");
        QTest::addColumn<int>("endPage");
        QTest::newRow("slow past half") << QPointF(250, 100) << QPointF(50, 110) << 20 << 2.0 << false << 1;
        QTest::newRow("fast past half") << QPointF(250, 100) << QPointF(50, 100) << 4 << 0.08 << false << 1;
        QTest::newRow("flick") << QPointF(250, 100) << QPointF(170, 100) << 3 << 0.05 << false << 1;
        QTest::newRow("short and slow") << QPointF(250, 100) << QPointF(170, 100) << 8 << 1.0 << false << 0;
        QTest::newRow("begun on a button") << QPointF(200, 320) << QPointF(20, 320) << 10 << 0.5 << true << 1;
        QTest::newRow("before the first page")
            << QPointF(50, 100) << QPointF(250, 100) << 10 << 0.5 << false << 0;
        QTest::newRow("downwards") << QPointF(160, 100) << QPointF(170, 400) << 10 << 0.5 << false << 0;
    }
    void aDragThePageCannotFollowMovesThePager()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(int, steps);
        QFETCH(double, seconds);
        QFETCH(bool, onButton);
        QFETCH(int, endPage);
        NestedPages n(0);
        ButtonEvents events;
        n.button->addTarget(&events, &ButtonEvents::tapped, kit::ControlEventTouchUpInside);
        // The viewers close on a tap on the page: a drag that carries the page along under
        // the finger is none.
        auto* tap = new kit::TapGestureRecognizer;
        tap->addAction(&n.pager, [&events](kit::GestureRecognizer*) { events.tapped(); });
        kit::addGestureRecognizer(n.pages[0], tap);
        n.swipe(onButton ? static_cast<QWidget*>(n.button) : n.pages[0], from, to, steps, seconds);
        QCOMPARE(n.pager.contentOffset(), QPointF(320 * endPage, 0));
        QCOMPARE(n.pages[0]->contentOffset(), QPointF(0, 0));
        if (endPage > 0)
            QCOMPARE(n.pagerRec.endDecelerating, 1);  // the viewers move their dots here
        QVERIFY(!n.pager.isTracking() && !n.pages[0]->isTracking());
        QCOMPARE(events.taps, 0);

        // The next touch is the page's own again: a tap is no drag.
        n.swipe(n.pages[endPage], QPointF(100, 100), QPointF(101, 100), 1, 0.1);
        QCOMPARE(n.pager.contentOffset(), QPointF(320 * endPage, 0));
    }

    // Zoomed in, the page pans first; at its edge the pager takes the rest of the drag, and
    // a drag begun at the edge goes to the pager at once.
    void aZoomedPagePansThenThePagerTakesOver()
    {
        NestedPages n(1);
        kit::ScrollView* page = n.pages[1];
        page->setZoomScale(2);  // 640 × 960, the middle shown
        page->setContentOffset(QPointF(0, 240));
        double pagerFurthest = 320;
        connect(&n.pager, &kit::ScrollView::contentOffsetChanged, &n.pager,
                [&] { pagerFurthest = std::max(pagerFurthest, n.pager.contentOffset().x()); });

        n.swipe(page, QPointF(250, 200), QPointF(150, 250), 10, 1.0);
        QCOMPARE(page->contentOffset(), QPointF(100, 190));
        QCOMPARE(n.pager.contentOffset(), QPointF(320, 0));

        // 220 points to the page's right edge, the other 80 to the pager, which snaps back.
        n.swipe(page, QPointF(310, 200), QPointF(10, 200), 30, 3.0);
        QCOMPARE(page->contentOffset(), QPointF(320, 190));
        QCOMPARE(pagerFurthest, 400.0);
        QCOMPARE(n.pager.contentOffset(), QPointF(320, 0));

        // Back the other way the page pans again.
        n.swipe(page, QPointF(100, 200), QPointF(200, 200), 10, 1.0);
        QCOMPARE(page->contentOffset(), QPointF(220, 190));
        QCOMPARE(n.pager.contentOffset(), QPointF(320, 0));

        // At the right edge, a drag on towards it turns the page.
        page->setContentOffset(QPointF(320, 190));
        n.swipe(page, QPointF(250, 200), QPointF(50, 200), 10, 1.0);
        QCOMPARE(page->contentOffset(), QPointF(320, 190));
        QCOMPARE(n.pager.contentOffset(), QPointF(640, 0));
    }

    void wheelScrollsWithinTheContent()
    {
        kit::ScrollView sv(QRectF(0, 0, 320, 480));
        sv.setContentSize(QSizeF(320, 600));
        kt::test::wheel(&sv, QPointF(100, 100), -2);
        QCOMPARE(sv.contentOffset(), QPointF(0, 80));
        kt::test::wheel(&sv, QPointF(100, 100), -10);
        QCOMPARE(sv.contentOffset(), QPointF(0, 120));  // clamped at the end
        kt::test::wheel(&sv, QPointF(100, 100), 50);
        QCOMPARE(sv.contentOffset(), QPointF(0, 0));
    }

    void scrollRectToVisibleMovesTheLeastDistance_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("already visible") << QRectF(0, 300, 50, 50) << QPointF(0, 200);
        QTest::newRow("below") << QRectF(0, 900, 50, 100) << QPointF(0, 520);
        QTest::newRow("above") << QRectF(0, 50, 50, 100) << QPointF(0, 50);
        QTest::newRow("past the end is clamped") << QRectF(0, 1950, 50, 200) << QPointF(0, 1520);
    }
    void scrollRectToVisibleMovesTheLeastDistance()
    {
        QFETCH(QRectF, rect);
        QFETCH(QPointF, offset);
        kit::ScrollView sv(QRectF(0, 0, 320, 480));
        sv.setContentSize(QSizeF(320, 2000));
        sv.setContentOffset(QPointF(0, 200));
        sv.scrollRectToVisible(rect, false);
        QCOMPARE(sv.contentOffset(), offset);
    }

    void subviewsMoveWithTheContent()
    {
        kit::ScrollView sv(QRectF(0, 0, 320, 480));
        sv.setContentSize(QSizeF(320, 2000));
        auto* child = new kit::View(QRectF(0, 600, 320, 50));
        sv.addSubview(child);
        sv.setContentOffset(QPointF(0, 500));
        QCOMPARE(child->frame(), QRectF(0, 600, 320, 50));  // content coordinates stay
        QCOMPARE(child->mapTo(&sv, QPoint(0, 0)), QPoint(0, 100));
    }

    // The scroll view clips to its own bounds, not to the content: what stands above the
    // content's origin shows in the top inset, takes the touches where it shows and
    // nowhere else, and gestures still report content coordinates there.
    void contentAboveTheOriginShowsInTheInset()
    {
        kit::ScrollView sv(QRectF(0, 0, 320, 480));
        sv.setBackgroundColor(Qt::white);
        sv.setContentSize(QSizeF(320, 1000));
        sv.setContentInset({64, 0, 0, 0});
        sv.setContentOffset(QPointF(0, -64));
        auto* header = new kit::View(QRectF(0, 0, 320, 200));
        header->setDrawsSubviewsOutsideBounds(true);
        auto* cover = new kit::View(QRectF(0, -64, 160, 100));
        cover->setBackgroundColor(Qt::red);
        header->addSubview(cover);
        sv.addSubview(header);
        auto* band = new kit::View(QRectF(200, -40, 100, 20));  // straight in the content
        band->setBackgroundColor(Qt::blue);
        sv.addSubview(band);
        sv.show();

        auto pixel = [&sv](int x, int y) { return sv.grab().toImage().pixelColor(x, y); };
        QCOMPARE(pixel(10, 2), QColor(Qt::red));
        QCOMPARE(pixel(10, 99), QColor(Qt::red));
        QCOMPARE(pixel(210, 30), QColor(Qt::blue));
        QCOMPARE(pixel(180, 10), QColor(Qt::white));
        QCOMPARE(cover->frame(), QRectF(0, -64, 160, 100));  // content coordinates stay
        QCOMPARE(cover->mapTo(&sv, QPoint(0, 0)), QPoint(0, 0));
        QCOMPARE(sv.childAt(10, 2), cover);
        QCOMPARE(sv.childAt(210, 30), band);
        QCOMPARE(sv.childAt(180, 10), nullptr);  // the scroll view's own touch

        auto* tap = new kit::TapGestureRecognizer;
        kit::addGestureRecognizer(&sv, tap);
        QPointF at;
        tap->addAction(&sv,
                       [&](kit::GestureRecognizer* g) { at = g->locationInView(sv.contentContainer()); });
        QTest::mouseClick(&sv, Qt::LeftButton, {}, QPoint(180, 10));
        QCOMPARE(at, QPointF(180, -54));

        // Pulled further down, the cover follows; scrolled up, it is gone.
        sv.setContentOffset(QPointF(0, -120));
        QCOMPARE(pixel(10, 57), QColor(Qt::red));
        QCOMPARE(pixel(10, 50), QColor(Qt::white));
        sv.setContentOffset(QPointF(0, 100));
        QCOMPARE(pixel(10, 2), QColor(Qt::white));
        QCOMPARE(cover->mapTo(&sv, QPoint(0, 0)), QPoint(0, -164));
    }

    void zoomScalesTheZoomedViewWithinLimits()
    {
        kit::VirtualClock clock;
        kit::ScrollView sv(QRectF(0, 0, 320, 480));
        Recorder rec;
        auto* image = new kit::View(QRectF(0, 0, 320, 480));
        sv.addSubview(image);
        rec.zoomView = image;
        sv.setDelegate(&rec);
        sv.setContentSize(QSizeF(320, 480));
        sv.setMinimumZoomScale(1);
        sv.setMaximumZoomScale(3);

        sv.setZoomScale(2);
        QCOMPARE(image->frame().size(), QSizeF(640, 960));
        QCOMPARE(sv.contentSize(), QSizeF(640, 960));
        QCOMPARE(sv.contentOffset(), QPointF(160, 240));  // the middle stays in the middle

        sv.setZoomScale(10, true);
        clock.advance(1.0);
        QCOMPARE(sv.zoomScale(), 3.0);
        QCOMPARE(rec.endAnimation, 1);

        // The top-left quarter fills the view at twice the size.
        sv.zoomToRect(QRectF(0, 0, 160, 240), true);
        clock.advance(1.0);
        QCOMPARE(sv.zoomScale(), 2.0);
        QCOMPARE(sv.contentOffset(), QPointF(0, 0));

        sv.setZoomScale(0.2);
        QCOMPARE(sv.zoomScale(), 1.0);
        QCOMPARE(sv.contentSize(), QSizeF(320, 480));
    }

    void delegateGoneIsNeverCalled()
    {
        kit::ScrollView sv(QRectF(0, 0, 320, 480));
        sv.setContentSize(QSizeF(320, 2000));
        auto* rec = new Recorder;
        sv.setDelegate(rec);
        delete rec;
        QVERIFY(!sv.delegate());
        sv.setContentOffset(QPointF(0, 100));  // must not touch the deleted delegate
    }
};

KT_TEST(TestScrollView)
#include "tst_ScrollView.moc"
