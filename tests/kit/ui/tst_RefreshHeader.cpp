/*
 * Tests the two ends of a scroll view: a header that refreshes when pulled down, and a footer that
 * loads more when the end is reached. Both queue their action for the event loop instead of
 * calling it at once, so a test runs one turn before it counts runs. Offset animations follow the
 * virtual clock instead, so a drag is followed first by clock.advance() and then by a turn. The
 * tests also check the inset that each adds to the scroll view and the states it goes through.
 */
#include "ScrollTestUtil.h"
#include "kit/core/Clock.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/ScrollView.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// Delivers what is already queued, such as a pending refresh or load action. It is not a
// substitute for advancing the virtual clock.
void processOneTurn()
{
    QCoreApplication::processEvents();
}

}  // namespace

class TestRefreshHeader : public QObject {
    Q_OBJECT
private slots:
    void beginRunsTheActionOnTheNextTurnOnly()
    {
        kit::VirtualClock clock;
        kit::ScrollView sv(QRectF(0, 0, 320, 480));
        int runs = 0;
        auto* header = new kit::RefreshHeader([&] { ++runs; });
        sv.setRefreshHeader(header);

        header->beginRefreshing();
        QCOMPARE(runs, 0);  // never inside the call
        QVERIFY(header->isRefreshing());
        header->beginRefreshing();  // already refreshing: no second run
        processOneTurn();
        QCOMPARE(runs, 1);
        QCOMPARE(sv.contentInset().top, kit::RefreshHeader::kHeight);

        header->endRefreshing();
        QVERIFY(!header->isRefreshing());
        QCOMPARE(header->state(), kit::RefreshHeader::Idle);
        // The inset is gone as soon as the refresh ends, before the clock moves; the offset is
        // checked only after a second, which leaves time for an animated return.
        QCOMPARE(sv.contentInset().top, 0.0);
        clock.advance(1);
        QCOMPARE(sv.contentOffset().y(), 0.0);
        processOneTurn();
        QCOMPARE(runs, 1);
    }

    void actionIsSkippedWhenItsContextIsGone()
    {
        kit::ScrollView sv(QRectF(0, 0, 320, 480));
        auto* screen = new QObject;
        int runs = 0;
        auto* header = new kit::RefreshHeader([&] { ++runs; }, screen);
        sv.setRefreshHeader(header);
        header->beginRefreshing();
        // The order matters: the action is queued but has not run when its context goes, so the
        // turn below must drop it.
        delete screen;
        processOneTurn();
        QCOMPARE(runs, 0);
    }

    void pullPastTheThresholdRuns_data()
    {
        QTest::addColumn<double>("pull");
        QTest::addColumn<bool>("runs");
        // A drag moves the offset by half the distance beyond the top (rubber band).
        QTest::newRow("short pull") << 80.0 << false;
        // By that half, 80 gives an offset of -40 and 140 gives -70; the threshold lies between
        // the two.
        QTest::newRow("past the threshold") << 140.0 << true;
    }
    void pullPastTheThresholdRuns()
    {
        QFETCH(double, pull);
        QFETCH(bool, runs);
        kit::VirtualClock clock;
        kit::ScrollView sv(QRectF(0, 0, 320, 480));
        sv.setContentSize(QSizeF(320, 100));  // shorter than the view: still pulls
        int count = 0;
        auto* header = new kit::RefreshHeader([&] { ++count; });
        sv.setRefreshHeader(header);
        QList<kit::RefreshHeader::State> states;
        connect(header, &kit::RefreshHeader::stateChanged, header, [&](auto s) { states << s; });

        kt::test::drag(&sv, QPointF(100, 50), QPointF(100, 50 + pull));
        clock.advance(1);
        processOneTurn();
        QCOMPARE(count, runs ? 1 : 0);
        QCOMPARE(header->isRefreshing(), runs);
        if (runs) {
            // The whole list is compared, so a repeated or extra state would fail too. It is read
            // before endRefreshing(), so no return to Idle is expected in it.
            QCOMPARE(states, (QList<kit::RefreshHeader::State>{kit::RefreshHeader::Pulling,
                                                               kit::RefreshHeader::Refreshing}));
            // It rests with the header in view until the refresh ends.
            QCOMPARE(sv.contentOffset().y(), -kit::RefreshHeader::kHeight);
            header->endRefreshing();
            clock.advance(1);
        }
        // Holds for both rows: the short pull has bounced back by itself, the long one after its
        // refresh ended.
        QCOMPARE(sv.contentOffset().y(), 0.0);
    }
};

