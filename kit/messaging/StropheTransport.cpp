#include "kit/messaging/StropheTransport.h"

#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/core/OnDemand.h"
#include "kit/messaging/XmppStreams.h"

#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include <memory>
#include <mutex>

namespace kit {

void StropheTransport::Link::post(quint64 session, std::function<void(XmppTransport*)> fn)
{
    tell({session, {}, false, std::move(fn)});
}

void StropheTransport::Link::tell(Told told)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!target)
        return;
    this->told.push_back(std::move(told));
    if (std::exchange(takePosted, true))
        return;
    // Dropped with the transport.
    StropheTransport* t = target;
    QMetaObject::invokeMethod(
        t, [t] { t->takeTold(); }, Qt::QueuedConnection);
}

// The module's thread that calls libstrophe, shared by every transport of the process.
// The module is loaded with the first stream opened; the last transport stops the thread.
struct StropheTransport::Worker {
    std::mutex lock;
    std::unique_ptr<XmppStreams> streams;
    bool loaded = false;

    static std::shared_ptr<Worker> shared()
    {
        static std::mutex made;
        static std::weak_ptr<Worker> current;
        std::lock_guard<std::mutex> guard(made);
        std::shared_ptr<Worker> worker = current.lock();
        if (!worker) {
            worker = std::make_shared<Worker>();
            current = worker;
        }
        return worker;
    }

    // The streams, loading the module the first time; null when it cannot be loaded.
    XmppStreams* load()
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!loaded) {
            loaded = true;
            if (const auto create =
                    reinterpret_cast<XmppStreamsCreate>(OnDemand::resolve(kXmppModule, kXmppEntry)))
                streams.reset(create([](const QString& line) { Log::write("libstrophe", 0, line); }));
        }
        return streams.get();
    }
    XmppStreams* loadedStreams()
    {
        std::lock_guard<std::mutex> guard(lock);
        return streams.get();
    }
};

void StropheTransport::Link::postStanza(quint64 session, const QString& xml, bool tooLarge)
{
    const int now = ++waiting;
    for (int most = mostWaiting; now > most && !mostWaiting.compare_exchange_weak(most, now);) {
    }
    tell({session, xml, tooLarge, nullptr});
}

// Runs on the GUI thread, in the order told, unless the session was closed or replaced
// meanwhile.
void StropheTransport::takeTold()
{
    const QPointer<StropheTransport> self(this);
    for (int stanzas = 0; stanzas < stanzasPerTurn;) {
        Link::Told next;
        {
            std::lock_guard<std::mutex> guard(m_link->lock);
            if (m_link->told.empty()) {
                m_link->takePosted = false;
                return;
            }
            next = std::move(m_link->told.front());
            m_link->told.pop_front();
        }
        if (!next.fn) {
            // Taken, the stanza stops counting against the stream's bound, whether it is
            // handled or dropped with its session.
            ++stanzas;
            --m_link->waiting;
            if (XmppStreams* streams = m_worker->loadedStreams())
                streams->taken(next.session);
        }
        if (next.session != m_session)
            continue;
        if (next.fn)
            next.fn(this);
        else if (next.tooLarge)
            emit stanzaTooLarge(next.stanza);
        else
            emit stanzaReceived(next.stanza);
        if (!self)
            return;
    }
    // The rest comes after what else waits for the GUI thread.
    QMetaObject::invokeMethod(
        this, [this] { takeTold(); }, Qt::QueuedConnection);
}

namespace {
std::atomic<quint64> lastSession{0};
}  // namespace

StropheTransport::StropheTransport(QObject* parent)
    : XmppTransport(parent), m_link(std::make_shared<Link>()), m_worker(Worker::shared())
{
    m_link->target = this;
}

StropheTransport::~StropheTransport()
{
    {
        std::lock_guard<std::mutex> guard(m_link->lock);
        m_link->target = nullptr;
    }
    close();
}

void StropheTransport::open(const XmppAccount& account)
{
    close();
    openStream(account, 0);
}

void StropheTransport::reopen(const XmppAccount& account)
{
    // A closing stream would end the session to take up.
    drop();
    openStream(account, m_lost);
}

