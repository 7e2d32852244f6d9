#pragma once

#include "kit/net/NetworkEngine.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

// Serves the in-process store's files over HTTP on 127.0.0.1 (a free port, opened on the
// first file through the network module), so their addresses work wherever a web
// address does.
namespace kit {

class StoreFileServer : public QObject {
    Q_OBJECT
public:
    static StoreFileServer& shared();

    // Keeps the bytes and answers their address ("/files/<n>/<name>").
    QUrl add(const QString& name, const QByteArray& data);
    QByteArray data(const QUrl& url) const;
    void clear() { m_files.clear(); }

private:
    StoreFileServer() = default;
    using Connection = LoopbackServer::Connection;
    void answer(Connection* connection, const QByteArray& bytes);

    std::unique_ptr<LoopbackServer> m_server;
    int m_next = 1;
    QHash<QString, QByteArray> m_files;        // path → bytes
    QHash<Connection*, QByteArray> m_pending;  // requests still arriving
};

}  // namespace kit
