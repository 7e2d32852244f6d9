/*
 * Hands a file's bytes to the file server and keeps just its name and address, which convert to
 * and from the dictionary held in object fields. A file rebuilt from a field thus reaches the same
 * bytes through its address.
 */
#include "kit/objectstore/StoreFile.h"

#include "kit/objectstore/StoreFileServer.h"

#include <QJsonObject>

namespace kit {

StoreFile StoreFile::fileWithName(const QString& name, const QByteArray& data)
{
    StoreFile file;
    file.m_name = name;
    file.m_url = StoreFileServer::shared().add(name, data);
    return file;
}

std::optional<StoreFile> StoreFile::fromValue(const QJsonValue& value)
{
    // A value that is not an object becomes an empty one here and fails the type check below.
    const QJsonObject object = value.toObject();
    if (object.value(QStringLiteral("__type")).toString() != QLatin1String("File"))
        return std::nullopt;
    StoreFile file;
    file.m_name = object.value(QStringLiteral("name")).toString();
    file.m_url = QUrl(object.value(QStringLiteral("url")).toString());
    return file;
}

QByteArray StoreFile::getData() const
{
    return StoreFileServer::shared().data(m_url);
}

QJsonValue StoreFile::value() const
{
    return QJsonObject{{QStringLiteral("__type"), QStringLiteral("File")},
                       {QStringLiteral("name"), m_name},
                       {QStringLiteral("url"), m_url.toString(QUrl::FullyEncoded)}};
}

}  // namespace kit
