// A server floods the client with small messages: 100,000 of them, posted to the GUI
// thread as fast as the transport's thread can, as libstrophe's thread does. Measured:
// how long until every one is stored and told, the longest the GUI thread was busy with
// one event meanwhile (the app stays responsive when that stays short), and the peak
// memory of the process. Beside it, what one received message costs the store written
// alone against written in the writer's batches.
#include "MessageStoreFixture.h"

#include "kit/core/CredentialStoreMemory.h"
#include "kit/messaging/ReceivedWriter.h"
#include "kit/messaging/XmppChatManager.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <ctime>

namespace {

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Times every event the GUI thread handles: in real time, and in the thread's own CPU
// time, which a busy machine's other work does not lengthen.
class TimedApplication : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;
    qint64 longestNs = 0;
    qint64 longestCpuNs = 0;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (QThread::currentThread() != thread())
            return QCoreApplication::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const qint64 cpu = threadCpuNs();
        const bool done = QCoreApplication::notify(receiver, event);
        longestCpuNs = std::max(longestCpuNs, threadCpuNs() - cpu);
        longestNs = std::max(longestNs, timer.nsecsElapsed());
        return done;
    }
};

// The server's side: accepts at once and hands over what the test gives it.
class FloodTransport : public kit::XmppTransport {
public:
    void open(const kit::XmppAccount&) override {}
    void send(const QString& stanza) override
    {
        if (stanza.contains(QStringLiteral("<ping ")))
            pings << stanza.section(QStringLiteral("id=\""), 1).section(QLatin1Char('"'), 0, 0);
    }
    void close() override {}
    void accept() { emit connected(); }
    void deliver(const QString& xml) { emit stanzaReceived(xml); }
    QStringList pings;
};

class Counter : public kit::ChatManagerDelegate {
public:
    int received = 0;
    void didReceiveMessage(const kit::MessagePtr&) override { ++received; }
};

QString stanza(int i)
{
    return QStringLiteral(
               "<message xmlns=\"jabber:client\" type=\"chat\" from=\"kt_%1@localhost/kthotspot\" "
               "to=\"alice@localhost/kthotspot\" id=\"flood-%2\"><body>message %2</body></message>")
        .arg(100000 + i % 50)
        .arg(i);
}

double peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_FloodOf100000Received(benchmark::State& state)
{
    auto* app = static_cast<TimedApplication*>(QCoreApplication::instance());
    const int count = int(state.range(0));
    kit::CredentialStoreMemory credentials;
    kit::CredentialStore::setCurrent(&credentials);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto t = std::make_unique<FloodTransport>();
        FloodTransport* transport = t.get();
        kit::XmppChatManager chat({"127.0.0.1", 5222, "localhost", "kthotspot", {}}, std::move(t), dir.path(),
                                  kit::SqliteMessageStore::open(dir.filePath("messages.sqlite")));
        Counter counter;
        chat.addDelegate(&counter);
        chat.asyncLogin("alice", "pw", nullptr);
        transport->accept();
        transport->deliver(QStringLiteral("<iq xmlns=\"jabber:client\" type=\"result\" from=\"localhost\" "
                                          "id=\"%1\"/>")
                               .arg(transport->pings.value(0)));
        QCoreApplication::processEvents();
        app->longestNs = app->longestCpuNs = 0;
        state.ResumeTiming();

        // The transport's thread posts each stanza to the GUI thread as it is read.
        std::unique_ptr<QThread> server(QThread::create([transport, count] {
            for (int i = 0; i < count; ++i)
                QMetaObject::invokeMethod(
                    transport, [transport, xml = stanza(i)] { transport->deliver(xml); },
                    Qt::QueuedConnection);
        }));
        server->start();
        while (counter.received < count)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        server->wait();

        state.PauseTiming();
        state.counters["longest_gui_event_ms"] = double(app->longestNs) / 1e6;
        state.counters["longest_gui_event_cpu_ms"] = double(app->longestCpuNs) / 1e6;
        int stored = 0;
        for (int c = 0; c < 50; ++c)
            stored += chat.store()->unreadCount(QStringLiteral("kt_%1").arg(100000 + c));
        state.counters["stored"] = stored;
        state.ResumeTiming();
    }
    state.counters["peak_memory_mb"] = peakMemoryMb();
    kit::CredentialStore::setCurrent(nullptr);
}
BENCHMARK(BM_FloodOf100000Received)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One received message's cost to the store: alone in its transaction, or in a batch as
// the writer writes them.
void BM_ReceivedMessageStored(benchmark::State& state)
{
    const int batch = int(state.range(0));
    QTemporaryDir dir;
    const auto store = kit::SqliteMessageStore::open(dir.filePath("messages.sqlite"));
    int i = 0;
    for (auto _ : state) {
        QList<kit::MessagePtr> messages;
        for (int n = 0; n < batch; ++n, ++i) {
            const auto m = kit::Message::text(QStringLiteral("kt_%1").arg(100000 + i % 50),
                                              QStringLiteral("message %1").arg(i));
            m->setTimestamp(1'700'000'000'000 + i);
            messages << m;
        }
        benchmark::DoNotOptimize(store->insertReceivedMessages(messages));
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_ReceivedMessageStored)
    ->Arg(1)
    ->Arg(kit::ReceivedWriter::maxBatch)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    TimedApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
