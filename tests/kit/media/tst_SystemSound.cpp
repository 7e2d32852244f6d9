/*
 * Checks short system sounds from creation to disposal, with the log captured and playback silent
 * unless a test turns it on. Creating a sound gives an id, or 0 on failure; playing an id adds it
 * to a history, and its completion runs once the clock passes the sound's length. Vibration has an
 * id of its own and is counted apart.
 */
#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/media/SystemSound.h"
#include "kit/messaging/Messaging.h"
#include "support/TestRegistry.h"
#include "support/TestTurns.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSystemSound : public QObject {
    Q_OBJECT
    QStringList logLines;

private slots:
    void initTestCase()
    {
        // Registers the compiled-in resource files by name, which Qt needs when they are linked
        // from a static library.
        Q_INIT_RESOURCE(media);
        kit::Log::setSink([this](const QString& line) { logLines << line; });
    }
    // The sink captures this object, so it must be gone before the object is destroyed.
    void cleanupTestCase() { kit::Log::setSink(nullptr); }
    void init()
    {
        kit::SystemSound::reset();
        kit::SystemSound::setAudible(false);
        logLines.clear();
    }

    void shippedCuesUnderTheirNames_data()
    {
        QTest::addColumn<QUrl>("url");
        // The rows cover three ways to write a location: a qrc URL, a file URL and a bare path
        // without a scheme.
        QTest::newRow("new message") << QUrl("qrc" + kit::Messaging::resourceBundlePath() + "/in.caf");
        QTest::newRow("begin record")
            << QUrl::fromLocalFile("/System/Library/Audio/UISounds/begin_record.caf");
        QTest::newRow("end record") << QUrl("/System/Library/Audio/UISounds/end_record.caf");
    }
    void shippedCuesUnderTheirNames()
    {
        QFETCH(QUrl, url);
        const auto id = kit::SystemSound::create(url);
        // 0 stands for failure and kVibrate is reserved, so a real sound may get neither.
        QVERIFY(id != 0 && id != kit::SystemSound::kVibrate);
        QVERIFY(kit::SystemSound::durationOf(id) > 0.05 && kit::SystemSound::durationOf(id) < 1.0);
        QVERIFY(logLines.isEmpty());
    }

    void failedCreateLogsOnceAndPlaysNothing()
    {
        QTemporaryDir dir;
        QFile notWav(dir.filePath("x.caf"));
        QVERIFY(notWav.open(QIODevice::WriteOnly));
        // This file exists but holds no WAV, so it fails by its content; the other failing name
        // has no sound behind it. Each failure writes one log line.
        notWav.write("caff not a wav");
        notWav.close();
        QCOMPARE(kit::SystemSound::create(QUrl("/System/Library/Audio/UISounds/nothing.caf")), 0u);
        QCOMPARE(kit::SystemSound::create(QUrl::fromLocalFile(notWav.fileName())), 0u);
        QCOMPARE(logLines.size(), 2);
        QVERIFY(logLines[0].endsWith("error_sound : Failed_to_create_sound"));
        // Callers may pass on a failed id unchecked: playing or disposing 0 does nothing and
        // leaves no trace in the history.
        kit::SystemSound::play(0);
        kit::SystemSound::dispose(0);
        QVERIFY(kit::SystemSound::played().isEmpty());
    }

    void completionAfterTheSoundAndDispose()
    {
        kit::VirtualClock clock;
        const auto id = kit::SystemSound::create(QUrl("qrc:/media/messaging/in.caf"));
        QStringList done;
        // The callback disposes its own sound, so the service must cope with the entry vanishing
        // while its completion runs.
        kit::SystemSound::addCompletion(id, [&](kit::SystemSound::SoundID s) {
            done << QString::number(s);
            kit::SystemSound::dispose(s);  // as the new-message reminder does
        });
        kit::SystemSound::play(id);
        QCOMPARE(kit::SystemSound::played(), QList<kit::SystemSound::SoundID>({id}));
        // Stops just short of the end and then goes just past it, so rounding in the duration
        // can't decide the result.
        clock.advance(kit::SystemSound::durationOf(id) - 0.01);
        QVERIFY(done.isEmpty());
        clock.advance(0.02);
        QCOMPARE(done, QStringList({QString::number(id)}));
        kit::SystemSound::play(id);  // disposed: nothing
        clock.advance(1);
        QCOMPARE(done.size(), 1);
        // Disposal keeps the earlier history entry, and playing a disposed id adds none.
        QCOMPARE(kit::SystemSound::played().size(), 1);
    }

    void vibrationIsRecordedOnly()
    {
        kit::VirtualClock clock;
        int completed = 0;
        kit::SystemSound::addCompletion(kit::SystemSound::kVibrate,
                                        [&](kit::SystemSound::SoundID) { ++completed; });
        kit::SystemSound::vibrate();
        // Playing the reserved id counts as a vibration just like vibrate(), and the completion,
        // registered once, runs for both.
        kit::SystemSound::play(kit::SystemSound::kVibrate);
        clock.advance(1);
        QCOMPARE(kit::SystemSound::vibrations(), 2);
        QCOMPARE(completed, 2);
    }

    void realAudioPathNeverBlocks()
    {
        // Whatever the machine has (often no output at all), playing returns at once.
        kit::SystemSound::setAudible(true);
        const auto id = kit::SystemSound::create(QUrl("qrc:/media/UISounds/begin_record.caf"));
        kit::SystemSound::play(id);
        // Plays the same id again without waiting, and both calls enter the history whether or not
        // any output exists.
        kit::SystemSound::play(id);
        kt::test::runPostedTurns();  // the output has started, where it can
        kit::SystemSound::dispose(id);
        QCOMPARE(kit::SystemSound::played().size(), 2);
    }
};

KT_TEST(TestSystemSound)
#include "tst_SystemSound.moc"
