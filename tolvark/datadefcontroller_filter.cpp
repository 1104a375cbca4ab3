// The data-definition controller's filter operations: what the record and the group filter may
// refer to, the checks an item passes before it goes in, the removal of an item that keeps the
// filter's "AND"/"OR" chain well formed, and the submission of the filter actions
// (tolvark/action_datadef_filter.h), each change its own undoable unit.
//
// A filter is a flat list of items: field-range items (a field compared with values), lists of
// them, and operator items ("AND", "OR", "(", ")"). The server is told the whole filter text after
// each change, so an item the server could not parse must be refused before it is submitted.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "shared/lib/fieldutil.h"
#include "shared/lib/sabstr.h"
#include "shared/lib/throwiffailed.h"
#include "tolvark/action_datadef_filter.h"
#include "tolvark/datadefcontroller.h"
#include "tolvark/datadefcontroller_parts.h"

namespace tolvark {

using namespace datadef_parts;

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;

// The rule failures in ValidateFilterItem share one error code, qxErrInvalidFilterItem. The
// message id alone tells which rule was broken, so each rule has an id of its own.
constexpr UINT noRangeFieldMessage = 16928;
constexpr UINT cannotFilterOnMessage = 16929;
constexpr UINT unsupportedFieldTypeMessage = 16943;
constexpr UINT wrongValueCountMessage = 16986;
constexpr UINT invalidOperationMessage = 16987;
constexpr UINT invalidOperatorMessage = 16988;
constexpr UINT invalidParameterTypeMessage = 16996;
constexpr UINT unsubscriptedArrayMessage = 16997;
constexpr UINT subscriptRangeMessage = 16998;

// The operator text of an operator item; nothing for any other item.
std::optional<std::u16string> operatorText(sa::IPQXFilterItem* item)
{
    // An operator item with an empty text still yields a value here, an empty string, not nothing.
    // ValidateFilterItem therefore refuses it as a bad operator instead of treating it as another
    // kind of item.
    const ComPtr<sa::IPQXOperatorFilterItem> op = as<sa::IPQXOperatorFilterItem>(item);
    if (!op) {
        return std::nullopt;
    }
    ComBstr text;
    ThrowIfFailed(unitName, op->get_Operator(text.receive()));
    return std::u16string(text.view());
}

// Letter case is ignored, so "and" joins items just as "AND" does. Validation and removal both ask
// here, so they agree on what counts as a joining operator.
bool isConjunction(std::u16string_view text) noexcept
{
    return equalAsciiNoCase(text, u"AND") || equalAsciiNoCase(text, u"OR");
}

// ---- Field-range item rules ----

// How many values a range operation takes.
enum class ValueCount { none, one, two, any };

// Three answers are possible: a count, no count for a supported kind (the operation is wrong), or
// no count with supportedKind false (the field's type is wrong). The last two both lack a count,
// so a caller has to test supportedKind first to report the right one.
struct CountRule {
    std::optional<ValueCount> count;  // nothing: the operation does not apply to the kind
    bool supportedKind = true;
};

// Both ends belong to the range: between(6, 1, 6) is true.
bool between(LONG value, LONG low, LONG high) noexcept
{
    return value >= low && value <= high;
}

// The same operation number can mean a different count for another kind. Operation 3 takes one
// value on a number, a date or a text, but does not apply to a Boolean. An operation added to one
// branch therefore has to be considered for the others as well.
CountRule expectedValueCount(LONG valueKind, LONG operation)
{
    if (fieldutil::IsNumericValueKind(valueKind)) {
        if (operation == 0)
            return {ValueCount::none};
        if (between(operation, 1, 6))
            return {ValueCount::one};
        if (between(operation, 7, 8))
            return {ValueCount::two};
        if (between(operation, 9, 10))
            return {ValueCount::any};
        // Only the count is left out; supportedKind keeps its default of true. Operation 11 on a
        // number is thus reported as an invalid operation, not as an unsupported field type.
        return {std::nullopt};
    }
    if (valueKind == 8) {  // Boolean
        if (operation == 0 || operation == 15 || operation == 16)
            return {ValueCount::none};
        if (between(operation, 1, 2))
            return {ValueCount::one};
        return {std::nullopt};
    }
    if (fieldutil::IsDateTimeValueKind(valueKind)) {
        if (operation == 0)
            return {ValueCount::none};
        if (between(operation, 1, 6) || operation == 13 || operation == 14)
            return {ValueCount::one};
        if (between(operation, 7, 8))
            return {ValueCount::two};
        if (between(operation, 9, 10))
            return {ValueCount::any};
        return {std::nullopt};
    }
    if (valueKind == 11) {  // text: every operation applies; what is not a comparison takes no value
        if (between(operation, 1, 6) || operation == 17 || operation == 18 || operation == 21 || operation == 22) {
            return {ValueCount::one};
        }
        if (between(operation, 7, 8))
            return {ValueCount::two};
        if (between(operation, 9, 10) || operation == 19 || operation == 20 || operation == 23 || operation == 24) {
            return {ValueCount::any};
        }
        // Whatever the tests above did not pick lands here and must come with no values. Operation
        // 13 takes one value on a date, but on a text a single value with it is a wrong count.
        return {ValueCount::none};
    }
    return {std::nullopt, false};
}

// A value that names a parameter: "{?Name}" or "{?Name}[n]", blanks allowed before each part.
struct ParameterReference {
    // Blanks around the name are dropped, and the name may be empty: "{? }" still parses as a
    // reference.
    std::u16string name;
    std::optional<LONG> subscript;  // read saturating: a subscript past LONG's range stays valid
};

bool isBlank(char16_t c) noexcept
{
    return c == u' ' || c == u'\t';
}

// The whole text has to be the reference. "{?A}" gives the name A without a subscript and "{ ? A }
// [ 3 ]" gives A with 3, while "{?A}B" gives nothing and is then an ordinary value to the caller.
// Nothing returned is therefore not an error.
std::optional<ParameterReference> parseParameterReference(std::u16string_view text)
{
    std::size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < text.size() && isBlank(text[at])) {
            ++at;
        }
    };
    // Blanks are skipped even when the expected character is missing, so a failed call may still
    // have moved the position. That does no harm, because each failure ends the parse.
    const auto expect = [&](char16_t c) {
        skipBlanks();
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    };
    if (!expect(u'{') || !expect(u'?')) {
        return std::nullopt;
    }
    skipBlanks();
    // The first closing brace ends the name, so a name cannot contain one. Blanks inside the name
    // are kept; only those at its two ends go.
    const std::size_t close = text.find(u'}', at);
    if (close == std::u16string_view::npos) {
        return std::nullopt;
    }
    std::u16string_view name = text.substr(at, close - at);
    while (!name.empty() && isBlank(name.back())) {
        name.remove_suffix(1);
    }
    at = close + 1;
    ParameterReference reference{std::u16string(name), std::nullopt};
    skipBlanks();
    if (at == text.size()) {
        return reference;
    }
    if (!expect(u'[')) {
        return std::nullopt;
    }
    skipBlanks();
    const std::size_t digitsFrom = at;
    std::int64_t value = 0;
    constexpr std::int64_t most = std::numeric_limits<LONG>::max();
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
        value = value * 10 + (text[at] - u'0');
        // Clamping after each digit keeps the next multiplication far inside 64 bits, however many
        // digits follow. "[99999999999]" ends as 2147483647, the largest LONG, so the cast below
        // loses nothing.
        if (value > most) {
            value = most;
        }
        ++at;
    }
    // At least one digit is required, so "[]" is no reference. Neither is "[-1]", since the minus
    // sign is not a digit. "[0]" does parse, and is left for the range check in
    // ValidateFilterItem.
    if (at == digitsFrom || !expect(u']') || at != text.size()) {
        return std::nullopt;
    }
    reference.subscript = static_cast<LONG>(value);
    return reference;
}

