// Any bytes as an XML document through the DOM the value objects persist into: what parses must
// write out as text that parses again and writes out the same, so a saved object always loads.
#include "fuzz/FuzzTargets.h"
#include "fuzz/targets/FuzzInput.h"
#include "platform/com/ComPtr.h"
#include "platform/com/XmlDom.h"

#include <string>
#include <string_view>

namespace vurno::fuzz {

int fuzzXmlDocument(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::com::ComPtr<IXmlDomDocument> document;
    const HRESULT parsed = platform::com::parseXmlDocument(text, document.put());
    fuzzCheck(parsed == S_OK || parsed == S_FALSE || parsed == E_OUTOFMEMORY, "parsing gave an unexpected code");
    if (parsed != S_OK) {
        fuzzCheck(!document, "a refused document was handed out");
        return 0;
    }
    std::string written;
    fuzzCheck(platform::com::xmlDocumentText(document.get(), &written) == S_OK, "a parsed document cannot be written");

    platform::com::ComPtr<IXmlDomDocument> again;
    std::string reason;
    fuzzCheck(platform::com::parseXmlDocument(written, again.put(), &reason) == S_OK,
              "a written document does not parse again");
    std::string rewritten;
    fuzzCheck(platform::com::xmlDocumentText(again.get(), &rewritten) == S_OK, "a reparsed document cannot be written");
    fuzzCheck(rewritten == written, "writing a document is not stable across a reload");
    return 0;
}

}  // namespace vurno::fuzz
