#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <optional>

// A file field of a stored object: a name and its bytes, reachable at an http address
// that the image cache loads. The in-process store serves its files itself on loopback.
// In an object's fields a file is the dictionary {"__type": "File", "name", "url"}.
namespace kit {

class StoreFile {
public:
    static StoreFile fileWithName(const QString& name, const QByteArray& data);
    // The file a field holds, or nothing when the value is not a file.
    static std::optional<StoreFile> fromValue(const QJsonValue& value);

    QString name() const { return m_name; }
    QUrl url() const { return m_url; }
    // The bytes, as the store keeps them (empty once the store was reset).
    QByteArray getData() const;
    // The value to set on an object's field.
    QJsonValue value() const;

private:
    QString m_name;
    QUrl m_url;
};

}  // namespace kit
