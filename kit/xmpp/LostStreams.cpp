#include "kit/xmpp/LostStreams.h"

#include <sys/socket.h>

namespace kit::xmpp {

bool LostStreams::takeUp(Session& s, quint64 follows)
{
    auto kept = m_kept.extract(follows);
    if (!kept)
        return false;
    s.follows = follows;
    s.ctx = kept.mapped().ctx;
    s.log = std::move(kept.mapped().log);
    s.log->userdata = &s;
    s.conn = xmpp_conn_new(s.ctx);
    if (xmpp_conn_set_sm_state(s.conn, kept.mapped().state) == XMPP_EOK)
        s.previd = kept.mapped().smId;
    else
        xmpp_free_sm_state(kept.mapped().state);
    return true;
}

// What waits to be sent stays unsent: libstrophe drops what it writes after the cut
// rather than keeping it for the stream that follows, so the caller sends it again.
void LostStreams::drop(quint64 id)
{
    Session* s = findOpen(m_sessions, id);
    if (!s || s->closing)
        return;
    s->closing = true;
    s->dropped = true;
    s->unsent.clear();
    s->unsentBytes = 0;
    // A socket still connecting cannot be shut down.
    if (s->socket >= 0 && ::shutdown(s->socket, SHUT_RDWR) == 0)
        return;
    if (xmpp_conn_is_connecting(s->conn) || xmpp_conn_is_connected(s->conn))
        xmpp_disconnect(s->conn);
    else
        s->ended = true;
}

bool LostStreams::stillEnding(quint64 id) const
{
    for (const Session& s : m_sessions)
        if (!s.ended && (s.id == id || s.follows == id))
            return true;
    return false;
}

void LostStreams::keepOrDrop(Session& s, bool stopping)
{
    const quint64 key = s.up ? s.id : s.follows;
    const bool keeps = s.dropped || (!s.closing && (!s.up || s.lost));
    if (!key || !keeps || stopping) {
        free(s);
        return;
    }
    // One that failed to take up an earlier one leaves what it was given.
    Kept kept{s.ctx, std::move(s.log), xmpp_conn_get_sm_state(s.conn), s.up ? s.smId : s.previd};
    xmpp_conn_release(s.conn);
    if (!kept.state) {
        xmpp_ctx_free(kept.ctx);
        return;
    }
    kept.log->userdata = nullptr;
    forget(key);
    m_kept.emplace(key, std::move(kept));
}

void LostStreams::forget(quint64 id)
{
    if (auto kept = m_kept.extract(id))
        release(kept.mapped());
}

void LostStreams::forgetAll()
{
    for (auto& [id, kept] : m_kept)
        release(kept);
    m_kept.clear();
}

void LostStreams::free(Session& s)
{
    xmpp_conn_release(s.conn);
    xmpp_ctx_free(s.ctx);
}

void LostStreams::release(Kept& kept)
{
    xmpp_free_sm_state(kept.state);
    xmpp_ctx_free(kept.ctx);
}

}  // namespace kit::xmpp
