/*
 * Turns JSON values into text, numbers and flags, and into and out of JSON bytes. The typed
 * readings switch on the value's type and pass strings to the text readings, which walk them with
 * Scan and so share the same rules for blanks and signs. Lists and dictionaries go from describe()
 * to Description, which recurses through them and calls describe() back for scalars. On the JSON
 * side, toJson() checks with isJsonSerializable() before it writes, and parseReply() checks with
 * withinDepth() after it has parsed. No state is kept between calls.
 */
#include "kit/core/Value.h"

#include <QJsonDocument>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace kit {

namespace {

// The integer a number holds exactly, when it is whole and fits 64 bits.
bool wholeNumber(const QJsonValue& value, qint64* out)
{
    // toInteger() returns its default when the number is not whole or does not fit, so the default
    // doubles as the failure mark.
    constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
    const qint64 n = value.toInteger(sentinel);
    // The mark is itself a legal integer, so the double decides: 1.5 gives the mark but is not
    // -2^63 and fails, while a stored -2^63 passes.
    if (n == sentinel && value.toDouble() != double(sentinel))
        return false;
    *out = n;
    return true;
}

// A whole double that fits 64 bits prints without exponent or point, so 200.0 gives "200"; 1e20
// does not fit and gives "1e+20".
QString shortestReal(double d)
{
    qint64 n;
    if (wholeNumber(QJsonValue(d), &n))
        return QString::number(n);
    if (std::isnan(d))
        return QStringLiteral("nan");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// Only non-empty runs of ASCII letters, digits and _ . $ / stay bare. An empty text becomes a pair
// of quotes, and a letter outside ASCII forces quotes too.
QString quotedIfNeeded(const QString& text)
{
    bool plain = !text.isEmpty();
    for (QChar c : text) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'.' && c != u'$' &&
            c != u'/') {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += u'\\';
        // A line break is written as a backslash and an n, so a text never breaks the layout of
        // one entry per line.
        if (c == u'\n') {
            out += QStringLiteral("\\n");
            continue;
        }
        out += c;
    }
    return out + u'"';
}

// A description of a list or dictionary, built into `out` and bounded: it stops
// growing past kDescribeMaxLength characters and kDescribeMaxDepth levels, so a huge
// or deeply nested reply costs no more than a small one.
struct Description {
    QString out;
    // Once set it stays set: full() then answers true, so nothing more is added and the recursion
    // unwinds.
    bool cut = false;

    bool full()
    {
        if (out.size() >= kDescribeMaxLength)
            cut = true;
        return cut;
    }
    void add(const QString& text)
    {
        if (full())
            return;
        // Lets the text run one character past the limit, so text() can tell an overflow from an
        // exact fit. With 4,090 characters held, a text of 20 adds 7 and makes 4,097.
        out += QStringView(text).left(kDescribeMaxLength - out.size() + 1);
    }
    void nested(const QJsonValue& value, int depth)
    {
        if (full())
            return;
        const bool collection = value.isArray() || value.isObject();
        // The outermost collection is depth 0, so depths 0 to 15 are written out and one at depth
        // 16 becomes "...". Setting cut there ends the whole description, not just this branch:
        // later siblings and closing brackets are dropped as well.
        if (collection && depth >= kDescribeMaxDepth) {
            add(QStringLiteral("..."));
            cut = true;
            return;
        }
        // Four blanks a level: the closing bracket lines up with its own level and the items sit
        // one further in. A list of 1 and 2 reads "(", "    1,", "    2", ")" on four lines.
        const QString pad(4 * depth, u' ');
        const QString inner(4 * (depth + 1), u' ');
        if (value.isArray()) {
            const QJsonArray array = value.toArray();
            add(QStringLiteral("(\n"));
            for (qsizetype i = 0; i < array.size() && !full(); ++i) {
                add(inner);
                nested(array.at(i), depth + 1);
                add(i + 1 < array.size() ? QStringLiteral(",\n") : QStringLiteral("\n"));
            }
            add(pad + u')');
        } else if (value.isObject()) {
            const QJsonObject object = value.toObject();
            add(QStringLiteral("{\n"));
            for (auto it = object.begin(); it != object.end() && !full(); ++it) {
                // The key is shortened before quoting, so a huge key is neither scanned nor copied
                // in full.
                add(inner + quotedIfNeeded(it.key().left(kDescribeMaxLength)) + QStringLiteral(" = "));
                nested(it.value(), depth + 1);
                add(QStringLiteral(";\n"));
            }
            add(pad + u'}');
        } else if (value.isString() || value.isNull()) {
            // Inside a collection texts that are not plain words are quoted, "<null>" included.
            add(quotedIfNeeded(value.isString() ? value.toString().left(kDescribeMaxLength)
                                                : describe(value)));
        } else {
            add(describe(value));
        }
    }
    // Finishes `out` in place, so call it once, after nested(). The mark comes on top of the
    // limit, so a result can reach 4,105 characters.
    QString text()
    {
        if (cut || out.size() > kDescribeMaxLength) {
            out.truncate(kDescribeMaxLength);
            // Never leave half a surrogate pair at the cut.
            if (!out.isEmpty() && out.back().isHighSurrogate())
                out.chop(1);
            out += QStringLiteral("... (cut)");
        }
        return out;
    }
};

// A read position over a text it only refers to, so the text must outlive it. Past the end peek()
// gives a null character, which is no digit, sign or letter, so loops built on it stop without a
// bounds check of their own.
struct Scan {
    const QString& text;
    qsizetype pos = 0;

