/*
 * Exercises the key-value store behind kit::UserDefaults, comparing what it answers from memory
 * with what its JSON file holds. Tests set values, then either reload the same path to mimic a new
 * start or parse the file directly to see whether a write has happened yet. They cover types, raw
 * bytes, odd keys, permissions, damaged or blocked files, and the times when writing is put off:
 * inside a batch and before the first frame. The store is shared by the whole process, so a new
 * fixture is made for each run of a test.
 */
#include "kit/core/Clock.h"
#include "kit/core/FirstFrame.h"
#include "kit/core/Log.h"
#include "kit/core/UserDefaults.h"
#include "kit/core/Value.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"
#include "support/TestTurns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <limits>
#include <memory>
#include <thread>

class TestUserDefaults : public QObject {
    Q_OBJECT
    std::unique_ptr<kt::test::AppFixture> m_app;
    kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }
    // As after a restart: drop memory, read the same file again.
    void restart() { defaults().setPath(defaults().path()); }
    // Reads the file without going through the store, so a test can tell a written value from one
    // held only in memory. Values sit under the top-level "values" key. The result is undefined
    // when the file cannot be opened as well as when the key is missing, so a check for undefined
    // also holds before the first write.
    static QJsonValue onDisk(const QString& path, const QString& key)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? kit::valueAt(kit::parseJson(f.readAll()), {"values", key})
                                           : QJsonValue(QJsonValue::Undefined);
    }
    QJsonValue onDisk(const QString& key) { return onDisk(defaults().path(), key); }

