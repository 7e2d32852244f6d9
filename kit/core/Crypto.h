#pragma once

#include <QByteArray>
#include <QString>

// Digests and encodings the servers' signatures and headers are built from, and the
// key stretching of stored passwords.
namespace kit::Crypto {

// MD5 of the text's UTF-8 C string, in hex. Like hashing a C string, it stops at
// the first NUL: "ab\0cd" hashes as "ab".
QString md5Hex(const QString& text);
QString md5HexUpper(const QString& text);

// Standard Base64 with padding ("id:secret" -> the HTTP Basic credentials).
QString base64(const QByteArray& bytes);

// PBKDF2 with HMAC-SHA-256: a key of `length` bytes stretched from a password and salt.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);

}  // namespace kit::Crypto