    QChar peek() const { return pos < text.size() ? text.at(pos) : QChar(); }
    bool digit() const { return peek() >= u'0' && peek() <= u'9'; }
    void skipBlanks()
    {
        while (pos < text.size() && text.at(pos).isSpace())
            ++pos;
    }
    // Returns true for a minus sign.
    bool sign()
    {
        // Takes one sign at most: in "--5" the second minus is left standing, no digit follows,
        // and the number readings give 0.
        if (peek() == u'+' || peek() == u'-')
            return text.at(pos++) == u'-';
        return false;
    }
};

// Leading integer of a text, saturating at the given bounds.
qint64 leadingInteger(const QString& text, qint64 lowest, qint64 highest)
{
    Scan s{text};
    s.skipBlanks();
    const bool negative = s.sign();
    // The largest magnitude allowed on this side of zero. Adding 1 before negating avoids
    // overflow: the lowest qint64 has no positive counterpart, yet its magnitude 2^63 fits the
    // unsigned type. `lowest` must be negative.
    const quint64 limit = negative ? quint64(-(lowest + 1)) + 1 : quint64(highest);
    quint64 n = 0;
    bool saturated = false;
    while (s.digit()) {
        const unsigned d = s.peek().unicode() - u'0';
        // Tests n * 10 + d <= limit without computing it, so nothing can wrap. For int, 214748364
        // followed by 7 passes and followed by 8 saturates. The flag has to stick: without it
        // "21474836480" would skip the 8, accept the 0 and read as 2147483640.
        if (!saturated && n <= (limit - d) / 10)
            n = n * 10 + d;
        else
            saturated = true;
        ++s.pos;
    }
    if (saturated)
        n = limit;
    // Negated as unsigned, because a magnitude of 2^63 cannot be negated as a qint64.
    return negative ? qint64(0 - n) : qint64(n);
}

qint64 clampedTruncation(double d, qint64 lowest, qint64 highest)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(d))
        return 0;
    if (d <= double(lowest))
        return lowest;
    // The highest qint64 rounds up to 2^63 as a double, so >= is needed to keep 2^63 itself away
    // from the cast. What remains is cut toward zero: -2.9 gives -2.
    if (d >= double(highest))
        return highest;
    return qint64(d);
}

