/*
 * Exercises the stored account session: what a first launch writes, which set values are refused
 * or tidied, what survives a restart and where a value is kept. Ordinary fields live in the user
 * defaults, while the access token and the messaging password go to the credential store. A fresh
 * environment is built before each test, because the session is one shared object that would
 * otherwise carry values over. Restarting the environment stands for a new launch, so what is read
 * afterwards was loaded anew or is a fallback.
 */
#include "AppCoreEnvironment.h"
#include "Common/KTAccessNetInfo.h"
#include "Common/KTUtility.h"
#include "kit/core/CredentialStore.h"
#include "kit/core/Files.h"
#include "kit/core/Log.h"
#include "kit/core/UserDefaults.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTest>

using kt::test::AppCoreEnvironment;
using Field = KTAccessNetInfo::Field;

namespace {

// Ask for the session again after a restart instead of holding on to the reference, since
// restart() drops the session.
KTAccessNetInfo& session()
{
    return KTAccessNetInfo::shareKTAccessNetInfo();
}

// A getter and its setter as member pointers, so that a data row can choose a property by name.
struct Accessors {
    QString (KTAccessNetInfo::*get)() const;
    void (KTAccessNetInfo::*set)(const QString&);
};

// A property named in setRules_data needs an entry here. Looking up an unknown name gives null
// member pointers, and calling through those is undefined.
const QHash<QString, Accessors>& accessors()
{
    static const QHash<QString, Accessors> table = {
        {"chan_id", {&KTAccessNetInfo::chan_id, &KTAccessNetInfo::setChan_id}},
        {"router_mac", {&KTAccessNetInfo::router_mac, &KTAccessNetInfo::setRouter_mac}},
        {"access_token", {&KTAccessNetInfo::access_token, &KTAccessNetInfo::setAccess_token}},
        {"username", {&KTAccessNetInfo::username, &KTAccessNetInfo::setUsername}},
        {"nickname", {&KTAccessNetInfo::nickname, &KTAccessNetInfo::setNickname}},
        {"imcloudpwd", {&KTAccessNetInfo::imcloudpwd, &KTAccessNetInfo::setImcloudpwd}},
        {"avatar", {&KTAccessNetInfo::avatar, &KTAccessNetInfo::setAvatar}},
        {"sex", {&KTAccessNetInfo::sex, &KTAccessNetInfo::setSex}},
        {"mobileMac", {&KTAccessNetInfo::mobileMac, &KTAccessNetInfo::setMobileMac}},
    };
    return table;
}

// Turns the store's callback into a plain return value by running the event loop until the answer
// comes. On a timeout it logs a warning and returns an empty map.
kit::CredentialStore::Values storedSecrets()
{
    kit::CredentialStore::Values result;
    bool done = false;
    // Declared last, so it is destroyed before the two locals that the callback writes to by
    // reference.
    QObject context;
    kit::CredentialStore::current().load({"kKTAccessNetInfoAccessToken", "kKTAccessNetInfoImcloudpwd"},
                                         &context, [&](const kit::CredentialStore::Values& values) {
                                             result = values;
                                             done = true;
                                         });
    if (!QTest::qWaitFor([&] { return done; }, kt::test::kWaitMs))
        qWarning("the credential store did not answer");
    return result;
}

}  // namespace

class TestKTAccessNetInfo : public QObject {
    Q_OBJECT
    std::unique_ptr<AppCoreEnvironment> env;

private slots:
    void init() { env = std::make_unique<AppCoreEnvironment>(); }
    void cleanup()
    {
        // The sink goes first: one test's sink writes to a list local to that test, which no
        // longer exists here, and closing the environment could still log a line.
        kit::Log::setSink(nullptr);
        env.reset();
    }

