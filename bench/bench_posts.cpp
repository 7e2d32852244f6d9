// A user's posts page's page of posts: turning a reply of ten posts (text, photos, a
// template form, a link, a topic) into the page's records and sizing their rows from text
// metrics, without a cell, as the page does for every page it receives. Budget: under 1 ms
// per page of 10.
#include "BenchMain.h"
#include "MessageBoard/KTUserReleaseItem.h"
#include "MessageBoard/KTUserReleaseTableCell.h"
#include "kit/core/Clock.h"
#include "support/fixtures/PostsFixtures.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>

namespace {

constexpr double kNow = 1'700'000'000;

void BM_ParseAndSizePostsPageOf10(benchmark::State& state)
{
    kit::VirtualClock clock(kNow);
    const auto data = kt::test::fixtures::postsFixtureData(kNow);
    const QJsonObject reply = kt::test::fixtures::privatePostListReply(*data, "me", "me", 1);
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        const QJsonArray list = reply.value("objlist").toObject().value("lists").toArray();
        QList<KTUserReleaseItemPtr> items;
        double total = 0;
        for (const QJsonValue& post : list) {
            items.append(KTUserReleaseItem::detailModelWithDict(post));
            total += KTUserReleaseTableCell::heightForMessageItem(*items.last());
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * 10);
    state.counters["page_ms"] =
        timer.nsecsElapsed() / 1e6 / std::max<benchmark::IterationCount>(1, state.iterations());
    state.counters["page_ms_budget"] = 1.0;
}
BENCHMARK(BM_ParseAndSizePostsPageOf10)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
