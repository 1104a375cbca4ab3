// The data-definition controller's checks of what a client hands in before any action is made: a
// summary field (its operation, summarized field and group), a group (condition field and
// options), a sort (its field, a summary's group and the direction) and a parameter field (its
// properties, its default and current values, and those values against its minimum and maximum).
// Each rule raises at once with its own message, so the first broken rule is the one the client
// hears of; nothing has been changed by then.
#include <algorithm>
#include <compare>
#include <optional>
#include <string_view>
#include <tuple>

#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/OleDate.h"
#include "platform/com/VariantChange.h"
#include "shared/lib/fieldutil.h"
#include "shared/lib/throwiffailed.h"
#include "tolvark/datadefcontroller.h"
#include "tolvark/datadefcontroller_parts.h"

namespace tolvark {

using namespace datadef_parts;

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;

// Summary operations 0 to 9; these need a numeric summarized field (sums, averages, deviations,
// variances), the others (counts, maximum, minimum, distinct count) take any field.
constexpr LONG lastSummaryOperation = 9;
constexpr bool needsNumericField(LONG operation)
{
    return (operation >= 0 && operation <= 3) || operation == 7 || operation == 8;
}

constexpr LONG lastDateCondition = 11;

// Sort directions: 0 and 1 for every sort, 4 to 7 (the Top N orders) for a Top N sort only.
constexpr bool isPlainDirection(LONG direction)
{
    return direction == 0 || direction == 1;
}
constexpr bool isTopNDirection(LONG direction)
{
    return direction >= 4 && direction <= 7;
}

// Parameter types: 0 a report's own parameter; 1 and 2 a stored procedure's.
constexpr bool isStoredProcedureParameter(LONG parameterType)
{
    return parameterType == 1 || parameterType == 2;
}
constexpr LONG rangeOnly = 0;
constexpr LONG discreteOnly = 1;
constexpr LONG discreteAndRange = 2;
constexpr LONG lastSortOrder = 4;
constexpr LONG lastSortMethod = 1;

// Value kinds of the time parts: a date (9), a time (10) or both (15).
constexpr LONG dateKind = 9;
constexpr LONG timeKind = 10;

template <typename Getter>
LONG readLong(Getter&& getter)
{
    LONG value = 0;
    ThrowIfFailed(unitName, getter(&value));
    return value;
}

template <typename Getter>
bool readFlag(Getter&& getter)
{
    VARIANT_BOOL value = VARIANT_FALSE;
    ThrowIfFailed(unitName, getter(&value));
    return value != VARIANT_FALSE;
}

template <typename Getter>
std::u16string readText(Getter&& getter)
{
    ComBstr value;
    ThrowIfFailed(unitName, getter(value.receive()));
    return std::u16string(value.view());
}

template <typename Getter>
ComVariant readVariant(Getter&& getter)
{
    ComVariant value;
    ThrowIfFailed(unitName, getter(value.receive()));
    return value;
}

LONG valueKindOf(sa::IPQXField* field)
{
    return field == nullptr ? -1 : readLong([&](LONG* kind) { return field->get_ValueKind(kind); });
}

bool isUnset(const VARIANT& value)
{
    return value.vt == VT_EMPTY || value.vt == VT_NULL;
}

// The value as one of the parameter's value kind, in the neutral locale; none when it cannot be.
std::optional<ComVariant> convertTo(const VARIANT& value, VARTYPE type)
{
    if (isUnset(value) || type == VT_ERROR || type == fieldutil::VT_BLOB) {
        return std::nullopt;
    }
    ComVariant converted;
    if (FAILED(VariantChangeTypeEx(converted.receive(), &value, 1024, 0, type))) {
        return std::nullopt;
    }
    return converted;
}

// A date compared by the parts the parameter's kind shows: a date by its day, a time by its time
// of day, a date-time by both; never below the second.
using DateParts = std::tuple<int, int, int, int, int, int>;
DateParts datePartsOf(DATE date, LONG valueKind)
{
    platform::com::CalendarTime time;
    if (!platform::com::calendarFromDate(date, &time)) {
        return {};
    }
    if (valueKind == dateKind) {
        return {time.year, time.month, time.day, 0, 0, 0};
    }
    if (valueKind == timeKind) {
        return {0, 0, 0, time.hour, time.minute, time.second};
    }
    return {time.year, time.month, time.day, time.hour, time.minute, time.second};
}

// The message ids of the minimum-and-maximum rule, which come as a default-values id and the
// current-values id after it.
struct BoundMessages {
    UINT incompatible;  // the bound cannot be read as the parameter's type
    UINT beyond;        // the value lies beyond the bound
    UINT length;        // a text's length lies beyond the bound
};
constexpr BoundMessages minimumMessages{17030, 17034, 17038};
constexpr BoundMessages maximumMessages{17032, 17036, 17040};
constexpr UINT noBoundsForTypeMessage = 17107;

}  // namespace