void StropheTransport::openStream(const XmppAccount& account, quint64 follows)
{
    m_session = ++lastSession;
    XmppStreams* streams = m_worker->load();
    if (!streams) {
        m_link->post(m_session, [](XmppTransport* t) { emit t->closed(XmppCloseReason::Unreachable); });
        return;
    }
    m_up = false;
    m_account = account;
    cancelAfter(m_deadline);
    m_deadline = after(this, sessionDeadline, [this, session = m_session] {
        m_deadline = 0;
        if (session == m_session && !m_up)
            missedDeadline();
    });
    streams->open(
        m_session, account, follows, [link = m_link, session = m_session](const XmppStreamEvent& event) {
            switch (event.kind) {
                case XmppStreamEvent::Connected:
                    link->post(session, [resumed = event.resumed](XmppTransport* t) {
                        auto* self = static_cast<StropheTransport*>(t);
                        self->m_up = true;
                        cancelAfter(std::exchange(self->m_deadline, 0));
                        if (resumed)
                            emit t->resumed();
                        else
                            emit t->connected();
                    });
                    break;
                case XmppStreamEvent::Stanza:
                case XmppStreamEvent::StanzaTooLarge:
                    link->postStanza(session, event.stanza, event.kind == XmppStreamEvent::StanzaTooLarge);
                    break;
                case XmppStreamEvent::Refused:
                    link->post(session,
                               [](XmppTransport* t) { static_cast<StropheTransport*>(t)->startOver(); });
                    break;
                case XmppStreamEvent::Closed:
                    link->post(session, [session, reason = event.reason](XmppTransport* t) {
                        auto* self = static_cast<StropheTransport*>(t);
                        cancelAfter(std::exchange(self->m_deadline, 0));
                        // A session that was up leaves what the next may take up.
                        if (reason == XmppCloseReason::Lost)
                            self->m_lost = session;
                        emit t->closed(reason);
                    });
                    break;
            }
        });
}

void StropheTransport::missedDeadline()
{
    KT_LOG(QStringLiteral("messaging: no session %1 s into the attempt; the attempt is given up")
               .arg(sessionDeadline));
    // The module cuts the link, and keeps the lost session for the next attempt to ask for
    // again, unless this attempt's request to take it up went unanswered.
    if (XmppStreams* streams = m_worker->loadedStreams())
        streams->abandon(m_session);
    cancelAfter(std::exchange(m_deadline, 0));
    m_session = 0;
    m_up = false;
    emit closed(XmppCloseReason::Unreachable);
}

// What went out on the lost link unconfirmed goes out again on the new session, which the
// caller learns of as of any new one (connected).
void StropheTransport::startOver()
{
    const XmppAccount account = m_account;
    close();
    openStream(account, 0);
}

void StropheTransport::send(const QString& stanza)
{
    if (XmppStreams* streams = m_session ? m_worker->loadedStreams() : nullptr)
        streams->send(m_session, stanza.toUtf8());
}

void StropheTransport::holdReading(bool held)
{
    if (XmppStreams* streams = m_session ? m_worker->loadedStreams() : nullptr)
        streams->hold(m_session, held);
}

void StropheTransport::close()
{
    if (XmppStreams* streams = m_session ? m_worker->loadedStreams() : nullptr)
        streams->close(m_session);
    cancelAfter(std::exchange(m_deadline, 0));
    m_session = 0;
    m_up = false;
    forgetLost();
}

void StropheTransport::drop()
{
    if (XmppStreams* streams = m_session ? m_worker->loadedStreams() : nullptr)
        streams->drop(m_session);
    // A session that never came up leaves nothing new; what it was to take up stays.
    if (m_session && m_up)
        m_lost = m_session;
    cancelAfter(std::exchange(m_deadline, 0));
    m_session = 0;
    m_up = false;
}

void StropheTransport::forgetLost()
{
    if (XmppStreams* streams = m_lost ? m_worker->loadedStreams() : nullptr)
        streams->close(m_lost);
    m_lost = 0;
}

}  // namespace kit
