// Scrolling the board: 1,000 posts in the board's own post cells (one to nine photos,
// template pages, links, promotions) on a 320 × 568 window. A step moves the list, lays
// out and fills the rows that come into view and paints the window through its backing
// store; its 50th and 99th percentiles are the figures (budget: under 2 ms at the 99th).
// Pictures are on the disk cache as the image servers sent them. Warm: every picture of
// the rows scrolled over is in memory. Evicted: memory starts empty, so pictures come back
// from disk off the GUI thread while the list moves; the work the GUI thread does between
// two steps to take them in is the second figure (budget: one 120 Hz frame, 8.3 ms).
// Times are the GUI thread's own processor time, so that other programs on a busy machine
// taking the processor away mid-step do not count as the step's work; the wall-clock 99th
// percentile is printed beside it.
#include "BenchMain.h"
#include "BoardFeed.h"
#include "BoardTable.h"
#include "MessageBoard/KTMessageTableCell.h"
#include "Post/KTMessageTableItem.h"
#include "Post/KTPostCard.h"
#include "kit/core/Clock.h"
#include "kit/core/Files.h"
#include "kit/image/ImageCache.h"
#include "kit/image/ImageLoader.h"
#include "kit/ui/Button.h"
#include "kit/ui/TableView.h"

#include <benchmark/benchmark.h>
#include <time.h>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kNow = 1'700'000'000;
constexpr int kPosts = 1000;

QByteArray jpeg(int width, int height, int seed)
{
    QImage pixels(width, height, QImage::Format_RGB32);
    QPainter p(&pixels);
    p.fillRect(pixels.rect(), QColor::fromHsv(seed * 47 % 360, 140, 220));
    p.setPen(Qt::white);
    p.drawEllipse(pixels.rect().adjusted(width / 6, height / 6, -width / 6, -height / 6));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixels.save(&buffer, "JPEG", 80);
    return bytes;
}

// A home, a disk cache holding every picture the rows ask for, and the board on a window.
struct Scene {
    QTemporaryDir home;
    bench::BoardTable board;
    kit::TableView& table = board.table;

    Scene()
    {
        kit::Files::setHome(home.path());
        kit::ImageCache& cache = kit::ImageLoader::sharedLoader().cache();
        cache.setDirectory(home.filePath("images"));
        cache.clearMemory();
        QDir().mkpath(cache.directory());
        const QByteArray avatar = jpeg(80, 80, 1);
        const double a = KTMessageTableCell::contentWidth();
        const double s = KTMessageTableCell::gridSide();
        QHash<int, QByteArray> photos;
        auto photo = [&](int width, int height) -> const QByteArray& {
            const int key = width * 10000 + height;
            if (!photos.contains(key))
                photos.insert(key, jpeg(width, height, key));
            return photos[key];
        };
        auto put = [&](const QString& url, const QByteArray& bytes) {
            QFile file(cache.cachePathForKey(url));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
        };
        const QJsonArray feed = bench::boardFeed(kPosts, kNow);
        for (const QJsonValue& post : feed) {
            const KTMessageTableItemPtr item = KTMessageTableItem::detailModelWithDict(post);
            board.list.rows().append(item);
            put(item->avatorUrl(), avatar);
            const int n = item->attachmentCount();
            for (int i = 0; i < std::min(n, 9); ++i) {
                const QJsonValue p = item->attachment()->at(i);
                const bool wide = n == 1 || item->iosAdvertURL().size() > 1;
                const double w = wide ? a : s;
                const QSizeF full(p["width"].toVariant().toDouble(), p["height"].toVariant().toDouble());
                const int px = int(std::lround(2 * w));
                put(KTPostCard::photoURL(p, w),
                    photo(px, wide && full.width() > 0 ? int(std::lround(px * full.height() / full.width()))
                                                       : px));
            }
            if (n != 1 && item->iosAdvertURL().size() > 1)
                put(KTPostCard::photoURL(item->attachment()->at(0), a), photo(int(2 * a), int(a)));
        }
        table.reloadData();
        settle();
    }
    ~Scene() { kit::Files::setHome({}); }

    // Lets every picture on its way land.
    static void settle()
    {
        for (int i = 0; i < 200; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
    }
    double end() { return table.contentSize().height() - 568; }
};

// The calling thread's processor time, in milliseconds.
double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(std::ceil(p * values.size())) - 1)];
}

enum class Pictures { Warm, Evicted };

void scroll(benchmark::State& state, Pictures pictures)
{
    Scene scene;
    const double step = state.range(0);
    // Warm: a stretch whose pictures all fit in memory, gone over once first.
    const double warmEnd = std::min(scene.end(), 40'000.0);
    const double end = pictures == Pictures::Warm ? warmEnd : scene.end();
    if (pictures == Pictures::Warm) {
        for (double y = 0; y < end; y += 200) {
            scene.table.setContentOffset(QPointF(0, y));
            QCoreApplication::processEvents();
        }
        Scene::settle();
    } else {
        kit::ImageLoader::sharedLoader().cache().clearMemory();
    }
    std::vector<double> steps, walls, between;
    QElapsedTimer timer;
    double y = 0;
    for (auto _ : state) {
        y += step;
        if (y > end)
            y = 0;
        timer.start();
        double cpu = threadMs();
        scene.table.setContentOffset(QPointF(0, y));
        scene.table.repaint();
        steps.push_back(threadMs() - cpu);
        walls.push_back(timer.nsecsElapsed() / 1e6);
        // What arrived since the last step (pictures, their repaints) is taken in now.
        cpu = threadMs();
        QCoreApplication::processEvents();
        between.push_back(threadMs() - cpu);
    }
    state.counters["wall_p99_ms"] = percentile(walls, 0.99);
    state.counters["p50_ms"] = percentile(steps, 0.50);
    state.counters["p99_ms"] = percentile(steps, 0.99);
    state.counters["p99_ms_budget"] = 2.0;
    if (pictures == Pictures::Evicted) {
        state.counters["between_p99_ms"] = percentile(between, 0.99);
        state.counters["between_p99_ms_budget"] = 8.3;
        state.counters["between_max_ms"] = *std::max_element(between.begin(), between.end());
    }
    state.counters["memory_MiB"] = kit::ImageLoader::sharedLoader().cache().memoryCost() / 1048576.0;
}

void BM_BoardScrollWarm(benchmark::State& state)
{
    scroll(state, Pictures::Warm);
}
void BM_BoardScrollEvicted(benchmark::State& state)
{
    scroll(state, Pictures::Evicted);
}
BENCHMARK(BM_BoardScrollWarm)->Arg(8)->Iterations(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardScrollWarm)->Arg(40)->Iterations(1500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardScrollEvicted)->Arg(8)->Iterations(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardScrollEvicted)->Arg(40)->Iterations(3000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
