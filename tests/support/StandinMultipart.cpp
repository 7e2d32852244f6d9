/*
 * Splits a multipart body into parts by byte position, using the boundary named in the
 * Content-Type. The caller's list is filled only once the closing delimiter is reached, so a
 * malformed or cut-off body gives false and an empty list.
 */
#include "support/StandinMultipart.h"

#include <QRegularExpression>

namespace kt::test {

namespace {

QByteArray boundaryOf(const QByteArray& contentType)
{
    // Group 1 takes a quoted boundary, group 2 a bare one up to a semicolon or space:
    // boundary=xyz; a=b gives xyz.
    static const QRegularExpression re(QStringLiteral(R"re(boundary=(?:"([^"]+)"|([^;\s]+)))re"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromLatin1(contentType));
    if (!m.hasMatch())
        return {};
    return (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toLatin1();
}

// Reads name="..." style parameters of a Content-Disposition value.
QString dispositionParam(const QByteArray& value, const QString& key, bool* found)
{
    // The key must follow the start or a semicolon, so that name does not match inside filename.
    const QRegularExpression re(QStringLiteral(R"re((?:^|;)\s*%1="([^"]*)")re").arg(key),
                                QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromUtf8(value));
    *found = m.hasMatch();
    return m.captured(1);
}

}  // namespace

bool parseMultipart(const QByteArray& contentType, const QByteArray& body, QList<MultipartPart>* parts)
{
    parts->clear();
    const QByteArray boundary = boundaryOf(contentType);
    if (boundary.isEmpty())
        return false;
    const QByteArray delimiter = "--" + boundary;
    // The line break before a delimiter belongs to the delimiter, so it stays out of the part's
    // body.
    const QByteArray nextDelimiter = "\r\n" + delimiter;

    // Anything before the first delimiter is skipped.
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return false;
    pos += delimiter.size();
    QList<MultipartPart> out;
    while (true) {
        // Here pos is just past a delimiter: two dashes close the body, and what follows them is
        // ignored.
        if (body.mid(pos, 2) == "--") {
            *parts = out;
            return true;
        }
        if (body.mid(pos, 2) != "\r\n")
            return false;
        pos += 2;
        const qsizetype end = body.indexOf(nextDelimiter, pos);
        if (end < 0)
            return false;
        const QByteArray raw = body.mid(pos, end - pos);
        const qsizetype split = raw.indexOf("\r\n\r\n");
        if (split < 0)
            return false;

        MultipartPart part;
        // Splitting at the line feed leaves a carriage return on the line, which trimmed()
        // removes.
        for (const QByteArray& line : raw.left(split).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            part.headers.append({name, value});
            if (name.compare("Content-Disposition", Qt::CaseInsensitive) == 0) {
                bool found = false;
                part.name = dispositionParam(value, QStringLiteral("name"), &found);
                // An empty filename="" still sets hasFileName, unlike a missing one.
                part.fileName = dispositionParam(value, QStringLiteral("filename"), &part.hasFileName);
            } else if (name.compare("Content-Type", Qt::CaseInsensitive) == 0) {
                part.contentType = value;
            }
        }
        // For "A: 1", a blank line and "hi", split is 4 and the body starts at 8.
        part.body = raw.mid(split + 4);
        out.append(part);
        pos = end + nextDelimiter.size();
    }
}

}  // namespace kt::test
