/*
 * Checks what the kit reports about the device and how push registration answers. DeviceInfo is
 * used through static calls and RemoteNotifications through one shared object, so paths, overrides
 * and handlers outlast the slot that set them, and cleanup() has to put them back. The identifier
 * slots stand in for a new run by setting the same path again, which drops the value held in
 * memory. The push slots let the event loop turn before they judge, because answers come after the
 * registering call has returned.
 */
#include "kit/core/Clock.h"
#include "kit/core/FirstFrame.h"
#include "kit/device/BundleConfig.h"
#include "kit/device/DeviceInfo.h"
#include "kit/device/RemoteNotifications.h"
#include "support/TestRegistry.h"
#include "support/TestTurns.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestDeviceInfo : public QObject {
    Q_OBJECT
private slots:
    // QTest runs this after each slot and each data row, also when a failed check has returned
    // early, so the resets belong here and not at the end of the slots.
    void cleanup()
    {
        kit::DeviceInfo::resetOverrides();
        kit::DeviceInfo::setIdentifierPath({});
        kit::RemoteNotifications::shared().reset();
    }

    void advertisingIdentifierIsUpperUuidKeptAcrossRuns()
    {
        QTemporaryDir dir;
        // The folder "sub" does not exist yet, so storing the identifier has to create it.
        const QString path = dir.filePath("sub/advertising-id");
        kit::DeviceInfo::setIdentifierPath(path);
        const QString id = kit::DeviceInfo::advertisingIdentifier();
        QVERIFY(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(id)
                    .hasMatch());
        // A file that does not exist reports no permissions either, so this line alone does not
        // show that anything was stored; reading the identifier back below does.
        QCOMPARE(QFile(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // A new process (cache dropped by re-pointing) reads the same identifier back.
        kit::DeviceInfo::setIdentifierPath(path);
        QCOMPARE(kit::DeviceInfo::advertisingIdentifier(), id);

        // A damaged file is replaced by a fresh identifier, not passed on.
        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("not-a-uuid");
        damaged.close();
        // Without setting the path again the value in memory would answer and the damaged file
        // would not be read.
        kit::DeviceInfo::setIdentifierPath(path);
        const QString fresh = kit::DeviceInfo::advertisingIdentifier();
        QVERIFY(fresh != id);
        // 32 hex digits and 4 hyphens make 36.
        QCOMPARE(fresh.size(), 36);
    }

    // Made during start-up, the identifier is the same at once and stored after the
    // first frame.
    void identifierMadeBeforeTheFirstFrameIsStoredAfterIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("advertising-id");
        kit::DeviceInfo::setIdentifierPath(path);
        kit::VirtualClock clock;  // the gate's own time limit never comes
        kit::FirstFrame::hold();
        const QString id = kit::DeviceInfo::advertisingIdentifier();
        // The file does not exist yet, so the second call can only repeat the first from memory.
        QCOMPARE(kit::DeviceInfo::advertisingIdentifier(), id);
        QVERIFY(!QFile::exists(path));
        kit::FirstFrame::painted();
        // The write waits for a posted turn after painted(), so the turns must run before the path
        // is set again and the file is read.
        kt::test::runPostedTurns();
        QVERIFY(!kit::FirstFrame::isHeld());
        kit::DeviceInfo::setIdentifierPath(path);
        QCOMPARE(kit::DeviceInfo::advertisingIdentifier(), id);
    }

    // Region decides the script when the tag names none: CN gives Hans, TW and HK give Hant. A
    // bare "zh" gets a script but no region, and "C", which names no language, becomes "en".
    void languageTags_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("platform");
        QTest::newRow("mainland") << "zh-CN"
                                  << "zh-Hans-CN";
        QTest::newRow("posix form") << "zh_CN.UTF-8"
                                    << "zh-Hans-CN";
        QTest::newRow("with script") << "zh-Hans-CN"
                                     << "zh-Hans-CN";
        QTest::newRow("taiwan") << "zh-TW"
                                << "zh-Hant-TW";
        QTest::newRow("hong kong") << "zh-HK"
                                   << "zh-Hant-HK";
        QTest::newRow("bare chinese") << "zh"
                                      << "zh-Hans";
        QTest::newRow("british") << "en-GB"
                                 << "en-GB";
        QTest::newRow("english") << "en"
                                 << "en";
        QTest::newRow("C locale") << "C"
                                  << "en";
    }
    void languageTags()
    {
        QFETCH(QString, tag);
        QFETCH(QString, platform);
        QCOMPARE(kit::DeviceInfo::platformLanguageTag(tag), platform);
    }

    void factsOfThisMachineAndPins()
    {
        QVERIFY(!kit::DeviceInfo::machine().isEmpty());
        QVERIFY(!kit::DeviceInfo::preferredLanguages().isEmpty());
        QCOMPARE(kit::DeviceInfo::bundleVersion(), QString(KT_BUNDLE_VERSION));
        // A machine without a network may give an empty list, and the loop then checks nothing.
        for (const QString& ip : kit::DeviceInfo::ipv4Addresses())
            QVERIFY2(!ip.startsWith("127."), qPrintable(ip));

        // The empty address list counts as a pinned value: ipv4Addresses() returns it in place of
        // the machine's own addresses.
        kit::DeviceInfo::setOverrides({.bundleVersion = "2.1",
                                       .machine = "iPhone7,2",
                                       .systemVersion = "9.2.1",
                                       .ipv4Addresses = QStringList()});
        QCOMPARE(kit::DeviceInfo::bundleVersion(), QString("2.1"));
        QCOMPARE(kit::DeviceInfo::machine(), QString("iPhone7,2"));
        // Only major and minor survive as a number: "9.2.1" gives 9.2.
        QCOMPARE(kit::DeviceInfo::systemVersionNumber(), 9.2);
        QVERIFY(kit::DeviceInfo::ipv4Addresses().isEmpty());
        QCOMPARE(kit::DeviceInfo::idiom(), kit::DeviceInfo::Idiom::Phone);
    }

    void tokenDescription()
    {
        // Twelve bytes make three groups of four bytes, eight digits each; the three bytes below
        // make one short group without padding.
        QCOMPARE(kit::RemoteNotifications::describeToken(QByteArray::fromHex("740f4707bebcf74f9b7c25d4")),
                 QString("<740f4707 bebcf74f 9b7c25d4>"));
        QCOMPARE(kit::RemoteNotifications::describeToken(QByteArray::fromHex("abcd12")), QString("<abcd12>"));
    }

    void registrationAnswersLaterAndRecords()
    {
        auto& push = kit::RemoteNotifications::shared();
        QObject receiver;
        QList<QByteArray> tokens;
        QStringList failures;
        push.setHandlers(
            &receiver, [&](const QByteArray& t) { tokens << t; }, [&](const QString& e) { failures << e; });
        push.registerUserNotificationSettings(kit::RemoteNotifications::Badge |
                                              kit::RemoteNotifications::Sound |
                                              kit::RemoteNotifications::Alert);
        push.registerForRemoteNotifications();
        QVERIFY(tokens.isEmpty());  // never inside the call
        QTRY_COMPARE(tokens.size(), 1);
        QCOMPARE(tokens[0].size(), 32);
        // Badge, Sound and Alert joined give 7.
        QCOMPARE(push.registeredTypes(), 7);

        push.setFailure("no push service");
        push.registerForRemoteNotifications();
        QTRY_COMPARE(failures, QStringList({"no push service"}));
        // The refused registration counts as well as the one that brought a token.
        QCOMPARE(push.registerCount(), 2);
    }

    void goneReceiverHearsNothing()
    {
        auto& push = kit::RemoteNotifications::shared();
        int calls = 0;
        {
            // Two cases in one: the first registration is under way when the receiver dies, the
            // second is made when it is already gone.
            QObject receiver;
            push.setHandlers(
                &receiver, [&](const QByteArray&) { ++calls; }, [&](const QString&) { ++calls; });
            push.registerForRemoteNotifications();
        }
        push.registerForRemoteNotifications();
        // Without these turns the count would be 0 even if an answer were still on its way.
        kt::test::runPostedTurns();
        QCOMPARE(calls, 0);
    }
};

KT_TEST(TestDeviceInfo)
#include "tst_DeviceInfo.moc"
