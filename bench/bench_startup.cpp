// Start-up of the real program to the first frame of each of its three first screens
// (the first-run guide, the log-in screen, the four tabs with a stored token), against
// two programs on Qt Widgets alone, started in turns in the same run: a bare window, and
// the same window painting a line of the app's Chinese text in each font size the screen
// shows (bench_text_window). Each start is a new process. Under KT_QUIT_AFTER_FIRST_FRAME
// each program writes a line to its standard output on the turn after its first paint,
// and ends: the time to the first frame is taken when that line arrives, and the peak
// memory from the system's accounting of the finished process.
//
// Text in five or six sizes (a font engine each, and the font configuration read first)
// is the floor of a first screen here, and it weighs differently from machine to machine:
// so each screen's time is budgeted against its text window measured beside it, within
// 1.25 x, and its peak memory against the bare window, within 2 x. The figures are the
// medians of the ratios within each round, so a machine whose speed drifts during the run
// still compares like with like. Beside them, with no budget: the time against the bare
// window, the text window's against the bare window, and the ratio of the times to the end
// of each process (which adds the teardown of a larger process after its first frame).
//
// On shared virtual machines a start also depends on what ran just before it: one that
// follows another program's exit at once ran as much as 40% slower than one that follows
// some work of the benchmark's own. So every start follows the same step (a fresh copy of
// the program's home), and the three starts of a round take turns at going first.
#include "AppDelegate.h"
#include "Common/KTUtility.h"
#include "kit/core/CredentialStoreFile.h"
#include "kit/core/Files.h"
#include "kit/core/UserDefaults.h"

#include <benchmark/benchmark.h>
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double toFirstFrame = 0;  // seconds
    double toEnd = 0;         // seconds
    double peakMiB = 0;
    bool ok = false;
};

// What a program started for the benchmark writes once its first frame is shown.
constexpr std::string_view kFirstFrameLine = "first frame\n";

