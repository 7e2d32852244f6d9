#include "kit/xmpp/XmlDepthGuard.h"

#include <cstring>
#include <string_view>

namespace kit {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether an attribute named `name` may stand in a start tag cut after it: one with a
// prefix may need a declaration that came later in the tag (or never did).
bool plainAttribute(std::string_view name)
{
    return name.find(':') == std::string_view::npos || name.starts_with("xmlns:") || name.starts_with("xml:");
}

}  // namespace

bool XmlDepthGuard::filter(const char* data, std::size_t size, std::string& out,
                           std::vector<PassedOver>* passedOver)
{
    const char* end = data + size;
    while (data < end && !m_broken) {
        if (m_state == State::Text) {
            // Text runs are most of a stream: copied (or skipped) whole.
            const char* lt = static_cast<const char*>(std::memchr(data, '<', std::size_t(end - data)));
            const char* stop = lt ? lt : end;
            const std::size_t run = std::size_t(stop - data);
            if (keep() && run > 0) {
                // A stanza's text waits for the markup after it; between stanzas there is
                // nothing to end.
                if (m_depth <= 1)
                    out.append(data, run);
                else if (admit(run, out, passedOver))
                    m_held.append(data, run);
            }
            data = stop;
            if (!lt)
                break;
        }
        take(*data++, out, passedOver);
    }
    return !m_broken;
}

bool XmlDepthGuard::admit(std::size_t taken, std::string& out, std::vector<PassedOver>* passedOver)
{
    if (m_stanzaBytes + taken <= m_maxStanzaBytes) {
        m_stanzaBytes += taken;
        return true;
    }
    passOver(out, passedOver);
    return false;
}

void XmlDepthGuard::passOver(std::string& out, std::vector<PassedOver>* passedOver)
{
    const bool ownStartTag = m_depth == 1 && m_state == State::StartTag;
    // Markup between stanzas belongs to none.
    if (m_depth < 2 && !ownStartTag) {
        m_broken = true;
        return;
    }
    const std::size_t from = out.size();
    if (m_state == State::StartTag && m_tagWhole > 0) {
        out.append(m_held, 0, m_tagWhole);
        out += "/>";
    } else if (ownStartTag) {
        // Nothing of the stanza would reach the parser: there is no stanza to pass over.
        m_broken = true;
        return;
    }
    m_held.clear();
    // The document's own element (the stream) stays open.
    for (; m_open.size() > 1; m_open.pop_back()) {
        out += "</";
        out += m_open.back();
        out += '>';
    }
    if (passedOver)
        passedOver->push_back({from, out.size()});
    // The rest of the stanza, up to its end tag, is cut out.
    m_cutFrom = 2;
}

void XmlDepthGuard::release(std::string& out)
{
    out += m_held;
    m_held.clear();
}

void XmlDepthGuard::reset()
{
    m_state = State::Text;
    m_depth = m_cutFrom = m_run = 0;
    m_stanzaBytes = 0;
    m_quote = m_previous = 0;
    m_broken = false;
    m_held.clear();
    m_nameEnd = m_tagWhole = 0;
    m_tagPlain = true;
    m_open.clear();
}

