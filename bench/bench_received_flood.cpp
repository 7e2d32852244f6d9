// A server floods the client with small messages: 100,000 of them from the hostile
// server stand-in, on a thread of its own, as fast as the client reads them, through
// the real libstrophe transport. Measured: how long until every one is stored and told,
// the longest the GUI thread was busy with one event meanwhile (the app stays responsive
// when that stays short), the most stanzas that waited for the GUI thread at once (the
// transport stops reading past its bound), and the process's memory before the flood
// and at its peak. Then the same flood while the GUI thread reads the store every 20 ms
// as the open conversation and the chat list do (how long a read waited), with a 1 ms
// timer beside it (the longest it went without firing). Beside them, what one received
// message costs the store written alone against written in the writer's batches. Then
// the same flood as an offline batch. Throughout the first two floods the store's journal
// is watched: its peak stays bounded against the file it journals.
#include "MessageStoreFixture.h"

#include "kit/core/Clock.h"
#include "kit/core/CredentialStoreMemory.h"
#include "kit/messaging/ReceivedWriter.h"
#include "kit/messaging/StropheTransport.h"
#include "kit/messaging/XmppChatManager.h"
#include "kit/messaging/XmppStreams.h"
#include "support/HostileXmppServer.h"
#include "support/OnOwnThread.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <ctime>
#include <optional>
#include <thread>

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

class Counter : public kit::ChatManagerDelegate {
public:
    int received = 0;
    void didReceiveMessage(const kit::MessagePtr&) override { ++received; }
};

QByteArray stanza(int i, const QByteArray& to)
{
    return "<message type='chat' from='kt_" + QByteArray::number(100000 + i % 50) +
           "@localhost/kthotspot' to='" + to + "' id='flood-" + QByteArray::number(i) + "'><body>message " +
           QByteArray::number(i) + "</body></message>";
}

double peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double memoryNowMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// The store's journal file, sampled on a thread of its own while it lives: its largest size.
class JournalWatch {
public:
    explicit JournalWatch(const QString& store)
        : m_journal(store + QStringLiteral("-wal")), m_thread([this] { watch(); })
    {
    }
    ~JournalWatch() { stop(); }
    // Stops watching; the peak in bytes.
    qint64 stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_peak;
    }

private:
    void watch()
    {
        while (!m_stop) {
            m_peak = std::max(m_peak, QFileInfo(m_journal).size());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    const QString m_journal;
    std::atomic<bool> m_stop{false};
    qint64 m_peak = 0;
    std::thread m_thread;
};

// The journal's peak over what it may reach: twice the file it journals, and never less
// than 64 MB for a small file.
double journalPeakRatio(qint64 peak, const QString& store)
{
    const double allowed = std::max(64.0 * 1024 * 1024, 2.0 * double(QFileInfo(store).size()));
    return double(peak) / allowed;
}

// What the GUI thread meets meanwhile: reads of the store every 20 ms (a message by its
// id, and the conversations, as the open conversation and the chat list read them),
// and a 1 ms timer.
class GuiThreadWatch {
public:
    GuiThreadWatch(std::shared_ptr<kit::MessageStore> store)
        : m_store(std::move(store)),
          m_reader(kit::Timer::scheduled(0.020, true, [this] { read(); })),
          m_ticker(kit::Timer::scheduled(0.001, true, [this] { tick(); }))
    {
        m_sinceTick.start();
    }
    ~GuiThreadWatch()
    {
        m_reader->invalidate();
        m_ticker->invalidate();
    }
    double longestReadMs = 0;
    double longestGapMs = 0;
    int reads = 0;

private:
    void read()
    {
        for (const auto& one : std::initializer_list<std::function<void()>>{
                 [this] {
                     benchmark::DoNotOptimize(m_store->message(QStringLiteral("flood-%1").arg(reads)));
                 },
                 [this] { benchmark::DoNotOptimize(m_store->conversations().size()); }}) {
            QElapsedTimer timer;
            timer.start();
            one();
            longestReadMs = std::max(longestReadMs, double(timer.nsecsElapsed()) / 1e6);
        }
        ++reads;
    }
    void tick()
    {
        longestGapMs = std::max(longestGapMs, double(m_sinceTick.nsecsElapsed()) / 1e6);
        m_sinceTick.start();
    }

    std::shared_ptr<kit::MessageStore> m_store;
    std::shared_ptr<kit::Timer> m_reader;
    std::shared_ptr<kit::Timer> m_ticker;
    QElapsedTimer m_sinceTick;
};

void flood(benchmark::State& state, bool watchGuiThread)
{
    auto* app = static_cast<TimedApplication*>(QCoreApplication::instance());
    const int count = int(state.range(0));
    kit::CredentialStoreMemory credentials;
    kit::CredentialStore::setCurrent(&credentials);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        kt::test::OnOwnThread<kt::test::HostileXmppServer> server;
        quint16 port = 0;
        server.run([&](kt::test::HostileXmppServer& s) {
            if (s.listen())
                port = s.port();
        });
        auto link = std::make_unique<kit::StropheTransport>();
        const kit::StropheTransport* transport = link.get();
        const QString storePath = dir.filePath("messages.sqlite");
        kit::XmppChatManager chat({"127.0.0.1", port, "localhost", "kthotspot", {}}, std::move(link),
                                  dir.path(), kit::SqliteMessageStore::open(storePath));
        Counter counter;
        chat.addDelegate(&counter);
        bool answered = false;
        chat.asyncLogin("alice", "secret",
                        [&](const QJsonObject&, const kit::OptionalError&) { answered = true; });
        while (!answered || !chat.isConnected())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QByteArray to;
        server.run([&](kt::test::HostileXmppServer& s) { to = s.boundJid().toUtf8(); });
        QCoreApplication::processEvents();
        app->longestNs = app->longestCpuNs = 0;
        const double before = memoryNowMb();
        state.ResumeTiming();

        JournalWatch journal(storePath);
        std::optional<GuiThreadWatch> watch;
        if (watchGuiThread)
            watch.emplace(chat.store());
        server.run(
            [&](kt::test::HostileXmppServer& s) { s.flood(count, [to](int i) { return stanza(i, to); }); });
        while (counter.received < count)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

        state.PauseTiming();
        const qint64 journalPeak = journal.stop();
        state.counters["journal_peak_mb"] = double(journalPeak) / (1024 * 1024);
        state.counters["journal_peak_ratio"] = journalPeakRatio(journalPeak, storePath);
        state.counters["journal_peak_ratio_budget"] = 1;
        state.counters["longest_gui_event_ms"] = double(app->longestNs) / 1e6;
        state.counters["longest_gui_event_cpu_ms"] = double(app->longestCpuNs) / 1e6;
        state.counters["longest_gui_event_cpu_ms_budget"] = 50;
        state.counters["most_stanzas_waiting"] = transport->mostStanzasWaiting();
        state.counters["most_stanzas_waiting_budget"] = kit::XmppStreams::maxWaitingStanzas;
        state.counters["memory_before_mb"] = before;
        state.counters["peak_memory_mb"] = peakMemoryMb();
        if (watch) {
            // A read never waits for the writer's batch; the screen keeps its frames.
            state.counters["gui_read_wait_max_ms"] = watch->longestReadMs;
            state.counters["gui_read_wait_max_ms_budget"] = 50;
            state.counters["timer_gap_max_ms"] = watch->longestGapMs;
            state.counters["timer_gap_max_ms_budget"] = 33;
            state.counters["gui_reads"] = watch->reads;
            watch.reset();
        }
        int stored = 0;
        for (int c = 0; c < 50; ++c)
            stored += chat.store()->unreadCount(QStringLiteral("kt_%1").arg(100000 + c));
        state.counters["stored"] = stored;
        state.ResumeTiming();
    }
    kit::CredentialStore::setCurrent(nullptr);
}

