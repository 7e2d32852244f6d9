/*
 * Drives the recorder helper and the device manager above it through start, stop, cancel and
 * failure, with a test input in place of a microphone. Recorded time passes only through the
 * virtual clock, while the completion of a stop arrives through the real event loop, so tests
 * advance the first and then wait on the second. Starting reports before the call returns;
 * stopping reports later. Recorder state is shared by the whole process, and a new
 * DeviceEnvironment around each test brings it back to rest.
 */
#include "DeviceEnvironment.h"

#include "External/DeviceUtil/EMAudioRecorderUtil.h"
#include "kit/core/Log.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTest>
#include <QThread>

using namespace kt::test;

class TestEMAudioRecorderUtil : public QObject {
    Q_OBJECT
    std::unique_ptr<DeviceEnvironment> env;

private slots:
    // Building the environment cancels any recording in progress and stops playback, so a test
    // that failed halfway does not leak into the next.
    void init() { env = std::make_unique<DeviceEnvironment>(); }
    void cleanup() { env.reset(); }

    // The extension, whatever it was, becomes "wav".
    void recordsBesideTheGivenPath_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "name"
                                      << "name.wav";
        QTest::newRow("amr") << "name.amr"
                             << "name.wav";
        // Only the part after the last dot is replaced, so "a.b" survives.
        QTest::newRow("two dots") << "a.b.mp3"
                                  << "a.b.wav";
    }
    void recordsBesideTheGivenPath()
    {
        QFETCH(QString, given);
        QFETCH(QString, written);
        int calls = 0;
        // Starts out holding an error, so finding it empty later proves that the callback ran and
        // reported success.
        EMError error = kit::MediaError{};
        EMAudioRecorderUtil::asyncStartRecordingWithPreparePath(env->buffer(given), [&](const EMError& e) {
            ++calls;
            error = e;
        });
        QCOMPARE(calls, 1);
        QVERIFY(!error);
        QVERIFY(EMAudioRecorderUtil::isRecording());
        env->clock.advance(1);
        // A marker the helper would not report, which tells "not called yet" apart from an empty
        // or null path.
        QString reported = "not yet";
        QThread* thread = nullptr;
        EMAudioRecorderUtil::asyncStopRecordingWithCompletion([&](const QString& path) {
            reported = path;
            thread = QThread::currentThread();
        });
        // The stop must not complete inside the call itself; the path turns up once the event loop
        // runs.
        QCOMPARE(reported, QString("not yet"));
        QTRY_COMPARE(reported, env->buffer(written));
        // The completion is delivered on the main thread, so callers may touch widgets in it.
        QCOMPARE(thread, qApp->thread());
        QVERIFY(!EMAudioRecorderUtil::isRecording());
        // A 44-byte WAV header plus one second of 8000 samples at 2 bytes each, 16044 bytes in
        // all.
        QCOMPARE(QFile(env->buffer(written)).size(), 44 + 8000 * 2);
    }

    void aRecorderThatCannotBeMade()
    {
        EMError error;
        // The folder does not exist, so the recorder cannot be created. The error is read right
        // after the call, without waiting.
        EMAudioRecorderUtil::asyncStartRecordingWithPreparePath(env->buffer("no/such/folder/x"),
                                                                [&](const EMError& e) { error = e; });
        QVERIFY(error);
        QCOMPARE(error->code, 1035);
        QCOMPARE(error->domain, QString("error.initRecorderFail"));
        QVERIFY(!EMAudioRecorderUtil::isRecording());
    }

    void aFailedEndGivesNoPath()
    {
        EMAudioRecorderUtil::asyncStartRecordingWithPreparePath(env->buffer("x"), nullptr);
        env->clock.advance(2);
        // Set once the recording is under way, so the start succeeds and it is the end that fails.
        kit::AudioRecorder::setNextRecordingFails(true);
        QString reported = "not yet";
        EMAudioRecorderUtil::asyncStopRecordingWithCompletion([&](const QString& path) { reported = path; });
        // The marker text is not null, so the wait ends only when the callback hands over a null
        // path.
        QTRY_VERIFY(reported.isNull());
        QVERIFY(!EMAudioRecorderUtil::isRecording());
    }

    void anEncodeErrorIsOnlyLogged()
    {
        QStringList lines;
        kit::Log::setSink([&](const QString& line) { lines << line; });
        EMAudioRecorderUtil::asyncStartRecordingWithPreparePath(env->buffer("e"), nullptr);
        EMAudioRecorderUtil::recorder()->raiseEncodeError({"test", 1});
        // The sink holds a reference to the local list, so it is removed before the list goes out
        // of scope.
        kit::Log::setSink(nullptr);
        QCOMPARE(lines.filter("audioRecorderEncodeErrorDidOccur").size(), 1);
        // An encode error does not end the recording, which is why the test has to cancel it.
        QVERIFY(EMAudioRecorderUtil::recorder()->isRecording());
        EMAudioRecorderUtil::cancelCurrentRecording();
    }

    void aStopWithNothingRecordingNeverCompletes()
    {
        int calls = 0;
        EMAudioRecorderUtil::asyncStopRecordingWithCompletion([&](const QString&) { ++calls; });
        env->clock.advance(5);
        // Two passes, so that a completion queued while the first one runs would be caught as
        // well.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }

    void aCancelKeepsTheFileAndReportsNothing()
    {
        EMAudioRecorderUtil::asyncStartRecordingWithPreparePath(env->buffer("c.amr"), nullptr);
        env->clock.advance(2);
        int calls = 0;
        EMAudioRecorderUtil::asyncStopRecordingWithCompletion([&](const QString&) { ++calls; });
        // The cancel comes after the stop but before the event loop has run, so it must also drop
        // the completion that is still pending.
        EMAudioRecorderUtil::cancelCurrentRecording();
        QVERIFY(!EMAudioRecorderUtil::isRecording());
        // Cancelling leaves the recorded file on disk, under the "wav" name made from "c.amr".
        QVERIFY(QFile::exists(env->buffer("c.wav")));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }

    // The record view's level: 10^(peak dB / 20) since the last look.
    void meterFollowsTheInput_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("meter");
        QTest::newRow("full scale") << int(kit::AudioRecorder::TestInput::Kind::Tone) << 1.0 << 1.0;
        // A level of 0.1 is a peak of -20 dB, and 10^(-20 / 20) gives 0.1 back.
        QTest::newRow("-20 dB") << int(kit::AudioRecorder::TestInput::Kind::Tone) << 0.1 << 0.1;
        QTest::newRow("silence") << int(kit::AudioRecorder::TestInput::Kind::Silence) << 1.0 << 0.0;
    }
    void meterFollowsTheInput()
    {
        QFETCH(int, kind);
        QFETCH(double, level);
        QFETCH(double, meter);
        auto& manager = EMCDDeviceManager::sharedInstance();
        DeviceEnvironment::useInput(kit::AudioRecorder::TestInput::Kind(kind), level);
        // With nothing recording the meter reads 0, whatever the input is.
        QCOMPARE(manager.emPeekRecorderVoiceMeter(), 0.0);
        manager.asyncStartRecordingWithFileName("m", nullptr);
        env->clock.advance(0.2);
        QVERIFY2(qAbs(manager.emPeekRecorderVoiceMeter() - meter) < 0.001,
                 qPrintable(QString::number(manager.emPeekRecorderVoiceMeter())));
        env->clock.advance(1);
        bool stopped = false;
        manager.asyncStopRecordingWithCompletion(
            [&](const QString&, int, const EMError&) { stopped = true; });
        // The meter drops to 0 as soon as the stop is asked for, before its completion has
        // arrived.
        QCOMPARE(manager.emPeekRecorderVoiceMeter(), 0.0);
        QTRY_VERIFY(stopped);

        // A second recording, begun after the first has fully stopped, shows that a cancel zeroes
        // the meter too.
        manager.asyncStartRecordingWithFileName("n", nullptr);
        env->clock.advance(0.2);
        manager.cancelCurrentRecording();
        QCOMPARE(manager.emPeekRecorderVoiceMeter(), 0.0);
    }

    void microphoneCheckTakesOnlyAnAnswerGivenAtOnce()
    {
        auto& manager = EMCDDeviceManager::sharedInstance();
        auto& session = kit::AudioSession::sharedInstance();
        QVERIFY(manager.emCheckMicrophoneAvailability());
        session.setRecordPermissionProvider([](std::function<void(bool)> answer) { answer(false); });
        QVERIFY(!manager.emCheckMicrophoneAvailability());
        // The answer is kept for later, so the check returns with none given and has to count that
        // as no. The callback then runs after the check has returned, so it must not rely on that
        // call's locals.
        std::function<void(bool)> later;
        session.setRecordPermissionProvider([&](std::function<void(bool)> answer) { later = answer; });
        QVERIFY(!manager.emCheckMicrophoneAvailability());
        later(true);  // too late, and harmless
    }
};

KT_TEST(TestEMAudioRecorderUtil)
#include "tst_EMAudioRecorderUtil.moc"
