#include "Common/KTAccessNetInfo.h"
#include "kit/core/CredentialStoreFile.h"
#include "kit/core/CredentialStoreKeychain.h"
#include "kit/core/CredentialStoreMemory.h"
#include "kit/core/CredentialStoreSystem.h"
#include "kit/core/Files.h"
#include "kit/core/Keychain.h"
#include "kit/core/Log.h"
#include "kit/core/OnDemand.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"

#include <sys/stat.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <optional>

// These classes run inside a private D-Bus session with an unlocked gnome-keyring
// (see ctest-wrapper), except the fallback and no-bus classes, which cut themselves off
// from it.
namespace {

using Values = kit::CredentialStore::Values;

Values loadNow(kit::CredentialStore& store, const QStringList& keys)
{
    std::optional<Values> got;
    QObject context;
    store.load(keys, &context, [&](const Values& values) { got = values; });
    if (!QTest::qWaitFor([&] { return got.has_value(); }, kt::test::kWaitMs))
        qFatal("credential store gave no answer");
    return *got;
}

bool storeNow(kit::CredentialStore& store, const QString& key, const QString& value)
{
    std::optional<bool> ok;
    QObject context;
    store.store(key, value, &context, [&](bool result) { ok = result; });
    if (!QTest::qWaitFor([&] { return ok.has_value(); }, kt::test::kWaitMs))
        qFatal("credential store gave no answer");
    return *ok;
}

bool removeNow(kit::CredentialStore& store, const QString& key)
{
    std::optional<bool> ok;
    QObject context;
    store.remove(key, &context, [&](bool result) { ok = result; });
    if (!QTest::qWaitFor([&] { return ok.has_value(); }, kt::test::kWaitMs))
        qFatal("credential store gave no answer");
    return *ok;
}

int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Captures every log line for the life of the object.
struct LogCapture {
    QStringList lines;
    LogCapture()
    {
        kit::Log::setSink([this](const QString& line) { lines << line; });
    }
    ~LogCapture() { kit::Log::setSink(nullptr); }
    bool contains(const QString& text) const { return lines.join('\n').contains(text); }
};

// The round trip every store must pass: missing keys are left out, a stored value
// comes back as stored, removing twice succeeds.
void checkRoundTrip(kit::CredentialStore& store)
{
    const QString token = "tok-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString password = QStringLiteral("密码 with spaces & \"quotes\" 😀");
    QCOMPARE(loadNow(store, {"access_token", "imcloudpwd"}), Values());
    QVERIFY(storeNow(store, "access_token", token));
    QVERIFY(storeNow(store, "imcloudpwd", password));
    QCOMPARE(loadNow(store, {"access_token", "imcloudpwd", "missing"}),
             Values({{"access_token", token}, {"imcloudpwd", password}}));
    QVERIFY(storeNow(store, "access_token", token + "2"));
    QCOMPARE(loadNow(store, {"access_token"}), Values({{"access_token", token + "2"}}));
    QVERIFY(removeNow(store, "access_token"));
    QVERIFY(removeNow(store, "access_token"));
    QCOMPARE(loadNow(store, {"access_token", "imcloudpwd"}), Values({{"imcloudpwd", password}}));
    QCOMPARE(loadNow(store, {}), Values());
}

}  // namespace

class TestCredentialStoreKeychain : public QObject {
    Q_OBJECT
    QString service() const { return "KTHotspotTests-" + QString::fromLatin1(QTest::currentTestFunction()); }

private slots:
    void roundTrip()
    {
        kit::CredentialStoreKeychain store(service());
        checkRoundTrip(store);
    }

    void servicesAreSeparate()
    {
        kit::CredentialStoreKeychain mine(service());
        kit::CredentialStoreKeychain other(service() + "-other");
        QVERIFY(storeNow(mine, "access_token", "mine-only-value"));
        QCOMPARE(loadNow(other, {"access_token"}), Values());
        QCOMPARE(loadNow(mine, {"access_token"}), Values({{"access_token", "mine-only-value"}}));
    }

