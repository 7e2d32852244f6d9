// Start-up to the first painted frame: the root tab screen (four tabs, each a
// navigation stack with its root screen) against a bare Qt window of the same size,
// measured in the same run. The budget: the tab screen within 1.5 x the bare window.
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TabBarItem.h"
#include "kit/ui/Window.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {

constexpr QSize kPhone(320, 568);

// Paints the widget once into an image, as the first frame on screen is painted.
void paintFirstFrame(QWidget& widget)
{
    QImage frame(kPhone, QImage::Format_ARGB32_Premultiplied);
    widget.render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
}

void BM_BareWindowFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget window;
        window.resize(kPhone);
        window.setAutoFillBackground(true);
        window.show();
        paintFirstFrame(window);
    }
}
BENCHMARK(BM_BareWindowFirstFrame)->Unit(benchmark::kMillisecond);

QImage tabIcon(const QColor& color)
{
    QImage icon(25, 25, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2, 2, 21, 21));
    return icon;
}

void BM_RootTabScreenFirstFrame(benchmark::State& state)
{
    const QStringList titles{QStringLiteral("热聊"), QStringLiteral("话题"), QStringLiteral("私聊"),
                             QStringLiteral("我的")};
    const kit::Image normal(tabIcon(Qt::gray));
    const kit::Image selected(tabIcon(QColor(91, 194, 164)));
    for (auto _ : state) {
        kit::Window window;
        auto* tabs = new kit::TabBarController;
        for (const QString& title : titles) {
            auto* screen = new kit::ViewController;
            screen->setTitle(title);
            auto* nav = new kit::NavigationController(screen);
            nav->tabBarItem()->setImage(normal);
            nav->tabBarItem()->setSelectedImage(selected);
            tabs->addChildViewController(nav);
        }
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        paintFirstFrame(window);
    }
}
BENCHMARK(BM_RootTabScreenFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
