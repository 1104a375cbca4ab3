// FieldRangeFilterItem: the field and the values held as objects of their own, which a deep copy
// clones; the operation a number, written in the item's text as the selection formula writes it.
//
// The operations and their words:
//    0 any value       {T.F} is any value
//    1 to 6            {T.F} = 5, <>, <, <=, >, >=
//    7, 8 range        {T.F} in 1 to 5, not ({T.F} in 1 to 5)
//    9, 10 list        {T.F} in [1, 2], not ({T.F} in [1, 2])
//   11, 12             {T.F} is null, {T.F} is not null
//   13, 14 period      {T.F} in LastFullMonth, not ({T.F} in ...)
//   15, 16 Boolean     {T.F} = true, {T.F} = false
//   17, 18, 19, 20     {T.F} startswith "a", not (...); startswith ["a", "b"], not (...)
//   21, 22, 23, 24     {T.F} like "a*", not (...); like ["a*", "b*"], not (...)
// Another number: "{T.F} operation <n> <values>".
#include "reportserver/models/FieldRangeFilterItem.h"

#include <span>
#include <string_view>
#include <vector>

#include "platform/com/ComVariant.h"
#include "reportserver/models/FieldReferences.h"
#include "reportserver/models/FormulaLiteral.h"
#include "reportserver/models/HeldObject.h"
#include "reportserver/models/NestedObject.h"
#include "reportserver/models/Values.h"

namespace platform::reportserver {

namespace {

// How an operation writes its values.
enum class Form {
    NoValue,   // "{T.F} word"
    OneValue,  // "{T.F} word v"
    Range,     // "{T.F} word v1 to v2"
    List,      // "{T.F} word [v1, v2, ...]"
};

struct OperationWords {
    std::u16string_view word;
    Form form;
    bool negated;  // the whole comparison inside "not (...)"
};

constexpr OperationWords operationWords[] = {
    {u"is any value", Form::NoValue, false},  // 0
    {u"=", Form::OneValue, false},            // 1
    {u"<>", Form::OneValue, false},           // 2
    {u"<", Form::OneValue, false},            // 3
    {u"<=", Form::OneValue, false},           // 4
    {u">", Form::OneValue, false},            // 5
    {u">=", Form::OneValue, false},           // 6
    {u"in", Form::Range, false},              // 7
    {u"in", Form::Range, true},               // 8
    {u"in", Form::List, false},               // 9
    {u"in", Form::List, true},                // 10
    {u"is null", Form::NoValue, false},       // 11
    {u"is not null", Form::NoValue, false},   // 12
    {u"in", Form::OneValue, false},           // 13
    {u"in", Form::OneValue, true},            // 14
    {u"= true", Form::NoValue, false},        // 15
    {u"= false", Form::NoValue, false},       // 16
    {u"startswith", Form::OneValue, false},   // 17
    {u"startswith", Form::OneValue, true},    // 18
    {u"startswith", Form::List, false},       // 19
    {u"startswith", Form::List, true},        // 20
    {u"like", Form::OneValue, false},         // 21
    {u"like", Form::OneValue, true},          // 22
    {u"like", Form::List, false},             // 23
    {u"like", Form::List, true},              // 24
};

std::u16string joined(std::span<const std::u16string> parts, std::u16string_view separator)
{
    std::u16string text;
    for (const std::u16string& part : parts) {
        if (!text.empty()) {
            text += separator;
        }
        text += part;
    }
    return text;
}

// The values' literals in order; false when the collection cannot be read.
bool literalsOf(sa::IPQXValues* values, std::vector<std::u16string>& literals)
{
    if (values == nullptr) {
        return true;
    }
    LONG count = 0;
    if (FAILED(values->get_Count(&count))) {
        return false;
    }
    for (LONG index = 0; index < count; ++index) {
        com::ComVariant value;
        if (FAILED(values->get_Item(index, value.receive()))) {
            return false;
        }
        literals.push_back(formulaLiteral(value.get()));
    }
    return true;
}

std::u16string comparisonText(std::u16string_view field, LONG operation, std::span<const std::u16string> literals)
{
    if (operation < 0 || operation >= static_cast<LONG>(std::size(operationWords))) {
        std::u16string text = std::u16string(field) + u" operation " + numberText(operation);
        return literals.empty() ? text : text + u" " + joined(literals, u", ");
    }
    const OperationWords& words = operationWords[operation];
    std::u16string text = std::u16string(field) + u" " + std::u16string(words.word);
    switch (words.form) {
        case Form::NoValue:
            break;
        case Form::OneValue:
            text += u" " + joined(literals, u", ");
            break;
        case Form::Range:
            text += u" " + joined(literals, u" to ");
            break;
        case Form::List:
            text += u" [" + joined(literals, u", ") + u"]";
            break;
    }
    return words.negated ? u"not (" + text + u")" : text;
}

}  // namespace

HRESULT FieldRangeFilterItemState::detach(bool deep)
{
    if (!deep) {
        return S_OK;
    }
    if (HRESULT hr = cloneNested(rangeField); FAILED(hr)) {
        return hr;
    }
    return cloneNested(values);
}

HRESULT FieldRangeFilterItemState::equals(const FieldRangeFilterItemState& other, bool& equal) const
{
    equal = false;
    if (operation != other.operation) {
        return S_OK;
    }
    if (HRESULT hr = sameField(rangeField.get(), other.rangeField.get(), equal); FAILED(hr) || !equal) {
        return hr;
    }
    return nestedEqual(values.get(), other.values.get(), equal);
}

std::u16string FieldRangeFilterItemState::text() const
{
    std::vector<std::u16string> literals;
    if (!literalsOf(values.get(), literals)) {
        literals.assign(1, u"?");
    }
    return comparisonText(fieldNameText(rangeField.get()), operation, literals);
}

void FieldRangeFilterItemState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    saveNested(element, u"RangeField", rangeField, context);
    _xml_util::writeLong(element, u"Operation", operation);
    saveNested(element, u"Values", values, context);
}

