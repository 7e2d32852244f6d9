/*
 * Moves received messages from the GUI thread to a serial worker queue and brings the outcomes
 * back. add() fills the inbox, drain() writes it in batches on the worker and fills the outbox,
 * and deliver() empties that on the GUI thread. One mutex guards both boxes and the three flags,
 * which keep a single drain and a single delivery event under way. whenWritten() functions travel
 * through the same boxes as marks, which keeps them behind the messages added before them. A
 * locked store stops the drain until a timer set by onLocked() starts it again.
 */
#include "kit/messaging/ReceivedWriter.h"

#include "kit/core/Clock.h"
#include "kit/core/Log.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutexLocker>
#include <QObject>

namespace kit {

using Received = MessageStore::Received;

ReceivedWriter::ReceivedWriter(std::function<void()> handedOver)
    : m_handedOver(std::move(handedOver)),
      m_receiver(new QObject),
      m_queue(std::make_unique<SerialQueue>(QStringLiteral("received messages")))
{
}

ReceivedWriter::~ReceivedWriter()
{
    // What came is written before the writer goes: this waits for the drain that runs.
    m_queue.reset();
    // The worker has ended, so the inbox is read without the lock. Marks carry no message and are
    // not counted.
    qsizetype left = 0;
    for (const Entry& e : std::as_const(m_inbox))
        left += e.message ? 1 : 0;
    if (left > 0)
        KT_WARN(QStringLiteral("messaging: %1 received messages were not stored: the store is locked by "
                               "another process")
                    .arg(left));
    delete m_receiver;  // drops the reports not delivered yet
}

void ReceivedWriter::add(const std::shared_ptr<MessageStore>& store, const MessagePtr& message,
                         Reported reported)
{
    // Counted without the lock, since only the GUI thread touches m_waiting; deliver() takes it
    // down again.
    ++m_waiting;
    {
        QMutexLocker lock(&m_lock);
        m_inbox.push_back({store, message, std::move(reported), nullptr});
    }
    startDrain();
}

void ReceivedWriter::whenWritten(std::function<void()> fn)
{
    {
        QMutexLocker lock(&m_lock);
        // What waits for a locked store is not waited for: it is reported once written.
        if (m_waiting > 0 && !m_retryPending) {
            m_inbox.push_back({nullptr, nullptr, nullptr, std::move(fn)});
            // Clearing fn tells the code below that it was queued. It is called after the lock is
            // released, so it may itself call add() or whenWritten().
            fn = nullptr;
        }
    }
    if (fn)
        fn();
    else
        startDrain();
}

void ReceivedWriter::flush()
{
    // First the worker finishes, then the calls it posted run here, onLocked() among them, without
    // waiting for the event loop.
    m_queue->flush();
    QCoreApplication::sendPostedEvents(m_receiver, QEvent::MetaCall);
    deliver();
}

void ReceivedWriter::startDrain()
{
    {
        QMutexLocker lock(&m_lock);
        // During a retry wait messages just gather in the inbox; the timer clears the flag and
        // calls this again.
        if (m_draining || m_retryPending || m_inbox.empty())
            return;
        m_draining = true;
    }
    m_queue->run([this] { drain(); });
}

// Reaches the GUI thread in the order posted; once the writer is gone (its queue waits
// for the drain first) it is dropped with the receiver.
void ReceivedWriter::post(std::function<void()> fn)
{
    QMetaObject::invokeMethod(m_receiver, std::move(fn), Qt::QueuedConnection);
}

void ReceivedWriter::handOver(Written written)
{
    m_outbox.push_back(std::move(written));
    // If a delivery event is already posted, it will take this entry too.
    if (std::exchange(m_deliveryPosted, true))
        return;
    post([this] { deliver(); });
}

void ReceivedWriter::deliver()
{
    std::deque<Written> written;
    {
        QMutexLocker lock(&m_lock);
        // Emptying the outbox and clearing the flag under one lock means that an entry handed over
        // later posts a new event and is not stranded. The callbacks then run without the lock.
        written.swap(m_outbox);
        m_deliveryPosted = false;
    }
    bool reported = false;
    // Runs only if something was reported since its last run. For reports A and B, a mark, then
    // report C, the order is A, B, handedOver, mark, C, handedOver.
    const auto handedOver = [&] {
        if (std::exchange(reported, false) && m_handedOver)
            m_handedOver();
    };
    for (Written& w : written) {
        if (w.barrier) {
            handedOver();
            w.barrier();
            continue;
        }
        // Taken down before the callback, so waiting() no longer counts this message there. Any
        // report also sets the retry wait back to one second.
        --m_waiting;
        m_retryInterval = 1;
        reported = true;
        if (w.reported)
            w.reported(w.outcome);
    }
    handedOver();
}

void ReceivedWriter::drain()
{
    for (;;) {
        QList<Entry> batch;
        {
            QMutexLocker lock(&m_lock);
            // The flag falls under the same lock as the check for an empty inbox, so a message
            // added just afterwards starts a new drain.
            if (m_inbox.empty()) {
                m_draining = false;
                return;
            }
            if (m_inbox.front().barrier) {
                handOver({nullptr, Received::Failed, std::move(m_inbox.front().barrier)});
                m_inbox.pop_front();
                continue;
            }
            // One store's messages at a time: the user's store changes at a log-in.
            const auto store = m_inbox.front().store;
            // 450 waiting messages for one store make batches of 200, 200 and 50. The front is no
            // mark here, so the batch holds at least one entry.
            while (!m_inbox.empty() && batch.size() < maxBatch && !m_inbox.front().barrier &&
                   m_inbox.front().store == store) {
                batch << std::move(m_inbox.front());
                m_inbox.pop_front();
            }
        }
        QList<MessagePtr> messages;
        for (const Entry& e : std::as_const(batch))
            messages << e.message;
        const QList<Received> outcomes = batch.first().store->insertReceivedMessages(messages);

        QMutexLocker lock(&m_lock);
        QList<Entry> locked;
        for (qsizetype i = 0; i < batch.size(); ++i) {
            // Outcomes match messages by position; a missing one counts as Failed, so its message
            // is still reported.
            const Received outcome = outcomes.value(i, Received::Failed);
            if (outcome == Received::Locked)
                locked << batch[i];
            else
                handOver({batch[i].reported, outcome, nullptr});
        }
        if (locked.isEmpty())
            continue;

        // The locked messages go back ahead of what came in during the write, so the next try
        // keeps their order.
        std::deque<Entry> left(std::make_move_iterator(locked.begin()),
                               std::make_move_iterator(locked.end()));
        // Marks behind them wait no longer: those messages are reported once written.
        for (Entry& e : m_inbox) {
            if (e.barrier)
                handOver({nullptr, Received::Failed, std::move(e.barrier)});
            else
                left.push_back(std::move(e));
        }
        m_inbox = std::move(left);
        m_draining = false;
        m_retryPending = true;
        post([this] { onLocked(); });
        return;
    }
}

void ReceivedWriter::onLocked()
{
    // Successive waits are 1, 2, 4, 8, 16 and then 30 seconds, as doubling 16 passes the limit.
    const double wait = m_retryInterval;
    m_retryInterval = std::min(m_retryInterval * 2, maxRetryInterval);
    after(m_receiver, wait, [this] {
        {
            QMutexLocker lock(&m_lock);
            m_retryPending = false;
        }
        startDrain();
    });
}

}  // namespace kit