// ---- Summaries and result fields ----

void CDataDefController::ValidateSummaryField(sa::IPQXSummaryField* summary, bool groupMustExist)
{
    if (summary == nullptr) {
        raise(E_POINTER, 0);
    }
    const LONG operation = readLong([&](LONG* value) { return summary->get_Operation(value); });
    if (operation < 0 || operation > lastSummaryOperation) {
        fail(qxErrInvalidSummaryField, 16978);
    }
    ComPtr<sa::IPQXField> summarized;
    ThrowIfFailed(unitName, summary->get_SummarizedField(summarized.put()));
    if (!summarized || !CanSummarizeOn(summarized.get())) {
        fail(qxErrInvalidSummaryField, 16927);
    }
    if (needsNumericField(operation) && !fieldutil::IsNumericValueKind(valueKindOf(summarized.get()))) {
        fail(qxErrInvalidSummaryField, 16979);
    }
    if (!groupMustExist) {
        return;
    }
    ComPtr<sa::IPQXGroup> group;
    ThrowIfFailed(unitName, summary->get_Group(group.put()));
    if (!group) {
        return;
    }
    ComPtr<sa::IPQXField> condition;
    ThrowIfFailed(unitName, group->get_ConditionField(condition.put()));
    if (!condition || FindGroupByField(0, condition.get()) < 0) {
        fail(qxErrGroupNotFound, 16980);
    }
}

void CDataDefController::ValidateAddResultField(sa::IPQXField* field)
{
    if (field == nullptr) {
        raise(E_POINTER, 0);
    }
    ComBstr name;
    ThrowIfFailed(unitName, field->get_Name(name.receive()));
    LONG existing = -1;
    ThrowIfFailed(unitName, resultFields()->FindByName(name.get(), localeId(), &existing));
    if (existing >= 0) {
        fail(qxErrFieldAlreadyExists, 16914);
    }
    if (const ComPtr<sa::IPQXSummaryField> summary = as<sa::IPQXSummaryField>(field)) {
        // The group of a new summary is added with it, so it need not be there yet.
        ValidateSummaryField(summary.get(), false);
    }
}

void CDataDefController::ValidateModifySummaryField(LONG index, sa::IPQXField* newSummary)
{
    if (newSummary == nullptr) {
        raise(E_INVALIDARG, 0);
    }
    const ComPtr<sa::IPQXFields> fields = resultFields();
    const LONG count = readLong([&](LONG* value) { return fields->get_Count(value); });
    if (index < 0 || index >= count) {
        raise(DISP_E_BADINDEX, 0);
    }
    ComPtr<sa::IPQXField> current;
    ThrowIfFailed(unitName, fields->get_Item(index, current.put()));
    const ComPtr<sa::IPQXSummaryField> old = as<sa::IPQXSummaryField>(current.get());
    if (!old) {
        fail(qxErrInvalidSummaryField, 16915);
    }
    // The summary being modified keeps its own name: only another result field of the new name
    // is a clash.
    ComBstr name;
    ThrowIfFailed(unitName, newSummary->get_Name(name.receive()));
    for (LONG i = 0; i < count; ++i) {
        if (i == index) {
            continue;
        }
        ComPtr<sa::IPQXField> other;
        ThrowIfFailed(unitName, fields->get_Item(i, other.put()));
        if (other && fieldutil::IsSameField(other.get(), newSummary)) {
            fail(qxErrFieldAlreadyExists, 17015);
        }
    }
    const ComPtr<sa::IPQXSummaryField> replacement = as<sa::IPQXSummaryField>(newSummary);
    if (!replacement) {
        fail(qxErrInvalidSummaryField, 16915);
    }
    ValidateSummaryField(replacement.get(), true);

    ComPtr<sa::IPQXField> oldSummarized;
    ComPtr<sa::IPQXField> newSummarized;
    ThrowIfFailed(unitName, old->get_SummarizedField(oldSummarized.put()));
    ThrowIfFailed(unitName, replacement->get_SummarizedField(newSummarized.put()));
    if (!fieldutil::IsSameField(oldSummarized.get(), newSummarized.get())) {
        fail(qxErrNotSupported, 17005);
    }
    ComPtr<sa::IPQXGroup> oldGroup;
    ComPtr<sa::IPQXGroup> newGroup;
    ThrowIfFailed(unitName, old->get_Group(oldGroup.put()));
    ThrowIfFailed(unitName, replacement->get_Group(newGroup.put()));
    if ((oldGroup || newGroup) && (!newGroup || !fieldutil::IsSameGroup(oldGroup.get(), newGroup.get()))) {
        fail(qxErrNotSupported, 17006);
    }
}

