#include "PrivateChat/SubClass/ChatView/ConvertToCommonEmoticonsHelper.h"

#include "External/Emoji/Emoji.h"

#include <QList>
#include <algorithm>

namespace {

struct Emoticon {
    int code;
    const char* textCode;
};

constexpr Emoticon kTable[] = {
    {0x1F60A, "[):]"},  {0x1F603, "[:D]"},  {0x1F609, "[;)]"},  {0x1F62E, "[:-o]"}, {0x1F60B, "[:p]"},
    {0x1F60E, "[(H)]"}, {0x1F621, "[:@]"},  {0x1F616, "[:s]"},  {0x1F633, "[:$]"},  {0x1F61E, "[:(]"},
    {0x1F62D, "[:'(]"}, {0x1F610, "[:|]"},  {0x1F607, "[(a)]"}, {0x1F62C, "[8o|]"}, {0x1F606, "[8-|]"},
    {0x1F631, "[+o(]"}, {0x1F385, "[<o)]"}, {0x1F634, "[|-)]"}, {0x1F615, "[*-)]"}, {0x1F637, "[:-#]"},
    {0x1F62F, "[:-*]"}, {0x1F60F, "[^o)]"}, {0x1F611, "[8-)]"}, {0x1F496, "[(|)]"}, {0x1F494, "[(u)]"},
    {0x1F319, "[(S)]"}, {0x1F31F, "[(*)]"}, {0x1F31E, "[(#)]"}, {0x1F308, "[(R)]"}, {0x1F61A, "[(})]"},
    {0x1F60D, "[({)]"}, {0x1F48B, "[(k)]"}, {0x1F339, "[(F)]"}, {0x1F342, "[(W)]"}, {0x1F44D, "[(D)]"},
};

struct Pair {
    QString emoji;
    QString code;
};

// Made once: the list converts every row's second line on each refresh.
const QList<Pair>& pairs()
{
    static const QList<Pair> all = [] {
        QList<Pair> out;
        for (const Emoticon& row : kTable)
            out.append({Emoji::emojiWithCode(row.code), QString::fromLatin1(row.textCode)});
        return out;
    }();
    return all;
}

bool hasSurrogate(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

// A code is '[', signs without brackets, ']': codes in a text never overlap, and an emoji
// put in never makes a new one. So one pass from left to right, trying the one candidate
// that starts at each '[', gives what replacing each code in turn gives.
QString toEmoji(const QString& text)
{
    QString out;
    qsizetype copied = 0;
    for (qsizetype open = text.indexOf(QLatin1Char('[')); open >= 0;) {
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0)
            break;
        const QStringView candidate = QStringView(text).sliced(open, close - open + 1);
        const auto found = std::find_if(pairs().cbegin(), pairs().cend(),
                                        [candidate](const Pair& pair) { return candidate == pair.code; });
        if (found == pairs().cend()) {
            open = text.indexOf(QLatin1Char('['), open + 1);
            continue;
        }
        out += QStringView(text).sliced(copied, open - copied);
        out += found->emoji;
        copied = close + 1;
        open = text.indexOf(QLatin1Char('['), copied);
    }
    if (copied == 0)
        return text;
    out += QStringView(text).sliced(copied);
    return out;
}

QString converted(const QString& text, bool toCodes)
{
    if (!toCodes)
        return toEmoji(text);
    // Every emoji lies outside the BMP: a text without a surrogate has none to replace.
    if (!hasSurrogate(text))
        return text;
    QString result = text;
    for (const Pair& pair : pairs())
        result.replace(pair.emoji, pair.code, Qt::CaseSensitive);
    return result;
}

}  // namespace

QString ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(const QString& text)
{
    return converted(text, true);
}

QString ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(const QVariant& text)
{
    if (text.typeId() != QMetaType::QString)
        return {};
    const QString value = text.toString();
    if (value.isEmpty())
        return {};
    return converted(value, false);
}
