// Publishing a post: making nine 12-megapixel photos ready for the upload, each scaled to
// the screen's pixel width (640 on the 320-point phone at scale 2) and encoded as JPEG
// of quality 0.5, one after the other, as the composer does under its loading view. No
// budget is set for it; the figure is the time that view covers.
#include "BenchMain.h"
#include "MessageBoard/KTReleasePublisher.h"
#include "kit/ui/Screen.h"

#include <benchmark/benchmark.h>
#include <QPainter>

namespace {

// A 4000 × 3000 photo with gradients and shapes, so the encoder has something to do.
kit::Image twelveMegapixelPhoto(int index)
{
    QImage pixels(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&pixels);
    QLinearGradient sky(0, 0, 0, 3000);
    sky.setColorAt(0, QColor::fromHsv((index * 40) % 360, 120, 240));
    sky.setColorAt(1, QColor::fromHsv((index * 40 + 60) % 360, 200, 120));
    painter.fillRect(pixels.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv((index * 40 + i * 9) % 360, 180, 200));
        painter.drawEllipse(QPointF((i * 397) % 4000, (i * 211) % 3000), 80 + i * 7, 60 + i * 5);
    }
    painter.end();
    return kit::Image(pixels);
}

void BM_PrepareNinePhotosForUpload(benchmark::State& state)
{
    QList<kit::Image> photos;
    for (int i = 0; i < 9; ++i)
        photos.append(twelveMegapixelPhoto(i));
    const double width = kit::Screen::mainScreen().currentModeWidth();
    qint64 bytes = 0;
    for (auto _ : state) {
        const auto jpegs = KTReleasePublisher::preparePhotos(photos, width);
        bytes = 0;
        for (const QByteArray& jpeg : *jpegs)
            bytes += jpeg.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["upload_kB"] = double(bytes) / 1024;
}
BENCHMARK(BM_PrepareNinePhotosForUpload)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
