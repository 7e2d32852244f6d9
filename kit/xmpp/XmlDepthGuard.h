#pragma once

#include <cstddef>
#include <string>

namespace kit {

// Stands between a server's bytes and an XML parser that builds (and frees, and renders)
// element trees by recursion: elements nested deeper than `maxDepth` (the document
// element being 1) are cut out, start tag to end tag, before the parser sees them. The
// rest stays well formed, and an element that lost its children still nests `maxDepth`
// deep, so a reader that takes less can tell it was cut and drop it whole. Only the
// nesting is followed (tags, quoted attribute values, comments, CDATA, processing
// instructions); well-formedness is the parser's to judge. Memory and stack stay the
// same however deep a stream nests: a million levels are only a count.
//
// The parser holds a stanza whole until its end tag: no stanza (nor any other markup of
// the stream: its own start tag, a comment) may pass more than `maxStanzaBytes` to it.
class XmlDepthGuard {
public:
    XmlDepthGuard(int maxDepth, std::size_t maxStanzaBytes)
        : m_maxDepth(maxDepth), m_maxStanzaBytes(maxStanzaBytes)
    {
    }

    // Appends to `out` what the parser may see of the next `size` bytes of the stream.
    // False once the stream holds what the guard cannot follow (a document type
    // declaration, which an XMPP stream never carries, or an end tag with no element
    // open) or a stanza larger than its bound: it stays so until reset().
    bool filter(const char* data, std::size_t size, std::string& out);
    // A new stream starts.
    void reset();

    int depth() const { return m_depth; }

private:
    enum class State {
        Text,
        Open,        // after '<'
        StartTag,    // in a start tag's name and attributes
        EndTag,      // in an end tag
        Bang,        // after "<!": a comment or CDATA section follows
        Comment,     // up to "-->"
        CData,       // up to "]]>"
        Instruction  // up to "?>"
    };

    void take(char c, std::string& out);
    bool keep() const { return m_cutFrom == 0; }
    // Counts what passed of the stanza open, if any; false past its bound.
    bool count(std::size_t passed);

    int m_maxDepth;
    std::size_t m_maxStanzaBytes;
    std::size_t m_stanzaBytes = 0;  // passed since the stream was last between stanzas
    State m_state = State::Text;
    int m_depth = 0;      // elements open, cut ones included
    int m_cutFrom = 0;    // the depth of the element being cut out; 0: none
    char m_quote = 0;     // in a start tag: the quote of the attribute value open
    char m_previous = 0;  // the byte before, where a two- or three-byte mark ends
    int m_run = 0;        // "--" or "]]" seen so far; the length of "[CDATA[" matched
    bool m_broken = false;
};

}  // namespace kit
