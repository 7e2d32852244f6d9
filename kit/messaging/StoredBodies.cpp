/*
 * Turns message bodies into the compact JSON array kept in a row, and back. Encoding leaves out
 * empty texts, zero numbers and the Succeeded status, which decoding puts back as defaults.
 * Decoding first tries DirectReader, which walks the bytes itself; when that gives nothing, the
 * whole array is read again through QJsonDocument. Both ways fill a Fields and end in bodyOf(), so
 * defaults and range checks are the same whichever way a row took.
 */
#include "kit/messaging/StoredBodies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace kit {

namespace {

// The value of a key is its place in kKeys and in Fields::at, and its bit in readObject()'s seen.
// A new key therefore goes into kKeys at the same place, before KeyCount, and the 32 bits of seen
// bound how many there can be.
enum Key {
    Type,
    Text,
    LocalPath,
    RemotePath,
    DisplayName,
    ThumbnailLocalPath,
    ThumbnailRemotePath,
    Width,
    Height,
    ThumbnailWidth,
    ThumbnailHeight,
    Duration,
    Length,
    ThumbnailLength,
    Latitude,
    Longitude,
    AttachmentStatus,
    ThumbnailStatus,
    KeyCount
};

// The names the keys have in the file, in the order of Key.
constexpr std::array<const char*, KeyCount> kKeys = {"t",   "text", "lp",  "rp",  "dn", "tlp",
                                                     "trp", "w",    "h",   "tw",  "th", "d",
                                                     "len", "tlen", "lat", "lon", "as", "ts"};

int keyIndex(QByteArrayView key)
{
    for (int i = 0; i < KeyCount; ++i) {
        if (key == kKeys[i])
            return i;
    }
    return -1;
}

// One field as the JSON reader would give it: a text, a number, or neither (missing, or a
// value of another kind, which every field reads as missing).
struct Field {
    enum Kind { None, Number, String } kind = None;
    double number = 0;
    QString string;
};

// The values of one object by Key. A key that never came stays None, so it reads as an empty text,
// 0 or the fallback.
struct Fields {
    std::array<Field, KeyCount> at;

    QString text(Key k) const { return at[k].kind == Field::String ? at[k].string : QString(); }
    double number(Key k) const { return at[k].kind == Field::Number ? at[k].number : 0; }
    // A byte count: 0 when it does not fit one (a damaged row).
    qint64 length(Key k) const
    {
        // The bound lies just under the largest qint64 (about 9.22e18), so the cast is never out
        // of range: 1234.7 gives 1234, 9.3e18 gives 0.
        const double v = number(k);
        return std::isfinite(v) && std::abs(v) < 9.2e18 ? qint64(v) : 0;
    }
    // A whole number that fits an int, as the JSON reader's toInt(fallback) takes it.
    int integer(Key k, int fallback) const
    {
        // A fraction or a number beyond int gives the fallback, not a rounded value: 3.0 gives 3,
        // while 3.5 and 3e10 give the fallback. The range is checked before the cast, which is
        // undefined for a double that does not fit.
        const double v = at[k].number;
        if (at[k].kind != Field::Number || !std::isfinite(v) || v != std::trunc(v) || v < INT_MIN ||
            v > INT_MAX)
            return fallback;
        return int(v);
    }
};

MessageBodyPtr bodyOf(const Fields& f)
{
    // The type comes first, since the body is made for it; when it is missing or not a whole
    // number, it is taken as 1.
    const auto body = MessageBody::empty(MessageBodyType(f.integer(Type, 1)));
    body->setText(f.text(Text));
    body->setLocalPath(f.text(LocalPath));
    body->setRemotePath(f.text(RemotePath));
    body->setDisplayName(f.text(DisplayName));
    body->setThumbnailLocalPath(f.text(ThumbnailLocalPath));
    body->setThumbnailRemotePath(f.text(ThumbnailRemotePath));
    body->setSize({f.number(Width), f.number(Height)});
    body->setThumbnailSize({f.number(ThumbnailWidth), f.number(ThumbnailHeight)});
    body->setDuration(f.integer(Duration, 0));
    body->setFileLength(f.length(Length));
    body->setThumbnailFileLength(f.length(ThumbnailLength));
    body->setCoordinates(f.number(Latitude), f.number(Longitude));
    // encodeBody() leaves Succeeded out, so a missing status has to come back as Succeeded here.
    body->setAttachmentDownloadStatus(
        DownloadStatus(f.integer(AttachmentStatus, int(DownloadStatus::Succeeded))));
    body->setThumbnailDownloadStatus(
        DownloadStatus(f.integer(ThumbnailStatus, int(DownloadStatus::Succeeded))));
    return body;
}

// The direct reader: an array of flat objects whose values are texts and numbers. It
// answers nothing for anything else, and the caller goes the slow way.
class DirectReader {
public:
    explicit DirectReader(QByteArrayView json) : m_p(json.data()), m_end(json.data() + json.size()) {}

