#include "kit/core/Crypto.h"

#include <QCryptographicHash>

namespace kit::Crypto {

QString md5Hex(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString md5HexUpper(const QString& text)
{
    return md5Hex(text).toUpper();
}

QString base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

}  // namespace kit::Crypto
