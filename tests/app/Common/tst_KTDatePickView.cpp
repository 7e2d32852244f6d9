/*
 * Drives a date picker that slides no real time: a virtual clock fixes today and plays the fades.
 * The first tests look at a picker that is never shown, for its starting date, its limits and its
 * layout. The later ones show it in a key window, click or drag as a user would, and read what
 * reached the delegate. Each of those advances the clock after closing, since the picker leaves
 * the window only when its fade has run.
 */
#include "Common/KTDatePickView.h"

#include "kit/core/Clock.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ViewController.h"  // Window.h needs it whole
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"
#include "tests/kit/ui/ScrollTestUtil.h"

#include <QPointer>
#include <QTest>

namespace {

// Keeps both callbacks in one list in the order they arrive, so a test sees which came and also
// that no other did.
class Form : public QObject, public KTDatePickViewDelegate {
public:
    void KTDatePickView_dateString(KTDatePickView*, const QString& date) override { calls << "date " + date; }
    void KTDatePickViewDisAppear(KTDatePickView*) override { calls << "disappear"; }
    QStringList calls;
};

// 2026-12-14 10:00 in Shanghai.
constexpr double kNow = 1797213600;

}  // namespace

class TestKTDatePickView : public QObject {
    Q_OBJECT
private slots:
    // The main screen is shared, so a size set by one layout row would otherwise carry over into
    // the next test.
    void cleanup() { kit::Screen::mainScreen().reset(); }

    void wheelStartsOnTheDefaultDateOrToday_data()
    {
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a date") << "1990-03-05"
                                << "1990-03-05";
        QTest::newRow("empty") << ""
                               << "2026-12-14";
        QTest::newRow("one character") << "1"
                                       << "2026-12-14";
        QTest::newRow("not a date") << "1990/03/05"
                                    << "2026-12-14";
        // Well formed but not in the calendar, so matching the pattern is not enough to be
        // accepted.
        QTest::newRow("no such day") << "1990-02-30"
                                     << "2026-12-14";
    }
    void wheelStartsOnTheDefaultDateOrToday()
    {
        QFETCH(QString, defaultText);
        QFETCH(QString, shown);
        // The clock has to exist before the picker, which takes today's date and its upper limit
        // from it on creation.
        kit::VirtualClock clock(kNow);
        KTDatePickView picker(nullptr, defaultText);
        QCOMPARE(picker.datePicker()->date().toString("yyyy-MM-dd"), shown);
    }