    std::optional<QList<MessageBodyPtr>> read()
    {
        QList<MessageBodyPtr> bodies;
        if (!take('['))
            return std::nullopt;
        // An empty array is a good answer with no bodies, distinct from nullopt, so it does not go
        // to the JSON reader.
        if (!take(']')) {
            do {
                Fields fields;
                if (!readObject(fields))
                    return std::nullopt;
                bodies << bodyOf(fields);
            } while (take(','));
            if (!take(']'))
                return std::nullopt;
        }
        skipSpace();
        if (m_p != m_end)
            return std::nullopt;
        return bodies;
    }

private:
    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }
    bool take(char c)
    {
        skipSpace();
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }
    bool peek(char c)
    {
        skipSpace();
        return m_p != m_end && *m_p == c;
    }

    bool readObject(Fields& fields)
    {
        if (!take('{'))
            return false;
        if (take('}'))
            return true;
        quint32 seen = 0;
        do {
            QString keyText;
            QByteArrayView key;
            if (!readString(keyText, &key) || !take(':'))
                return false;
            const int index = keyIndex(key);
            if (index >= 0) {
                // A repeated key: which one the JSON reader keeps is its business.
                if (seen & (1u << index))
                    return false;
                seen |= 1u << index;
            }
            Field value;
            if (peek('"')) {
                value.kind = Field::String;
                if (!readString(value.string, nullptr))
                    return false;
            } else {
                // What does not begin with a quote must be a number: true, null, an object or an
                // array fails in readNumber(), and with it the whole direct read.
                value.kind = Field::Number;
                if (!readNumber(value.number))
                    return false;
            }
            // The value of an unknown key was still read in full, since the reader has to get past
            // it.
            if (index >= 0)
                fields.at[index] = std::move(value);
        } while (take(','));
        return take('}');
    }

    // A string; `plainKey`, when asked for, is set to its bytes when it has no escape.
    bool readString(QString& out, QByteArrayView* plainKey)
    {
        // The first loop looks for the end of the string and notes whether its bytes are ASCII.
        // With no backslash on the way, the bytes are used in place; otherwise the second loop
        // picks up at the backslash.
        if (!take('"'))
            return false;
        const char* start = m_p;
        bool plain = true;
        bool ascii = true;
        while (m_p != m_end && *m_p != '"' && *m_p != '\\') {
            const auto c = uchar(*m_p);
            if (c < 0x20)
                return false;
            ascii = ascii && c < 0x80;
            ++m_p;
        }
        if (m_p != m_end && *m_p == '\\')
            plain = false;
        if (plain) {
            if (m_p == m_end)
                return false;
            const QByteArrayView bytes(start, m_p - start);
            ++m_p;
            if (plainKey) {
                *plainKey = bytes;
                return ascii;  // every stored key is plain ASCII
            }
            if (ascii) {
                out = QString::fromLatin1(bytes);
                return true;
            }
            return decodeUtf8(bytes, out);
        }
        // Escapes: collect the UTF-8 bytes, then decode once.
        if (plainKey)
            return false;
        // Starts with what the first loop went over: for "ab\n" the array holds ab and m_p is at
        // the backslash.
        QByteArray bytes(start, m_p - start);
        while (m_p != m_end && *m_p != '"') {
            const auto c = uchar(*m_p);
            if (c < 0x20)
                return false;
            if (c != '\\') {
                bytes += char(c);
                ++m_p;
                continue;
            }
            if (++m_p == m_end)
                return false;
            switch (*m_p++) {
                case '"':
                    bytes += '"';
                    break;
                case '\\':
                    bytes += '\\';
                    break;
                case '/':
                    bytes += '/';
                    break;
                case 'b':
                    bytes += '\b';
                    break;
                case 'f':
                    bytes += '\f';
                    break;
                case 'n':
                    bytes += '\n';
                    break;
                case 'r':
                    bytes += '\r';
                    break;
                case 't':
                    bytes += '\t';
                    break;
                case 'u': {
                    if (m_end - m_p < 4)
                        return false;
                    uint unit = 0;
                    // from_chars stops at the first character that is not a hex digit, so 12G4
                    // ends after two digits and the check on end refuses it.
                    const auto [end, ec] = std::from_chars(m_p, m_p + 4, unit, 16);
                    if (ec != std::errc() || end != m_p + 4)
                        return false;
                    m_p += 4;
                    // Surrogates (pairs or not) are left to the JSON reader.
                    if (unit >= 0xD800 && unit <= 0xDFFF)
                        return false;
                    // The escape 00e9 gives the two bytes C3 A9, the same as if the letter stood
                    // in the file unescaped.
                    bytes += QString(QChar(char16_t(unit))).toUtf8();
                    break;
                }
                default:
                    return false;
            }
        }
        if (m_p == m_end)
            return false;
        ++m_p;
        return decodeUtf8(bytes, out);
    }

    static bool decodeUtf8(QByteArrayView bytes, QString& out)
    {
        // Stateless: a sequence cut off at the end of the bytes counts as an error instead of
        // being kept for a next call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        out = decoder.decode(bytes);
        return !decoder.hasError();
    }

