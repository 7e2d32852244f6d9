/*
 * Tests the app's named settings, which come from three layers: an override set at run time wins
 * over the file named by KT_CONFIG, and that wins over the defaults the program hands over. The
 * environment variable takes effect at reload(), so the tests set it first and reload afterwards.
 * A fresh AppFixture surrounds each test, and cleanup() unsets the variable and reloads. Values
 * marked secret must also be masked in the log, which is checked through a log sink.
 */
#include "kit/core/Log.h"
#include "kit/core/Settings.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class TestSettings : public QObject {
    Q_OBJECT
    kt::test::AppFixture* m_app = nullptr;

    // A failing QVERIFY leaves just this helper, and the test goes on without the file. The text
    // is flushed when the QFile goes out of scope, so it is complete once the helper returns.
    static void writeFile(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private slots:
    void init() { m_app = new kt::test::AppFixture; }
    // The variable is unset before the reload; the other way round the next test would still see
    // this one's file.
    void cleanup()
    {
        delete m_app;
        qunsetenv("KT_CONFIG");
        kit::Settings::reload();
    }

    // The shipped file and the built-in defaults must not drift apart: each key of
    // the file equals its default, and every default is in the file.
    void shippedFileMatchesBuiltInDefaults()
    {
        // The shipped file in the source tree, wherever the build folder is.
        const QString path = qEnvironmentVariable("KT_SOURCE_DIR") + "/config/app.ini";
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList inFile;
        // Reads the file by hand instead of through Settings, so the comparison does not rest on
        // the parser under test.
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            // Takes the part before the first "=", so a value that holds one itself, such as
            // Sign=WXPay, does not disturb the key.
            const QString key = line.section('=', 0, 0).trimmed();
            inFile << key;
            QVERIFY2(kit::Settings::builtInKeys().contains(key), qPrintable(key));
        }
        // Comparing lists, not sets, also fails on a repeated key or a different order.
        QCOMPARE(inFile, kit::Settings::builtInKeys());

        // With no file at this path the lookups fall through to the built-in defaults, which are
        // collected before the real file is loaded.
        qputenv("KT_CONFIG", "/nonexistent/app.ini");
        kit::Settings::reload();
        QHash<QString, QString> defaults;
        for (const QString& key : kit::Settings::builtInKeys())
            defaults.insert(key, kit::Settings::value(key));
        qputenv("KT_CONFIG", path.toLocal8Bit());
        kit::Settings::reload();
        // A value that differs here was changed in just one of the two places.
        for (const QString& key : kit::Settings::builtInKeys())
            QCOMPARE(kit::Settings::value(key), defaults.value(key));
    }

    void constantsHaveTheirForms()
    {
        using kit::Settings;
        // These addresses must end in a slash so that a relative path can be appended directly.
        for (const char* key : {"kKTAppAPIMsQuorin", "kKTAppChatQuorin", "kKTAppPassportQuorin",
                                "kKTAppOrderQuorin", "kKTAppUpgradeQuorin"}) {
            const QUrl url(Settings::value(key));
            QVERIFY2(url.isValid() && url.path().endsWith('/'), key);
            QCOMPARE(url.host(), QString("127.0.0.1"));
        }
        // This one ends in a question mark, so a query can follow directly.
        QVERIFY(Settings::value("kKTFinancingQuorin").endsWith("kestrum/p2p?"));
        QVERIFY(Settings::value("kKTAppPassportQuorin").startsWith("https://"));
        QVERIFY(Settings::value("kKTAppOrderQuorin").startsWith("https://"));
        // Several keys are checked by length or pattern alone, without spelling out their values.
        QCOMPARE(Settings::value("kKTSignature1Prefix").size(), 9);
        QCOMPARE(Settings::value("kKTSignature1Suffix").size(), 5);
        QCOMPARE(Settings::value("kKTApiSecret").size(), 16);
        QVERIFY(
            QRegularExpression("^[0-9a-f]{32}$").match(Settings::value("kKTUserAccountClientID")).hasMatch());
        QCOMPARE(Settings::value("KKTUserAccountClientSecret").size(), 32);
        QCOMPARE(Settings::value("kKTIMAppKey").size(), 25);
        QVERIFY(
            QRegularExpression("^wx[0-9a-f]{16}$").match(Settings::value("kKTWeiXinPayAppID")).hasMatch());
        QCOMPARE(Settings::value("kKTImei"), QString("012555001197276"));
        QCOMPARE(Settings::value("kKTDefaultChanID"), QString("45"));
        QCOMPARE(Settings::value("kKTWeiXinPaySignPackage"), QString("Sign=WXPay"));
        QCOMPARE(Settings::value("kKTIMApnsCertName"), QString("apns_olvano_sandbox"));
        // An unknown name gives an empty string, not an error.
        QCOMPARE(Settings::value("noSuchConstant"), QString());
    }

    void configFileOverridesAndUnknownKeysFallBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("standin.ini");
        // The file mixes the accepted forms: a section header, a comment, a pair with blanks
        // around the "=", a quoted pair without them, a key that has no default, and a line that
        // is no pair. The last must not upset the rest.
        writeFile(path,
                  "[General]\n"
                  "; written by the stand-in\n"
                  "kKTAppAPIMsQuorin = http://127.0.0.1:40001/kestrum/\n"
                  "kKTAppChatQuorin=\"http://127.0.0.1:40002/Interfaces/Appv27/\"\n"
                  "somethingElse = 1\n"
                  "not a pair\n");
        qputenv("KT_CONFIG", path.toUtf8());
        kit::Settings::reload();
        QCOMPARE(kit::Settings::configPath(), path);
        QCOMPARE(kit::Settings::value("kKTAppAPIMsQuorin"), QString("http://127.0.0.1:40001/kestrum/"));
        // The surrounding quotes are not part of the value.
        QCOMPARE(kit::Settings::value("kKTAppChatQuorin"),
                 QString("http://127.0.0.1:40002/Interfaces/Appv27/"));
        // The file does not mention this key, so its default applies.
        QCOMPARE(kit::Settings::value("kKTAppOrderQuorin"), QString("https://127.0.0.1:18444/api/"));
        // A key without a default is still served when the file has it.
        QCOMPARE(kit::Settings::value("somethingElse"), QString("1"));

        kit::Settings::override("kKTAppAPIMsQuorin", "http://127.0.0.1:1/kestrum/");
        QCOMPARE(kit::Settings::value("kKTAppAPIMsQuorin"), QString("http://127.0.0.1:1/kestrum/"));
        // Dropping the override brings back the file's value, port 40001, and not the default.
        kit::Settings::clearOverrides();
        QCOMPARE(kit::Settings::value("kKTAppAPIMsQuorin"), QString("http://127.0.0.1:40001/kestrum/"));
    }

    // The kit holds no constants of its own: what the program hands over is what it
    // answers, a file value still wins, and a secret default joins the redaction.
    void defaultsAreThoseTheProgramHandsOver()
    {
        using kit::Settings;
        // Without a file, value() returns the defaults themselves. With one, its values would be
        // saved below as if they were defaults.
        qputenv("KT_CONFIG", "/nonexistent/app.ini");
        Settings::reload();
        // Holds key, value and secret flag of each current default, in order, so the list can be
        // put back at the end.
        QList<Settings::Default> before;
        for (const QString& key : Settings::builtInKeys())
            before.append({key, Settings::value(key), Settings::isSecret(key)});

        QTemporaryDir dir;
        const QString path = dir.filePath("app.ini");
        writeFile(path, "kitFromFile = file\n");
        qputenv("KT_CONFIG", path.toUtf8());
        // Replaces the whole list. kitFromFile is also in the file, to show which wins, and the
        // third entry is marked secret.
        Settings::setDefaults(
            {{"kitPlain", "plain"}, {"kitFromFile", "default"}, {"kitKey", "Sentinel77", true}});
        Settings::reload();
        QCOMPARE(Settings::builtInKeys(), QStringList({"kitPlain", "kitFromFile", "kitKey"}));
        QCOMPARE(Settings::value("kitPlain"), QString("plain"));
        QCOMPARE(Settings::value("kitFromFile"), QString("file"));
        QVERIFY(Settings::isSecret("kitKey") && !Settings::isSecret("kitPlain"));
        // The earlier defaults are gone, not merged, so their keys now give an empty string.
        QCOMPARE(Settings::value("kKTAppAPIMsQuorin"), QString());
        QStringList lines;
        kit::Log::setSink([&](const QString& line) { lines << line; });
        // The message has no "=" or colon after "key", so masking by key name does not apply; the
        // value must be known as a secret.
        KT_LOG("key " + Settings::value("kitKey"));
        kit::Log::setSink(nullptr);
        QVERIFY(!lines.join('\n').contains("Sentinel77"));

        // The defaults are static state, so the saved list goes back for the tests that follow.
        Settings::setDefaults(before);
    }

    void secretValuesNeverReachTheLog()
    {
        QStringList lines;
        kit::Log::setSink([&](const QString& line) { lines << line; });
        // A value set by an override must be masked like the default it replaces.
        kit::Settings::override("kKTApiSecret", "SentinelApiSecret42");
        const QString signed_ = "a=1&apiSecret=" + kit::Settings::value("kKTApiSecret");
        KT_LOG(signed_);
        // Prefix and suffix stand in free text with no key before them, so they can be masked only
        // by their value.
        KT_LOG("prefix " + kit::Settings::value("kKTSignature1Prefix") + " suffix " +
               kit::Settings::value("kKTSignature1Suffix"));
        KT_LOG("basic " + kit::Settings::value("KKTUserAccountClientSecret"));
        kit::Log::setSink(nullptr);
        const QString all = lines.join('\n');
        // The values are read back while the override is still in force, so the first key is
        // checked with its new value.
        for (const char* key :
             {"kKTApiSecret", "kKTSignature1Prefix", "kKTSignature1Suffix", "KKTUserAccountClientSecret"})
            QVERIFY2(!all.contains(kit::Settings::value(key)), key);
        // Looks for the literal itself, so this check does not depend on what value() returns.
        QVERIFY(!all.contains("SentinelApiSecret42"));
    }
};

KT_TEST(TestSettings)
#include "tst_Settings.moc"
