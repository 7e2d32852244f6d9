/*
 * Drives the recorder, the player, the audio session and the proximity sensor through their test
 * hooks, so no microphone, speaker or sensor is needed. Most of the audio tests create a virtual
 * clock first and then advance it by hand; the length of a recording or a playback follows from
 * those steps and not from real time. Files go through one temporary folder: a test writes or
 * records a WAV there, then reads it back by its bytes, its header or a player. The services keep
 * process-wide state, which is put back before each test.
 */
#include "kit/core/Clock.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Settings.h"
#include "kit/media/AudioPlayer.h"
#include "kit/media/AudioRecorder.h"
#include "kit/media/AudioSession.h"
#include "kit/media/MediaEngine.h"
#include "kit/media/ProximitySensor.h"
#include "kit/media/WavFile.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

namespace {

// Keeps one entry for each report, so comparing the whole list checks the number of reports as
// well as their outcome. The calling thread is kept beside each outcome.
struct RecorderEnd : kit::AudioRecorderDelegate {
    QList<bool> finished;
    QList<QThread*> threads;
    void audioRecorderDidFinishRecording(kit::AudioRecorder*, bool successfully) override
    {
        finished << successfully;
        threads << QThread::currentThread();
    }
};

// Turns the player's reports into text, so that one list comparison covers kind, outcome and
// count. A finish also stores the clock's time, which under a virtual clock is the exact virtual
// moment of the end; a decode error leaves that field at its old value.
struct PlayerEnd : kit::AudioPlayerDelegate {
    QStringList events;
    double at = 0;
    void audioPlayerDidFinishPlaying(kit::AudioPlayer*, bool successfully) override
    {
        events << QStringLiteral("finished %1").arg(successfully);
        at = kit::Clock::now();
    }
    void audioPlayerDecodeErrorDidOccur(kit::AudioPlayer*, const kit::MediaError&) override
    {
        events << QStringLiteral("decode error");
    }
};

// Builds a mono, 16-bit, 8000 Hz WAV by hand, independent of the kit's own header writer. fmtSize
// must be at least 16, because the fields fill bytes 0 to 15; anything above that stays zero. The
// extra bytes must form whole chunks, as they go in unchanged between the fmt and data chunks.
// Samples start at 12 + 8 + fmtSize + 8 + the size of extra, so 44 for a plain 16-byte fmt.
QByteArray wavBytes(int fmtSize, quint16 format, const QByteArray& extra, int samples)
{
    QByteArray fmt(fmtSize, '\0');
    qToLittleEndian<quint16>(format, fmt.data());
    qToLittleEndian<quint16>(1, fmt.data() + 2);
    qToLittleEndian<quint32>(8000, fmt.data() + 4);
    // Bytes per second: 8000 samples of 2 bytes. It has to agree with the rate above and the
    // 2-byte block size below.
    qToLittleEndian<quint32>(16000, fmt.data() + 8);
    qToLittleEndian<quint16>(2, fmt.data() + 12);
    qToLittleEndian<quint16>(16, fmt.data() + 14);
    QByteArray size(4, '\0');
    QByteArray out = "WAVEfmt ";
    qToLittleEndian<quint32>(quint32(fmtSize), size.data());
    out += size + fmt + extra + "data";
    // The size buffer can be reused because the addition above has already copied its earlier
    // content into out.
    qToLittleEndian<quint32>(quint32(samples * 2), size.data());
    out += size + QByteArray(samples * 2, '\1');
    // The RIFF size counts everything after itself, starting at WAVE, so it is taken before the 8
    // leading bytes are put in front. With a 16-byte fmt and 160 samples it is 4 + 8 + 16 + 8 +
    // 320 = 356.
    qToLittleEndian<quint32>(quint32(out.size()), size.data());
    return "RIFF" + size + out;
}

// A 16 kHz stereo WAV of `frames` frames: a ramp (4 per frame) on the first channel, -1
// on the second.
QByteArray rampWav(int frames)
{
    // Each frame takes 4 bytes, two channels of 2 bytes, and the samples start after a 44-byte
    // header.
    QByteArray bytes = kit::wavHeader(16000, 2, frames * 4);
    bytes.resize(44 + frames * 4);
    char* p = bytes.data();
    for (int i = 0; i < frames; ++i) {
        // The ramp fits a signed 16-bit sample up to frame 8191 (4 * 8191 = 32764); a longer file
        // would wrap. The 8000 frames used below peak at 31996.
        qToLittleEndian<qint16>(qint16(4 * i), p + 44 + 4 * i);
        // The constant second channel gives away a reader that mixes the channels or takes the
        // wrong one, since the result would leave the ramp.
        qToLittleEndian<qint16>(-1, p + 46 + 4 * i);
    }
    return bytes;
}

// Reads the samples back without the kit's parser. It relies on the recorder's 44-byte header, and
// returns an empty list when the file can't be opened.
QVector<qint16> recordedSamples(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll().mid(44);
    QVector<qint16> samples;
    // The bound leaves out an odd last byte instead of reading past the end.
    for (qsizetype at = 0; at + 2 <= data.size(); at += 2)
        samples << qFromLittleEndian<qint16>(data.constData() + at);
    return samples;
}

}  // namespace

