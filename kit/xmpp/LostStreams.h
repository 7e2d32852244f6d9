#pragma once

#include "kit/xmpp/XmppSession.h"

#include <unordered_map>

namespace kit::xmpp {

// What a lost stream leaves for one that follows it: libstrophe takes a lost stream's
// stream management state (the server's session id, what it had not acknowledged) only
// into a connection of the same context, so the context is kept with it. It keeps that
// state and hands it on; cutting links is the worker's.
class LostStreams {
public:
    explicit LostStreams(std::list<Session>& sessions) : m_sessions(sessions) {}
    ~LostStreams() { forgetAll(); }
    LostStreams(const LostStreams&) = delete;
    LostStreams& operator=(const LostStreams&) = delete;

    // Gives `s` the context and the state that the lost stream `follows` left (false when
    // it left none): `s` then asks the server to take that stream up, once its probe is
    // answered (Session).
    bool takeUp(Session& s, quint64 follows);
    // Whether the stream `id`, or one that took over its state, has not ended yet.
    bool stillEnding(quint64 id) const;
    // Lets go of an ended stream: one whose session (with stream management) was up and
    // was lost or cut leaves it for a stream that follows, and one that asked to take up an
    // earlier session and got no answer leaves that one; any other is freed (so is every
    // one once `stopping`).
    void keepOrFree(Session& s, bool stopping);
    // Forgets what the stream `id` left, or what every lost stream left.
    void forget(quint64 id);
    void forgetAll();

    // Frees a stream's connections, the state it holds and its context.
    static void free(Session& s);
    static void releaseConnections(Session& s);

private:
    struct Kept {
        xmpp_ctx_t* ctx = nullptr;
        std::unique_ptr<xmpp_log_t> log;
        xmpp_sm_state_t* state = nullptr;
        std::string smId;
    };
    static void release(Kept& kept);

    std::list<Session>& m_sessions;
    std::unordered_map<quint64, Kept> m_kept;  // by the lost stream
};

}  // namespace kit::xmpp
