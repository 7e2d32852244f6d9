/*
 * Checks the interests view, which lays out the chosen tags in rows of four and, in style 1, adds
 * a panel with twelve offered tags. The tests hand it lists, send touch events to its tags and
 * read back titles, styles and frames. A tap that is accepted changes the chosen list, the look of
 * the matching offered tag and the list passed to the delegate together. The views are built with
 * an empty rectangle and take their width from the screen, which is 320 unless a test changes it.
 */
#include "Common/KTAlertView.h"
#include "Profile/KTEditMyInfoInterestsButton.h"
#include "Profile/KTMyInfoInterestsView.h"
#include "kit/core/Clock.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <memory>

namespace {

// Keeps each list it receives, so a test can check the latest one and also how many calls were
// made.
class Recorder : public KTMyInfoInterestsViewDelegate {
public:
    void backCellMyInterestsArrayWith(const QStringList& myInterests) override { lists.append(myInterests); }
    QList<QStringList> lists;
};

// batch("a") gives a0 to a11. Twelve is both the size an offered batch must have and the most
// interests a user can choose.
QStringList batch(const QString& prefix, int count = 12)
{
    QStringList list;
    for (int i = 0; i < count; ++i) {
        list.append(prefix + QString::number(i));
    }
    return list;
}

QStringList titles(const QList<KTEditMyInfoInterestsButton*>& tags)
{
    QStringList list;
    for (auto* tag : tags) {
        list.append(tag->titleForState(kit::ControlStateNormal));
    }
    return list;
}

// For an offered tag, style 1 means that its interest is chosen and 0 that it is not.
QList<int> styles(const QList<KTEditMyInfoInterestsButton*>& tags)
{
    QList<int> list;
    for (auto* tag : tags) {
        list.append(tag->buttonStyle());
    }
    return list;
}

// Sends the control event directly, so no position or hit test is involved.
void tap(kit::Control* control)
{
    control->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
}

}  // namespace

class TestKTMyInfoInterestsView : public QObject {
    Q_OBJECT
    std::unique_ptr<kt::test::AppFixture> app;
    std::unique_ptr<kit::VirtualClock> clock;
    std::unique_ptr<kit::View> window;
    Recorder recorder;

    // Builds the view in style 1 inside the window, where thirteenthRefused() later looks for the
    // notice box. The offered batch comes last, so its tags meet a chosen list that is already
    // filled.
    KTMyInfoInterestsView* chooser(const QStringList& chosen)
    {
        auto* view = new KTMyInfoInterestsView(QRectF(), 1, window.get());
        view->setMyInterestsArray(chosen);
        view->setDelegate(&recorder);
        view->setInterestsArray(batch("a"));
        return view;
    }

private slots:
    void init()
    {
        app = std::make_unique<kt::test::AppFixture>();
        clock = std::make_unique<kit::VirtualClock>();
        window = std::make_unique<kit::View>(QRectF(0, 0, 320, 568));
        recorder.lists.clear();
    }
    // Takes things down in the reverse order of init(), so the views go while the clock and the
    // application still exist. The screen is shared, and without the reset the 375 width of one
    // test would upset the frames of the others.
    void cleanup()
    {
        window.reset();
        clock.reset();
        kit::Screen::mainScreen().reset();
        app.reset();
    }

