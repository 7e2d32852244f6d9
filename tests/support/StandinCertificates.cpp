#include "support/StandinCertificates.h"

#include "support/TestWaits.h"

#include <QFile>
#include <QProcess>

namespace kt::test {

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

const TestCertificates& TestCertificates::shared()
{
    static const TestCertificates certificates;
    return certificates;
}

const TestCertificates& TestCertificates::impostor()
{
    static const TestCertificates certificates;
    return certificates;
}

bool TestCertificates::run(const QStringList& args)
{
    QProcess openssl;
    openssl.setWorkingDirectory(m_dir->path());
    openssl.start(QStringLiteral("openssl"), args);
    if (!openssl.waitForFinished(kt::test::kWaitMs) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1 failed: %2")
                      .arg(args.value(0), QString::fromLocal8Bit(openssl.readAllStandardError()));
        return false;
    }
    return true;
}

TestCertificates::TestCertificates() : m_dir(std::make_unique<QTemporaryDir>())
{
    const QString ec = QStringLiteral("ec");
    const QString curve = QStringLiteral("ec_paramgen_curve:prime256v1");
    {
        QFile ext(m_dir->filePath(QStringLiteral("server.ext")));
        if (!ext.open(QIODevice::WriteOnly))
            return;
        ext.write(
            "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
            "basicConstraints=CA:FALSE\n"
            "keyUsage=critical,digitalSignature\n"
            "extendedKeyUsage=serverAuth\n");
    }
    const bool made =
        run({"req", "-x509", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-keyout", "ca.key", "-out",
             "ca.pem", "-days", "30", "-subj", "/CN=KT Stand-in Test CA", "-addext",
             "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"}) &&
        run({"req", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-keyout", "server.key", "-out", "server.csr",
             "-subj", "/CN=127.0.0.1"}) &&
        run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
             "-out", "server.pem", "-days", "30", "-extfile", "server.ext"});
    if (!made)
        return;
    m_caPath = m_dir->filePath(QStringLiteral("ca.pem"));
    m_ca = QSslCertificate(readAll(m_caPath));
    m_server = QSslCertificate(readAll(m_dir->filePath(QStringLiteral("server.pem"))));
    m_key = QSslKey(readAll(m_dir->filePath(QStringLiteral("server.key"))), QSsl::Ec);
    if (!isValid())
        m_error = QStringLiteral("made certificates could not be read");
}

}  // namespace kt::test
