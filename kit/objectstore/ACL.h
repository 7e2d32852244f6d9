/*
 * Holds two public flags and two sets of user ids, with reading and writing kept apart: a user
 * given write access still cannot read unless read access is granted too.
 */
#pragma once

#include <QSet>
#include <QString>

// Who may read and write a stored object.
namespace kit {

class ACL {
public:
    bool publicReadAccess() const { return m_publicRead; }
    void setPublicReadAccess(bool allowed) { m_publicRead = allowed; }
    bool publicWriteAccess() const { return m_publicWrite; }
    void setPublicWriteAccess(bool allowed) { m_publicWrite = allowed; }
    void setWriteAccess(const QString& userId, bool allowed);
    void setReadAccess(const QString& userId, bool allowed);

    bool canRead(const QString& userId) const;
    bool canWrite(const QString& userId) const;
    // Equality covers both flags and both sets; the order users were added in does not matter.
    bool operator==(const ACL&) const = default;

private:
    bool m_publicRead = false;
    bool m_publicWrite = false;
    QSet<QString> m_readers;
    QSet<QString> m_writers;
};

}  // namespace kit
