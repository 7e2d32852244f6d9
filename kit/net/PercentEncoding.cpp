#include "kit/net/PercentEncoding.h"

#include "kit/core/Value.h"

namespace kit {

namespace {

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

QByteArray percentEncode(const QString& text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (char c : utf8) {
        if (isUnreserved(c)) {
            out.append(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out.append('%');
            out.append(hex[byte >> 4]);
            out.append(hex[byte & 0x0F]);
        }
    }
    return out;
}

QByteArray percentEncodePathComponent(const QString& text)
{
    // The unreserved set holds no '/', '?' or '#', so the strict form is already a
    // single safe segment; kept as its own name so call sites say what they build.
    return percentEncode(text);
}

QString paramText(const QJsonValue& value)
{
    return textOrEmpty(value);
}

QByteArray encodeParams(const Params& params)
{
    QByteArray out;
    for (const auto& [key, value] : params) {
        if (!out.isEmpty())
            out.append('&');
        out.append(percentEncode(key));
        out.append('=');
        out.append(percentEncode(paramText(value)));
    }
    return out;
}

}  // namespace kit