    void firstRunWritesLoggedOutDefaultChannel()
    {
        // No setter has run yet, so these are the values the session puts in place by itself on a
        // first launch.
        const QList<QPair<Field, QString>> expected = {
            {Field::chan_id, "45"},        {Field::router_mac, "000000000000"},
            {Field::access_token, "0"},    {Field::channel_expires, "0"},
            {Field::channel_online, "0"},  {Field::username, "0"},
            {Field::nickname, ""},         {Field::online_expires, ""},
            {Field::channel_type, ""},     {Field::channel_expires_date, ""},
            {Field::imcloudid, ""},        {Field::imcloudpwd, ""},
            {Field::avatar, ""},           {Field::sex, "0"},
            {Field::birthday, ""},         {Field::uuid, "2015101010101010101010"},
            {Field::networkIPAddress, ""}, {Field::mobileMac, "000000000000"},
        };
        for (const auto& [field, value] : expected) {
            const QString key = KTAccessNetInfo::defaultsKey(field);
            if (field == Field::access_token || field == Field::imcloudpwd) {
                // Placeholders hold no secret: nothing goes to the credential store.
                QVERIFY2(KTUtility::getUserDefaults(key).isUndefined(), qPrintable(key));
                QVERIFY2(!storedSecrets().contains(key), qPrintable(key));
                // Although stored in neither place, the placeholder is still what the getter
                // returns. The member pointer picks the getter that belongs to the field.
                QCOMPARE((session().*(field == Field::access_token ? &KTAccessNetInfo::access_token
                                                                   : &KTAccessNetInfo::imcloudpwd))(),
                         value);
            } else {
                QCOMPARE(KTUtility::getUserDefaults(key).toString(), value);
            }
        }
        QCOMPARE(session().access_token(), QStringLiteral("0"));
        QCOMPARE(session().mobileMac(), QStringLiteral("000000000000"));
        QCOMPARE(session().isInUserLogin(), false);
        QVERIFY(session().sessionid().isNull());
        // The second start finds no saved secret either, so the placeholders read below come from
        // the session's own fallback.
        env->restart();
        QCOMPARE(session().access_token(), QStringLiteral("0"));
        QCOMPARE(session().imcloudpwd(), QStringLiteral(""));
    }

    // A forced new log-in ("0") or an empty token clears the secrets: the store's
    // entries go, and they read back as logged out.
    void clearedSecretsLeaveTheStore_data()
    {
        QTest::addColumn<QString>("cleared");
        QTest::newRow("0") << "0";
        QTest::newRow("empty") << "";
    }
    void clearedSecretsLeaveTheStore()
    {
        QFETCH(QString, cleared);
        session().setAccess_token("tok-1234567890");
        session().setImcloudpwd("im-pw-1234");
        // Both secrets have to be in the store first, or finding it empty later would prove
        // nothing.
        QCOMPARE(storedSecrets().size(), 2);
        session().setAccess_token(cleared);
        // Cleared with "0" in both rows, because an empty text is refused for this field, as
        // setRules shows.
        session().setImcloudpwd("0");
        QCOMPARE(session().access_token(), cleared);
        // The entries may go some time after the setters return, so the check is repeated until it
        // holds or times out.
        QTRY_VERIFY(storedSecrets().isEmpty());
        env->restart();
        // With no entry left in the store the token falls back to "0", even in the row that
        // cleared it with an empty text.
        QCOMPARE(session().access_token(), QStringLiteral("0"));
        QVERIFY(session().imcloudpwd().isEmpty());
    }

    // Sets one field that is stored and two that last only as long as the process. After the
    // restart the channel is still "61", while the log-in flag is false again and the session id
    // null.
    void laterLaunchKeepsTheSession()
    {
        session().setChan_id("61");
        session().setIsInUserLogin(true);
        session().setSessionid("sms-session");
        env->restart();
        QCOMPARE(session().chan_id(), QStringLiteral("61"));  // the user name "0" marks the first run done
        QCOMPARE(session().username(), QStringLiteral("0"));
        QCOMPARE(session().isInUserLogin(), false);
        QVERIFY(session().sessionid().isNull());
    }

