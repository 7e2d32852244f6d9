// The chat tab's conversation list refreshed from the messaging user's SQLite store: 1,000
// conversations whose latest messages carry the app's nine-key extension (texts with
// emoticon codes, photos, voice messages, relation notices), unread counts, and drafts for
// a tenth of them. One refresh builds every row with its second line and draft, sorts the
// rows and totals the badge, as the list does whenever it shows.
// Budget: under 5 ms. The same refresh right after the store took one received message,
// and the first after a burst of them (the list refreshes on every unread-count change),
// under 5 ms too; and the refresh after one message at 10,000 conversations against 1,000
// (budget 12: no worse than linear with a margin).
#include "BenchMain.h"
#include "Common/KTAccessNetInfo.h"
#include "PrivateChat/SubClass/ChatView/KTChatMemento.h"
#include "PrivateChat/SubClass/KTChatListRows.h"
#include "kit/core/Clock.h"
#include "kit/messaging/InProcessChatManager.h"
#include "kit/messaging/Messaging.h"
#include "kit/messaging/ReceivedWriter.h"
#include "kit/messaging/SqliteMessageStore.h"
#include "support/AppFixture.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

namespace {

constexpr int kConversations = 1000;
constexpr int kBurst = 1000;  // received messages, written as the writer's batches are
const QString kMe = QStringLiteral("me");

QJsonObject ext(int i, bool own, int followType)
{
    const QString peerName = QStringLiteral("好友%1").arg(i);
    const QString peerUuid = QStringLiteral("2015120100000000%1").arg(i, 10, 10, QLatin1Char('0'));
    return {
        {"chat_from_nickname", own ? QStringLiteral("我") : peerName},
        {"chat_to_nickname", own ? peerName : QStringLiteral("我")},
        {"chat_from_avatar", "http://127.0.0.1/avatar/" + (own ? QStringLiteral("me") : peerUuid) + ".jpg"},
        {"chat_to_avatar", "http://127.0.0.1/avatar/" + (own ? peerUuid : QStringLiteral("me")) + ".jpg"},
        {"chat_from_uuid", own ? QStringLiteral("10000000000000000000000009") : peerUuid},
        {"chat_to_uuid", own ? peerUuid : QStringLiteral("10000000000000000000000009")},
        {"chat_follow_status", i % 4},
        {"chat_follow_type", followType},
        {"chat_defriend_status", 0}};
}

std::shared_ptr<kit::SqliteMessageStore> buildStore(const QString& path, int conversations = kConversations)
{
    auto store = kit::SqliteMessageStore::open(path);
    QList<kit::MessagePtr> batch;
    const qint64 start = 1'690'000'000'000;
    for (int i = 0; i < conversations; ++i) {
        const QString peer = QStringLiteral("kt_%1").arg(100000 + i);
        for (int k = 0; k < 5; ++k) {
            const bool own = (i + k) % 2 == 0;
            int followType = 0;
            kit::MessageBodyPtr body;
            switch ((i + k) % 4) {
                case 0:
                    body = kit::MessageBody::text(QStringLiteral("晚上一起吃饭吗[):][:D] 好的 %1").arg(i));
                    break;
                case 1:
                    body = kit::MessageBody::image(QStringLiteral("/data/attachments/%1.jpg").arg(i),
                                                   {800, 600}, {240, 180});
                    break;
                case 2:
                    body = kit::MessageBody::voice(
                        {QStringLiteral("/data/attachments/%1.amr").arg(i), "audio", 4});
                    break;
                default:
                    body = kit::MessageBody::text(QString(""));
                    followType = 1;
                    break;
            }
            const auto m = kit::Message::create(peer, {body});
            m->setFrom(own ? kMe : peer);
            m->setTo(own ? peer : kMe);
            m->setConversationChatter(peer);
            m->setTimestamp(start + qint64(i * 7 % conversations) * 60'000 + k * 1000);
            m->setExt(ext(i, own, followType));
            m->setIsRead(own || k < 5 - i % 4);
            m->setDeliveryState(kit::MessageDeliveryState::Delivered);
            batch << m;
        }
    }
    store->insertMessages(batch);
    return store;
}

void BM_ConversationListRefresh(benchmark::State& state)
{
    kt::test::AppFixture fixture;
    kit::VirtualClock clock(1'700'000'000);
    QTemporaryDir dir;
    KTAccessNetInfo::resetShared();
    KTAccessNetInfo::shareKTAccessNetInfo().setImcloudid(kMe);
    kit::Messaging::sharedInstance().install(
        std::make_unique<kit::InProcessChatManager>(buildStore(dir.filePath("messages.sqlite"))));
    for (int i = 0; i < kConversations; i += 10)
        KTChatMemento::setDraft(QStringLiteral("还没写完的话 %1").arg(i),
                                QStringLiteral("kt_%1").arg(100000 + i));

    qsizetype rows = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        const KTChatListRows::Rows built = KTChatListRows::loadRows(KTChatMemento::drafts());
        const QString badge = KTChatListRows::badgeText(built.unreadTotal);
        rows = built.rows.size();
        benchmark::DoNotOptimize(badge);
    }
    state.counters["rows"] = double(rows);
    state.counters["refresh_ms"] =
        timer.nsecsElapsed() / 1e6 / std::max<benchmark::IterationCount>(1, state.iterations());
    state.counters["refresh_ms_budget"] = 5.0;
    kit::Messaging::sharedInstance().reset();
    KTAccessNetInfo::resetShared();
}
BENCHMARK(BM_ConversationListRefresh)->Unit(benchmark::kMillisecond);

// A text received from the peer of conversation `i`, newer than anything before.
kit::MessagePtr received(int i, qint64 time)
{
    const QString peer = QStringLiteral("kt_%1").arg(100000 + i);
    const auto m =
        kit::Message::create(peer, {kit::MessageBody::text(QStringLiteral("刚收到的消息 %1").arg(time))});
    m->setFrom(peer);
    m->setTo(kMe);
    m->setConversationChatter(peer);
    m->setTimestamp(time);
    m->setExt(ext(i, false, 0));
    return m;
}

// Refreshes of the list of `conversations` that each follow `written` received messages
// (from 50 peers at most, in the writer's batches): the median in ms.
double refreshAfterWrites(int conversations, int written, int rounds)
{
    kt::test::AppFixture fixture;
    kit::VirtualClock clock(1'700'000'000);
    QTemporaryDir dir;
    KTAccessNetInfo::resetShared();
    KTAccessNetInfo::shareKTAccessNetInfo().setImcloudid(kMe);
    const auto store = buildStore(dir.filePath("messages.sqlite"), conversations);
    kit::Messaging::sharedInstance().install(std::make_unique<kit::InProcessChatManager>(store));
    for (int i = 0; i < conversations; i += 10)
        KTChatMemento::setDraft(QStringLiteral("还没写完的话 %1").arg(i),
                                QStringLiteral("kt_%1").arg(100000 + i));
    // The list as it shows before the first message comes; it keeps its rows as the
    // chat tab does.
    KTChatListRows::RowCache rowCache;
    benchmark::DoNotOptimize(KTChatListRows::loadRows(KTChatMemento::drafts(), &rowCache).rows.size());

    qint64 time = 1'800'000'000'000;
    std::vector<qint64> spentNs;
    for (int round = 0; round < rounds; ++round) {
        QList<kit::MessagePtr> batch;
        for (int n = 0; n < written; ++n) {
            // A burst comes from a few peers (50, as a flood's senders).
            batch << received((round * 37 + n % 50 * 13) % conversations, ++time);
            if (batch.size() == kit::ReceivedWriter::maxBatch || n == written - 1) {
                store->insertReceivedMessages(batch);
                batch.clear();
            }
        }
        QElapsedTimer timer;
        timer.start();
        const KTChatListRows::Rows built = KTChatListRows::loadRows(KTChatMemento::drafts(), &rowCache);
        benchmark::DoNotOptimize(KTChatListRows::badgeText(built.unreadTotal));
        spentNs.push_back(timer.nsecsElapsed());
    }
    kit::Messaging::sharedInstance().reset();
    KTAccessNetInfo::resetShared();
    // The median: a busy machine's other work lengthens a few rounds a lot.
    std::nth_element(spentNs.begin(), spentNs.begin() + rounds / 2, spentNs.end());
    return double(spentNs[rounds / 2]) / 1e6;
}

void BM_ConversationListRefreshAfterWrites(benchmark::State& state)
{
    double afterWrite = 0;
    double afterBurst = 0;
    double afterWrite10x = 0;
    for (auto _ : state) {
        afterWrite = refreshAfterWrites(kConversations, 1, 100);
        afterBurst = refreshAfterWrites(kConversations, kBurst, 10);
        afterWrite10x = refreshAfterWrites(10 * kConversations, 1, 40);
    }
    state.counters["after_write_ms"] = afterWrite;
    state.counters["after_write_ms_budget"] = 5.0;
    state.counters["after_burst_ms"] = afterBurst;
    state.counters["after_burst_ms_budget"] = 5.0;
    state.counters["after_write_10x_ms"] = afterWrite10x;
    state.counters["growth_10x_ratio"] = afterWrite10x / afterWrite;
    state.counters["growth_10x_ratio_budget"] = 12.0;
}
BENCHMARK(BM_ConversationListRefreshAfterWrites)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
