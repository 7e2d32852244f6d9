// The board's page of posts: turning a reply of ten posts (text, photos, a template and
// a promotion row) into records and sizing their cells from text metrics, without a cell,
// as the board does for every page it receives; and the same for a post page's page of
// ten comments (replies among them). Budget: under 1 ms per page of 10.
#include "BenchMain.h"
#include "MessageBoard/KTCommentTableCell.h"
#include "MessageBoard/KTCommentTableItem.h"
#include "MessageBoard/KTMessageTableCell.h"
#include "MessageBoard/KTMessageTableItem.h"
#include "kit/core/Clock.h"
#include "support/fixtures/BoardPosts.h"
#include "support/fixtures/CommentFixtures.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>

namespace {

constexpr double kNow = 1'700'000'000;

void BM_ParseAndSizePageOf10(benchmark::State& state)
{
    kit::VirtualClock clock(kNow);
    QJsonArray posts = kt::test::fixtures::boardPosts(kNow);
    while (posts.size() > 10)
        posts.removeLast();
    const QJsonObject reply = kt::test::fixtures::boardPostListReply(posts);
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        const QJsonArray list = reply.value("objlist").toObject().value("lists").toArray();
        QList<KTMessageTableItemPtr> items;
        double total = 0;
        for (const QJsonValue& post : list) {
            items.append(KTMessageTableItem::detailModelWithDict(post));
            total += KTMessageTableCell::heightForMessageItem(*items.last());
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * 10);
    state.counters["page_ms"] =
        timer.nsecsElapsed() / 1e6 / std::max<benchmark::IterationCount>(1, state.iterations());
    state.counters["page_ms_budget"] = 1.0;
}
BENCHMARK(BM_ParseAndSizePageOf10)->Unit(benchmark::kMicrosecond);

void BM_ParseAndSizeCommentPageOf10(benchmark::State& state)
{
    kit::VirtualClock clock(kNow);
    const QJsonArray comments = kt::test::fixtures::commentFixtureComments(kNow, 10);
    const QJsonObject reply{{"status", 200}, {"objlist", QJsonObject{{"lists", comments}}}};
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        const QJsonArray list = reply.value("objlist").toObject().value("lists").toArray();
        QList<KTCommentTableItemPtr> items;
        double total = 0;
        for (const QJsonValue& comment : list) {
            items.append(KTCommentTableItem::detailModelWithDict(comment));
            total += KTCommentTableCell::heightForCommentItem(*items.last());
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * 10);
    state.counters["page_ms"] =
        timer.nsecsElapsed() / 1e6 / std::max<benchmark::IterationCount>(1, state.iterations());
    state.counters["page_ms_budget"] = 1.0;
}
BENCHMARK(BM_ParseAndSizeCommentPageOf10)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