    // A number in JSON's own form (no leading '+', no leading zeros, digits on both sides
    // of a point).
    bool readNumber(double& out)
    {
        skipSpace();
        const char* start = m_p;
        const char* p = m_p;
        if (p != m_end && *p == '-')
            ++p;
        if (p == m_end || !isDigit(*p))
            return false;
        // A 0 stands alone before the point: of 01 only the 0 is taken, and readObject() then
        // fails on the 1.
        if (*p == '0')
            ++p;
        else
            while (p != m_end && isDigit(*p))
                ++p;
        if (p != m_end && *p == '.') {
            ++p;
            if (p == m_end || !isDigit(*p))
                return false;
            while (p != m_end && isDigit(*p))
                ++p;
        }
        if (p != m_end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p != m_end && (*p == '+' || *p == '-'))
                ++p;
            if (p == m_end || !isDigit(*p))
                return false;
            while (p != m_end && isDigit(*p))
                ++p;
        }
        // The search gives p when none of the three characters is there: 12 is whole, 12.0 and 1e2
        // are not.
        const bool whole =
            std::find_if(start, p, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == p;
        const auto [end, ec] = std::from_chars(start, p, out);
        // Out of range (1e400) and the like: the JSON reader decides what they are.
        if (ec != std::errc() || end != p || !std::isfinite(out))
            return false;
        // The JSON reader takes a whole number as an integer, and so "-0" as 0.
        if (whole && out == 0)
            out = 0;
        m_p = p;
        return true;
    }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    const char* m_p;
    const char* m_end;
};

// Booleans, null, arrays and objects stay None, so such a value reads as if its key were missing.
Field fieldOf(const QJsonValue& v)
{
    Field f;
    if (v.isString()) {
        f.kind = Field::String;
        f.string = v.toString();
    } else if (v.isDouble()) {
        f.kind = Field::Number;
        f.number = v.toDouble();
    }
    return f;
}

// The type is written whatever its value, the rest only when it differs from what bodyOf() takes
// for a missing key. A body of type 1 whose only other value is a width of 640 gives just t and w.
QJsonObject encodeBody(const MessageBody& b)
{
    QJsonObject o{{"t", int(b.messageBodyType())}};
    const auto text = [&o](Key key, const QString& value) {
        if (!value.isEmpty())
            o.insert(QLatin1String(kKeys[key]), value);
    };
    const auto number = [&o](Key key, double value) {
        if (value != 0)
            o.insert(QLatin1String(kKeys[key]), value);
    };
    text(Text, b.text());
    text(LocalPath, b.localPath());
    text(RemotePath, b.remotePath());
    text(DisplayName, b.displayName());
    text(ThumbnailLocalPath, b.thumbnailLocalPath());
    text(ThumbnailRemotePath, b.thumbnailRemotePath());
    number(Width, b.size().width());
    number(Height, b.size().height());
    number(ThumbnailWidth, b.thumbnailSize().width());
    number(ThumbnailHeight, b.thumbnailSize().height());
    number(Duration, b.duration());
    number(Length, double(b.fileLength()));
    number(ThumbnailLength, double(b.thumbnailFileLength()));
    number(Latitude, b.latitude());
    number(Longitude, b.longitude());
    // Not through number(): what is left out is Succeeded, whatever its value, not zero.
    if (b.attachmentDownloadStatus() != DownloadStatus::Succeeded)
        o.insert(QLatin1String(kKeys[AttachmentStatus]), int(b.attachmentDownloadStatus()));
    if (b.thumbnailDownloadStatus() != DownloadStatus::Succeeded)
        o.insert(QLatin1String(kKeys[ThumbnailStatus]), int(b.thumbnailDownloadStatus()));
    return o;
}

}  // namespace

QByteArray encodeStoredBodies(const QList<MessageBodyPtr>& bodies)
{
    QJsonArray list;
    for (const MessageBodyPtr& b : bodies)
        list.append(encodeBody(*b));
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QList<MessageBodyPtr> decodeStoredBodies(QByteArrayView json)
{
    // read() gives nothing as soon as one body is refused, so bodies from the two readers are
    // never mixed in one list.
    if (auto bodies = DirectReader(json).read())
        return *std::move(bodies);
    return decodeStoredBodiesSlowly(json);
}

QList<MessageBodyPtr> decodeStoredBodiesSlowly(QByteArrayView json)
{
    QList<MessageBodyPtr> bodies;
    // No copy: the array points at the caller's bytes, which only have to last for the parse.
    const QByteArray bytes = QByteArray::fromRawData(json.data(), json.size());
    // Bytes that are not JSON give an empty document, and array() is empty when the top is no
    // array, so both end with no bodies.
    for (const QJsonValue element : QJsonDocument::fromJson(bytes).array()) {
        Fields fields;
        // An element that is not an object gives an empty one, and so a body of type 1 with the
        // defaults: there are as many bodies as array elements.
        const QJsonObject o = element.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            // A character outside Latin-1 turns into a question mark, which no name in kKeys has.
            const int index = keyIndex(it.key().toLatin1());
            if (index >= 0)
                fields.at[index] = fieldOf(it.value());
        }
        bodies << bodyOf(fields);
    }
    return bodies;
}

}  // namespace kit
