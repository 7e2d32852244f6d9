/*
 * Checks three text helpers of kit::Strings: cutting to a number of UTF-16 units, printf-style
 * formatting and matching a whole text against a pattern. The cut and match slots run once for
 * each row that the slot of the same name ending in _data adds. They fetch columns by name, so a
 * column's name and type have to agree in both slots.
 */
#include "kit/core/Strings.h"
#include "support/TestRegistry.h"

#include <QTest>

class TestStrings : public QObject {
    Q_OBJECT
private slots:
    void cut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // one emoji, two units
        QTest::newRow("shorter than n") << "abc" << 8 << "abc";
        QTest::newRow("exact") << "abcdefgh" << 8 << "abcdefgh";
        QTest::newRow("ascii") << "abcdefghij" << 8 << "abcdefgh";
        QTest::newRow("chinese counts one unit each") << "一二三四五六七八九" << 8 << "一二三四五六七八";
        // Seven letters and the emoji's first unit make eight. Keeping that unit would leave half
        // a surrogate pair, so the result stops at seven.
        QTest::newRow("pair straddles the cut") << ("abcdefg" + face + "x") << 8 << "abcdefg";
        QTest::newRow("pair ends at the cut") << ("abcdef" + face + "x") << 8 << ("abcdef" + face);
        QTest::newRow("zero") << "abc" << 0 << "";
        QTest::newRow("negative") << "abc" << -1 << "";
        // One unit has room for only half the pair, so nothing is kept.
        QTest::newRow("only a pair, n=1") << face << 1 << "";
    }
    void cut()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(kit::Strings::cut(text, n), expected);
    }

    void formatFollowsC()
    {
        // Ties go to even as C does; QString::number would give 103.
        QCOMPARE(kit::Strings::format("%.0f", 102.5), QString("102"));
        QCOMPARE(kit::Strings::format("%.0f", 103.5), QString("104"));
        // 90.0 / 60 is 1.5, a tie between 1 and 2 that goes to the even 2.
        QCOMPARE(kit::Strings::format("%.f分钟前", 90.0 / 60), QString("2分钟前"));
        // 0.25 is exact in binary, so this is a true tie and 2 is the even digit.
        QCOMPARE(kit::Strings::format("%.1f", 0.25), QString("0.2"));
        QCOMPARE(kit::Strings::format("%.2f元", 29.8), QString("29.80元"));
        QCOMPARE(kit::Strings::format("%zd", ssize_t(-7)), QString("-7"));
        QCOMPARE(kit::Strings::format("%lli", 12345678901234LL), QString("12345678901234"));
        QCOMPARE(kit::Strings::format("%02d:%02d", 5, 7), QString("05:07"));
        // The temporary byte array lives until the call has returned, so the pointer passed for %s
        // stays valid while it is read.
        QCOMPARE(kit::Strings::format("%s-%d", QString("昵称").toUtf8().constData(), 3), QString("昵称-3"));
        QCOMPARE(kit::Strings::format("%s", ""), QString());
    }

    void fullMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        const QString chinese = QStringLiteral("^[\\x{4E00}-\\x{9FA5}]+$");
        QTest::newRow("chinese") << "你好" << chinese << true;
        QTest::newRow("mixed is not") << "你好a" << chinese << false;
        QTest::newRow("empty is not") << "" << chinese << false;
        const QString nick = QStringLiteral("[a-zA-Z0-9_\\x{4E00}-\\x{9FA5}]{2,16}");
        QTest::newRow("nick ok") << "小明_01" << nick << true;
        QTest::newRow("nick with space") << "小 明" << nick << false;
        QTest::newRow("partial match is not a match") << "abc!"
                                                      << "[a-z]+" << false;
        // Putting ^ and $ straight round the pattern would give ^a|b$, which finds the b in "xb".
        // The alternatives have to be grouped before they are anchored.
        QTest::newRow("alternation anchored as a whole") << "xb"
                                                         << "a|b" << false;
        QTest::newRow("invalid pattern") << "a"
                                         << "(" << false;
    }
    void fullMatch()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        QCOMPARE(kit::Strings::fullMatch(text, pattern), matches);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
KT_TEST(TestStrings)
#include "tst_Strings.moc"
