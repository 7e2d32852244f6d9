/*
 * Turns code points into strings through Emoji::emojiWithCode, as a fresh panel list on each call
 * and as one cached string per named face.
 */
#include "External/Emoji/EmojiEmoticons.h"

#include "External/Emoji/Emoji.h"

#include <iterator>

namespace {

// The panel order: the conversion table's order with U+1F60D before U+1F61A.
constexpr int kPanelCodes[] = {
    0x1F60A, 0x1F603, 0x1F609, 0x1F62E, 0x1F60B, 0x1F60E, 0x1F621, 0x1F616, 0x1F633,
    0x1F61E, 0x1F62D, 0x1F610, 0x1F607, 0x1F62C, 0x1F606, 0x1F631, 0x1F385, 0x1F634,
    0x1F615, 0x1F637, 0x1F62F, 0x1F60F, 0x1F611, 0x1F496, 0x1F494, 0x1F319, 0x1F31F,
    0x1F31E, 0x1F308, 0x1F60D, 0x1F61A, 0x1F48B, 0x1F339, 0x1F342, 0x1F44D,
};

}  // namespace

QStringList EmojiEmoticons::allEmoticons()
{
    QStringList list;
    list.reserve(std::size(kPanelCodes));
    for (int code : kPanelCodes)
        list.append(Emoji::emojiWithCode(code));
    return list;
}

// The static is made on the first call of each face and reused by later calls; QString's implicit
// sharing makes the returned copy cheap.
#define KT_EMOJI_DEFINE_FACE(name, code)                        \
    QString EmojiEmoticons::name()                              \
    {                                                           \
        static const QString text = Emoji::emojiWithCode(code); \
        return text;                                            \
    }
KT_EMOJI_EMOTICON_FACES(KT_EMOJI_DEFINE_FACE)
#undef KT_EMOJI_DEFINE_FACE
