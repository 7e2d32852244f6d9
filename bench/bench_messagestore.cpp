// The chat list and the conversation screen read the messaging user's store: the whole
// conversation list (each row's latest message and unread count) when the chat tab
// shows, and 20 messages at a time when a conversation opens or pages back. Then what
// storing many messages of one time costs against as many of distinct times: an offline
// batch whose server stamps lie ahead of the device clock comes with one time for all.
#include "BenchMain.h"
#include "MessageStoreFixture.h"

#include "kit/messaging/ReceivedWriter.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

bench::MessageStoreFixture& fixture()
{
    static QTemporaryDir dir;
    static bench::MessageStoreFixture f = bench::buildMessageStore(dir.filePath("messages.sqlite"));
    return f;
}

void BM_ConversationListOf1000(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        const auto list = f.store->conversationSummaries();
        int unread = 0;
        for (const auto& row : list)
            unread += row.unreadCount + (row.latestMessage ? 1 : 0);
        benchmark::DoNotOptimize(unread);
    }
    state.counters["conversations"] = double(f.store->conversationSummaries().size());
}
BENCHMARK(BM_ConversationListOf1000)->Unit(benchmark::kMillisecond);

void BM_PageOf20Messages(benchmark::State& state)
{
    auto& f = fixture();
    int i = 0;
    for (auto _ : state) {
        // A different conversation and a point somewhere in its history each time.
        const QString chatter = f.chatters[(i * 37) % f.chatters.size()];
        const qint64 before = f.lastTime - qint64((i * 7919) % 90) * 60'000 * f.chatters.size();
        const auto page = f.store->messagesBefore(chatter, before, 20);
        benchmark::DoNotOptimize(page.size());
        ++i;
    }
}
BENCHMARK(BM_PageOf20Messages)->Unit(benchmark::kMillisecond);

// Seconds to store `count` received messages from one peer into a new store, in the
// writer's batches, all at one time or each at its own.
double storeFromOnePeer(int count, bool oneTime)
{
    QTemporaryDir dir;
    const auto store = kit::SqliteMessageStore::open(dir.filePath("messages.sqlite"));
    QList<kit::MessagePtr> messages;
    for (int i = 0; i < count; ++i) {
        const auto m = kit::Message::text(QStringLiteral("kt_100000"), QStringLiteral("message %1").arg(i));
        m->setTimestamp(1'700'000'000'000 + (oneTime ? 0 : i));
        messages << m;
    }
    QElapsedTimer timer;
    timer.start();
    for (qsizetype at = 0; at < messages.size(); at += kit::ReceivedWriter::maxBatch)
        benchmark::DoNotOptimize(
            store->insertReceivedMessages(messages.mid(at, kit::ReceivedWriter::maxBatch)));
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_SameTimeMessages(benchmark::State& state)
{
    const int count = int(state.range(0));
    double distinct = 0;
    double same = 0;
    for (auto _ : state) {
        distinct += storeFromOnePeer(count, false);
        same += storeFromOnePeer(count, true);
    }
    state.counters["distinct_times_ms"] = distinct * 1000 / double(state.iterations());
    state.counters["one_time_ms"] = same * 1000 / double(state.iterations());
    state.counters["same_time_ratio"] = same / distinct;
    state.counters["same_time_ratio_budget"] = 2;
}
BENCHMARK(BM_SameTimeMessages)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runCoreBenchmarks(argc, argv); }
