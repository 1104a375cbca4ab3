// The system text of a result code, for the exception's message and for errors raised without a
// message of their own.
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/com/ComBstr.h"
#include "shared/lib/sa_error.h"

namespace {

// The platform's table answers every code, inventing "Unknown error ..." for those it does not
// know; such a text is not a system text here, as the callers make their own for those codes.
std::optional<std::u16string> knownSystemText(HRESULT hr)
{
    std::u16string text = platform::com::hresultText(hr);
    if (text.starts_with(u"Unknown error")) {
        return std::nullopt;
    }
    // A message table's texts end in a line break, which no caller wants in a one-line message.
    if (text.size() > 1 && text.back() == u'\n') {
        text.pop_back();
        if (!text.empty() && text.back() == u'\r') {
            text.pop_back();
        }
    }
    return text;
}

std::u16string widen(const char* ascii)
{
    std::u16string text;
    for (const char* p = ascii; *p != '\0'; ++p) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    }
    return text;
}

std::u16string unknownErrorText(HRESULT hr)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Unknown error 0x%0lX",
                  static_cast<unsigned long>(static_cast<std::uint32_t>(hr)));
    return widen(buffer);
}

}  // namespace

std::u16string _com_error::ErrorMessage() const
{
    if (std::optional<std::u16string> text = knownSystemText(hr_)) {
        return *text;
    }
    // Codes a component defines in the interface facility have no system text; they are numbered
    // from 0x80040200 like dispatch errors.
    const auto bits = static_cast<std::uint32_t>(hr_);
    if (bits >= 0x80040200u && bits <= 0x8004FFFFu) {
        const auto number = static_cast<std::uint16_t>(bits - 0x80040200u);
        if (number != 0) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "IDispatch error #%d", static_cast<int>(number));
            return widen(buffer);
        }
    }
    return unknownErrorText(hr_);
}

std::u16string _com_error::Description() const
{
    platform::com::ComBstr description;
    if (errorInfo_ && SUCCEEDED(errorInfo_->GetDescription(description.receive()))) {
        return description.toU16String();
    }
    return {};
}

namespace sa_error {

std::u16string GetSystemMessage(LANGID, HRESULT hr)
{
    // The platform's texts are English only; every language gets them.
    if (std::optional<std::u16string> text = knownSystemText(hr)) {
        return *text;
    }
    return unknownErrorText(hr);
}

}  // namespace sa_error
