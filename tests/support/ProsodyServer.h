#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kt::test {

// A private Prosody for the chat tests: its own config, database (SQLite: accounts, offline
// messages, the archive), pid and log files in a temporary folder, c2s and HTTP (file
// upload) on free 127.0.0.1 ports, no s2s. It never touches the system's own Prosody
// service. One server per test executable (shared());
// each test makes fresh users.
class ProsodyServer {
public:
    static constexpr const char* domain = "localhost";
    static constexpr const char* uploadDomain = "upload.localhost";

    // Started on first use; nullptr (with the reason in `error`) when it cannot start.
    static ProsodyServer* shared(QString* error = nullptr);
    // The client port the shared server tries first, before it starts (tools/standin keeps
    // one from run to run, so a second instance reconnects after a restart); a free one
    // when it is taken.
    static void preferClientPort(quint16 port);
    // A server of the caller's own, whose stream management keeps at most `smacksQueue`
    // stanzas unacknowledged for a session to take up; nullptr (with the reason) when it
    // cannot start.
    static std::unique_ptr<ProsodyServer> startOwn(int smacksQueue, QString* error = nullptr);
    static constexpr int defaultSmacksQueue = 10000;

    ~ProsodyServer();

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_c2sPort; }
    quint16 httpPort() const { return m_httpPort; }

    // A user name no other test has used.
    QString freshUser(const QString& prefix);
    bool registerUser(const QString& localPart, const QString& password);
    bool deleteUser(const QString& localPart);

    // Stops with SIGTERM (clients see the server go away) and starts again on the same
    // folder and ports.
    bool stop();
    bool start(QString* error = nullptr);
    bool isRunning() const;
    // Freezes the server (SIGSTOP): it reads and answers nothing, its connections stay
    // open. resume() (SIGCONT) lets it go on.
    bool suspend();
    bool resume();

    // The server's log so far (for a failing test's output).
    QString log() const;

private:
    enum class Launch { Ready, PortTaken, Failed };

    ProsodyServer();
    bool writeConfig();
    Launch launchOnce();
    QString logPath() const;
    bool runCtl(const QStringList& arguments);

    QTemporaryDir m_dir;
    QString m_config;
    quint16 m_c2sPort = 0;
    quint16 m_httpPort = 0;
    std::unique_ptr<QProcess> m_process;
    int m_users = 0;
    int m_smacksQueue = defaultSmacksQueue;
    QString m_launchFailure;
};

}  // namespace kt::test
