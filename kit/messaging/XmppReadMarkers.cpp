/*
 * Holds the newest marker for each peer and passes it to the send callback once, immediately or
 * when sending becomes allowed.
 */
#include "kit/messaging/XmppReadMarkers.h"

namespace kit {

void XmppReadMarkers::saw(const QString& peer, const QString& messageId, qint64 time)
{
    Marker& marker = m_markers[peer];
    // Equal times count as old, so seeing a message again resends nothing.
    if (!marker.id.isEmpty() && time <= marker.time)
        return;
    // Seen at 5, then 9 while held: only 9 goes out.
    marker = {messageId, time, false};
    if (m_mayTell)
        tell();
}

void XmppReadMarkers::setMayTell(bool may)
{
    m_mayTell = may;
    if (may)
        tell();
}

void XmppReadMarkers::forget()
{
    m_markers.clear();
    m_mayTell = false;
}

void XmppReadMarkers::tell()
{
    for (auto it = m_markers.begin(); it != m_markers.end(); ++it) {
        if (it->sent)
            continue;
        it->sent = true;
        m_send(it.key(), it->id);
    }
}

}  // namespace kit
