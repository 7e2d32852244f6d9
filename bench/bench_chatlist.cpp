// The chat tab's conversation list refreshed from the messaging user's SQLite store: 1,000
// conversations whose latest messages carry the app's nine-key extension (texts with
// emoticon codes, photos, voice messages, relation notices), unread counts, and drafts for
// a tenth of them. One refresh builds every row with its second line and draft, sorts the
// rows and totals the badge, as the list does whenever it shows.
// Budget: under 5 ms.
#include "BenchMain.h"
#include "Common/KTAccessNetInfo.h"
#include "PrivateChat/SubClass/ChatView/KTChatMemento.h"
#include "PrivateChat/SubClass/KTChatListRows.h"
#include "kit/core/Clock.h"
#include "kit/messaging/InProcessChatManager.h"
#include "kit/messaging/Messaging.h"
#include "kit/messaging/SqliteMessageStore.h"
#include "support/AppFixture.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

constexpr int kConversations = 1000;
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

std::shared_ptr<kit::SqliteMessageStore> buildStore(const QString& path)
{
    auto store = kit::SqliteMessageStore::open(path);
    QList<kit::MessagePtr> batch;
    const qint64 start = 1'690'000'000'000;
    for (int i = 0; i < kConversations; ++i) {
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
            m->setTimestamp(start + qint64(i * 7 % kConversations) * 60'000 + k * 1000);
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

}  // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
