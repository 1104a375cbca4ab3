// SummaryField: the operation kept as a value; the summarized field and the group held as objects
// of their own, which a deep copy clones, compared as the controllers compare fields and groups.
#include "reportserver/models/SummaryField.h"

#include <string_view>

#include "reportserver/models/FieldReferences.h"
#include "reportserver/models/FormulaField.h"
#include "reportserver/models/NestedObject.h"

namespace platform::reportserver {

namespace {

// Builds a summary's name, value kind, comparison, copy and XML form from an operation number, a
// summarized field and an optional group. The name is not stored: get_Name and text both feed
// summaryText, but get_Name returns an error when a part cannot be read, where text has no way to
// report one. get_Name and get_ValueKind first take what they need out of the locked state and
// call into the field or group afterwards. The two operations named here have a value kind of
// their own, whatever the field's is.
constexpr LONG countOperation = 6;
constexpr LONG distinctCountOperation = 9;
// A count is a 32-bit whole number (the value kind travelling as VT_I4).
constexpr LONG wholeNumberValueKind = 4;

}  // namespace

// The grouped flag is separate from the group's name so that a group with an empty name still
// shows. Operation 0 over {T.F} gives "Sum ({T.F})" without a group and "Sum ({T.F}, )" with such
// a group.
std::u16string summaryText(LONG operation, std::u16string_view summarizedFieldName, std::u16string_view groupFieldName,
                           bool grouped)
{
    std::u16string text = sa::summaryOperationName(operation);
    text += u" (";
    text += summarizedFieldName;
    if (grouped) {
        text += u", ";
        text += groupFieldName;
    }
    text += u")";
    return text;
}

HRESULT SummaryFieldState::detach(bool deep)
{
    if (!deep) {
        return S_OK;
    }
    // A failure here returns before the group is cloned, so the state is a full deep copy only on
    // S_OK.
    if (HRESULT hr = cloneNested(summarizedField); FAILED(hr)) {
        return hr;
    }
    return cloneNested(group);
}

HRESULT SummaryFieldState::equals(const SummaryFieldState& other, bool& equal) const
{
    // Set before the first return, so a difference in the operation reports unequal with S_OK.
    equal = false;
    if (operation != other.operation) {
        return S_OK;
    }
    // Leaves on an error and also on differing fields; in the second case hr is a success code and
    // equal is false. The groups are compared only for equal fields.
    if (HRESULT hr = sameField(summarizedField.get(), other.summarizedField.get(), equal); FAILED(hr) || !equal) {
        return hr;
    }
    return sameGroup(group.get(), other.group.get(), equal);
}

std::u16string SummaryFieldState::text() const
{
    return summaryText(operation, fieldNameText(summarizedField.get()), conditionFieldNameText(group.get()),
                       group != nullptr);
}

void SummaryFieldState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeLong(element, u"Operation", operation);
    saveNested(element, u"SummarizedField", summarizedField, context);
    saveNested(element, u"Group", group, context);
}

void SummaryFieldState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    // The three element names must match those in save, or stored summaries lose the part
    // concerned.
    _xml_util::readLong(element, u"Operation", &operation);
    summarizedField = loadNested<sa::IPQXField>(element, u"SummarizedField", context);
    group = loadNested<sa::IPQXGroup>(element, u"Group", context);
}

const com::DispatchTable<SummaryField>& SummaryField::dispatchTable()
{
    static const com::DispatchTable<SummaryField> table = modelTable(
        com::property(u"Name", 1, &SummaryField::get_Name),
        com::property(u"ValueKind", 2, &SummaryField::get_ValueKind),
        com::property(u"Operation", 3, &SummaryField::get_Operation, &SummaryField::put_Operation),
        com::property(u"SummarizedField", 4, &SummaryField::get_SummarizedField, &SummaryField::put_SummarizedField),
        com::property(u"Group", 5, &SummaryField::get_Group, &SummaryField::put_Group));
    return table;
}

HRESULT SummaryField::get_Name(BSTR* name)
{
    if (name == nullptr) {
        return E_POINTER;
    }
    *name = nullptr;
    try {
        // Read from a copy: the field and the group are called with no lock held.
        const SummaryFieldState state = snapshot();
        std::u16string fieldText;
        // An unreadable part fails the whole call, and the caller's name stays null instead of
        // holding half a text.
        if (HRESULT hr = fieldName(state.summarizedField.get(), fieldText); FAILED(hr)) {
            return hr;
        }
        std::u16string groupText;
        if (HRESULT hr = conditionFieldName(state.group.get(), groupText); FAILED(hr)) {
            return hr;
        }
        return copyText(summaryText(state.operation, fieldText, groupText, state.group != nullptr), name);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT SummaryField::get_ValueKind(LONG* valueKind)
{
    if (valueKind == nullptr) {
        return E_POINTER;
    }
    *valueKind = unknownValueKind;
    com::ComPtr<sa::IPQXField> field;
    // Copying the pointer under the lock takes a reference, which keeps the field alive if another
    // thread puts a different one. The field is then called without the lock.
    const LONG operation = locked([&](const SummaryFieldState& state) {
        field = state.summarizedField;
        return state.operation;
    });
    // Tested before the field, so a count has a kind even with nothing summarized: operation 6
    // without a field gives 4, operation 0 without a field gives unknownValueKind.
    if (operation == countOperation || operation == distinctCountOperation) {
        *valueKind = wholeNumberValueKind;
        return S_OK;
    }
    if (!field) {
        return S_OK;
    }
    // Read into a local, so a failing field leaves the caller's value at unknownValueKind.
    LONG kind = unknownValueKind;
    if (HRESULT hr = field->get_ValueKind(&kind); FAILED(hr)) {
        return hr;
    }
    *valueKind = kind;
    return S_OK;
}

HRESULT SummaryField::get_Operation(LONG* operation)
{
    return readValue(&SummaryFieldState::operation, operation);
}

HRESULT SummaryField::put_Operation(LONG operation)
{
    return writeValue(&SummaryFieldState::operation, operation);
}

HRESULT SummaryField::get_SummarizedField(sa::IPQXField** field)
{
    return readObject(&SummaryFieldState::summarizedField, field);
}

HRESULT SummaryField::put_SummarizedField(sa::IPQXField* field)
{
    return writeObject(&SummaryFieldState::summarizedField, field);
}

HRESULT SummaryField::get_Group(sa::IPQXGroup** group)
{
    return readObject(&SummaryFieldState::group, group);
}

// Whether a group is held decides the form of the name: with one, the name also carries the
// group's condition field.
HRESULT SummaryField::put_Group(sa::IPQXGroup* group)
{
    return writeObject(&SummaryFieldState::group, group);
}

}  // namespace platform::reportserver