qint64 integerReading(const QJsonValue& value, qint64 lowest, qint64 highest)
{
    switch (value.type()) {
        case QJsonValue::Bool:
            return value.toBool() ? 1 : 0;
        case QJsonValue::Double: {
            qint64 n;
            // Whole numbers skip the double, which cannot hold every integer above 2^53. For int,
            // 3000000000 is clamped to 2147483647.
            if (wholeNumber(value, &n))
                return std::clamp(n, lowest, highest);
            return clampedTruncation(value.toDouble(), lowest, highest);
        }
        case QJsonValue::String:
            return leadingInteger(value.toString(), lowest, highest);
        default:
            return 0;
    }
}

}  // namespace

QString describe(const QJsonValue& value)
{
    switch (value.type()) {
        case QJsonValue::Undefined:
            return QStringLiteral("(null)");
        case QJsonValue::Null:
            return QStringLiteral("<null>");
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case QJsonValue::Double: {
            qint64 n;
            // Read as an integer straight from the value: by way of a double, 9007199254740993
            // would print as 9007199254740992.
            if (wholeNumber(value, &n))
                return QString::number(n);
            return shortestReal(value.toDouble());
        }
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Array:
        case QJsonValue::Object: {
            Description description;
            description.nested(value, 0);
            return description.text();
        }
    }
    return {};
}

QString textField(const QJsonValue& value, qsizetype maxLength, bool takeNumbers)
{
    QString text;
    if (value.isString())
        text = value.toString();
    else if (takeNumbers && (value.isDouble() || value.isBool()))
        text = describe(value);
    // A text that is too long is refused whole, not shortened; one of exactly maxLength units is
    // accepted.
    if (text.isNull() || text.size() > maxLength)
        return QString();
    return text;
}

