/*
 * Keeps one current answer to whether the host can be reached, taken either from the system
 * monitor's reports or from a TCP connect repeated on a timer. Later results from both sources go
 * through update(), which emits only when the answer callers see has changed. A pinned fake answer
 * covers the real one without stopping its tracking. Each start() first drops the previous source.
 */
#include "kit/net/Reachability.h"

#include "kit/core/Clock.h"
#include "kit/core/Log.h"

#include "kit/net/NetworkEngine.h"

namespace kit {

Reachability& Reachability::shared()
{
    static Reachability* instance = new Reachability;
    return *instance;
}

Reachability::Reachability(QObject* parent) : QObject(parent) {}

Reachability::~Reachability()
{
    stop();
}

void Reachability::start(const QString& host, quint16 port, bool preferSystemMonitor)
{
    stop();
    m_host = host;
    m_port = port;
    NetworkEngine* engine = networkEngine();
    if (!engine) {
        // No network stack: nothing can be reached.
        m_reachable = false;
        KT_WARN(QStringLiteral("reachability of %1:%2 unknown: no network module").arg(m_host).arg(m_port));
        // No timer is running here, so the real answer stays false until start() is called again.
        return;
    }
    if (preferSystemMonitor && trySystemMonitor(engine))
        return;

    // The first answer is needed before the first screen is chosen: a short blocking
    // connect (loopback and a refusing host answer at once).
    const bool connected = engine->connectBlocking(m_host, m_port, firstProbeTimeoutMs());
    // Set directly, not through update(): no signal goes out for the first answer, so the caller
    // reads isReachable() after start().
    m_reachable = connected;
    KT_LOG(QStringLiteral("reachability of %1:%2 at start: %3").arg(m_host).arg(m_port).arg(connected));

    m_timer = Timer::scheduled(
        probeInterval(), true, [this] { probeAsync(); }, this);
}

void Reachability::start(const QString& hostAndPort, bool preferSystemMonitor)
{
    // Without a colon ok stays false, and the whole text is the host with port 80.
    const qsizetype colon = hostAndPort.lastIndexOf(u':');
    bool ok = false;
    const quint16 port = colon < 0 ? 0 : hostAndPort.mid(colon + 1).toUShort(&ok);
    if (ok)
        start(hostAndPort.left(colon), port, preferSystemMonitor);
    else
        start(hostAndPort, 80, preferSystemMonitor);
}

bool Reachability::trySystemMonitor(NetworkEngine* engine)
{
    m_monitor = engine->watchSystemReachability([this](bool reachable) { update(reachable); });
    if (!m_monitor)
        return false;
    m_systemMonitor = true;
    m_reachable = m_monitor->reachable();
    return true;
}

void Reachability::stop()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    m_probe.reset();
    m_monitor.reset();
    m_systemMonitor = false;
}

void Reachability::probeAsync()
{
    if (m_probe)
        return;  // the previous probe is still waiting for its answer
    NetworkEngine* engine = networkEngine();
    if (!engine)
        return;
    const quint64 probe = ++m_probeCount;
    auto done = [this, probe](bool reachable) {
        // Drops an outdated answer: a probe begun at 5 s has its time limit at 9.5 s, and if it
        // connected at 5.1 s, m_probe is already null by then.
        if (!m_probe || m_probeCount != probe)
            return;
        m_probe.reset();
        update(reachable);
    };
    // An unanswered connect counts as unreachable before the next probe is due.
    after(this, probeInterval() - 0.5, [done] { done(false); });
    m_probe = engine->probe(this, m_host, m_port, done);
}

void Reachability::update(bool reachable)
{
    // Compares what callers see, so while a fake is pinned the real state changes silently.
    const bool before = isReachable();
    m_reachable = reachable;
    if (isReachable() != before)
        emit reachabilityChanged(isReachable());
}

void Reachability::setFake(bool reachable)
{
    const bool before = isReachable();
    m_fake = reachable;
    if (reachable != before)
        emit reachabilityChanged(reachable);
}

void Reachability::clearFake()
{
    // With a fake true over a real false, clearing announces false.
    const bool before = isReachable();
    m_fake.reset();
    if (isReachable() != before)
        emit reachabilityChanged(isReachable());
}

}  // namespace kit
