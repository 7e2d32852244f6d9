/*
 * Runs jobs one after another on a single pooled thread and posts each completion to m_receiver,
 * whose thread then runs it. Work passed without a completion goes straight to the pool and posts
 * nothing back.
 */
#include "kit/core/SerialQueue.h"

#include <QCoreApplication>
#include <QRunnable>
#include <QThreadPool>

namespace kit {

SerialQueue::SerialQueue(const QString& name) : m_pool(new QThreadPool), m_receiver(new QObject)
{
    m_pool->setMaxThreadCount(1);
    // A negative timeout keeps the idle worker thread from expiring between jobs.
    m_pool->setExpiryTimeout(-1);
    if (!name.isEmpty())
        m_pool->setObjectName(name);
}

SerialQueue::~SerialQueue()
{
    // Must come first: a job still running posts its completion to m_receiver.
    m_pool->waitForDone();
    delete m_pool;
    delete m_receiver;  // drops the completions not yet delivered
}

void SerialQueue::run(std::function<void()> work)
{
    m_pool->start(std::move(work));
}

void SerialQueue::submit(std::function<void()> work, QObject* context, std::function<void()> done)
{
    // The guard is made here, on the GUI thread, and only read back there.
    QPointer<QObject> guard(context);
    // A null guard alone cannot tell a destroyed context from one never given; without a context
    // the completion always runs.
    const bool bound = context != nullptr;
    QObject* target = m_receiver;
    m_pool->start([work = std::move(work), done = std::move(done), guard, bound, target]() mutable {
        work();
        QMetaObject::invokeMethod(
            target,
            [done = std::move(done), guard, bound]() mutable {
                if (bound && !guard)
                    return;
                if (done)
                    done();
            },
            Qt::QueuedConnection);
    });
}

void SerialQueue::flush()
{
    // Jobs that these completions submit in turn are not waited for.
    m_pool->waitForDone();
    QCoreApplication::sendPostedEvents(m_receiver, QEvent::MetaCall);
}

}  // namespace kit
