// Locales: the LANGID/LCID numbers components pass around, the user and system defaults resolved
// from the POSIX locale environment, and the table of languages used to pick resource modules.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/com/ComApi.h"
#include "platform/com/ComTypes.h"

using LANGID = std::uint16_t;
using LCID = std::uint32_t;

// A LANGID keeps the primary language in its low 10 bits and the sublanguage in the high 6 bits;
// an LCID adds a sort identifier above the LANGID.
constexpr LANGID MAKELANGID(unsigned primary, unsigned sub)
{
    return static_cast<LANGID>(((sub & 0x3Fu) << 10) | (primary & 0x3FFu));
}
constexpr unsigned PRIMARYLANGID(LANGID langId)
{
    return langId & 0x3FFu;
}
constexpr unsigned SUBLANGID(LANGID langId)
{
    return static_cast<unsigned>(langId) >> 10;
}
constexpr LCID MAKELCID(LANGID langId, unsigned sortId)
{
    return (static_cast<LCID>(sortId & 0xFu) << 16) | langId;
}
constexpr LANGID LANGIDFROMLCID(LCID lcid)
{
    return static_cast<LANGID>(lcid & 0xFFFFu);
}

inline constexpr unsigned LANG_NEUTRAL = 0x00;
inline constexpr unsigned LANG_ENGLISH = 0x09;
inline constexpr unsigned LANG_TURKISH = 0x1F;
inline constexpr unsigned LANG_AZERI = 0x2C;
inline constexpr unsigned SUBLANG_NEUTRAL = 0x00;
inline constexpr unsigned SUBLANG_DEFAULT = 0x01;
inline constexpr unsigned SUBLANG_SYS_DEFAULT = 0x02;
inline constexpr unsigned SORT_DEFAULT = 0x0;

inline constexpr LCID LOCALE_NEUTRAL = MAKELCID(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), SORT_DEFAULT);
inline constexpr LCID LOCALE_USER_DEFAULT = MAKELCID(MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), SORT_DEFAULT);
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = MAKELCID(MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT), SORT_DEFAULT);

static_assert(LOCALE_USER_DEFAULT == 0x0400 && LOCALE_SYSTEM_DEFAULT == 0x0800);

namespace platform::com {

// What a POSIX locale that names no language we know resolves to.
inline constexpr LCID fallbackLcid = 0x0409;

struct LanguageInfo {
    LCID lcid;
    // POSIX-style name, language_TERRITORY ("en_US").
    std::string_view iso;
    // Three-letter name resource modules are suffixed with ("ENU").
    std::string_view abbreviation;
};

// The user and system defaults become the language of LC_ALL, then LC_MESSAGES, then LANG (the
// first one set and not empty, as POSIX orders them); every other LCID is returned as given.
PLATFORM_COM_API LCID resolveLcid(LCID lcid);
// "en_GB.UTF-8@euro" → 0x0809; a known language with an unknown territory gets the language's
// first table entry; "C", "POSIX", empty and unknown names give fallbackLcid.
PLATFORM_COM_API LCID lcidFromLocaleName(std::string_view name);

PLATFORM_COM_API std::span<const LanguageInfo> languages();
// Exactly this LCID (sort identifier ignored), or nullptr.
PLATFORM_COM_API const LanguageInfo* findLanguage(LCID lcid);
// Exactly this LCID, else the first entry with the same primary language (en_NZ → ENU), or nullptr.
PLATFORM_COM_API const LanguageInfo* findLanguageOrFallback(LCID lcid);
// By three-letter name, case ignored, or nullptr.
PLATFORM_COM_API const LanguageInfo* findLanguageByAbbreviation(std::string_view abbreviation);

}  // namespace platform::com
