/*
 * Exercises the file helpers against real folders: where the app's folders lie, which permissions
 * they get, how files are replaced, and which names may be joined to a folder. Before each test
 * function or data row, init() points the process-wide home at a fresh path below one temporary
 * folder, so runs do not see each other's files. Permissions are read back with stat() rather than
 * through the helpers under test.
 */
#include "kit/core/Files.h"
#include "support/TestRegistry.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Returns the permission bits, or -1 if stat() fails; -1 equals no real mode, so a missing path
// fails the comparison. The mask drops the file type bits that st_mode also holds.
int modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}
}  // namespace

class TestFiles : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Home of the running test: the temporary folder, the function name and, for data rows, the
    // row's tag, as in ".../containedPathdotdot".
    QString m_home;

private slots:
    void init()
    {
        m_home =
            m_dir.path() + "/" + QTest::currentTestFunction() + QString::fromLatin1(QTest::currentDataTag());
        kit::Files::setHome(m_home);
    }
    // The home is static state and m_dir is deleted with this object, so the default is restored
    // first.
    void cleanupTestCase() { kit::Files::setHome({}); }

    void defaultHomeIsTheAppDataFolderNotHome()
    {
        // An empty path selects the default home, undoing what init() has just set.
        kit::Files::setHome({});
        const QString home = kit::Files::home();
        QVERIFY(home != QDir::homePath());
        QVERIFY(home.startsWith(QDir::homePath() + "/"));
        QVERIFY(QFileInfo(home).isDir());
    }

    void layoutIsOwnerOnly()
    {
        QCOMPARE(kit::Files::avatars(), m_home + "/tmp/avatars");
        QCOMPARE(kit::Files::chatBuffer(), m_home + "/Library/appdata/chatbuffer");
        QCOMPARE(kit::Files::documents(), m_home + "/Documents");
        // Parents such as tmp and Library are checked along with the leaves, because folders made
        // on the way must be owner-only too. The modes are read after the path calls above.
        for (const QString& dir : {m_home, m_home + "/tmp", m_home + "/tmp/avatars", m_home + "/Library",
                                   m_home + "/Library/appdata/chatbuffer", m_home + "/Documents"})
            QCOMPARE(modeOf(dir), 0700);
    }

    void writeAtomicReplacesAndIsOwnerOnly()
    {
        // The folders a and b do not exist yet; writeAtomic has to create them, with mode 0700 as
        // checked below.
        const QString path = m_home + "/Documents/a/b/draft.json";
        QVERIFY(kit::Files::writeAtomic(path, "first"));
        QCOMPARE(kit::Files::read(path), QByteArray("first"));
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(modeOf(m_home + "/Documents/a"), 0700);

        // A file left world-readable by someone else becomes owner-only on rewrite.
        QFile::setPermissions(path,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        QVERIFY(kit::Files::writeAtomic(path, "second"));
        QCOMPARE(kit::Files::read(path), QByteArray("second"));
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(kit::Files::list(m_home + "/Documents/a/b"), QStringList{"draft.json"});  // no temp left
    }

    void writeAtomicFailsWhereNoFileCanBe()
    {
        // A plain file now stands where the next path needs a folder, so that write must return
        // false.
        QVERIFY(kit::Files::writeAtomic(m_home + "/plain", "x"));
        QVERIFY(!kit::Files::writeAtomic(m_home + "/plain/inside", "y"));
        QVERIFY(!kit::Files::writeAtomic("", "y"));
        // A missing file reads as empty bytes, so read() alone does not tell it from an empty
        // file.
        QCOMPARE(kit::Files::read(m_home + "/missing"), QByteArray());
    }

    void existsListRemove()
    {
        const QString dir = kit::Files::tmp() + "/voice";
        QVERIFY(!kit::Files::exists(dir));
        QVERIFY(kit::Files::makePath(dir));
        QVERIFY(kit::Files::writeAtomic(dir + "/b.amr", "b"));
        QVERIFY(kit::Files::writeAtomic(dir + "/a.amr", "a"));
        // The names come back sorted, although b.amr was written first.
        QCOMPARE(kit::Files::list(dir), QStringList({"a.amr", "b.amr"}));
        QVERIFY(kit::Files::remove(dir + "/a.amr"));
        QVERIFY(!kit::Files::exists(dir + "/a.amr"));
        // b.amr is still inside, so removing a folder has to take its contents along.
        QVERIFY(kit::Files::remove(dir));
        QVERIFY(!kit::Files::exists(dir));
        QVERIFY(kit::Files::remove(dir));  // already gone counts as removed
        QCOMPARE(kit::Files::list(dir), QStringList());
        QVERIFY(kit::Files::writeAtomic(m_home + "/file", "f"));
        QVERIFY(!kit::Files::makePath(m_home + "/file"));  // a file is in the way
    }

    void containedPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "photo.jpg" << true;
        QTest::newRow("chinese") << "草稿1.txt" << true;
        // Two dots are refused as a whole name or path step, not as part of a longer name.
        QTest::newRow("dots inside a name") << "a..b" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dotdot") << ".." << false;
        QTest::newRow("parent escape") << "../x" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("subfolder") << "a/b" << false;
        // A backslash is an ordinary name character on Unix, yet it is refused like a slash.
        QTest::newRow("backslash") << "..\\x" << false;
        // Joined from parts because a plain literal would end at the NUL when converted. System
        // calls would cut the name there as well.
        QTest::newRow("nul") << QString("a") + QChar(0) + "b" << false;
    }
    void containedPath()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        const QString dir = kit::Files::avatars();
        const QString path = kit::Files::containedPath(dir, name);
        // An empty result is the refusal. The accepted names have no file behind them here, so a
        // name need not exist to be accepted.
        QCOMPARE(path.isEmpty(), !accepted);
        if (accepted)
            QCOMPARE(path, QFileInfo(dir).canonicalFilePath() + "/" + name);
    }

    void containedPathRefusesLinksLeavingTheFolder()
    {
        const QString dir = kit::Files::avatars();
        const QString outside = m_home + "/secret";
        QVERIFY(kit::Files::writeAtomic(outside, "s"));
        QVERIFY(QFile::link(outside, dir + "/out.jpg"));
        // The target does not exist, but writing through the link would create it outside the
        // folder, so a dangling link is refused as well.
        QVERIFY(QFile::link(m_home + "/nowhere", dir + "/dangling.jpg"));
        QVERIFY(kit::Files::writeAtomic(dir + "/real.jpg", "r"));
        QVERIFY(QFile::link(dir + "/real.jpg", dir + "/alias.jpg"));
        QCOMPARE(kit::Files::containedPath(dir, "out.jpg"), QString());
        QCOMPARE(kit::Files::containedPath(dir, "dangling.jpg"), QString());
        // A link that stays inside is accepted, and the result names the link itself, not
        // real.jpg.
        QCOMPARE(kit::Files::containedPath(dir, "alias.jpg"), dir + "/alias.jpg");
        // A folder reached through a link is judged by where it really is.
        QVERIFY(QFile::link(dir, m_home + "/avatars-link"));
        // The result spells out the real folder and not the link it was reached through.
        QCOMPARE(kit::Files::containedPath(m_home + "/avatars-link", "real.jpg"), dir + "/real.jpg");
    }
};

KT_TEST(TestFiles)
#include "tst_Files.moc"
