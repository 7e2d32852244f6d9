#pragma once

// The reading tables of the pinyin conversion, generated from Unicode's Unihan data by
// tools/pinyin/generate_tables.py.
namespace ChineseToPinyinTables {

// A run of GB2312 level-1 position codes (row × 100 + column) that share a syllable.
struct Range {
    short first;
    short last;
    short syllable;
};
// A level-2 position code and its syllable.
struct Code {
    short code;
    short syllable;
};

extern const char* const kSyllables[];
extern const int kSyllableCount;
// In code order.
extern const Range kLevel1[];
extern const int kLevel1Count;
// In code order.
extern const Code kLevel2[];
extern const int kLevel2Count;
// The first letter of the reading of U+4E00 to U+9FA5, one lower-case letter each.
extern const char kFirstLetters[];

}  // namespace ChineseToPinyinTables
