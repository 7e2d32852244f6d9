/*
 * Runs the shared device manager through recording, playback and audio session changes, with a
 * test input as the sound source and a clock that the tests move by hand. Small helpers wrap the
 * asynchronous calls and collect what each completion reports, so a test can start something,
 * advance the clock and then look at the result. Two kinds of waiting are mixed: advancing the
 * clock makes recorders and players progress, while turning the event loop lets a conversion come
 * back from its worker. A finished recording leaves an AMR file, and playing that file first makes
 * a WAV twin beside it, which later plays use again.
 */
#include "DeviceEnvironment.h"

#include "External/VoiceConvert/EMVoiceConverter.h"
#include "kit/media/WavFile.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace kt::test;

namespace {

using Kind = kit::AudioRecorder::TestInput::Kind;

// Holds what one completion reported. The defaults are values that no tested completion gives, so
// an untouched result is easy to tell: not called, with a duration of -1.
struct StopResult {
    bool called = false;
    QString path;
    int duration = -1;
    EMError error;
};

// Maps a null error to 0, so that one integer column can hold success and failure alike.
int codeOf(const EMError& error)
{
    return error ? error->code : 0;
}

// Puts category and activity in one list, so a single comparison checks both and a mismatch prints
// both. Element 1 is the activity, which the too-short recording reads on its own.
QStringList sessionState()
{
    auto& m = EMCDDeviceManager::sharedInstance();
    return {m.currCategory(), m.currActive() ? "active" : "inactive"};
}

// The session expected once a recording or a started play is over.
const QStringList kRestored{"AVAudioSessionCategoryAmbient", "inactive"};
// The session expected while a player runs. It is also what a play that fails with -101 leaves
// behind, since no player ran whose end would restore it.
const QStringList kPlayback{"AVAudioSessionCategoryPlayback", "active"};

}  // namespace

class TestEMCDDeviceManagerMedia : public QObject {
    Q_OBJECT
    std::unique_ptr<DeviceEnvironment> env;
    EMCDDeviceManager& manager = EMCDDeviceManager::sharedInstance();

    // The completion has to run before the manager's call returns: the lambda captures a local by
    // reference, and its value is returned at once.
    EMError start(const QString& name)
    {
        // Starts as a real error, so a completion that never ran fails the callers' check for no
        // error instead of passing as a null. Success is checked on the error itself, because
        // codeOf would give 0 for this one too.
        EMError error = kit::MediaError{"not called", 0};
        manager.asyncStartRecordingWithFileName(name, [&](const EMError& e) { error = e; });
        return error;
    }
    // The lambda shares ownership of the result, so a completion that arrives after this returns
    // still writes to live memory. Callers read it at once where the answer is immediate, and
    // otherwise wait for called.
    std::shared_ptr<StopResult> stop()
    {
        auto result = std::make_shared<StopResult>();
        manager.asyncStopRecordingWithCompletion(
            [result](const QString& path, int duration, const EMError& error) {
                *result = {true, path, duration, error};
            });
        return result;
    }
    // Records `seconds` of the current input under `name` into an AMR file.
    QString recordAmr(const QString& name, double seconds)
    {
        start(name);
        env->clock.advance(seconds);
        auto result = stop();
        // The AMR file is ready only when the completion has run, which needs the event loop. On a
        // time-out the empty path makes the callers' checks of the path fail.
        if (!QTest::qWaitFor([&] { return result->called; }, kt::test::kWaitMs))
            return {};
        return result->path;
    }
    // Fills only called and error, as a play's completion carries nothing else; path and duration
    // keep their defaults.
    std::shared_ptr<StopResult> play(const QString& path)
    {
        auto result = std::make_shared<StopResult>();
        manager.asyncPlayingWithPath(path, [result](const EMError& error) {
            result->called = true;
            result->error = error;
        });
        return result;
    }
    // Until a conversion on the worker has been handed back.
    void settle(const std::function<bool()>& done) { QVERIFY(QTest::qWaitFor(done, kt::test::kWaitMs)); }

private slots:
    // Qt Test calls this before each test function and each data row, so no row sees the
    // environment of the row before.
    void init() { env = std::make_unique<DeviceEnvironment>(); }
    // Needed although init assigns a new environment: make_unique would build the new one before
    // the assignment destroyed the old, and the two would overlap.
    void cleanup() { env.reset(); }

