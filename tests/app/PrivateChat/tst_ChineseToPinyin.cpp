/*
 * Tests turning Chinese text into upper-case pinyin and into the letter of its list section. The
 * conversion is checked on whole strings, and its syllable table, FindLetter, is checked
 * separately by numeric code, first at chosen borders and then across the whole of level one. The
 * section titles have cases of their own, including characters outside that table.
 */
#include "PrivateChat/Common/ChineseToPinyin.h"
#include "support/TestRegistry.h"

#include <QTest>

class TestChineseToPinyin : public QObject {
    Q_OBJECT

private slots:
    void pinyin_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pinyin");
        QTest::newRow("null") << QString() << QString();
        // Null and empty input both give a null string, not just an empty one.
        QTest::newRow("empty") << QStringLiteral("") << QString();
        QTest::newRow("abc") << "abc"
                             << "ABC";
        QTest::newRow("A1") << "A1"
                            << "A1";
        // Lower case is raised by taking 32 from the character code, and the braces are caught by
        // it: { is 123 and becomes 91, which is [. The underscore, 95, is below the shifted range
        // and stays.
        QTest::newRow("braces") << "{x}"
                                << "[X]";
        QTest::newRow("a_b") << "a_b"
                             << "A_B";
        QTest::newRow("Tom") << "Tom"
                             << "TOM";
        QTest::newRow("张三") << "张三"
                              << "ZHANGSAN";
        QTest::newRow("李四") << "李四"
                              << "LISI";
        QTest::newRow("王") << "王"
                            << "WANG";
        QTest::newRow("啊, the first code") << "啊"
                                            << "A";
        QTest::newRow("座, the last level-1 code") << "座"
                                                   << "ZUO";
        QTest::newRow("a level-2 name") << "亍兀"
                                        << "CHUWU";
        QTest::newRow("full-width comma") << "，"
                                          << "";
        QTest::newRow("middle dot") << "·"
                                    << "";
        // In GB18030 this character is the bytes 81 40 (hex). The first yields nothing and the
        // second passes through as the ASCII character @.
        QTest::newRow("two-byte GB18030 outside GB2312") << "丂a"
                                                         << "@A";
        // The emoji is the bytes 94 39 FC 36 (hex), of which 39 and 36 remain as the digits 9 and
        // 6. The b after the eight hex digits is a letter of its own.
        QTest::newRow("four-byte GB18030") << QString::fromUcs4(U"\U0001F600b") << "96B";
    }
    void pinyin()
    {
        QFETCH(QString, text);
        QFETCH(QString, pinyin);
        const QString result = ChineseToPinyin::pinyinFromChineseString(text);
        QCOMPARE(result, pinyin);
        // Needed besides the comparison above, because QString treats a null and an empty string
        // as equal.
        QCOMPARE(result.isNull(), pinyin.isNull());
    }

    void syllableTable_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("syllable");
        // A code is row times 100 plus column, so 1601 is row 16, column 1. Most pairs take both
        // ends of a syllable's run, such as 1603 and 1615 for AI. The last four codes have no
        // syllable and must give an empty string.
        const QList<QPair<int, QString>> rows = {
            {1601, "A"},      {1602, "A"},      {1603, "AI"},  {1615, "AI"}, {1616, "AN"},  {1624, "AN"},
            {1625, "ANG"},    {1627, "ANG"},    {1628, "AO"},  {1636, "AO"}, {1637, "BA"},  {1654, "BA"},
            {5514, "ZHUANG"}, {5520, "ZHUANG"}, {5540, "ZI"},  {5554, "ZI"}, {5582, "ZUO"}, {5589, "ZUO"},
            {5601, "CHU"},    {5603, "WU"},     {5604, "GAI"}, {6328, "M"},  {6437, "N"},   {8794, "ZHA"},
            {5590, ""},       {301, ""},        {1500, ""},    {8795, ""},
        };
        for (const auto& [code, syllable] : rows)
            QTest::addRow("%d", code) << code << syllable;
    }
    void syllableTable()
    {
        QFETCH(int, code);
        QFETCH(QString, syllable);
        QCOMPARE(FindLetter(code), syllable);
    }

    // What a faulty generator would break: a gap in level 1, or its syllables out of order.
    void levelOneIsWholeAndOrdered()
    {
        QString previous;
        for (int row = 16; row <= 55; ++row) {
            // Rows have 94 columns, except that level one stops at column 89 of row 55: 39 × 94 +
            // 89 = 3755 codes.
            for (int column = 1; column <= (row == 55 ? 89 : 94); ++column) {
                const int code = row * 100 + column;
                const QString syllable = FindLetter(code);
                QVERIFY2(!syllable.isEmpty(), qPrintable(QString::number(code)));
                // Equal syllables are allowed, since neighbouring characters often share one. The
                // first code is compared with an empty string and so passes.
                QVERIFY2(syllable >= previous,
                         qPrintable(QStringLiteral("%1 %2 after %3").arg(code).arg(syllable, previous)));
                previous = syllable;
            }
        }
    }

    void sectionTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("title");
        QTest::newRow("zhang") << "zhang" << QChar('Z');
        QTest::newRow("张") << "张" << QChar('Z');
        QTest::newRow("一") << "一" << QChar('Y');
        QTest::newRow("丁") << "丁" << QChar('D');
        // This character is not in GB2312, so its title cannot come from the syllable table tested
        // above.
        QTest::newRow("丆") << "丆" << QChar('N');
        QTest::newRow("三") << "三" << QChar('S');
        QTest::newRow("1") << "1" << QChar('#');
        QTest::newRow("empty") << "" << QChar('#');
        // U+9FA6 comes right after the last character covered. Like digits and empty text, it goes
        // under #.
        QTest::newRow("past the table") << QString(QChar(0x9FA6)) << QChar('#');
    }
    void sectionTitle()
    {
        QFETCH(QString, text);
        QFETCH(QChar, title);
        QCOMPARE(ChineseToPinyin::sortSectionTitle(text), title);
    }
};

KT_TEST(TestChineseToPinyin)
#include "tst_ChineseToPinyin.moc"
