#pragma once

#include "kit/xmpp/XmppSession.h"

#include <unordered_map>

namespace kit::xmpp {

// What a lost stream leaves for one that follows it, and the ends of streams that may
// leave something: libstrophe takes a lost stream's stream management state (the
// server's session id, what it had not acknowledged) only into a connection of the same
// context, so the context is kept with it.
class LostStreams {
public:
    explicit LostStreams(std::list<Session>& sessions) : m_sessions(sessions) {}
    ~LostStreams() { forgetAll(); }
    LostStreams(const LostStreams&) = delete;
    LostStreams& operator=(const LostStreams&) = delete;

    // Gives `s` the context and the state that the lost stream `follows` left (false when
    // it left none): `s` then asks the server to take that stream up.
    bool takeUp(Session& s, quint64 follows);
    // Cuts the link of the stream `id` under libstrophe, which then ends the stream as
    // lost, never writing a closing stream the server would end the session for.
    void drop(quint64 id);
    // Whether the stream `id`, or one that took over its state, has not ended yet.
    bool stillEnding(quint64 id) const;
    // Lets go of an ended stream: a stream that was up and was lost or dropped leaves its
    // state for one that follows, and so does one that failed to take up an earlier one;
    // any other is freed (so is every one once `stopping`).
    void keepOrDrop(Session& s, bool stopping);
    // Forgets what the stream `id` left, or what every lost stream left.
    void forget(quint64 id);
    void forgetAll();

    // Frees a stream's connection and context.
    static void free(Session& s);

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