    // When a set value reaches the store.
    void setRules_data()
    {
        // "before" is set first and has to be accepted, "value" is then set over it, and "after"
        // is what must read back both at once and after a restart.
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("after");
        // Twelve zeros mean that no address is known, so they must not overwrite one that is.
        QTest::newRow("zero MAC keeps the phone MAC") << "mobileMac"
                                                      << "A1B2C3D4E5F6"
                                                      << "000000000000"
                                                      << "A1B2C3D4E5F6";
        QTest::newRow("zero MAC keeps the router MAC") << "router_mac"
                                                       << "A1B2C3D4E5F6"
                                                       << "000000000000"
                                                       << "A1B2C3D4E5F6";
        // The phone's MAC is taken only when it reads as one, and kept as 12 upper-case digits.
        const QString mac = QStringLiteral("A1B2C3D4E5F6");
        // Separators are dropped and letters raised, so all three spellings end as 3C15C2D8A9F0.
        const QList<std::pair<const char*, const char*>> phoneMacs = {
            {"phone MAC with colons", "3c:15:c2:d8:a9:f0"},
            {"phone MAC with dashes", "3C-15-C2-D8-A9-F0"},
            {"phone MAC in lower case", "3c15c2d8a9f0"},
        };
        for (const auto& [name, value] : phoneMacs)
            QTest::newRow(name) << "mobileMac" << mac << value << "3C15C2D8A9F0";
        // Near misses that must leave the earlier address alone. "3C1:5C2:D8A:9F0" has twelve
        // digits but splits them in threes, and the zero address with colons is well formed yet
        // still means none. The row with a line break at the end matters for a pattern closed with
        // $, which also matches just before a final newline.
        const QList<std::pair<const char*, const char*>> noMacs = {
            {"short text", "A1"},
            {"(null)", "(null)"},
            {"<null>", "<null>"},
            {"13 digits", "3C15C2D8A9F01"},
            {"not hexadecimal", "3C15C2D8A9FG"},
            {"mixed separators", "3C:15-C2:D8:A9:F0"},
            {"dots between pairs", "3C.15.C2.D8.A9.F0"},
            {"separator at the end", "3C:15:C2:D8:A9:F0:"},
            {"pairs of three", "3C1:5C2:D8A:9F0"},
            {"blank before", " 3C15C2D8A9F0"},
            {"line after", "3C15C2D8A9F0\n"},
            {"zero MAC with colons", "00:00:00:00:00:00"},
        };
        // newRow copies the tag, so the temporary text behind qPrintable may go when the statement
        // ends.
        for (const auto& [name, value] : noMacs)
            QTest::newRow(qPrintable(QStringLiteral("no phone MAC: %1").arg(name)))
                << "mobileMac" << mac << value << mac;
        // The channel, the user name and the messaging password refuse an empty text and keep what
        // they had.
        QTest::newRow("empty channel refused") << "chan_id"
                                               << "61"
                                               << ""
                                               << "61";
        QTest::newRow("empty user name refused") << "username"
                                                 << "13800138000"
                                                 << ""
                                                 << "13800138000";
        QTest::newRow("empty messaging password refused") << "imcloudpwd"
                                                          << "pw-abcdefgh"
                                                          << ""
                                                          << "pw-abcdefgh";
        // Null and empty differ for the token: null is ignored, while an empty text clears it, as
        // clearedSecretsLeaveTheStore shows.
        QTest::newRow("null token refused") << "access_token"
                                            << "tok-abcdefghij" << QString() << "tok-abcdefghij";
        // The avatar may be emptied, so here the empty text does replace the old value.
        QTest::newRow("empty avatar stored") << "avatar"
                                             << "http://a/b.jpg"
                                             << ""
                                             << "";
        // For the nickname and the sex null is accepted as a value: it replaces the old one and
        // reads back as null.
        QTest::newRow("null nickname clears") << "nickname"
                                              << "Nick" << QString() << QString();
        QTest::newRow("null sex clears") << "sex"
                                         << "1" << QString() << QString();
    }

    void setRules()
    {
        QFETCH(QString, property);
        QFETCH(QString, before);
        QFETCH(QString, value);
        QFETCH(QString, after);
        const Accessors a = accessors().value(property);
        (session().*a.set)(before);
        // Makes sure the starting value was taken. In the empty avatar row the later checks would
        // hold even if it had not been.
        QCOMPARE((session().*a.get)(), before);
        (session().*a.set)(value);
        QCOMPARE((session().*a.get)(), after);
        // QString treats null and empty as equal when compared, so being null is checked apart.
        QCOMPARE((session().*a.get)().isNull(), after.isNull());
        // The rule has to hold for what was stored, not just for the object that applied it.
        env->restart();
        QCOMPARE((session().*a.get)(), after);
    }

