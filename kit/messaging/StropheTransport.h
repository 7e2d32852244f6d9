#pragma once

#include "kit/messaging/XmppTransport.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace kit {

// The XMPP transport over libstrophe, which sits in a module loaded with the first stream
// opened (kit/xmpp). libstrophe is not thread-safe, so every call into it happens on one
// thread of the module's own, shared by all transports of the process; calls from the
// GUI thread are queued to it, and what it learns comes back to the GUI thread as
// signals. Without the module a stream closes at once as unreachable. What the server
// sends waits for the GUI thread only up to a bound (XmppStreams::maxWaitingStanzas):
// past it the stream stops reading, so a flood neither fills memory nor the GUI thread's
// queue.
//
// TLS is required and verified for every server but a loopback one, which may go without
// it; the password never goes out as PLAIN on a stream without TLS. A refused password
// and a refused connection look alike to libstrophe (a disconnect before the stream is
// up, with no error): only an actual SASL failure, which libstrophe names in its log,
// counts as a refused password.
//
// Every attempt has sessionDeadline on the kit clock to bring a session up (bound, or taken
// up), from its start, the connection included: past it the attempt is given up and closes
// as unreachable. The caller's next attempt asks again to take up the lost session the
// server may still hold, unless this one's request reached a server that left it
// unanswered: then it starts a new session (XmppStreams::abandon). One that asks to take
// up a lost session and meets a refusal or a wrong answer starts a new session at once.
// A stanza too large to read (XmppStreams::maxStanzaBytes) comes as stanzaTooLarge.
class StropheTransport : public XmppTransport {
    Q_OBJECT
public:
    static constexpr double sessionDeadline = 30;

    explicit StropheTransport(QObject* parent = nullptr);
    // Closes an open session with a closing stream; the last transport stops the thread.
    ~StropheTransport() override;

    void open(const XmppAccount& account) override;
    void reopen(const XmppAccount& account) override;
    void send(const QString& stanza) override;
    void close() override;
    void drop() override;
    void holdReading(bool held) override;

    // The most stanzas that waited for the GUI thread at once, over the transport's life.
    int mostStanzasWaiting() const { return m_link->mostWaiting; }

    // At most this many stanzas are handled in one turn of the GUI thread's event loop;
    // the rest wait for the next, so a flood leaves timers and painting their turns.
    static constexpr int stanzasPerTurn = 32;

    // The way back from the libstrophe thread, cut when the transport goes. What it tells
    // waits here in order; one event at a time takes it to the GUI thread.
    struct Link {
        struct Told {
            quint64 session = 0;
            QString stanza;                          // a stanza, unless fn is set
            bool tooLarge = false;                   // the stanza is the opening of one passed over
            std::function<void(XmppTransport*)> fn;  // anything else
        };
        std::mutex lock;
        StropheTransport* target = nullptr;
        std::deque<Told> told;        // under lock
        bool takePosted = false;      // under lock: an event to take it is on its way
        std::atomic<int> waiting{0};  // stanzas told to the GUI thread, not taken yet
        std::atomic<int> mostWaiting{0};
        void post(quint64 session, std::function<void(XmppTransport*)> fn);
        void postStanza(quint64 session, const QString& xml, bool tooLarge = false);

    private:
        void tell(Told told);
    };

private:
    // On the GUI thread: what the link told, up to stanzasPerTurn stanzas.
    void takeTold();
    void openStream(const XmppAccount& account, quint64 follows);
    void missedDeadline();
    // The lost session is not taken up: a new one starts.
    void startOver();
    // No session will take up the lost one: the module lets go of what it kept for it.
    void forgetLost();

    struct Worker;
    std::shared_ptr<Link> m_link;
    std::shared_ptr<Worker> m_worker;
    quint64 m_session = 0;   // 0: none open
    bool m_up = false;       // the open session came up
    XmppAccount m_account;   // the open session's
    quint64 m_deadline = 0;  // the kit clock's entry for the open session's deadline
    quint64 m_lost = 0;      // the last session whose link was lost or dropped
};

}  // namespace kit
