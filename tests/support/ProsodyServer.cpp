#include "support/ProsodyServer.h"

#include <sys/prctl.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <csignal>

namespace kt::test {

namespace {

quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Generous: a loaded machine running the sanitizer build starts Prosody slowly.
constexpr int startSeconds = 60;

// A server's folder: in memory where the system has a memory file system. SQLite flushes
// each commit to the disk, and a text costs the server three (the recipient's archive,
// the sender's, the offline store): on a shared virtual disk 10 ms and more each, thirty
// times the server's own work for a text. A test server's files outlive no test.
QString folderTemplate()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString base = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    return base + QStringLiteral("/kt-prosody-XXXXXX");
}

quint16& preferredClientPort()
{
    static quint16 port = 0;
    return port;
}

}  // namespace

ProsodyServer* ProsodyServer::shared(QString* error)
{
    static std::unique_ptr<ProsodyServer> server;
    static QString failure;
    if (!server && failure.isEmpty()) {
        auto made = std::unique_ptr<ProsodyServer>(new ProsodyServer);
        if (made->start(&failure))
            server = std::move(made);
    }
    if (error)
        *error = failure;
    return server.get();
}

void ProsodyServer::preferClientPort(quint16 port)
{
    preferredClientPort() = port;
}

std::unique_ptr<ProsodyServer> ProsodyServer::startOwn(int smacksQueue, QString* error)
{
    auto made = std::unique_ptr<ProsodyServer>(new ProsodyServer);
    made->m_smacksQueue = smacksQueue;
    if (!made->start(error))
        return nullptr;
    return made;
}

ProsodyServer::ProsodyServer() : m_dir(folderTemplate())
{
    m_config = m_dir.path() + QStringLiteral("/prosody.cfg.lua");
}

ProsodyServer::~ProsodyServer()
{
    stop();
}

bool ProsodyServer::writeConfig()
{
    if (!m_c2sPort)
        m_c2sPort = freePort();
    if (!m_httpPort)
        m_httpPort = freePort();
    if (!m_c2sPort || !m_httpPort)
        return false;
    const QString d = m_dir.path();
    const QString text =
        QStringLiteral(R"(-- A private test server; nothing here is shared with the system's Prosody.
run_as_root = true
pidfile = "%1/prosody.pid"
data_path = "%1/data"
certificates = "%1/certs"
log = { info = "%1/prosody.log" }
plugin_paths = {}
admins = {}
c2s_ports = { %2 }
c2s_interfaces = { "127.0.0.1" }
s2s_ports = {}
s2s_interfaces = {}
http_ports = { %3 }
http_interfaces = { "127.0.0.1" }
https_ports = {}
https_interfaces = {}
c2s_require_encryption = false
authentication = "internal_hashed"
-- Every store (accounts, roster, offline messages, the archive) in one SQLite file, as a
-- deployment keeps them: an archive page reads a page, and the archive keeps what its
-- expiry keeps (the file storage reads a user's whole archive for each page and keeps
-- only the newest 10,000 items). Prosody makes the tables on its first start.
storage = "sql"
sql = { driver = "SQLite3", database = "prosody.sqlite" }
-- The admin console (prosodyctl shell) makes and removes users in the running server.
modules_enabled = { "roster", "saslauth", "disco", "ping", "presence", "offline", "smacks", "mam", "posix",
                    "admin_shell" }
-- A session whose link was lost stays to be taken up as long as the client keeps a text
-- waiting for it.
smacks_hibernation_time = 600
-- What the server keeps unacknowledged for a session to take up: past it the session
-- cannot be resumed. The default (500) is under a second of a burst at 1,000 texts a
-- second; this holds a reconnection's worth at that rate.
smacks_max_queue_size = %6
-- Every text is archived, so that a client whose session could not be taken up fetches
-- what the lost one held.
default_archive_policy = true
archive_expires_after = "1w"
modules_disabled = { "s2s" }
http_default_host = "%4"
VirtualHost "%5"
Component "%4" "http_file_share"
  http_external_url = "http://127.0.0.1:%3/"
  http_file_share_size_limit = 10485760
)")
            .arg(d)
            .arg(m_c2sPort)
            .arg(m_httpPort)
            .arg(QString::fromLatin1(uploadDomain), QString::fromLatin1(domain))
            .arg(m_smacksQueue);
    QDir().mkpath(d + QStringLiteral("/data"));
    QDir().mkpath(d + QStringLiteral("/certs"));
    QFile f(m_config);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(text.toUtf8()) == text.toUtf8().size();
}

