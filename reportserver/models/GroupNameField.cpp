// GroupNameField: the group held as an object of its own, which a deep copy clones, compared as the
// controllers compare groups.
#include "reportserver/models/GroupNameField.h"

#include "reportserver/models/FieldReferences.h"
#include "reportserver/models/NestedObject.h"

namespace platform::reportserver {

namespace {

constexpr LONG textValueKind = 11;

// Used by both text() and get_Name(), so the two spell the name alike; an empty field name gives
// "GroupName ()".
std::u16string groupNameText(std::u16string_view conditionFieldName)
{
    return u"GroupName (" + std::u16string(conditionFieldName) + u")";
}

}  // namespace

// A shallow copy shares the group, so a new condition field put into that group changes the name
// of both fields.
HRESULT GroupNameFieldState::detach(bool deep)
{
    return deep ? cloneNested(group) : S_OK;
}

HRESULT GroupNameFieldState::equals(const GroupNameFieldState& other, bool& equal) const
{
    return sameGroup(group.get(), other.group.get(), equal);
}

// Unlike get_Name(), this has no way to report a failure, so it takes the field name from the
// helper that puts "?" in its place.
std::u16string GroupNameFieldState::text() const
{
    return groupNameText(conditionFieldNameText(group.get()));
}

void GroupNameFieldState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    saveNested(element, u"Group", group, context);
}

void GroupNameFieldState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    group = loadNested<sa::IPQXGroup>(element, u"Group", context);
}

const com::DispatchTable<GroupNameField>& GroupNameField::dispatchTable()
{
    static const com::DispatchTable<GroupNameField> table =
        modelTable(com::property(u"Name", 1, &GroupNameField::get_Name),
                   com::property(u"ValueKind", 2, &GroupNameField::get_ValueKind),
                   com::property(u"Group", 3, &GroupNameField::get_Group, &GroupNameField::put_Group));
    return table;
}

HRESULT GroupNameField::get_Name(BSTR* name)
{
    if (name == nullptr) {
        return E_POINTER;
    }
    *name = nullptr;
    // Building the strings can run out of memory, and no C++ exception may leave a COM method, so
    // it is turned into a result code.
    try {
        // Only the pointer is copied under the lock. The copy holds its own reference, so the
        // group stays alive if put_Group replaces it meanwhile, and the calls into the group run
        // with the lock released.
        com::ComPtr<sa::IPQXGroup> group = locked([](const GroupNameFieldState& state) { return state.group; });
        std::u16string fieldName;
        // On failure the caller gets the group's error and the null name set above.
        if (HRESULT hr = conditionFieldName(group.get(), fieldName); FAILED(hr)) {
            return hr;
        }
        return copyText(groupNameText(fieldName), name);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// The kind is the same for every group name, so neither the state nor the lock is needed.
HRESULT GroupNameField::get_ValueKind(LONG* valueKind)
{
    if (valueKind == nullptr) {
        return E_POINTER;
    }
    *valueKind = textValueKind;
    return S_OK;
}

HRESULT GroupNameField::get_Group(sa::IPQXGroup** group)
{
    return readObject(&GroupNameFieldState::group, group);
}

HRESULT GroupNameField::put_Group(sa::IPQXGroup* group)
{
    return writeObject(&GroupNameFieldState::group, group);
}

}  // namespace platform::reportserver