// Checks when the footer asks for more, and which of its states keep it from asking.
class TestLoadMoreFooter : public QObject {
    Q_OBJECT
    struct Fixture {
        // Declared first, so the clock exists before the scroll view and outlives it. The footer's
        // action captures this, so a Fixture must not be copied.
        kit::VirtualClock clock;
        kit::ScrollView sv{QRectF(0, 0, 320, 480)};
        int runs = 0;
        kit::LoadMoreFooter* footer = new kit::LoadMoreFooter([this] { ++runs; });
        Fixture()
        {
            sv.setContentSize(QSizeF(320, 2000));
            sv.setLoadMoreFooter(footer);
        }
        void scrollToEnd()
        {
            // Goes to the top first, so the next line is a real change of offset even when the
            // view already stood at the end; setting the same offset again reports no scroll.
            sv.setContentOffset(QPointF(0, 0));
            sv.setContentOffset(sv.maximumContentOffset());
            processOneTurn();
        }
    };

private slots:
    void scrollingToTheEndWhileIdleLoadsOnce()
    {
        Fixture f;
        // The view then shows 1000 to 1480 of 2000, so the end is not reached.
        f.sv.setContentOffset(QPointF(0, 1000));
        processOneTurn();
        QCOMPARE(f.runs, 0);
        f.scrollToEnd();
        QCOMPARE(f.runs, 1);
        QCOMPARE(f.footer->state(), kit::LoadMoreFooter::Refreshing);
        f.scrollToEnd();  // still loading: no second request
        QCOMPARE(f.runs, 1);
        f.footer->endRefreshing();
        QCOMPARE(f.footer->state(), kit::LoadMoreFooter::Idle);
        f.scrollToEnd();
        QCOMPARE(f.runs, 2);
    }

    void noMoreDataIsStickyUntilEndedOrReset()
    {
        Fixture f;
        f.footer->endRefreshingWithNoMoreData();
        QCOMPARE(f.footer->state(), kit::LoadMoreFooter::NoMoreData);
        f.scrollToEnd();
        QCOMPARE(f.runs, 0);
        // Hiding and showing again must bring back NoMoreData, not Idle, or the next scroll would
        // load.
        f.footer->setHidden(true);
        f.footer->setHidden(false);
        f.scrollToEnd();
        QCOMPARE(f.footer->state(), kit::LoadMoreFooter::NoMoreData);
        QCOMPARE(f.runs, 0);

        f.footer->endRefreshing();  // also leaves no-more-data
        f.scrollToEnd();
        QCOMPARE(f.runs, 1);
        f.footer->endRefreshingWithNoMoreData();
        // The reset leaves NoMoreData without a load having to end, so the count goes from 1 to 2.
        f.footer->resetNoMoreData();
        f.scrollToEnd();
        QCOMPARE(f.runs, 2);
    }

    void hiddenAndRemovedNeverLoad()
    {
        Fixture f;
        QList<kit::LoadMoreFooter::State> seen;
        connect(f.footer, &kit::LoadMoreFooter::stateChanged, f.footer, [&](auto s) { seen << s; });
        // The visible footer makes room for itself in the bottom inset; hiding or removing it
        // takes that room back.
        const double withFooter = f.sv.contentInset().bottom;
        QCOMPARE(withFooter, kit::LoadMoreFooter::kHeight);

        f.footer->setHidden(true);
        QCOMPARE(f.footer->state(), kit::LoadMoreFooter::Hidden);
        QCOMPARE(f.sv.contentInset().bottom, 0.0);
        f.scrollToEnd();
        QCOMPARE(f.runs, 0);
        f.footer->setHidden(false);
        QCOMPARE(f.footer->state(), kit::LoadMoreFooter::Idle);

        f.footer->remove();
        QCOMPARE(f.footer->state(), kit::LoadMoreFooter::Removed);
        // Removal is final: neither this nor endRefreshing() may bring the footer back to Idle.
        f.footer->setHidden(false);
        f.footer->endRefreshing();
        f.scrollToEnd();
        QCOMPARE(f.runs, 0);
        QCOMPARE(f.footer->state(), kit::LoadMoreFooter::Removed);
        QCOMPARE(f.sv.contentInset().bottom, 0.0);
        // Three changes in all, so the calls made after remove() reported none.
        QCOMPARE(seen,
                 (QList<kit::LoadMoreFooter::State>{kit::LoadMoreFooter::Hidden, kit::LoadMoreFooter::Idle,
                                                    kit::LoadMoreFooter::Removed}));
    }

    void emptyListNeverAsksForMore()
    {
        Fixture f;
        // Replaces the fixture's 2000 with no content at all; a drag of 200 upwards must then load
        // nothing.
        f.sv.setContentSize(QSizeF(320, 0));
        kt::test::drag(&f.sv, QPointF(100, 300), QPointF(100, 100));
        processOneTurn();
        QCOMPARE(f.runs, 0);
        // A short list pulled up does ask.
        f.sv.setAlwaysBounceVertical(true);
        // 200 of content fits in a view of 480, so there is nothing to scroll and the drag relies
        // on the vertical bounce.
        f.sv.setContentSize(QSizeF(320, 200));
        kt::test::drag(&f.sv, QPointF(100, 300), QPointF(100, 100));
        processOneTurn();
        QCOMPARE(f.runs, 1);
    }
};

// Each class is registered on its own. The moc file is included after them because classes with
// Q_OBJECT defined in a .cpp need its output in the same unit.
KT_TEST(TestRefreshHeader)
KT_TEST(TestLoadMoreFooter)
#include "tst_RefreshHeader.moc"
