/*
 * Makes a CA and a server certificate signed by it with two openssl runs, then loads the PEM files
 * into memory. One constructor works in a temporary folder that lives as long as the object; the
 * other first tries a kept folder and replaces its set when that cannot be used. Both go through
 * make() and then read(), and a failed openssl run leaves its reason in error().
 */
#include "support/StandinCertificates.h"

#include "support/TestWaits.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace kt::test {

namespace {

// A file that cannot be opened gives empty bytes, which parse to a null certificate or key, so
// read() reports a missing file as false.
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

bool TestCertificates::run(const QString& folder, const QStringList& args)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start(QStringLiteral("openssl"), args);
    // The wait also fails when openssl could not be started, and the exit code means something
    // only after a normal exit.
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
    // A failed make() has already set its own error, so only the read is reported here.
    if (make(m_dir->path()) && !read(m_dir->path()))
        m_error = QStringLiteral("made certificates could not be read");
}

TestCertificates::TestCertificates(const QString& folder)
{
    // Good for a day more at least: a run of the stand-ins lasts less.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Certificates are made for 30 days, so a set is taken again for just under 29.
    if (read(folder) && m_ca.effectiveDate() <= now && m_server.effectiveDate() <= now &&
        m_ca.expiryDate() > now.addDays(1) && m_server.expiryDate() > now.addDays(1))
        return;
    // The read may have loaded a set that is out of date; clearing it keeps isValid() false if the
    // making below fails.
    m_ca = QSslCertificate();
    m_server = QSslCertificate();
    m_key = QSslKey();
    // Made beside, then put in the place of the old set whole.
    QTemporaryDir made(folder + QStringLiteral(".XXXXXX"));
    // On failure the old folder is still untouched.
    if (!made.isValid() || !make(made.path()))
        return;
    // The rename needs the target gone. The read comes after it, so that caPath() names the final
    // folder.
    QDir(folder).removeRecursively();
    if (!QDir().rename(made.path(), folder) || !read(folder)) {
        m_error = QStringLiteral("certificates could not be kept in %1").arg(folder);
        return;
    }
    made.setAutoRemove(false);
}

bool TestCertificates::make(const QString& folder)
{
    const QString ec = QStringLiteral("ec");
    const QString curve = QStringLiteral("ec_paramgen_curve:prime256v1");
    // Two runs of openssl: the server's key is made and signed by the CA in one request
    // (a request, then its signing, took twice as long, on every stand-in's start).
    QStringList server = {"req",          "-x509",   "-newkey",    ec,      "-pkeyopt",   curve,
                          "-nodes",       "-keyout", "server.key", "-out",  "server.pem", "-CA",
                          "ca.pem",       "-CAkey",  "ca.key",     "-days", "30",         "-subj",
                          "/CN=127.0.0.1"};
    // Clients match the host against the alternative names, and a numeric address needs an IP
    // entry there.
    for (const char* extension : {"subjectAltName=IP:127.0.0.1,DNS:localhost", "basicConstraints=CA:FALSE",
                                  "keyUsage=critical,digitalSignature", "extendedKeyUsage=serverAuth"})
        server << QStringLiteral("-addext") << QString::fromLatin1(extension);
    // The CA run must come first: the second run signs with the ca.pem and ca.key it leaves in the
    // folder.
    return run(folder,
               {"req", "-x509", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-keyout", "ca.key", "-out",
                "ca.pem", "-days", "30", "-subj", "/CN=KT Stand-in Test CA", "-addext",
                "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"}) &&
           run(folder, server);
}

bool TestCertificates::read(const QString& folder)
{
    const QDir dir(folder);
    m_caPath = dir.filePath(QStringLiteral("ca.pem"));
    m_ca = QSslCertificate(readAll(m_caPath));
    m_server = QSslCertificate(readAll(dir.filePath(QStringLiteral("server.pem"))));
    // The key type is stated, not detected, so it has to change together with the -newkey argument
    // in make().
    m_key = QSslKey(readAll(dir.filePath(QStringLiteral("server.key"))), QSsl::Ec);
    return !m_ca.isNull() && isValid();
}

}  // namespace kt::test