// ---- Groups and sorts ----

void CDataDefController::ValidateGroup(sa::IPQXGroup* group)
{
    if (group == nullptr) {
        raise(E_POINTER, 0);
    }
    ComPtr<sa::IPQXField> condition;
    ThrowIfFailed(unitName, group->get_ConditionField(condition.put()));
    if (!condition) {
        fail(qxErrInvalidGroup, 16917);
    }
    if (!CanGroupOn(condition.get())) {
        fail(qxErrInvalidGroup, 16902);
    }
    ComPtr<sa::IPQXGroupOptions> options;
    ThrowIfFailed(unitName, group->get_GroupOptions(options.put()));
    if (!options) {
        fail(qxErrInvalidGroup, 16982);
    }
    if (const ComPtr<sa::IPQXSpecifiedGroupOptions> specified = as<sa::IPQXSpecifiedGroupOptions>(options.get())) {
        ComPtr<sa::IPQXStrings> names;
        ThrowIfFailed(unitName, specified->get_NamedGroups(names.put()));
        if (!names || readLong([&](LONG* value) { return names->get_Count(value); }) == 0) {
            fail(qxErrInvalidGroup, 16985);
        }
        return;
    }
    if (fieldutil::IsDateTimeValueKind(valueKindOf(condition.get()))) {
        const ComPtr<sa::IPQXDateGroupOptions> dateOptions = as<sa::IPQXDateGroupOptions>(options.get());
        if (!dateOptions) {
            fail(qxErrInvalidGroup, 16983);
        }
        const LONG condition = readLong([&](LONG* value) { return dateOptions->get_DateCondition(value); });
        if (condition < 0 || condition > lastDateCondition) {
            fail(qxErrInvalidGroup, 16984);
        }
    }
}

void CDataDefController::ValidateSort(sa::IPQXSort* sort)
{
    if (sort == nullptr) {
        raise(E_POINTER, 0);
    }
    ComPtr<sa::IPQXField> field;
    ThrowIfFailed(unitName, sort->get_SortField(field.put()));
    const ComPtr<sa::IPQXTopNSort> topN = as<sa::IPQXTopNSort>(sort);
    if (topN) {
        if (!CanTopNSortOn(field.get())) {
            fail(qxErrInvalidSort, 16977);
        }
        // 0 is a count not set yet (the controller's own Top N sorts leave it so).
        if (readLong([&](LONG* value) { return topN->get_NIndividualGroups(value); }) < 0) {
            fail(qxErrInvalidSort, 16981);
        }
    } else if (!CanSortOn(field.get())) {
        fail(qxErrInvalidSort, 16919);
    }
    if (const ComPtr<sa::IPQXSummaryField> summary = as<sa::IPQXSummaryField>(field.get())) {
        ComPtr<sa::IPQXGroup> group;
        ThrowIfFailed(unitName, summary->get_Group(group.put()));
        if (!group) {
            fail(qxErrInvalidSort, 16919);
        }
        ComPtr<sa::IPQXGroupOptions> options;
        ThrowIfFailed(unitName, group->get_GroupOptions(options.put()));
        if (as<sa::IPQXSpecifiedGroupOptions>(options.get())) {
            fail(qxErrInvalidSort, 16976);
        }
    }
    const LONG direction = readLong([&](LONG* value) { return sort->get_SortDirection(value); });
    if (!isPlainDirection(direction) && !(topN && isTopNDirection(direction))) {
        fail(qxErrInvalidSort, 16993);
    }
}

