// fieldutil: the value-kind table, the reading of formula names and the sameness of fields and
// groups.
#include "shared/lib/fieldutil.h"

#include <array>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/LocaleText.h"
#include "platform/reportserver/ModelInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/sabstr.h"

namespace fieldutil {
namespace {

// Classifies report fields by numeric value kind and by the form of their formula name, builds
// those names from model objects, and compares fields and groups. GetFieldKindFromName reads the
// forms FormulaName writes, so the two must change together. FormulaName calls itself through the
// summary and group helpers, since those names contain the names of other fields. Model getters
// run through one helper that turns a failing HRESULT into a raised error, whereas a field lacking
// an interface is an ordinary answer. The table of special fields serves both the name test and
// outside callers.
constexpr std::array<SpecialFieldInfo, 18> specialFieldTable{{
    {9, u"PageNumber", 5},
    {11, u"TotalPageCount", 5},
    {19, u"PageNofM", 11},
    {12, u"ReportTitle", 11},
    {13, u"ReportComments", 11},
    {16, u"FileName", 11},
    {17, u"FileAuthor", 11},
    {18, u"FileCreationDate", 9},
    {2, u"PrintDate", 9},
    {3, u"PrintTime", 10},
    {6, u"DataDate", 9},
    {7, u"DataTime", 10},
    {4, u"ModificationDate", 9},
    {5, u"ModificationTime", 10},
    {8, u"RecordNumber", 5},
    {10, u"GroupNumber", 5},
    {14, u"RecordSelection", 11},
    {15, u"GroupSelection", 11},
}};

// Names compare the same whatever the user's language, so a Turkish locale cannot change them.
constexpr LCID nameLcid = 0x0409;

// The whole name has to match, apart from case: "pagenumber" is found, "Page" is not.
bool isSpecialFieldName(std::u16string_view name)
{
    for (const SpecialFieldInfo& field : specialFieldTable) {
        if (platform::com::compareNoCase(name, field.name, nameLcid) == 0) {
            return true;
        }
    }
    return false;
}

constexpr std::string_view unitName = "fieldutil";

using platform::com::ComPtr;

// An outgoing call to a model object; a failure is raised at the caller's line.
template <typename Call>
void call(Call&& outgoing, std::source_location where = std::source_location::current())
{
    sa_error::Call(unitName, std::forward<Call>(outgoing), where);
}

SABstr nameOf(sa::IPQXField& field)
{
    platform::com::ComBstr name;
    call([&] { return field.get_Name(name.receive()); });
    return SABstr::fromBstr(name.get());
}

// Asks what sort of field this is. A failed QueryInterface means "not that sort" and gives null
// instead of raising, which lets FormulaName try one interface after another.
template <typename Interface>
ComPtr<Interface> faceOf(sa::IPQXField& field)
{
    ComPtr<Interface> face;
    if (FAILED(field.QueryInterface(Interface::iid, face.putVoid()))) {
        face = nullptr;
    }
    return face;
}

// One reader for several text getters, chosen by member pointer. A failure is raised with the line
// of the call in here, whichever getter was passed.
template <typename Object>
SABstr textOf(Object& object, HRESULT (Object::*get)(BSTR*))
{
    platform::com::ComBstr text;
    call([&] { return (object.*get)(text.receive()); });
    return SABstr::fromBstr(text.get());
}

// "{" + prefix + name + "}", unless the name is in that form already.
SABstr braced(std::u16string_view prefix, std::u16string_view name)
{
    // With prefix "@", "Total" becomes "{@Total}" and "{@Total}" stays as it is. The prefix is
    // part of the test, so a name in braces without it is still wrapped.
    const std::u16string opening = u"{" + std::u16string(prefix);
    if (name.starts_with(opening) && name.ends_with(u'}')) {
        return SABstr(name);
    }
    return SABstr(opening + std::u16string(name) + u"}");
}

// The formula name of a group's condition field; empty without group or field.
std::u16string conditionFormulaName(sa::IPQXGroup* group)
{
    if (group == nullptr) {
        return {};
    }
    ComPtr<sa::IPQXField> condition;
    call([&] { return group->get_ConditionField(condition.put()); });
    return std::u16string(FormulaName(condition.get()).view());
}

// Summing Amount of Orders gives "Sum ({Orders.Amount})", and grouping by Region makes it "Sum
// ({Orders.Amount}, {Orders.Region})". The space before the parenthesis belongs to the name.
SABstr summaryFormulaName(sa::IPQXSummaryField& summary)
{
    LONG operation = 0;
    call([&] { return summary.get_Operation(&operation); });
    ComPtr<sa::IPQXField> summarized;
    ComPtr<sa::IPQXGroup> group;
    call([&] { return summary.get_SummarizedField(summarized.put()); });
    call([&] { return summary.get_Group(group.put()); });
    std::u16string name = sa::summaryOperationName(operation);
    name += u" (";
    name += FormulaName(summarized.get()).view();
    if (group) {
        name += u", ";
        name += conditionFormulaName(group.get());
    }
    name += u")";
    return SABstr(std::move(name));
}

// Two nulls count as equal through the pointer test. Otherwise only the first object's Equals
// decides; the second is never asked.
bool sameOptions(sa::IPQXGroupOptions* a, sa::IPQXGroupOptions* b)
{
    if (a == b) {
        return true;
    }
    if (a == nullptr || b == nullptr) {
        return false;
    }
    VARIANT_BOOL equal = VARIANT_FALSE;
    call([&] { return a->Equals(b, &equal); });
    return equal != VARIANT_FALSE;
}

}  // namespace

std::span<const SpecialFieldInfo> SpecialFields()
{
    // The table has static storage, so the span stays valid for the whole run.
    return specialFieldTable;
}

// Kinds 0 to 5 alternate signed and unsigned at 8, 16 and 32 bits. Gaps such as 16 to 19, negative
// kinds and anything above 22 end in VT_ERROR.
VARTYPE GetVarTypeFromValueKind(long valueKind)
{
    switch (valueKind) {
        case 0:
            return VT_I1;
        case 1:
            return VT_UI1;
        case 2:
            return VT_I2;
        case 3:
            return VT_UI2;
        case 4:
            return VT_I4;
        case 5:
            return VT_UI4;
        case 6:
        case 7:
            return VT_R8;
        case 8:
            return VT_BOOL;
        case 9:
        case 10:
        case 15:
            return VT_DATE;
        case 11:
        case 12:
        case 13:
            return VT_BSTR;
        case 14:
        case 20:
        case 21:
        case 22:
            return VT_BLOB;
        default:
            return VT_ERROR;
    }
}

bool IsNumericValueKind(long valueKind)
{
    return valueKind >= 0 && valueKind <= 7;
}

bool IsDateTimeValueKind(long valueKind)
{
    return valueKind == 9 || valueKind == 10 || valueKind == 15;
}

// Narrower than the type table: 12 and 13 map to VT_BSTR, and 14 and 20 to 22 to VT_BLOB, yet all
// of them are refused here.
bool IsValidValueKind(long valueKind)
{
    return (valueKind >= 0 && valueKind <= 11) || valueKind == 15;
}

// Kinds 0 and 7 match as numbers, 9 and 15 as dates, but 11 and 12 do not, though both travel as
// VT_BSTR. Equality needs no valid kind, so 99 matches 99.
bool AreCompatibleValueKinds(long a, long b)
{
    return (IsNumericValueKind(a) && IsNumericValueKind(b)) || (IsDateTimeValueKind(a) && IsDateTimeValueKind(b)) ||
           a == b;
}

long CheckValueKind(long valueKind)
{
    return IsValidValueKind(valueKind) ? 1 : 0;
}

// Braced names are settled by their second character alone; the closing brace is not checked. A
// lone "{" is too short for that test and ends as NoFieldKind.
FieldNameKind GetFieldKindFromName(std::u16string_view formulaName)
{
    if (formulaName.size() >= 2 && formulaName[0] == u'{') {
        switch (formulaName[1]) {
            case u'#':
                return RunningTotalField;
            case u'@':
            case u'%':
                return FormulaField;
            case u'?':
                return ParameterField;
            default:
                return DatabaseField;
        }
    }
    if (formulaName.empty()) {
        return NoFieldKind;
    }
    // Must come before the summary test, because "GroupName ({Orders.Region})" also holds a pair
    // of parentheses and would be taken for a summary.
    if (formulaName.starts_with(u"GroupName (")) {
        return GroupNameField;
    }
    if (isSpecialFieldName(formulaName)) {
        return SpecialField;
    }
    const std::size_t open = formulaName.find(u'(');
    // The search for ")" starts after the "(", so "Sum ({Orders.Amount})" is a summary while ")("
    // is not.
    if (open != std::u16string_view::npos && formulaName.find(u')', open + 1) != std::u16string_view::npos) {
        return SummaryField;
    }
    return NoFieldKind;
}

SABstr FormulaName(sa::IPQXField* field)
{
    if (field == nullptr) {
        return {};
    }
    // The interfaces are tried in a fixed order and the first one found decides the form, so
    // moving a test matters for an object that offers several.
    if (const auto database = faceOf<sa::IPQXDatabaseField>(*field)) {
        const SABstr alias = textOf<sa::IPQXDatabaseField>(*database, &sa::IPQXDatabaseField::get_TableAlias);
        const SABstr name = nameOf(*field);
        return alias.empty() ? SABstr(u"{" + std::u16string(name.view()) + u"}")
                             : SABstr(u"{" + std::u16string(alias.view()) + u"." + std::u16string(name.view()) + u"}");
    }
    if (faceOf<sa::IPQXFormulaField>(*field)) {
        return braced(u"@", nameOf(*field).view());
    }
    if (faceOf<sa::IPQXParameterField>(*field)) {
        return braced(u"?", nameOf(*field).view());
    }
    if (const auto summary = faceOf<sa::IPQXSummaryField>(*field)) {
        return summaryFormulaName(*summary);
    }
    // Without a group or condition field the result is "GroupName ()", which GetFieldKindFromName
    // still reads as a group name.
    if (const auto groupName = faceOf<sa::IPQXGroupNameField>(*field)) {
        ComPtr<sa::IPQXGroup> group;
        call([&] { return groupName->get_Group(group.put()); });
        return SABstr(u"GroupName (" + conditionFormulaName(group.get()) + u")");
    }
    return nameOf(*field);
}

SABstr NameText(sa::IPQXField* field, LCID, long style)
{
    if (field == nullptr) {
        return {};
    }
    // An empty heading, or a field that is not a database field, falls through to the plain name.
    if (style == headingNameStyle) {
        if (const auto database = faceOf<sa::IPQXDatabaseField>(*field)) {
            SABstr heading = textOf<sa::IPQXDatabaseField>(*database, &sa::IPQXDatabaseField::get_HeadingText);
            if (!heading.empty()) {
                return heading;
            }
        }
    }
    return nameOf(*field);
}

// Identical pointers, two nulls included, are answered without calling the model.
bool IsSameField(sa::IPQXField* a, sa::IPQXField* b)
{
    if (a == b) {
        return true;
    }
    if (a == nullptr || b == nullptr) {
        return false;
    }
    return SABstr::Equal(nameOf(*a), nameOf(*b), true);
}

// The options are fetched only once the condition fields agree. Two groups that both lack a
// condition field pass that step and are then decided by their options.
bool IsSameGroup(sa::IPQXGroup* a, sa::IPQXGroup* b)
{
    if (a == b) {
        return true;
    }
    if (a == nullptr || b == nullptr) {
        return false;
    }
    ComPtr<sa::IPQXField> fieldA;
    ComPtr<sa::IPQXField> fieldB;
    call([&] { return a->get_ConditionField(fieldA.put()); });
    call([&] { return b->get_ConditionField(fieldB.put()); });
    if (!IsSameField(fieldA.get(), fieldB.get())) {
        return false;
    }
    ComPtr<sa::IPQXGroupOptions> optionsA;
    ComPtr<sa::IPQXGroupOptions> optionsB;
    call([&] { return a->get_GroupOptions(optionsA.put()); });
    call([&] { return b->get_GroupOptions(optionsB.put()); });
    return sameOptions(optionsA.get(), optionsB.get());
}

}  // namespace fieldutil
