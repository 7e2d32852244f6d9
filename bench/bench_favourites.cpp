// The favourites' page of posts: turning a reply of ten favourites (with and without a
// picture, an empty text with a link, a long text, one without a date) into the list's
// records and sizing their rows from text metrics, as the list does for every page it
// receives. Budget: under 1 ms per page of 10.
#include "BenchMain.h"
#include "UserCenter/KTMyCollectionModel.h"
#include "kit/core/Clock.h"
#include "support/fixtures/UserCentreFixtures.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>

namespace {

constexpr double kNow = 1'735'600'000;

void BM_ParseAndSizeFavouritesPageOf10(benchmark::State& state)
{
    kit::VirtualClock clock(kNow);
    const QJsonObject reply =
        kt::test::fixtures::favouritesPage(kt::test::fixtures::userCentreFavourites(), 1);
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        const QJsonArray list = reply.value("objlist").toObject().value("lists").toArray();
        QList<KTMyCollectionModelPtr> records;
        double total = 0;
        for (const QJsonValue& post : list) {
            auto record = std::make_shared<KTMyCollectionModel>();
            record->setDataInfo(post.toObject());
            total += record->cellHeight();
            records.append(std::move(record));
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * 10);
    state.counters["page_ms"] =
        timer.nsecsElapsed() / 1e6 / std::max<benchmark::IterationCount>(1, state.iterations());
    state.counters["page_ms_budget"] = 1.0;
}
BENCHMARK(BM_ParseAndSizeFavouritesPageOf10)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
