#include "kit/core/OnDemand.h"

#include "kit/core/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <memory>

namespace kit::OnDemand {

namespace {

// Modules stay loaded for the life of the process; null where one could not be loaded.
// Any thread may ask first (artwork is drawn by whichever thread needs it first).
QHash<QString, QLibrary*>& modules()
{
    static QHash<QString, QLibrary*> all;
    return all;
}

QMutex& modulesLock()
{
    static QMutex lock;
    return lock;
}

QStringList folders()
{
    QStringList list;
    if (QCoreApplication::instance())
        list << QCoreApplication::applicationDirPath();
    const QString extra = qEnvironmentVariable("KT_MODULE_PATH");
    if (!extra.isEmpty())
        list << extra;
    return list;
}

QLibrary* load(const QString& name)
{
    {
        QMutexLocker locked(&modulesLock());
        const auto it = modules().constFind(name);
        if (it != modules().constEnd())
            return *it;
    }
    // Loaded outside the lock: a module's own start-up may wait on a thread that asks
    // for a module meanwhile.
    std::unique_ptr<QLibrary> loaded;
    QStringList errors;
    for (const QString& folder : folders()) {
        auto library = std::make_unique<QLibrary>(QDir(folder).filePath(QStringLiteral("lib") + name));
        // Symbols resolved now: a module that cannot be used fails here, not mid-call.
        library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (library->load()) {
            loaded = std::move(library);
            break;
        }
        errors << library->errorString();
    }
    QMutexLocker locked(&modulesLock());
    const auto it = modules().constFind(name);
    // A thread that asked at the same time may have been first; both loaded the one library.
    if (it != modules().constEnd())
        return *it;
    if (!loaded)
        KT_WARN(QStringLiteral("module %1 not loaded: %2").arg(name, errors.join(QStringLiteral("; "))));
    return modules()[name] = loaded.release();
}

}  // namespace

void* resolve(const QString& name, const char* symbol)
{
    QLibrary* library = load(name);
    if (!library)
        return nullptr;
    void* entry = reinterpret_cast<void*>(library->resolve(symbol));
    if (!entry)
        KT_WARN(QStringLiteral("module %1 has no entry %2").arg(name, QString::fromLatin1(symbol)));
    return entry;
}

bool isLoaded(const QString& name)
{
    QMutexLocker locked(&modulesLock());
    const auto it = modules().constFind(name);
    return it != modules().constEnd() && *it;
}

}  // namespace kit::OnDemand
