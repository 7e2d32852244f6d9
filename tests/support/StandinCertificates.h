#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kt::test {

// A test CA and a server certificate for 127.0.0.1 / localhost, made with the
// openssl command in a temporary folder the first time they are asked for. Clients
// trust the CA only when a test adds it (kit::HttpClient::setExtraCaCertificates).
class TestCertificates {
public:
    static const TestCertificates& shared();
    // Another set made the same way, names included, with keys of its own: its server
    // certificate looks like the shared one's but no client trusts its CA.
    static const TestCertificates& impostor();
    // A set kept in `folder` (private to the user) from one run of the stand-in program to
    // the next, made again there when it is missing, unreadable or close to its expiry.
    explicit TestCertificates(const QString& folder);

    bool isValid() const { return !m_server.isNull() && !m_key.isNull(); }
    QString error() const { return m_error; }
    QSslCertificate ca() const { return m_ca; }
    QSslCertificate server() const { return m_server; }
    QSslKey key() const { return m_key; }
    // The CA in PEM, on disk (for programs that read a CA file).
    QString caPath() const { return m_caPath; }

private:
    TestCertificates();
    bool make(const QString& folder);
    bool read(const QString& folder);
    bool run(const QString& folder, const QStringList& args);

    std::unique_ptr<QTemporaryDir> m_dir;
    QSslCertificate m_ca;
    QSslCertificate m_server;
    QSslKey m_key;
    QString m_caPath;
    QString m_error;
};

}  // namespace kt::test
