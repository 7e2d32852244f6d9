#include "kit/net/Reachability.h"

#include "kit/core/Clock.h"
#include "kit/core/Log.h"

#include <QNetworkInformation>
#include <QTcpSocket>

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
    if (preferSystemMonitor && trySystemMonitor())
        return;

    // The first answer is needed before the first screen is chosen: a short blocking
    // connect (loopback and a refusing host answer at once).
    QTcpSocket first;
    first.connectToHost(m_host, m_port);
    const bool connected = first.waitForConnected(firstProbeTimeoutMs());
    first.abort();
    m_reachable = connected;
    KT_LOG(QStringLiteral("reachability of %1:%2 at start: %3").arg(m_host).arg(m_port).arg(connected));

    m_timer = Timer::scheduled(
        probeInterval(), true, [this] { probeAsync(); }, this);
}

void Reachability::start(const QString& hostAndPort, bool preferSystemMonitor)
{
    const qsizetype colon = hostAndPort.lastIndexOf(u':');
    bool ok = false;
    const quint16 port = colon < 0 ? 0 : hostAndPort.mid(colon + 1).toUShort(&ok);
    if (ok)
        start(hostAndPort.left(colon), port, preferSystemMonitor);
    else
        start(hostAndPort, 80, preferSystemMonitor);
}

bool Reachability::trySystemMonitor()
{
    if (!QNetworkInformation::loadDefaultBackend() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return false;
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability) ||
        info->reachability() == QNetworkInformation::Reachability::Unknown)
        return false;
    m_systemMonitor = true;
    m_reachable = info->reachability() != QNetworkInformation::Reachability::Disconnected;
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability r) {
                update(r != QNetworkInformation::Reachability::Disconnected);
            });
    return true;
}

void Reachability::stop()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    if (m_probe)
        m_probe->deleteLater();
    if (m_systemMonitor) {
        if (QNetworkInformation* info = QNetworkInformation::instance())
            info->disconnect(this);
        m_systemMonitor = false;
    }
}

void Reachability::probeAsync()
{
    if (m_probe)
        return;  // the previous probe is still waiting for its answer
    auto* socket = new QTcpSocket(this);
    m_probe = socket;
    auto done = [this, socket](bool reachable) {
        if (m_probe != socket)
            return;
        m_probe = nullptr;
        socket->abort();
        socket->deleteLater();
        update(reachable);
    };
    connect(socket, &QTcpSocket::connected, this, [done] { done(true); });
    connect(socket, &QTcpSocket::errorOccurred, this, [done] { done(false); });
    // An unanswered connect counts as unreachable before the next probe is due.
    after(socket, probeInterval() - 0.5, [done] { done(false); });
    socket->connectToHost(m_host, m_port);
}

void Reachability::update(bool reachable)
{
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
    const bool before = isReachable();
    m_fake.reset();
    if (isReachable() != before)
        emit reachabilityChanged(isReachable());
}

}  // namespace kit
