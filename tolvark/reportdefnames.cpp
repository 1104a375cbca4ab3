// The report definition's naming rules that need no report definition.
#include "tolvark/reportdefnames.h"

#include <charconv>
#include <string>

#include "platform/com/LocaleText.h"

namespace tolvark {

namespace {

// Turns kinds and texts into names through two constant tables and a code-point scan. A default
// name is made by looking up the kind's text and counter, then joining the text to that counter's
// value; the counters are the only state kept between calls.
constexpr std::u16string_view invalidObjectName = u"Invalid";

// Indexed by report-object kind 0 to 12.
constexpr std::array<DefaultObjectName, 13> defaultObjectNames{{
    {invalidObjectName, 0},
    {u"Field", 1},
    {u"Text", 2},
    {u"Line", 3},
    {u"Box", 4},
    {u"Subreport", 5},
    {u"Picture", 6},
    {u"Chart", 7},
    {u"Crosstab", 8},
    {u"BlobField", 9},
    {u"Map", 10},
    {u"OlapGrid", 11},
    {u"Text", 2},  // a field heading is a text
}};

// Indexed by area kind 0 to 8; kinds 0 and 6 have no text.
constexpr std::array<std::u16string_view, 9> sectionNameTexts{
    u"", u"ReportHeader", u"PageHeader", u"GroupHeader", u"Detail", u"GroupFooter", u"", u"PageFooter", u"ReportFooter",
};

}  // namespace

DefaultObjectName DefaultObjectNameOf(long kind)
{
    // Kinds 0 to 12 reach the table; -1 or 13 gives "Invalid" with counter 0. The counter kind
    // returned is therefore within 0 to 11, which the counters' array relies on.
    if (kind < 0 || static_cast<unsigned long>(kind) >= defaultObjectNames.size()) {
        return {invalidObjectName, 0};
    }
    return defaultObjectNames[static_cast<std::size_t>(kind)];
}

std::u16string_view SectionNameTextOf(long areaKind)
{
    if (areaKind < 0 || static_cast<unsigned long>(areaKind) >= sectionNameTexts.size()) {
        return {};
    }
    return sectionNameTexts[static_cast<std::size_t>(areaKind)];
}

SABstr NumberedName(const SABstr& prefix, std::uint32_t number)
{
    // The largest 32-bit number, 4294967295, has ten digits, so the conversion cannot run out of
    // room. No terminator is written; end marks where the digits stop.
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    std::u16string name(prefix.view());
    name.append(static_cast<const char*>(digits), end);  // ASCII digits widen unchanged
    return SABstr(std::move(name));
}

void ObjectNameCounters::Reset()
{
    counters_.fill(1);
}

SABstr ObjectNameCounters::MakeDefaultObjectName(long kind)
{
    const DefaultObjectName name = DefaultObjectNameOf(kind);
    // Indexed by the counter kind, not the kind asked for: 12 would lie past the twelve counters,
    // but it maps to 2.
    std::uint32_t& counter = counters_[static_cast<std::size_t>(name.counterKind)];
    return NumberedName(SABstr(name.text), counter++);
}

SABstr MakeIdentifierName(const SABstr& text)
{
    if (text.isNull()) {
        return {};
    }
    const std::u16string_view whole = text.view();
    std::u16string identifier;
    bool letterSeen = false;
    for (std::size_t i = 0; i < whole.size();) {
        const std::size_t start = i;
        // The call moves i past the whole character, so the loop has no step of its own and start
        // to i spans one or two units. In "2a-b3" the 2 comes before a letter and is dropped, a is
        // kept, the hyphen is dropped, and b and 3 are kept, giving "ab3".
        const char32_t c = platform::com::nextCodePoint(whole, i);
        letterSeen = letterSeen || platform::com::isLetter(c);
        if (letterSeen && platform::com::isLetterOrDigit(c)) {
            identifier.append(whole.substr(start, i - start));
        }
    }
    return SABstr(std::move(identifier));
}

NameIdFault FindNameIdFault(const SABstr& name)
{
    const std::u16string_view text = name.view();
    if (text.empty()) {
        return NameIdFault::Missing;
    }
    // The empty case has returned by now, so there is a first character to read. "a1" passes; "1a"
    // fails here.
    std::size_t i = 0;
    if (!platform::com::isLetter(platform::com::nextCodePoint(text, i))) {
        return NameIdFault::BadCharacter;
    }
    while (i < text.size()) {
        if (!platform::com::isLetterOrDigit(platform::com::nextCodePoint(text, i))) {
            return NameIdFault::BadCharacter;
        }
    }
    return NameIdFault::None;
}

}  // namespace tolvark