// The texts among a value as a filter item holds it: a text itself, or the texts a discrete or a
// range value holds.
void collectTexts(const VARIANT& value, std::vector<std::u16string>& texts)
{
    // Texts are appended to what the vector already holds, so one vector can gather them across
    // several values. Numbers, dates and other plain values add nothing, as only a text can name a
    // parameter.
    if (value.vt == VT_BSTR) {
        texts.emplace_back(platform::com::bstrView(value.bstrVal));
        return;
    }
    IUnknown* object = value.vt == VT_DISPATCH  ? static_cast<IUnknown*>(value.pdispVal)
                       : value.vt == VT_UNKNOWN ? value.punkVal
                                                : nullptr;
    if (const ComPtr<sa::IPQXDiscreteValue> discrete = as<sa::IPQXDiscreteValue>(object)) {
        platform::com::ComVariant inner;
        ThrowIfFailed(unitName, discrete->get_Value(inner.receive()));
        collectTexts(inner.get(), texts);
    } else if (const ComPtr<sa::IPQXRangeValue> range = as<sa::IPQXRangeValue>(object)) {
        // Either end may name a parameter, so both are gathered: a range from "{?Low}" to
        // "{?High}" adds two texts, the begin value first.
        platform::com::ComVariant begin;
        platform::com::ComVariant end;
        ThrowIfFailed(unitName, range->get_BeginValue(begin.receive()));
        ThrowIfFailed(unitName, range->get_EndValue(end.receive()));
        collectTexts(begin.get(), texts);
        collectTexts(end.get(), texts);
    }
}

}  // namespace

