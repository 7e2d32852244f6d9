// The chat's emoji text codes: a received text shown with emoji, and a typed text sent
// with codes. Both keep the text well-formed UTF-16 and leave plain text alone.
#include "FuzzSupport.h"

#include "External/Emoji/Emoji.h"
#include "PrivateChat/SubClass/ChatView/ConvertToCommonEmoticonsHelper.h"

#include <QStringView>
#include <QVariant>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = kt::fuzz::bytes(data, size);
    // Peers send UTF-8; a received text may be anything at all.
    const QString text = QString::fromUtf8(input);
    const QString shown = ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(QVariant(text));
    const QString sent = ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(text);
    KT_FUZZ_CHECK(QStringView(shown).isValidUtf16());
    KT_FUZZ_CHECK(QStringView(sent).isValidUtf16());
    if (!text.contains(u'['))
        KT_FUZZ_CHECK(shown == text);
    // Shown texts are converted in one scan: the same as replacing each panel code in turn.
    QString replaced = text;
    for (const QString& emoji : Emoji::allEmoji())
        replaced.replace(ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(emoji), emoji);
    KT_FUZZ_CHECK(shown == (text.isEmpty() ? QString() : replaced));
    // What is sent shows as it was typed, unless the typed text held codes itself.
    if (!text.contains(u'['))
        KT_FUZZ_CHECK(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(QVariant(sent)) == text ||
                      text.isEmpty());
    // Not a text at all gives nothing.
    KT_FUZZ_CHECK(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(QVariant(input)).isEmpty());

    // Any code point the panel might name becomes at most one character (a pair or a
    // replacement), never more.
    if (size >= 4) {
        int code = 0;
        std::memcpy(&code, data, sizeof code);
        KT_FUZZ_CHECK(Emoji::emojiWithCode(code).size() <= 4);
    }
    return 0;
}
