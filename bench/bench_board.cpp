// The board's page of posts: turning a reply of ten posts (text, photos, a template and
// a promotion row) into records and sizing their cells from text metrics, without a cell,
// as the board does for every page it receives; and the same for a post page's page of
// ten comments (replies among them). Budget: under 1 ms per page of 10.
//
// Paging the board from 10 to 1,000 posts: each page's answer taken into the paged list
// and shown by the table on a window (the list's update per page, from the answer to the
// table laid out), at 10, 100 and 1,000 posts (budget: 2 ms at 1,000), the whole growth,
// and the memory each post holds.
#include "BenchMain.h"
#include "BoardFeed.h"
#include "BoardTable.h"
#include "MessageBoard/KTCommentTableCell.h"
#include "MessageBoard/KTCommentTableItem.h"
#include "MessageBoard/KTMessageTableCell.h"
#include "Post/KTMessageTableItem.h"
#include "kit/core/Clock.h"
#include "support/fixtures/BoardPosts.h"
#include "support/fixtures/CommentFixtures.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <QCoreApplication>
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

void BM_BoardPagingTo1000(benchmark::State& state)
{
    kit::VirtualClock clock(kNow);
    const QJsonArray feed = bench::boardFeed(1000, kNow);
    QList<QJsonObject> pages;
    for (int first = 0; first < feed.size(); first += 10) {
        QJsonArray posts;
        for (int i = first; i < first + 10; ++i)
            posts.append(feed.at(i));
        pages << kt::test::fixtures::boardPostListReply(posts);
    }
    QElapsedTimer timer;
    std::vector<double> at10, at100, at1000, totals;
    double perPost = 0;
    for (auto _ : state) {
        bench::BoardTable board;
        std::optional<KTPagedListCore::Answer> pending;
        board.list.setSender([&pending](const auto&, const auto& answer) { pending = answer; });
        QCoreApplication::processEvents();
        const size_t heldBefore = mallinfo2().uordblks;
        double total = 0;
        for (int page = 0; page < pages.size(); ++page) {
            pending.reset();
            if (page == 0)
                board.list.reload();
            else
                board.list.loadMore();
            if (!pending) {
                state.SkipWithError("the list sent no request");
                return;
            }
            timer.start();
            pending->reply(pages[page]);
            const double ms = timer.nsecsElapsed() / 1e6;
            total += ms;
            const int posts = board.list.count();
            if (posts == 10)
                at10.push_back(ms);
            else if (posts == 100)
                at100.push_back(ms);
            else if (posts == 1000)
                at1000.push_back(ms);
            // The window paints what came before the next page.
            QCoreApplication::processEvents();
        }
        totals.push_back(total);
        perPost = double(mallinfo2().uordblks - heldBefore) / board.list.count();
        if (board.list.count() != 1000)
            state.SkipWithError("the board did not reach 1,000 posts");
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    };
    state.counters["update_10_ms"] = median(at10);
    state.counters["update_100_ms"] = median(at100);
    state.counters["update_1000_ms"] = median(at1000);
    state.counters["update_1000_ms_budget"] = 2.0;
    state.counters["growth_total_ms"] = median(totals);
    state.counters["KiB_per_post"] = perPost / 1024;
}
BENCHMARK(BM_BoardPagingTo1000)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
