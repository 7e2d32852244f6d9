/*
 * Builds emoji strings by packing a code point's low 18 bits into UTF-8 by hand.
 */
#include "External/Emoji/Emoji.h"

#include "External/Emoji/EmojiEmoticons.h"

#include <QByteArray>

QString Emoji::emojiWithCode(int code)
{
    // U+1F60A gives F0 9F 98 8A.
    const char bytes[4] = {
        char(0xF0),
        char(0x80 + ((code >> 12) & 0x3F)),
        char(0x80 + ((code >> 6) & 0x3F)),
        char(0x80 + (code & 0x3F)),
    };
    return QString::fromUtf8(bytes, 4);
}

QStringList Emoji::allEmoji()
{
    return EmojiEmoticons::allEmoticons();
}
