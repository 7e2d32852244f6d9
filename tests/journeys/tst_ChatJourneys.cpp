// Chat as the README describes it: a conversation begun from a person's page, every kind
// of message, kept for the next start.
#include "Journey.h"
#include "JourneySteps.h"
#include "kit/messaging/SqliteMessageStore.h"
#include "support/TestRegistry.h"
#include "support/fixtures/AccountFixtures.h"
#include "support/fixtures/ChatListFixtures.h"

#include <QDateTime>
#include <QDirIterator>

using namespace kt::journeys;
namespace fixtures = kt::test::fixtures;

namespace {

// Text, emoji, photo, location and voice, in the order sent.
const QList<int> kSentTypes{1, 1, 2, 4, 5};

QString typesOf(const QList<StoredMessage>& messages)
{
    QStringList out;
    for (const StoredMessage& m : messages)
        out << QStringLiteral("%1(delivery %2)").arg(m.type).arg(m.delivery);
    return out.join(u' ');
}

}  // namespace

// On the embedded messaging service: every kind of message goes out, shows in its bubble,
// is stored as delivered, and is there again after a restart.
class ChatJourney : public QObject {
    Q_OBJECT
private slots:
    void everyKindOfMessage()
    {
        Journey journey;
        App& app = journey.app();
        STEP(journey.isReady() && startLoggedIn(app));
        STEP(openPeerConversation(app));
        STEP(sendText(app, QStringLiteral("你好，张三")));
        STEP(sendEmoji(app));
        STEP(sendPhoto(app, journey.photos(1).first()));
        STEP(sendLocation(app));
        STEP(sendVoice(app));
        QVERIFY2(!app.scene().shows(QStringLiteral("消息发送失败")), qPrintable(app.scene().dump()));
        STEP(app.quit());

        const QList<StoredMessage> stored = storedMessages(app);
        QList<int> types;
        for (const StoredMessage& m : stored) {
            types << m.type;
            QCOMPARE(m.delivery, 2);
        }
        QVERIFY2(types == kSentTypes, qPrintable(typesOf(stored)));
        QCOMPARE(stored.first().text, QStringLiteral("你好，张三"));

        // The next start lists the conversation and shows what was sent.
        STEP(app.start());
        STEP(openTab(app, QStringLiteral("私聊")));
        STEP(app.tap(QStringLiteral("张三")));
        STEP(app.waitFor(
            [](const Scene& s) {
                return s.shows(QStringLiteral("上海市黄浦区")) &&
                       !s.ofClass(QStringLiteral("EMChatAudioBubbleView")).isEmpty();
            },
            QStringLiteral("the messages sent before the restart")));
    }

    // Another process writes a message into the user's store while the conversation list is
    // on screen (here this test, as the sqlite3 shell or a restored copy would): the list
    // shows it by itself, with no change of the program's own.
    void anotherProcessesMessageShowsOnTheList()
    {
        Journey journey;
        App& app = journey.app();
        STEP(journey.isReady() && startLoggedIn(app));
        STEP(openTab(app, QStringLiteral("私聊")));
        QString path;
        QDirIterator files(app.dataFolder(), {QStringLiteral("messages.sqlite")}, QDir::Files,
                           QDirIterator::Subdirectories);
        if (files.hasNext())
            path = files.next();
        QVERIFY2(!path.isEmpty(), "the user's message store");
        {
            const auto store = kit::SqliteMessageStore::open(path);
            QVERIFY(store);
            const QString peerUuid = QStringLiteral("2015120100000000000777");
            const QString me = fixtures::messagingIdOf(QString::fromLatin1(fixtures::kDemoUuid));
            QVERIFY(store->insertMessage(fixtures::peerMessage(
                fixtures::messagingIdOf(peerUuid), me,
                kit::MessageBody::text(QStringLiteral("从另一个进程写来")),
                fixtures::chatExt(QStringLiteral("李四"), QStringLiteral("热点用户"), 0, 0, peerUuid,
                                  QString::fromLatin1(fixtures::kDemoUuid)),
                QDateTime::currentMSecsSinceEpoch())));
        }
        STEP(app.waitForAll({QStringLiteral("李四"), QStringLiteral("从另一个进程写来")}));
    }
};
KT_TEST(ChatJourney)

// Two instances through a private Prosody, as `KT_PROSODY=1 ./run` beside
// `KT_PEER=1 ./run`: the demo user writes to 张三, who reads it and answers; each side sees
// the other's messages under the right name and the read states, also after a restart.
class TwoInstancesJourney : public QObject {
    Q_OBJECT
private slots:
    void chatBothWays()
    {
        Journey journey(true);
        App& user = journey.app();
        std::unique_ptr<App> peer = journey.secondApp(QStringLiteral("KTHotspotPeer"));
        STEP(journey.isReady() && startLoggedIn(user));
        STEP(startLoggedIn(*peer, kPeerPhone));

        STEP(openPeerConversation(user));
        STEP(sendText(user, QStringLiteral("张三，晚上一起吃饭吗？")));

        // The peer finds it in its conversation list, unread, and opens it.
        STEP(openTab(*peer, QStringLiteral("私聊")));
        STEP(peer->waitForAll({QStringLiteral("热点用户"), QStringLiteral("张三，晚上一起吃饭吗？")}));
        STEP(peer->tap(QStringLiteral("张三，晚上一起吃饭吗？")));
        STEP(peer->waitFor(
            [](const Scene& s) {
                return !s.named(QStringLiteral("inputTextView")).isEmpty() &&
                       s.shows(QStringLiteral("热点用户"));
            },
            QStringLiteral("the conversation with the demo user")));
        STEP(sendText(*peer, QStringLiteral("好啊，七点见")));

        // The answer reaches the user's open conversation; the user restarts and finds both.
        STEP(user.waitFor(QStringLiteral("好啊，七点见")));
        STEP(user.quit());
        STEP(user.start());
        STEP(openTab(user, QStringLiteral("私聊")));
        STEP(user.waitForAll({QStringLiteral("张三"), QStringLiteral("好啊，七点见")}));
        STEP(user.tap(QStringLiteral("张三")));
        STEP(user.waitForAll({QStringLiteral("张三，晚上一起吃饭吗？"), QStringLiteral("好啊，七点见")}));

        // Both stores hold both messages, delivered, and each side has read the other's.
        STEP(user.quit());
        STEP(peer->quit());
        for (App* app : {&user, peer.get()}) {
            const QList<StoredMessage> stored = storedMessages(*app);
            QStringList texts;
            for (const StoredMessage& m : stored)
                texts << m.text;
            QCOMPARE(texts,
                     (QStringList{QStringLiteral("张三，晚上一起吃饭吗？"), QStringLiteral("好啊，七点见")}));
            for (const StoredMessage& m : stored) {
                QCOMPARE(m.delivery, 2);
                QVERIFY2(m.read, qPrintable(m.text));
            }
            QVERIFY(stored.at(0).sender != stored.at(1).sender);
        }
        // The user's message was read by the peer (who opened it); the answer by the user.
        const QList<StoredMessage> mine = storedMessages(user);
        QVERIFY2(mine.at(0).readAcknowledged, "the peer's read state did not reach the user");
        const QList<StoredMessage> theirs = storedMessages(*peer);
        QVERIFY2(theirs.at(1).readAcknowledged, "the user's read state did not reach the peer");
    }
};
KT_TEST(TwoInstancesJourney)

#include "tst_ChatJourneys.moc"
