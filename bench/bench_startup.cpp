// Start-up to the first painted frame: the root tab screen (four tabs, each a
// navigation stack with its root screen) against a bare Qt window of the same size,
// measured in the same run. The budget: the tab screen within 1.5 x the bare window.
// The Process benchmarks start this program anew for each frame (application object,
// fonts and all), as a user's start does; the others build the window in a running
// process, which shows what the kit itself adds.
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TabBarItem.h"
#include "kit/ui/Window.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QImage>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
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

QImage tabIcon(const QColor& color);
void showRootTabScreen(kit::Window& window);

// Runs this program in first-frame mode and times it from start to exit.
void runChild(benchmark::State& state, const char* mode)
{
    const QString self = QCoreApplication::applicationFilePath();
    for (auto _ : state) {
        QProcess child;
        QElapsedTimer timer;
        timer.start();
        child.start(self, {QStringLiteral("--first-frame"), QString::fromLatin1(mode)});
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            state.SkipWithError("child failed");
            break;
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}

void BM_ProcessBareWindowFirstFrame(benchmark::State& state)
{
    runChild(state, "bare");
}
BENCHMARK(BM_ProcessBareWindowFirstFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_ProcessRootTabScreenFirstFrame(benchmark::State& state)
{
    runChild(state, "tabs");
}
BENCHMARK(BM_ProcessRootTabScreenFirstFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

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
    for (auto _ : state) {
        kit::Window window;
        showRootTabScreen(window);
        paintFirstFrame(window);
    }
}

void showRootTabScreen(kit::Window& window)
{
    const QStringList titles{QStringLiteral("热聊"), QStringLiteral("话题"), QStringLiteral("私聊"),
                             QStringLiteral("我的")};
    const kit::Image normal(tabIcon(Qt::gray));
    const kit::Image selected(tabIcon(QColor(91, 194, 164)));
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
}

// One start of the program: the first frame of the chosen window, then exit.
int firstFrameOnly(const QString& mode)
{
    if (mode == QLatin1String("bare")) {
        QWidget window;
        window.resize(kPhone);
        window.setAutoFillBackground(true);
        window.show();
        paintFirstFrame(window);
    } else {
        kit::Window window;
        showRootTabScreen(window);
        paintFirstFrame(window);
    }
    return 0;
}
BENCHMARK(BM_RootTabScreenFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--first-frame")
        return firstFrameOnly(QString::fromLatin1(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
