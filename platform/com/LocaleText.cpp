// Locale-aware text helpers implemented with ICU's case folding, collation, character properties
// and date symbols.
#include "platform/com/LocaleText.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform::com {

namespace {

bool foldsDotless(LCID lcid)
{
    const unsigned primary = PRIMARYLANGID(LANGIDFROMLCID(resolveLcid(lcid)));
    return primary == LANG_TURKISH || primary == LANG_AZERI;
}

// Names and keys are nearly always ASCII, where full case folding is A-Z to a-z, except that
// Turkish and Azeri fold I to the dotless i (U+0131, above every ASCII letter). The language, which
// means reading the environment, is looked up only when an I meets a different letter. Empty when
// a non-ASCII character comes first: ICU then compares the whole texts.
std::optional<int> compareAsciiNoCase(std::u16string_view a, std::u16string_view b, LCID lcid)
{
    std::optional<bool> dotless;
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        char32_t x = a[i];
        char32_t y = b[i];
        if (x >= 0x80 || y >= 0x80) {
            return std::nullopt;
        }
        if (x == y) {
            continue;
        }
        if (x == u'I' || y == u'I') {
            if (!dotless) {
                dotless = foldsDotless(lcid);
            }
        }
        const auto fold = [&](char32_t c) -> char32_t {
            if (c == u'I' && *dotless) {
                return 0x131;
            }
            return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c;
        };
        x = fold(x);
        y = fold(y);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    // Every character folds to at least one, so the longer text's rest makes it the greater.
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

int compareNoCase(std::u16string_view a, std::u16string_view b, LCID lcid)
{
    if (const std::optional<int> ascii = compareAsciiNoCase(a, b, lcid)) {
        return *ascii;
    }
    const unsigned primary = PRIMARYLANGID(LANGIDFROMLCID(resolveLcid(lcid)));
    std::uint32_t options = U_COMPARE_CODE_POINT_ORDER;
    if (primary == LANG_TURKISH || primary == LANG_AZERI) {
        options |= U_FOLD_CASE_EXCLUDE_SPECIAL_I;  // I to dotless ı and İ to i, as Turkish and Azeri fold
    }
    // ICU takes int32_t lengths; component strings are BSTRs, whose length already fits.
    if (a.size() > INT32_MAX || b.size() > INT32_MAX) {
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    }
    UErrorCode status = U_ZERO_ERROR;
    const int result =
        u_strCaseCompare(reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                         reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()), options, &status);
    if (U_FAILURE(status)) {
        // Only bad arguments fail, which the checks above rule out; fall back to binary order.
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    return (result > 0) - (result < 0);
}

std::u16string foldNoCase(std::u16string_view text, LCID lcid)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
    if (ascii) {
        std::optional<bool> dotless;
        std::u16string folded(text);
        for (char16_t& c : folded) {
            if (c == u'I') {
                if (!dotless) {
                    dotless = foldsDotless(lcid);
                }
                c = *dotless ? char16_t{0x131} : u'i';
            } else if (c >= u'A' && c <= u'Z') {
                c = static_cast<char16_t>(c - u'A' + u'a');
            }
        }
        return folded;
    }
    if (text.size() > INT32_MAX) {
        return std::u16string(text);  // past what ICU takes; a BSTR never is
    }
    const std::uint32_t options = foldsDotless(lcid) ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
    // Full folding can lengthen a text (ß to ss): ask for the length first when the guess is short.
    std::u16string folded(text.size() + 8, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length =
        u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), static_cast<int32_t>(folded.size()),
                      reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), options, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        folded.assign(static_cast<std::size_t>(length), u'\0');
        status = U_ZERO_ERROR;
        length = u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), static_cast<int32_t>(folded.size()),
                               reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), options,
                               &status);
    }
    if (U_FAILURE(status)) {
        return std::u16string(text);
    }
    folded.resize(static_cast<std::size_t>(length));
    return folded;
}

