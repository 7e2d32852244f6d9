/*
 * Pins down how kit reads, describes and writes QJsonValue data. Text from parseJson or hand-made
 * values goes through the describing, converting and path-walking functions, and the results are
 * compared with fixed expectations. Most of it concerns the edges: null against missing, numbers
 * too large for their type, deep or long input, and text that is not JSON. Table-driven slots take
 * their rows from the slot of the same name ending in _data.
 */
#include "kit/core/Value.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <limits>

using kit::parseJson;

class TestValue : public QObject {
    Q_OBJECT
private slots:
    void describeFollowsPercentAtRules_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("string") << QJsonValue("共") << "共";
        QTest::newRow("empty string") << QJsonValue("") << "";
        QTest::newRow("integer") << QJsonValue(42) << "42";
        QTest::newRow("negative") << QJsonValue(-7) << "-7";
        // Whole reals lose their fraction, so 200.0 and 200 give the same text.
        QTest::newRow("whole real") << QJsonValue(200.0) << "200";
        QTest::newRow("real") << QJsonValue(1.5) << "1.5";
        QTest::newRow("0.1") << QJsonValue(0.1) << "0.1";
        QTest::newRow("29.8") << QJsonValue(29.8) << "29.8";
        QTest::newRow("true") << QJsonValue(true) << "1";
        QTest::newRow("false") << QJsonValue(false) << "0";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "<null>";
        // Missing and null have different texts: "(null)" for undefined, "<null>" for a JSON null.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "(null)";
        // Ids above 2^53 arrive as JSON integers and must keep every digit.
        QTest::newRow("big id parsed") << parseJson("9007199254740993") << "9007199254740993";
        QTest::newRow("parsed real") << parseJson("102.50") << "102.5";
        QTest::newRow("parsed whole real") << parseJson("3.0") << "3";
        // List items are separated by commas, with none after the last. A text with a blank is
        // quoted, and so is the null's "<null>".
        QTest::newRow("list") << parseJson("[1,\"a b\",null]")
                              << "(\n    1,\n    \"a b\",\n    \"<null>\"\n)";
        // Dictionary entries each end in a semicolon, and every level indents by four more blanks.
        // The plain key k needs no quotes.
        QTest::newRow("dict") << parseJson("{\"k\":{\"n\":1}}") << "{\n    k = {\n        n = 1;\n    };\n}";
    }
    void describeFollowsPercentAtRules()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, text);
        QCOMPARE(kit::describe(value), text);
    }

    // Values described for a log or a label cost no more than a few KB, however deep
    // or long they are, and say that they were cut.
    void describeIsBounded_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("start");
        const auto nested = [](int levels) {
            return parseJson(QByteArray(levels, '[') + QByteArray(levels, ']'));
        };
        // Only the start is compared in these rows; the length and the ending are checked by the
        // test itself.
        QTest::newRow("1,000 levels") << nested(1000) << "(\n    (\n        (";
        QTest::newRow("1 MB text in a dictionary")
            << QJsonValue(QJsonObject{{"msg", QString(1 << 20, u'x')}}) << "{\n    msg = xxx";
        QJsonArray many;
        for (int i = 0; i < 100000; ++i)
            many.append(i);
        QTest::newRow("100,000 items") << QJsonValue(many) << "(\n    0,\n    1,";
        // Each emoji takes two units, so 5,000 of them make 10,000 and a cut at a fixed length may
        // fall inside a pair.
        QTest::newRow("astral characters at the cut")
            << QJsonValue(QJsonArray{QString::fromUtf8("😀").repeated(5000)}) << "(\n    \"😀";
    }
    void describeIsBounded()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, start);
        const QString text = kit::describe(value);
        QVERIFY(text.startsWith(start));
        // The marker "... (cut)" has nine characters, so an allowance of 16 above the limit leaves
        // seven to spare.
        QVERIFY2(text.size() <= kit::kDescribeMaxLength + 16, qPrintable(QString::number(text.size())));
        QVERIFY(text.endsWith("... (cut)"));
        // Taking off the nine characters of the marker exposes the last one kept. A high surrogate
        // there would be half a character.
        QVERIFY(!text.chopped(9).back().isHighSurrogate());
    }

    void depthLimit()
    {
        const auto nested = [](int levels) {
            // Every opening brace becomes {"a": so nested(2) parses {"a":{"a":1}}. The number in
            // the middle adds no level.
            return parseJson(QByteArray(levels, '{').replace("{", "{\"a\":") + "1" + QByteArray(levels, '}'));
        };
        // A plain number has depth 0, so it passes even the lowest limit.
        QVERIFY(kit::withinDepth(QJsonValue(1), 0));
        // With no second argument the limit is kMaxJsonDepth. That many levels pass, and one more
        // fails.
        QVERIFY(kit::withinDepth(nested(kit::kMaxJsonDepth)));
        QVERIFY(!kit::withinDepth(nested(kit::kMaxJsonDepth + 1)));
        // Three lists lie inside each other, one more than the limit of 2.
        QVERIFY(!kit::withinDepth(parseJson("[1,[2,[3]]]"), 2));
    }

    // A field read as text takes a JSON string (and a number or flag where numbers are
    // taken) within its length; anything else reads as absent.
    void textField_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("takeNumbers");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << QJsonValue("abc") << true << "abc";
        QTest::newRow("empty text") << QJsonValue("") << true << "";
        QTest::newRow("number") << QJsonValue(45) << true << "45";
        // The same 45 that reads as "45" in the row above counts as absent once numbers are not
        // taken.
        QTest::newRow("number where only texts") << QJsonValue(45) << false << QString();
        QTest::newRow("flag") << QJsonValue(true) << true << "1";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << true << QString();
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << true << QString();
        QTest::newRow("dictionary") << QJsonValue(QJsonObject{{"a", "b"}}) << true << QString();
        QTest::newRow("list") << QJsonValue(QJsonArray{"a"}) << true << QString();
        QTest::newRow("at the length") << QJsonValue(QString(kit::kMaxTextFieldLength, u'x')) << true
                                       << QString(kit::kMaxTextFieldLength, u'x');
        // One character too many makes the whole field absent; it is not shortened to fit.
        QTest::newRow("past the length")
            << QJsonValue(QString(kit::kMaxTextFieldLength + 1, u'x')) << true << QString();
    }
    void textField()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, takeNumbers);
        QFETCH(QString, text);
        const QString field = kit::textField(value, kit::kMaxTextFieldLength, takeNumbers);
        QCOMPARE(field, text);
        // QCOMPARE takes null and empty strings as equal, so this is the check that keeps an empty
        // text apart from an absent one.
        QCOMPARE(field.isNull(), text.isNull());
    }

    void numericReadingsOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("i");
        QTest::addColumn<qint64>("i64");
        QTest::addColumn<double>("d");
        QTest::newRow("plain") << "42" << 42 << qint64(42) << 42.0;
        // Leading blanks and a sign are skipped or applied, and reading stops at the first
        // character that cannot belong to the number.
        QTest::newRow("blanks and sign") << "  \t-17abc" << -17 << qint64(-17) << -17.0;
        QTest::newRow("plus") << "+5" << 5 << qint64(5) << 5.0;
        QTest::newRow("real") << "29.8" << 29 << qint64(29) << 29.8;
        // The integer readings stop at the point and give 1, while the real reading takes the
        // exponent too: 1.5e3 is 1500.
        QTest::newRow("exponent") << "1.5e3x" << 1 << qint64(1) << 1500.0;
        // An e with no digits after it is not part of the number, so the 2 before it still counts.
        QTest::newRow("bare exponent") << "2e" << 2 << qint64(2) << 2.0;
        QTest::newRow("leading point") << ".5" << 0 << qint64(0) << 0.5;
        QTest::newRow("not a number") << "abc" << 0 << qint64(0) << 0.0;
        QTest::newRow("sign only") << "-" << 0 << qint64(0) << 0.0;
        QTest::newRow("empty") << "" << 0 << qint64(0) << 0.0;
        QTest::newRow("inner blank stops") << "1 2" << 1 << qint64(1) << 1.0;
        QTest::newRow("full-width digits are not digits") << "１２" << 0 << qint64(0) << 0.0;
        // 99999999999 is above the int maximum of 2147483647 but fits 64 bits, so only the int
        // column is clamped.
        QTest::newRow("int saturates")
            << "99999999999" << std::numeric_limits<int>::max() << qint64(99999999999) << 99999999999.0;
        QTest::newRow("int saturates low")
            << "-99999999999" << std::numeric_limits<int>::min() << qint64(-99999999999) << -99999999999.0;
        QTest::newRow("64-bit saturates")
            << "123456789012345678901234567890" << std::numeric_limits<int>::max()
            << std::numeric_limits<qint64>::max() << 1.2345678901234568e29;
        // This is exactly the lowest qint64, so the 64-bit reading is the true value, while the
        // int reading is clamped.
        QTest::newRow("64-bit lowest") << "-9223372036854775808" << std::numeric_limits<int>::min()
                                       << std::numeric_limits<qint64>::min() << -9.223372036854775808e18;
    }
    void numericReadingsOfText()
    {
        QFETCH(QString, text);
        QFETCH(int, i);
        QFETCH(qint64, i64);
        QFETCH(double, d);
        QCOMPARE(kit::intValue(text), i);
        QCOMPARE(kit::integerValue(text), i64);
        QCOMPARE(kit::doubleValue(text), d);
        // The expected float is the double column narrowed, so rows such as 29.8 compare at float
        // precision.
        QCOMPARE(kit::floatValue(text), float(d));
        // The same readings through a JSON string.
        QCOMPARE(kit::intValue(QJsonValue(text)), i);
        QCOMPARE(kit::doubleValue(QJsonValue(text)), d);
    }

    void numericReadingsOfValues()
    {
        // Fractions are cut off towards zero, not rounded: 3.9 gives 3 and -3.9 gives -3.
        QCOMPARE(kit::intValue(QJsonValue(3.9)), 3);
        QCOMPARE(kit::intValue(QJsonValue(-3.9)), -3);
        QCOMPARE(kit::intValue(QJsonValue(1e12)), std::numeric_limits<int>::max());
        // This is 2^53 + 1, which a double cannot hold. Going through one would give
        // 9007199254740992, so the integer has to be read directly.
        QCOMPARE(kit::integerValue(parseJson("9007199254740993")), qint64(9007199254740993));
        QCOMPARE(kit::intValue(QJsonValue(true)), 1);
        QCOMPARE(kit::intValue(QJsonValue(QJsonValue::Null)), 0);
        QCOMPARE(kit::intValue(QJsonValue(QJsonValue::Undefined)), 0);
        QCOMPARE(kit::doubleValue(QJsonValue(QJsonObject{})), 0.0);
        QCOMPARE(kit::doubleValue(QJsonValue(2.25)), 2.25);
    }

    void boolReadings_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("flag");
        QTest::newRow("YES") << QJsonValue("YES") << true;
        QTest::newRow("true") << QJsonValue("true") << true;
        QTest::newRow("1") << QJsonValue("1") << true;
        // The blank and the zeros are passed over, and the 7 after them makes it true. The "0" row
        // has no such digit and is false.
        QTest::newRow("leading zeros") << QJsonValue(" 007") << true;
        QTest::newRow("NO") << QJsonValue("NO") << false;
        QTest::newRow("false") << QJsonValue("false") << false;
        QTest::newRow("0") << QJsonValue("0") << false;
        QTest::newRow("empty") << QJsonValue("") << false;
        // Any nonzero number would do here; 2 shows that true is not limited to 1.
        QTest::newRow("number") << QJsonValue(2) << true;
        QTest::newRow("zero") << QJsonValue(0) << false;
        QTest::newRow("bool") << QJsonValue(true) << true;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void boolReadings()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, flag);
        QCOMPARE(kit::boolValue(value), flag);
    }

    void valueAtWalksDictionariesOnly()
    {
        const QJsonValue reply = parseJson("{\"objlist\":{\"datalist\":[1,2],\"n\":null},\"s\":\"x\"}");
        QCOMPARE(kit::valueAt(reply, {"objlist", "datalist"}).toArray().size(), 2);
        // A null stored under the key comes back as null, whereas a key that is not there gives
        // undefined in the next check.
        QVERIFY(kit::valueAt(reply, {"objlist", "n"}).isNull());
        QVERIFY(kit::valueAt(reply, {"objlist", "missing"}).isUndefined());
        // A step into something that is not a dictionary, here a string and then a null, ends in
        // undefined.
        QVERIFY(kit::valueAt(reply, {"s", "deeper"}).isUndefined());
        QVERIFY(kit::valueAt(reply, {"objlist", "n", "deeper"}).isUndefined());
        QVERIFY(kit::valueAt(QJsonValue(QJsonValue::Null), {"a"}).isUndefined());
        QVERIFY(kit::valueAt(parseJson("[1]"), {"a"}).isUndefined());
    }

    void absentValuesNeverBecomeText()
    {
        QVERIFY(kit::isAbsent(QJsonValue(QJsonValue::Null)));
        QVERIFY(kit::isAbsent(QJsonValue(QJsonValue::Undefined)));
        QVERIFY(!kit::isAbsent(QJsonValue("")));
        QVERIFY(!kit::isAbsent(QJsonValue(0)));
        // describe() would give "<null>" and "(null)" for these two, texts that must not reach a
        // reader as content.
        QCOMPARE(kit::textOrEmpty(QJsonValue(QJsonValue::Null)), QString(""));
        QCOMPARE(kit::textOrEmpty(QJsonValue(QJsonValue::Undefined)), QString(""));
        QCOMPARE(kit::textOrEmpty(QJsonValue(12.0)), QString("12"));
    }

    void jsonWritesAndReadsFragments_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("compact");
        QTest::newRow("object") << QByteArray("{ \"a\" : [1, null, \"x\"] }")
                                << QByteArray("{\"a\":[1,null,\"x\"]}");
        QTest::newRow("number") << QByteArray(" 12 ") << QByteArray("12");
        // The JSON text holds an escaped quote between the two characters, which has to be escaped
        // again when written.
        QTest::newRow("string") << QByteArray("\"中\\\"文\"") << QByteArray("\"中\\\"文\"");
        QTest::newRow("null") << QByteArray("null") << QByteArray("null");
        QTest::newRow("bool") << QByteArray("false") << QByteArray("false");
    }
    void jsonWritesAndReadsFragments()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, compact);
        const QJsonValue value = parseJson(json);
        QVERIFY(!value.isUndefined());
        QCOMPARE(kit::toJson(value), compact);
        // The form written with true may differ in its layout, but it must not end in a newline
        // and must parse back to an equal value.
        QVERIFY(!kit::toJson(value, true).endsWith('\n'));
        QCOMPARE(parseJson(kit::toJson(value, true)), value);
    }

    void notJsonIsUndefined_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("html") << QByteArray("<html>502</html>");
        // Put between brackets, "1,2" would be a valid list of two items, so a reader that wraps
        // single values that way must insist on exactly one.
        QTest::newRow("two values") << QByteArray("1,2");
        // Between brackets this would turn into "[1],[2]", two lists side by side.
        QTest::newRow("bracket smuggling") << QByteArray("1],[2");
        QTest::newRow("truncated") << QByteArray("{\"a\":");
        QTest::newRow("bare word") << QByteArray("YES");
    }
    void notJsonIsUndefined()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(parseJson(bytes).isUndefined());
    }

    void onlySerialisableValuesAreWritten()
    {
        QVERIFY(!kit::isJsonSerializable(QJsonValue(QJsonValue::Undefined)));
        // The infinity sits inside a list, so the check has to look into containers and not just
        // at the outer value.
        QVERIFY(!kit::isJsonSerializable(QJsonArray{1, std::numeric_limits<double>::infinity()}));
        QVERIFY(kit::isJsonSerializable(QJsonObject{{"a", QJsonValue::Null}}));
        // A value that cannot be written gives empty bytes, which parseJson reads back as
        // undefined.
        QCOMPARE(kit::toJson(QJsonValue(QJsonValue::Undefined)), QByteArray());
    }
};

KT_TEST(TestValue)
#include "tst_Value.moc"
