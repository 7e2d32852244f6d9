#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>

// The one clock of the system. App code reads the time and schedules work only
// through here: production runs on Qt's timers, tests install a VirtualClock and
// advance it, so a 60-second poll runs in microseconds and in order.
namespace kit {

class Scheduler {
public:
    using Id = std::uint64_t;
    virtual ~Scheduler() = default;
    virtual double now() const = 0;
    // Runs fn once, `seconds` from now (clamped to >= 0). Ids are never reused.
    virtual Id schedule(double seconds, std::function<void()> fn) = 0;
    virtual void cancel(Id id) = 0;
};

class Clock {
public:
    // Unix time in seconds.
    static double now();
    static QDateTime currentDateTime();
    static Scheduler& scheduler();
    // Installs a scheduler (tests); nullptr restores the real one.
    static void setScheduler(Scheduler* scheduler);
};

// A repeating or one-shot timer on the kit clock. Holds only a weak link to itself
// in the scheduler, so dropping the last handle does not stop it: invalidate() does.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, std::function<void()> fn,
                                            QObject* context = nullptr);
    ~Timer();
    void invalidate();
    bool isValid() const { return m_valid; }
    double interval() const { return m_interval; }
    // Fires now, as the platform's fire(): a one-shot timer is then invalid.
    void fire();

private:
    Timer(double interval, bool repeats, std::function<void()> fn, QObject* context);
    void arm();

    double m_interval;
    bool m_repeats;
    bool m_valid = true;
    bool m_hasContext;
    std::function<void()> m_fn;
    QPointer<QObject> m_context;
    Scheduler::Id m_pending = 0;
    std::shared_ptr<Timer> m_self;  // kept alive while valid, like a run-loop timer
};

// Runs fn after `seconds` on the kit clock, unless `context` is gone by then.
// Returns the scheduler id, usable with cancelAfter().
Scheduler::Id after(QObject* context, double seconds, std::function<void()> fn);
void cancelAfter(Scheduler::Id id);

// Runs fn on the next turn of the main event loop (not inside the caller), unless
// `context` is gone by then. Independent of the kit clock: a test processes events once.
void onNextTurn(QObject* context, std::function<void()> fn);

// Test clock: time stands still until advance() moves it, firing everything that
// falls due in time order (ties in scheduling order), including work scheduled by
// what fires. Installs itself for its lifetime.
class VirtualClock : public Scheduler {
public:
    explicit VirtualClock(double startUnixSeconds = 1'700'000'000.0);
    ~VirtualClock() override;
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    double now() const override { return m_now; }
    Id schedule(double seconds, std::function<void()> fn) override;
    void cancel(Id id) override;

    void advance(double seconds);
    void advanceMs(int ms) { advance(ms / 1000.0); }
    // Moves the time without firing anything (a clock change, a sleep).
    void setNow(double unixSeconds) { m_now = unixSeconds; }
    int pendingCount() const;
    // Seconds until the next due entry, or -1 when nothing is pending.
    double nextDueIn() const;

private:
    struct Entry;
    double m_now;
    Id m_nextId = 1;
    std::vector<Entry>* m_entries;
    Scheduler* m_previous;
};

}  // namespace kit
