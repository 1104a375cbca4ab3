// Text forms of GUIDs: the classic string functions and the C++ helpers built on one parser.
#include "platform/com/Guid.h"

#include <cstdio>

namespace platform::com {
namespace {

// Converts GUIDs to text and back. Parsing ends in detail::parseGuidText: CLSIDFromString and
// IIDFromString reach it through fromBracedText, which demands braces and clears the result first,
// and differ only in the code for bad text, while parseGuid takes either form and reports failure
// as nullopt. Formatting builds up in layers, from formatGuidUtf8 through formatGuid to
// StringFromGUID2, so the digits are laid out in one place.
HRESULT fromBracedText(const char16_t* text, GUID* out, HRESULT badText)
{
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    *out = GUID_NULL;
    if (text == nullptr) {
        return S_OK;
    }
    const auto parsed = detail::parseGuidText(std::u16string_view(text), true);
    if (!parsed) {
        return badText;
    }
    *out = *parsed;
    return S_OK;
}

}  // namespace

std::optional<GUID> parseGuid(std::u16string_view text)
{
    return detail::parseGuidText(text, false);
}

std::optional<GUID> parseGuid(std::string_view text)
{
    return detail::parseGuidText(text, false);
}

std::string formatGuidUtf8(const GUID& guid)
{
    // The text is 38 characters, 39 bytes with its terminator, so it is never cut short.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.Data1), static_cast<unsigned>(guid.Data2),
                  static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                  guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return buffer;
}

std::u16string formatGuid(const GUID& guid)
{
    const std::string narrow = formatGuidUtf8(guid);
    return std::u16string(narrow.begin(), narrow.end());  // ASCII only, so widening is exact
}

}  // namespace platform::com

HRESULT CLSIDFromString(const char16_t* text, CLSID* clsid)
{
    return platform::com::fromBracedText(text, clsid, CO_E_CLASSSTRING);
}

HRESULT IIDFromString(const char16_t* text, IID* iid)
{
    return platform::com::fromBracedText(text, iid, E_INVALIDARG);
}

int StringFromGUID2(const GUID& guid, char16_t* buffer, int cchMax)
{
    const std::u16string text = platform::com::formatGuid(guid);
    const int needed = static_cast<int>(text.size()) + 1;
    // needed is 39: a cchMax of 38 leaves the buffer untouched and gives 0.
    if (buffer == nullptr || cchMax < needed) {
        return 0;
    }
    // copy writes no terminator, so it is added separately.
    text.copy(buffer, text.size());
    buffer[text.size()] = u'\0';
    return needed;
}
