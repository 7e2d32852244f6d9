/*
 * Finds the app's data root, creates folders below it, and reads, writes, lists and removes files.
 * The named folders go through subfolder, which builds on home(), so an override set with setHome
 * moves them all at once. home() and subfolder call makePath on each request, so a folder deleted
 * during the run comes back when next asked for. setAppFolderName matters only while defaultHome
 * has to choose a name itself, so it belongs before the first use of home().
 */
#include "kit/core/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace kit::Files {

namespace {

constexpr auto kOwnerOnlyDir = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr auto kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString& homeOverride()
{
    static QString path;
    return path;
}

QString& appFolderName()
{
    static QString name;
    return name;
}

QString defaultHome()
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // Without an application name Qt answers the shared data folder (or the home
    // folder itself); the app must never scatter its files there.
    const QString shared = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (path.isEmpty() || path == shared || path == QDir::homePath()) {
        const QString name = appFolderName().isEmpty() ? QStringLiteral("kit-app") : appFolderName();
        path = (shared.isEmpty() ? QDir::homePath() : shared) + u'/' + name;
    }
    return path;
}

QString subfolder(const QString& relative)
{
    const QString path = home() + '/' + relative;
    makePath(path);
    return path;
}

}  // namespace

QString home()
{
    const QString path = homeOverride().isEmpty() ? defaultHome() : homeOverride();
    makePath(path);
    return path;
}

void setAppFolderName(const QString& name)
{
    appFolderName() = name;
}

void setHome(const QString& path)
{
    homeOverride() = path;
}

QString documents()
{
    return subfolder(QStringLiteral("Documents"));
}

QString tmp()
{
    return subfolder(QStringLiteral("tmp"));
}

QString avatars()
{
    return subfolder(QStringLiteral("tmp/avatars"));
}

QString chatBuffer()
{
    return subfolder(QStringLiteral("Library/appdata/chatbuffer"));
}

bool exists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool makePath(const QString& path)
{
    // An empty path would otherwise resolve to the current directory and count as existing.
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QFileInfo info(clean);
    if (info.isDir())
        return true;
    // Something other than a folder holds the name; it is left alone.
    if (info.exists())
        return false;
    // Create from the top down so each new level gets 0700 as it appears.
    const QString parent = info.absolutePath();
    // The recursion ends at the first level that exists, whose permissions stay as they are; the
    // root is its own parent, hence the comparison.
    if (parent != clean && !makePath(parent))
        return false;
    // mkdir also fails when another process has just created the folder, which still counts as
    // success.
    if (!QDir().mkdir(clean) && !QFileInfo(clean).isDir())
        return false;
    QFile::setPermissions(clean, kOwnerOnlyDir);
    return true;
}

bool remove(const QString& path)
{
    if (path.isEmpty())
        return false;
    // isDir() follows links, so a link to a folder is told apart here: only the link goes, not the
    // contents of its target.
    QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    // exists() is false for a link whose target is gone, yet the link itself is still there to
    // remove.
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(path);
}

QStringList list(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

bool writeAtomic(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty() || !makePath(QFileInfo(path).absolutePath()))
        return false;
    // Bytes go to a temporary file that replaces path only in commit(); a return before that
    // leaves the old file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The temporary file becomes the real one: make it owner-only before any byte lands.
    if (!file.setPermissions(kOwnerOnlyFile) || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QByteArray read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString containedPath(const QString& dir, const QString& fileName)
{
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..") ||
        fileName.contains('/') || fileName.contains('\\') || fileName.contains(QChar(0)))
        return {};
    QFileInfo dirInfo(dir);
    // Links in dir itself are resolved first, because the comparison below sets a fully resolved
    // path against base.
    const QString base =
        dirInfo.exists() ? dirInfo.canonicalFilePath() : QDir::cleanPath(dirInfo.absoluteFilePath());
    if (base.isEmpty())
        return {};
    const QString candidate = base + '/' + fileName;
    // An existing entry may be a link: follow it and require that it still ends up here.
    QFileInfo info(candidate);
    if (info.exists() || info.isSymLink()) {
        // Empty for a link whose target is missing, which is refused. The parent must equal base
        // exactly, so a link into a subfolder of dir is refused too.
        const QString real = info.canonicalFilePath();
        if (real.isEmpty() || QFileInfo(real).absolutePath() != base)
            return {};
    }
    return candidate;
}

}  // namespace kit::Files
