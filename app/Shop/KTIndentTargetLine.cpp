/*
 * Colours an order line by fixed character positions, so it depends on the exact wording its
 * caller builds.
 */
#include "Shop/KTIndentTargetLine.h"

#include "Common/KTStyle.h"

namespace KTIndentTexts {

kit::AttributedText targetLine(const QString& line, const QString& target, const QString& ownNumber)
{
    kit::AttributedText text(line);
    if (target != ownNumber)
        text.addColor(1, 11, KTStyle::orange());
    // After "为" an 11-digit number fills positions 1 to 11, which puts "￥" at 24. Changed wording
    // or spacing shifts these offsets.
    text.addColor(24, text.length() - 24, KTStyle::orange());
    text.addFont(0, text.length(), KTStyle::orderTargetFont());
    return text;
}

}  // namespace KTIndentTexts
