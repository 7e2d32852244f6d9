#include "kit/ui/DatePicker.h"

#include "kit/core/Clock.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextMetrics.h"

#include <QPainter>

namespace kit {

DatePicker::DatePicker(QWidget* parent) : Control(parent), m_date(Clock::currentDateTime())
{
    setBackgroundColor(Qt::white);
    setFrame(QRectF(0, 0, Screen::mainScreen().bounds().width(), kHeight));
}

DatePicker::DatePicker(const QRectF& frame, QWidget* parent) : DatePicker(parent)
{
    setFrame(frame);
}

void DatePicker::setDatePickerMode(Mode mode)
{
    m_mode = mode;
    update();
}

void DatePicker::setLocale(const QLocale& locale)
{
    m_locale = locale;
    update();
}

QDateTime DatePicker::clamped(const QDateTime& date) const
{
    QDateTime d = date.isValid() ? date : m_date;
    if (m_minimum.isValid() && d < m_minimum)
        d = m_minimum;
    if (m_maximum.isValid() && d > m_maximum)
        d = m_maximum;
    return d;
}

void DatePicker::setDate(const QDateTime& date, bool)
{
    m_date = clamped(date);
    update();
}

void DatePicker::setMinimumDate(const QDateTime& date)
{
    m_minimum = date;
    m_date = clamped(m_date);
    update();
}

void DatePicker::setMaximumDate(const QDateTime& date)
{
    m_maximum = date;
    m_date = clamped(m_date);
    update();
}

int DatePicker::numberOfColumns() const
{
    switch (m_mode) {
        case Date:
            return 3;
        case DateAndTime:
            return 5;
        default:
            return 2;
    }
}

DatePicker::Unit DatePicker::unitOf(int column) const
{
    if (m_mode == Time || m_mode == CountDownTimer)
        return column == 0 ? Hour : Minute;
    static constexpr Unit units[] = {Year, Month, Day, Hour, Minute};
    return units[std::clamp(column, 0, 4)];
}

QDateTime DatePicker::moved(Unit unit, int steps) const
{
    switch (unit) {
        case Year:
            return m_date.addYears(steps);
        case Month:
            return m_date.addMonths(steps);
        case Day:
            return m_date.addDays(steps);
        case Hour:
            return m_date.addSecs(3600LL * steps);
        case Minute:
            return m_date.addSecs(60LL * steps);
    }
    return m_date;
}

QString DatePicker::textForColumn(int column, int offset) const
{
    const QDateTime d = moved(unitOf(column), offset);
    switch (unitOf(column)) {
        case Year:
            return QString::number(d.date().year()) + "年";
        case Month:
            return QString::number(d.date().month()) + "月";
        case Day:
            return QString::number(d.date().day()) + "日";
        case Hour:
            return QString::asprintf("%02d", d.time().hour());
        case Minute:
            return QString::asprintf("%02d", d.time().minute());
    }
    return {};
}

void DatePicker::step(int column, int steps)
{
    if (column < 0 || column >= numberOfColumns() || steps == 0)
        return;
    const QDateTime next = clamped(moved(unitOf(column), steps));
    if (next == m_date)
        return;
    m_date = next;
    update();
    sendActionsForControlEvents(ControlEventValueChanged);
}

void DatePicker::tapped(const QPointF& at)
{
    const int column = int(at.x() / (bounds().width() / numberOfColumns()));
    step(column, at.y() < bounds().center().y() ? -1 : 1);
}

void DatePicker::drawRect(QPainter& painter, const QRectF& rect)
{
    const int columns = numberOfColumns();
    const double w = rect.width() / columns;
    const double row = 36;
    const QFont font = Font::systemFontOfSize(20);
    painter.setPen(QPen(Color::white(0.8), 0.5));
    painter.drawLine(QPointF(0, rect.center().y() - row / 2),
                     QPointF(rect.width(), rect.center().y() - row / 2));
    painter.drawLine(QPointF(0, rect.center().y() + row / 2),
                     QPointF(rect.width(), rect.center().y() + row / 2));
    for (int c = 0; c < columns; ++c) {
        for (int offset = -2; offset <= 2; ++offset) {
            TextLayoutOptions options;
            options.width = w;
            options.numberOfLines = 1;
            options.alignment = TextAlignment::Center;
            const TextLayout layout(textForColumn(c, offset), font, options);
            const double y = rect.center().y() + offset * row - layout.size().height() / 2;
            const QColor color = offset == 0 ? QColor(Qt::black) : Color::white(0, 0.35);
            layout.draw(painter, QPointF(c * w, y), color);
        }
    }
}

}  // namespace kit