bool ProsodyServer::start(QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString prosody = QStandardPaths::findExecutable(QStringLiteral("prosody"));
    if (prosody.isEmpty())
        return fail(QStringLiteral("prosody is not installed (scripts/packages.txt)"));
    // Ports picked here can be taken by another process before Prosody binds them; then
    // it starts without that service. A first start picks new ones and tries again; a
    // restart keeps the ports its clients know.
    const bool portsPickedHere = !m_c2sPort && !m_httpPort;
    if (portsPickedHere)
        m_c2sPort = preferredClientPort();
    for (int attempt = 1;; ++attempt) {
        if (!writeConfig())
            return fail(QStringLiteral("no free ports or config not written"));
        const Launch launch = launchOnce();
        if (launch == Launch::Ready)
            return true;
        if (launch == Launch::PortTaken && portsPickedHere && attempt < 5) {
            stop();
            m_c2sPort = m_httpPort = 0;
            continue;
        }
        return fail(launch == Launch::PortTaken ? QStringLiteral("prosody lost a port: ") + log()
                                                : m_launchFailure);
    }
}

ProsodyServer::Launch ProsodyServer::launchOnce()
{
    const qint64 logStart = QFileInfo(logPath()).size();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardOutputFile(m_dir.path() + QStringLiteral("/stdout.log"));
    // A test executable that crashes takes its server with it.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->start(QStandardPaths::findExecutable(QStringLiteral("prosody")),
                     {QStringLiteral("-F"), QStringLiteral("--config"), m_config});
    if (!m_process->waitForStarted(startSeconds * 1000)) {
        m_launchFailure = QStringLiteral("prosody did not start");
        return Launch::Failed;
    }
    // Ready when this start has logged both services on their ports.
    const QDeadlineTimer deadline(startSeconds * 1000);
    while (!deadline.hasExpired()) {
        if (m_process->state() != QProcess::Running) {
            m_launchFailure = QStringLiteral("prosody exited: ") + log();
            return Launch::Failed;
        }
        QFile f(logPath());
        const QByteArray since = f.open(QIODevice::ReadOnly) && f.seek(logStart) ? f.readAll() : QByteArray();
        // Without its driver every store falls back to none: no user could log in.
        if (since.contains("Failed to load storage driver plugin sql")) {
            m_launchFailure = QStringLiteral(
                                  "prosody cannot load its SQL storage (lua-dbi-sqlite3, "
                                  "scripts/packages.txt): ") +
                              log();
            return Launch::Failed;
        }
        if (since.contains("Activated service 'c2s' on no ports") ||
            since.contains("Activated service 'http' on no ports"))
            return Launch::PortTaken;
        if (since.contains("Activated service 'c2s' on [") &&
            since.contains("Activated service 'http' on [")) {
            QTcpSocket probe;
            probe.connectToHost(host(), m_c2sPort);
            if (probe.waitForConnected(200)) {
                probe.abort();
                return Launch::Ready;
            }
        }
        QThread::msleep(20);
    }
    m_launchFailure = QStringLiteral("prosody's services never came up: ") + log();
    return Launch::Failed;
}

bool ProsodyServer::stop()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return true;
    m_process->terminate();
    if (!m_process->waitForFinished(startSeconds * 1000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    return true;
}

bool ProsodyServer::suspend()
{
    return isRunning() && ::kill(pid_t(m_process->processId()), SIGSTOP) == 0;
}

bool ProsodyServer::resume()
{
    return isRunning() && ::kill(pid_t(m_process->processId()), SIGCONT) == 0;
}

bool ProsodyServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString ProsodyServer::freshUser(const QString& prefix)
{
    return QStringLiteral("%1%2p%3").arg(prefix).arg(++m_users).arg(QCoreApplication::applicationPid());
}

bool ProsodyServer::runCtl(const QStringList& arguments)
{
    QProcess ctl;
    ctl.setProcessChannelMode(QProcess::MergedChannels);
    ctl.start(QStringLiteral("prosodyctl"), QStringList{QStringLiteral("--config"), m_config} + arguments);
    ctl.closeWriteChannel();
    if (!ctl.waitForFinished(startSeconds * 1000))
        return false;
    return ctl.exitStatus() == QProcess::NormalExit && ctl.exitCode() == 0;
}

// A running server makes and removes users itself, through its admin console: its database
// then has one writer. SQLite as Prosody drives it never waits for a lock, so prosodyctl
// writing the file beside the server would fail one of the two at once (a user not made, a
// text not archived). A stopped server's file is prosodyctl's alone.
bool ProsodyServer::registerUser(const QString& localPart, const QString& password)
{
    const QString jid = localPart + QLatin1Char('@') + QString::fromLatin1(domain);
    if (isRunning())
        return runCtl(
            {QStringLiteral("shell"), QStringLiteral("user"), QStringLiteral("create"), jid, password});
    return runCtl({QStringLiteral("register"), localPart, QString::fromLatin1(domain), password});
}

bool ProsodyServer::deleteUser(const QString& localPart)
{
    const QString jid = localPart + QLatin1Char('@') + QString::fromLatin1(domain);
    if (isRunning())
        return runCtl({QStringLiteral("shell"), QStringLiteral("user"), QStringLiteral("delete"), jid});
    return runCtl({QStringLiteral("deluser"), jid});
}

QString ProsodyServer::logPath() const
{
    return m_dir.path() + QStringLiteral("/prosody.log");
}

QString ProsodyServer::log() const
{
    QFile f(logPath());
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll().right(20000));
}

}  // namespace kt::test
