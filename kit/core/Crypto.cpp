/*
 * Small stateless helpers over Qt's hash classes: text digests, Base64 and a password-based key.
 * The text helpers work on UTF-8 bytes and return Latin-1 text, while the key comes back as raw
 * bytes.
 */
#include "kit/core/Crypto.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QtEndian>

namespace kit::Crypto {

QString md5Hex(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // In UTF-8 a zero byte stands only for the NUL character itself, so cutting there never splits
    // another character.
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

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    if (iterations < 1 || length < 1)
        return {};
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray key;
    // Each round yields 32 bytes and blocks count from 1. A length of 40 takes two rounds, 64
    // bytes, and the end is then cut off.
    for (quint32 block = 1; key.size() < length; ++block) {
        char index[4];
        // The block number follows the salt as four big-endian bytes; another byte order would
        // give a different key.
        qToBigEndian(block, index);
        mac.reset();
        mac.addData(salt);
        mac.addData(index, sizeof index);
        QByteArray u = mac.result();
        QByteArray t = u;
        // The digest over salt and index is the first iteration, so this loop adds iterations - 1
        // more. Each hashes the one before, and all are XORed into t.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        key += t;
    }
    key.truncate(length);
    return key;
}

}  // namespace kit::Crypto