    void answerIsDroppedWhenTheContextIsGone()
    {
        kit::CredentialStoreKeychain store(service());
        QVERIFY(storeNow(store, "access_token", "value-1234"));
        bool answered = false;
        auto* screen = new QObject;
        store.load({"access_token"}, screen, [&](const Values&) { answered = true; });
        delete screen;
        // A later call on the same store answers after the first would have.
        QCOMPARE(loadNow(store, {"access_token"}).value("access_token"), QString("value-1234"));
        QVERIFY(!answered);
    }

    // Quitting right after a log-out: the writes still out are carried out before the
    // program ends, and the next start reads them.
    void pendingWritesAreCarriedOutBeforeQuitting()
    {
        QTemporaryDir dir;
        {
            kit::CredentialStoreSystem store(service(), dir.path() + "/credentials.json");
            QVERIFY(storeNow(store, "access_token", "token-before-logout"));
            store.store("access_token", "0");
            store.store("imcloudpwd", "0");
            QCOMPARE(store.pendingWrites(), 2);
            QVERIFY(store.waitForPendingWrites(kt::test::kWaitMs));
            QCOMPARE(store.pendingWrites(), 0);
        }
        kit::CredentialStoreSystem restarted(service(), dir.path() + "/credentials.json");
        QCOMPARE(loadNow(restarted, {"access_token", "imcloudpwd"}),
                 Values({{"access_token", "0"}, {"imcloudpwd", "0"}}));
    }

    void systemStoreUsesTheKeychainWhenOneAnswers()
    {
        QTemporaryDir dir;
        const QString file = dir.path() + "/credentials.json";
        kit::CredentialStoreSystem system(service(), file);
        QCOMPARE(system.backend(), kit::CredentialStoreSystem::Backend::Undecided);
        QVERIFY(storeNow(system, "access_token", "through-the-system"));
        QCOMPARE(system.backend(), kit::CredentialStoreSystem::Backend::Keychain);
        kit::CredentialStoreKeychain direct(service());
        QCOMPARE(loadNow(direct, {"access_token"}), Values({{"access_token", "through-the-system"}}));
        QVERIFY(!QFile::exists(file));
    }

    void secretsNeverReachTheLog()
    {
        LogCapture log;
        const QString sentinel = "SENTINEL-" + QUuid::createUuid().toString(QUuid::Id128);
        kit::CredentialStoreKeychain store(service());
        QVERIFY(storeNow(store, "access_token", sentinel));
        QCOMPARE(loadNow(store, {"access_token"}).value("access_token"), sentinel);
        // A caller that slips the value into a log line gets it masked.
        KT_LOG("request failed for http://127.0.0.1/x?u=1&t=" + sentinel);
        QVERIFY(!log.lines.isEmpty());
        QVERIFY2(!log.contains(sentinel), qPrintable(log.lines.join('\n')));
    }
};

class TestCredentialStoreFallback : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // No Secret Service can be reached from this process.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kt-no-bus");
        kit::Files::setHome(m_dir.path());
    }
    void cleanupTestCase() { kit::Files::setHome({}); }

    void systemStoreFallsBackToTheOwnerOnlyFile()
    {
        LogCapture log;
        const QString sentinel = "SENTINEL-" + QUuid::createUuid().toString(QUuid::Id128);
        kit::CredentialStoreSystem system("KTHotspotTests-fallback");
        // Both calls are made before the probe has answered: they wait and keep their order.
        std::optional<bool> stored;
        std::optional<Values> loaded;
        system.store("access_token", sentinel, nullptr, [&](bool ok) { stored = ok; });
        system.load({"access_token"}, nullptr, [&](const Values& v) {
            QVERIFY(stored.has_value());
            loaded = v;
        });
        QTRY_VERIFY(loaded.has_value());
        QVERIFY(*stored);
        QCOMPARE(loaded->value("access_token"), sentinel);
        QCOMPARE(system.backend(), kit::CredentialStoreSystem::Backend::File);

        const QString file = kit::Files::home() + "/credentials.json";
        QCOMPARE(modeOf(file), 0600);
        QCOMPARE(modeOf(kit::Files::home()), 0700);
        QVERIFY2(!log.contains(sentinel), qPrintable(log.lines.join('\n')));
        // Once decided, it stays decided.
        QVERIFY(removeNow(system, "access_token"));
        QCOMPARE(loadNow(system, {"access_token"}), Values());
    }
};

