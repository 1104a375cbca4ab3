// LongToBstr: decimal text without locale (no group separators), so the server reads it back.
#include "shared/lib/longtobstr.h"

#include <charconv>
#include <new>

#include "platform/com/Hresult.h"
#include "shared/lib/sa_error.h"

namespace tolvark {

platform::com::ComBstr LongToBstr(LONG value)
{
    char digits[16];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, static_cast<long>(value));
    char16_t text[16];
    std::size_t length = 0;
    for (const char* c = digits; c != written.ptr; ++c) {
        text[length++] = static_cast<char16_t>(*c);
    }
    try {
        return platform::com::ComBstr(std::u16string_view(text, length));
    } catch (const std::bad_alloc&) {
        throw _com_error(E_OUTOFMEMORY);
    }
}

}  // namespace tolvark