// ---- What each filter may refer to ----

bool CDataDefController::IsRecordFilterField(sa::IPQXField* field)
{
    // A summary is not among these three kinds, so the record filter refuses it although the group
    // filter accepts it. Being one of the kinds is not enough either: the field's value kind must
    // also be valid.
    if (!as<sa::IPQXDatabaseField>(field) && !as<sa::IPQXFormulaField>(field) && !as<sa::IPQXParameterField>(field)) {
        return false;
    }
    LONG valueKind = -1;
    call([&] { return field->get_ValueKind(&valueKind); });
    return fieldutil::IsValidValueKind(valueKind);
}

bool CDataDefController::IsGroupFilterField(sa::IPQXField* field)
{
    if (field == nullptr) {
        return false;
    }
    // The group filter is applied once the groups are formed: it can compare what is known per
    // group, a summary or the value the group is formed on.
    return static_cast<bool>(as<sa::IPQXSummaryField>(field)) || FindGroupByField(0, field) >= 0;
}

bool CDataDefController::CanFilterOn(LONG filterKind, IUnknown* field)
{
    // An unknown filter kind is a caller's mistake and raises, whereas an object that is not a
    // field is simply answered with false. Past this test the kind is one of the two, which the
    // choice at the end relies on.
    if (filterKind != filter_kind::record && filterKind != filter_kind::group) {
        raise(E_INVALIDARG, 0);
    }
    const ComPtr<sa::IPQXField> asField = as<sa::IPQXField>(field);
    if (!asField) {
        return false;
    }
    return filterKind == filter_kind::record ? IsRecordFilterField(asField.get()) : IsGroupFilterField(asField.get());
}

// ---- Item validation ----