// ---- Parameter fields ----

bool CDataDefController::IsValidParameterType(LONG valueKind)
{
    // What a prompt can show and read back: numbers, Booleans, dates, times, date-times and text.
    return fieldutil::IsValidValueKind(valueKind);
}

namespace {

// What the parameter checks read of one field, read once.
struct ParameterState {
    std::u16string name;
    LONG parameterType = 0;
    std::u16string reportName;
    LONG valueKind = 0;
    LONG length = 0;
    LONG valueRangeKind = 0;
    bool allowMultiValue = false;
    bool allowNullValue = false;
    ComPtr<sa::IPQXField> browseField;
    ComVariant minimum;
    ComVariant maximum;
    ComPtr<sa::IPQXValues> defaultValues;
    ComPtr<sa::IPQXValues> currentValues;
    LONG sortOrder = 0;
    LONG sortMethod = 0;
};

ParameterState readParameter(sa::IPQXParameterField& field)
{
    ParameterState state;
    state.name = readText([&](BSTR* value) { return field.get_Name(value); });
    state.parameterType = readLong([&](LONG* value) { return field.get_ParameterType(value); });
    state.reportName = readText([&](BSTR* value) { return field.get_ReportName(value); });
    state.valueKind = readLong([&](LONG* value) { return field.get_ValueKind(value); });
    state.length = readLong([&](LONG* value) { return field.get_Length(value); });
    state.valueRangeKind = readLong([&](LONG* value) { return field.get_ValueRangeKind(value); });
    state.allowMultiValue = readFlag([&](VARIANT_BOOL* value) { return field.get_AllowMultiValue(value); });
    state.allowNullValue = readFlag([&](VARIANT_BOOL* value) { return field.get_AllowNullValue(value); });
    ThrowIfFailed(unitName, field.get_BrowseField(state.browseField.put()));
    state.minimum = readVariant([&](VARIANT* value) { return field.get_MinimumValue(value); });
    state.maximum = readVariant([&](VARIANT* value) { return field.get_MaximumValue(value); });
    ThrowIfFailed(unitName, field.get_DefaultValues(state.defaultValues.put()));
    ThrowIfFailed(unitName, field.get_CurrentValues(state.currentValues.put()));
    state.sortOrder = readLong([&](LONG* value) { return field.get_DefaultValueSortOrder(value); });
    state.sortMethod = readLong([&](LONG* value) { return field.get_DefaultValueSortMethod(value); });
    return state;
}

// One value of a parameter's list: a plain value counts as a discrete one.
struct ListedValue {
    enum class Kind { discrete, range, other };
    Kind kind = Kind::other;
    ComVariant value;  // discrete
    ComVariant begin;  // range
    ComVariant end;
    LONG lowerBound = 0;  // 0: no bound
    LONG upperBound = 0;
};

ListedValue readListed(sa::IPQXValues& values, LONG index)
{
    ComVariant item;
    ThrowIfFailed(unitName, values.get_Item(index, item.receive()));
    ListedValue listed;
    const VARIANT& raw = item.get();
    if (raw.vt != VT_DISPATCH && raw.vt != VT_UNKNOWN) {
        listed.kind = ListedValue::Kind::discrete;
        listed.value = item;
        return listed;
    }
    IUnknown* object = raw.vt == VT_DISPATCH ? static_cast<IUnknown*>(raw.pdispVal) : raw.punkVal;
    if (const ComPtr<sa::IPQXDiscreteValue> discrete = as<sa::IPQXDiscreteValue>(object)) {
        listed.kind = ListedValue::Kind::discrete;
        listed.value = readVariant([&](VARIANT* value) { return discrete->get_Value(value); });
    } else if (const ComPtr<sa::IPQXRangeValue> range = as<sa::IPQXRangeValue>(object)) {
        listed.kind = ListedValue::Kind::range;
        listed.begin = readVariant([&](VARIANT* value) { return range->get_BeginValue(value); });
        listed.end = readVariant([&](VARIANT* value) { return range->get_EndValue(value); });
        listed.lowerBound = readLong([&](LONG* value) { return range->get_LowerBoundType(value); });
        listed.upperBound = readLong([&](LONG* value) { return range->get_UpperBoundType(value); });
    }
    return listed;
}

// How two values of the parameter's kind compare: numbers as numbers, dates by the parts the kind
// shows, texts by their characters, anything else as whole numbers; none when either cannot be
// read so.
std::optional<std::strong_ordering> compareValues(const VARIANT& left, const VARIANT& right, LONG valueKind)
{
    if (fieldutil::IsNumericValueKind(valueKind)) {
        const std::optional<ComVariant> a = convertTo(left, VT_R8);
        const std::optional<ComVariant> b = convertTo(right, VT_R8);
        if (!a || !b) {
            return std::nullopt;
        }
        const double difference = a->get().dblVal - b->get().dblVal;
        return difference < 0   ? std::strong_ordering::less
               : difference > 0 ? std::strong_ordering::greater
                                : std::strong_ordering::equal;
    }
    if (fieldutil::IsDateTimeValueKind(valueKind)) {
        const std::optional<ComVariant> a = convertTo(left, VT_DATE);
        const std::optional<ComVariant> b = convertTo(right, VT_DATE);
        if (!a || !b) {
            return std::nullopt;
        }
        return datePartsOf(a->get().date, valueKind) <=> datePartsOf(b->get().date, valueKind);
    }
    if (fieldutil::GetVarTypeFromValueKind(valueKind) == VT_BSTR) {
        const std::optional<ComVariant> a = convertTo(left, VT_BSTR);
        const std::optional<ComVariant> b = convertTo(right, VT_BSTR);
        if (!a || !b) {
            return std::nullopt;
        }
        const BSTR first = a->get().bstrVal;
        const BSTR second = b->get().bstrVal;
        return std::u16string_view(first, SysStringLen(first)) <=> std::u16string_view(second, SysStringLen(second));
    }
    const std::optional<ComVariant> a = convertTo(left, VT_I4);
    const std::optional<ComVariant> b = convertTo(right, VT_I4);
    if (!a || !b) {
        return std::nullopt;
    }
    return a->get().lVal <=> b->get().lVal;
}

// The message of the first bound the value (already known to be of the parameter's type) breaks;
// none when it keeps within both. A number or date is compared with the bound itself, a text's
// length with the bound read as a whole number. currentValues picks the second id of each pair.
std::optional<UINT> boundProblem(const VARIANT& value, const VARIANT& minimum, const VARIANT& maximum, LONG valueKind,
                                 bool currentValues)
{
    const UINT offset = currentValues ? 1 : 0;
    const bool text = fieldutil::GetVarTypeFromValueKind(valueKind) == VT_BSTR;
    const bool ordered = fieldutil::IsNumericValueKind(valueKind) || fieldutil::IsDateTimeValueKind(valueKind);
    const auto against = [&](const VARIANT& bound, const BoundMessages& messages,
                             std::strong_ordering outside) -> std::optional<UINT> {
        if (isUnset(bound)) {
            return std::nullopt;
        }
        if (!ordered && !text) {
            return noBoundsForTypeMessage;
        }
        std::optional<std::strong_ordering> order;
        if (text) {
            const std::optional<ComVariant> limit = convertTo(bound, VT_I4);
            const std::optional<ComVariant> converted = convertTo(value, VT_BSTR);
            if (limit && converted) {
                order = static_cast<LONG>(SysStringLen(converted->get().bstrVal)) <=> limit->get().lVal;
            }
        } else {
            order = compareValues(value, bound, valueKind);
        }
        if (!order) {
            return messages.incompatible + offset;
        }
        if (*order == outside) {
            return (text ? messages.length : messages.beyond) + offset;
        }
        return std::nullopt;
    };
    if (const std::optional<UINT> problem = against(minimum, minimumMessages, std::strong_ordering::less)) {
        return problem;
    }
    return against(maximum, maximumMessages, std::strong_ordering::greater);
}

}  // namespace