private slots:
    // Qt Test calls init() before each test function and each data row, and cleanup() after it, so
    // rows that reuse a key do not see each other's fixture.
    void init() { m_app = std::make_unique<kt::test::AppFixture>(); }
    void cleanup() { m_app.reset(); }

    void valuesSurviveRestartWithTheirTypes_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text");  // string(key) after the restart
        QTest::newRow("number 1") << QJsonValue(1) << "1";
        QTest::newRow("text 1") << QJsonValue("1") << "1";
        QTest::newRow("empty text") << QJsonValue("") << "";
        QTest::newRow("real") << QJsonValue(29.8) << "29.8";
        QTest::newRow("flag") << QJsonValue(true) << "1";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QString();
        QTest::newRow("list") << QJsonValue(QJsonArray{1, "a", QJsonValue::Null}) << QString();
        // A cached server reply: nested nulls stay nulls and read back with the same "%@" texts.
        QTest::newRow("reply with nested null")
            << kit::parseJson(
                   "{\"status\":200,\"objlist\":{\"datalist\":[{\"id\":\"9007199254740993\","
                   "\"avatar\":null,\"n\":12}],\"next\":null}}")
            << QString();
    }
    void valuesSurviveRestartWithTheirTypes()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, text);
        defaults().set(value, "kRecordShowPackage");
        restart();
        const QJsonValue back = defaults().object("kRecordShowPackage");
        QCOMPARE(back, value);
        QCOMPARE(back.type(), value.type());
        QCOMPARE(kit::describe(back), kit::describe(value));
        QCOMPARE(defaults().string("kRecordShowPackage"), text);
        // QCOMPARE treats a null QString and an empty one as equal, so this line is what separates
        // the "empty text" row from the "null" and "list" rows.
        QCOMPARE(defaults().string("kRecordShowPackage").isNull(), text.isNull());
    }

    void absentIsDistinctFromEmptyAndNull()
    {
        QVERIFY(defaults().object("missing").isUndefined());
        QVERIFY(defaults().string("missing").isNull());
        defaults().set(QJsonValue(""), "a");
        defaults().set(QJsonValue(QJsonValue::Null), "b");
        restart();
        QCOMPARE(defaults().object("a"), QJsonValue(""));
        QVERIFY(defaults().object("b").isNull());
        defaults().remove("a");
        // Setting an undefined value works as a removal: "b" held a stored null before this and is
        // gone after the restart, just like "a", which was removed by name.
        defaults().set(QJsonValue(QJsonValue::Undefined), "b");
        restart();
        QVERIFY(defaults().object("a").isUndefined());
        QVERIFY(defaults().object("b").isUndefined());
    }

    void bytesRoundTrip()
    {
        QByteArray bytes;
        // All 256 byte values, including zero and sequences that are not valid UTF-8, so the bytes
        // cannot survive by being treated as plain text.
        for (int i = 0; i < 256; ++i)
            bytes.append(char(i));
        defaults().setData(bytes, "device_token");
        restart();
        QCOMPARE(defaults().data("device_token"), bytes);
        // Bytes and values share one set of keys. Bytes do not show up as a value, and setting a
        // value under the same key below replaces them.
        QVERIFY(defaults().object("device_token").isUndefined());
        defaults().set(QJsonValue("text now"), "device_token");
        QVERIFY(defaults().data("device_token").isEmpty());
    }

    void keysAreOpaque()
    {
        // Separators, parent folders, quotes and the empty string must act as plain names inside
        // the file, neither as paths nor as groups.
        const QStringList keys = {
            "kKTContactsDataDic13800000000", "hxuser张三", "../../etc/passwd", "a/b\\c", "group/key",
            "'; DROP TABLE t; --",           "",           "%General"};
        // Each key stores its own index, so if two keys were folded into one, the earlier would
        // read back the later one's number.
        for (int i = 0; i < keys.size(); ++i)
            defaults().set(QJsonValue(i), keys.at(i));
        restart();
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(defaults().object(keys.at(i)), QJsonValue(i));
        // One file, nothing written elsewhere.
        QCOMPARE(QDir(QFileInfo(defaults().path()).absolutePath()).entryList(QDir::Files),
                 QStringList({QFileInfo(defaults().path()).fileName()}));
    }

    void fileIsOwnerOnly()
    {
        // Something has to be stored first, so that there is a file and a folder to inspect.
        defaults().set(QJsonValue("x"), "k");
        const auto others = QFile::ReadOther | QFile::WriteOther | QFile::ExeOther | QFile::ReadGroup |
                            QFile::WriteGroup | QFile::ExeGroup;
        const QFileInfo file(defaults().path());
        // QFileInfo can also report flags for the current user, such as ReadUser. The mask drops
        // them, so that the comparison sees only owner, group and others.
        QCOMPARE(file.permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | others),
                 QFile::ReadOwner | QFile::WriteOwner);
        const QFileInfo folder(file.absolutePath());
        // Only group and others are checked here, because the owner needs the execute bit to enter
        // a folder.
        QCOMPARE(folder.permissions() & others, QFileDevice::Permissions());
    }

    void damagedFileReadsEmptyAndIsKeptAside()
    {
        const QByteArray damaged = "{\"values\":{\"k\":";
        // The file is written by hand before the store has saved anything, so its folder may not
        // exist yet.
        QDir().mkpath(QFileInfo(defaults().path()).absolutePath());
        {
            QFile f(defaults().path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(damaged);
        }
        // Makes the store read the bytes that were just written behind its back.
        restart();
        QVERIFY(defaults().object("k").isUndefined());
        defaults().set(QJsonValue(2), "other");
        restart();
        QCOMPARE(defaults().object("other"), QJsonValue(2));
        // The later write must not cost the old content: the damaged bytes are found unchanged
        // beside the new file, under the added suffix.
        QFile aside(defaults().path() + ".corrupt");
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), damaged);
    }

    void unreadableFileIsNeverReplaced()
    {
        // A path that exists but cannot be read as a file.
        const QString path = m_app->home() + "/blocked.json";
        // A folder at the file's path exists but cannot be opened for reading as a file. The
        // folder inside it shows at the end whether the path was replaced.
        QVERIFY(QDir().mkpath(path + "/inside"));
        defaults().setPath(path);
        QVERIFY(defaults().object("k").isUndefined());
        defaults().set(QJsonValue(1), "k");
        QCOMPARE(defaults().object("k"), QJsonValue(1));  // still usable in memory
        QVERIFY(!defaults().synchronize());
        QVERIFY(QFileInfo(path + "/inside").isDir());
    }

    // A value that would not read back is refused (and logged); every other key stays.
    void unstorableValueLeavesTheFileIntact_data()
    {
        // nested(3) parses "[[[]]]": one list for each level, the innermost empty.
        const auto nested = [](int levels) {
            return kit::parseJson(QByteArray(levels, '[') + QByteArray(levels, ']'));
        };
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("stored");
        QTest::newRow("NaN") << QJsonValue(std::numeric_limits<double>::quiet_NaN()) << false;
        QTest::newRow("infinity inside a list")
            << QJsonValue(QJsonArray{1, std::numeric_limits<double>::infinity()}) << false;
        QTest::newRow("1,000 levels deep") << nested(1000) << false;
        // Two levels beyond kMaxJsonDepth must still be stored, so the store's own limit lies
        // above that constant.
        QTest::newRow("a deep reply wrapped by a cache") << nested(kit::kMaxJsonDepth + 2) << true;
    }
    void unstorableValueLeavesTheFileIntact()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, stored);
        // Setting an undefined value removes the key, so a row whose JSON failed to parse would
        // look like a refusal.
        QVERIFY(!value.isUndefined());
        QStringList lines;
        kit::Log::setSink([&lines](const QString& line) { lines << line; });
        defaults().set(QJsonValue("kept"), "k");
        defaults().set(value, "cache");
        // The sink refers to the local list, so it is taken out before the checks: a failing check
        // returns from the slot at once and would leave the sink pointing at a dead object.
        kit::Log::setSink(nullptr);
        restart();
        QCOMPARE(defaults().object("k"), QJsonValue("kept"));
        QCOMPARE(defaults().object("cache").isUndefined(), !stored);
        QCOMPARE(lines.join('\n').contains("not storable"), !stored);
        if (stored)
            QCOMPARE(defaults().object("cache"), value);
    }

    void writesAreAtomicAndThrough()
    {
        defaults().set(QJsonValue("v"), "k");
        // Written through at once: another reader sees it without synchronize().
        QFile f(defaults().path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(kit::valueAt(kit::parseJson(f.readAll()), {"values", "k"}), QJsonValue("v"));
        QVERIFY(defaults().synchronize());
        const QStringList leftovers =
            QDir(QFileInfo(defaults().path()).absolutePath()).entryList(QDir::Files);
        // A temporary file left behind by a write would make this two.
        QCOMPARE(leftovers.size(), 1);
    }

    void aBatchWritesOnceAtItsEnd()
    {
        defaults().set(QJsonValue("before"), "k");
        {
            kit::UserDefaults::Batch outer;
            {
                kit::UserDefaults::Batch inner;
                defaults().set(QJsonValue("a"), "k");
                defaults().set(QJsonValue(2), "n");
                // Inside a batch this reports success although the file still holds the old value,
                // as the checks after the inner batch show.
                QVERIFY(defaults().synchronize());
            }
            // Read from memory at once; the file waits for the last batch to end.
            QCOMPARE(defaults().object("k"), QJsonValue("a"));
            // The inner batch has ended by now, but the outer one still holds the write back.
            QCOMPARE(onDisk("k"), QJsonValue("before"));
            QVERIFY(onDisk("n").isUndefined());
        }
        QCOMPARE(onDisk("k"), QJsonValue("a"));
        QCOMPARE(onDisk("n"), QJsonValue(2));
    }

    // At start-up the GUI thread's changes wait in memory until the first frame has
    // painted, and are then written together.
    void changesBeforeTheFirstFrameAreWrittenAfterIt()
    {
        kit::VirtualClock clock;  // the gate's own time limit never comes
        defaults().set(QJsonValue("before"), "k");
        kit::FirstFrame::hold();
        defaults().set(QJsonValue("a"), "k");
        {
            // A batch that ends while the frame is held does not write either; both changes stay
            // in memory.
            kit::UserDefaults::Batch batch;
            defaults().set(QJsonValue(2), "n");
        }
        QVERIFY(defaults().synchronize());
        // Lets queued work run, so a write that was merely posted to the event loop would already
        // show in the file.
        kt::test::runPostedTurns();
        QCOMPARE(defaults().object("k"), QJsonValue("a"));
        QCOMPARE(onDisk("k"), QJsonValue("before"));
        QVERIFY(onDisk("n").isUndefined());

        kit::FirstFrame::painted();
        kt::test::runPostedTurns();
        QVERIFY(!kit::FirstFrame::isHeld());
        QCOMPARE(onDisk("k"), QJsonValue("a"));
        QCOMPARE(onDisk("n"), QJsonValue(2));
        restart();
        QCOMPARE(defaults().object("n"), QJsonValue(2));
    }

    // What waits is not lost when the file changes first, and another thread's change
    // does not wait for the GUI thread's frame.
    void whatWaitsForTheFrameIsWrittenBeforeTheFileChanges()
    {
        kit::VirtualClock clock;
        kit::FirstFrame::hold();
        // The thread is joined before the check, so its write has finished or is not coming.
        std::thread([this] { defaults().set(QJsonValue("w"), "worker"); }).join();
        QCOMPARE(onDisk("worker"), QJsonValue("w"));

        defaults().set(QJsonValue("a"), "k");
        QVERIFY(onDisk("k").isUndefined());
        const QString first = defaults().path();
        const QString second = QFileInfo(first).absolutePath() + "/other.json";
        // Changing the path first writes the waiting "a" to the old file. The new path then starts
        // without it.
        defaults().setPath(second);
        QCOMPARE(onDisk(first, "k"), QJsonValue("a"));
        QVERIFY(defaults().object("k").isUndefined());

        kit::FirstFrame::painted();
        kt::test::runPostedTurns();
        QVERIFY(!kit::FirstFrame::isHeld());
        // Nothing was set after the path changed, so the painted frame has nothing to write and
        // must not create the second file.
        QVERIFY(!QFile::exists(second));
    }
};

KT_TEST(TestUserDefaults)
#include "tst_UserDefaults.moc"
