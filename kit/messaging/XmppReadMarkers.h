#pragma once

#include <QHash>
#include <QString>
#include <functional>

namespace kit {

// The "displayed" markers the user's reading sends, one per peer at a time. A marker tells
// the peer that every message of theirs up to the one it names was read, so it never goes
// back to an older one, and it waits while a text of the peer's may still be missing: while
// the session is not ready, or a new one has not yet caught up with what the server kept.
class XmppReadMarkers {
public:
    // Sends a marker naming `messageId` to `peer`.
    using Send = std::function<void(const QString& peer, const QString& messageId)>;
    explicit XmppReadMarkers(Send send) : m_send(std::move(send)) {}

    // The user saw `messageId` of `peer`, sent at `time`: the peer's marker names it unless
    // it names a newer one already.
    void saw(const QString& peer, const QString& messageId, qint64 time);
    // Whether markers may go out now; those waiting go out when it turns true.
    void setMayTell(bool may);
    // Nothing of the user's reading stays (another user logs in next).
    void forget();

private:
    void tell();

    struct Marker {
        QString id;
        qint64 time = 0;
        bool sent = false;
    };
    Send m_send;
    QHash<QString, Marker> m_markers;  // by peer
    bool m_mayTell = false;
};

}  // namespace kit
