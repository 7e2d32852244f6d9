/*
 * Tells the time and runs delayed work through one replaceable scheduler: Qt timers by default, or
 * whatever setScheduler() installed, such as a VirtualClock. The scheduler is looked up at each
 * call, so an id means something only to the one that issued it, and swapping schedulers leaves
 * pending work with the old one. A Timer holds one entry at a time and re-arms after its callback;
 * onNextTurn() bypasses all this and posts to Qt's event loop.
 */
#include "kit/core/Clock.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

namespace kit {

namespace {

class RealScheduler : public Scheduler {
public:
    double now() const override { return QDateTime::currentMSecsSinceEpoch() / 1000.0; }

    Id schedule(double seconds, std::function<void()> fn) override
    {
        const Id id = m_next++;
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, [this, id, fn = std::move(fn)]() {
            // Taking the entry out first makes a cancel() of this id from inside fn a no-op. The
            // QTimer is still emitting and holds the captured fn, so it may only be deleted later.
            if (auto* t = m_timers.take(id)) {
                t->deleteLater();
                fn();
            }
        });
        m_timers.insert(id, timer);
        // Rounded to whole milliseconds, so 1.2346 s waits 1235 ms, and capped at the largest int
        // QTimer takes.
        timer->start(int(std::clamp(std::llround(std::max(0.0, seconds) * 1000.0), 0LL, 0x7fffffffLL)));
        return id;
    }

    void cancel(Id id) override
    {
        if (auto* t = m_timers.take(id)) {
            t->stop();
            t->deleteLater();
        }
    }

private:
    Id m_next = 1;
    QHash<Id, QTimer*> m_timers;
};

RealScheduler& realScheduler()
{
    static RealScheduler s;
    return s;
}

Scheduler* g_scheduler = nullptr;

}  // namespace

double Clock::now()
{
    return scheduler().now();
}

QDateTime Clock::currentDateTime()
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(now() * 1000.0)));
}

Scheduler& Clock::scheduler()
{
    return g_scheduler ? *g_scheduler : realScheduler();
}

void Clock::setScheduler(Scheduler* scheduler)
{
    g_scheduler = scheduler;
}

// --- Timer -------------------------------------------------------------------

Timer::Timer(double interval, bool repeats, std::function<void()> fn, QObject* context)
    : m_interval(std::max(0.0, interval)),
      m_repeats(repeats),
      m_hasContext(context != nullptr),
      m_fn(std::move(fn)),
      m_context(context)
{
}

Timer::~Timer() = default;

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, std::function<void()> fn,
                                        QObject* context)
{
    std::shared_ptr<Timer> t(new Timer(interval, repeats, std::move(fn), context));
    // The timer owns itself from here until invalidate() or the end of a one-shot fire() resets
    // m_self.
    t->m_self = t;
    t->arm();
    return t;
}

void Timer::arm()
{
    // A repeating timer of 0 s would spin; the platform uses 0.1 ms as its floor.
    const double delay = (m_repeats && m_interval <= 0.0) ? 0.0001 : m_interval;
    std::weak_ptr<Timer> weak = weak_from_this();
    m_pending = Clock::scheduler().schedule(delay, [weak]() {
        if (auto self = weak.lock()) {
            // This id is spent; left set, it would make fire() take a run as still scheduled and
            // skip re-arming.
            self->m_pending = 0;
            self->fire();
        }
    });
}

void Timer::fire()
{
    if (!m_valid)
        return;
    if (m_hasContext && !m_context) {
        invalidate();
        return;
    }
    // invalidate() inside the callback drops m_self, perhaps the last reference, so this one holds
    // the object until fire() returns.
    auto keep = shared_from_this();
    if (!m_repeats) {
        // Cancelling the scheduled run stops a one-shot fired by hand from running twice.
        m_valid = false;
        if (m_pending)
            Clock::scheduler().cancel(m_pending);
        m_pending = 0;
    }
    // Run a copy: the callback may invalidate this timer, which drops m_fn.
    if (auto fn = m_fn)
        fn();
    // A repeating timer fired by hand still has its run pending and must not get a second.
    // Otherwise the next interval starts after the callback: 1 s with a 0.3 s callback repeats
    // every 1.3 s of real time.
    if (m_repeats && m_valid && !m_pending)
        arm();
    if (!m_valid)
        m_self.reset();
}

void Timer::invalidate()
{
    if (!m_valid)
        return;
    m_valid = false;
    if (m_pending)
        Clock::scheduler().cancel(m_pending);
    m_pending = 0;
    m_fn = nullptr;
    m_self.reset();
}

// --- after / onNextTurn ---------------------------------------------------------

Scheduler::Id after(QObject* context, double seconds, std::function<void()> fn)
{
    // A QPointer is null both for no context and for a destroyed one; the flag tells them apart.
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    return Clock::scheduler().schedule(seconds, [hasContext, guard, fn = std::move(fn)]() {
        if (hasContext && !guard)
            return;
        fn();
    });
}

void cancelAfter(Scheduler::Id id)
{
    Clock::scheduler().cancel(id);
}

void onNextTurn(QObject* context, std::function<void()> fn)
{
    QObject* target = context ? context : QCoreApplication::instance();
    QMetaObject::invokeMethod(target, std::move(fn), Qt::QueuedConnection);
}

// --- VirtualClock ---------------------------------------------------------------

struct VirtualClock::Entry {
    double due;
    Id id;
    std::function<void()> fn;
};

VirtualClock::VirtualClock(double startUnixSeconds)
    : m_now(startUnixSeconds), m_entries(new std::vector<Entry>), m_previous(g_scheduler)
{
    Clock::setScheduler(this);
}

VirtualClock::~VirtualClock()
{
    Clock::setScheduler(m_previous);
    delete m_entries;
}

Scheduler::Id VirtualClock::schedule(double seconds, std::function<void()> fn)
{
    const Id id = m_nextId++;
    m_entries->push_back({m_now + std::max(0.0, seconds), id, std::move(fn)});
    return id;
}

void VirtualClock::cancel(Id id)
{
    auto& v = *m_entries;
    v.erase(std::remove_if(v.begin(), v.end(), [id](const Entry& e) { return e.id == id; }), v.end());
}

void VirtualClock::advance(double seconds)
{
    const double target = m_now + std::max(0.0, seconds);
    // Small tolerance so that 0.1 + 0.2 style sums still count as due.
    constexpr double eps = 1e-9;
    for (;;) {
        auto& v = *m_entries;
        auto it = std::min_element(v.begin(), v.end(), [](const Entry& a, const Entry& b) {
            return a.due < b.due || (a.due == b.due && a.id < b.id);
        });
        if (it == v.end() || it->due > target + eps)
            break;
        // Moved out and erased before the call, since fn may schedule or cancel and so shift or
        // reallocate the vector.
        Entry e = std::move(*it);
        v.erase(it);
        // An entry overdue after setNow() must not pull time back: due 5 with now 10 runs at 10.
        m_now = std::max(m_now, e.due);
        e.fn();
    }
    m_now = target;
}

int VirtualClock::pendingCount() const
{
    return int(m_entries->size());
}

double VirtualClock::nextDueIn() const
{
    if (m_entries->empty())
        return -1;
    double best = m_entries->front().due;
    for (const auto& e : *m_entries)
        best = std::min(best, e.due);
    // Overdue entries give 0, which keeps -1 for the empty case.
    return std::max(0.0, best - m_now);
}

}  // namespace kit
