/*
 * Relays TCP bytes both ways between each client accepted on a free local port and a connection of
 * its own to one fixed host and port, until either side closes or reset() breaks the pairs.
 */
#include "support/LinkProxy.h"

#include <QTcpSocket>

namespace kt::test {

LinkProxy::LinkProxy(const QString& host, quint16 port) : m_host(host), m_port(port)
{
    m_listener.listen(QHostAddress::LocalHost, 0);
    connect(&m_listener, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* client = m_listener.nextPendingConnection()) {
            auto* upstream = new QTcpSocket(this);
            client->setParent(this);
            const auto pipe = [](QTcpSocket* from, QTcpSocket* to) {
                // Using the receiving socket as context drops the connection when that socket is
                // destroyed.
                connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
                connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
            };
            pipe(client, upstream);
            pipe(upstream, client);
            // What the client writes before the server's side is up waits for it.
            connect(upstream, &QTcpSocket::connected, client,
                    [client, upstream] { upstream->write(client->readAll()); });
            upstream->connectToHost(m_host, m_port);
            m_pairs.append(qMakePair(QPointer<QTcpSocket>(client), QPointer<QTcpSocket>(upstream)));
        }
    });
}

void LinkProxy::reset()
{
    // The list is emptied first, while the listener keeps accepting, so new connections form new
    // pairs. A socket already deleted shows up as null.
    for (const auto& [client, upstream] : std::exchange(m_pairs, {})) {
        for (QTcpSocket* side : {client.data(), upstream.data()}) {
            if (!side)
                continue;
            side->abort();
            side->deleteLater();
        }
    }
}

}  // namespace kt::test
