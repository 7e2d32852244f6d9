// Scrolling a list of 1,000 rows of varied heights on a 320 × 568 screen, each row
// with a decoded photo, a title and a detail line: one step moves the list, lays out
// the rows that come into view (reusing cells) and paints the screen into an image.
// Budget: under 2 ms per step.
#include "BenchMain.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

#include <benchmark/benchmark.h>
#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

constexpr int kRows = 1000;

double rowHeight(int row)
{
    return 60 + (row * 37) % 120;  // 60 … 179 pt, no two neighbours alike
}

// A few JPEG photos, decoded the way remote images arrive.
QList<kit::Image> photos()
{
    QList<kit::Image> list;
    for (int i = 0; i < 4; ++i) {
        QImage pixels(120, 120, QImage::Format_RGB32);
        QPainter p(&pixels);
        p.fillRect(pixels.rect(), QColor::fromHsv(i * 80, 160, 220));
        p.setPen(Qt::white);
        p.drawEllipse(20, 20, 80, 80);
        p.end();
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        pixels.save(&buffer, "JPEG", 80);
        list << kit::Image::fromData(jpeg, 2.0);  // 60 × 60 points at @2x
    }
    return list;
}

struct Feed : QObject, kit::TableViewDataSource, kit::TableViewDelegate {
    QList<kit::Image> images = photos();

    int numberOfRowsInSection(kit::TableView*, int) override { return kRows; }
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) override
    {
        return rowHeight(ip.row);
    }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table, const kit::IndexPath& ip) override
    {
        auto* cell = table->dequeueReusableCell(QStringLiteral("post"));
        if (!cell)
            cell = new kit::TableViewCell(kit::TableViewCell::StyleSubtitle, QStringLiteral("post"));
        cell->textLabel()->setText(QStringLiteral("第 %1 条帖子").arg(ip.row));
        cell->detailTextLabel()->setText(QStringLiteral("今天的网速很快，大家觉得呢？"));
        cell->imageView()->setImage(images[ip.row % images.size()]);
        return cell;
    }
};

void BM_ScrollStep1000VariableRowsWithPhotos(benchmark::State& state)
{
    Feed feed;
    kit::TableView table(QRectF(0, 0, 320, 568));
    table.setDataSource(&feed);
    table.setDelegate(&feed);
    table.show();
    table.reloadData();
    QImage frame(320, 568, QImage::Format_ARGB32_Premultiplied);
    const double end = table.contentSize().height() - 568;
    const double step = state.range(0);
    double y = 0;
    for (auto _ : state) {
        y += step;
        if (y > end)
            y = 0;
        table.setContentOffset(QPointF(0, y));
        table.render(&frame);
    }
    state.counters["cells"] = double(table.visibleCells().size());
}
BENCHMARK(BM_ScrollStep1000VariableRowsWithPhotos)->Arg(8)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_Reload1000VariableRows(benchmark::State& state)
{
    Feed feed;
    kit::TableView table(QRectF(0, 0, 320, 568));
    table.setDataSource(&feed);
    table.setDelegate(&feed);
    for (auto _ : state)
        table.reloadData();
}
BENCHMARK(BM_Reload1000VariableRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