// No session bus at all (no address, no user bus socket, no display), as in a start
// without a desktop: the file is chosen without loading the keychain's module, so
// nothing of QtKeychain is loaded on the way to the first screen.
class TestCredentialStoreNoBus : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DISPLAY");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.filePath("run")));
        kit::Files::setHome(m_dir.filePath("home"));
    }
    void cleanupTestCase() { kit::Files::setHome({}); }

    void fileIsChosenWithoutTheKeychainModule()
    {
        kit::CredentialStoreSystem system("KTHotspotTests-nobus");
        QVERIFY(storeNow(system, "access_token", "value-1"));
        QCOMPARE(loadNow(system, {"access_token"}), Values({{"access_token", "value-1"}}));
        QCOMPARE(system.backend(), kit::CredentialStoreSystem::Backend::File);
        QVERIFY(!kit::OnDemand::isLoaded(kit::kKeychainModule));
    }
};

// A fresh desktop whose Secret Service has no keyring yet (ctest-wrapper starts the
// daemon without unlocking one for this class): reads answer, and a write cannot make
// a keyring, as when the user cancels the prompt for a new one.
class TestCredentialStoreNoCollection : public QObject {
    Q_OBJECT
    static constexpr auto kService = "KTHotspotTests-nocollection";

    // A start of the app: a fresh session whose secrets come from a fresh system store.
    static void start(kit::CredentialStoreSystem& store)
    {
        kit::CredentialStore::setCurrent(&store);
        KTAccessNetInfo::resetShared();
        bool loaded = false;
        KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets([&loaded] { loaded = true; });
        QTRY_VERIFY(loaded);
    }

private slots:
    void cleanup()
    {
        KTAccessNetInfo::resetShared();
        kit::CredentialStore::setCurrent(nullptr);
    }