void BM_FloodOf100000Received(benchmark::State& state)
{
    flood(state, false);
}
BENCHMARK(BM_FloodOf100000Received)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FloodWhileTheGuiThreadReads(benchmark::State& state)
{
    flood(state, true);
}
BENCHMARK(BM_FloodWhileTheGuiThreadReads)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

class OfflineCounter : public kit::ChatManagerDelegate {
public:
    int received = 0;
    int largestPart = 0;
    bool finished = false;
    void didReceiveOfflineMessages(const QList<kit::MessagePtr>& part) override
    {
        received += int(part.size());
        largestPart = std::max(largestPart, int(part.size()));
    }
    void didFinishedReceiveOfflineMessages(const QList<kit::MessagePtr>&) override { finished = true; }
};

// The same flood as the server's offline batch at log-in (each message with the server's
// delay stamp), until the batch is over and every message stored and told. Memory is
// sampled while it comes (the process's peak holds the run before).
void BM_OfflineBatchOf100000(benchmark::State& state)
{
    auto* app = static_cast<TimedApplication*>(QCoreApplication::instance());
    const int count = int(state.range(0));
    kit::CredentialStoreMemory credentials;
    kit::CredentialStore::setCurrent(&credentials);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        kt::test::OnOwnThread<kt::test::HostileXmppServer> server;
        quint16 port = 0;
        server.run([&](kt::test::HostileXmppServer& s) {
            if (s.listen())
                port = s.port();
            // A second apart: the store moves a time a conversation has taken already on by a
            // millisecond, searching, so one stamp for all would measure that search.
            s.setOfflineBatch(count, [](int i) {
                const QByteArray stamp =
                    QDateTime::fromSecsSinceEpoch(1'600'000'000 + i, Qt::UTC).toString(Qt::ISODate).toUtf8();
                return stanza(i, "alice@localhost/kthotspot")
                    .replace("</message>", "<delay xmlns='urn:xmpp:delay' from='localhost' stamp='" + stamp +
                                               "'/></message>");
            });
        });
        auto link = std::make_unique<kit::StropheTransport>();
        const kit::StropheTransport* transport = link.get();
        kit::XmppChatManager chat({"127.0.0.1", port, "localhost", "kthotspot", {}}, std::move(link),
                                  dir.path(), kit::SqliteMessageStore::open(dir.filePath("messages.sqlite")));
        OfflineCounter counter;
        chat.addDelegate(&counter);
        QCoreApplication::processEvents();
        app->longestNs = app->longestCpuNs = 0;
        const double before = memoryNowMb();
        double peak = before;
        state.ResumeTiming();

        bool answered = false;
        chat.asyncLogin("alice", "secret",
                        [&](const QJsonObject&, const kit::OptionalError&) { answered = true; });
        while (!answered || !counter.finished || counter.received < count) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            peak = std::max(peak, memoryNowMb());
        }

        state.PauseTiming();
        state.counters["longest_gui_event_ms"] = double(app->longestNs) / 1e6;
        state.counters["longest_gui_event_cpu_ms"] = double(app->longestCpuNs) / 1e6;
        state.counters["longest_gui_event_cpu_ms_budget"] = 50;
        state.counters["most_stanzas_waiting"] = transport->mostStanzasWaiting();
        state.counters["largest_part"] = counter.largestPart;
        state.counters["memory_before_mb"] = before;
        state.counters["memory_peak_mb"] = peak;
        state.counters["told"] = counter.received;
        state.ResumeTiming();
    }
    kit::CredentialStore::setCurrent(nullptr);
}
BENCHMARK(BM_OfflineBatchOf100000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
