#pragma once

// A messaging user's store on disk as a long-time user has it: many conversations, each
// with a history of text, voice and picture messages carrying the app's ext, some unread.
// The chat screens' benchmarks load their conversation list and pages from it too.
#include "kit/messaging/SqliteMessageStore.h"

#include <QJsonObject>
#include <QString>
#include <memory>

namespace bench {

struct MessageStoreFixture {
    std::shared_ptr<kit::SqliteMessageStore> store;
    QStringList chatters;
    qint64 firstTime = 0;  // ms of the oldest message
    qint64 lastTime = 0;   // ms of the newest message
};

inline QString fixtureChatter(int i)
{
    return QStringLiteral("kt_%1").arg(100000 + i);
}

// Builds the store at `path` (a new file): `messages` spread round-robin over
// `conversations` peers, one a minute, every tenth a voice and every tenth a picture,
// the newest few of each conversation unread.
inline MessageStoreFixture buildMessageStore(const QString& path, int conversations = 1000,
                                             int messages = 100000)
{
    MessageStoreFixture f;
    f.store = kit::SqliteMessageStore::open(path);
    f.firstTime = 1'600'000'000'000;
    for (int c = 0; c < conversations; ++c)
        f.chatters << fixtureChatter(c);
    const QJsonObject ext{{"chat_from_nickname", QStringLiteral("小明")},
                          {"chat_from_avatar", "http://127.0.0.1/avatar/1.jpg"},
                          {"chat_from_uuid", "10000000000000000000000001"},
                          {"chat_to_nickname", QStringLiteral("小红")},
                          {"chat_to_avatar", "http://127.0.0.1/avatar/2.jpg"},
                          {"chat_to_uuid", "10000000000000000000000002"},
                          {"chat_follow_status", 1},
                          {"chat_follow_type", 0},
                          {"chat_defriend_status", 0}};
    QList<kit::MessagePtr> batch;
    for (int i = 0; i < messages; ++i) {
        const QString chatter = f.chatters[i % conversations];
        kit::MessageBodyPtr body;
        if (i % 10 == 3) {
            body = kit::MessageBody::voice({QStringLiteral("/data/attachments/%1.amr").arg(i), "audio", 4});
            body->setRemotePath(QStringLiteral("https://upload.example/%1.amr").arg(i));
        } else if (i % 10 == 7) {
            body = kit::MessageBody::image(QStringLiteral("/data/attachments/%1.jpg").arg(i), {800, 600},
                                           {240, 180});
            body->setRemotePath(QStringLiteral("https://upload.example/%1.jpg").arg(i));
        } else {
            body = kit::MessageBody::text(QStringLiteral("今天的网速很快，大家觉得呢？ message %1").arg(i));
        }
        const bool own = i % 3 == 0;
        const auto m = kit::Message::create(chatter, {body});
        m->setFrom(own ? QStringLiteral("me") : chatter);
        m->setTo(own ? chatter : QStringLiteral("me"));
        m->setTimestamp(f.firstTime + qint64(i) * 60'000);
        m->setExt(ext);
        m->setIsRead(own || i < messages - 3 * conversations);
        m->setDeliveryState(kit::MessageDeliveryState::Delivered);
        batch << m;
        if (batch.size() == 5000) {
            f.store->insertMessages(batch);
            batch.clear();
        }
    }
    f.store->insertMessages(batch);
    f.lastTime = f.firstTime + qint64(messages - 1) * 60'000;
    return f;
}

}  // namespace bench
