#pragma once

#include <QChar>
#include <QString>

// Names into capital Latin letters so that they file under A to Z: each GB2312 Chinese
// character becomes its syllable, lower-case ASCII letters become capitals, other ASCII
// passes, and anything else adds nothing of its own.
class ChineseToPinyin {
public:
    ChineseToPinyin() = delete;

    // Null for a null or empty text; otherwise the syllables joined (possibly empty).
    static QString pinyinFromChineseString(const QString& string);
    // The section letter of a text: its first letter, or that of its first character's
    // reading, in capitals; "#" for anything else.
    static QChar sortSectionTitle(const QString& string);
};

// The syllable of a GB2312 position code (row × 100 + column), or the empty text.
QString FindLetter(int code);
// The first letter of a Chinese character's reading, or '#'.
char pinyinFirstLet(char16_t c);
