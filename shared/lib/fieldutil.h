// fieldutil: classifying report fields, by the value kind of their data (0 to 22) and by the
// form of their formula name (database field, formula, parameter, special field, summary ...),
// and telling whether two fields or two groups of the data definition are the same one.
#pragma once

#include <span>
#include <string_view>

#include "platform/com/Variant.h"
#include "shared/lib/sabstr.h"

namespace sa {
struct IPQXField;
struct IPQXGroup;
}  // namespace sa

namespace fieldutil {

// The VARIANT type code of binary data; the runtime's VARENUM stops at the types a VARIANT holds.
inline constexpr VARTYPE VT_BLOB = 65;

// What the form of a formula name says the field is.
enum FieldNameKind : long {
    NoFieldKind = 0,
    DatabaseField = 1,
    FormulaField = 2,
    ParameterField = 3,
    SpecialField = 4,
    SummaryField = 5,
    GroupNameField = 6,
    RunningTotalField = 7,
};

struct SpecialFieldInfo {
    long id;
    std::u16string_view name;
    long valueKind;
};

// The report's special fields (page number, print date ...), in the order names are matched.
std::span<const SpecialFieldInfo> SpecialFields();

// The type a value of that kind travels as: numbers as their integer types or VT_R8, Booleans,
// dates and times as VT_DATE, texts as VT_BSTR, binary kinds as VT_BLOB, and VT_ERROR for kinds
// outside the table.
VARTYPE GetVarTypeFromValueKind(long valueKind);
// Kinds 0 to 7.
bool IsNumericValueKind(long valueKind);
// Date, time and date-time: kinds 9, 10 and 15.
bool IsDateTimeValueKind(long valueKind);
// The kinds whose values can be read and shown: 0 to 11 and 15.
bool IsValidValueKind(long valueKind);
// Both numeric, both date/time, or the same kind.
bool AreCompatibleValueKinds(long a, long b);
// IsValidValueKind as 1 or 0, for callers that store the answer as a number.
long CheckValueKind(long valueKind);

// "{#..." running total, "{@..." and "{%..." formula, "{?..." parameter, other "{..." database
// field; "GroupName (..." group name; a special-field name (case ignored); a name with "(" and a
// later ")" a summary; anything else, and the empty name, none.
FieldNameKind GetFieldKindFromName(std::u16string_view formulaName);

// The name by which report objects and formulas refer to the field, built from the field's plain
// name: "{Alias.Name}" for a database field ("{Name}" without alias), "{@Name}" for a formula,
// "{?Name}" for a parameter, "Sum ({T.F})" or "Sum ({T.F}, {T.G})" for a summary (its summarized
// field and its group's condition field by their formula names), "GroupName ({T.G})" for a group
// name; any other field (a special field) by its name as it is. A name already in its formula form
// is kept. Empty for null. A failing call to a field is raised (unit "fieldutil").
SABstr FormulaName(sa::IPQXField* field);
// The text that shows the field to a user in that language: its name, or, for style 5, a database
// field's heading text when it has one. Empty for null. A failing call is raised (unit "fieldutil").
inline constexpr long headingNameStyle = 5;
SABstr NameText(sa::IPQXField* field, LCID lcid, long style);

// The same pointer, or two fields whose names are equal without regard to case (a field without
// a name counts as the empty name); a null on one side only is not. A failing call to a field is
// raised (unit "fieldutil").
bool IsSameField(sa::IPQXField* a, sa::IPQXField* b);
// The same pointer, or the same condition field (IsSameField) and equal group options (the same
// options object, or the first one's own Equals); a null on one side only, group or options, is
// not. A failing call to a group or its options is raised (unit "fieldutil").
bool IsSameGroup(sa::IPQXGroup* a, sa::IPQXGroup* b);

}  // namespace fieldutil
