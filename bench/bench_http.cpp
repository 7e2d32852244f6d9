// Large and hostile replies through the HTTP client, from the stand-in server on a thread
// of its own, to reads (GET) and to calls sent at most once (POST). Measured: the longest
// the GUI thread went without its 1 ms timer firing while large valid replies came in and
// were parsed (one of 6 MB, five of 3 MB at once), and while five endless chunked replies
// were refused at the body cap, and how much the process's memory grew meanwhile.
#include "BenchMain.h"
#include "kit/net/HttpClient.h"
#include "support/OnOwnThread.h"
#include "support/StandinServer.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <ctime>

namespace {

using kt::test::Reply;
using kt::test::StandinServer;

// A valid reply of about `bytes`: a page of posts as the community server sends it,
// with very many of them.
QByteArray largeReply(qsizetype bytes)
{
    QByteArray body = "{\"status\":200,\"objlist\":{\"datalist\":[";
    for (int i = 0; body.size() < bytes; ++i)
        body += "{\"id\":\"" + QByteArray::number(20150417184100687LL + i) +
                "\",\"uid\":" + QByteArray::number(1000 + i % 97) +
                ",\"score\":29.8,\"hot\":" + (i % 2 ? "true" : "false") + ",\"avatar\":null,\"content\":\"" +
                QStringLiteral("今天的网速很快，大家觉得呢？").toUtf8() + "\"},";
    body.chop(1);
    return body + "]}}";
}

// The process's resident memory now, and at its peak since resetPeakMemory().
double memoryMb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The longest the GUI thread went without its 1 ms timer firing: in real time, and in
// the thread's own CPU time, which a busy machine's other work does not lengthen.
struct Gaps {
    double realMs = 0;
    double cpuMs = 0;

    void keepLongest(const Gaps& other)
    {
        realMs = std::max(realMs, other.realMs);
        cpuMs = std::max(cpuMs, other.cpuMs);
    }
    void report(benchmark::State& state) const
    {
        state.counters["gui_timer_gap_max_ms"] = realMs;
        state.counters["gui_timer_gap_max_cpu_ms"] = cpuMs;
        // One frame at 60 Hz.
        state.counters["gui_timer_gap_max_cpu_ms_budget"] = 16.7;
    }
};

enum class Method { Get, Post };

// Sends `count` requests for `path` to the server and runs the event loop until every one
// is answered, timing the GUI thread meanwhile.
Gaps answerAll(quint16 port, const QString& path, int count, Method method)
{
    kit::HttpClient client(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    int answered = 0;
    QElapsedTimer sinceTick;
    qint64 cpuAtTick = threadCpuNs();
    qint64 longestNs = 0;
    qint64 longestCpuNs = 0;
    const auto tick = [&] {
        longestNs = std::max(longestNs, sinceTick.nsecsElapsed());
        longestCpuNs = std::max(longestCpuNs, threadCpuNs() - cpuAtTick);
        sinceTick.start();
        cpuAtTick = threadCpuNs();
    };
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, tick);
    timer.start(1);
    sinceTick.start();
    const auto onSuccess = [&](const QJsonValue&) { ++answered; };
    const auto onFailure = [&](const kit::HttpError&) { ++answered; };
    for (int i = 0; i < count; ++i) {
        if (method == Method::Get)
            client.get(path, {}, onSuccess, onFailure, nullptr);
        else
            client.post(path, {{"orderid", "201504171841"}}, onSuccess, onFailure, nullptr);
    }
    while (answered < count)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    tick();
    return {double(longestNs) / 1e6, double(longestCpuNs) / 1e6};
}

void BM_LargeReplies(benchmark::State& state)
{
    const int count = int(state.range(0));
    const qsizetype bytes = state.range(1) * 1024 * 1024;
    const auto method = Method(state.range(2));
    kt::test::OnOwnThread<StandinServer> server;
    quint16 port = 0;
    server.run([&](StandinServer& s) {
        s.on(QStringLiteral("/page"), Reply::text(largeReply(bytes), 200, "application/json"));
        if (s.listen())
            port = s.port();
    });
    // The first request of the process loads the network module: not what is measured.
    answerAll(port, QStringLiteral("page"), 1, Method::Get);
    Gaps longest;
    for (auto _ : state)
        longest.keepLongest(answerAll(port, QStringLiteral("page"), count, method));
    longest.report(state);
}
BENCHMARK(BM_LargeReplies)
    ->ArgNames({"count", "mb", "post"})
    ->Args({1, 6, 0})
    ->Args({5, 3, 0})
    ->Args({1, 6, 1})
    ->Args({5, 3, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FiveEndlessChunkedReplies(benchmark::State& state)
{
    const auto method = Method(state.range(0));
    kt::test::OnOwnThread<StandinServer> server;
    quint16 port = 0;
    server.run([&](StandinServer& s) {
        s.on(QStringLiteral("/page"), Reply::chunked(QByteArray(64 * 1024, ' ')));
        if (s.listen())
            port = s.port();
    });
    // The first request of the process loads the network module: not what is measured.
    answerAll(port, QStringLiteral("page"), 1, Method::Get);
    double growth = 0;
    Gaps longest;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        const double before = memoryMb("VmRSS:");
        resetPeakMemory();
        longest.keepLongest(answerAll(port, QStringLiteral("page"), 5, method));
        growth = std::max(growth, memoryMb("VmHWM:") - before);
    }
    longest.report(state);
    state.counters["memory_growth_mb"] = growth;
    // Twice the cap for each: a body taken in up to the cap, and room for what is on its
    // way.
    state.counters["memory_growth_mb_budget"] = 5 * 2 * kit::HttpClient::kMaxBodyBytes / (1024.0 * 1024.0);
}
BENCHMARK(BM_FiveEndlessChunkedReplies)
    ->ArgNames({"post"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return runCoreBenchmarks(argc, argv);
}