    // The session writes both secrets at log-in: the keyring is asked once, both go to
    // the owner-only file, and the next start keeps to the file without asking, with the
    // session whole.
    void aRefusingKeyringIsAskedOnceAndTheRefusalRemembered()
    {
        kt::test::AppFixture app;
        LogCapture log;
        const QString sentinel = "SENTINEL-" + QUuid::createUuid().toString(QUuid::Id128);
        {
            kit::CredentialStoreSystem system(kService);
            start(system);
            auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
            session.setAccess_token(sentinel);
            session.setImcloudpwd("pw-first-1234");
            QVERIFY(system.waitForPendingWrites(kt::test::kWaitMs));
            QCOMPARE(system.backend(), kit::CredentialStoreSystem::Backend::File);
            QCOMPARE(log.lines.filter("keychain write").size(), 1);
            QCOMPARE(log.lines.filter("remove " + system.refusalNote() + " to use the keyring again").size(),
                     1);
            QVERIFY(QFile::exists(system.refusalNote()));
            QCOMPARE(modeOf(app.home() + "/credentials.json"), 0600);
        }
        log.lines.clear();
        kit::CredentialStoreSystem restarted(kService);
        start(restarted);
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(), sentinel);
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().imcloudpwd(), QString("pw-first-1234"));
        QCOMPARE(restarted.backend(), kit::CredentialStoreSystem::Backend::File);
        QVERIFY2(log.lines.filter("keychain").isEmpty(), qPrintable(log.lines.join('\n')));
        QCOMPARE(log.lines.filter("to use the keyring again").size(), 1);
        QVERIFY2(!log.contains(sentinel), qPrintable(log.lines.join('\n')));
    }

    // The user makes a keyring and removes the note: the keychain takes the secrets again.
    void removingTheNoteReturnsToTheKeychain()
    {
        QTemporaryDir dir;
        const QString file = dir.path() + "/credentials.json";
        const QString sentinel = "SENTINEL-" + QUuid::createUuid().toString(QUuid::Id128);
        {
            kit::CredentialStoreSystem system(kService, file);
            QVERIFY(storeNow(system, "access_token", sentinel));
            QVERIFY(storeNow(system, "imcloudpwd", "pw-first-1234"));
            QCOMPARE(system.backend(), kit::CredentialStoreSystem::Backend::File);
            QVERIFY(QFile::remove(system.refusalNote()));
        }
        // The Secret Service library keeps its session with the daemon it first met, so
        // the rest runs in a process of its own, as the app's next start would.
        QCOMPARE(QProcess::execute("sh", {"-c",
                                          "printf pw | gnome-keyring-daemon --replace --unlock "
                                          "--components=secrets >/dev/null 2>&1"}),
                 0);
        QProcess next;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KT_TEST_FALLBACK_FILE", file);
        environment.insert("KT_TEST_SENTINEL", sentinel);
        next.setProcessEnvironment(environment);
        next.setProcessChannelMode(QProcess::ForwardedChannels);
        next.start(QCoreApplication::applicationFilePath(),
                   {"-kt-class", "TestCredentialStoreNoCollection", "laterKeychainWriteRemovesTheFileCopy"});
        QVERIFY(next.waitForFinished(120000));
        QCOMPARE(next.exitCode(), 0);
    }

    // The second half of the one above, in the next process.
    void laterKeychainWriteRemovesTheFileCopy()
    {
        const QString file = qEnvironmentVariable("KT_TEST_FALLBACK_FILE");
        const QString sentinel = qEnvironmentVariable("KT_TEST_SENTINEL");
        if (file.isEmpty())
            QSKIP("run by removingTheNoteReturnsToTheKeychain");
        const QString service = QLatin1String(kService);
        kit::CredentialStoreKeychain direct(service);
        QTRY_VERIFY(storeNow(direct, "ready", "keyring-ready"));
        LogCapture log;
        kit::CredentialStoreSystem system(service, file);
        QCOMPARE(loadNow(system, {"access_token", "imcloudpwd"}),
                 Values({{"access_token", sentinel}, {"imcloudpwd", "pw-first-1234"}}));
        QVERIFY(storeNow(system, "access_token", sentinel + "-2"));
        QCOMPARE(system.backend(), kit::CredentialStoreSystem::Backend::Keychain);
        QCOMPARE(loadNow(direct, {"access_token"}), Values({{"access_token", sentinel + "-2"}}));
        kit::CredentialStoreFile fileStore(file);
        QCOMPARE(loadNow(fileStore, {"access_token", "imcloudpwd"}),
                 Values({{"imcloudpwd", "pw-first-1234"}}));
        QCOMPARE(loadNow(system, {"access_token", "imcloudpwd"}),
                 Values({{"access_token", sentinel + "-2"}, {"imcloudpwd", "pw-first-1234"}}));
        QVERIFY(removeNow(system, "imcloudpwd"));
        QCOMPARE(loadNow(fileStore, {"imcloudpwd"}), Values());
        QVERIFY(log.lines.filter("owner-only file").isEmpty());
        QVERIFY2(!log.contains(sentinel), qPrintable(log.lines.join('\n')));
    }
};

class TestCredentialStoreFile : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void roundTrip()
    {
        kit::CredentialStoreFile store(m_dir.path() + "/a/credentials.json");
        checkRoundTrip(store);
        QCOMPARE(modeOf(store.path()), 0600);
    }

    void damagedFileReadsEmptyAndIsReplaced()
    {
        const QString path = m_dir.path() + "/damaged.json";
        QVERIFY(kit::Files::writeAtomic(path, "{\"access_token\": \"abc\", broken"));
        kit::CredentialStoreFile store(path);
        QCOMPARE(loadNow(store, {"access_token"}), Values());
        QVERIFY(storeNow(store, "imcloudpwd", "pw-5678"));
        QCOMPARE(loadNow(store, {"access_token", "imcloudpwd"}), Values({{"imcloudpwd", "pw-5678"}}));
    }

    void nonTextEntriesAreIgnored()
    {
        const QString path = m_dir.path() + "/typed.json";
        QVERIFY(kit::Files::writeAtomic(path, R"({"a": 1, "b": null, "c": "text"})"));
        kit::CredentialStoreFile store(path);
        QCOMPARE(loadNow(store, {"a", "b", "c"}), Values({{"c", "text"}}));
    }

    void failedWriteIsReported()
    {
        QVERIFY(kit::Files::writeAtomic(m_dir.path() + "/plain", "x"));
        kit::CredentialStoreFile store(m_dir.path() + "/plain/credentials.json");
        QVERIFY(!storeNow(store, "access_token", "value-1234"));
    }
};