void CDataDefController::ValidateFilterItem(LONG filterKind, sa::IPQXFilterItem* item)
{
    // Each item is judged by itself, without its neighbours: a bracket passes here whether or not
    // it has a partner. The checks go from the item's kind to its field, operation, number of
    // values and finally the parameters the values name, each step using what the earlier ones
    // established.
    if (item == nullptr) {
        raise(E_POINTER, 0);
    }
    if (const std::optional<std::u16string> op = operatorText(item)) {
        if (!isConjunction(*op) && *op != u"(" && *op != u")") {
            fail(qxErrInvalidFilterItem, invalidOperatorMessage);
        }
        return;
    }
    if (const ComPtr<sa::IPQXFieldRangeListFilterItem> list = as<sa::IPQXFieldRangeListFilterItem>(item)) {
        // A list goes into the filter as its items would, one by one.
        ComPtr<sa::IPQXFilterItems> items;
        call([&] { return list->get_Items(items.put()); });
        const LONG count = countOf(items.get(), unitName);
        for (LONG i = 0; i < count; ++i) {
            ComPtr<sa::IPQXFilterItem> inner;
            call([&] { return items->get_Item(i, inner.put()); });
            // The recursion applies the full rules to each inner item, including a list within a
            // list. The first one refused ends the check for the whole list, and an empty list
            // passes.
            ValidateFilterItem(filterKind, inner.get());
        }
        return;
    }
    const ComPtr<sa::IPQXFieldRangeFilterItem> range = as<sa::IPQXFieldRangeFilterItem>(item);
    if (!range) {
        return;
    }

    ComPtr<sa::IPQXField> field;
    call([&] { return range->get_RangeField(field.put()); });
    if (!field) {
        fail(qxErrInvalidFilterItem, noRangeFieldMessage);
    }
    if (!CanFilterOn(filterKind, field.get())) {
        fail(qxErrInvalidFilterItem, cannotFilterOnMessage);
    }

    LONG valueKind = -1;
    LONG operation = -1;
    call([&] { return field->get_ValueKind(&valueKind); });
    call([&] { return range->get_Operation(&operation); });
    const CountRule rule = expectedValueCount(valueKind, operation);
    // This test comes before the one for a missing count because an unsupported kind has no count
    // either, and would otherwise be reported as a bad operation.
    if (!rule.supportedKind) {
        fail(qxErrInvalidFilterItem, unsupportedFieldTypeMessage);
    }
    if (!rule.count) {
        fail(qxErrInvalidFilterItem, invalidOperationMessage);
    }

    ComPtr<sa::IPQXValues> values;
    call([&] { return range->get_Values(values.put()); });
    const LONG valueCount = countOf(values.get(), unitName);
    // For "any" this also gives 2, which is harmless because the comparison below is skipped in
    // that case. Reading the count is valid only because a rule without one has already failed
    // above.
    const LONG fixed = *rule.count == ValueCount::none ? 0 : *rule.count == ValueCount::one ? 1 : 2;
    if (*rule.count != ValueCount::any && valueCount != fixed) {
        fail(qxErrInvalidFilterItem, wrongValueCountMessage);
    }

    // Values and texts are counted apart: a range value is one value for the count above but may
    // add two texts here. The texts are examined whatever the field's kind, so a text value
    // written like a reference is checked as one.
    std::vector<std::u16string> texts;
    for (LONG i = 0; i < valueCount; ++i) {
        platform::com::ComVariant value;
        call([&] { return values->get_Item(i, value.receive()); });
        collectTexts(value.get(), texts);
    }
    const ComPtr<sa::IPQXFields> parameters = parameterFields();
    const LCID lcid = localeId();
    for (const std::u16string& text : texts) {
        const std::optional<ParameterReference> reference = parseParameterReference(text);
        if (!reference) {
            continue;
        }
        // A parameter that is unnamed or not found stays null and counts as single-valued. With
        // such a name "{?X}" passes, while "{?X}[2]" is refused because only an array can take a
        // subscript.
        ComPtr<sa::IPQXParameterField> parameter;
        if (!reference->name.empty()) {
            const ComBstr name(reference->name);
            LONG index = -1;
            call([&] { return parameters->FindByName(name.get(), lcid, &index); });
            if (index >= 0) {
                parameter = GetParameterField(index);
            }
        }
        VARIANT_BOOL multiple = VARIANT_FALSE;
        if (parameter) {
            call([&] { return parameter->get_AllowMultiValue(&multiple); });
        }
        // For an array, the operation decides whether the subscript may be left out: with
        // operation 1 a multi-value "{?P}" passes whole, but with operation 3 it has to be written
        // like "{?P}[1]".
        const bool isArray = multiple != VARIANT_FALSE;
        if (reference->subscript && !isArray) {
            fail(qxErrInvalidFilterItem, invalidParameterTypeMessage);
        }
        // The comparisons and periods take one value each: an array must say which of its values.
        if (between(operation, 3, 14) && isArray && !reference->subscript) {
            fail(qxErrInvalidFilterItem, unsubscriptedArrayMessage);
        }
        // Subscripts count from 1, so "{?P}[0]" is refused here. Only the lower bound is checked,
        // as the number of values is not looked at.
        if (reference->subscript && *reference->subscript < 1) {
            fail(qxErrInvalidFilterItem, subscriptRangeMessage);
        }
    }
}

