#include "kit/messaging/StropheTransport.h"

#include "kit/core/Log.h"
#include "kit/core/OnDemand.h"
#include "kit/messaging/XmppStreams.h"

#include <QMetaObject>
#include <atomic>
#include <memory>
#include <mutex>

namespace kit {

void StropheTransport::Link::post(quint64 session, std::function<void(XmppTransport*)> fn)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!target)
        return;
    // Runs on the GUI thread, unless the session was closed or replaced meanwhile; dropped
    // with the transport.
    StropheTransport* t = target;
    QMetaObject::invokeMethod(
        t,
        [t, session, fn = std::move(fn)] {
            if (session == t->m_session)
                fn(t);
        },
        Qt::QueuedConnection);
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

// Taken off the queue, the stanza stops counting against the stream's bound, whether it
// is handled or dropped with its session.
void StropheTransport::Link::postStanza(quint64 session, const QString& xml)
{
    const int now = ++waiting;
    for (int most = mostWaiting; now > most && !mostWaiting.compare_exchange_weak(most, now);) {
    }
    std::lock_guard<std::mutex> guard(lock);
    if (!target)
        return;
    StropheTransport* t = target;
    QMetaObject::invokeMethod(
        t,
        [t, session, xml] {
            --t->m_link->waiting;
            if (XmppStreams* streams = t->m_worker->loadedStreams())
                streams->taken(session);
            if (session == t->m_session)
                emit t->stanzaReceived(xml);
        },
        Qt::QueuedConnection);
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
    m_session = ++lastSession;
    XmppStreams* streams = m_worker->load();
    if (!streams) {
        m_link->post(m_session, [](XmppTransport* t) { emit t->closed(XmppCloseReason::Unreachable); });
        return;
    }
    streams->open(m_session, account, [link = m_link, session = m_session](const XmppStreamEvent& event) {
        switch (event.kind) {
            case XmppStreamEvent::Connected:
                link->post(session, [](XmppTransport* t) { emit t->connected(); });
                break;
            case XmppStreamEvent::Stanza:
                link->postStanza(session, event.stanza);
                break;
            case XmppStreamEvent::Closed:
                link->post(session, [reason = event.reason](XmppTransport* t) { emit t->closed(reason); });
                break;
        }
    });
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
    m_session = 0;
}

}  // namespace kit
