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
    // by a later connection, which the server answers as told. The server counts the
    // stanzas a client sends from its <enable/> on, as Prosody does, takes a session up
    // with that count, and sends again what the client had not counted of its own.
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
    // Whether <enable/> is answered late: only once the client sent its next stanza (which
    // the server counts, having read <enable/>), or half a second later when none comes.
    void setEnabledLate(bool late) { m_enabledLate = late; }
    // While losing, what the latest client sends is lost on the link: the server never
    // reads it (nor counts it), as if the link had broken just before.
    void setLosing(bool losing) { m_losing = losing; }
    const QByteArray& lost() const { return m_lost; }
    // While withholding, what the server writes to the latest client is lost on the link
    // the other way: it never reaches the client, and counts as sent.
    void setWithholding(bool withholding) { m_withholding = withholding; }
    // Asks the latest client how many stanzas it handled (<r/>); clientCount() is its latest
    // answer, to compare with stanzasToClient(), what the server sent its session since
    // stream management was enabled (whole message, presence and iq elements).
    void requestCount();
    std::optional<quint32> clientCount() const { return m_clientCount; }
    quint32 stanzasToClient() const;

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
    // Stream management counts from here on: <enabled/>, or <resumed/>, is written.
    void startCounting(Client& client, const QByteArray& answer);
    void answerEnable(Client& client);
    // The client counted `count` stanzas of the session `smId`: what it has not is sent to
    // `replayTo` again, when given.
    void counted(const QString& smId, quint32 count, Client* replayTo = nullptr);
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
    bool m_enabledLate = false;
    bool m_losing = false;
    bool m_withholding = false;
    QByteArray m_lost;
    ResumeAnswer m_resumeAnswer = ResumeAnswer::Resumed;
    int m_resumeRequests = 0;
    // The sessions enabled with stream management: how many stanzas each handled, and how
    // many the server sent it.
    QHash<QString, quint32> m_handled;
    QHash<QString, quint32> m_sentTo;
    // What the server wrote to a session that the client has not counted: each write with
    // the count of stanzas sent once it is.
    QHash<QString, QList<QPair<quint32, QByteArray>>> m_uncounted;
    std::optional<quint32> m_clientCount;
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
