// A topic's page of posts: turning a reply of ten topic posts (photos from none to nine,
// a template form, a web link) into post records and sizing their rows with the topic
// page cell's rule, without a cell, as the topic page does for every page it receives.
// Budget: under 1 ms per page of 10.
#include "BenchMain.h"
#include "Post/KTMessageTableItem.h"
#include "UserTopic/KTTopicDetailCell.h"
#include "kit/core/Clock.h"
#include "support/fixtures/TopicFixtures.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>

namespace {

constexpr double kNow = 1'700'000'000;

void BM_ParseAndSizeTopicPageOf10(benchmark::State& state)
{
    kit::VirtualClock clock(kNow);
    const auto data = kt::test::fixtures::topicFixtureData(kNow);
    QJsonArray posts = data->postsOf.value(QStringLiteral("301"));
    while (posts.size() > 10)
        posts.removeLast();
    const QJsonObject reply{{"status", 200}, {"objlist", posts}, {"mags", ""}};
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        const QJsonArray list = reply.value("objlist").toArray();
        QList<KTMessageTableItemPtr> items;
        double total = 0;
        for (const QJsonValue& post : list) {
            items.append(KTMessageTableItem::detailModelWithDict(post));
            total += KTTopicDetailCell::heightForMessageItem(*items.last());
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * 10);
    state.counters["page_ms"] =
        timer.nsecsElapsed() / 1e6 / std::max<benchmark::IterationCount>(1, state.iterations());
    state.counters["page_ms_budget"] = 1.0;
}
BENCHMARK(BM_ParseAndSizeTopicPageOf10)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
