// A conversation page of 20 rows of mixed kinds (texts with emoji and a link, a wide and a
// tall picture, voice, location, video, a relation notice, a file message, time rows):
// every row's height from its model alone, then the cells of the rows that fit a
// 320 × 568 table made once and reused for the page, each laid out with its bubble. It
// shares the budget of a whole conversation page (under 5 ms) with the store and the
// formatting, measured by the conversation screen's own benchmark.
#include "BenchMain.h"
#include "ChatCellPool.h"
#include "kit/ui/View.h"
#include "support/fixtures/ChatRows.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>

namespace {

using kt::test::fixtures::ChatRow;

void BM_HeightsOfAPageOf20(benchmark::State& state)
{
    const QList<ChatRow> rows = kt::test::fixtures::sampleConversationPage();
    for (auto _ : state) {
        double total = 0;
        for (const ChatRow& row : rows)
            total += bench::chatRowHeight(row);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * rows.size());
}
BENCHMARK(BM_HeightsOfAPageOf20)->Unit(benchmark::kMicrosecond);

// The visible rows of the page made into cells (first pass) and then filled again from a
// pool by reuse identifier, as the table does while the page scrolls in.
void BM_CellsOfAPageOf20(benchmark::State& state)
{
    const QList<ChatRow> rows = kt::test::fixtures::sampleConversationPage();
    kit::View table(QRectF(0, 0, 320, 568));
    table.show();
    bench::ChatCellPool pool(table);
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        pool.beginPage();
        double y = 0;
        for (const ChatRow& row : rows) {
            if (y >= table.bounds().height())
                break;
            const double height = bench::chatRowHeight(row);
            pool.layOut(row, QRectF(0, y, 320, height));
            y += height;
        }
    }
    state.counters["page_ms"] =
        timer.nsecsElapsed() / 1e6 / std::max<benchmark::IterationCount>(1, state.iterations());
    state.counters["page_ms_budget"] = 5.0;
}
BENCHMARK(BM_CellsOfAPageOf20)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
