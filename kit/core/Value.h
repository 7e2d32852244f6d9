#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <initializer_list>

// JSON values as the platform sees them. QJsonValue::Undefined is the platform's
// "missing key" (nil), Null is JSON null (NSNull). The text and numeric readings
// below follow the platform's rules, because the system builds request parameters,
// labels and cache keys from them.
namespace kit {

// The "%@" text of a value: a string as is; an integer in decimal; a real in shortest
// form (200.0 → "200", 1.5 → "1.5"); true/false → "1"/"0"; JSON null → "<null>";
// a missing value → "(null)"; lists and dictionaries as the platform describes them,
// cut at kDescribeMaxDepth levels and about kDescribeMaxLength characters, ending in
// "... (cut)" when anything was left out (they are described for logs and labels).
QString describe(const QJsonValue& value);
constexpr int kDescribeMaxDepth = 16;
constexpr qsizetype kDescribeMaxLength = 4096;

// A reply value read as a text field: a JSON string, or where `takeNumbers` a number
// or flag as its "%@" text; null (absent) for anything else, lists and dictionaries
// included, and for a text longer than `maxLength` (no field of ours is that long).
constexpr qsizetype kMaxTextFieldLength = 1024;
QString textField(const QJsonValue& value, qsizetype maxLength = kMaxTextFieldLength,
                  bool takeNumbers = true);

// Numeric readings. Text: leading blanks, an optional sign, digits, stopping at the
// first non-digit (the real readings also take a point and an exponent); 0 when
// nothing is read. Integer readings saturate instead of wrapping.
int intValue(const QJsonValue& value);
qint64 integerValue(const QJsonValue& value);
double doubleValue(const QJsonValue& value);
float floatValue(const QJsonValue& value);
// A flag: true, a non-zero number, or text starting (after blanks, sign and zeros)
// with Y, y, T, t or a digit 1–9 ("YES", "true", "1").
bool boolValue(const QJsonValue& value);

int intValue(const QString& text);
qint64 integerValue(const QString& text);
double doubleValue(const QString& text);
float floatValue(const QString& text);
bool boolValue(const QString& text);

// root[path[0]][path[1]]…; Undefined as soon as a step is missing or not a dictionary.
QJsonValue valueAt(const QJsonValue& root, std::initializer_list<QString> path);

// Missing or JSON null: nothing to store or send.
bool isAbsent(const QJsonValue& value);
// describe(), but "" for an absent value, so "(null)" and "<null>" never leak out.
QString textOrEmpty(const QJsonValue& value);

// Whether toJson() can write the value: anything but Undefined, and no non-finite number.
bool isJsonSerializable(const QJsonValue& value);
// Compact or pretty JSON of any value (fragments too), without a trailing newline.
// Empty for a value that is not serialisable.
QByteArray toJson(const QJsonValue& value, bool pretty = false);
// How deep replies and stored values may nest. Anything deeper is malformed: no reply
// of ours nests past a handful of levels, and the JSON reader gives up near 1,024,
// so a value stored near that limit would not read back.
constexpr int kMaxJsonDepth = 64;
// Whether the value nests no deeper than `limit` lists and dictionaries (a scalar is 0).
bool withinDepth(const QJsonValue& value, int limit = kMaxJsonDepth);

// A server reply's body as the app reads it: a dictionary or a list, as the platform's
// JSON reader without fragments; a JSON null for anything else, a reply nested past
// kMaxJsonDepth included (callers treat it as a reply that is no dictionary).
QJsonValue parseReply(const QByteArray& body);

// Any JSON text, fragments included ("12", "\"x\"", "null"); Undefined when it is not JSON.
QJsonValue parseJson(const QByteArray& bytes);

}  // namespace kit
