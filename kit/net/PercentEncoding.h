#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace kit {

// Request parameters in the order the caller gives them. A value may be text, a
// number, a bool, a list or a dictionary (JSON bodies keep those types); an unset
// value (undefined or null) is sent as "" and never cuts the list short.
using Params = QList<QPair<QString, QJsonValue>>;

// Strict percent-encoding of the UTF-8 bytes: only RFC 3986 unreserved characters
// (A-Z a-z 0-9 - . _ ~) stay as they are; everything else, '+', '&', '=', '#' and
// space included, becomes %XX with upper-case hex.
QByteArray percentEncode(const QString& text);

// Encodes a value that goes into a URL path as one segment: a '/' in it is encoded
// too, so the value can never add segments or a query to the address.
QByteArray percentEncodePathComponent(const QString& text);

// The text a parameter value is sent as in a query or a form body: text as is,
// integral numbers without ".0", bools "1"/"0", unset values "".
QString paramText(const QJsonValue& value);

// "k1=v1&k2=v2" with keys and values strictly encoded, in the given order.
QByteArray encodeParams(const Params& params);

}  // namespace kit