    // One recording from start to stop: the completion's path, seconds and error, the
    // files left in the chatbuffer folder, and the session restored.
    void recording_data()
    {
        // The path column holds a bare file name, or nothing where the completion gives no path;
        // the files column is the whole folder listing after the stop.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("input");
        QTest::addColumn<bool>("endFails");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QStringList>("files");

        const int tone = int(Kind::Tone);
        QTest::newRow("exactly 1.0 s")
            << "a" << tone << false << 1.0 << 0 << "a.amr" << 1 << QStringList{"a.amr"};
        // Seconds are cut, not rounded: 5.9 gives 5.
        QTest::newRow("5.9 s") << "a" << tone << false << 5.9 << 0 << "a.amr" << 5 << QStringList{"a.amr"};
        // The extension in the given name is replaced, so the file that comes out is named for
        // what it holds.
        QTest::newRow("abc.mp3") << "abc.mp3" << tone << false << 2.0 << 0 << "abc.amr" << 2
                                 << QStringList{"abc.amr"};
        // Just under the one-second minimum: -100, no path and a duration of 0. Nothing is
        // converted, so the recorder's WAV is what stays in the folder.
        QTest::newRow("0.99 s") << "a" << tone << false << 0.99 << -100 << "" << 0 << QStringList{"a.wav"};
        // The AMR file the coder began holds no speech and goes; the recording stays.
        QTest::newRow("no samples") << "a" << int(Kind::NoSamples) << false << 2.0 << 1035 << "" << 2
                                    << QStringList{"a.wav"};
        // Same code as the row above, but a duration of 0 instead of 2: there the recording itself
        // succeeded and the conversion failed, here the recording failed.
        QTest::newRow("recorder ends unsuccessfully")
            << "a" << tone << true << 2.0 << 1035 << "" << 0 << QStringList{"a.wav"};
    }
    void recording()
    {
        QFETCH(QString, name);
        QFETCH(int, input);
        QFETCH(bool, endFails);
        QFETCH(double, seconds);
        QFETCH(int, code);
        QFETCH(QString, path);
        QFETCH(int, duration);
        QFETCH(QStringList, files);

        DeviceEnvironment::useInput(Kind(input));
        QVERIFY(!start(name));
        QCOMPARE(sessionState(), (QStringList{"AVAudioSessionCategoryRecord", "active"}));
        env->clock.advance(seconds);
        kit::AudioRecorder::setNextRecordingFails(endFails);
        auto result = stop();
        // A time-out inside settle is recorded as a failure but returns only from settle, so the
        // comparisons below still run and then see the defaults of StopResult.
        settle([&] { return result->called; });
        QCOMPARE(codeOf(result->error), code);
        // An empty column must not go through buffer, which would turn it into a path. QString
        // compares null and empty as equal, so this accepts either.
        QCOMPARE(result->path, path.isEmpty() ? QString() : env->buffer(path));
        QCOMPARE(result->duration, duration);
        if (code == -100) {
            // The recorder runs on for a second, and the session is restored when it ends.
            QVERIFY(manager.isRecording());
            QCOMPARE(sessionState()[1], QString("active"));
            // The two steps bound the recorder's end from both sides: 0.5 s is inside the extra
            // second, and 0.5 + 0.6 = 1.1 s is past it.
            env->clock.advance(0.5);
            QVERIFY(manager.isRecording());
            env->clock.advance(0.6);
            QTRY_VERIFY(!manager.isRecording());
        }
        // Polled, because the session need not be restored yet when the completion runs.
        QTRY_COMPARE(sessionState(), kRestored);
        QCOMPARE(QDir(env->buffer()).entryList(QDir::Files), files);
    }