class TestCredentialStoreMemory : public QObject {
    Q_OBJECT
private slots:
    void roundTrip()
    {
        kit::CredentialStoreMemory store;
        checkRoundTrip(store);
    }

    void answersLaterAndOnlyToALiveContext()
    {
        kit::CredentialStoreMemory store;
        bool stored = false;
        store.store("k", "value-1", nullptr, [&](bool) { stored = true; });
        QVERIFY(!stored);  // never inside the call
        auto* screen = new QObject;
        bool answered = false;
        store.load({"k"}, screen, [&](const Values&) { answered = true; });
        delete screen;
        QTRY_VERIFY(stored);
        QCoreApplication::processEvents();
        QVERIFY(!answered);
        store.store("k", "value-2");  // no completion wanted
        QCOMPARE(store.values(), Values({{"k", "value-2"}}));
    }

    // What waits for the writes runs once every store and remove asked for is answered
    // (at once when none is pending), and not at all when its context is gone.
    void whenWrittenWaitsForThePendingWrites()
    {
        kit::CredentialStoreMemory store;
        bool idle = false;
        store.whenWritten(nullptr, [&] { idle = true; });
        QVERIFY(!idle);  // never inside the call
        QTRY_VERIFY(idle);

        store.setHolding(true);
        store.store("k", "value-1");
        store.remove("j");
        bool written = false;
        auto* screen = new QObject;
        bool screenTold = false;
        store.whenWritten(nullptr, [&] { written = true; });
        store.whenWritten(screen, [&] { screenTold = true; });
        QCoreApplication::processEvents();
        QVERIFY(!written);
        QCOMPARE(store.pendingWrites(), 2);
        delete screen;
        store.setHolding(false);
        QTRY_VERIFY(written);
        QCOMPARE(store.pendingWrites(), 0);
        QCoreApplication::processEvents();
        QVERIFY(!screenTold);
    }

    void failingStoreReportsFailure()
    {
        kit::CredentialStoreMemory store;
        store.setFailing(true);
        QVERIFY(!storeNow(store, "k", "value-1"));
        QVERIFY(!removeNow(store, "k"));
        QCOMPARE(loadNow(store, {"k"}), Values());
    }

    void currentCanBeReplaced()
    {
        kit::CredentialStoreMemory memory;
        kit::CredentialStore::setCurrent(&memory);
        QCOMPARE(&kit::CredentialStore::current(), &memory);
        QVERIFY(storeNow(kit::CredentialStore::current(), "k", "value-1"));
        QCOMPARE(memory.values().value("k"), QString("value-1"));
        kit::CredentialStore::setCurrent(nullptr);
        QVERIFY(&kit::CredentialStore::current() != &memory);
        QVERIFY(dynamic_cast<kit::CredentialStoreSystem*>(&kit::CredentialStore::current()));
    }

    void appFixtureGivesEachTestAnEmptyMemoryStore()
    {
        {
            kt::test::AppFixture app;
            QCOMPARE(&kit::CredentialStore::current(), &app.credentials());
            QVERIFY(storeNow(kit::CredentialStore::current(), "access_token", "value-1"));
        }
        kt::test::AppFixture next;
        QCOMPARE(next.credentials().values(), Values());
    }
};

KT_TEST(TestCredentialStoreKeychain)
KT_TEST(TestCredentialStoreFallback)
KT_TEST(TestCredentialStoreNoBus)
KT_TEST(TestCredentialStoreNoCollection)
KT_TEST(TestCredentialStoreFile)
KT_TEST(TestCredentialStoreMemory)
#include "tst_CredentialStore.moc"
