/*
 * Opens action sheets on a test window, taps them and checks what the delegate hears. Buttons are
 * numbered from the bottom up; a tap on one reports its number at once and the sheet then fades
 * out, whereas cancel, the dimmed area and the gaps close it without a report. Clicks go either to
 * a button found by its title or to whatever widget lies under a point. A virtual clock drives the
 * fades, so a test has to advance it before it can expect the sheet to be gone.
 */
#include "Common/KTActionSheet.h"
#include "Common/KTDisplayAlert.h"

#include "kit/core/Clock.h"
#include "kit/ui/Button.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ViewController.h"  // Window.h needs it whole
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"

#include <QPointer>
#include <QTest>

namespace {

class Chooser : public QObject, public KTActionSheetDelegate {
public:
    void KTActionSheet_clickedButtonAtIndex(KTActionSheet* sheet, int index) override
    {
        chosen << qMakePair(sheet->tag(), index);
        // Read during the call, the one moment that shows whether the delegate hears of the tap
        // before the sheet leaves.
        sheetStillOnWindow = sheet->parentWidget() != nullptr;
    }
    QList<QPair<int, int>> chosen;
    bool sheetStillOnWindow = false;
};

// Qt appends new children and moves raised ones to the end, so the last sheet is the one in front.
// Null when the window has none.
KTActionSheet* sheetOn(kit::Window& window)
{
    const auto sheets = window.findChildren<KTActionSheet*>(QString(), Qt::FindDirectChildrenOnly);
    return sheets.isEmpty() ? nullptr : sheets.last();
}

// The widget under the point gets the click, so anything lying on top takes the touch. mouseClick
// expects the position in that widget's own coordinates, hence the mapping.
void tapAt(kit::Window& window, const QPointF& point)
{
    QWidget* target = window.childAt(point.toPoint());
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, point.toPoint()));
}

// Looks through the other buttons only, which do not include cancel; null when no title matches.
kit::Button* buttonTitled(KTActionSheet* sheet, const QString& title)
{
    for (kit::Button* b : sheet->otherButtons())
        if (b->titleForState(kit::ControlStateNormal) == title)
            return b;
    return nullptr;
}

}  // namespace

