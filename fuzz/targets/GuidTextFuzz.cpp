// Any bytes as the text of a GUID, read both as UTF-16 (byte pairs) and as UTF-8, through the
// braced readers of class and interface identifiers and the lenient parseGuid. Whatever one
// reader accepts must agree with the others and give back the same GUID from its own text.
#include "fuzz/FuzzTargets.h"
#include "fuzz/targets/FuzzInput.h"
#include "platform/com/Guid.h"

#include <cstring>
#include <string>
#include <string_view>

namespace vurno::fuzz {
namespace {

void checkUtf16(std::u16string_view text)
{
    const std::u16string terminated(text);  // the C readers stop at the first null
    const std::u16string_view untilNull(terminated.c_str());
    CLSID clsid{};
    IID iid{};
    const HRESULT clsidHr = CLSIDFromString(terminated.c_str(), &clsid);
    const HRESULT iidHr = IIDFromString(terminated.c_str(), &iid);
    fuzzCheck(clsidHr == S_OK || clsidHr == CO_E_CLASSSTRING, "CLSIDFromString gave an unexpected code");
    fuzzCheck(iidHr == S_OK || iidHr == E_INVALIDARG, "IIDFromString gave an unexpected code");
    fuzzCheck((clsidHr == S_OK) == (iidHr == S_OK) && clsid == iid, "class and interface readers disagree");
    if (clsidHr != S_OK) {
        fuzzCheck(clsid == CLSID_NULL, "a refused text left a GUID behind");
    }

    const auto lenient = platform::com::parseGuid(untilNull);
    if (clsidHr == S_OK) {
        fuzzCheck(lenient.has_value() && *lenient == clsid, "parseGuid refuses or misreads braced text");
    }
    if (lenient) {
        const std::u16string formatted = platform::com::formatGuid(*lenient);
        fuzzCheck(formatted.size() == 38, "a formatted GUID is not 38 characters");
        CLSID back{};
        fuzzCheck(CLSIDFromString(formatted.c_str(), &back) == S_OK && back == *lenient,
                  "a GUID does not read back from its own text");
        char16_t buffer[39];
        fuzzCheck(StringFromGUID2(*lenient, buffer, 39) == 39 && formatted == buffer,
                  "StringFromGUID2 and formatGuid disagree");
        fuzzCheck(StringFromGUID2(*lenient, buffer, 38) == 0, "StringFromGUID2 wrote past a short buffer");
    }
}

}  // namespace

int fuzzGuidText(const std::uint8_t* data, std::size_t size)
{
    std::u16string wide(size / 2, u'\0');
    std::memcpy(wide.data(), data, wide.size() * sizeof(char16_t));
    checkUtf16(wide);

    // The same bytes as narrow text, each byte a character, as a UTF-8 reader meets them.
    const std::string_view narrow(reinterpret_cast<const char*>(data), size);
    std::u16string widened;
    for (const char c : narrow) {
        widened.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    checkUtf16(widened);
    const auto fromNarrow = platform::com::parseGuid(narrow);
    const auto fromWidened = platform::com::parseGuid(std::u16string_view(widened));
    fuzzCheck(fromNarrow == fromWidened, "the narrow and wide parseGuid disagree");
    if (fromNarrow) {
        fuzzCheck(platform::com::parseGuid(platform::com::formatGuidUtf8(*fromNarrow)) == fromNarrow,
                  "a GUID does not read back from its UTF-8 text");
    }
    return 0;
}

}  // namespace vurno::fuzz