// Missing values read as an empty collection, as a new item has.
void FieldRangeFilterItemState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    rangeField = loadNested<sa::IPQXField>(element, u"RangeField", context);
    _xml_util::readLong(element, u"Operation", &operation);
    values = loadNested<sa::IPQXValues>(element, u"Values", context);
    ensureHeld<Values>(values);
}

const com::DispatchTable<FieldRangeFilterItem>& FieldRangeFilterItem::dispatchTable()
{
    static const com::DispatchTable<FieldRangeFilterItem> table = modelTable(
        com::property(u"RangeField", 1, &FieldRangeFilterItem::get_RangeField, &FieldRangeFilterItem::put_RangeField),
        com::property(u"Operation", 2, &FieldRangeFilterItem::get_Operation, &FieldRangeFilterItem::put_Operation),
        com::property(u"Values", 3, &FieldRangeFilterItem::get_Values, &FieldRangeFilterItem::put_Values));
    return table;
}

HRESULT FieldRangeFilterItem::finalConstruct() noexcept
{
    if (isCloneTarget()) {
        return S_OK;  // the clone's copy brings its own
    }
    com::ComPtr<sa::IPQXValues> values;
    if (HRESULT hr = makeHeld<Values>(values); FAILED(hr)) {
        return hr;
    }
    locked([&](FieldRangeFilterItemState& state) { state.values.swap(values); });
    return S_OK;
}

HRESULT FieldRangeFilterItem::get_RangeField(sa::IPQXField** field)
{
    return readObject(&FieldRangeFilterItemState::rangeField, field);
}

HRESULT FieldRangeFilterItem::put_RangeField(sa::IPQXField* field)
{
    return writeObject(&FieldRangeFilterItemState::rangeField, field);
}

HRESULT FieldRangeFilterItem::get_Operation(LONG* operation)
{
    return readValue(&FieldRangeFilterItemState::operation, operation);
}

HRESULT FieldRangeFilterItem::put_Operation(LONG operation)
{
    return writeValue(&FieldRangeFilterItemState::operation, operation);
}

HRESULT FieldRangeFilterItem::get_Values(sa::IPQXValues** values)
{
    return readObject(&FieldRangeFilterItemState::values, values);
}

HRESULT FieldRangeFilterItem::put_Values(sa::IPQXValues* values)
{
    return writeObject(&FieldRangeFilterItemState::values, values);
}

}  // namespace platform::reportserver
