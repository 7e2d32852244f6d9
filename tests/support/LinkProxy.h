#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

namespace kt::test {

// A TCP relay on 127.0.0.1 between a client and a server whose links can be cut at once
// (a reset, as a phone network does): each side sees its link end. Runs on the thread
// that made it, in its event loop.
class LinkProxy : public QObject {
public:
    LinkProxy(const QString& host, quint16 port);
    quint16 port() const { return m_listener.serverPort(); }
    // Cuts every link relayed so far; new connections are relayed as before.
    void reset();

private:
    QString m_host;
    quint16 m_port;
    QTcpServer m_listener;
    QList<QPair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> m_pairs;
};

}  // namespace kt::test
