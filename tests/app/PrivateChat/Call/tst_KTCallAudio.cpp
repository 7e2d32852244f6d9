#include "PrivateChat/SubClass/Call/KTCallAudio.h"
#include "kit/media/AudioPlayer.h"
#include "kit/media/AudioSession.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"

#include <QTest>

class TestKTCallAudio : public QObject {
    Q_OBJECT
    std::unique_ptr<kt::test::AppFixture> app;

    static kit::AudioSession& session() { return kit::AudioSession::sharedInstance(); }

private slots:
    void init()
    {
        app = std::make_unique<kt::test::AppFixture>();
        session().reset();
        kit::AudioPlayer::reset();
    }
    void cleanup()
    {
        session().reset();
        kit::AudioPlayer::reset();
        app.reset();
    }

    // Talking takes play-and-record and hanging up gives back what was there, asking the
    // session only for what changes.
    void talkAndGiveBack_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("taking");
        const QString playAndRecord = kit::AudioSession::CategoryPlayAndRecord;
        QTest::newRow("ambient") << kit::AudioSession::CategoryAmbient
                                 << QStringList{"category " + playAndRecord, "active 1"};
        QTest::newRow("playback") << kit::AudioSession::CategoryPlayback
                                  << QStringList{"category " + playAndRecord, "active 1"};
        QTest::newRow("already play and record") << playAndRecord << QStringList{};
    }
    void talkAndGiveBack()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, taking);
        session().setCategory(before);
        const qsizetype asked = session().requests().size();
        KTCallAudio audio;
        QVERIFY(audio.savedCategory().isEmpty());
        audio.takeForTalk();
        QCOMPARE(audio.savedCategory(), before);
        QCOMPARE(session().category(), kit::AudioSession::CategoryPlayAndRecord);
        QCOMPARE(session().requests().mid(asked), taking);
        audio.giveBack();
        QCOMPARE(session().category(), before);
        QVERIFY(session().isActive());
        KTCallAudio::release();
        QVERIFY(!session().isActive());
    }

    // Hanging up a call that was never answered keeps the category and holds the session.
    void giveBackUnanswered()
    {
        session().setCategory(kit::AudioSession::CategoryPlayback);
        KTCallAudio audio;
        audio.giveBack();
        QCOMPARE(session().category(), kit::AudioSession::CategoryPlayback);
        QVERIFY(session().isActive());
    }

    void loudspeaker()
    {
        KTCallAudio audio;
        audio.setLoudspeaker(true);
        QCOMPARE(session().outputOverride(), kit::AudioSession::PortOverride::Speaker);
        QVERIFY(session().isActive());
        audio.setLoudspeaker(false);
        QCOMPARE(session().outputOverride(), kit::AudioSession::PortOverride::None);
    }

    // The ring loops the bundle's tone; a second begin starts it afresh.
    void ring()
    {
        KTCallAudio audio;
        audio.stopRing();  // nothing rings yet
        audio.beginRing();
        audio.beginRing();
        const QStringList played = kit::AudioPlayer::played();
        QCOMPARE(played.size(), 2);
        QVERIFY(played.first().endsWith(QStringLiteral("callRing.mp3")));
        audio.stopRing();
    }
};

KT_TEST(TestKTCallAudio)
#include "tst_KTCallAudio.moc"
