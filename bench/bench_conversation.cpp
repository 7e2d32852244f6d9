// Opening a conversation from a store of 100,000 messages on disk (the message store's
// benchmark store): its newest 20 messages read and formatted into rows (models, time
// rows, notice texts, nicknames and avatars) as the screen's queue does, every row's
// height, and the cells of the rows that fit the 320 × 568 screen laid out with their
// bubbles. Budget: under 5 ms.
#include "BenchMain.h"
#include "ChatCellPool.h"
#include "MessageStoreFixture.h"
#include "PrivateChat/SubClass/ChatView/ChatMessageFormatter.h"
#include "kit/ui/View.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

bench::MessageStoreFixture& fixture()
{
    static QTemporaryDir dir;
    static bench::MessageStoreFixture f = bench::buildMessageStore(dir.filePath("messages.sqlite"));
    return f;
}

void BM_OpenConversation(benchmark::State& state)
{
    auto& f = fixture();
    const ChatIdentity identity{"me", "我", "", true, "小明", ""};
    // The list above the 46-point toolbar, under the 64-point bar.
    kit::View table(QRectF(0, 0, 320, 568 - 64 - 46));
    table.show();
    bench::ChatCellPool pool(table);
    int i = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        const QString chatter = f.chatters[(i++ * 37) % f.chatters.size()];
        auto conversation = std::make_shared<kit::Conversation>(f.store, chatter, kit::MessageType::Chat);
        ChatMessageFormatter formatter;
        const ChatMessageFormatter::Page page =
            formatter.loadPage(conversation, f.lastTime + 1, 20, identity);
        // Heights of every row, then the cells of the rows that show, from the bottom up.
        std::vector<double> heights;
        double total = 0;
        for (const ChatRow& row : page.rows) {
            heights.push_back(bench::chatRowHeight(row));
            total += heights.back();
        }
        pool.beginPage();
        double y = table.bounds().height();
        for (int r = int(page.rows.size()) - 1; r >= 0 && y > 0; --r) {
            y -= heights[r];
            pool.layOut(page.rows[r], QRectF(0, y, 320, heights[r]));
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["open_ms"] =
        timer.nsecsElapsed() / 1e6 / std::max<benchmark::IterationCount>(1, state.iterations());
    state.counters["open_ms_budget"] = 5.0;
}
BENCHMARK(BM_OpenConversation)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
