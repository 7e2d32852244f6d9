/*
 * Tests the conversion of voice files between WAV and AMR in both directions, with input files
 * built byte by byte in a temporary folder and the output read back as bytes. The sizes follow
 * from one frame: 160 samples at 8 kHz, which are 320 bytes of PCM or 32 bytes of AMR. An AMR file
 * adds a six-byte magic and a decoded WAV a 48-byte header. The EM_ functions return a number of
 * frames, while the converter's own conversions return 0 for success and 1 for failure, so a count
 * of 0 becomes a 1.
 */
#include "External/VoiceConvert/EMVoiceConverter.h"
#include "External/VoiceConvert/amrFileCodec.h"
#include "kit/messaging/MessageLimits.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>

namespace {

// WAV numbers are little-endian, whatever the byte order of the machine that runs the test.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Writes the declared size as given, even when it disagrees with the body, so a test can state a
// false one. A body of odd length gets a pad byte that the size does not count: "abc" declared as
// 3 takes 8 + 3 + 1 = 12 bytes.
QByteArray chunk(const QByteArray& id, const QByteArray& body, quint32 declared)
{
    QByteArray c = id + le32(declared) + body;
    if (body.size() & 1)
        c += '\0';
    return c;
}

// 16-bit mono PCM of a sine at `hz`, `level` of full scale.
QByteArray tone(int samples, double hz = 1000, double level = 0.5)
{
    QByteArray pcm;
    // At 1000 Hz a period is 8 samples, and at level 0.5 the peak is 16,384. The cast through
    // qint16 to quint16 keeps the two's complement bits of negative samples.
    for (int i = 0; i < samples; ++i)
        pcm += le16(quint16(qint16(std::lround(level * 32767 * std::sin(2 * M_PI * hz * i / 8000.0)))));
    return pcm;
}

// The defaults describe a plain recording, and a test names just the fields it changes. Designated
// initializers must follow the order of declaration, so moving a field can break the calls below.
struct WavShape {
    // Sets both the declared size and the real length of the format chunk.
    int fmtSize = 16;
    quint16 formatTag = 1;
    quint16 channels = 1;
    quint32 rate = 8000;
    quint16 bits = 16;
    bool withFormat = true;
    QByteArray before;     // chunks between the format chunk and "data"
    QByteArray after;      // chunks after "data"
    qint64 dataSize = -1;  // the declared size; -1: the samples' size
    bool withData = true;
};

// A WAV as the recorder writes it (44-byte header) unless `shape` says otherwise.
QByteArray wav(const QByteArray& pcm, const WavShape& shape = {})
{
    // The cast can wrap, which the odd rows accept: 65,535 channels of 16 bits give 131,070,
    // stored as 65,534. The byte rate wraps in the same way, as 2^31 Hz times 2 becomes 0.
    const quint16 align = quint16(shape.channels * shape.bits / 8);
    QByteArray fmt = le16(shape.formatTag) + le16(shape.channels) + le32(shape.rate) +
                     le32(quint32(shape.rate * align)) + le16(align) + le16(shape.bits);
    // The fields take 16 bytes. A size of 14 cuts off the bits per sample; 18 and 40 add 2 and 24
    // zero bytes.
    fmt = fmt.left(shape.fmtSize) + QByteArray(std::max<qsizetype>(0, shape.fmtSize - fmt.size()), '\0');
    QByteArray body = "WAVE" +
                      (shape.withFormat ? chunk("fmt ", fmt, quint32(shape.fmtSize)) : QByteArray()) +
                      shape.before;
    // Any size from 0 up is written as it is, so -1 stays free to mean the true one. That is why
    // dataSize is wider than the 32-bit field it fills.
    if (shape.withData)
        body += "data" + le32(quint32(shape.dataSize < 0 ? pcm.size() : shape.dataSize)) + pcm;
    body += shape.after;
    // The RIFF size counts from "WAVE" on, so a plain file declares 36 bytes plus its samples and
    // is 44 bytes plus samples long.
    return "RIFF" + le32(quint32(body.size())) + body;
}

// A short write counts as failure. The file is closed when f goes out of scope, so the bytes are
// there when the converter opens the path.
bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A missing file and an empty one read the same, so tests that care about the difference ask
// QFile::exists.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sign changes per second of 16-bit samples: twice the pitch of a pure tone.
double crossingsPerSecond(const QByteArray& pcm)
{
    const int n = int(pcm.size() / 2);
    int crossings = 0;
    qint16 last = 0;
    for (int i = 0; i < n; ++i) {
        const qint16 s = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
        // Zero counts as positive, so a sample that falls on zero between two signs makes one
        // crossing, not two. The first sample is left out because it has no predecessor.
        if ((s >= 0) != (last >= 0) && i > 0)
            ++crossings;
        last = s;
    }
    return crossings * 8000.0 / n;
}

}  // namespace

