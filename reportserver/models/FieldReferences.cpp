// The field and group references of the data-definition items, on fieldutil's comparisons.
#include "reportserver/models/FieldReferences.h"

#include <new>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "shared/lib/fieldutil.h"
#include "shared/lib/sa_error.h"

namespace platform::reportserver {

namespace {

// The functions below are noexcept, so an exception leaving one would end the process; body
// therefore runs inside this net. What body returns is ignored, so it has to throw to report a
// failure.
template <typename Body>
HRESULT answered(Body&& body) noexcept
{
    try {
        body();
        return S_OK;
    } catch (const _com_error& error) {
        return sa_error::ErrorToHResult(error);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace

HRESULT sameField(sa::IPQXField* a, sa::IPQXField* b, bool& equal) noexcept
{
    // Set first because the assignment in the lambda is skipped when the comparison throws; a
    // failure then leaves false.
    equal = false;
    return answered([&] { equal = fieldutil::IsSameField(a, b); });
}

HRESULT sameGroup(sa::IPQXGroup* a, sa::IPQXGroup* b, bool& equal) noexcept
{
    equal = false;
    return answered([&] { equal = fieldutil::IsSameGroup(a, b); });
}

HRESULT fieldName(sa::IPQXField* field, std::u16string& name) noexcept
{
    return answered([&] {
        name.clear();
        if (field == nullptr) {
            return;
        }
        com::ComBstr text;
        if (HRESULT hr = field->get_Name(text.receive()); FAILED(hr)) {
            // Thrown because the lambda returns nothing; answered's _com_error branch makes the
            // HRESULT.
            throw _com_error(hr);
        }
        name = text.toU16String();
    });
}

HRESULT conditionFieldName(sa::IPQXGroup* group, std::u16string& name) noexcept
{
    name.clear();
    if (group == nullptr) {
        return S_OK;
    }
    com::ComPtr<sa::IPQXField> field;
    if (HRESULT hr = group->get_ConditionField(field.put()); FAILED(hr)) {
        return hr;
    }
    // A group that succeeds with no condition field passes null here, which fieldName answers with
    // an empty name and S_OK.
    return fieldName(field.get(), name);
}

std::u16string fieldNameText(sa::IPQXField* field)
{
    std::u16string name;
    // Only a failure reads as "?"; a null field succeeds and gives an empty text.
    return SUCCEEDED(fieldName(field, name)) ? name : u"?";
}

std::u16string conditionFieldNameText(sa::IPQXGroup* group)
{
    std::u16string name;
    return SUCCEEDED(conditionFieldName(group, name)) ? name : u"?";
}

}  // namespace platform::reportserver