int intValue(const QString& text)
{
    return int(leadingInteger(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

qint64 integerValue(const QString& text)
{
    return leadingInteger(text, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

double doubleValue(const QString& text)
{
    Scan s{text};
    s.skipBlanks();
    // Collects just the characters that form the number, in ASCII, because from_chars accepts
    // neither leading blanks nor a plus sign.
    QByteArray number;
    if (s.sign())
        number += '-';
    int digits = 0;
    for (; s.digit(); ++s.pos, ++digits)
        number += char(s.peek().unicode());
    if (s.peek() == u'.') {
        number += '.';
        for (++s.pos; s.digit(); ++s.pos, ++digits)
            number += char(s.peek().unicode());
    }
    // Digits on either side of the point count, so ".5" and "5." are numbers, while ".", "inf" and
    // "abc" give 0.
    if (digits == 0)
        return 0.0;
    // An exponent counts only when digits follow it ("2e" reads as 2).
    if (s.peek() == u'e' || s.peek() == u'E') {
        // Looks ahead with a second position, so the exponent joins the number only once a digit
        // is seen. "2e+3" is passed on as "2e3", and "2e-" stays 2.
        Scan e{text, s.pos + 1};
        QByteArray exponent = "e";
        if (e.sign())
            exponent += '-';
        if (e.digit()) {
            for (; e.digit(); ++e.pos)
                exponent += char(e.peek().unicode());
            number += exponent;
        }
    }
    double result = 0.0;
    const char* begin = number.constData();
    const char* end = begin + number.size();
    // from_chars takes no leading '-' with an empty mantissa, but we always have digits here.
    const auto [ptr, ec] = std::from_chars(begin, end, result, std::chars_format::general);
    Q_UNUSED(ptr);
    if (ec == std::errc::result_out_of_range) {
        // Too large: infinity; too small: zero, keeping the sign.
        const bool negative = number.startsWith('-');
        const bool tiny = number.contains("e-");
        result = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        if (negative)
            result = -result;
    }
    return result;
}

float floatValue(const QString& text)
{
    return float(doubleValue(text));
}

bool boolValue(const QString& text)
{
    Scan s{text};
    s.skipBlanks();
    s.sign();
    // Skipping zeros makes "007" true and "0" false. The text "0.5" is false, as the point stops
    // the scan, though the number 0.5 is true in the QJsonValue reading.
    while (s.peek() == u'0')
        ++s.pos;
    const QChar c = s.peek();
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

int intValue(const QJsonValue& value)
{
    return int(integerReading(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

qint64 integerValue(const QJsonValue& value)
{
    return integerReading(value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

double doubleValue(const QJsonValue& value)
{
    switch (value.type()) {
        case QJsonValue::Bool:
            return value.toBool() ? 1.0 : 0.0;
        case QJsonValue::Double:
            return value.toDouble();
        case QJsonValue::String:
            return doubleValue(value.toString());
        default:
            return 0.0;
    }
}

float floatValue(const QJsonValue& value)
{
    return float(doubleValue(value));
}

bool boolValue(const QJsonValue& value)
{
    switch (value.type()) {
        case QJsonValue::Bool:
            return value.toBool();
        case QJsonValue::Double:
            return value.toDouble() != 0.0;
        case QJsonValue::String:
            return boolValue(value.toString());
        default:
            return false;
    }
}

QJsonValue valueAt(const QJsonValue& root, std::initializer_list<QString> path)
{
    QJsonValue current = root;
    for (const QString& key : path) {
        // Checked before each step, so a null or a list midway gives Undefined, while a null under
        // the last key is returned as Null. An empty path returns the root.
        if (!current.isObject())
            return QJsonValue(QJsonValue::Undefined);
        current = current.toObject().value(key);
    }
    return current;
}

bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

QString textOrEmpty(const QJsonValue& value)
{
    return isAbsent(value) ? QString() : describe(value);
}

bool isJsonSerializable(const QJsonValue& value)
{
    switch (value.type()) {
        case QJsonValue::Undefined:
            return false;
        case QJsonValue::Double:
            // One NaN or infinity anywhere inside makes the whole value unserialisable; Qt would
            // write it as null and the loss would go unnoticed.
            return std::isfinite(value.toDouble());
        case QJsonValue::Array:
            for (const QJsonValue& item : value.toArray())
                if (!isJsonSerializable(item))
                    return false;
            return true;
        case QJsonValue::Object: {
            const QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it)
                if (!isJsonSerializable(it.value()))
                    return false;
            return true;
        }
        default:
            return true;
    }
}

QByteArray toJson(const QJsonValue& value, bool pretty)
{
    if (!isJsonSerializable(value))
        return {};
    const auto format = pretty ? QJsonDocument::Indented : QJsonDocument::Compact;
    // Qt ends indented output with a newline and compact output without one, hence one character
    // off in the pretty case only.
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(format).chopped(pretty ? 1 : 0);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(format).chopped(pretty ? 1 : 0);
    // A fragment: write it as the only item of a list and take the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The number 12 is written as "[12]" and comes back as "12". `pretty` makes no difference to a
    // fragment.
    return wrapped.mid(1, wrapped.size() - 2);
}

bool withinDepth(const QJsonValue& value, int limit)
{
    if (!value.isArray() && !value.isObject())
        return true;
    // Each collection uses up one level, even an empty one: a list inside a list needs a limit of
    // 2. Stopping here also keeps the recursion no deeper than the limit.
    if (limit <= 0)
        return false;
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray())
            if (!withinDepth(item, limit - 1))
                return false;
        return true;
    }
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!withinDepth(it.value(), limit - 1))
            return false;
    return true;
}

QJsonValue parseReply(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    QJsonValue value(QJsonValue::Null);
    if (error.error != QJsonParseError::NoError)
        return value;
    if (doc.isObject())
        value = doc.object();
    else if (doc.isArray())
        value = doc.array();
    return withinDepth(value) ? value : QJsonValue(QJsonValue::Null);
}

QJsonValue parseJson(const QByteArray& bytes)
{
    // QJsonDocument reads only lists and dictionaries; a fragment is read as the one
    // item of a list. Anything that does not make exactly one item is not JSON.
    QJsonParseError error;
    // "12" is read as "[12]". Empty input becomes "[]" with no item and "1,2" a list of two, so
    // both give Undefined, which stays distinct from the Null that the text "null" gives. Unlike
    // parseReply(), this does not check the depth against kMaxJsonDepth.
    const QJsonDocument doc = QJsonDocument::fromJson('[' + bytes + ']', &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return doc.array().first();
}

}  // namespace kit
