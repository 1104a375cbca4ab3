// The SABstr helpers: trimming, slicing, comparing, joining and loading texts.
#include "shared/lib/sabstr.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/com/LocaleText.h"
#include "shared/lib/res_util.h"

namespace {

// Builds, compares and converts SABstr values, where a null pointer stands for the null string.
// Texts are immutable, so Trim can hand back its input, or the one empty string kept here, which
// LoadString also returns when it gets no text. Other results are copied into a new text. The
// comparisons work on views, in which null and empty read alike.
const SABstr& sharedEmpty()
{
    static const SABstr empty{std::u16string()};
    return empty;
}

}  // namespace

SABstr::SABstr(const char16_t* text)
{
    if (text != nullptr) {
        text_ = std::make_shared<const std::u16string>(text);
    }
}

SABstr::SABstr(std::u16string_view text) : text_(std::make_shared<const std::u16string>(text)) {}

SABstr::SABstr(std::u16string&& text) : text_(std::make_shared<const std::u16string>(std::move(text))) {}

SABstr SABstr::fromBstr(BSTR text)
{
    if (text == nullptr) {
        return SABstr();
    }
    return SABstr(platform::com::bstrView(text));
}

BSTR SABstr::toBstr() const
{
    // Null stays null, while an empty text still allocates a zero-length BSTR. Past this point a
    // null result can therefore only mean that the allocation failed.
    if (text_ == nullptr) {
        return nullptr;
    }
    BSTR copy = SysAllocStringLen(text_->data(), static_cast<UINT>(text_->size()));
    if (copy == nullptr) {
        throw std::bad_alloc();
    }
    return copy;
}

platform::com::ComBstr SABstr::toComBstr() const
{
    platform::com::ComBstr result;
    result.attach(toBstr());
    return result;
}

SABstr SABstr::Trim(const SABstr& text)
{
    const std::u16string_view whole = text.view();
    const std::u16string_view trimmed = platform::com::trimWhiteSpace(whole);
    if (trimmed.empty()) {
        return sharedEmpty();
    }
    if (trimmed.size() == whole.size()) {
        return text;
    }
    return SABstr(trimmed);
}

bool SABstr::StartsWith(const SABstr& text, const SABstr& prefix, long start)
{
    if (text.isNull() || start < 0) {
        return false;
    }
    const auto from = static_cast<std::size_t>(start);
    // The bounds test has to come first: sizes are unsigned, so the subtraction would wrap for a
    // start past the end. With 5 characters and start 4, a 2-character prefix fails because only 1
    // is left.
    if (from > text.length() || text.length() - from < prefix.length()) {
        return false;
    }
    return text.view().substr(from, prefix.length()) == prefix.view();
}

bool SABstr::Equal(const SABstr& a, const SABstr& b, bool ignoreCase)
{
    if (a.sharesTextWith(b)) {
        return true;
    }
    if (ignoreCase) {
        return platform::com::compareNoCase(a.view(), b.view()) == 0;
    }
    return a.view() == b.view();
}

SABstr SABstr::Mid(const SABstr& text, long start, long end)
{
    const auto length = static_cast<long>(text.length());
    if (start < 0 || start >= length) {
        return SABstr();
    }
    // For a text of 5, (1, -1) becomes [1, 5) and gives 4 characters, while (1, 6) and (3, 3) fail
    // the next check and give the null string.
    if (end == -1) {
        end = length;
    }
    if (end > length || end <= start) {
        return SABstr();
    }
    return SABstr(text.view().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

SABstr SABstr::Concat(std::initializer_list<SABstr> parts)
{
    std::size_t total = 0;
    for (const SABstr& part : parts) {
        total += part.length();
    }
    std::u16string joined;
    joined.reserve(total);
    for (const SABstr& part : parts) {
        joined.append(part.view());
    }
    // An empty list, or one of null parts only, ends here as an empty string, not a null one.
    return SABstr(std::move(joined));
}

SABstr SABstr::LoadString(LANGID langId, UINT id)
{
    platform::com::ComBstr text;
    _res_util::LoadResString(langId, id, text.receive());
    if (text.isNull()) {
        return sharedEmpty();
    }
    return fromBstr(text.get());
}

bool equalNoCase(BSTR a, BSTR b)
{
    return a == b || platform::com::compareNoCase(platform::com::bstrView(a), platform::com::bstrView(b)) == 0;
}

bool equalAsciiNoCase(std::u16string_view a, std::u16string_view b) noexcept
{
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    // Sizes are compared first because std::equal takes its length from a alone and would read
    // past a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}