    void wheelStaysBetween1920AndItsCreation()
    {
        kit::VirtualClock clock(kNow);
        KTDatePickView picker(nullptr, "1920-01-01");
        kit::DatePicker* wheel = picker.datePicker();
        QCOMPARE(wheel->datePickerMode(), kit::DatePicker::Date);
        QCOMPARE(wheel->locale().name(), QString("zh_CN"));
        // One day below the lower limit; the wheel moves to the nearest allowed date and does not
        // keep its old one.
        wheel->setDate(QDateTime(QDate(1919, 12, 31), QTime(12, 0)));
        QCOMPARE(wheel->date().toString("yyyy-MM-dd"), QString("1920-01-01"));
        clock.advance(3 * 86400);  // the limit is the moment of creation, not now
        wheel->setDate(QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
        // Compared to the second because the limit includes the time of day. A limit that followed
        // the clock would be 259200 seconds later.
        QCOMPARE(wheel->date().toSecsSinceEpoch(), qint64(kNow));
    }

    void layoutAndLook_data()
    {
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<double>("font");
        QTest::newRow("320") << kit::Screen::kSize40 << 16.0;
        QTest::newRow("375") << kit::Screen::kSize47 << 17.0;
    }
    void layoutAndLook()
    {
        QFETCH(QSizeF, screen);
        QFETCH(double, font);
        // Set before the picker is built, as its frames are checked with no layout step in
        // between.
        kit::Screen::mainScreen().setSize(screen);
        KTDatePickView picker(nullptr, QString());
        QCOMPARE(picker.frame(), kit::Screen::mainScreen().bounds());
        QCOMPARE(picker.alpha(), 0.0);
        // The panel's 256 points are a 40 point strip for the button and 216 points of wheels
        // below it. The wheel and button frames are relative to the panel: on a 320 point screen
        // the button starts at x 260.
        QCOMPARE(picker.datePickerBG()->frame(), QRectF(0, screen.height() - 256, screen.width(), 256));
        QCOMPARE(picker.datePicker()->frame(), QRectF(0, 40, screen.width(), 216));
        QCOMPARE(picker.complete()->frame(), QRectF(screen.width() - 60, 0, 60, 40));
        QCOMPARE(picker.complete()->titleForState(kit::ControlStateNormal), QString("完成"));
        QCOMPARE(kit::Font::pointSize(picker.complete()->titleLabel()->font()), font);
        QVERIFY(picker.complete()->titleLabel()->font().bold());
    }

    // "完成" hands back the day on the wheels and closes: the day it opened on, or the one a
    // drag on the year wheel brought (over the dimmed screen, whose tap would close it).
    void doneHandsBackTheDateAndCloses_data()
    {
        QTest::addColumn<int>("rowsDragged");
        QTest::addColumn<QString>("handed");
        QTest::newRow("as it opened") << 0 << "date 1990-03-05";
        QTest::newRow("two years back by a drag") << 2 << "date 1988-03-05";
    }
    void doneHandsBackTheDateAndCloses()
    {
        QFETCH(int, rowsDragged);
        QFETCH(QString, handed);
        kit::VirtualClock clock(kNow);
        kit::Window window;
        window.makeKeyAndVisible();
        Form form;
        QPointer<KTDatePickView> picker = new KTDatePickView(&form, "1990-03-05");
        picker->show();
        QCOMPARE(picker->parentWidget(), &window);
        clock.advance(0.3);
        // It was created with alpha 0; show() fades it in over 0.3 seconds.
        QCOMPARE(picker->presentationAlpha(), 1.0);
        if (rowsDragged) {
            kit::DatePicker* wheel = picker->datePicker();
            // A sixth of the width is the middle of the first of three equal columns, where the
            // year stands; half the height is the selected row.
            const QPointF year(wheel->width() / 6, wheel->height() / 2);
            // Eight equal moves make up the whole drag, so two rows go by in quarters of a row.
            // Pulling down brings earlier years: 1990 becomes 1988.
            const double step = rowsDragged * kit::DatePicker::kRowHeight / 8;
            kt::test::sendMouse(wheel, QEvent::MouseButtonPress, year);
            for (int i = 1; i <= 8; ++i) {
                clock.advance(0.1);
                kt::test::sendMouse(wheel, QEvent::MouseMove, year + QPointF(0, step * i));
            }
            // The pointer rests before it is let go, so the gesture ends as a drag and not a
            // flick; the second after the release lets the wheel settle.
            clock.advance(0.2);
            kt::test::sendMouse(wheel, QEvent::MouseButtonRelease, year + QPointF(0, step * 8));
            clock.advance(1);
            // Turning the wheel neither reports a date nor counts as a tap on the dimmed area.
            QVERIFY(form.calls.isEmpty());
        }
        QTest::mouseClick(picker->complete(), Qt::LeftButton);
        // The date is handed over at the click, before the closing fade.
        QCOMPARE(form.calls, QStringList{handed});
        clock.advance(0.3);
        // Closed means either deleted or taken out of the window; the QPointer turns null in the
        // first case, so both can be checked.
        QVERIFY(!picker || !picker->parentWidget());
        // Done reports the date only; no "disappear" follows when the fade ends.
        QCOMPARE(form.calls.size(), 1);
    }

    void tapOnTheDimmedAreaCancels()
    {
        kit::VirtualClock clock(kNow);
        kit::Window window;
        window.makeKeyAndVisible();
        Form form;
        QPointer<KTDatePickView> picker = new KTDatePickView(&form, QString());
        picker->show();
        clock.advance(0.3);
        // Near the top of the screen, clear of the panel that fills the bottom 256 points.
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(160, 100));
        QCOMPARE(form.calls, QStringList{"disappear"});
        clock.advance(0.3);
        QVERIFY(!picker || !picker->parentWidget());
    }

    void aGoneDelegateOnlyCloses()
    {
        kit::VirtualClock clock(kNow);
        kit::Window window;
        window.makeKeyAndVisible();
        auto* form = new Form;
        QPointer<KTDatePickView> picker = new KTDatePickView(form, QString());
        picker->show();
        delete form;
        // The delegate is gone while the picker is still up, so the click must skip the callback
        // and still close. No time has passed since show(), so it also lands before the fade in
        // has run.
        QTest::mouseClick(picker->complete(), Qt::LeftButton);
        clock.advance(0.3);
        QVERIFY(!picker || !picker->parentWidget());
    }
};

KT_TEST(TestKTDatePickView)
#include "tst_KTDatePickView.moc"
