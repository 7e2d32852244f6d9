#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace kit {

class NetworkEngine;
class NetworkProbe;
class SystemReachability;
class Timer;

// Whether the configured host can be reached, app-wide. start() gives a first
// answer before it returns; later changes are announced by reachabilityChanged().
// The system's network monitor (QNetworkInformation) is used when its backend
// loads and knows the state; otherwise a TCP connect to the host is tried, and
// again every probeInterval() seconds on the kit clock. Both go through the network
// module (kit/net/NetworkEngine.h), which start() loads.
class Reachability : public QObject {
    Q_OBJECT
public:
    static Reachability& shared();

    explicit Reachability(QObject* parent = nullptr);
    ~Reachability() override;

    // preferSystemMonitor = false always probes the host (tests, hosts that the
    // system monitor knows nothing about).
    void start(const QString& host, quint16 port, bool preferSystemMonitor = true);
    // "host:port" (port 80 when left out), as the settings give the probe host.
    void start(const QString& hostAndPort, bool preferSystemMonitor = true);
    void stop();

    bool isReachable() const { return m_fake.value_or(m_reachable); }
    bool usesSystemMonitor() const { return m_systemMonitor; }

    static constexpr double probeInterval() { return 5.0; }
    // Seconds the first, blocking probe waits for the connection.
    static constexpr int firstProbeTimeoutMs() { return 1500; }

    // Tests: pin the answer (and announce the change); clearFake() returns to the real one.
    void setFake(bool reachable);
    void clearFake();

signals:
    void reachabilityChanged(bool reachable);

private:
    void update(bool reachable);
    void probeAsync();
    bool trySystemMonitor(NetworkEngine* engine);

    QString m_host;
    quint16 m_port = 0;
    bool m_reachable = false;
    bool m_systemMonitor = false;
    std::optional<bool> m_fake;
    std::shared_ptr<Timer> m_timer;
    std::unique_ptr<SystemReachability> m_monitor;
    std::unique_ptr<NetworkProbe> m_probe;
    quint64 m_probeCount = 0;
};

}  // namespace kit