    void secretsStayOutOfTheDefaultsAndTheLog()
    {
        QStringList lines;
        // Installed before the first setter, so that lines logged while the secrets are being set
        // are caught as well.
        kit::Log::setSink([&](const QString& line) { lines << line; });
        session().setAccess_token("tok-SENTINEL-1234");
        session().setImcloudpwd("pwd-SENTINEL-5678");
        session().setNickname("Nick");
        // Forces the defaults out to disk, because the last checks read the file itself.
        QVERIFY(kit::UserDefaults::standard().synchronize());

        // Shows that the secrets did reach the credential store, before the log and the defaults
        // file are searched for them.
        const auto stored = storedSecrets();
        QCOMPARE(stored.value("kKTAccessNetInfoAccessToken"), QStringLiteral("tok-SENTINEL-1234"));
        QCOMPARE(stored.value("kKTAccessNetInfoImcloudpwd"), QStringLiteral("pwd-SENTINEL-5678"));

        env->restart();  // loaded once at start, then served from memory
        QCOMPARE(session().access_token(), QStringLiteral("tok-SENTINEL-1234"));
        QCOMPARE(session().imcloudpwd(), QStringLiteral("pwd-SENTINEL-5678"));
        QCOMPARE(session().nickname(), QStringLiteral("Nick"));

        // The getters' value lines are personal data: off by default, and with the
        // category turned on the secrets are still masked.
        QVERIFY2(!lines.join('\n').contains("Nick"), qPrintable(lines.join('\n')));
        QLoggingCategory::setFilterRules("kt.session.debug=true");
        session().nickname();
        session().access_token();
        session().imcloudpwd();
        // Filter rules apply to the whole process, so they are taken back right after the three
        // reads. The check below that nickname() logs nothing depends on it.
        QLoggingCategory::setFilterRules({});
        const QString all = lines.join('\n');
        QVERIFY(all.contains("nickname = Nick"));
        QVERIFY(all.contains("access_token = ***"));
        // Both secrets contain the same marker word, so one search covers them in every line
        // caught since the sink was installed.
        QVERIFY(!all.contains("SENTINEL"));
        lines.clear();
        session().nickname();
        QVERIFY(lines.isEmpty());
        const QByteArray defaultsFile = kit::Files::read(kit::UserDefaults::standard().path());
        // Finding the nickname shows that the right file was read and had been written; only then
        // does the missing marker mean something.
        QVERIFY(defaultsFile.contains("Nick"));
        QVERIFY(!defaultsFile.contains("SENTINEL"));
    }

    // Writes the defaults directly, past the setters. The getters have to show each change at
    // once, so the session may not answer for these fields from a copy of its own.
    void valueWrittenStraightIntoTheStoreIsSeen()
    {
        KTUtility::setUserDefaults(QStringLiteral("77"), "kKTAccessNetInfoChanID");
        QCOMPARE(session().chan_id(), QStringLiteral("77"));
        // An undefined value reads as null, not as the empty text that a first launch writes for
        // this field.
        KTUtility::setUserDefaults(QJsonValue(QJsonValue::Undefined), "kKTAccessNetInfoOnlineExpires");
        QVERIFY(session().online_expires().isNull());
        // The phone's MAC reads as a MAC or as none, whatever the file holds.
        KTUtility::setUserDefaults(QStringLiteral("3c-15-c2-d8-a9-f0"), "kKTAccessNetInfoMobileMac");
        QCOMPARE(session().mobileMac(), QStringLiteral("3C15C2D8A9F0"));
        // A text that is no address, a JSON null and a number all read as twelve zeros, so a
        // caller gets a well-formed address in each case.
        for (const QJsonValue& stored :
             {QJsonValue("(null)"), QJsonValue(QJsonValue::Null), QJsonValue(12)}) {
            KTUtility::setUserDefaults(stored, "kKTAccessNetInfoMobileMac");
            QCOMPARE(session().mobileMac(), QStringLiteral("000000000000"));
        }
    }
};

KT_TEST(TestKTAccessNetInfo)
#include "tst_KTAccessNetInfo.moc"
