// The parts of the report definition's naming rules that need no report definition: the default
// texts of report objects and sections, the object-name counters, identifiers made from field
// names, and the character rule of a name. The report-definition controller joins them with its
// lookups in the definition (a name is unique only against what the definition holds).
//
// Letters and digits are Unicode's, read a code point at a time (a surrogate pair is one
// character), so a name such as "Café" or "中文" is an identifier wherever it is made or checked.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "shared/lib/sabstr.h"

namespace tolvark {

// The default-name text of a report-object kind and the kind whose counter numbers it: a field
// heading (12) is numbered with text objects (2); kind 0 and every unknown kind are "Invalid",
// numbered by counter 0.
struct DefaultObjectName {
    std::u16string_view text;
    long counterKind;
};
DefaultObjectName DefaultObjectNameOf(long kind);

// The section-name text of an area kind ("Detail" for 4); empty for kinds without one (6 too).
std::u16string_view SectionNameTextOf(long areaKind);

// prefix followed by number in plain decimal digits (no sign, separators or leading zeros).
SABstr NumberedName(const SABstr& prefix, std::uint32_t number);

// The counters that number default object names, one per counter kind 0 to 11, each starting at
// 1; a name takes the counter's value and advances it. Counters are never lowered but by Reset.
class ObjectNameCounters {
public:
    ObjectNameCounters() { Reset(); }
    void Reset();
    // The next default name of a kind ("Text1", then "Text2" for a field heading).
    SABstr MakeDefaultObjectName(long kind);

private:
    std::array<std::uint32_t, 12> counters_{};
};

// An identifier from a text: characters before the first letter are dropped, and after it every
// character that is not a letter or digit ("1st Order-Date" gives "stOrderDate"). The result may be
// empty; a null text gives the null string.
SABstr MakeIdentifierName(const SABstr& text);

// What is wrong with a name as an identifier of an area, section or report object, as the message
// to raise (the caller picks the HRESULT): nothing, a missing (null or empty) name, or a first
// character that is no letter or a later one that is neither letter nor digit.
enum class NameIdFault : unsigned {
    None = 0,
    Missing = 16955,       // "Object name is missing."
    BadCharacter = 17108,  // "The characters of name ID must be alphabetic or numeric."
};
NameIdFault FindNameIdFault(const SABstr& name);

}  // namespace tolvark
