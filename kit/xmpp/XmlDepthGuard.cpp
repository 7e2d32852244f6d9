#include "kit/xmpp/XmlDepthGuard.h"

#include <cstring>

namespace kit {

bool XmlDepthGuard::filter(const char* data, std::size_t size, std::string& out)
{
    const char* end = data + size;
    while (data < end && !m_broken) {
        if (m_state == State::Text) {
            // Text runs are most of a stream: copied (or skipped) whole.
            const char* lt = static_cast<const char*>(std::memchr(data, '<', std::size_t(end - data)));
            const char* stop = lt ? lt : end;
            if (keep()) {
                out.append(data, std::size_t(stop - data));
                if (m_depth > 1 && !count(std::size_t(stop - data)))
                    break;
            }
            data = stop;
            if (!lt)
                break;
        }
        take(*data++, out);
    }
    return !m_broken;
}

bool XmlDepthGuard::count(std::size_t passed)
{
    m_stanzaBytes += passed;
    if (m_stanzaBytes > m_maxStanzaBytes)
        m_broken = true;
    return !m_broken;
}

void XmlDepthGuard::reset()
{
    m_state = State::Text;
    m_depth = m_cutFrom = m_run = 0;
    m_stanzaBytes = 0;
    m_quote = m_previous = 0;
    m_broken = false;
}

void XmlDepthGuard::take(char c, std::string& out)
{
    static constexpr char cdata[] = "[CDATA[";
    bool shown = keep();  // whether `c` reaches the parser
    switch (m_state) {
        case State::Text:
            // '<' is held back until the next byte tells what it opens.
            m_state = State::Open;
            shown = false;
            break;
        case State::Open:
            m_previous = 0;
            m_run = 0;
            if (c == '/') {
                m_state = State::EndTag;
            } else if (c == '!') {
                m_state = State::Bang;
            } else if (c == '?') {
                m_state = State::Instruction;
            } else {
                m_state = State::StartTag;
                m_quote = 0;
                if (keep() && m_depth + 1 > m_maxDepth)
                    m_cutFrom = m_depth + 1;
                shown = keep();
            }
            if (shown) {
                out.push_back('<');
                count(1);
            }
            break;
        case State::StartTag:
            if (m_quote) {
                if (c == m_quote)
                    m_quote = 0;
            } else if (c == '"' || c == '\'') {
                m_quote = c;
            } else if (c == '>') {
                m_state = State::Text;
                if (m_previous != '/')
                    ++m_depth;
                else if (m_cutFrom == m_depth + 1)
                    m_cutFrom = 0;  // an empty element was cut out
            }
            m_previous = c;
            break;
        case State::EndTag:
            if (c == '>') {
                m_state = State::Text;
                if (m_depth == 0) {
                    m_broken = true;
                    return;
                }
                if (m_cutFrom == m_depth)
                    m_cutFrom = 0;
                --m_depth;
            }
            break;
        case State::Bang:
            // "<!--" or "<![CDATA[": `m_run` counts what matched after the '!'.
            if (m_run == 0 && c == '-') {
                m_run = 1;
            } else if (m_run == 1 && m_previous == '-' && c == '-') {
                m_state = State::Comment;
                m_run = 0;
            } else if (m_previous != '-' && m_run < int(sizeof cdata) - 1 && c == cdata[m_run]) {
                if (++m_run == int(sizeof cdata) - 1) {
                    m_state = State::CData;
                    m_run = 0;
                }
            } else {
                m_broken = true;
                return;
            }
            m_previous = c;
            break;
        case State::Comment:
        case State::CData: {
            const char mark = m_state == State::Comment ? '-' : ']';
            if (c == '>' && m_run >= 2)
                m_state = State::Text;
            m_run = c == mark ? m_run + 1 : 0;
            break;
        }
        case State::Instruction:
            if (c == '>' && m_previous == '?')
                m_state = State::Text;
            m_previous = c;
            break;
    }
    if (shown) {
        out.push_back(c);
        count(1);
    }
    // Between stanzas (text in the stream's own element), nothing is held.
    if (m_state == State::Text && m_depth <= 1)
        m_stanzaBytes = 0;
}

}  // namespace kit
