/*
 * Converts names to capital Latin letters for sorting and picks their section letters. The full
 * conversion encodes the text as GB18030 and looks up two-byte characters by position code through
 * FindLetter. The section letter takes a shorter path, reading only the first character and a
 * table indexed by Unicode value.
 */
#include "PrivateChat/Common/ChineseToPinyin.h"

#include "PrivateChat/Common/ChineseToPinyinTables.h"

#include <QStringEncoder>
#include <algorithm>

namespace T = ChineseToPinyinTables;

QString FindLetter(int code)
{
    // Codes 5601 to 8794 are searched one by one in the level-2 table; the rest go to the level-1
    // ranges.
    const int level2 = code - 5601;
    if (level2 >= 0 && level2 <= 3193) {
        const T::Code* end = T::kLevel2 + T::kLevel2Count;
        const T::Code* it = std::lower_bound(T::kLevel2, end, code,
                                             [](const T::Code& entry, int c) { return entry.code < c; });
        return it != end && it->code == code ? QString::fromLatin1(T::kSyllables[it->syllable]) : QString("");
    }
    const T::Range* end = T::kLevel1 + T::kLevel1Count;
    // This finds the first range starting after the code, so the one before it is the only
    // candidate. The check against its last code rejects gaps between ranges.
    const T::Range* it =
        std::upper_bound(T::kLevel1, end, code, [](int c, const T::Range& range) { return c < range.first; });
    if (it == T::kLevel1)
        return QStringLiteral("");
    --it;
    return code <= it->last ? QString::fromLatin1(T::kSyllables[it->syllable]) : QString("");
}

char pinyinFirstLet(char16_t c)
{
    if (c < 0x4E00 || c > 0x9FA5)
        return '#';
    // The table starts at U+4E00, and the range test above keeps the index inside it.
    return T::kFirstLetters[c - 0x4E00];
}

QString ChineseToPinyin::pinyinFromChineseString(const QString& string)
{
    if (string.isEmpty())
        return QString();
    QStringEncoder encoder("GB18030");
    const QByteArray bytes = encoder.encode(string);
    QString result = QStringLiteral("");
    for (qsizetype i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        if (b < 0x80) {
            result += QChar(b > 95 ? b - 32 : b);
            ++i;
            continue;
        }
        if (i + 1 < bytes.size()) {
            const auto t = static_cast<unsigned char>(bytes.at(i + 1));
            if (b >= 0xA1 && t >= 0xA1) {
                // Each byte less 0xA0 gives the row and the column: bytes B0 A1 make 16 × 100 + 1
                // = 1601.
                result += FindLetter((b - 0xA0) * 100 + (t - 0xA0));
                i += 2;
                continue;
            }
        }
        ++i;
    }
    return result;
}

QChar ChineseToPinyin::sortSectionTitle(const QString& string)
{
    if (string.isEmpty())
        return QLatin1Char('#');
    const char16_t c = string.at(0).unicode();
    // Latin letters skip the table, which would answer '#' for them. Below, 'z' (122) becomes 'Z'
    // (90), while '#' (35) stays.
    int value = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ? int(c) : int(pinyinFirstLet(c));
    if (value > 95)
        value -= 32;
    return QChar(value);
}