class TestEMVoiceConverter : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // The folder lives as long as the test object, so files stay from one row or test to the next
    // and reused names are overwritten.
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // WAV → AMR: the frame count, the file's size and its first frame header.
    void encodesWholeFrames_data()
    {
        QTest::addColumn<QByteArray>("wavBytes");
        QTest::addColumn<int>("frames");

        const QByteArray second = tone(8000);
        // 8,100 samples: 50 whole frames, and the last 100 samples are dropped instead of being
        // padded to a frame.
        const QByteArray fifty = tone(50 * 160 + 100);
        QTest::newRow("1 s as recorded") << wav(second) << 50;
        QTest::newRow("50 frames and 100 samples") << wav(fifty) << 50;
        QTest::newRow("no data chunk") << wav(second, {.withData = false}) << 0;
        QTest::newRow("half a frame") << wav(tone(80)) << 0;
        QTest::newRow("format chunk of 18") << wav(second, {.fmtSize = 18}) << 50;
        QTest::newRow("format chunk of 40") << wav(second, {.fmtSize = 40}) << 50;
        // A reader that forgot the pad byte would be one byte off and miss "data".
        QTest::newRow("odd chunk before data, padded")
            << wav(second, {.before = chunk("LIST", "abc", 3)}) << 50;
        // Adding the 8-byte chunk header to this size gives 2^32, which is 0 in 32 bits. The chunk
        // has to count as reaching past the end, not as a step of nothing.
        QTest::newRow("chunk of 0xFFFFFFF8 before data")
            << wav(second, {.before = chunk("junk", {}, 0xFFFFFFF8u)}) << 0;
        // The extra 640 bytes are worth two frames, so reading past the data chunk would give 52.
        QTest::newRow("LIST after the data")
            << wav(second, {.after = chunk("LIST", QByteArray(640, 'x'), 640)}) << 50;
        QTest::newRow("data size 0 reads to the end") << wav(second, {.dataSize = 0}) << 50;
        QTest::newRow("data size past the end reads to the end")
            << wav(second, {.dataSize = 0xFFFFFFF8u}) << 50;
        // A size that fits in the file is obeyed: 3,200 / 320 = 10, although 50 frames of samples
        // are there.
        QTest::newRow("data size of 10 frames") << wav(second, {.dataSize = 3200}) << 10;
        // Only what the coder takes as it is: 16-bit integer PCM, one channel, 8 kHz.
        QTest::newRow("no format chunk") << wav(second, {.withFormat = false}) << 0;
        QTest::newRow("0 channels") << wav(second, {.channels = 0}) << 0;
        QTest::newRow("2 channels") << wav(second, {.channels = 2}) << 0;
        QTest::newRow("65,535 channels") << wav(second, {.channels = 65535}) << 0;
        QTest::newRow("0 Hz") << wav(second, {.rate = 0}) << 0;
        QTest::newRow("16 kHz") << wav(second, {.rate = 16000}) << 0;
        QTest::newRow("2^31 Hz") << wav(second, {.rate = 0x80000000u}) << 0;
        QTest::newRow("8-bit") << wav(second, {.bits = 8}) << 0;
        QTest::newRow("24-bit") << wav(second, {.bits = 24}) << 0;
        QTest::newRow("32-bit float") << wav(second, {.formatTag = 3, .bits = 32}) << 0;
        QTest::newRow("format chunk cut short") << wav(second, {.fmtSize = 14}) << 0;
    }
    void encodesWholeFrames()
    {
        QFETCH(QByteArray, wavBytes);
        QFETCH(int, frames);
        QVERIFY(write(path("in.wav"), wavBytes));
        QCOMPARE(EM_EncodeWAVEFileToAMRFile(QFile::encodeName(path("in.wav")),
                                            QFile::encodeName(path("out.amr")), 1, 16),
                 frames);
        const QByteArray amr = read(path("out.amr"));
        // Holds for 0 frames too: a refused WAV still leaves an AMR file with nothing but the
        // magic.
        QCOMPARE(amr.size(), 6 + 32 * frames);
        QVERIFY(amr.startsWith("#!AMR\n"));
        // Without a frame there is no byte 6 to read. 0x3C is 7 << 3 | 4, the frame type with 32
        // bytes in frameSizes_data.
        if (frames > 0)
            QCOMPARE(quint8(amr.at(6)), quint8(0x3C));
        QCOMPARE(EMVoiceConverter::wavToAmr(path("in.wav"), path("again.amr")), frames > 0 ? 0 : 1);
    }

    void decodesFramesIntoA48ByteHeader()
    {
        const int frames = 3;
        QVERIFY(write(path("in.wav"), wav(tone(frames * 160))));
        QCOMPARE(EMVoiceConverter::wavToAmr(path("in.wav"), path("in.amr")), 0);
        QCOMPARE(EMVoiceConverter::amrToWav(path("in.amr"), path("out.wav")), 0);
        const QByteArray out = read(path("out.wav"));
        QCOMPARE(out.size(), 48 + frames * 320);
        // The format chunk is 20 bytes long, its 16 bytes of fields and 4 zero bytes, which makes
        // the header 48 bytes and not 44. The RIFF size is the file less its first 8 bytes: 1,008
        // - 8 = 1,000.
        const QByteArray header = "RIFF" + le32(40 + frames * 320) + "WAVE" + "fmt " + le32(20) + le16(1) +
                                  le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16) + le32(0) + "data" +
                                  le32(frames * 320);
        // Hex text makes a differing byte readable in the failure message.
        QCOMPARE(out.left(48).toHex(' '), header.toHex(' '));
    }

    // A voice message's file decodes to no more than the message says it holds (a second
    // more, as the seconds are rounded down), and never to a WAV over the attachment limit.
    void decodesNoMoreThanTheMessageHolds_data()
    {
        QTest::addColumn<int>("frames");   // in the AMR file
        QTest::addColumn<int>("seconds");  // the message's
        QTest::addColumn<int>("decoded");
        // The number of whole frames that fit under the attachment limit after the header; the
        // division drops a partial one.
        const int limit = int((kit::MessageLimits::maxAttachmentBytes - 48) / 320);
        QTest::newRow("3 s, said to be 3 s") << 150 << 3 << 150;
        QTest::newRow("3 s, unknown") << 150 << 0 << 150;
        // The cap is one second above the stated length, at 50 frames a second: 2 s allow 150
        // frames and 1 s allows 100. A stated 0 sets no such cap.
        QTest::newRow("3 s, said to be 2 s") << 150 << 2 << 150;
        QTest::newRow("3 s, said to be 1 s") << 150 << 1 << 100;
        QTest::newRow("12 minutes, unknown") << 36000 << 0 << limit;
        // 720 s at 50 frames are 36,000 frames. The stated day would allow them all, so the
        // attachment limit decides.
        QTest::newRow("12 minutes, said to be a day") << 36000 << 86400 << limit;
    }
    void decodesNoMoreThanTheMessageHolds()
    {
        QFETCH(int, frames);
        QFETCH(int, seconds);
        QFETCH(int, decoded);
        QVERIFY(write(path("in.wav"), wav(tone(160))));
        QCOMPARE(EMVoiceConverter::wavToAmr(path("in.wav"), path("one.amr")), 0);
        // One real frame, taken from behind the magic and repeated, makes a long valid file
        // without encoding minutes of sound.
        const QByteArray frame = read(path("one.amr")).mid(6);
        QCOMPARE(frame.size(), 32);
        QVERIFY(write(path("in.amr"), "#!AMR\n" + frame.repeated(frames)));
        QCOMPARE(EMVoiceConverter::amrToWav(path("in.amr"), path("out.wav"), seconds), 0);
        QCOMPARE(QFileInfo(path("out.wav")).size(), 48 + qint64(decoded) * 320);
        QVERIFY(QFileInfo(path("out.wav")).size() <= kit::MessageLimits::maxAttachmentBytes);
    }

    // AMR files that give no speech, and what each leaves behind.
    void decodesNothing_data()
    {
        QTest::addColumn<QByteArray>("amr");
        QTest::addColumn<int>("wavSize");  // -1: no WAV written

        QTest::newRow("magic only") << QByteArray("#!AMR\n") << 48;
        // Has the same first five characters as the accepted magic, so the check has to include
        // the sixth, the line feed.
        QTest::newRow("wide-band magic") << QByteArray("#!AMR-WB\n") + QByteArray(32, '\x3C') << -1;
        QTest::newRow("no magic") << QByteArray(38, '\x3C') << -1;
        // The header byte promises a frame of 32 bytes, but only 11 are there.
        QTest::newRow("first frame cut short") << QByteArray("#!AMR\n\x3C") + QByteArray(10, '\0') << 48;
        // Comfort noise and no-data frame types have no size: no speech, and nothing read past the table.
        for (int type = 8; type <= 15; ++type)
            QTest::addRow("first frame of type %d", type)
                << QByteArray("#!AMR\n") + char(type << 3 | 4) + QByteArray(64, '\x3C') << 48;
    }
    void decodesNothing()
    {
        QFETCH(QByteArray, amr);
        QFETCH(int, wavSize);
        // A file left by an earlier row would otherwise defeat the check that none was written.
        QFile::remove(path("out.wav"));
        QVERIFY(write(path("in.amr"), amr));
        QCOMPARE(
            EM_DecodeAMRFileToWAVEFile(QFile::encodeName(path("in.amr")), QFile::encodeName(path("out.wav"))),
            0);
        QCOMPARE(EMVoiceConverter::amrToWav(path("in.amr"), path("out.wav")), 1);
        if (wavSize < 0) {
            QVERIFY(!QFile::exists(path("out.wav")));
            return;
        }
        const QByteArray out = read(path("out.wav"));
        QCOMPARE(out.size(), wavSize);
        // Bytes 44 to 47 hold the data size, and bytes 4 to 7 the RIFF size, which is 48 - 8 = 40
        // with no samples.
        QCOMPARE(qFromLittleEndian<quint32>(out.constData() + 44), 0u);
        QCOMPARE(qFromLittleEndian<quint32>(out.constData() + 4), 40u);
    }

    // Frames of another mode between the file's own frames are skipped, not decoded.
    void decodesOnlyFramesLikeTheFirst()
    {
        QVERIFY(write(path("in.wav"), wav(tone(2 * 160))));
        QCOMPARE(EMVoiceConverter::wavToAmr(path("in.wav"), path("in.amr")), 0);
        QByteArray amr = read(path("in.amr"));
        // Goes in between the two real frames, 13 bytes with its header. Both real ones are still
        // decoded, so the reader has to find its way back to the second after the foreign one.
        amr.insert(6 + 32, QByteArray("\x04") + QByteArray(12, '\x01'));  // one 4.75 kbit/s frame
        QVERIFY(write(path("mixed.amr"), amr));
        QCOMPARE(EM_DecodeAMRFileToWAVEFile(QFile::encodeName(path("mixed.amr")),
                                            QFile::encodeName(path("out.wav"))),
                 2);
    }

    void frameSizes_data()
    {
        QTest::addColumn<int>("header");
        QTest::addColumn<int>("size");
        // Sizes in bytes with the header byte included, indexed by frame type.
        const int sizes[] = {13, 14, 16, 18, 20, 21, 27, 32};
        for (int type = 0; type < 8; ++type)
            QTest::addRow("0x%02X", type << 3 | 4) << (type << 3 | 4) << sizes[type];
        // 0x38 is type 7 without the 4 that the rows above set; that bit must not change the size.
        QTest::newRow("quality bit clear") << 0x38 << 32;
        QTest::newRow("type 8") << 0x44 << 0;
        QTest::newRow("type 15") << 0x7C << 0;
    }
    void frameSizes()
    {
        QFETCH(int, header);
        QFETCH(int, size);
        QCOMPARE(caclAMRFrameSize(quint8(header)), size);
    }

    void fileKinds()
    {
        // What follows the magic is no valid frame: the kind is judged by the start of the file
        // alone.
        QVERIFY(write(path("a.amr"), "#!AMR\nxyz"));
        QVERIFY(write(path("wb.amr"), "#!AMR-WB\n"));
        QVERIFY(write(path("a.mp3"), "ID3\x03"));
        // Shorter than either magic, so the check must cope with fewer bytes than it asks for.
        QVERIFY(write(path("short"), "#!"));
        QCOMPARE(EMVoiceConverter::isAMRFile(path("a.amr")), 1);
        QCOMPARE(EMVoiceConverter::isAMRFile(path("wb.amr")), 0);
        QCOMPARE(EMVoiceConverter::isAMRFile(path("short")), 0);
        QCOMPARE(EMVoiceConverter::isAMRFile(path("missing")), 0);
        QCOMPARE(EMVoiceConverter::isMP3File(path("a.mp3")), 1);
        QCOMPARE(EMVoiceConverter::isMP3File(path("a.amr")), 0);
    }

    void unreadableOrUnwritablePaths()
    {
        QVERIFY(write(path("in.wav"), wav(tone(8000))));
        QCOMPARE(EMVoiceConverter::wavToAmr(path("missing.wav"), path("x.amr")), 1);
        // An input that cannot be opened is noticed before the output is created.
        QVERIFY(!QFile::exists(path("x.amr")));
        QCOMPARE(EMVoiceConverter::wavToAmr(path("in.wav"), path("no/such/folder/x.amr")), 1);
        QCOMPARE(EMVoiceConverter::amrToWav(path("missing.amr"), path("x.wav")), 1);
        QVERIFY(!QFile::exists(path("x.wav")));
        // A folder opens but reads nothing.
        QVERIFY(QDir(m_dir.path()).mkpath("folder.wav"));
        QCOMPARE(EMVoiceConverter::wavToAmr(path("folder.wav"), path("y.amr")), 1);
        // Here the output was begun before reading failed, so the magic stays behind although the
        // result is 1.
        QCOMPARE(read(path("y.amr")), QByteArray("#!AMR\n"));
    }

    void aFolderWithChineseCharacters()
    {
        // Folder and file names are both outside ASCII, so the paths have to survive the way to
        // the file functions in each call.
        QVERIFY(QDir(m_dir.path()).mkpath("应用数据/语音"));
        const QString folder = path("应用数据/语音/");
        QVERIFY(write(folder + "录音.wav", wav(tone(8000))));
        QCOMPARE(EMVoiceConverter::wavToAmr(folder + "录音.wav", folder + "录音.amr"), 0);
        QCOMPARE(EMVoiceConverter::isAMRFile(folder + "录音.amr"), 1);
        QCOMPARE(EMVoiceConverter::amrToWav(folder + "录音.amr", folder + "播放.wav"), 0);
        QCOMPARE(QFileInfo(folder + "播放.wav").size(), 48 + 50 * 320);
    }

    // Speech coding is lossy, but a tone must come back as long and at the same pitch.
    void aToneKeepsItsLengthAndPitch()
    {
        // 16,000 samples are exactly 100 frames, so nothing is dropped and the lengths can be
        // compared for equality.
        const QByteArray pcm = tone(2 * 8000, 1000, 0.5);
        QVERIFY(write(path("tone.wav"), wav(pcm)));
        QCOMPARE(EMVoiceConverter::wavToAmr(path("tone.wav"), path("tone.amr")), 0);
        QCOMPARE(EMVoiceConverter::amrToWav(path("tone.amr"), path("back.wav")), 0);
        const QByteArray back = read(path("back.wav")).mid(48);
        QCOMPARE(back.size(), pcm.size());
        // Leave out the codec's start-up.
        const double rate = crossingsPerSecond(back.mid(8000));
        // A 1000 Hz tone crosses zero 2,000 times a second; a margin of 40 allows the pitch to be
        // 20 Hz off.
        QVERIFY2(std::abs(rate - 2000) < 40, qPrintable(QString::number(rate)));
        qint16 peak = 0;
        // Sample 4,000 is the same half second that was left out above as 8,000 bytes. The peak
        // went in at 16,384, so the range allows roughly half of it more or less.
        for (int i = 4000; i < back.size() / 2; ++i)
            peak = std::max<qint16>(peak, qAbs(qFromLittleEndian<qint16>(back.constData() + 2 * i)));
        QVERIFY2(peak > 8000 && peak < 24000, qPrintable(QString::number(peak)));
    }
};

KT_TEST(TestEMVoiceConverter)
#include "tst_EMVoiceConverter.moc"