    void startRefusals_data()
    {
        // Names that are empty, stand for a folder or contain a separator, so they do not name one
        // plain file in the chatbuffer folder.
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("parent") << "../x";
        QTest::newRow("folder") << "a/b";
        QTest::newRow("dot") << ".";
        QTest::newRow("backslash") << "a\\b";
    }
    void startRefusals()
    {
        QFETCH(QString, name);
        const EMError error = start(name);
        QCOMPARE(codeOf(error), 1010);
        QCOMPARE(error->domain, QString("error.notFound"));
        QVERIFY(!manager.isRecording());
        // The refusal has to come before any side effect: no session request and no file.
        QVERIFY(kit::AudioSession::sharedInstance().requests().isEmpty());
        QVERIFY(QDir(env->buffer()).entryList(QDir::Files).isEmpty());
        // Meant for the "../x" row: a file written outside the folder would not show in the
        // listing above.
        QVERIFY(!QFile::exists(env->home.filePath("x.wav")));
    }

    void startWhileRecordingAndStopWithout()
    {
        // No waiting here: with nothing being recorded, the completion runs inside the call.
        auto none = stop();
        QVERIFY(none->called);
        QCOMPARE(codeOf(none->error), -103);
        QCOMPARE(none->error->domain, QString("error.recordNotBegin"));
        QVERIFY(none->path.isNull());

        QVERIFY(!start("a"));
        // A second start is refused, and the recording under "a" goes on.
        QCOMPARE(codeOf(start("b")), -102);
        env->clock.advance(0.5);
        QCOMPARE(codeOf(stop()->error), -100);
        // Within the second after a too-short stop the recorder still runs.
        env->clock.advance(0.5);
        QCOMPARE(codeOf(start("b")), -102);
        // The two half seconds bring the time since the stop to 1.0 s, which is enough for the
        // recorder to end and a new start to be accepted.
        env->clock.advance(0.5);
        QTRY_VERIFY(!manager.isRecording());
        QVERIFY(!start("b"));
        // Ends the recording that the line above began, so it does not run on past the test.
        manager.cancelCurrentRecording();
    }

    // Playing: which file the player got, the completion, and the session after.
    void playing_data()
    {
        QTest::addColumn<QString>("setup");  // "amr", "twin only", "wav", "junk", "no speech", "none"
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("ending");
        QTest::addColumn<QString>("played");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("session");

        const int normal = int(kit::AudioPlayer::TestEnding::Normal);
        QTest::newRow("AMR") << "amr"
                             << "v.amr" << normal << "v.wav" << 0 << kRestored;
        // The source is deleted before the play, which still succeeds: a twin that exists is
        // enough.
        QTest::newRow("twin present, source gone") << "twin only"
                                                   << "v.amr" << normal << "v.wav" << 0 << kRestored;
        QTest::newRow("a WAV plays itself") << "wav"
                                            << "w.wav" << normal << "w.wav" << 0 << kRestored;
        // With no file to play, the played column stays empty, and the session remains in playback
        // instead of being restored.
        QTest::newRow("not AMR") << "junk"
                                 << "j.amr" << normal << "" << -101 << kPlayback;
        // The decoder writes a WAV header before it finds no frame: that is no conversion.
        QTest::newRow("AMR without speech") << "no speech"
                                            << "s.amr" << normal << "" << -101 << kPlayback;
        QTest::newRow("missing") << "none"
                                 << "gone.amr" << normal << "" << -101 << kPlayback;
        // Once a player has started, a bad end still restores the session; this row and the next
        // differ from a normal end only in the code 1037.
        QTest::newRow("unsuccessful end")
            << "amr"
            << "v.amr" << int(kit::AudioPlayer::TestEnding::Unsuccessful) << "v.wav" << 1037 << kRestored;
        QTest::newRow("decode error")
            << "amr"
            << "v.amr" << int(kit::AudioPlayer::TestEnding::DecodeError) << "v.wav" << 1037 << kRestored;
    }
    void playing()
    {
        QFETCH(QString, setup);
        QFETCH(QString, path);
        QFETCH(int, ending);
        QFETCH(QString, played);
        QFETCH(int, code);
        QFETCH(QStringList, session);

        if (setup == "amr" || setup == "twin only") {
            QCOMPARE(recordAmr("v", 1.0), env->buffer("v.amr"));
            // The twin is made by hand because a finished recording leaves only the AMR file.
            QVERIFY(manager.convertAMR(env->buffer("v.amr"), env->buffer("v.wav")));
            if (setup == "amr")
                QVERIFY(QFile::remove(env->buffer("v.wav")));
            else
                QVERIFY(QFile::remove(env->buffer("v.amr")));
        } else if (setup == "wav") {
            QVERIFY(recordAmr("w", 1.0).endsWith("w.amr"));
            QVERIFY(manager.convertAMR(env->buffer("w.amr"), env->buffer("w.wav")));
            QVERIFY(QFile::remove(env->buffer("w.amr")));
        } else if (setup == "junk") {
            QFile junk(env->buffer("j.amr"));
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("not a voice file");
        } else if (setup == "no speech") {
            QVERIFY(kit::Files::writeAtomic(env->buffer("s.amr"), "#!AMR\n"));
        }
        // The setup may have recorded and so used the session; after the reset, what is checked
        // below comes from the play alone.
        kit::AudioSession::sharedInstance().reset();
        kit::AudioPlayer::setTestEnding(kit::AudioPlayer::TestEnding(ending));

        auto result = play(env->buffer(path));
        if (code == -101) {
            settle([&] { return result->called; });
        } else {
            // The conversion has to come back before the player exists, and advancing the clock
            // earlier would move nothing.
            QTRY_VERIFY(manager.isPlaying());
            QCOMPARE(sessionState(), kPlayback);
            QVERIFY(!result->called);
            // The setups with a playable file record 1.0 s, so this step reaches the end exactly,
            // and the completion runs within it.
            env->clock.advance(1.0);
            QVERIFY(result->called);
        }
        QCOMPARE(codeOf(result->error), code);
        // Nothing a failed conversion left is taken for the converted file next time.
        if (code == -101)
            QVERIFY(!QFile::exists(env->buffer(QFileInfo(path).completeBaseName() + ".wav")));
        // Compares the whole list, so playing the right file twice fails as well as playing the
        // wrong one.
        QCOMPARE(kit::AudioPlayer::played(),
                 played.isEmpty() ? QStringList() : QStringList{env->buffer(played)});
        QCOMPARE(sessionState(), session);
        QVERIFY(!manager.isPlaying());
    }

