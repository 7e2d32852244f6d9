#pragma once

#include "kit/messaging/XmppStanza.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTcpServer;

namespace kt::test {

// A stand-in XMPP server on a free 127.0.0.1 port, in the test's own thread (it works
// while the test processes events), that behaves until the test makes it hostile. It
// opens the stream, offers its SASL mechanisms (SCRAM-SHA-1 unless told otherwise; SCRAM
// and PLAIN are checked against its one password), binds the resource and answers the
// client's pings from the address they went to. Then the test has it send what a hostile
// server would: malformed XML, deep nesting, forged answers, floods. Only the latest
// client connection is spoken to; everything clients sent is recorded. No TLS.
class HostileXmppServer : public QObject {
    Q_OBJECT
public:
    explicit HostileXmppServer(QObject* parent = nullptr);
    ~HostileXmppServer() override;

    bool listen();
    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const;

    // Offered in this order: "SCRAM-SHA-1", "SCRAM-SHA-256", "PLAIN" (others are offered,
    // then refused).
    void setMechanisms(const QStringList& mechanisms) { m_mechanisms = mechanisms; }
    void setPassword(const QString& password) { m_password = password; }
    void setAnswerPings(bool answer) { m_answerPings = answer; }
    // Whether the latest client's new streams get answers at all: a silent server accepts the
    // connection and then says nothing.
    void setSilent(bool silent) { m_silent = silent; }

    // Stream management (offered once told to): a session enabled with it may be taken up
    // by a later connection, which the server answers as told.
    enum class ResumeAnswer {
        Resumed,          // takes the session up
        FailedWithCause,  // <failed><item-not-found/></failed>, as a restarted server does
        OtherPrevid,      // <resumed/> naming another session
        CountNotANumber,  // <resumed h='abc'/>
        FailedWithoutCause,
        None,  // never answers
    };
    void setStreamManagement(bool offered) { m_streamManagement = offered; }
    void setResumeAnswer(ResumeAnswer answer) { m_resumeAnswer = answer; }
    // Requests to take a session up that reached the server.
    int resumeRequests() const { return m_resumeRequests; }

    int connections() const { return m_accepted; }
    // Streams that got as far as a bound resource.
    int sessions() const { return m_sessions; }
    bool isClientConnected() const;
    // The full address the latest session bound.
    QString boundJid() const { return m_boundJid; }
    // Every byte any client sent, in order.
    const QByteArray& received() const { return m_received; }
    // The stanzas clients sent after logging in, in order.
    const QList<kit::XmlElement>& stanzas() const { return m_stanzas; }
    // The latest iq a client sent whose child is in `childNamespace`.
    std::optional<kit::XmlElement> lastRequest(const QString& childNamespace) const;

    // Sent as they are to the latest client.
    void send(const QByteArray& bytes);
    void sendRepeated(const QByteArray& bytes, int times);
    // Sends make(0) … make(count - 1) to the latest client as fast as it reads them: no
    // more than a little waits in the server's own buffer.
    // `then` runs once the last of them is handed to the link.
    void flood(int count, std::function<QByteArray(int)> make, std::function<void()> then = {});
    // The next session's offline batch: make(0) … make(count - 1) flooded before the answer
    // to the first ping the client sends (which ends the batch).
    void setOfflineBatch(int count, std::function<QByteArray(int)> make)
    {
        m_offline = {count, 0, std::move(make), {}};
    }
    // The stanzas of the flood handed to the link so far.
    int flooded() const { return m_flood.next; }
    // A result for `request` from `from` (an answer the client may have to refuse when
    // `from` is not whom it asked), carrying `payload` (XML text) when given.
    void answer(const kit::XmlElement& request, const QString& from, const QString& payload = {});
    // Closes the latest client's connection without a word.
    void dropClient();

    // A message to the latest session from `from` whose body nests `levels` elements deep.
    QByteArray nestedMessage(const QString& from, int levels) const;

private:
    struct Client;
    void accept();
    void read(Client& client);
    void openStream(Client& client, const QString& to);
    void handle(Client& client, const kit::XmlElement& stanza);
    void manageStream(Client& client, const kit::XmlElement& element);
    void authenticate(Client& client, const kit::XmlElement& auth);
    void finishScram(Client& client, const kit::XmlElement& response);
    void write(Client& client, const QByteArray& bytes);
    void floodOn();

    std::unique_ptr<QTcpServer> m_server;
    std::vector<std::unique_ptr<Client>> m_clients;
    QStringList m_mechanisms{QStringLiteral("SCRAM-SHA-1")};
    QString m_password = QStringLiteral("secret");
    bool m_answerPings = true;
    bool m_silent = false;
    bool m_streamManagement = false;
    ResumeAnswer m_resumeAnswer = ResumeAnswer::Resumed;
    int m_resumeRequests = 0;
    // The sessions enabled with stream management: how many stanzas each handled.
    QHash<QString, quint32> m_handled;
    int m_accepted = 0;
    int m_sessions = 0;
    QString m_boundJid;
    QByteArray m_received;
    QList<kit::XmlElement> m_stanzas;
    struct Flood {
        int count = 0;
        int next = 0;
        std::function<QByteArray(int)> make;
        std::function<void()> then;
    } m_flood, m_offline;
};

}  // namespace kt::test
