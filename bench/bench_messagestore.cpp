// The chat list and the conversation screen read the messaging user's store: the whole
// conversation list (each row's latest message and unread count) when the chat tab
// shows, and 20 messages at a time when a conversation opens or pages back.
#include "BenchMain.h"
#include "MessageStoreFixture.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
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

}  // namespace

int main(int argc, char** argv) { return runCoreBenchmarks(argc, argv); }
