#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// Serves the in-process store's files over HTTP on 127.0.0.1 (a free port, opened on the
// first file), so their addresses work wherever a web address does.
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
    void answer(QTcpSocket* socket);

    QTcpServer* m_server = nullptr;
    int m_next = 1;
    QHash<QString, QByteArray> m_files;          // path → bytes
    QHash<QTcpSocket*, QByteArray> m_pending;  // requests still arriving
};

}  // namespace kit