    void aSecondPlayOrAStopDropsTheFirstCompletion()
    {
        QVERIFY(!recordAmr("v", 2.0).isEmpty());
        auto first = play(env->buffer("v.amr"));
        QTRY_VERIFY(manager.isPlaying());
        env->clock.advance(0.5);
        auto second = play(env->buffer("v.amr"));
        QVERIFY(manager.isPlaying());
        // Now 2.5 s have passed since the first play and 2.0 s since the second. Both would have
        // ended by themselves, so the missing first call shows it was dropped, not late.
        env->clock.advance(2.0);
        QVERIFY(!first->called);
        QVERIFY(second->called);
        QVERIFY(!second->error);
        QCOMPARE(sessionState(), kRestored);

        auto stopped = play(env->buffer("v.amr"));
        // Needs no waiting: the first play made the twin, so the player starts within the call.
        QVERIFY(manager.isPlaying());
        manager.stopPlaying();
        QVERIFY(!manager.isPlaying());
        QCOMPARE(sessionState(), kRestored);
        // Well past the 2 s of the recording, so a completion that was still pending would have
        // run.
        env->clock.advance(5);
        QVERIFY(!stopped->called);
    }

    // A stop while the twin is still being made: that play never starts. Conversions
    // come back in order, so once a later play runs the first one's turn has passed.
    void aStopWhileConvertingPlaysNothing()
    {
        QVERIFY(!recordAmr("v", 1.0).isEmpty());
        QVERIFY(!recordAmr("w", 1.0).isEmpty());
        auto stopped = play(env->buffer("v.amr"));
        // The event loop has not turned since the play, so its conversion cannot have been handed
        // back yet.
        manager.stopPlaying();
        auto later = play(env->buffer("w.amr"));
        QTRY_VERIFY(manager.isPlaying());
        env->clock.advance(1.0);
        QVERIFY(later->called);
        QVERIFY(!stopped->called);
        QCOMPARE(kit::AudioPlayer::played(), QStringList{env->buffer("w.wav")});
        // The stop cancels the play, not the conversion: the twin is finished and can serve a
        // later play.
        QVERIFY(QFile::exists(env->buffer("v.wav")));
    }

