#include "kit/core/UserDefaults.h"

#include "kit/core/Files.h"
#include "kit/core/FirstFrame.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"

#include <QFile>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <utility>

namespace kit {

namespace {
// File layout: {"values": {key: value}, "data": {key: base64}}; bytes are kept apart
// so that no stored dictionary can be mistaken for them.
constexpr auto kValues = "values";
constexpr auto kData = "data";

// The session is read from the chat screen's formatting queue too; one lock keeps a read
// there from meeting a write on the GUI thread.
QRecursiveMutex& lock()
{
    static QRecursiveMutex mutex;
    return mutex;
}

// Replies stop at kMaxJsonDepth; a cache may wrap one in a level or two of its own.
// Far below the depth at which the file would no longer read back.
constexpr int kMaxStoredDepth = 2 * kMaxJsonDepth;
}  // namespace

UserDefaults& UserDefaults::standard()
{
    static UserDefaults defaults;
    return defaults;
}

QString UserDefaults::path() const
{
    QMutexLocker locker(&lock());
    return m_path.isEmpty() ? Files::home() + QStringLiteral("/Library/Preferences/defaults.json") : m_path;
}

void UserDefaults::setPath(const QString& path)
{
    QMutexLocker locker(&lock());
    if (m_writeAfterFrame && m_unsaved && m_batches == 0)
        write();
    m_writeAfterFrame = false;
    m_path = path;
    m_loaded = false;
    m_unsaved = false;
}

void UserDefaults::reset()
{
    setPath(QString());
}

void UserDefaults::load() const
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_unreadable = false;
    m_values.clear();
    m_data.clear();

    const QString file = path();
    if (!QFile::exists(file))
        return;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        m_unreadable = true;
        KT_WARN(QStringLiteral("user defaults unreadable, left untouched: ") + in.errorString());
        return;
    }
    const QJsonValue root = parseJson(in.readAll());
    in.close();
    if (!root.isObject()) {
        // Keep the damaged file for inspection instead of overwriting it on the next change.
        const QString aside = file + QStringLiteral(".corrupt");
        QFile::remove(aside);
        QFile::rename(file, aside);
        KT_WARN(QStringLiteral("user defaults damaged, moved aside to ") + aside);
        return;
    }
    const QJsonObject values = root[QLatin1String(kValues)].toObject();
    for (auto it = values.begin(); it != values.end(); ++it)
        m_values.insert(it.key(), it.value());
    const QJsonObject data = root[QLatin1String(kData)].toObject();
    for (auto it = data.begin(); it != data.end(); ++it)
        m_data.insert(it.key(), QByteArray::fromBase64(it.value().toString().toLatin1()));
}

bool UserDefaults::save()
{
    load();
    if (m_unreadable)
        return false;
    m_unsaved = true;
    if (m_batches > 0 || waitForFirstFrame())
        return true;
    return write();
}

bool UserDefaults::waitForFirstFrame()
{
    if (!FirstFrame::holdsThisThread())
        return false;
    if (!m_writeAfterFrame) {
        m_writeAfterFrame = true;
        FirstFrame::after(nullptr, [this] {
            QMutexLocker locker(&lock());
            if (!std::exchange(m_writeAfterFrame, false))
                return;
            if (m_unsaved && m_batches == 0)
                write();
        });
    }
    return true;
}

bool UserDefaults::write()
{
    QJsonObject values;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        values.insert(it.key(), it.value());
    QJsonObject data;
    for (auto it = m_data.cbegin(); it != m_data.cend(); ++it)
        data.insert(it.key(), QString::fromLatin1(it.value().toBase64()));
    const QJsonObject root{{QLatin1String(kValues), values}, {QLatin1String(kData), data}};
    if (Files::writeAtomic(path(), toJson(root))) {
        m_unsaved = false;
        return true;
    }
    KT_WARN(QStringLiteral("user defaults not written: ") + path());
    return false;
}

QJsonValue UserDefaults::object(const QString& key) const
{
    QMutexLocker locker(&lock());
    load();
    return m_values.value(key, QJsonValue(QJsonValue::Undefined));
}

QString UserDefaults::string(const QString& key) const
{
    const QJsonValue value = object(key);
    if (value.isString() || value.isDouble() || value.isBool())
        return describe(value);
    return QString();
}

QByteArray UserDefaults::data(const QString& key) const
{
    QMutexLocker locker(&lock());
    load();
    return m_data.value(key);
}

void UserDefaults::set(const QJsonValue& value, const QString& key)
{
    QMutexLocker locker(&lock());
    if (value.isUndefined()) {
        remove(key);
        return;
    }
    // A value that would not read back would cost the whole file, every other key with
    // it: a NaN or infinity has no JSON form, and the reader refuses deep nesting.
    if (!isJsonSerializable(value) || !withinDepth(value, kMaxStoredDepth)) {
        KT_WARN(QStringLiteral("user defaults: value for ") + key + QStringLiteral(" not storable, refused"));
        return;
    }
    load();
    m_data.remove(key);
    m_values.insert(key, value);
    save();
}

void UserDefaults::setData(const QByteArray& bytes, const QString& key)
{
    QMutexLocker locker(&lock());
    load();
    m_values.remove(key);
    m_data.insert(key, bytes);
    save();
}

void UserDefaults::remove(const QString& key)
{
    QMutexLocker locker(&lock());
    load();
    const bool had = m_values.remove(key) + m_data.remove(key) > 0;
    if (had)
        save();
}

bool UserDefaults::synchronize()
{
    QMutexLocker locker(&lock());
    load();
    if (m_unreadable)
        return false;
    return !m_unsaved || m_batches > 0 || save();
}

UserDefaults::Batch::Batch(UserDefaults& defaults) : m_defaults(defaults)
{
    QMutexLocker locker(&lock());
    ++m_defaults.m_batches;
}

UserDefaults::Batch::~Batch()
{
    QMutexLocker locker(&lock());
    if (--m_defaults.m_batches == 0 && m_defaults.m_unsaved)
        m_defaults.save();
}

}  // namespace kit
