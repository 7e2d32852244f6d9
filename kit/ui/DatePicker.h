#pragma once

#include "kit/ui/Control.h"
#include "kit/ui/VelocityTracker.h"

#include <QDateTime>
#include <QLocale>
#include <array>
#include <memory>

class QWheelEvent;

namespace kit {

class Timer;

// A date picker: wheels of year, month and day (or hours and minutes). A wheel turns with
// a drag and coasts after a flick, slowing to a stop on a row; the mouse wheel steps it a
// row a notch, and a tap on a row turns it to that row. Rows outside the
// minimum and maximum are not drawn, and no wheel comes to rest on one. A change made by
// touch sends value-changed once, when the wheel comes to rest; setDate from code sends
// nothing. The date always stays within the minimum and maximum.
class DatePicker : public Control {
    Q_OBJECT
public:
    enum Mode { Time, Date, DateAndTime, CountDownTimer };
    static constexpr double kHeight = 216;
    static constexpr double kRowHeight = 36;

    explicit DatePicker(QWidget* parent = nullptr);
    explicit DatePicker(const QRectF& frame, QWidget* parent = nullptr);
    ~DatePicker() override;

    Mode datePickerMode() const { return m_mode; }
    void setDatePickerMode(Mode mode);
    QLocale locale() const { return m_locale; }
    void setLocale(const QLocale& locale);

    QDateTime date() const { return m_date; }
    void setDate(const QDateTime& date, bool animated = false);
    QDateTime minimumDate() const { return m_minimum; }
    void setMinimumDate(const QDateTime& date);
    QDateTime maximumDate() const { return m_maximum; }
    void setMaximumDate(const QDateTime& date);

    // The columns shown for the mode, and the text of the row `offset` rows below the one
    // in the middle now (empty where the wheel has no row): for tests and the gallery.
    int numberOfColumns() const;
    QString textForColumn(int column, int offset = 0) const;
    // Whether a wheel is still moving after the finger left it.
    bool isTurning(int column) const;
    // Moves one column by `steps` rows at once, as a tap does (sends value-changed on change).
    void step(int column, int steps);

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void tapped(const QPointF& at) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum Unit { Year, Month, Day, Hour, Minute };
    // One column's wheel: how far it has turned from the date's own row, in rows (a
    // fraction while it moves), and where it is coasting to.
    struct Wheel {
        double turned = 0;
        bool coasting = false;
        double from = 0;
        double to = 0;
        double start = 0;
        double duration = 0;
    };
    struct Range {
        int lo = 0;
        int hi = -1;
    };

    Unit unitOf(int column) const;
    int columnAt(double x) const;
    int valueOf(Unit unit) const;
    // The date with one unit set to `value` (the day kept within the month).
    QDateTime with(Unit unit, int value) const;
    // The values of a unit that keep the date, at that unit's grain, within the bounds.
    Range rangeOf(Unit unit) const;
    QString textOf(Unit unit, int value) const;
    QDateTime clamped(const QDateTime& date) const;
    void boundsChanged();
    void stopWheels();
    // Turns a wheel to rest on `row` (rows from the date's own) over `duration` seconds.
    void coast(int column, double row, double duration);
    void tick();
    // A wheel came to rest: the date takes its row.
    void settle(int column);
    double rubberBanded(int column, double turned) const;

    Mode m_mode = DateAndTime;
    QLocale m_locale{QLocale::Chinese, QLocale::China};
    QDateTime m_date;
    QDateTime m_minimum;
    QDateTime m_maximum;

    std::array<Wheel, 5> m_wheels{};
    std::shared_ptr<Timer> m_ticker;
    // The touch under way: its column, where it began, and whether it caught a turning wheel.
    int m_touchColumn = -1;
    QPointF m_pressAt;
    double m_pressTurned = 0;
    bool m_dragging = false;
    bool m_caught = false;
    VelocityTracker m_velocity;
    int m_wheelAngle = 0;
};

}  // namespace kit
