// Chat as the README describes it: a conversation begun from a person's page, every kind
// of message, kept for the next start.
#include "Journey.h"
#include "JourneySteps.h"
#include "support/TestRegistry.h"

using namespace kt::journeys;

namespace {

// Voice, text, emoji, photo and location, in the order sent.
const QList<int> kSentTypes{5, 1, 1, 2, 4};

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
        STEP(sendVoice(app));
        STEP(sendText(app, QStringLiteral("你好，张三")));
        STEP(sendEmoji(app));
        STEP(sendPhoto(app, journey.photos(1).first()));
        STEP(sendLocation(app));
        QVERIFY2(!app.scene().shows(QStringLiteral("消息发送失败")), qPrintable(app.scene().dump()));
        STEP(app.quit());

        const QList<StoredMessage> stored = storedMessages(app);
        QList<int> types;
        for (const StoredMessage& m : stored) {
            types << m.type;
            QCOMPARE(m.delivery, 2);
        }
        QVERIFY2(types == kSentTypes, qPrintable(typesOf(stored)));
        QCOMPARE(stored.at(1).text, QStringLiteral("你好，张三"));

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
};
KT_TEST(ChatJourney)

#include "tst_ChatJourneys.moc"
