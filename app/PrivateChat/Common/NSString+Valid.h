#pragma once

#include <QString>

namespace NSStringValid {

// True when the text is one or more characters of U+4E00 to U+9FA5 and nothing else.
bool isChinese(const QString& text);

}  // namespace NSStringValid
