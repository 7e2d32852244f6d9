// The peer floods the conversation the user has open: 20,000 texts from one peer, from the
// hostile server stand-in on a thread of its own, as fast as the client reads them, through
// the real libstrophe transport and store, into the real conversation screen open on that
// peer over the real chat list, in a phone-sized window. Beside it the same flood with the
// chat list in front. Measured, best of five fresh runs each, the two taking turns so that
// both meet the same load from the machine's other work: how long until every message
// is shown (the conversation's rows; the list's unread count), the GUI thread's processor
// time meanwhile, and its longest gap of a 1 ms timer, in its own processor time (in real
// time beside it). A flood lasts about a second, so that the last frame's wait and the
// machine's hiccups weigh little in one run's figure. Then
// what one more message costs the GUI thread with 1,000 and with 10,000 messages already in
// the open conversation (the cost must not grow with its length).
#include "BenchMain.h"
#include "Common/KTAccessNetInfo.h"
#include "Common/KTNavigationController.h"
#include "KTScreens.h"
#include "PrivateChat/SubClass/ChatListViewController.h"
#include "PrivateChat/SubClass/ChatView/ChatViewController.h"
#include "kit/core/Clock.h"
#include "kit/messaging/Messaging.h"
#include "kit/messaging/SqliteMessageStore.h"
#include "kit/messaging/StropheTransport.h"
#include "kit/messaging/XmppChatManager.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/HostileXmppServer.h"
#include "support/OnOwnThread.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <ctime>
#include <map>

namespace {

const QString kOwn = QStringLiteral("alice");
const QString kPeer = QStringLiteral("kt_100000");
constexpr int kFlood = 20000;
constexpr qint64 kGiveUpMs = 600'000;

QByteArray stanza(int i, const QByteArray& to)
{
    return "<message type='chat' from='" + kPeer.toUtf8() + "@localhost/kthotspot' to='" + to +
           "' id='open-" + QByteArray::number(i) + "'><body>message " + QByteArray::number(i) +
           "</body></message>";
}

class Counter : public kit::ChatManagerDelegate {
public:
    int received = 0;
    void didReceiveMessage(const kit::MessagePtr&) override { ++received; }
};

// The longest the GUI thread went without firing a 1 ms timer.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The longest the GUI thread went without firing a 1 ms timer: in its own processor time,
// which the machine's other work does not lengthen, and in real time.
class TimerGap {
public:
    TimerGap() : m_ticker(kit::Timer::scheduled(0.001, true, [this] { tick(); })) { m_since.start(); }
    ~TimerGap() { m_ticker->invalidate(); }
    double longestMs = 0;
    double longestCpuMs = 0;

private:
    void tick()
    {
        longestMs = std::max(longestMs, double(m_since.nsecsElapsed()) / 1e6);
        longestCpuMs = std::max(longestCpuMs, double(threadCpuNs() - m_cpuAtTick) / 1e6);
        m_since.start();
        m_cpuAtTick = threadCpuNs();
    }
    std::shared_ptr<kit::Timer> m_ticker;
    QElapsedTimer m_since;
    qint64 m_cpuAtTick = threadCpuNs();
};

// The app as its user has it: signed in over the stand-in server, the chat tab's list at
// the root of a navigation stack in the window.
class App {
public:
    App()
    {
        KTAccessNetInfo::resetShared();
        bool loaded = false;
        KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets([&loaded] { loaded = true; });
        while (!loaded)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        session.setUuid(QStringLiteral("10000000000000000000000009"));
        session.setNickname(QStringLiteral("我"));
        session.setImcloudid(kOwn);
        quint16 port = 0;
        m_server.run([&](kt::test::HostileXmppServer& s) {
            if (s.listen())
                port = s.port();
        });
        kit::Messaging::sharedInstance().install(std::make_unique<kit::XmppChatManager>(
            kit::XmppSettings{"127.0.0.1", port, "localhost", "kthotspot", {}},
            std::make_unique<kit::StropheTransport>(), m_dir.path(),
            kit::SqliteMessageStore::open(m_dir.filePath("messages.sqlite"))));
        chat()->addDelegate(&m_counter);
        bool answered = false;
        chat()->asyncLogin(kOwn, "secret",
                           [&](const QJsonObject&, const kit::OptionalError&) { answered = true; });
        while (!answered || !chat()->isConnected())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        m_server.run([&](kt::test::HostileXmppServer& s) { m_to = s.boundJid().toUtf8(); });
        kit::Application::sharedApplication().setApplicationState(kit::Application::StateActive);
        KTRegisterScreens();
        m_window = std::make_unique<kit::Window>();
        m_window->makeKeyAndVisible();
        m_list = new ChatListViewController;
        m_nav = new KTNavigationController(m_list);
        m_window->setRootViewController(m_nav);
        settle();
    }
    ~App()
    {
        m_window.reset();
        settle();
        kit::Messaging::sharedInstance().reset();
        KTAccessNetInfo::resetShared();
    }

