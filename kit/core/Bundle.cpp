#include "kit/core/Bundle.h"

#include "kit/core/Files.h"

#include <QFile>

namespace kit::Bundle {

QString pathForResource(const QString& name, const QString& type)
{
    const QString fileName = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    const QString folder = Files::tmp() + QStringLiteral("/bundle");
    const QString path = Files::containedPath(folder, fileName);
    if (path.isEmpty())
        return {};
    QFile resource(QStringLiteral(":/bundle/") + fileName);
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = resource.readAll();
    // Written again when missing or different (a newer build, a folder emptied by tests).
    if (Files::read(path) != bytes && !Files::writeAtomic(path, bytes))
        return {};
    return path;
}

}  // namespace kit::Bundle