// Reads `fd` until the first-frame line has come; false at its end without it.
bool waitForFirstFrame(int fd)
{
    std::string received;
    char buffer[256];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        received.append(buffer, std::size_t(n));
        if (received.find(kFirstFrameLine) != std::string::npos)
            return true;
    }
}

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// One start of `program` (with `arguments`) with `home` as its home folder, timed from
// spawn to its first frame and to its end. What it writes to its error output goes to
// `log` (when given).
Run start(const QString& program, const QString& home, const QString& log = {},
          const QStringList& arguments = {})
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // The child finds no desktop session: a keyring or a display would change its path.
        for (const char* drop : {"HOME=", "XDG_", "DBUS_SESSION_BUS_ADDRESS=", "DISPLAY=", "WAYLAND_DISPLAY=",
                                 "QT_QPA_PLATFORM=", "KT_QUIT_AFTER_FIRST_FRAME=", "KT_DEBUG_LOG="})
            if (entry.rfind(drop, 0) == 0)
                goto skip;
        env.push_back(entry);
    skip:;
    }
    env.push_back("HOME=" + home.toStdString());
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("KT_QUIT_AFTER_FIRST_FRAME=1");
    // The screen a start reached is read from its page-view lines, in the debug log.
    if (!log.isEmpty())
        env.push_back("KT_DEBUG_LOG=1");
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program.toStdString();
    std::vector<std::string> words{path};
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    const std::string logPath = log.isEmpty() ? std::string("/dev/null") : log.toStdString();
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Run run;
    const double begin = now();
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
    close(output[1]);
    if (spawned) {
        const bool framed = waitForFirstFrame(output[0]);
        run.toFirstFrame = now() - begin;
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            run.toEnd = now() - begin;
            run.peakMiB = usage.ru_maxrss / 1024.0;
            run.ok = framed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    close(output[0]);
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

QString programPath(const char* name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

// The homes of the three first screens: empty (the guide comes first), the guide seen
// (log-in), the guide seen and a signed-in user with a token stored (the four tabs).
struct Homes {
    QTemporaryDir root;
    QString guide = root.filePath("guide");
    QString login = root.filePath("login");
    QString tabs = root.filePath("tabs");

    Homes()
    {
        for (const QString& home : {guide, login, tabs})
            QDir().mkpath(home);
        seed(login, false);
        seed(tabs, true);
    }

    // A copy of a seeded home for one start, in place of the last one.
    QString fresh(const QString& home)
    {
        const QString copy = root.filePath("run");
        QDir(copy).removeRecursively();
        copyTree(home, copy);
        return copy;
    }
    static void copyTree(const QString& from, const QString& to)
    {
        QDir().mkpath(to);
        const QDir dir(from);
        for (const QFileInfo& entry :
             dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (entry.isDir())
                copyTree(entry.filePath(), to + QLatin1Char('/') + entry.fileName());
            else
                QFile::copy(entry.filePath(), to + QLatin1Char('/') + entry.fileName());
        }
    }

    // Writes what the program reads at start where it will look for it.
    static void seed(const QString& home, bool token)
    {
        const QString data = home + "/.local/share/KTHotspot/KTHotspot";
        kit::Files::setHome(data);
        auto& defaults = kit::UserDefaults::standard();
        defaults.reset();
        defaults.set(KTUtility::getAppVersion(), QStringLiteral("kRecordOldAppVersion"));
        defaults.set(QJsonValue(1), QStringLiteral("kRecordIsShowUserGuide"));
        // A user who signed in before: without a name the first run's values replace the token.
        if (token)
            defaults.set(QStringLiteral("13800138000"), QStringLiteral("kKTAccessNetInfoUserName"));
        defaults.reset();
        if (token) {
            kit::CredentialStoreFile store;
            QEventLoop loop;
            store.store(QStringLiteral("kKTAccessNetInfoAccessToken"),
                        QStringLiteral("bench-token-0123456789"), nullptr, [&loop](bool) { loop.quit(); });
            loop.exec();
        }
        kit::Files::setHome({});
    }
};

Homes& homes()
{
    static Homes h;
    return h;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Whether the program's log shows it opened the screen it was seeded for: the page-view
// record of the log-in screen, or none of it for the four tabs.
bool reached(const QString& log, bool logIn)
{
    QFile file(log);
    const bool shown =
        file.open(QIODevice::ReadOnly) && file.readAll().contains("page_tag : ____KTUserLogin");
    return shown == logIn;
}

// The program started with `home` against the bare window and the text window painting
// `textSizes`, in rounds of one start each, each start after a fresh copy of `home`.
void startScreen(benchmark::State& state, const QString& home, bool logIn, const QStringList& textSizes)
{
    enum { Bare, Text, App, Programs };
    const QString bare = programPath("bench_bare_window");
    const QString text = programPath("bench_text_window");
    const QString app = programPath("hotspot");
    const QString log = homes().root.filePath("app.log");
    const std::function<Run()> starts[Programs] = {
        [&] {
            homes().fresh(home);
            return start(bare, homes().guide);
        },
        [&] {
            homes().fresh(home);
            return start(text, homes().guide, {}, textSizes);
        },
        // The app writes to its home: each of its starts begins from the seeded copy.
        [&] { return start(app, homes().fresh(home), log); },
    };
    std::vector<double> overText, overBare, textOverBare, endRatios, memoryRatios, bareTimes;
    int first = 0;
    for (auto _ : state) {
        Run runs[Programs];
        for (int i = 0; i < Programs; ++i) {
            const int which = (first + i) % Programs;
            runs[which] = starts[which]();
        }
        first = (first + 1) % Programs;
        if (!runs[Bare].ok || !runs[Text].ok || !runs[App].ok) {
            state.SkipWithError("a start failed");
            break;
        }
        if (!reached(log, logIn)) {
            state.SkipWithError("the program did not open the screen its home was seeded for");
            break;
        }
        const Run& a = runs[App];
        state.SetIterationTime(a.toFirstFrame);
        bareTimes.push_back(runs[Bare].toFirstFrame);
        overText.push_back(a.toFirstFrame / runs[Text].toFirstFrame);
        overBare.push_back(a.toFirstFrame / runs[Bare].toFirstFrame);
        textOverBare.push_back(runs[Text].toFirstFrame / runs[Bare].toFirstFrame);
        endRatios.push_back(a.toEnd / runs[Bare].toEnd);
        memoryRatios.push_back(a.peakMiB / runs[Bare].peakMiB);
    }
    state.counters["bare_ms"] = median(bareTimes) * 1e3;
    state.counters["text_ratio"] = median(textOverBare);
    state.counters["time_ratio"] = median(overBare);
    state.counters["to_end_ratio"] = median(endRatios);
    state.counters["time_to_text_ratio"] = median(overText);
    state.counters["time_to_text_ratio_budget"] = 1.25;
    state.counters["memory_ratio"] = median(memoryRatios);
    state.counters["memory_ratio_budget"] = 2.0;
}

// The pixel sizes of the font engines of each screen's first frame. The guide paints only
// its artwork, over the log-in screen that the program makes beneath it: its text is the
// log-in screen's.
const QStringList kLogInTextSizes = {"12", "17", "15", "18", "25", "16"};
const QStringList kFourTabsTextSizes = {"13", "15", "16", "14", "12"};

void BM_StartToGuide(benchmark::State& state)
{
    startScreen(state, homes().guide, true, kLogInTextSizes);
}
void BM_StartToLogIn(benchmark::State& state)
{
    startScreen(state, homes().login, true, kLogInTextSizes);
}
void BM_StartToFourTabs(benchmark::State& state)
{
    startScreen(state, homes().tabs, false, kFourTabsTextSizes);
}
BENCHMARK(BM_StartToGuide)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToLogIn)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToFourTabs)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("KTHotspot"));
    QCoreApplication::setOrganizationName(QStringLiteral("KTHotspot"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
