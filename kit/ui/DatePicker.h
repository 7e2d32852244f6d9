#pragma once

#include "kit/ui/Control.h"

#include <QDateTime>
#include <QLocale>

namespace kit {

// A date picker: columns of year, month and day (or hours and minutes), each stepped by
// a tap above or below its middle. A change made by touch sends value-changed; setDate
// from code sends nothing. The date always stays within the minimum and maximum.
class DatePicker : public Control {
    Q_OBJECT
public:
    enum Mode { Time, Date, DateAndTime, CountDownTimer };
    static constexpr double kHeight = 216;

    explicit DatePicker(QWidget* parent = nullptr);
    explicit DatePicker(const QRectF& frame, QWidget* parent = nullptr);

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

    // The columns shown for the mode, and what a tap on one does (for tests and the gallery).
    int numberOfColumns() const;
    QString textForColumn(int column, int offset = 0) const;
    // Moves one column by `steps` units as a touch would (sends value-changed on change).
    void step(int column, int steps);

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void tapped(const QPointF& at) override;

private:
    enum Unit { Year, Month, Day, Hour, Minute };
    Unit unitOf(int column) const;
    QDateTime moved(Unit unit, int steps) const;
    QDateTime clamped(const QDateTime& date) const;

    Mode m_mode = DateAndTime;
    QLocale m_locale{QLocale::Chinese, QLocale::China};
    QDateTime m_date;
    QDateTime m_minimum;
    QDateTime m_maximum;
};

}  // namespace kit