void CDataDefController::ValidateParameterField(sa::IPQXParameterField* newField, sa::IPQXParameterField* oldField)
{
    if (newField == nullptr) {
        raise(E_POINTER, 0);
    }
    const auto invalid = [&](UINT messageId, std::source_location where = std::source_location::current()) {
        fail(qxErrInvalidParameterField, messageId, where);
    };
    const ParameterState field = readParameter(*newField);
    const std::optional<ParameterState> old =
        oldField != nullptr ? std::optional<ParameterState>(readParameter(*oldField)) : std::nullopt;

    // Who it is and what kind of parameter: only a report's own parameters can be added, and a
    // modify may not turn a parameter into another one.
    if (old) {
        if (field.name != old->name) {
            invalid(17050);
        }
        if (field.parameterType != old->parameterType) {
            invalid(17042);
        }
    } else if (field.name.empty()) {
        invalid(16989);
    }
    const bool storedProcedure = old && isStoredProcedureParameter(old->parameterType);
    if (old) {
        if (field.reportName != old->reportName) {
            invalid(17047);
        }
    } else if (field.parameterType != 0) {
        invalid(17025);
    }

    // A stored procedure's parameter takes its type and shape from the procedure: they stay.
    if (storedProcedure) {
        if (field.valueKind != old->valueKind) {
            invalid(17046);
        }
        if (field.length != old->length) {
            invalid(17049);
        }
        if (field.valueRangeKind != old->valueRangeKind) {
            invalid(17043);
        }
        if (field.allowMultiValue != old->allowMultiValue) {
            invalid(17044);
        }
        if (field.allowNullValue != old->allowNullValue) {
            invalid(17048);
        }
    } else {
        if (!IsValidParameterType(field.valueKind)) {
            invalid(16974);
        }
        if (field.valueRangeKind < rangeOnly || field.valueRangeKind > discreteAndRange) {
            invalid(17024);
        }
        if (field.valueRangeKind == discreteAndRange && !field.allowMultiValue) {
            invalid(17021);
        }
    }
    if (field.browseField &&
        !fieldutil::AreCompatibleValueKinds(valueKindOf(field.browseField.get()), field.valueKind)) {
        invalid(16990);
    }

    const VARTYPE type = fieldutil::GetVarTypeFromValueKind(field.valueKind);
    const VARIANT& minimum = field.minimum.get();
    const VARIANT& maximum = field.maximum.get();
    const auto checkBounds = [&](const VARIANT& value, bool currentValues) {
        if (const std::optional<UINT> problem = boundProblem(value, minimum, maximum, field.valueKind, currentValues)) {
            invalid(*problem);
        }
    };

    for (LONG i = 0, count = countOf(field.defaultValues.get(), unitName); i < count; ++i) {
        const ListedValue listed = readListed(*field.defaultValues, i);
        if (listed.kind == ListedValue::Kind::range) {
            invalid(17022);
        }
        if (listed.kind != ListedValue::Kind::discrete || !convertTo(listed.value.get(), type)) {
            invalid(16973);
        }
        checkBounds(listed.value.get(), false);
    }

    for (LONG i = 0, count = countOf(field.currentValues.get(), unitName); i < count; ++i) {
        const ListedValue listed = readListed(*field.currentValues, i);
        if (listed.kind == ListedValue::Kind::range) {
            if (field.valueRangeKind == discreteOnly) {
                invalid(17019);
            }
            const bool hasBegin = listed.lowerBound != 0;
            const bool hasEnd = listed.upperBound != 0;
            const std::optional<ComVariant> begin = hasBegin ? convertTo(listed.begin.get(), type) : std::nullopt;
            const std::optional<ComVariant> end = hasEnd ? convertTo(listed.end.get(), type) : std::nullopt;
            if ((hasBegin && !begin) || (hasEnd && !end)) {
                invalid(16975);
            }
            if (begin && end &&
                compareValues(begin->get(), end->get(), field.valueKind) == std::strong_ordering::greater) {
                invalid(17020);
            }
            if (!hasBegin && !hasEnd) {
                invalid(17029);
            }
            if (begin) {
                checkBounds(begin->get(), true);
            }
            if (end) {
                checkBounds(end->get(), true);
            }
            continue;
        }
        if (listed.kind == ListedValue::Kind::discrete && field.valueRangeKind == rangeOnly) {
            invalid(16995);
        }
        if (listed.kind != ListedValue::Kind::discrete) {
            invalid(17023);
        }
        if (!convertTo(listed.value.get(), type)) {
            invalid(16975);
        }
        checkBounds(listed.value.get(), true);
    }

    if (field.sortOrder < 0 || field.sortOrder > lastSortOrder) {
        invalid(17026);
    }
    if (field.sortMethod < 0 || field.sortMethod > lastSortMethod) {
        invalid(17027);
    }
}

}  // namespace tolvark
