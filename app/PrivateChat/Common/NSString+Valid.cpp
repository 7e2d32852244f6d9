/*
 * Matches the whole text against one character range; empty or mixed text fails.
 */
#include "PrivateChat/Common/NSString+Valid.h"

#include "kit/core/Strings.h"

namespace NSStringValid {

bool isChinese(const QString& text)
{
    return kit::Strings::fullMatch(text, QStringLiteral("[\\x{4E00}-\\x{9FA5}]+"));
}

}  // namespace NSStringValid