namespace {

struct CollatorCloser {
    void operator()(UCollator* collator) const noexcept { ucol_close(collator); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

// The language part of the LCID's table entry ("de" of "de_DE"); the fallback language for an
// LCID we do not know.
std::string collationLanguage(LCID lcid)
{
    const LCID resolved = resolveLcid(lcid);
    // Not in the table of resource languages, yet their I's sort their own way.
    switch (PRIMARYLANGID(LANGIDFROMLCID(resolved))) {
        case LANG_TURKISH:
            return "tr";
        case LANG_AZERI:
            return "az";
        default:
            break;
    }
    const LanguageInfo* info = findLanguageOrFallback(resolved);
    if (info == nullptr) {
        info = findLanguageOrFallback(fallbackLcid);
    }
    const std::string_view iso = info != nullptr ? info->iso : std::string_view("en");
    return std::string(iso.substr(0, iso.find('_')));
}

// Opening a collator reads its tailoring, which costs far more than a comparison: one per language
// is opened on first use and kept for the process. ICU's collators may compare on several threads
// at once once they are set up; only the map needs the mutex. Null when ICU cannot open one.
const UCollator* collatorFor(LCID lcid)
{
    static std::mutex mutex;
    static std::map<std::string, CollatorPtr> collators;
    const std::string language = collationLanguage(lcid);
    const std::lock_guard lock(mutex);
    auto found = collators.find(language);
    if (found == collators.end()) {
        UErrorCode status = U_ZERO_ERROR;
        CollatorPtr collator(ucol_open(language.c_str(), &status));
        if (U_FAILURE(status)) {
            collator.reset();
        } else {
            // Secondary strength: base letters and accents count, case does not.
            ucol_setStrength(collator.get(), UCOL_SECONDARY);
        }
        found = collators.emplace(language, std::move(collator)).first;
    }
    return found->second.get();
}

}  // namespace

int compareText(std::u16string_view a, std::u16string_view b, LCID lcid)
{
    const UCollator* collator = collatorFor(lcid);
    if (collator == nullptr || a.size() > INT32_MAX || b.size() > INT32_MAX) {
        return compareNoCase(a, b, lcid);
    }
    const UCollationResult result =
        ucol_strcoll(collator, reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                     reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()));
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

bool isWhiteSpace(char32_t c)
{
    return u_isWhitespace(static_cast<UChar32>(c)) != 0;
}

bool isLetter(char32_t c)
{
    return c <= 0x10FFFF && u_isalpha(static_cast<UChar32>(c)) != 0;
}

bool isLetterOrDigit(char32_t c)
{
    return c <= 0x10FFFF && u_isalnum(static_cast<UChar32>(c)) != 0;
}

char32_t nextCodePoint(std::u16string_view text, std::size_t& index)
{
    const char16_t lead = text[index++];
    if (U16_IS_LEAD(lead) && index < text.size() && U16_IS_TRAIL(text[index])) {
        return static_cast<char32_t>(U16_GET_SUPPLEMENTARY(lead, text[index++]));
    }
    return lead;
}

std::u16string_view trimWhiteSpace(std::u16string_view text)
{
    const auto* data = reinterpret_cast<const UChar*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t begin = 0;
    while (begin < length) {
        std::int32_t next = begin;
        UChar32 c;
        U16_NEXT(data, next, length, c);
        if (!isWhiteSpace(static_cast<char32_t>(c))) {
            break;
        }
        begin = next;
    }
    std::int32_t end = length;
    while (end > begin) {
        std::int32_t previous = end;
        UChar32 c;
        U16_PREV(data, begin, previous, c);
        if (!isWhiteSpace(static_cast<char32_t>(c))) {
            break;
        }
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

namespace {

// The ICU locale of dates as POSIX resolves the user's: LC_ALL, else LC_TIME, else LANG, an empty
// value counting as unset; the codeset and modifier ("de_DE.UTF-8@euro") are no part of it. "C"
// and "POSIX" are the English of ICU's POSIX locale: ICU's root has no month names of its own,
// only their numbers ("M03").
icu::Locale userTimeLocale()
{
    std::string name;
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            name = value;
            break;
        }
    }
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") {
        name = "en_US_POSIX";
    }
    return icu::Locale(name.c_str());
}

// The full month names in the format context, as "MMMM" in a date picture shows them; empty when
// ICU has none for the locale's language (it would answer with the root's numbers).
std::optional<std::array<std::u16string, 12>> monthNames(const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(locale, status);
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING) {
        return std::nullopt;
    }
    const icu::Locale actual = symbols.getLocale(ULOC_ACTUAL_LOCALE, status);
    if (U_FAILURE(status) || std::string_view(actual.getName()).empty() ||
        std::string_view(actual.getName()) == "root") {
        return std::nullopt;
    }
    int32_t count = 0;
    const icu::UnicodeString* months =
        symbols.getMonths(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
    if (months == nullptr || count < 12) {
        return std::nullopt;
    }
    std::array<std::u16string, 12> names;
    for (std::size_t month = 0; month < names.size(); ++month) {
        const icu::UnicodeString& text = months[month];
        names[month].assign(text.getBuffer(), static_cast<std::size_t>(text.length()));
    }
    return names;
}

}  // namespace

std::array<std::u16string, 12> userMonthNames()
{
    if (std::optional<std::array<std::u16string, 12>> names = monthNames(userTimeLocale())) {
        return *std::move(names);
    }
    return monthNames(icu::Locale("en_US_POSIX")).value_or(std::array<std::u16string, 12>{});
}

}  // namespace platform::com