// ---- Removal with repair ----

LONG CDataDefController::RemoveFilterItemWithOperator(LONG filterKind, LONG index, bool repair)
{
    // Returns the position, as numbered before the removal, of the operator that went along with
    // the item, or -1 when the item went alone. A caller that mirrors the list needs this to drop
    // the same two entries.
    const ComPtr<sa::IPQXFilterItems> items = filterItems(filterKind);
    const LONG count = countOf(items.get(), unitName);
    if (index < 0 || index >= count) {
        raise(DISP_E_BADINDEX, 0);
    }
    const LCID lcid = localeId();
    // Each call submits an action of its own and fetches the filter again, so removing a pair
    // takes two submissions. The second position must be given as it stands after the first
    // removal.
    const auto removeAt = [&](LONG at) {
        const ComPtr<CRemoveFieldRangeItemAction> action = newRemoveFieldRangeItemAction(*this, lcid);
        call([&] { return action->InitForFilterItem(filterKind, GetFilter(filterKind).get()); });
        call([&] { return action->SetRemoveTarget(at); });
        SubmitAction(unitOf(action), false);
    };
    const auto itemAt = [&](LONG at) {
        ComPtr<sa::IPQXFilterItem> item;
        call([&] { return items->get_Item(at, item.put()); });
        return item;
    };

    // Repair is meant for single field-range items. An operator, a bracket or a list is removed
    // alone even when repair is asked for.
    if (!repair || !as<sa::IPQXFieldRangeFilterItem>(itemAt(index).get())) {
        removeAt(index);
        return -1;
    }

    // A neighbour that is neither a conjunction nor the bracket on its side means the filter is not
    // the simple chain repair understands: only the item goes.
    bool previousRemovable = false;
    // Both neighbours are read and judged before anything is removed, so the decision rests on the
    // unchanged list. An opening bracket before the item is acceptable but stays; only a
    // conjunction may go with the item.
    if (index > 0) {
        const std::optional<std::u16string> previous = operatorText(itemAt(index - 1).get());
        if (!previous || (!isConjunction(*previous) && *previous != u"(")) {
            removeAt(index);
            return -1;
        }
        previousRemovable = isConjunction(*previous);
    }
    bool nextRemovable = false;
    if (index + 1 < count) {
        const std::optional<std::u16string> next = operatorText(itemAt(index + 1).get());
        if (!next || (!isConjunction(*next) && *next != u")")) {
            removeAt(index);
            return -1;
        }
        nextRemovable = isConjunction(*next);
    }

    // With a conjunction on both sides the earlier one goes. In "A AND B OR C", removing B at 2
    // first removes "AND" at 1; B then slides to 1 and the same position is removed again. "A OR
    // C" is left and 1 is returned.
    if (previousRemovable) {
        removeAt(index - 1);
        removeAt(index - 1);
        return index - 1;
    }
    // This serves the first item of the filter or of a bracket. In "A AND B", removing A at 0
    // takes "AND" at 1 first, which leaves A's own position unchanged for the second call. The
    // result is 1.
    if (nextRemovable) {
        removeAt(index + 1);
        removeAt(index);
        return index + 1;
    }
    removeAt(index);
    return -1;
}

// ---- Submitting the filter actions ----