void XmlDepthGuard::take(char c, std::string& out, std::vector<PassedOver>* passedOver)
{
    static constexpr char cdata[] = "[CDATA[";
    // Whether `c` is kept (and counted against the stanza's bound) as part of the piece held.
    const auto kept = [&](std::size_t bytes = 1) { return keep() && admit(bytes, out, passedOver); };
    switch (m_state) {
        case State::Text:
            // '<': the text before it is whole; the next byte tells what it opens.
            release(out);
            m_state = State::Open;
            break;
        case State::Open: {
            m_previous = 0;
            m_run = 0;
            if (c == '<') {
                // Not markup: the parser is shown at once, and judges it.
                if (kept())
                    out.push_back('<');
                break;
            }
            if (c == '/') {
                m_state = State::EndTag;
            } else if (c == '!') {
                m_state = State::Bang;
            } else if (c == '?') {
                m_state = State::Instruction;
            } else {
                m_state = State::StartTag;
                m_quote = 0;
                m_nameEnd = m_tagWhole = 0;
                m_tagPlain = true;
                if (keep() && m_depth + 1 > m_maxDepth)
                    m_cutFrom = m_depth + 1;
            }
            if (kept(2)) {
                m_held.push_back('<');
                m_held.push_back(c);
            }
            break;
        }
        case State::StartTag: {
            if (c == '<' && !m_quote) {
                malformedTag(out);
                break;
            }
            const bool held = kept();
            if (held)
                m_held.push_back(c);
            if (m_quote) {
                if (c == m_quote) {
                    m_quote = 0;
                    if (held)
                        attributeEnded();
                }
            } else if (c == '"' || c == '\'') {
                m_quote = c;
            } else {
                if (held && m_nameEnd == 0 && (c == '/' || c == '>' || isSpace(c))) {
                    m_nameEnd = m_held.size() - 1;
                    const std::string_view name(m_held.data() + 1, m_nameEnd - 1);
                    if (!name.empty() && name.find(':') == std::string_view::npos)
                        m_tagWhole = m_nameEnd;
                }
                if (c == '>') {
                    m_state = State::Text;
                    if (m_previous != '/') {
                        ++m_depth;
                        if (held)
                            m_open.emplace_back(m_held, 1, m_nameEnd - 1);
                    } else if (m_cutFrom == m_depth + 1) {
                        m_cutFrom = 0;  // an empty element was cut out
                    }
                    if (held)
                        release(out);
                }
            }
            m_previous = c;
            break;
        }
        case State::EndTag: {
            if (c == '<') {
                malformedTag(out);
                break;
            }
            const bool held = kept();
            if (held)
                m_held.push_back(c);
            if (c == '>') {
                m_state = State::Text;
                if (m_depth == 0) {
                    m_broken = true;
                    return;
                }
                if (m_cutFrom == m_depth)
                    m_cutFrom = 0;
                --m_depth;
                if (held) {
                    if (!m_open.empty())
                        m_open.pop_back();
                    release(out);
                }
            }
            break;
        }
        case State::Bang: {
            if (kept())
                m_held.push_back(c);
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
        }
        case State::Comment:
        case State::CData: {
            const bool held = kept();
            if (held)
                m_held.push_back(c);
            const char mark = m_state == State::Comment ? '-' : ']';
            if (c == '>' && m_run >= 2) {
                m_state = State::Text;
                if (held)
                    release(out);
            }
            m_run = c == mark ? m_run + 1 : 0;
            break;
        }
        case State::Instruction: {
            const bool held = kept();
            if (held)
                m_held.push_back(c);
            if (c == '>' && m_previous == '?') {
                m_state = State::Text;
                if (held)
                    release(out);
            }
            m_previous = c;
            break;
        }
    }
    // Between stanzas (text in the stream's own element), nothing is held.
    if (m_state == State::Text && m_depth <= 1)
        m_stanzaBytes = 0;
}

// A tag that a '<' interrupts is not markup: the parser is shown it at once, and judges it;
// the '<' may open what follows.
void XmlDepthGuard::malformedTag(std::string& out)
{
    release(out);
    m_state = State::Open;
}

// In a start tag held, an attribute's value just closed: the tag may be cut after it,
// unless it (or one before it) has a prefix.
void XmlDepthGuard::attributeEnded()
{
    if (!m_tagPlain || m_tagWhole == 0)
        return;
    std::string_view attribute(m_held);
    attribute.remove_prefix(m_tagWhole);
    const std::size_t start = attribute.find_first_not_of(" \t\r\n");
    const std::size_t stop = attribute.find_first_of("= \t\r\n", start);
    m_tagPlain = start != std::string_view::npos && stop != std::string_view::npos &&
                 plainAttribute(attribute.substr(start, stop - start));
    if (m_tagPlain)
        m_tagWhole = m_held.size();
}

}  // namespace kit
