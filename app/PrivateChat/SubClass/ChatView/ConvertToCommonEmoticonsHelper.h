#pragma once

#include <QString>
#include <QVariant>

// Chat texts carry the panel's emoji as bracketed text codes on the wire ("[:D]"): outgoing
// texts are converted to codes, shown texts back to emoji. Both directions replace every
// literal occurrence (case and spacing matter), row by row in the table's order. A code a
// user typed by hand is shown as its emoji, like one that was converted.
class ConvertToCommonEmoticonsHelper {
public:
    static QString convertToCommonEmoticons(const QString& text);
    // Anything that is not a text, and the empty text, give "".
    static QString convertToSystemEmoticons(const QVariant& text);
};