    kit::ChatManager* chat() { return kit::Messaging::sharedInstance().chatManager(); }

    ChatViewController* openConversation()
    {
        auto* screen = new ChatViewController(kPeer, qint64(0));
        screen->setTitle(kPeer);
        screen->setHidesBottomBarWhenPushed(true);
        m_nav->pushViewController(screen, false);
        m_screen = screen;
        settle();
        return screen;
    }

    // Whether everything flooded so far is shown where the user looks.
    bool allShown() const
    {
        if (m_counter.received < m_flooded)
            return false;
        if (m_screen) {
            const auto& messages = m_screen->list()->messages();
            return !messages.isEmpty() &&
                   messages.last()->messageId() == QStringLiteral("open-%1").arg(m_flooded - 1);
        }
        for (const auto& row : m_list->dataSource())
            if (row->imcloudid() == kPeer)
                return row->unreadCount() >= m_flooded;
        return false;
    }

    // The GUI thread's processor time during the last flood (seconds).
    double lastGuiCpu = 0;

    // Floods `count` more texts and answers how long until all were shown (seconds).
    double flood(int count)
    {
        const qint64 cpu = threadCpuNs();
        const int first = m_flooded;
        m_flooded += count;
        const QByteArray to = m_to;
        QElapsedTimer timer;
        timer.start();
        m_server.run([&](kt::test::HostileXmppServer& s) {
            s.flood(count, [to, first](int i) { return stanza(first + i, to); });
        });
        // Waits for the events rather than polling for them: polling would count as the GUI
        // thread's time and take a core from the threads doing the work. The ticker lets a
        // screen that never shows them all be reported, not waited for.
        const auto ticker = kit::Timer::scheduled(0.05, true, [] {});
        while (!allShown() && timer.elapsed() < kGiveUpMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        ticker->invalidate();
        gaveUp = gaveUp || !allShown();
        lastGuiCpu = double(threadCpuNs() - cpu) / 1e9;
        return double(timer.nsecsElapsed()) / 1e9;
    }

    bool gaveUp = false;

    void settle()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

private:
    kt::test::AppFixture m_fixture;
    QTemporaryDir m_dir;
    kt::test::OnOwnThread<kt::test::HostileXmppServer> m_server;
    Counter m_counter;
    QByteArray m_to;
    int m_flooded = 0;
    std::unique_ptr<kit::Window> m_window;
    QPointer<ChatListViewController> m_list;
    QPointer<KTNavigationController> m_nav;
    QPointer<ChatViewController> m_screen;
};

// Each flood is run a few times, each in a fresh app; the best run counts, the one the
// machine's other work disturbed least. The two floods take turns, round by round.
constexpr int kRounds = 5;

struct Flooded {
    double seconds = 1e9;
    double gapMs = 1e9;
    double gapCpuMs = 1e9;
    double guiCpu = 1e9;
    double rows = 0;
    bool gaveUp = false;
};

void floodOnce(int count, bool open, Flooded& best)
{
    App app;
    ChatViewController* screen = open ? app.openConversation() : nullptr;
    auto gap = std::make_unique<TimerGap>();
    best.seconds = std::min(best.seconds, app.flood(count));
    best.guiCpu = std::min(best.guiCpu, app.lastGuiCpu);
    best.gapMs = std::min(best.gapMs, gap->longestMs);
    best.gapCpuMs = std::min(best.gapCpuMs, gap->longestCpuMs);
    best.gaveUp = best.gaveUp || app.gaveUp;
    if (screen)
        best.rows = double(screen->list()->dataSource().size());
}

// The list's best and the open conversation's, from rounds run in turns; the first
// benchmark runs them, the second reports the open conversation's.
Flooded g_listFlood;
Flooded g_openFlood;

void floodRoundsInTurns(int count)
{
    g_listFlood = Flooded();
    g_openFlood = Flooded();
    for (int round = 0; round < kRounds && !g_listFlood.gaveUp && !g_openFlood.gaveUp; ++round) {
        floodOnce(count, false, g_listFlood);
        floodOnce(count, true, g_openFlood);
    }
}

void BM_FloodWithTheChatListInFront(benchmark::State& state)
{
    for (auto _ : state) {
        floodRoundsInTurns(int(state.range(0)));
        const Flooded& run = g_listFlood;
        if (run.gaveUp)
            state.SkipWithError("not all shown");
        state.counters["shown_s"] = run.seconds;
        state.counters["gui_cpu_s"] = run.guiCpu;
        state.counters["timer_gap_max_ms"] = run.gapCpuMs;
        state.counters["timer_gap_max_wall_ms"] = run.gapMs;
    }
}
BENCHMARK(BM_FloodWithTheChatListInFront)
    ->Arg(kFlood)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FloodIntoTheOpenConversation(benchmark::State& state)
{
    for (auto _ : state) {
        const Flooded& run = g_openFlood;
        if (run.gaveUp || g_listFlood.seconds >= 1e9)
            state.SkipWithError("not all shown");
        state.counters["shown_s"] = run.seconds;
        state.counters["gui_cpu_s"] = run.guiCpu;
        state.counters["rows"] = run.rows;
        state.counters["open_conversation_timer_gap_max_ms"] = run.gapCpuMs;
        state.counters["open_conversation_timer_gap_max_ms_budget"] = 33;
        state.counters["open_conversation_timer_gap_max_wall_ms"] = run.gapMs;
        if (g_listFlood.seconds > 0 && g_listFlood.seconds < 1e9) {
            state.counters["open_conversation_ratio"] = run.seconds / g_listFlood.seconds;
            state.counters["open_conversation_ratio_budget"] = 1.5;
            // The GUI thread's share of it, which the machine's other work moves less.
            state.counters["open_conversation_gui_cpu_ratio"] = run.guiCpu / g_listFlood.guiCpu;
        }
    }
}
BENCHMARK(BM_FloodIntoTheOpenConversation)
    ->Arg(kFlood)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What one more message costs once the conversation holds `already` messages: the GUI
// thread's processor time while 2,000 more come until they are shown, per message (and the
// real time beside it), in the open conversation and, beside it with no budget, with the
// chat list in front (what the rest of the app adds as the conversation grows). The least
// of three such floods in a row: one alone lasts a tenth of a second, and the machine's
// other work moved its figure by half.
std::map<std::pair<bool, int>, double> g_perMessageUs;

void perMessage(benchmark::State& state, bool open)
{
    constexpr int kMeasured = 2000;
    constexpr int kFloods = 3;
    const int already = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        App app;
        if (open)
            app.openConversation();
        app.flood(already);
        state.ResumeTiming();
        double seconds = 0;
        double cpu = 0;
        for (int i = 0; i < kFloods && !app.gaveUp; ++i) {
            const double took = app.flood(kMeasured);
            if (i == 0 || app.lastGuiCpu < cpu) {
                cpu = app.lastGuiCpu;
                seconds = took;
            }
        }
        state.counters["per_message_us"] = seconds * 1e6 / kMeasured;
        if (app.gaveUp)
            state.SkipWithError("not all shown");
        // The GUI thread's own processor time: what a growing conversation must not raise.
        const double us = cpu * 1e6 / kMeasured;
        g_perMessageUs[{open, already}] = us;
        state.counters["per_message_gui_cpu_us"] = us;
        if (already == 10000 && g_perMessageUs.count({open, 1000})) {
            const double ratio = us / g_perMessageUs[{open, 1000}];
            if (open) {
                state.counters["open_conversation_growth_ratio"] = ratio;
                state.counters["open_conversation_growth_ratio_budget"] = 1.5;
            } else {
                state.counters["list_growth_ratio"] = ratio;
            }
        }
    }
}

void BM_OpenConversationPerMessage(benchmark::State& state)
{
    perMessage(state, true);
}
BENCHMARK(BM_OpenConversationPerMessage)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ChatListPerMessage(benchmark::State& state)
{
    perMessage(state, false);
}
BENCHMARK(BM_ChatListPerMessage)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