class TestKTActionSheet : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { kit::Screen::mainScreen().reset(); }

    void indicesCountFromTheBottom_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<int>>("indices");  // top to bottom
        // The index is the number of titles minus the position from the top: A gives 3 - 0 = 3 and
        // C gives 3 - 2 = 1. Zero is left for cancel, whose tag it is.
        QTest::newRow("three") << QStringList{"A", "B", "C"} << QList<int>{3, 2, 1};
        QTest::newRow("photo") << QStringList{"拍照", "从相册选择"} << QList<int>{2, 1};
        QTest::newRow("one") << QStringList{"删除"} << QList<int>{1};
    }
    void indicesCountFromTheBottom()
    {
        QFETCH(QStringList, titles);
        QFETCH(QList<int>, indices);
        // A tap closes the sheet, so each title gets a new window and a new sheet.
        for (int i = 0; i < titles.size(); ++i) {
            kit::VirtualClock clock;
            kit::Window window;
            window.makeKeyAndVisible();
            Chooser chooser;
            KTActionSheetWithOthersButtonTitles(titles, &chooser);
            KTActionSheet* sheet = sheetOn(window);
            QVERIFY(sheet);
            // No tag was passed, so this is the default.
            QCOMPARE(sheet->tag(), 12345);
            QCOMPARE(sheet->cancelButton()->titleForState(kit::ControlStateNormal), QString("取消"));
            clock.advance(0.3);
            QPointer<KTActionSheet> alive(sheet);
            QTest::mouseClick(buttonTitled(sheet, titles[i]), Qt::LeftButton);
            QCOMPARE(chooser.chosen, (QList<QPair<int, int>>{{12345, indices[i]}}));
            QVERIFY(chooser.sheetStillOnWindow);  // told at once, while the sheet fades
            clock.advance(0.3);
            QVERIFY(!alive || !alive->parentWidget());
        }
    }

    void layoutOnTheScreenWidth_data()
    {
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<double>("height");
        QTest::addColumn<QList<double>>("tops");  // other buttons, then cancel
        // Heights scale with the width: 45 at 320 becomes 45 * 375 / 320 = 52.734375 at 375.
        // Buttons lie 1 apart, so B starts at 45 + 1 = 46, and cancel follows after a gap of 6, at
        // 46 + 45 + 6 = 97.
        QTest::newRow("320, two") << kit::Screen::kSize40 << QStringList{"A", "B"} << 45.0
                                  << QList<double>{0, 46, 97};
        QTest::newRow("375, one") << kit::Screen::kSize47 << QStringList{"A"} << 52.734375
                                  << QList<double>{0, 53.734375 + 5};
        QTest::newRow("320, none") << kit::Screen::kSize40 << QStringList{} << 45.0 << QList<double>{0};
    }
    void layoutOnTheScreenWidth()
    {
        QFETCH(QSizeF, screen);
        QFETCH(QStringList, titles);
        QFETCH(double, height);
        QFETCH(QList<double>, tops);
        kit::Screen::mainScreen().setSize(screen);
        KTActionSheet sheet(nullptr, "取消", titles);
        QCOMPARE(sheet.frame(), kit::Screen::mainScreen().bounds());
        QCOMPARE(sheet.alpha(), 0.0);
        // Cancel is the last row, so the panel ends one row below its top: 97 + 45 = 142, which
        // puts the panel at 568 - 142 = 426.
        const double panel = tops.last() + height;
        QCOMPARE(sheet.buttonBg()->frame(), QRectF(0, screen.height() - panel, screen.width(), panel));
        const auto others = sheet.otherButtons();
        QCOMPARE(others.size(), titles.size());
        for (int i = 0; i < others.size(); ++i) {
            QCOMPARE(others[i]->frame(), QRectF(0, tops[i], screen.width(), height));
            // The tag is 5000 plus the index reported to the delegate, so A and B carry 5002 and
            // 5001.
            QCOMPARE(others[i]->tag(), 5000 + int(titles.size()) - i);
        }
        QCOMPARE(sheet.cancelButton()->frame(), QRectF(0, tops.last(), screen.width(), height));
        QCOMPARE(sheet.cancelButton()->tag(), 0);
    }

    void cancelDimmedAreaAndGapsCloseWithoutACall()
    {
        // Functions instead of points, because two of the places depend on the sheet and a new one
        // is opened for each.
        const QList<std::function<QPointF(KTActionSheet*)>> where = {
            [](KTActionSheet* s) { return s->mapTo(s->window(), s->cancelButton()->geometry().center()); },
            [](KTActionSheet*) { return QPointF(160, 100); },  // the dimmed area
            [](KTActionSheet* s) {                             // the 6-point gap above cancel
                // The second button ends at 46 + 45 = 91 and cancel starts at 97, so 94 is the
                // middle of the gap.
                return QPointF(160, s->buttonBg()->frame().top() + 94);
            },
        };
        for (const auto& point : where) {
            kit::VirtualClock clock;
            kit::Window window;
            window.makeKeyAndVisible();
            Chooser chooser;
            KTActionSheetWithOthersButtonTitlesAndTag({"举报", "删除"}, &chooser, 9);
            QPointer<KTActionSheet> sheet = sheetOn(window);
            QCOMPARE(sheet->tag(), 9);
            clock.advance(0.3);
            tapAt(window, point(sheet));
            clock.advance(1);
            QVERIFY(chooser.chosen.isEmpty());
            QVERIFY(!sheet || !sheet->parentWidget());
        }
    }

    void aGoneDelegateOnlyCloses()
    {
        kit::VirtualClock clock;
        kit::Window window;
        window.makeKeyAndVisible();
        auto* chooser = new Chooser;
        KTActionSheetWithCancelButtonTitlesAndOtherButtonTitles("算了", {"拍照"}, chooser, 3);
        QPointer<KTActionSheet> sheet = sheetOn(window);
        QCOMPARE(sheet->cancelButton()->titleForState(kit::ControlStateNormal), QString("算了"));
        // Deleted while the sheet is still up. The sheet must notice, so that the tap below closes
        // it without calling the dead object.
        delete chooser;
        QTest::mouseClick(sheet->otherButtons().first(), Qt::LeftButton);
        clock.advance(0.3);
        QVERIFY(!sheet || !sheet->parentWidget());
    }
};

KT_TEST(TestKTActionSheet)
#include "tst_KTActionSheet.moc"
