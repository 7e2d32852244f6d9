// What a server says of stream management, as the XMPP module reads it before libstrophe:
// the first byte chooses whether the stream asks to take up a lost stream and after which
// element libstrophe binds a session; the rest is the server's elements. Whatever they
// are, only an answer to the request (before a session is bound) is ever kept from
// libstrophe, a stream is taken up only by a <resumed/> naming it with a count, the
// request is answered once, and once the session is bound nothing may be sent until the
// server answered <enable/>, offered no stream management or took the stream up; then it
// stays so. A count of stanzas is a whole number of 32 bits, whatever its leading zeros.
#include "FuzzSupport.h"

#include "kit/xmpp/StreamManagement.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace {

using kit::xmpp::StreamManagement;

constexpr const char* askedId = "sm-1";

// One of the server's elements, its texts kept in `texts`.
struct Read {
    StreamManagement::Element element;
    bool offersSm = false;  // stream features
};

// The server's elements, as far as the input is well formed.
std::vector<Read> elements(const QByteArray& xml, std::deque<std::string>& texts)
{
    QXmlStreamReader r(
        "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>" + xml);
    const auto text = [&texts](QStringView value) -> std::string_view {
        return texts.emplace_back(value.toString().toStdString());
    };
    const auto attribute = [&r, &text](const char* name) -> std::optional<std::string_view> {
        const QXmlStreamAttributes attributes = r.attributes();
        if (!attributes.hasAttribute(QLatin1String(name)))
            return std::nullopt;
        return text(attributes.value(QLatin1String(name)));
    };
    std::vector<Read> read;
    int depth = 0;
    while (!r.atEnd() && read.size() < 64) {
        const QXmlStreamReader::TokenType token = r.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::StartElement && ++depth == 2) {
            read.push_back({{text(r.name()), text(r.namespaceUri()), attribute("id"), attribute("previd"),
                             attribute("h")}});
        } else if (token == QXmlStreamReader::StartElement && depth == 3) {
            const QStringView ns = r.namespaceUri();
            read.back().element.hasCause |= ns == QLatin1String("urn:ietf:params:xml:ns:xmpp-stanzas");
            read.back().offersSm |= ns == QLatin1String(StreamManagement::smNamespace.data());
        }
    }
    return read;
}

// The count as a number, by another way than the module's: digits only, and no more than
// 4294967295 once its leading zeros are gone.
bool isCount(std::string_view text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const std::string_view digits = text.substr(std::min(text.find_first_not_of('0'), text.size()));
    return digits.size() < 10 || (digits.size() == 10 && digits <= "4294967295");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool asks = data[0] & 1;
    const std::size_t boundAfter = (data[0] >> 1) & 7;  // elements read before libstrophe binds
    StreamManagement sm(asks ? askedId : "");
    // What the stream went through, as the elements tell it.
    bool bound = false;
    bool offered = false;
    bool requested = false;  // stream management offered while the stream asked
    bool answered = false;   // the request to take the stream up
    bool takenUp = false;
    bool enableAnswered = false;
    bool settled = false;
    std::deque<std::string> texts;
    const std::vector<Read> read = elements(kt::fuzz::bytes(data + 1, size - 1), texts);
    for (std::size_t i = 0; i <= read.size(); ++i) {
        if (i == boundAfter && !bound) {
            sm.bound();
            bound = true;
        }
        KT_FUZZ_CHECK(sm.resumed() == takenUp);
        KT_FUZZ_CHECK(!bound || sm.asked().empty());
        KT_FUZZ_CHECK(sm.requestUnanswered() == (requested && !answered && !bound));
        KT_FUZZ_CHECK(sm.settled() == (bound && (takenUp || !offered || enableAnswered)));
        KT_FUZZ_CHECK(!settled || sm.settled());
        settled = sm.settled();
        if (i == read.size())
            break;
        const StreamManagement::Element& e = read[i].element;
        if (e.h)
            KT_FUZZ_CHECK(StreamManagement::isStanzaCount(*e.h) == isCount(*e.h));
        if (e.name == "features" && e.ns == "http://etherx.jabber.org/streams") {
            sm.features(read[i].offersSm);
            offered = bound ? offered : read[i].offersSm;
            requested = requested || (offered && asks && !answered && !bound);
            continue;
        }
        const std::string idBefore = sm.id();
        const StreamManagement::Verdict verdict = sm.heed(e);
        const bool ours = e.ns == StreamManagement::smNamespace;
        if (!ours) {
            KT_FUZZ_CHECK(verdict == StreamManagement::Verdict::Read && sm.id() == idBefore);
            continue;
        }
        const bool answers = asks && !answered && !bound && (e.name == "resumed" || e.name == "failed");
        if (answers) {
            answered = true;
            // Taken up only by a <resumed/> naming the stream with a count; kept from
            // libstrophe unless it takes the stream up or refuses with a cause.
            takenUp = e.name == "resumed" && e.previd == askedId && e.h && isCount(*e.h);
            KT_FUZZ_CHECK((verdict == StreamManagement::Verdict::Read) ==
                          (takenUp || (e.name == "failed" && e.hasCause)));
            KT_FUZZ_CHECK(!takenUp || sm.id() == askedId);
        } else {
            KT_FUZZ_CHECK(verdict == StreamManagement::Verdict::Read);
            enableAnswered = enableAnswered || (bound && (e.name == "enabled" || e.name == "failed"));
        }
    }
    return 0;
}
