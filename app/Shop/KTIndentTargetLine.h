#pragma once

#include "kit/ui/AttributedText.h"

#include <QString>

namespace KTIndentTexts {

// "为…购买上网套餐   实付:￥…元" in font 14: a friend's number and the amount in orange,
// each range kept inside the text.
kit::AttributedText targetLine(const QString& line, const QString& target, const QString& ownNumber);

}  // namespace KTIndentTexts