    // The tag area is 45 high per started row of four, and one row high when empty. The view adds
    // 40 above and 1 below, so 5 tags give 40 + 90 + 1 = 131. Style 1 adds the panel of 180.
    void heights_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("style");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("areaHeight");
        for (int style : {0, 1}) {
            const double panel = style == 1 ? 180 : 0;
            QTest::addRow("0 chosen, style %d", style) << 0 << style << 86 + panel << 45.0;
            QTest::addRow("4 chosen, style %d", style) << 4 << style << 86 + panel << 45.0;
            QTest::addRow("5 chosen, style %d", style) << 5 << style << 131 + panel << 90.0;
            QTest::addRow("12 chosen, style %d", style) << 12 << style << 176 + panel << 135.0;
        }
    }
    void heights()
    {
        QFETCH(int, count);
        QFETCH(int, style);
        QFETCH(double, height);
        QFETCH(double, areaHeight);
        KTMyInfoInterestsView view(QRectF(), style);
        view.setNoInterestLabelText(QStringLiteral("TA还没添加兴趣"));
        view.setMyInterestsArray(batch("x", count));
        QCOMPARE(view.frame(), QRectF(0, 0, 320, height));
        QCOMPARE(view.buttonBackgroundView()->frame(), QRectF(60, 40, 230, areaHeight));
        QCOMPARE(view.buttonModelArray().size(), count);
        QCOMPARE(titles(view.buttonModelArray()), batch("x", count));
        QCOMPARE(view.noInterestLabel()->isVisibleTo(&view), count == 0);
        if (count == 0) {
            QCOMPARE(view.noInterestLabel()->text(), QStringLiteral("TA还没添加兴趣"));
        }
        if (count > 0) {
            // Four tags of (230 - 25) / 4 in a row, 40 apart in height.
            const auto* last = view.buttonModelArray().last();
            // The fifth tag has i = 4, so it starts the second row at x = 5 and y = 45. The step
            // of 56.25 is the tag's 51.25 plus a gap of 5.
            const int i = count - 1;
            QCOMPARE(last->frame(), QRectF(5 + (i % 4) * 56.25, 5 + (i / 4) * 40, 51.25, 35));
        }
        QCOMPARE(view.lineView() != nullptr, style == 1);
        if (style == 1) {
            QCOMPARE(view.lineView()->frame(), QRectF(60, 40 + areaHeight, 230, 1));
            QCOMPARE(view.changeInterestView()->frame(), QRectF(60, 41 + areaHeight, 230, 180));
            // The button continues the grid below three rows of offered tags: 5 + 3 * 40 = 125.
            QCOMPARE(view.changeInterestButton()->frame(), QRectF(5, 125, 51.25, 35));
            QCOMPARE(view.changeInterestButton()->currentTitle(), QStringLiteral("换一批"));
        }
    }

    // Takes an interest in and out through both sets of tags. The chosen tags are read again
    // before each tap because their list changes, while the offered ones stay the same objects
    // throughout.
    void choosingAndUnchoosing()
    {
        auto* view = chooser({"a3", "other"});
        const auto offered = view->buttonInterestModelArray();
        QCOMPARE(titles(offered), batch("a"));
        QCOMPARE(styles(offered).at(3), 1);
        QCOMPARE(styles(offered).at(0), 0);

        tap(offered[0]);  // choose
        QCOMPARE(view->myInterestsArray(), (QStringList{"a3", "other", "a0"}));
        QCOMPARE(titles(view->buttonModelArray()), (QStringList{"a3", "other", "a0"}));
        QCOMPARE(offered[0]->buttonStyle(), 1);
        QCOMPARE(recorder.lists.last(), view->myInterestsArray());

        tap(offered[0]);  // un-choose through the offered tag
        QCOMPARE(view->myInterestsArray(), (QStringList{"a3", "other"}));
        QCOMPARE(offered[0]->buttonStyle(), 0);

        tap(view->buttonModelArray()[0]);  // un-choose a3 through its chosen tag
        QCOMPARE(view->myInterestsArray(), QStringList{"other"});
        QCOMPARE(offered[3]->buttonStyle(), 0);

        tap(view->buttonModelArray()[0]);  // outside the batch: no offered tag changes
        QCOMPARE(view->myInterestsArray(), QStringList{});
        QCOMPARE(styles(offered), QList<int>(12, 0));
        QCOMPARE(view->buttonModelArray().size(), 0);
        // Four taps, four calls: filling the lists in chooser() does not notify the delegate.
        QCOMPARE(recorder.lists.size(), 4);
        QCOMPARE(recorder.lists.last(), QStringList{});
        // Back to the height of an empty list with the panel, 86 + 180.
        QCOMPARE(view->frame().height(), 266.0);
    }

    // The user already has twelve interests, so a tap on another must leave the list, the tag and
    // the delegate alone and show a notice.
    void thirteenthRefused()
    {
        auto* view = chooser(batch("b"));
        recorder.lists.clear();
        tap(view->buttonInterestModelArray()[0]);
        QCOMPARE(view->myInterestsArray(), batch("b"));
        QCOMPARE(view->buttonInterestModelArray()[0]->buttonStyle(), 0);
        QVERIFY(recorder.lists.isEmpty());
        auto boxes = window->findChildren<KTAlertView*>();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0]->findChildren<kit::Label*>().size() > 0);
        bool found = false;
        for (auto* label : boxes[0]->findChildren<kit::Label*>()) {
            found = found || label->text() == QStringLiteral("最多只能选择12个兴趣");
        }
        QVERIFY(found);
        // The box is still there after 1.4 seconds and must be gone after 2.4.
        clock->advance(1.4);
        QCOMPARE(window->findChildren<KTAlertView*>().size(), 1);
        clock->advance(1.0);
        // Deferred deletions wait for an event loop, which is not running here, so they are
        // delivered by hand before the count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(window->findChildren<KTAlertView*>().size(), 0);
    }

    // A batch that is not exactly twelve long is ignored and the former tags stay. An accepted one
    // is marked against the chosen list, so c1 lights the tag at index 1.
    void offeredBatches()
    {
        auto* view = chooser({"c1"});
        view->setInterestsArray(batch("z", 11));
        QCOMPARE(titles(view->buttonInterestModelArray()), batch("a"));
        view->setInterestsArray(batch("z", 13));
        QCOMPARE(titles(view->buttonInterestModelArray()), batch("a"));
        view->setInterestsArray(batch("c"));
        QCOMPARE(titles(view->buttonInterestModelArray()), batch("c"));
        QList<int> expected(12, 0);
        expected[1] = 1;
        QCOMPARE(styles(view->buttonInterestModelArray()), expected);
    }

    // Without a batch the offered tags exist but have no title. A tap must not add an empty
    // interest.
    void untitledOfferedTagDoesNothing()
    {
        KTMyInfoInterestsView view(QRectF(), 1);
        view.setDelegate(&recorder);
        tap(view.buttonInterestModelArray()[0]);
        QVERIFY(view.myInterestsArray().isEmpty());
        QVERIFY(recorder.lists.isEmpty());
    }

    // Style 0 only displays: it has no offered tags, and a tap on a chosen one does not remove it.
    void showModeIgnoresTaps()
    {
        KTMyInfoInterestsView view(QRectF(), 0);
        view.setMyInterestsArray({"x", "y"});
        tap(view.buttonModelArray()[0]);
        QCOMPARE(view.myInterestsArray(), (QStringList{"x", "y"}));
        QVERIFY(view.buttonInterestModelArray().isEmpty());
    }

    // The number of tags does not change here, so the new titles must appear without relying on a
    // change in count.
    void sameSizeListRetitles()
    {
        KTMyInfoInterestsView view(QRectF(), 0);
        view.setMyInterestsArray({"x", "y"});
        view.setMyInterestsArray({"p", "q"});
        QCOMPARE(titles(view.buttonModelArray()), (QStringList{"p", "q"}));
    }

    // The size is set before the view is built, since the layout reads it. The right margin grows
    // with the width, 30 * 375 / 320 = 35.15625, while the left 60 and the row height of 45 stay
    // fixed.
    void fontsAndLooksBy375()
    {
        kit::Screen::mainScreen().setSize(QSizeF(375, 667));
        KTMyInfoInterestsView view(QRectF(), 1);
        view.setMyInterestsArray({"x"});
        const double area = 375 - 60 - 30 * 375.0 / 320;
        QCOMPARE(view.buttonBackgroundView()->frame(), QRectF(60, 40, area, 45));
        auto* tag = view.buttonModelArray()[0];
        QCOMPARE(tag->titleLabel()->font().pixelSize(), 13);
        QCOMPARE(tag->fillColor(), QColor(2, 142, 230));
        QCOMPARE(tag->lineColor(), QColor(229, 229, 229));
        QCOMPARE(view.changeInterestButton()->currentTitleColor(), QColor(91, 194, 164));
    }
};

KT_TEST(TestKTMyInfoInterestsView)
#include "tst_KTMyInfoInterestsView.moc"
