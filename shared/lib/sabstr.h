// SABstr: the controllers' wide-string value. It holds a shared, immutable UTF-16 text (or none:
// the null string), so copies are cheap and a result that equals its input can be the input
// itself. BSTRs are converted only where a text crosses an interface (fromBstr, toBstr).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com/Bstr.h"
#include "platform/com/ComBstr.h"
#include "platform/com/Locale.h"

class SABstr {
public:
    // The null string, which the helpers treat as empty.
    SABstr() noexcept = default;
    // Null-terminated text; nullptr gives the null string. Implicit, so literals and BSTRs pass
    // straight to the helpers.
    SABstr(const char16_t* text);
    explicit SABstr(std::u16string_view text);
    explicit SABstr(std::u16string&& text);
    // A copy of the BSTR's characters, embedded NULs included; a null BSTR gives the null string.
    static SABstr fromBstr(BSTR text);

    bool isNull() const noexcept { return text_ == nullptr; }
    bool empty() const noexcept { return text_ == nullptr || text_->empty(); }
    std::size_t length() const noexcept { return text_ == nullptr ? 0 : text_->size(); }
    std::u16string_view view() const noexcept { return text_ == nullptr ? std::u16string_view() : *text_; }
    // Null-terminated characters, or nullptr for the null string.
    const char16_t* c_str() const noexcept { return text_ == nullptr ? nullptr : text_->c_str(); }
    // True when both hold the very same shared text (not merely equal characters).
    bool sharesTextWith(const SABstr& other) const noexcept { return text_ == other.text_; }

    // A new BSTR the caller frees; the null string gives nullptr. Throws std::bad_alloc.
    BSTR toBstr() const;
    platform::com::ComBstr toComBstr() const;

    // Leading and trailing white space removed. Empty and all-white texts give the one shared empty
    // string; a text with nothing to trim is returned as the same shared value.
    static SABstr Trim(const SABstr& text);
    // Whether text, from index start on, begins with prefix. False for a null text, a negative
    // index or fewer characters left than the prefix has.
    static bool StartsWith(const SABstr& text, const SABstr& prefix, long start = 0);
    // Null and empty are equal. Without case uses full Unicode case folding.
    static bool Equal(const SABstr& a, const SABstr& b, bool ignoreCase = false);
    // Characters [start, end); end -1 takes the rest. The null string when the range is empty or
    // does not lie inside the text (negative start, start at or past the end, end past the end,
    // end before start).
    static SABstr Mid(const SABstr& text, long start, long end);
    static SABstr MidFrom(const SABstr& text, long start) { return Mid(text, start, -1); }
    static SABstr MidFrom(const SABstr& text, long start, long end) { return Mid(text, start, end); }
    // The parts joined into one new string, null parts skipped; allocated once.
    static SABstr Concat(std::initializer_list<SABstr> parts);
    // The string-table text of id in that language; the empty string when the table lacks it.
    static SABstr LoadString(LANGID langId, UINT id);

private:
    std::shared_ptr<const std::u16string> text_;
};

// Two texts equal without regard to case, folded as Equal folds them, read where they are (the
// rules compare many names); a null BSTR reads as empty.
bool equalNoCase(BSTR a, BSTR b);
// Two words equal without regard to ASCII case only: for a fixed vocabulary of ASCII words (type
// and class names, keywords), whose comparison must not change with the user's language (a Turkish
// dotless i would otherwise).
bool equalAsciiNoCase(std::u16string_view a, std::u16string_view b) noexcept;
