#pragma once

#include <QStringList>

class Emoji {
public:
    // One character from its code point, built from a four-byte UTF-8 sequence whose lead
    // byte carries no bits of the code point: good for U+10000 to U+3FFFF.
    static QString emojiWithCode(int code);
    // The panel emoji (EmojiEmoticons::allEmoticons), in the same order.
    static QStringList allEmoji();
};