LONG CDataDefController::SubmitAddFilterItem(LONG filterKind, sa::IPQXFilter* filter, LONG index,
                                             sa::IPQXFilterItem* item)
{
    // The action has to know its filter and its target before it is submitted. The item is not
    // validated here, so callers must have done that, as AddFilterItem does.
    const ComPtr<CAddFieldRangeItemAction> action = newAddFieldRangeItemAction(*this, localeId());
    call([&] { return action->InitForFilterItem(filterKind, filter); });
    call([&] { return action->SetAddTarget(index, item); });
    SubmitAction(unitOf(action), false);
    // The position is read back from the action after submission, not taken from the argument, so
    // the caller gets what the action reports.
    LONG added = -1;
    call([&] { return action->get_Index(&added); });
    return added;
}

void CDataDefController::SubmitMoveFilterItem(LONG filterKind, sa::IPQXFilter* filter, LONG from, LONG to)
{
    const ComPtr<CMoveFieldRangeItemAction> action = newMoveFieldRangeItemAction(*this, localeId());
    call([&] { return action->InitForFilter(filterKind, filter); });
    call([&] { return action->SetMoveTarget(from, to); });
    SubmitAction(unitOf(action), false);
}

void CDataDefController::SubmitModifyFilterItem(LONG filterKind, sa::IPQXFilter* filter, LONG index,
                                                sa::IPQXFilterItem* item)
{
    const ComPtr<CModifyFieldRangeItemAction> action = newModifyFieldRangeItemAction(*this, localeId());
    call([&] { return action->InitForFilter(filterKind, filter); });
    call([&] { return action->SetModifyTarget(index, item); });
    SubmitAction(unitOf(action), false);
}

// ---- The filter controllers' operations ----

LONG CDataDefController::AddFilterItem(LONG filterKind, LONG index, IUnknown* item)
{
    // An object that is not a filter item ends in E_POINTER, not in a filter-rule error.
    const ComPtr<sa::IPQXFilterItem> filterItem = as<sa::IPQXFilterItem>(item);
    if (!filterItem) {
        raise(E_POINTER, 0);
    }
    // Validation throws on a bad item, so a refused one never reaches an action and leaves no step
    // to undo.
    ValidateFilterItem(filterKind, filterItem.get());
    return SubmitAddFilterItem(filterKind, GetFilter(filterKind).get(), index, filterItem.get());
}

void CDataDefController::MoveFilterItemChecked(LONG filterKind, LONG from, LONG to)
{
    // Moving an item onto itself submits nothing, which keeps an empty step out of the undo
    // history.
    if (from == to) {
        return;
    }
    SubmitMoveFilterItem(filterKind, GetFilter(filterKind).get(), from, to);
}

void CDataDefController::ModifyFilterItemChecked(LONG filterKind, LONG index, IUnknown* item)
{
    // The position is checked before the item, so when both are wrong the caller hears about the
    // index.
    if (index < 0 || index >= countOf(filterItems(filterKind).get(), unitName)) {
        raise(DISP_E_BADINDEX, 0);
    }
    const ComPtr<sa::IPQXFilterItem> filterItem = as<sa::IPQXFilterItem>(item);
    if (!filterItem) {
        raise(E_POINTER, 0);
    }
    ValidateFilterItem(filterKind, filterItem.get());
    SubmitModifyFilterItem(filterKind, GetFilter(filterKind).get(), index, filterItem.get());
}

void CDataDefController::ModifyFilter(LONG filterKind, sa::IPQXFilter* filter)
{
    // Here the whole filter is replaced: the current one initialises the action and the given one
    // is its target. The -1 stands where SubmitModifyFilterItem passes an item's position, since
    // no single item is meant.
    const ComPtr<CModifyFilterAction> action = newModifyFilterAction(*this, localeId());
    call([&] { return action->InitForFilter(filterKind, GetFilter(filterKind).get()); });
    call([&] { return action->SetModifyTarget(-1, filter); });
    SubmitAction(unitOf(action), false);
}

}  // namespace tolvark