    void sessionSwitch()
    {
        auto& session = kit::AudioSession::sharedInstance();
        QVERIFY(!manager.setupAudioSessionCategory(EMAudioSessionModeRecord, true));
        QVERIFY(!manager.setupAudioSessionCategory(EMAudioSessionModeRecord, true));
        // Two equal calls, one pair of requests: the second finds nothing to change.
        QCOMPARE(session.requests(), (QStringList{"category AVAudioSessionCategoryRecord", "active 1"}));

        // A failed activation: 1035, nothing kept, and the next request tries again.
        session.reset();
        session.setActivationFails(true);
        const EMError failed = manager.setupAudioSessionCategory(EMAudioSessionModePlayback, false);
        QCOMPARE(codeOf(failed), 1035);
        QCOMPARE(failed->domain, QString("error.initPlayerFail"));
        // The manager still reports the state from before the failed call.
        QCOMPARE(sessionState(), (QStringList{"AVAudioSessionCategoryRecord", "active"}));
        session.setActivationFails(false);
        QVERIFY(!manager.setupAudioSessionCategory(EMAudioSessionModePlayback, false));
        // Both attempts set the category, so the failed one was not remembered as done.
        // Deactivating carries "notify", activating above does not.
        QCOMPARE(session.requests(),
                 (QStringList{"category AVAudioSessionCategoryPlayback", "active 0 notify",
                              "category AVAudioSessionCategoryPlayback", "active 0 notify"}));

        // A category set behind its back: the same request skips setting it.
        session.setCategory(kit::AudioSession::CategoryPlayAndRecord);
        QVERIFY(!manager.setupAudioSessionCategory(EMAudioSessionModePlayback, false));
        // The category set from outside survives, which shows that the manager compares a request
        // with what it remembers and not with the session itself.
        QCOMPARE(session.category(), kit::AudioSession::CategoryPlayAndRecord);
        // Modes other than 1 and 2 are the default.
        QVERIFY(!manager.setupAudioSessionCategory(7, false));
        QCOMPARE(session.category(), kit::AudioSession::CategoryAmbient);
    }

    // One voice message from the microphone to the speaker.
    void aVoiceRoadEndToEnd()
    {
        const QString amr = recordAmr("voice", 3.0);
        QCOMPARE(amr, env->buffer("voice.amr"));
        // A frame covers 20 ms, so 3 s are 150 frames of 32 bytes after the six-byte magic: 4,806
        // bytes.
        QCOMPARE(QFileInfo(amr).size(), 6 + 150 * 32);
        QVERIFY(!QFile::exists(env->buffer("voice.wav")));
        QCOMPARE(EMVoiceConverter::isAMRFile(amr), 1);

        const double started = env->clock.now();
        auto first = play(amr);
        QTRY_VERIFY(manager.isPlaying());
        const QString twin = env->buffer("voice.wav");
        // Each frame decodes to 160 samples of two bytes, behind a 48-byte header: 48,048 bytes.
        QCOMPARE(QFileInfo(twin).size(), 48 + 150 * 320);
        // Stops a quarter second short, to show that the completion waits for the full 3 s; the
        // next step reaches them.
        env->clock.advance(2.75);
        QVERIFY(!first->called);
        env->clock.advance(0.25);
        QVERIFY(first->called);
        QVERIFY(!first->error);
        // Waiting for the conversion must not move the clock, so only 2.75 + 0.25 counts.
        QCOMPARE(env->clock.now() - started, 3.0);
        QCOMPARE(sessionState(), kRestored);

        // The twin is kept and played again as it is, not made anew.
        QFile mark(twin);
        // Two extra bytes mark this very file: a new conversion would bring it back to 48,048
        // bytes, while the marked one keeps 48,050.
        QVERIFY(mark.open(QIODevice::Append));
        mark.write("xx");
        mark.close();
        auto second = play(amr);
        QVERIFY(manager.isPlaying());
        env->clock.advance(3.0);
        QVERIFY(second->called);
        QCOMPARE(QFileInfo(twin).size(), 48 + 150 * 320 + 2);
        QCOMPARE(kit::AudioPlayer::played(), (QStringList{twin, twin}));
    }
};

KT_TEST(TestEMCDDeviceManagerMedia)
#include "tst_EMCDDeviceManagerMedia.moc"
