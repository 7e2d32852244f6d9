/*
 * Checks the short sound player against a silent sound service that records what was played. A
 * sound is loaded by name or set to vibrate and then played, and the service and the captured log
 * lines show the outcome.
 */
#include "PrivateChat/Common/KTAudioPlaySound.h"
#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "support/TestRegistry.h"

#include <QTest>

class TestKTAudioPlaySound : public QObject {
    Q_OBJECT
    QStringList logLines;

private slots:
    void initTestCase()
    {
        // Resources linked in from a static library are registered only through this call; without
        // it the sound files might not be found.
        Q_INIT_RESOURCE(media);
        // The sink captures this object, so cleanupTestCase() must take it out before the object
        // goes away.
        kit::Log::setSink([this](const QString& line) { logLines << line; });
    }
    void cleanupTestCase() { kit::Log::setSink(nullptr); }
    void init()
    {
        kit::SystemSound::setAudible(false);
        kit::SystemSound::reset();
        logLines.clear();
    }

    void aNameWithoutAFile()
    {
        KTAudioPlaySound sound;
        sound.initSystemSoundWithName("no_such_sound", "caf");
        QCOMPARE(sound.soundID(), 0u);
        QCOMPARE(logLines.filter("error_sound : Failed_to_create_sound").size(), 1);
        QCOMPARE(logLines.size(), 1);
        // Playing after a failed load must do nothing: the id is 0, no sound is recorded and no
        // second line is logged.
        sound.play();
        QVERIFY(kit::SystemSound::played().isEmpty());
        QCOMPARE(logLines.size(), 1);
    }

    void theRecordingCuesPlayAndGoWithThePlayer()
    {
        kit::VirtualClock clock;
        kit::SystemSound::SoundID id = 0;
        {
            // The inner scope destroys the player, so the check after it can see that the sound
            // was released along with it.
            KTAudioPlaySound begin;
            begin.initSystemSoundWithName("begin_record", "caf");
            id = begin.soundID();
            QVERIFY(id != 0);
            QVERIFY(kit::SystemSound::durationOf(id) > 0);
            begin.play();
            QCOMPARE(kit::SystemSound::played(), QList<kit::SystemSound::SoundID>{id});
        }
        QCOMPARE(kit::SystemSound::durationOf(id), 0.0);  // disposed
        QVERIFY(logLines.isEmpty());
    }

    void sharkVibrates()
    {
        KTAudioPlaySound shark;
        shark.initSystemShark();
        QCOMPARE(shark.soundID(), 4095u);
        shark.play();
        QCOMPARE(kit::SystemSound::vibrations(), 1);
    }
};

KT_TEST(TestKTAudioPlaySound)
#include "tst_KTAudioPlaySound.moc"
