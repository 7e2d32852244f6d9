#pragma once

#include "kit/messaging/XmppStanza.h"
#include "kit/messaging/XmppTransport.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

// A transport the test drives: it records what the client opens and sends, and the test
// plays the server's side (accepting, refusing, delivering stanzas, dropping the link).
class ScriptedTransport : public kit::XmppTransport {
public:
    QList<kit::XmppAccount> opened;
    QStringList sent;
    int closes = 0;
    int reopens = 0;  // of those opened, the ones asked to take up the lost session
    int drops = 0;
    bool isOpen = false;
    QList<bool> holds;  // every holdReading() call

    void open(const kit::XmppAccount& account) override
    {
        opened << account;
        isOpen = true;
    }
    void send(const QString& stanza) override
    {
        if (isOpen)
            sent << stanza;
    }
    void reopen(const kit::XmppAccount& account) override
    {
        open(account);
        ++reopens;
    }
    void holdReading(bool held) override { holds << held; }
    void close() override
    {
        isOpen = false;
        ++closes;
    }
    void drop() override
    {
        isOpen = false;
        ++drops;
    }

    // --- the server's side ---
    void accept() { emit connected(); }
    // The server took up the lost session.
    void takeUp() { emit resumed(); }
    void end(kit::XmppCloseReason reason)
    {
        isOpen = false;
        emit closed(reason);
    }
    void deliver(const QString& xml) { emit stanzaReceived(xml); }
    void passOver(const QString& opening) { emit stanzaTooLarge(opening); }

    // The ids of the pings sent and not answered yet, in order.
    QStringList openPings() const { return openRequests(QStringLiteral("<ping ")); }
    // Answers every open ping (or the first `count`), as the server does after handling
    // what came before it; an archive query before them finds nothing more.
    void answerPings(int count = -1)
    {
        answerArchiveQueries();
        for (const QString& id : openPings().mid(0, count))
            answerPing(id);
    }
    // The ids of the archive queries sent and not answered yet, in order.
    QStringList openArchiveQueries() const
    {
        return openRequests(QStringLiteral("<query xmlns=\"urn:xmpp:mam:2\""));
    }
    void answerArchiveQueries()
    {
        for (const QString& id : openArchiveQueries()) {
            answered.insert(id);
            deliver(QStringLiteral("<iq xmlns=\"jabber:client\" type=\"result\" id=\"%1\"><fin "
                                   "xmlns=\"urn:xmpp:mam:2\" complete=\"true\"/></iq>")
                        .arg(id));
        }
    }
    // What the archive query `id` asks: the results' query id, and the archive id it goes on
    // after (empty: the archive's newest message).
    struct ArchiveAsk {
        QString queryId;
        QString after;
    };
    ArchiveAsk archiveAsk(const QString& id) const
    {
        static const QRegularExpression queryId(QStringLiteral("queryid=\"([^\"]+)\""));
        static const QRegularExpression after(QStringLiteral("<after>([^<]*)</after>"));
        for (const QString& s : sent)
            if (s.contains(QStringLiteral("id=\"%1\"").arg(id)))
                return {queryId.match(s).captured(1), after.match(s).captured(1)};
        return {};
    }
    // One archived message: its archive id, the server's time (ISO 8601) and the message.
    struct Archived {
        QString id;
        QString stamp;
        QString message;
    };
    // Answers the archive query `id` with these results and a page that says whether it
    // was the archive's last.
    void answerArchive(const QString& id, const QList<Archived>& results, bool complete)
    {
        const QString queryId = archiveAsk(id).queryId;
        for (const Archived& r : results)
            deliver(QStringLiteral("<message xmlns=\"jabber:client\" to=\"alice@localhost/kthotspot\">"
                                   "<result xmlns=\"urn:xmpp:mam:2\" queryid=\"%1\" id=\"%2\">"
                                   "<forwarded xmlns=\"urn:xmpp:forward:0\"><delay xmlns=\"urn:xmpp:delay\" "
                                   "stamp=\"%3\"/>%4</forwarded></result></message>")
                        .arg(queryId, r.id, r.stamp, r.message));
        const QString set =
            results.isEmpty() ? QString()
                              : QStringLiteral("<set xmlns=\"http://jabber.org/protocol/rsm\"><first>%1</first>"
                                               "<last>%2</last></set>")
                                    .arg(results.first().id, results.last().id);
        answered.insert(id);
        deliver(QStringLiteral("<iq xmlns=\"jabber:client\" type=\"result\" id=\"%1\"><fin "
                               "xmlns=\"urn:xmpp:mam:2\" complete=\"%2\">%3</fin></iq>")
                    .arg(id, complete ? QStringLiteral("true") : QStringLiteral("false"), set));
    }
    void answerPing(const QString& id)
    {
        answered.insert(id);
        deliver(QStringLiteral("<iq xmlns=\"jabber:client\" type=\"result\" from=\"localhost\" id=\"%1\"/>")
                    .arg(id));
    }
    // The sent message stanzas (not pings or presence).
    QStringList sentMessages() const
    {
        QStringList out;
        for (const QString& s : sent)
            if (s.startsWith(QStringLiteral("<message")))
                out << s;
        return out;
    }

private:
    // The ids of the requests sent whose first child starts so, not answered yet, in order.
    QStringList openRequests(const QString& child) const
    {
        const QRegularExpression id(QStringLiteral("<iq [^>]*id=\"([^\"]+)\"[^>]*>") +
                                    QRegularExpression::escape(child));
        QStringList out;
        for (const QString& s : sent) {
            const auto m = id.match(s);
            if (m.hasMatch() && !answered.contains(m.captured(1)))
                out << m.captured(1);
        }
        return out;
    }
    QSet<QString> answered;
};
