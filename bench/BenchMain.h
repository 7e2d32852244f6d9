#pragma once

#include "Common/KTBuiltInSettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

// The main of a benchmark that draws widgets: an offscreen application unless a
// platform is chosen, then every registered benchmark.
inline int runWidgetBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KTInstallBuiltInSettings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The main of a benchmark without widgets: a core application, then every registered benchmark.
inline int runCoreBenchmarks(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
