/*
 * Checks what KTUtility reports about the app, device, clock, stored defaults and text size, by
 * fixing its inputs and comparing what comes back. A fresh AppCoreEnvironment is built before a
 * test and dropped after it, and it supplies the clock and the starting device facts. Tests that
 * need other device facts call pinDevice, which has to run before the KTUtility call it is meant
 * to affect. The last test ties the text measures to kit::Label, so a measured size must also be
 * one the label can draw in.
 */
#include "AppCoreEnvironment.h"
#include "Common/KTUtility.h"
#include "kit/device/DeviceInfo.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "support/TestRegistry.h"

#include <QFontMetricsF>
#include <QTest>

using kt::test::AppCoreEnvironment;

namespace {

// Builds a full set of overrides from a fixed baseline, lets `change` replace single fields, then
// installs the set. A test therefore names just the fact it varies: with only the machine changed
// to x86_64, the system version is still 9.2 and the model reads Apple_Simulator_9.2.
void pinDevice(const std::function<void(kit::DeviceInfo::Overrides&)>& change)
{
    kit::DeviceInfo::Overrides device;
    device.bundleVersion = QStringLiteral("2.1");
    device.preferredLanguages = QStringList{"zh-Hans-CN"};
    device.machine = QStringLiteral("iPhone7,2");
    device.systemVersion = QStringLiteral("9.2");
    device.ipv4Addresses = QStringList{"192.168.1.23"};
    change(device);
    kit::DeviceInfo::setOverrides(device);
}

}  // namespace

class TestKTUtility : public QObject {
    Q_OBJECT
    std::unique_ptr<AppCoreEnvironment> env;

private slots:
    // Qt Test runs init and cleanup around each data row as well as each plain test, so a row
    // starts with an environment of its own.
    void init() { env = std::make_unique<AppCoreEnvironment>(); }
    void cleanup() { env.reset(); }

