#pragma once

#include <cstddef>
#include <string>
#include <vector>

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
// The parser holds a stanza (a child of the document element) whole until its end tag,
// so no stanza may pass more than `maxStanzaBytes` to it. A stanza that grows past that is
// passed over: what the parser has of it is ended there (a start tag cut after its last
// whole attribute, the elements it left open closed, the text it was in dropped), so the
// parser completes it as a stanza without its rest, and the rest, up to the stanza's own
// end tag, never reaches the parser. To be able to end a stanza anywhere, the guard hands
// the parser only whole pieces of it: a tag, a comment, a text run once the markup after it
// comes. Markup outside the stanzas (the document's start tag, a comment) larger than the
// bound cannot be passed over: the stream is broken.
class XmlDepthGuard {
public:
    XmlDepthGuard(int maxDepth, std::size_t maxStanzaBytes)
        : m_maxDepth(maxDepth), m_maxStanzaBytes(maxStanzaBytes)
    {
    }

    // Where filter() ended a stanza it passes over: the bytes out[from, to) are the
    // guard's own (what closes the stanza), and nothing before `from` completes it.
    struct PassedOver {
        std::size_t from = 0;
        std::size_t to = 0;
    };

    // Appends to `out` what the parser may see of the next `size` bytes of the stream,
    // and to `passedOver` (when given) where it ended stanzas past their bound. False once
    // the stream holds what the guard cannot follow (a document type declaration, which an
    // XMPP stream never carries, an end tag with no element open, or markup outside the
    // stanzas larger than the bound): it stays so until reset().
    bool filter(const char* data, std::size_t size, std::string& out,
                std::vector<PassedOver>* passedOver = nullptr);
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

    void take(char c, std::string& out, std::vector<PassedOver>* passedOver);
    bool keep() const { return m_cutFrom == 0; }
    // Counts `taken` more bytes of the stanza open, if any; false past its bound, where
    // the stanza is passed over (or the stream broken).
    bool admit(std::size_t taken, std::string& out, std::vector<PassedOver>* passedOver);
    void passOver(std::string& out, std::vector<PassedOver>* passedOver);
    void attributeEnded();
    void malformedTag(std::string& out);
    // The piece held back is whole: it goes to the parser.
    void release(std::string& out);

    int m_maxDepth;
    std::size_t m_maxStanzaBytes;
    std::size_t m_stanzaBytes = 0;  // taken since the stream was last between stanzas
    State m_state = State::Text;
    int m_depth = 0;      // elements open, cut ones included
    int m_cutFrom = 0;    // the depth of the element being cut out; 0: none
    char m_quote = 0;     // in a start tag: the quote of the attribute value open
    char m_previous = 0;  // the byte before, where a two- or three-byte mark ends
    int m_run = 0;        // "--" or "]]" seen so far; the length of "[CDATA[" matched
    bool m_broken = false;
    // The piece in progress, kept, not passed yet: markup, or a stanza's text.
    std::string m_held;
    // In a start tag held: the end of its name, and how much of it may stand as a tag of
    // its own (its name and its whole attributes up to the first with a prefix); 0 while
    // the name goes on, or when the name has a prefix.
    std::size_t m_nameEnd = 0;
    std::size_t m_tagWhole = 0;
    bool m_tagPlain = true;
    std::vector<std::string> m_open;  // the names of the elements open and kept, outermost first
};

}  // namespace kit
