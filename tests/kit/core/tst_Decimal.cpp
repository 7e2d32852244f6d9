/*
 * Checks a decimal number type that is built from text or a JSON value, printed with a fixed
 * number of decimals and compared. Rows of inputs go through Decimal::fromValue, and one result is
 * printed twice, with no decimals and with two, so neither rounding may build on the other. A
 * separate test compares values made by fromText, where no rounding may take part.
 */
#include "kit/core/Decimal.h"
#include "support/TestRegistry.h"

#include <QJsonObject>
#include <QTest>

using kit::Decimal;

class TestDecimal : public QObject {
    Q_OBJECT
private slots:
    void readsAndWrites_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("cents");
        QTest::newRow("text") << QJsonValue("29.8") << "30"
                              << "29.80";
        QTest::newRow("number") << QJsonValue(29.8) << "30"
                                << "29.80";
        QTest::newRow("integer") << QJsonValue(30) << "30"
                                 << "30.00";
        // A float has 24 significant bits, so from 262144 (2^18) upwards its steps are 1/32 and
        // the .01 would be lost.
        QTest::newRow("beyond a float") << QJsonValue("262144.01") << "262144"
                                        << "262144.01";
        QTest::newRow("large number") << QJsonValue(262144.01) << "262144"
                                      << "262144.01";
        // A tie goes to the even neighbour: 0.5 gives 0 and 1.5 gives 2, where rounding half up
        // would give 1 and 2.
        QTest::newRow("half to even, down") << QJsonValue("0.5") << "0"
                                            << "0.50";
        QTest::newRow("half to even, up") << QJsonValue("1.5") << "2"
                                          << "1.50";
        QTest::newRow("half of a cent") << QJsonValue("0.125") << "0"
                                        << "0.12";
        // 0.135 is 13.5 cents and 13 is odd, so the tie goes up to 14, while the 12.5 cents of the
        // row before stay at 12. A binary double cannot hold 0.135 exactly, so the tie shows only
        // in the decimal digits.
        QTest::newRow("half of a cent, odd") << QJsonValue("0.135") << "0"
                                             << "0.14";
        // Digits behind the 5 mean there is no tie, so the result is 3 and not the even 2.
        QTest::newRow("just above half") << QJsonValue("2.5000001") << "3"
                                         << "2.50";
        QTest::newRow("carry") << QJsonValue("9.995") << "10"
                               << "10.00";
        QTest::newRow("9.6") << QJsonValue("9.6") << "10"
                             << "9.60";
        // Leading blanks, the plus sign and the trailing text are passed over; 12.5 remains and
        // its tie goes to the even 12.
        QTest::newRow("leading number") << QJsonValue("  +12.5元") << "12"
                                        << "12.50";
        QTest::newRow("exponent") << QJsonValue("1.25e2") << "125"
                                  << "125.00";
        QTest::newRow("bare exponent") << QJsonValue("2e") << "2"
                                       << "2.00";
        QTest::newRow("negative") << QJsonValue("-3.456") << "-3"
                                  << "-3.46";
        QTest::newRow("not a number") << QJsonValue("abc") << "0"
                                      << "0.00";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "0"
                                 << "0.00";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "0"
                              << "0.00";
        QTest::newRow("flag") << QJsonValue(true) << "1"
                              << "1.00";
        QTest::newRow("tiny") << QJsonValue("1e-900") << "0"
                              << "0.00";
        // An exponent this large must end as inf rather than wrap around.
        QTest::newRow("huge") << QJsonValue("1e999999999999") << "inf"
                              << "inf";
    }
    void readsAndWrites()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, whole);
        QFETCH(QString, cents);
        const Decimal d = Decimal::fromValue(value);
        QCOMPARE(d.toFixed(0), whole);
        QCOMPARE(d.toFixed(2), cents);
    }

    void comparesExactly()
    {
        auto d = [](const char* text) { return Decimal::fromText(QString::fromLatin1(text)); };
        QVERIFY(d("30") == d("30.000"));
        QVERIFY(d("29.999999999") < d("30"));
        QVERIFY(d("300") >= d("3e2"));
        QVERIFY(d("-1") < d("0"));
        // Below zero the larger magnitude is the smaller number.
        QVERIFY(d("-2") < d("-1.5"));
        QVERIFY(d("0.1") < d("1"));
        QVERIFY(d("99.99") < d("100"));
        // 1e999 is past the range of a double and must still order correctly.
        QVERIFY(d("1e999") >= d("300"));
        QVERIFY(d("0") == Decimal());
        QVERIFY(d("-0") == d("0"));
    }
};

KT_TEST(TestDecimal)
#include "tst_Decimal.moc"