    void requestFacts()
    {
        QCOMPARE(KTUtility::getAppVersion(), QStringLiteral("ios_2.1"));
        env->clock.setNow(1'700'000'000.5);  // "%.0f" rounds half to even
        QCOMPARE(KTUtility::getTimestamp(), QStringLiteral("1700000000"));
        // The fraction .6 shows that the value is rounded: cutting it off would give 1700000001.
        env->clock.setNow(1'700'000'001.6);
        QCOMPARE(KTUtility::getTimestamp(), QStringLiteral("1700000002"));
        QCOMPARE(KTUtility::getSystemVersion(), 9.2);
        QCOMPARE(KTUtility::getDeviceWidth(), QStringLiteral("320"));
        QCOMPARE(KTUtility::getDeviceHeight(), QStringLiteral("568"));

        // The advertising id's first group of 8 digits and its second group of 4.
        QCOMPARE(KTUtility::getDeviceMAC(), QStringLiteral("3F2504E04F89"));
    }

    // The rows fix the matching rule: zh-Hans, zh-Hant and zh-Hans-CN become zh, while zh-HK and
    // en-GB pass through whole, so a code is not simply cut at its first hyphen. With several
    // languages the first one decides.
    void language_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zh-Hans") << QStringList{"zh-Hans", "en"} << "zh";
        QTest::newRow("zh-Hant") << QStringList{"zh-Hant"} << "zh";
        QTest::newRow("zh-Hans-CN") << QStringList{"zh-Hans-CN"} << "zh";
        QTest::newRow("en") << QStringList{"en"} << "en";
        QTest::newRow("en-GB unchanged") << QStringList{"en-GB"} << "en-GB";
        QTest::newRow("zh-HK unchanged") << QStringList{"zh-HK"} << "zh-HK";
        QTest::newRow("none") << QStringList{} << QString();
    }

    void language()
    {
        QFETCH(QStringList, languages);
        QFETCH(QString, expected);
        pinDevice([&](auto& d) { d.preferredLanguages = languages; });
        QCOMPARE(KTUtility::getLanguage(), expected);
        // QString compares null and empty as equal, so this second check is what tells "no
        // language" (null) from an empty answer.
        QCOMPARE(KTUtility::getLanguage().isNull(), expected.isNull());
    }

    void deviceModel_data()
    {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("expected");
        QTest::newRow("iPhone 6") << "iPhone7,2"
                                  << "Apple_iPhone6_9.2";
        QTest::newRow("iPhone 6 Plus") << "iPhone7,1"
                                       << "Apple_iPhone6Plus_9.2";
        QTest::newRow("iPod group") << "iPod4,1"
                                    << "Apple_iPodTouch_9.2";
        QTest::newRow("iPad mini group") << "iPad2,6"
                                         << "Apple_iPadMini_9.2";
        QTest::newRow("desktop") << "x86_64"
                                 << "Apple_Simulator_9.2";
        QTest::newRow("unknown unchanged") << "iPhone6,1"
                                           << "Apple_iPhone6,1_9.2";
    }

    // The expected text is "Apple_", the model name, "_" and the system version from pinDevice. A
    // machine without a mapping keeps its raw identifier, comma included, as in
    // Apple_iPhone6,1_9.2.
    void deviceModel()
    {
        QFETCH(QString, machine);
        QFETCH(QString, expected);
        pinDevice([&](auto& d) { d.machine = machine; });
        QCOMPARE(KTUtility::getDeviceModel(), expected);
    }

    void ipAddress()
    {
        // With two addresses up, the first in the list is the answer; with none, the answer is a
        // null string.
        pinDevice([](auto& d) { d.ipv4Addresses = QStringList{"10.0.0.7", "192.168.1.23"}; });
        QCOMPARE(KTUtility::getIPAddress(), QStringLiteral("10.0.0.7"));
        pinDevice([](auto& d) { d.ipv4Addresses = QStringList{}; });  // only loopback up
        QVERIFY(KTUtility::getIPAddress().isNull());
    }

    void uLoginParameter()
    {
        const kit::Params params = KTUtility::uLoginParameter();
        QStringList keys;
        for (const auto& pair : params)
            keys << pair.first;
        // The keys are compared as a list, so their order counts as well as their names. The index
        // checks below rely on it: 3 is pmac, 10 is lan and 13 is ua. A key inserted in the middle
        // shifts the later indexes.
        QCOMPARE(
            keys,
            QString("chan phonenum worknum pmac ver logaction timestamp imei nmac smac lan width height ua")
                .split(' '));
        const auto value = [&](int i) { return params[i].second.toString(); };
        QCOMPARE(value(0), QStringLiteral("45"));
        QCOMPARE(value(3), QStringLiteral("3F2504E04F89"));
        QCOMPARE(value(4), QStringLiteral("ios_2.1"));
        QCOMPARE(value(5), QStringLiteral("lg"));
        QCOMPARE(value(6), QStringLiteral("1700000000"));
        QCOMPARE(value(7), QStringLiteral("012555001197276"));
        QCOMPARE(value(10), QStringLiteral("zh"));
        QCOMPARE(value(11), QStringLiteral("320"));
        QCOMPARE(value(12), QStringLiteral("568"));
        QCOMPARE(value(13), QStringLiteral("Apple_iPhone6_9.2"));
    }

    void userDefaultsWrapper()
    {
        KTUtility::setUserDefaults(QStringLiteral("kept"), "k");
        KTUtility::setUserDefaults(QJsonValue(QJsonValue::Null), "k");  // a JSON null is not stored
        QCOMPARE(KTUtility::getUserDefaults("k").toString(), QStringLiteral("kept"));
        // An undefined value, unlike a JSON null, removes the stored entry, just as
        // removeObjectForKey does further down.
        KTUtility::setUserDefaults(QJsonValue(QJsonValue::Undefined), "k");
        QVERIFY(KTUtility::getUserDefaults("k").isUndefined());
        KTUtility::setUserDefaults(1, "n");
        QCOMPARE(KTUtility::getUserDefaults("n"), QJsonValue(1));
        KTUtility::removeObjectForKey("n");
        QVERIFY(KTUtility::getUserDefaults("n").isUndefined());
    }

    void textMetrics()
    {
        QFont font;
        font.setPixelSize(15);
        const QString longText = QString(200, QChar(u'热'));
        // Empty text measures 0, even though the last argument is 10.
        QCOMPARE(KTUtility::textHeightString("", font, 100, true, 10), 0.0);
        const double total = KTUtility::textHeightString(longText, font, 100, true, 20);
        QVERIFY(total > 20);
        // With the flag false, the same long text that measured more than 20 comes back as exactly
        // the last argument.
        QCOMPARE(KTUtility::textHeightString(longText, font, 100, false, 20), 20.0);
        // 200 characters of 15 pixels would need about 3000, so the result stops at the limit of
        // 200. The short text below must stay under that limit.
        QCOMPARE(KTUtility::singleLineWidthWithString(longText, font, 200), 200.0);
        const double shortWidth = KTUtility::singleLineWidthWithString("ab", font, 200);
        QVERIFY(shortWidth > 0 && shortWidth < 200);
    }

    // A cell sized by the measure must show its whole text: a Chinese post of two lines
    // came out as one line and an ellipsis when the measure and the label disagreed.
    void measuredTextFitsItsLabel()
    {
        const QString texts[] = {
            QStringLiteral("欢迎来到热聊！请文明发言，共同维护社区环境。"),
            QStringLiteral("今天的热点网速很快，在咖啡馆坐了一下午，顺便把这周的工作都做完了。"),
            QStringLiteral("Mixed 中文 and English text 🌟 with an emoji, wrapped."),
        };
        for (const int size : {14, 15, 16, 17}) {
            const QFont font = kit::Font::systemFontOfSize(size);
            for (const QString& text : texts) {
                // The label gets exactly the measured height at the same width of 290, with no
                // spare room, so a measure that is one line short shows up as truncation.
                const double h = KTUtility::textHeightString(text, font, 290, true, 0);
                kit::Label label(QRectF(0, 0, 290, h));
                label.setFont(font);
                label.setNumberOfLines(0);
                label.setText(text);
                QVERIFY2(!label.isTruncated(), qPrintable(QStringLiteral("%1 at %2").arg(text).arg(size)));
                // The limit of 1000 must stay above the widest text, or the width would be cut to
                // it and the label would truncate. The longest Chinese text has 33 characters,
                // about 561 if each is 17 wide.
                const double w = KTUtility::singleLineWidthWithString(text, font, 1000);
                kit::Label line(QRectF(0, 0, w, h));
                line.setFont(font);
                line.setNumberOfLines(1);
                line.setText(text);
                QVERIFY2(!line.isTruncated(), qPrintable(QStringLiteral("%1 at %2").arg(text).arg(size)));
            }
        }
    }
};

// The .moc include below is needed because a Q_OBJECT class defined in a .cpp file has its
// meta-object code compiled into that same file.
KT_TEST(TestKTUtility)
#include "tst_KTUtility.moc"
