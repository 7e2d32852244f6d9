#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit::xmpp {

// What one stream's server says of stream management (urn:xmpp:sm:3), read before
// libstrophe reads it. Plain C++, without libstrophe, so that the fuzz build links it.
//
// libstrophe counts the stanzas it sends from the server's <enabled/> on, while the server
// counts them from the <enable/> it read; libstrophe writes its <enable/> once the session
// is bound, after telling the session is up. A stanza sent between the two would be
// counted by the server alone, and on a resumption libstrophe would take the server's
// count to cover one stanza more than it does (and drop one it should send again). So
// nothing may be sent until the server answered <enable/> (or offered no stream
// management, or took up a stream, whose count goes on): settled() tells when.
//
// To an answer to the request to take up a lost stream that it cannot use (a <resumed/>
// naming another stream or with no count, a <failed/> with no cause) libstrophe neither
// binds a new session nor ends the stream: such an answer is kept from it (Refused), and
// the caller starts a new session.
class StreamManagement {
public:
    enum class Verdict { Read, Refused };
    // An element of the stream, as far as stream management reads it.
    struct Element {
        std::string_view name;
        std::string_view ns;
        std::optional<std::string_view> id;
        std::optional<std::string_view> previd;
        std::optional<std::string_view> h;
        bool hasCause = false;  // a child in the stanza errors' namespace
    };

    static constexpr std::string_view smNamespace = "urn:xmpp:sm:3";

    // A stream that asks to take up the stream the server knows as `previd` (none: a new
    // session).
    explicit StreamManagement(std::string previd = {}) : m_asked(std::move(previd)) {}

    // The server's stream features, after authentication or before: whether they offer
    // stream management (libstrophe then asks to take the lost stream up, if any, or
    // enables it once bound).
    void features(bool offered);
    // libstrophe bound a session, or took one up.
    void bound();
    Verdict heed(const Element& element);

    // Bound, and the stanzas sent from now on are counted alike on both sides.
    bool settled() const { return m_bound && (m_resumed || !m_offered || m_enableAnswered); }
    bool resumed() const { return m_resumed; }
    // The id the server gave the stream (or the one taken up): what a later one asks for.
    const std::string& id() const { return m_id; }
    // The stream asked for and not answered yet.
    const std::string& asked() const { return m_asked; }
    // The server came as far as offering stream management after authentication, so the
    // request to take up the lost stream went out, and it has not answered.
    bool requestUnanswered() const { return m_requested && !m_asked.empty(); }

    // A count of stanzas as stream management writes it: a whole number of 32 bits (an
    // unsignedInt, which may have leading zeros).
    static bool isStanzaCount(std::string_view text);

private:
    std::string m_asked;
    std::string m_id;
    bool m_offered = false;
    bool m_requested = false;
    bool m_bound = false;
    bool m_enableAnswered = false;
    bool m_resumed = false;
};

}  // namespace kit::xmpp
