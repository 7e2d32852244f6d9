#!/usr/bin/env python3
"""Writes the pinyin tables (app/PrivateChat/Common/ChineseToPinyinTables.cpp, the syllables
and level 1; ChineseToPinyinLevel2.cpp; ChineseToPinyinFirstLetters.cpp) from Debian's
unicode-data.

Run by hand when the tables need to change (the build does not run it):

    apt-get install unicode-data
    python3 tools/pinyin/generate_tables.py app/PrivateChat/Common

GB2312 positions come from kGB0; readings from kMandarin, kXHC1983 and kHanyuPinyin.
Level 1 (1601-5589) is ordered by reading in GB2312 itself, so each code takes the
reading that keeps the syllables in alphabetical order (a polyphone takes the reading
of its place); level 2 takes each character's first reading.
"""
import bz2
import os
import sys
import unicodedata

UNIHAN = os.environ.get("UNIHAN_DIR", "/usr/share/unicode")

# Where the data and the readings the lists are checked against disagree, these win.
LEVEL2_FIXED = {6328: "M", 6437: "N"}
FIRST_LETTER_FIXED = {0x4E06: "n"}


def lines(name):
    path = os.path.join(UNIHAN, name + ".txt.bz2")
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            yield int(code[2:], 16), field, value


def toneless(reading):
    """A reading in capitals without tone marks; ü is written U."""
    base = "".join(c for c in unicodedata.normalize("NFD", reading) if not unicodedata.combining(c))
    base = base.upper()
    if base in ("NG", "HNG"):
        return "N"
    return base if base.isascii() and base.isalpha() else None


def gb_positions():
    positions = {}
    for name in ("Unihan_IRGSources", "Unihan_OtherMappings"):
        try:
            for code, field, value in lines(name):
                if field == "kGB0":
                    positions[int(value)] = code
        except FileNotFoundError:
            pass
    return positions


def readings():
    primary, candidates = {}, {}
    for code, field, value in lines("Unihan_Readings"):
        found = []
        if field == "kMandarin":
            found = value.split()
            if found:
                primary[code] = toneless(found[0])
        elif field == "kXHC1983" or field == "kHanyuPinyin" or field == "kTGHZ2013":
            for entry in value.split():
                found += entry.split(":", 1)[1].split(",")
        else:
            continue
        for r in found:
            t = toneless(r)
            if t:
                candidates.setdefault(code, set()).add(t)
    for code, p in primary.items():
        if p:
            candidates.setdefault(code, set()).add(p)
    return primary, candidates


def level1(positions, primary, candidates):
    codes = [row * 100 + col for row in range(16, 56) for col in range(1, 95) if row * 100 + col <= 5589]
    options = []
    for i, code in enumerate(codes):
        ch = positions.get(code)
        cands = candidates.get(ch, set())
        cost = {s: (0 if s == primary.get(ch) else 1) for s in cands}
        options.append(cost)
    # Characters without data take a neighbour's reading.
    for i, cost in enumerate(options):
        if not cost:
            for j in (i - 1, i + 1):
                if 0 <= j < len(options):
                    for s in options[j]:
                        cost.setdefault(s, 2)
    # The cheapest assignment whose syllables never go back in alphabetical order.
    best = [dict() for _ in codes]
    for s, c in options[0].items():
        best[0][s] = (c, None)
    for i in range(1, len(codes)):
        for s, c in options[i].items():
            prev = [(v[0], p) for p, v in best[i - 1].items() if p <= s]
            if prev:
                total, p = min(prev)
                best[i][s] = (total + c, p)
    if not best[-1]:
        sys.exit("no ordered reading of level 1")
    s = min(best[-1], key=lambda k: best[-1][k][0])
    chosen = [None] * len(codes)
    for i in range(len(codes) - 1, -1, -1):
        chosen[i] = s
        s = best[i][s][1]
    ranges = []
    for code, syl in zip(codes, chosen):
        if ranges and ranges[-1][2] == syl:
            ranges[-1][1] = code
        else:
            ranges.append([code, code, syl])
    return ranges


def level2(positions, primary, candidates):
    out = {}
    for row in range(56, 88):
        for col in range(1, 95):
            code = row * 100 + col
            ch = positions.get(code)
            if ch is None:
                continue
            syl = LEVEL2_FIXED.get(code) or primary.get(ch)
            if not syl and candidates.get(ch):
                syl = sorted(candidates[ch])[0]
            if syl:
                out[code] = syl
    return out


def first_letters(primary, candidates):
    letters = []
    last = "y"
    for ch in range(0x4E00, 0x9FA6):
        letter = FIRST_LETTER_FIXED.get(ch)
        if not letter:
            syl = primary.get(ch) or (sorted(candidates[ch])[0] if candidates.get(ch) else None)
            letter = syl[0].lower() if syl and syl[0].lower() not in "iuv" else last
        letters.append(letter)
        last = letter
    return "".join(letters)


def main():
    positions = gb_positions()
    primary, candidates = readings()
    ranges = level1(positions, primary, candidates)
    codes2 = level2(positions, primary, candidates)
    letters = first_letters(primary, candidates)
    syllables = sorted({r[2] for r in ranges} | set(codes2.values()))
    index = {s: i for i, s in enumerate(syllables)}
    folder = sys.argv[1]

    def table_file(name, write_body):
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            w = f.write
            w("// Generated by tools/pinyin/generate_tables.py from Unicode's Unihan data; do not edit.\n")
            w('#include "PrivateChat/Common/ChineseToPinyinTables.h"\n\n')
            w("namespace ChineseToPinyinTables {\n\n")
            write_body(w)
            w("\n}  // namespace ChineseToPinyinTables\n")

    def syllables_and_level1(w):
        w("const char* const kSyllables[] = {\n")
        for i in range(0, len(syllables), 10):
            w("    " + " ".join('"%s",' % s for s in syllables[i:i + 10]) + "\n")
        w("};\n")
        w("const int kSyllableCount = %d;\n\n" % len(syllables))
        w("const Range kLevel1[] = {\n")
        for first, last, syl in ranges:
            w("    {%d, %d, %d},\n" % (first, last, index[syl]))
        w("};\n")
        w("const int kLevel1Count = %d;\n" % len(ranges))

    def level2_codes(w):
        w("const Code kLevel2[] = {\n")
        items = sorted(codes2.items())
        for i in range(0, len(items), 6):
            w("    " + " ".join("{%d, %d}," % (c, index[s]) for c, s in items[i:i + 6]) + "\n")
        w("};\n")
        w("const int kLevel2Count = %d;\n" % len(items))

    def first_letter_table(w):
        w("const char kFirstLetters[] =\n")
        for i in range(0, len(letters), 100):
            w('    "%s"\n' % letters[i:i + 100])
        w("    ;\n")

    table_file("ChineseToPinyinTables.cpp", syllables_and_level1)
    table_file("ChineseToPinyinLevel2.cpp", level2_codes)
    table_file("ChineseToPinyinFirstLetters.cpp", first_letter_table)

if __name__ == "__main__":
    main()
