#include "kit/xmpp/StreamManagement.h"

#include <algorithm>
#include <utility>

namespace kit::xmpp {

void StreamManagement::features(bool offered)
{
    // Features after the session is bound are no server's: libstrophe acted on those before.
    if (m_bound)
        return;
    m_offered = offered;
    if (offered && !m_asked.empty())
        m_requested = true;
}

void StreamManagement::bound()
{
    m_bound = true;
    // A new session: the stream asked for is not taken up (libstrophe bound one of its own
    // where the server offered no stream management, or refused with a cause).
    if (!m_resumed)
        m_asked.clear();
}

StreamManagement::Verdict StreamManagement::heed(const Element& element)
{
    if (element.ns != smNamespace)
        return Verdict::Read;
    const bool answersRequest = !m_asked.empty() && !m_bound;
    if (element.name == "enabled") {
        m_id = std::string(element.id.value_or(std::string_view()));
        m_enableAnswered = m_enableAnswered || m_bound;
        return Verdict::Read;
    }
    if (element.name == "failed" && !answersRequest) {
        // <enable/> refused: the session goes on without stream management.
        m_enableAnswered = m_enableAnswered || m_bound;
        return Verdict::Read;
    }
    if (!answersRequest || (element.name != "failed" && element.name != "resumed"))
        return Verdict::Read;
    const std::string asked = std::exchange(m_asked, {});
    if (element.name == "resumed") {
        if (element.previd == asked && element.h && isStanzaCount(*element.h)) {
            m_resumed = true;
            m_id = asked;
            return Verdict::Read;
        }
        return Verdict::Refused;
    }
    // libstrophe binds a new session on this stream.
    return element.hasCause ? Verdict::Read : Verdict::Refused;
}

bool StreamManagement::isStanzaCount(std::string_view text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
    if (text.size() > 10)
        return false;
    unsigned long long value = 0;
    for (const char digit : text)
        value = value * 10 + unsigned(digit - '0');
    return value <= 0xffffffffULL;
}

}  // namespace kit::xmpp
