#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace kt::test {

// One part of a multipart/form-data body.
struct MultipartPart {
    QString name;
    QString fileName;  // empty for plain fields
    bool hasFileName = false;
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// Parses a multipart/form-data body given its Content-Type header value.
// Returns false (and no parts) when the boundary is missing or the body is cut.
bool parseMultipart(const QByteArray& contentType, const QByteArray& body, QList<MultipartPart>* parts);

}  // namespace kt::test
