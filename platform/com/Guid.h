// GUID: the 16-byte identifier of classes and interfaces, with comparison, hashing, text parsing
// and formatting, and compile-time GUID constants for the identifiers each class is given.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/com/ComApi.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Hresult.h"

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
    friend constexpr std::strong_ordering operator<=>(const GUID&, const GUID&) = default;
};

static_assert(sizeof(GUID) == 16, "a GUID is laid out as the classic 16 bytes");
static_assert(offsetof(GUID, Data4) == 8);

using IID = GUID;
using CLSID = GUID;
// References in C++; a C caller passes pointers, which is the same thing to the calling convention.
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPGUID = GUID*;
using LPCLSID = CLSID*;
using LPIID = IID*;

inline constexpr GUID GUID_NULL{};
inline constexpr IID IID_NULL{};
inline constexpr CLSID CLSID_NULL{};

// Text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces required) to a CLSID. A null text gives
// CLSID_NULL; bad text gives CO_E_CLASSSTRING and CLSID_NULL.
PLATFORM_COM_C_API HRESULT CLSIDFromString(const char16_t* text, CLSID* clsid);
// As CLSIDFromString, but bad text is E_INVALIDARG, as interface identifiers have no other form.
PLATFORM_COM_C_API HRESULT IIDFromString(const char16_t* text, IID* iid);
// Upper-case text with braces; the count written including the terminator, or 0 when it does not fit.
PLATFORM_COM_C_API int StringFromGUID2(const GUID& guid, char16_t* buffer, int cchMax);

namespace platform::com {

namespace detail {

template <typename Char>
constexpr int hexDigit(Char c)
{
    if (c >= '0' && c <= '9') {
        return static_cast<int>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<int>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<int>(c - 'A' + 10);
    }
    return -1;
}

// Shared by the run-time parsers and the compile-time constants so both accept exactly the same text.
template <typename Char>
constexpr std::optional<GUID> parseGuidText(std::basic_string_view<Char> text, bool bracesRequired)
{
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}') {
            return std::nullopt;
        }
        text = text.substr(1, 36);
    } else if (text.size() != 36 || bracesRequired) {
        return std::nullopt;
    }
    if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
        return std::nullopt;
    }
    std::size_t pos = 0;
    bool ok = true;
    auto read = [&](int digits) -> std::uint32_t {
        std::uint32_t value = 0;
        for (int i = 0; i < digits; ++i) {
            const int d = hexDigit(text[pos++]);
            if (d < 0) {
                ok = false;
                return 0;
            }
            value = (value << 4) | static_cast<std::uint32_t>(d);
        }
        return value;
    };
    GUID guid{};
    guid.Data1 = read(8);
    ++pos;
    guid.Data2 = static_cast<std::uint16_t>(read(4));
    ++pos;
    guid.Data3 = static_cast<std::uint16_t>(read(4));
    ++pos;
    for (int i = 0; i < 8; ++i) {
        if (i == 2) {
            ++pos;
        }
        guid.Data4[i] = static_cast<std::uint8_t>(read(2));
    }
    if (!ok) {
        return std::nullopt;
    }
    return guid;
}

}  // namespace detail

// With or without braces, hex digits in either case.
PLATFORM_COM_API std::optional<GUID> parseGuid(std::u16string_view text);
PLATFORM_COM_API std::optional<GUID> parseGuid(std::string_view text);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
PLATFORM_COM_API std::u16string formatGuid(const GUID& guid);
PLATFORM_COM_API std::string formatGuidUtf8(const GUID& guid);

// A GUID constant from its text, checked while compiling: guid("{00000000-0000-0000-C000-000000000046}").
// Bad text is a compile error, because throwing in a consteval function is not a constant expression.
template <std::size_t N>
consteval GUID guid(const char (&text)[N])
{
    const auto parsed = detail::parseGuidText(std::string_view(text, N - 1), false);
    if (!parsed) {
        throw std::invalid_argument("malformed GUID text");
    }
    return *parsed;
}

}  // namespace platform::com

template <>
struct std::hash<GUID> {
    std::size_t operator()(const GUID& guid) const noexcept
    {
        // FNV-1a over the fields keeps the hash independent of padding and byte order.
        std::uint64_t h = 1469598103934665603ull;
        auto mix = [&h](std::uint64_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) {
                h ^= (value >> (8 * i)) & 0xFFu;
                h *= 1099511628211ull;
            }
        };
        mix(guid.Data1, 4);
        mix(guid.Data2, 2);
        mix(guid.Data3, 2);
        for (std::uint8_t byte : guid.Data4) {
            mix(byte, 1);
        }
        return static_cast<std::size_t>(h);
    }
};
