// Locale-aware text helpers the components need for names and user input: comparison without case,
// white space and letters, all through ICU so every component agrees on what they mean.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/com/ComApi.h"
#include "platform/com/Locale.h"

namespace platform::com {

// -1, 0 or 1 after full Unicode case folding ("straße" equals "STRASSE"), ordered by code point.
// Folding is locale-independent except for Turkish and Azeri, whose dotted and dotless I fold
// differently; no collation is applied, so the order is stable whatever the user's language.
PLATFORM_COM_API int compareNoCase(std::u16string_view a, std::u16string_view b, LCID lcid = LOCALE_USER_DEFAULT);

// The text case-folded as compareNoCase folds it: two texts compare equal without regard to case
// exactly when their folded forms are equal, so the folded form can key a hash table.
PLATFORM_COM_API std::u16string foldNoCase(std::u16string_view text, LCID lcid = LOCALE_USER_DEFAULT);

// -1, 0 or 1 in the order of the LCID's language, without regard to case (an ICU collator of that
// language at secondary strength: accents count, case does not), as a sorted list shows texts to
// a user of that language.
PLATFORM_COM_API int compareText(std::u16string_view a, std::u16string_view b, LCID lcid = LOCALE_USER_DEFAULT);

// The full names of the twelve months (January first) in the user's language, as a date picture
// "MMMM" shows them: the locale of LC_ALL, else LC_TIME, else LANG (the POSIX order), read on each
// call; "C", "POSIX" or none give the root locale's English names.
PLATFORM_COM_API std::array<std::u16string, 12> userMonthNames();

// ICU's white space: space separators (except the no-break ones, which are meant to keep text
// together), line and paragraph separators, and the ASCII controls TAB, LF, VT, FF, CR, FS-US.
PLATFORM_COM_API bool isWhiteSpace(char32_t c);

// The view without leading and trailing white space; surrogate pairs are read as one character.
PLATFORM_COM_API std::u16string_view trimWhiteSpace(std::u16string_view text);

// Letters are the characters of ICU's general category L (upper, lower, title case, modifier and
// other letters: "é" and "中" are letters); digits are the decimal digits (category Nd). Any code
// point may be asked, surrogates and values above U+10FFFF included (they are neither).
PLATFORM_COM_API bool isLetter(char32_t c);
PLATFORM_COM_API bool isLetterOrDigit(char32_t c);

// The character at index, a surrogate pair read as one, and index moved past it. An unpaired
// surrogate is returned as itself (one unit). index must be below text.size().
PLATFORM_COM_API char32_t nextCodePoint(std::u16string_view text, std::size_t& index);

}  // namespace platform::com
