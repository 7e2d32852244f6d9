#pragma once

#include "kit/core/SerialQueue.h"
#include "kit/messaging/MessageStore.h"

#include <QList>
#include <QMutex>
#include <deque>
#include <functional>
#include <memory>

class QObject;

namespace kit {

// Received messages on their way into the store, written off the GUI thread: a server's
// flood must not cost the GUI thread a transaction per message. The writer takes what
// has come in batches (what comes while one batch is written goes into the next) and
// reports each message back on the GUI thread, in the order they came. What was written
// while the GUI thread was busy is handed over in one go: one event at most waits for
// the GUI thread, so a flood never fills a turn of its event loop with reports and its
// timers and painting keep their turns. A store that another process holds is tried
// again later on the kit clock; the messages wait in memory meanwhile. Use it from the
// GUI thread.
class ReceivedWriter {
public:
    // At most this many messages go into one transaction, so that a write of the GUI
    // thread's (a send) never waits long for the store while a batch is written.
    static constexpr int maxBatch = 200;
    // Waits between tries of a locked store: 1, 2, 4 … seconds, never more than this.
    static constexpr double maxRetryInterval = 30;

    using Reported = std::function<void(MessageStore::Received outcome)>;

    // handedOver() runs on the GUI thread after each run of reports handed over together
    // (before a whenWritten() function, and at the end of the hand-over).
    explicit ReceivedWriter(std::function<void()> handedOver = {});
    // Writes what is waiting, unless the store is locked (logged).
    ~ReceivedWriter();
    ReceivedWriter(const ReceivedWriter&) = delete;
    ReceivedWriter& operator=(const ReceivedWriter&) = delete;

    // Queues `message` for `store`; reported(outcome) runs on the GUI thread once it is
    // written, or could not be (never Locked: that one waits and is tried again).
    void add(const std::shared_ptr<MessageStore>& store, const MessagePtr& message, Reported reported);
    // Runs fn on the GUI thread once every message added before is reported: at once
    // when none is waiting.
    void whenWritten(std::function<void()> fn);
    // Blocks until every message added is written and reported, unless the store is
    // locked (tests, shutdown).
    void flush();
    // Messages added and not reported yet.
    int waiting() const { return m_waiting; }

private:
    struct Entry {
        std::shared_ptr<MessageStore> store;
        MessagePtr message;
        Reported reported;
        std::function<void()> barrier;  // set on a mark that whenWritten() queues
    };
    // What waits for the GUI thread: a report, or a whenWritten() function.
    struct Written {
        Reported reported;
        MessageStore::Received outcome = MessageStore::Received::Failed;
        std::function<void()> barrier;
    };

    void startDrain();
    // On the worker: writes batches until none is left or the store is locked.
    void drain();
    void post(std::function<void()> fn);
    // On the worker, with m_lock held: hands `written` to the GUI thread.
    void handOver(Written written);
    // On the GUI thread: runs everything handed over so far.
    void deliver();
    void onLocked();

    // Shared with the worker.
    QMutex m_lock;
    std::deque<Entry> m_inbox;  // a flood's backlog grows it without moving what is in it
    std::deque<Written> m_outbox;
    bool m_draining = false;        // a drain is queued or running
    bool m_retryPending = false;    // a locked store waits for its next try
    bool m_deliveryPosted = false;  // a deliver() waits for the GUI thread
    // The GUI thread's own.
    std::function<void()> m_handedOver;
    int m_waiting = 0;
    double m_retryInterval = 1;
    QObject* m_receiver;  // reports are posted to it; gone with the writer
    // Last, so that it goes first: its end waits for the drain that runs.
    std::unique_ptr<SerialQueue> m_queue;
};

}  // namespace kit