class TestAudioServices : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Qt Test runs this before each test function and each data row. The hooks are static, so a
    // test input, playback history or session state set by one test would otherwise reach the
    // next. A default TestInput makes recording possible without a microphone, and playback is
    // kept silent.
    void init()
    {
        kit::AudioRecorder::setTestInput(kit::AudioRecorder::TestInput{});
        kit::AudioPlayer::setAudible(false);
        kit::AudioPlayer::reset();
        kit::AudioSession::sharedInstance().reset();
        kit::ProximitySensor::reset();
    }
    // Takes the process-wide test input away again, so that code running later in this process
    // does not record from it.
    void cleanupTestCase() { kit::AudioRecorder::setTestInput(std::nullopt); }

    // The recorder's file is a standard WAV holding what the clock let in.
    void recordsAStandardWavOnTheClock()
    {
        kit::VirtualClock clock;
        const QString path = m_dir.filePath("three.wav");
        auto recorder = kit::AudioRecorder::create(path, {});
        QVERIFY(recorder);
        RecorderEnd end;
        recorder->setDelegate(&end);
        QVERIFY(recorder->record());
        QVERIFY(recorder->isRecording());
        clock.advance(3.0);
        recorder->stop();
        QVERIFY(!recorder->isRecording());
        // stop() has ended the recording but has not called the delegate yet. The report comes
        // through the event loop, so the delegate has to stay alive after stop() returns.
        QVERIFY(end.finished.isEmpty());  // on a later turn
        QTRY_COMPARE(end.finished, QList<bool>{true});
        QCOMPARE(end.threads.first(), qApp->thread());

        const std::optional<kit::WavInfo> info = kit::readWavInfo(path);
        QVERIFY(info);
        QCOMPARE(info->dataOffset, 44);
        // Three virtual seconds at 8000 samples of 2 bytes make 48000 bytes.
        QCOMPARE(info->dataBytes, 3 * 8000 * 2);
        QCOMPARE(info->sampleRate, 8000);
        // The exact size, 48044 bytes, shows that nothing follows the samples and that the
        // header's count matches what was written.
        QCOMPARE(QFile(path).size(), 44 + 3 * 8000 * 2);
    }

    // The expected value is 20 * log10(level): 1.0 gives 0 dB and 0.1 gives -20 dB. The last two
    // rows ask for full level but produce no signal, so they must show the floor of -160 and not a
    // value worked out from the level.
    void meterIsThePeakSinceTheLastUpdate_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("dB");
        QTest::newRow("full scale") << int(kit::AudioRecorder::TestInput::Kind::Tone) << 1.0 << 0.0;
        QTest::newRow("-20 dB") << int(kit::AudioRecorder::TestInput::Kind::Tone) << 0.1 << -20.0;
        QTest::newRow("silence") << int(kit::AudioRecorder::TestInput::Kind::Silence) << 1.0 << -160.0;
        QTest::newRow("no samples") << int(kit::AudioRecorder::TestInput::Kind::NoSamples) << 1.0 << -160.0;
    }
    void meterIsThePeakSinceTheLastUpdate()
    {
        QFETCH(int, kind);
        QFETCH(double, level);
        QFETCH(double, dB);
        kit::VirtualClock clock;
        // The kind travels through the data table as an int and is turned back into the enum here.
        // The input has to be set before create().
        kit::AudioRecorder::setTestInput(
            kit::AudioRecorder::TestInput{kit::AudioRecorder::TestInput::Kind(kind), level, 1000});
        auto recorder = kit::AudioRecorder::create(m_dir.filePath("meter.wav"), {});
        QVERIFY(recorder);
        recorder->setMeteringEnabled(true);
        QVERIFY(recorder->record());
        clock.advance(0.1);
        // Each update takes the peak gathered since the one before. The clock does not move
        // between the two updates, so the second has no samples to measure and falls to the floor.
        recorder->updateMeters();
        // A tolerance is needed because a tone sampled in 16 bits need not hit its nominal peak
        // exactly.
        QVERIFY2(qAbs(recorder->peakPowerForChannel(0) - dB) < 0.01,
                 qPrintable(QString::number(recorder->peakPowerForChannel(0))));
        // Nothing new since: silence.
        recorder->updateMeters();
        QCOMPARE(recorder->peakPowerForChannel(0), -160.f);
        recorder->stop();
    }

    // A WAV input: its first channel at the recorder's rate, again from the start when it
    // ends, for as long as the clock runs; a file that is not a WAV makes no recorder.
    void recordsFromAWavFileInALoop()
    {
        kit::VirtualClock clock;
        const QString input = m_dir.filePath("ramp.wav");
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(rampWav(8000));  // half a second
        // Closed first, so that the buffered bytes are on disk before the recorder opens the file.
        file.close();
        kit::AudioRecorder::TestInput wav;
        wav.kind = kit::AudioRecorder::TestInput::Kind::WavFile;
        wav.wavPath = input;
        kit::AudioRecorder::setTestInput(wav);
        const QString path = m_dir.filePath("from-wav.wav");
        auto recorder = kit::AudioRecorder::create(path, {});
        QVERIFY(recorder);
        QVERIFY(recorder->record());
        clock.advance(1.5);
        recorder->stop();
        const QVector<qint16> samples = recordedSamples(path);
        // 1.5 seconds at the recorder's 8000 Hz, three times through the half-second input.
        QCOMPARE(samples.size(), 12000);
        // Going from 16000 to 8000 Hz keeps every second frame, so output sample k is input frame
        // 2k with the value 4 * 2k = 8k. One pass gives 4000 samples. The chosen indexes sit
        // around the first wrap: 3999 holds 31992, 4000 is back at 0 and 4001 holds 8.
        for (int k : {0, 1, 2000, 3999, 4000, 4001, 11999})
            QCOMPARE(samples[k], qint16(8 * (k % 4000)));

        // An input that can't be read makes create() itself fail, before any recording starts.
        wav.wavPath = m_dir.filePath("missing.wav");
        kit::AudioRecorder::setTestInput(wav);
        QVERIFY(!kit::AudioRecorder::create(m_dir.filePath("none.wav"), {}));
    }

    // Without a microphone the setting's WAV is the input (with one, the microphone is).
    void theSettingsWavStandsInForAMissingMicrophone()
    {
        kit::MediaEngine* engine = kit::MediaEngine::shared();
        // A null engine counts as having no microphone, so the test goes on in that case.
        if (engine && engine->microphone(8000, [] {}))
            QSKIP("this machine has a microphone");
        kit::VirtualClock clock;
        // Undoes the input set by init(), which would otherwise hide the choice between microphone
        // and setting.
        kit::AudioRecorder::setTestInput(std::nullopt);
        QVERIFY(!kit::AudioRecorder::create(m_dir.filePath("no-input.wav"), {}));
        const QString input = m_dir.filePath("setting.wav");
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(rampWav(800));
        file.close();
        kit::Settings::override(QStringLiteral("kitVoiceInput"), input);
        auto recorder = kit::AudioRecorder::create(m_dir.filePath("from-setting.wav"), {});
        // Cleared before the check, because a failing QVERIFY returns at once and would leave the
        // override in place for later tests. The recording below still gets the file's samples, so
        // the setting matters only while the recorder is created.
        kit::Settings::clearOverrides();
        QVERIFY(recorder);
        QVERIFY(recorder->record());
        // 0.01 seconds is 80 samples, well inside the 400 that the 800 input frames provide, so no
        // wrap takes part. The first three come from frames 0, 2 and 4.
        clock.advance(0.01);
        recorder->stop();
        QCOMPARE(recordedSamples(m_dir.filePath("from-setting.wav")).mid(0, 3), (QVector<qint16>{0, 8, 16}));
    }

    void recorderRefusals()
    {
        // A missing folder is a refusal; create() does not make the folder.
        QVERIFY(!kit::AudioRecorder::create(m_dir.filePath("missing/folder/x.wav"), {}));
        kit::MediaError error;
        // Two channels are refused, and the reason comes back through the optional error argument.
        QVERIFY(!kit::AudioRecorder::create(m_dir.filePath("stereo.wav"), {8000, 16, 2}, &error));
        QVERIFY(error.code != 0);
    }

    void aFailedRecordingIsReportedSo()
    {
        kit::VirtualClock clock;
        auto recorder = kit::AudioRecorder::create(m_dir.filePath("fails.wav"), {});
        RecorderEnd end;
        recorder->setDelegate(&end);
        recorder->record();
        clock.advance(1);
        // Set while the recording is already running, and it still decides this one: the outcome
        // is settled at stop() or later, not at record().
        kit::AudioRecorder::setNextRecordingFails(true);
        recorder->stop();
        QTRY_COMPARE(end.finished, QList<bool>{false});
    }

    // The chunk walk: both headers the app writes, extra chunks, and what is not PCM.
    void wavLayouts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("dataOffset");
        QTest::newRow("recorder's 44 bytes") << wavBytes(16, 1, {}, 160) << qint64(44);
        QTest::newRow("converter's 48 bytes") << wavBytes(20, 1, {}, 160) << qint64(48);
        // The chunk declares 3 bytes but takes 4, because RIFF chunks are padded to an even
        // length. The samples therefore move by 8 + 4 bytes, from 44 to 56, and a walk that
        // ignored the padding would miss the data chunk. The explicit length 12 keeps the zero
        // bytes in the array.
        QTest::newRow("odd LIST chunk first")
            << wavBytes(16, 1, QByteArray("LIST\x03\0\0\0abc\0", 12), 160) << qint64(56);
        // Format 3 is floating point, while 1 is PCM. An offset of -1 in this table means that no
        // info may be returned.
        QTest::newRow("not PCM") << wavBytes(16, 3, {}, 160) << qint64(-1);
        // The size reads as 0xFFFFFFF8. Added to the 8-byte chunk header in 32 bits it wraps to 0,
        // so a walk with such arithmetic would stand on this chunk forever; the reader must give
        // up instead.
        QTest::newRow("chunk past the end")
            << wavBytes(16, 1, QByteArray("LIST\xF8\xFF\xFF\xFF", 8), 160) << qint64(-1);
        QTest::newRow("not a WAV") << QByteArray("#!AMR\n") << qint64(-1);
    }
    void wavLayouts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, dataOffset);
        const QString path = m_dir.filePath("layout.wav");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        const auto info = kit::readWavInfo(path);
        QCOMPARE(info ? info->dataOffset : -1, dataOffset);
        // 160 samples at 8000 Hz last 0.02 seconds in each accepted layout, whatever comes before
        // the data.
        if (info)
            QCOMPARE(info->seconds(), 0.02);
        // The player must accept exactly the layouts that the header reader accepts.
        QCOMPARE(bool(kit::AudioPlayer::create(QUrl::fromLocalFile(path))), dataOffset >= 0);
    }

    // Silent playback ends after the file's length; a stop ends it without a report.
    void silentPlaybackEndsOnTheClock_data()
    {
        // The loop count is the number of repeats after the first pass, so 2 loops of a 2-second
        // file last 6 seconds. The -1 marks a row without a finishing time, since a decode error
        // stores none.
        QTest::addColumn<int>("ending");
        QTest::addColumn<int>("loops");
        QTest::addColumn<QString>("event");
        QTest::addColumn<double>("seconds");
        QTest::newRow("normal") << int(kit::AudioPlayer::TestEnding::Normal) << 0 << "finished 1" << 2.0;
        QTest::newRow("two loops") << int(kit::AudioPlayer::TestEnding::Normal) << 2 << "finished 1" << 6.0;
        QTest::newRow("unsuccessful")
            << int(kit::AudioPlayer::TestEnding::Unsuccessful) << 0 << "finished 0" << 2.0;
        QTest::newRow("decode error")
            << int(kit::AudioPlayer::TestEnding::DecodeError) << 0 << "decode error" << -1.0;
    }
    void silentPlaybackEndsOnTheClock()
    {
        QFETCH(int, ending);
        QFETCH(int, loops);
        QFETCH(QString, event);
        QFETCH(double, seconds);
        kit::VirtualClock clock;
        // Taken before the recording, which itself moves the clock by 2 seconds; the final time
        // check adds those 2 back.
        const double start = clock.now();
        auto recorder = kit::AudioRecorder::create(m_dir.filePath("two.wav"), {});
        recorder->record();
        clock.advance(2);
        recorder->stop();
        recorder.reset();

        kit::AudioPlayer::setTestEnding(kit::AudioPlayer::TestEnding(ending));
        auto player = kit::AudioPlayer::create(QUrl::fromLocalFile(m_dir.filePath("two.wav")));
        QVERIFY(player);
        QCOMPARE(player->duration(), 2.0);
        PlayerEnd end;
        player->setDelegate(&end);
        player->setNumberOfLoops(loops);
        QVERIFY(player->play());
        QVERIFY(player->isPlaying());
        // Stops a quarter second short of the end, at 5.75 of 6 seconds for two loops, to show
        // that no pass before the last one reports. The next step lands exactly on the end, and
        // the report arrives during advance() with no event loop turn.
        clock.advance(2 * (loops + 1) - 0.25);
        QVERIFY(end.events.isEmpty());
        clock.advance(0.25);
        QCOMPARE(end.events, QStringList{event});
        QVERIFY(!player->isPlaying());
        if (seconds > 0)
            QCOMPARE(end.at - start, 2 + seconds);
        // One play() makes one entry, however many loops it ran.
        QCOMPARE(kit::AudioPlayer::played(), QStringList{m_dir.filePath("two.wav")});

        end.events.clear();
        // The same player starts again after its end. Ten more seconds pass the longest row's full
        // 6, so an end still scheduled after stop() would show up.
        player->play();
        clock.advance(1);
        player->stop();
        clock.advance(10);
        QVERIFY(end.events.isEmpty());
    }

    void sessionRecordsWhatWasAskedAndCanRefuse()
    {
        auto& session = kit::AudioSession::sharedInstance();
        QCOMPARE(session.category(), kit::AudioSession::CategoryAmbient);
        QVERIFY(session.setCategory(kit::AudioSession::CategoryRecord));
        QVERIFY(session.setActive(true, false));
        session.setActivationFails(true);
        kit::MediaError error;
        // A refused call fills the error and leaves the session active.
        QVERIFY(!session.setActive(false, true, &error));
        QVERIFY(error.code != 0);
        QVERIFY(session.isActive());
        session.setCategoryChangeFails(true);
        QVERIFY(!session.setCategory(kit::AudioSession::CategoryPlayback));
        QCOMPARE(session.category(), kit::AudioSession::CategoryRecord);
        // The log holds what was asked, in order, refused calls included. That is why the playback
        // category appears here although the session still reports the record one.
        QCOMPARE(session.requests(),
                 (QStringList{"category AVAudioSessionCategoryRecord", "active 1", "active 0 notify",
                              "category AVAudioSessionCategoryPlayback"}));

        QList<bool> answers;
        // With no provider installed the answer is yes, given before the call returns.
        session.requestRecordPermission([&](bool granted) { answers << granted; });
        QCOMPARE(answers, QList<bool>{true});
        std::function<void(bool)> later;
        // The provider keeps the answer function, so the second request stays open until later()
        // is called; only then does the caller hear the refusal.
        session.setRecordPermissionProvider([&](std::function<void(bool)> answer) { later = answer; });
        session.requestRecordPermission([&](bool granted) { answers << granted; });
        QCOMPARE(answers.size(), 1);
        later(false);
        QCOMPARE(answers, (QList<bool>{true, false}));
    }

    void proximityPostsOnlyWhileMonitoring()
    {
        QObject observer;
        int posts = 0;
        kit::NotificationCenter::defaultCenter().addObserver(&observer,
                                                             kit::UIDeviceProximityStateDidChangeNotification,
                                                             [&](const kit::Notification&) { ++posts; });

        // The desktop: no sensor, monitoring never on.
        kit::ProximitySensor::setProximityMonitoringEnabled(true);
        QVERIFY(!kit::ProximitySensor::isProximityMonitoringEnabled());
        kit::ProximitySensor::setTestState(true);
        QCOMPARE(posts, 0);

        kit::ProximitySensor::reset();
        kit::ProximitySensor::installTestSensor(true);
        kit::ProximitySensor::setTestState(true);
        QCOMPARE(posts, 0);
        // Put back to false before monitoring starts, so that the next true is a real change and
        // must post.
        kit::ProximitySensor::setTestState(false);
        kit::ProximitySensor::setProximityMonitoringEnabled(true);
        kit::ProximitySensor::setTestState(true);
        QCOMPARE(posts, 1);
        QVERIFY(kit::ProximitySensor::proximityState());
        kit::ProximitySensor::setTestState(false);
        QCOMPARE(posts, 2);
        QVERIFY(!kit::ProximitySensor::proximityState());
        kit::ProximitySensor::setProximityMonitoringEnabled(false);
        kit::ProximitySensor::setTestState(true);
        QCOMPARE(posts, 2);
        // With monitoring off the state reads false, even though the test sensor was just set to
        // true.
        QVERIFY(!kit::ProximitySensor::proximityState());
    }
};

KT_TEST(TestAudioServices)
#include "tst_AudioServices.moc"
