/*
 * Keeps secrets as string members of one JSON object on disk. Each call reads the object afresh
 * and a change writes all of it back, so the path is the only state held, and instances on the
 * same path see each other's changes.
 */
#include "kit/core/CredentialStoreFile.h"

#include "kit/core/Files.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kit {

namespace {

QJsonObject readAll(const QString& path)
{
    // A missing or damaged file holds nothing; the next write replaces it whole.
    return QJsonDocument::fromJson(Files::read(path)).object();
}

bool writeAll(const QString& path, const QJsonObject& all)
{
    return Files::writeAtomic(path, QJsonDocument(all).toJson(QJsonDocument::Compact));
}

}  // namespace

CredentialStoreFile::CredentialStoreFile(const QString& path) : m_path(path) {}

QString CredentialStoreFile::path() const
{
    return m_path.isEmpty() ? Files::home() + QStringLiteral("/credentials.json") : m_path;
}

void CredentialStoreFile::loadValues(const QStringList& keys, LoadDone done)
{
    const QJsonObject all = readAll(path());
    Values found;
    for (const QString& key : keys) {
        const QJsonValue value = all.value(key);
        // A member that is not a string counts as missing; toString would turn it into an empty
        // value.
        if (value.isString())
            found.insert(key, value.toString());
    }
    done(found);
}

void CredentialStoreFile::storeValue(const QString& key, const QString& value, Done done)
{
    QJsonObject all = readAll(path());
    all.insert(key, value);
    done(writeAll(path(), all));
}

void CredentialStoreFile::removeValue(const QString& key, Done done)
{
    QJsonObject all = readAll(path());
    // With nothing to remove there is no write, so a missing file is not created here.
    if (!all.contains(key))
        return done(true);
    all.remove(key);
    done(writeAll(path(), all));
}

}  // namespace kit
