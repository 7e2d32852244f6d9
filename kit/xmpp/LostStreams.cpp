/*
 * Carries a lost stream's context, log and stream management state over to the session that
 * follows it. keepOrFree() moves them from an ending session into a map, and takeUp() moves them
 * out again, so one side owns them at a time. A session's connections are released before its
 * context is kept or freed.
 */
#include "kit/xmpp/LostStreams.h"

#include <utility>

namespace kit::xmpp {

bool LostStreams::takeUp(Session& s, quint64 follows)
{
    auto kept = m_kept.extract(follows);
    if (!kept)
        return false;
    s.follows = follows;
    s.ctx = kept.mapped().ctx;
    s.log = std::move(kept.mapped().log);
    // The log was detached while kept; its handler must now reach the new session.
    s.log->userdata = &s;
    s.state = kept.mapped().state;
    s.sm = StreamManagement(kept.mapped().smId);
    return true;
}

bool LostStreams::stillEnding(quint64 id) const
{
    for (const Session& s : m_sessions)
        if (!s.ended && (s.id == id || s.follows == id))
            return true;
    return false;
}

void LostStreams::keepOrFree(Session& s, bool stopping)
{
    // The server's session this stream had, or the one it asked for and was not answered.
    const bool own = s.up && !s.sm.id().empty();
    // Say stream 7 follows 5: if 7 came up with an id the key is 7, if its request is still
    // unanswered it is 5, otherwise 0, and 7 is freed.
    const quint64 key = own ? s.id : s.sm.asked().empty() ? 0 : s.follows;
    const bool keeps = s.dropped || (!s.closing && (!s.up || s.lost));
    if (!key || !keeps || stopping) {
        free(s);
        return;
    }
    // A stream that never got past its probe still holds the state it was given.
    xmpp_sm_state_t* state = s.state ? std::exchange(s.state, nullptr) : xmpp_conn_get_sm_state(s.conn);
    Kept kept{s.ctx, std::move(s.log), state, own ? s.sm.id() : s.sm.asked()};
    releaseConnections(s);
    if (!kept.state) {
        xmpp_ctx_free(kept.ctx);
        return;
    }
    kept.log->userdata = nullptr;
    // emplace() would leave an existing entry in place and the new pointers would leak, so the
    // older one goes first.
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
    releaseConnections(s);
    if (s.state)
        xmpp_free_sm_state(std::exchange(s.state, nullptr));
    xmpp_ctx_free(s.ctx);
}

void LostStreams::releaseConnections(Session& s)
{
    for (xmpp_conn_t* conn : {std::exchange(s.conn, nullptr), std::exchange(s.retired, nullptr)})
        if (conn)
            xmpp_conn_release(conn);
}

void LostStreams::release(Kept& kept)
{
    xmpp_free_sm_state(kept.state);
    xmpp_ctx_free(kept.ctx);
}

}  // namespace kit::xmpp
