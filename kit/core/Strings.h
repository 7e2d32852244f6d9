#pragma once

#include <QString>

// Text helpers with the platform's rules: lengths and ranges count UTF-16 units
// (QString's own units), and formatting follows C's printf, not Qt's number().
namespace kit::Strings {

// The first n UTF-16 units of text. When unit n-1 is the high half of a surrogate
// pair the cut steps back one unit, so a character is never split in two.
QString cut(const QString& text, qsizetype n);

// C printf formatting ("%.0f" rounds ties to even, "%zd", "%lli", "%02d", ...).
// "%s" takes UTF-8 bytes; the result is decoded as UTF-8.
QString format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// True when the whole text matches the pattern (anchored at both ends, as a
// MATCHES predicate does). Patterns may use \x{4E00}-\x{9FA5}. An invalid pattern
// matches nothing.
bool fullMatch(const QString& text, const QString& pattern);

}  // namespace kit::Strings
