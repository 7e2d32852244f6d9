#include "kit/ui/DatePicker.h"

#include "kit/core/Clock.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextMetrics.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>
#include <tuple>

namespace kit {

namespace {
// A tap or a wheel notch turns a row in this time; a wheel let go between rows rests on
// the nearest in the same.
constexpr double kWheelSettleSeconds = 0.2;
// A flick coasts for at most this long, however far it goes.
constexpr double kWheelLongestCoast = 2.5;
// A flick turns a wheel at most this many rows, so that a hard one over a century of years
// lands near enough for the next gesture to aim at the row.
constexpr double kWheelLongestFlick = 24;
constexpr int kPickerNotchAngle = 120;  // angle delta of one notch of a mouse wheel

// Eases out from the flick's speed: starts at three times the mean speed, ends at rest.
double wheelEaseOut(double t)
{
    return 1.0 - std::pow(1.0 - t, 3.0);
}

// A moment cut down to a unit's grain (the finer fields zero), in local time.
using Grain = std::tuple<int, int, int, int, int>;
Grain grainOf(const QDateTime& moment, int unit)
{
    const QDateTime local = moment.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    const int fields[] = {d.year(), d.month(), d.day(), t.hour(), t.minute()};
    int kept[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i <= unit; ++i)
        kept[i] = fields[i];
    return {kept[0], kept[1], kept[2], kept[3], kept[4]};
}
}  // namespace

DatePicker::DatePicker(QWidget* parent) : Control(parent), m_date(Clock::currentDateTime())
{
    setBackgroundColor(Qt::white);
    setFrame(QRectF(0, 0, Screen::mainScreen().bounds().width(), kHeight));
}

DatePicker::DatePicker(const QRectF& frame, QWidget* parent) : DatePicker(parent)
{
    setFrame(frame);
}

DatePicker::~DatePicker()
{
    if (m_ticker)
        m_ticker->invalidate();
}

void DatePicker::setDatePickerMode(Mode mode)
{
    stopWheels();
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
    // The wheels show local time, whatever zone the date came in.
    return d.toLocalTime();
}

void DatePicker::setDate(const QDateTime& date, bool)
{
    stopWheels();
    m_date = clamped(date);
    update();
}

void DatePicker::setMinimumDate(const QDateTime& date)
{
    m_minimum = date;
    boundsChanged();
}

void DatePicker::setMaximumDate(const QDateTime& date)
{
    m_maximum = date;
    boundsChanged();
}

void DatePicker::boundsChanged()
{
    stopWheels();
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

int DatePicker::columnAt(double x) const
{
    const double w = bounds().width() / numberOfColumns();
    return w > 0 ? std::clamp(int(x / w), 0, numberOfColumns() - 1) : 0;
}

int DatePicker::valueOf(Unit unit) const
{
    switch (unit) {
        case Year:
            return m_date.date().year();
        case Month:
            return m_date.date().month();
        case Day:
            return m_date.date().day();
        case Hour:
            return m_date.time().hour();
        case Minute:
            return m_date.time().minute();
    }
    return 0;
}

QDateTime DatePicker::with(Unit unit, int value) const
{
    QDate d = m_date.date();
    QTime t = m_date.time();
    const auto day = [](int year, int month, int day) {
        return QDate(year, month, std::min(day, QDate(year, month, 1).daysInMonth()));
    };
    switch (unit) {
        case Year:
            d = day(value, d.month(), d.day());
            break;
        case Month:
            d = day(d.year(), value, d.day());
            break;
        case Day:
            d = QDate(d.year(), d.month(), value);
            break;
        case Hour:
            t = QTime(value, t.minute(), t.second(), t.msec());
            break;
        case Minute:
            t = QTime(t.hour(), value, t.second(), t.msec());
            break;
    }
    QDateTime out = m_date;
    out.setDate(d);
    out.setTime(t);
    return out;
}

DatePicker::Range DatePicker::rangeOf(Unit unit) const
{
    Range r;
    switch (unit) {
        case Year:
            // The years of the bounds themselves hold dates within them.
            return {m_minimum.isValid() ? m_minimum.toLocalTime().date().year() : 1,
                    m_maximum.isValid() ? m_maximum.toLocalTime().date().year() : 9999};
        case Month:
            r = {1, 12};
            break;
        case Day:
            r = {1, m_date.date().daysInMonth()};
            break;
        case Hour:
            r = {0, 23};
            break;
        case Minute:
            r = {0, 59};
            break;
    }
    const auto within = [&](int value) {
        const Grain g = grainOf(with(unit, value), unit);
        return (!m_minimum.isValid() || g >= grainOf(m_minimum, unit)) &&
               (!m_maximum.isValid() || g <= grainOf(m_maximum, unit));
    };
    while (r.lo < r.hi && !within(r.lo))
        ++r.lo;
    while (r.hi > r.lo && !within(r.hi))
        --r.hi;
    return r;
}

QString DatePicker::textOf(Unit unit, int value) const
{
    switch (unit) {
        case Year:
            return QString::number(value) + "年";
        case Month:
            return QString::number(value) + "月";
        case Day:
            return QString::number(value) + "日";
        case Hour:
        case Minute:
            return QString::asprintf("%02d", value);
    }
    return {};
}

QString DatePicker::textForColumn(int column, int offset) const
{
    if (column < 0 || column >= numberOfColumns())
        return {};
    const Unit unit = unitOf(column);
    const int value = valueOf(unit) + int(std::lround(m_wheels[column].turned)) + offset;
    const Range r = rangeOf(unit);
    return value < r.lo || value > r.hi ? QString() : textOf(unit, value);
}

bool DatePicker::isTurning(int column) const
{
    return column >= 0 && column < numberOfColumns() && m_wheels[column].coasting;
}

void DatePicker::step(int column, int steps)
{
    if (column < 0 || column >= numberOfColumns() || steps == 0)
        return;
    m_wheels[column] = Wheel{};
    const Unit unit = unitOf(column);
    const Range r = rangeOf(unit);
    const QDateTime next = clamped(with(unit, std::clamp(valueOf(unit) + steps, r.lo, r.hi)));
    update();
    if (next == m_date)
        return;
    m_date = next;
    sendActionsForControlEvents(ControlEventValueChanged);
}

// --- wheels ------------------------------------------------------------------------

void DatePicker::stopWheels()
{
    m_wheels = {};
    m_touchColumn = -1;
    if (m_ticker) {
        auto ticker = std::move(m_ticker);
        ticker->invalidate();
    }
    Animation::endMotion(this);
}

double DatePicker::rubberBanded(int column, double turned) const
{
    const Unit unit = unitOf(column);
    const Range r = rangeOf(unit);
    const double lo = r.lo - valueOf(unit);
    const double hi = r.hi - valueOf(unit);
    // Past the first or last row the wheel follows the finger half as far, as a list does.
    if (turned < lo)
        return lo - (lo - turned) / 2.0;
    if (turned > hi)
        return hi + (turned - hi) / 2.0;
    return turned;
}

void DatePicker::coast(int column, double row, double duration)
{
    Wheel& wheel = m_wheels[column];
    const Unit unit = unitOf(column);
    const Range r = rangeOf(unit);
    row = std::clamp(std::round(row), double(r.lo - valueOf(unit)), double(r.hi - valueOf(unit)));
    if (row == wheel.turned || duration <= 0) {
        wheel.turned = row;
        wheel.coasting = false;
        settle(column);
        return;
    }
    wheel.coasting = true;
    wheel.from = wheel.turned;
    wheel.to = row;
    wheel.start = Clock::now();
    wheel.duration = duration;
    if (!m_ticker)
        m_ticker = Timer::scheduled(
            Animation::kFrameInterval, true, [this] { tick(); }, this);
    Animation::beginMotion(this);
}

void DatePicker::tick()
{
    const double now = Clock::now();
    QPointer<DatePicker> self(this);
    bool moving = false;
    for (int c = 0; c < numberOfColumns() && self; ++c) {
        Wheel& wheel = m_wheels[c];
        if (!wheel.coasting)
            continue;
        const double t = std::min(1.0, (now - wheel.start) / wheel.duration);
        wheel.turned = wheel.from + (wheel.to - wheel.from) * wheelEaseOut(t);
        if (t < 1.0) {
            moving = true;
            continue;
        }
        wheel.turned = wheel.to;
        wheel.coasting = false;
        settle(c);
    }
    if (!self)
        return;
    update();
    if (!moving && m_ticker) {
        auto ticker = std::move(m_ticker);
        ticker->invalidate();
        Animation::endMotion(this);
    }
}

void DatePicker::settle(int column)
{
    Wheel& wheel = m_wheels[column];
    const Unit unit = unitOf(column);
    // Another wheel's change since this one was thrown may have taken its row away.
    const Range r = rangeOf(unit);
    const int value = std::clamp(valueOf(unit) + int(std::lround(wheel.turned)), r.lo, r.hi);
    const QDateTime next = clamped(with(unit, value));
    wheel.turned = 0;
    update();
    if (next == m_date)
        return;
    // The other wheels still moving keep the rows they show: their turns count from the
    // date's rows, which a clamp at the bounds may have moved.
    std::array<int, 5> before{};
    for (int c = 0; c < numberOfColumns(); ++c)
        before[c] = valueOf(unitOf(c));
    m_date = next;
    for (int c = 0; c < numberOfColumns(); ++c) {
        Wheel& other = m_wheels[c];
        if (c == column || !(other.coasting || c == m_touchColumn))
            continue;
        const double shift = before[c] - valueOf(unitOf(c));
        other.turned += shift;
        other.from += shift;
        other.to += shift;
        if (c == m_touchColumn)
            m_pressTurned += shift;
    }
    sendActionsForControlEvents(ControlEventValueChanged);
}

// --- touch ---------------------------------------------------------------------------

void DatePicker::mousePressEvent(QMouseEvent* event)
{
    Control::mousePressEvent(event);
    if (!event->isAccepted())
        return;
    m_touchColumn = columnAt(event->position().x());
    Wheel& wheel = m_wheels[m_touchColumn];
    // A finger on a turning wheel stops it where it is.
    m_caught = wheel.coasting;
    wheel.coasting = false;
    m_pressTurned = wheel.turned;
    m_pressAt = event->position();
    m_dragging = false;
    m_velocity.start(event->position(), event);
}

void DatePicker::mouseMoveEvent(QMouseEvent* event)
{
    // The wheels take every drag: the picker never hands a touch to a scroll view around it.
    if (m_touchColumn < 0 || !isTracking()) {
        event->ignore();
        return;
    }
    event->accept();
    const QPointF at = event->position();
    if (!m_dragging && !ScrollView::movedPastDragSlop(at - m_pressAt))
        return;
    m_dragging = true;
    m_velocity.add(at, event);
    m_wheels[m_touchColumn].turned =
        rubberBanded(m_touchColumn, m_pressTurned - (at.y() - m_pressAt.y()) / kRowHeight);
    update();
}

void DatePicker::mouseReleaseEvent(QMouseEvent* event)
{
    const int column = m_touchColumn;
    const bool wasTracking = isTracking();
    QPointer<DatePicker> self(this);
    Control::mouseReleaseEvent(event);  // touch-up, and a tap's step
    if (!self || column < 0 || column != m_touchColumn || event->button() != Qt::LeftButton)
        return;
    m_touchColumn = -1;
    if (!wasTracking) {
        // Disabled under the finger: the wheel goes back to the date's row.
        m_wheels[column] = Wheel{};
        update();
        return;
    }
    const Wheel& wheel = m_wheels[column];
    if (!m_dragging) {
        if (m_caught)
            coast(column, wheel.turned, kWheelSettleSeconds);
        return;
    }
    // Rows per second the wheel is thrown with (a finger moving up brings later rows up).
    const double speed = m_velocity.velocity(event).y();
    if (std::abs(speed) <= VelocityTracker::kFlickSpeed) {
        coast(column, wheel.turned, kWheelSettleSeconds);
        return;
    }
    const double rowsPerSecond = -speed / kRowHeight;
    const double from = wheel.turned;
    const Unit unit = unitOf(column);
    const Range r = rangeOf(unit);
    // However hard the flick, it goes no further than a user can aim over a long wheel.
    const double thrown = std::clamp(rowsPerSecond * VelocityTracker::kCoastSeconds, -kWheelLongestFlick,
                                     kWheelLongestFlick);
    const double row = std::clamp(std::round(from + thrown), double(r.lo - valueOf(unit)),
                                  double(r.hi - valueOf(unit)));
    // Timed so that the wheel leaves at the finger's speed and slows to rest on the row.
    const double seconds = std::clamp(3.0 * std::abs(row - from) / std::abs(rowsPerSecond),
                                      kWheelSettleSeconds, kWheelLongestCoast);
    coast(column, row, seconds);
}

void DatePicker::tapped(const QPointF& at)
{
    if (m_dragging || m_caught || m_touchColumn < 0)
        return;
    // The wheel turns to the row under the finger; where the wheel has no row (past its
    // bounds) the tap does nothing.
    const int column = columnAt(at.x());
    const int rows = int(std::lround((at.y() - bounds().center().y()) / kRowHeight));
    const Unit unit = unitOf(column);
    const Range r = rangeOf(unit);
    const int value = valueOf(unit) + rows;
    if (value >= r.lo && value <= r.hi)
        step(column, rows);
}

void DatePicker::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    event->accept();
    const int column = columnAt(event->position().x());
    if (column == m_touchColumn && m_dragging)
        return;
    m_wheelAngle += delta;
    const int notches = m_wheelAngle / kPickerNotchAngle;
    m_wheelAngle -= notches * kPickerNotchAngle;
    if (notches == 0)
        return;
    // Turned down, a wheel brings the later rows up, as a list scrolls.
    const Wheel& wheel = m_wheels[column];
    const double from = wheel.coasting ? wheel.to : std::round(wheel.turned);
    coast(column, from - notches, kWheelSettleSeconds);
}

void DatePicker::drawRect(QPainter& painter, const QRectF& rect)
{
    const int columns = numberOfColumns();
    const double w = rect.width() / columns;
    const double middle = rect.center().y();
    const QFont font = Font::systemFontOfSize(20);
    painter.setPen(QPen(Color::white(0.8), 0.5));
    painter.drawLine(QPointF(0, middle - kRowHeight / 2), QPointF(rect.width(), middle - kRowHeight / 2));
    painter.drawLine(QPointF(0, middle + kRowHeight / 2), QPointF(rect.width(), middle + kRowHeight / 2));
    const int reach = int(std::ceil(rect.height() / 2 / kRowHeight)) + 1;
    for (int c = 0; c < columns; ++c) {
        const Unit unit = unitOf(c);
        const Range r = rangeOf(unit);
        const int value = valueOf(unit);
        const double turned = m_wheels[c].turned;
        const int nearest = int(std::lround(turned));
        for (int row = nearest - reach; row <= nearest + reach; ++row) {
            if (value + row < r.lo || value + row > r.hi)
                continue;  // past the bounds the wheel has no rows
            TextLayoutOptions options;
            options.width = w;
            options.numberOfLines = 1;
            options.alignment = TextAlignment::Center;
            const TextLayout layout(textOf(unit, value + row), font, options);
            const double y = middle + (row - turned) * kRowHeight - layout.size().height() / 2;
            const QColor color = row == nearest ? QColor(Qt::black) : Color::white(0, 0.35);
            layout.draw(painter, QPointF(c * w, y), color);
        }
    }
}

}  // namespace kit
