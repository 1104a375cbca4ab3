// Group: the condition field and the options held as objects of their own, which a deep copy
// clones.
#include "reportserver/models/Group.h"

#include "reportserver/models/FieldReferences.h"
#include "reportserver/models/NestedObject.h"

namespace platform::reportserver {

// A shallow copy goes on sharing the field and the options with its source, so a change made
// through one group shows in the other. A deep copy replaces both pointers by clones; when cloning
// the field fails, the options are still the shared ones.
HRESULT GroupState::detach(bool deep)
{
    if (!deep) {
        return S_OK;
    }
    if (HRESULT hr = cloneNested(conditionField); FAILED(hr)) {
        return hr;
    }
    return cloneNested(options);
}

HRESULT GroupState::equals(const GroupState& other, bool& equal) const
{
    // This also returns when the fields differ: hr is then a success and equal is already false.
    // The options are compared only for groups on the same field.
    if (HRESULT hr = sameField(conditionField.get(), other.conditionField.get(), equal); FAILED(hr) || !equal) {
        return hr;
    }
    return nestedEqual(options.get(), other.options.get(), equal);
}

// A condition field named "{T.G}" reads "group on {T.G}".
std::u16string GroupState::text() const
{
    return u"group on " + fieldNameText(conditionField.get());
}

void GroupState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    saveNested(element, u"ConditionField", conditionField, context);
    saveNested(element, u"GroupOptions", options, context);
}

// Both pointers are replaced by what loadNested returns. The element names must stay those save()
// writes.
void GroupState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    conditionField = loadNested<sa::IPQXField>(element, u"ConditionField", context);
    options = loadNested<sa::IPQXGroupOptions>(element, u"GroupOptions", context);
}

const com::DispatchTable<Group>& Group::dispatchTable()
{
    // The table is made once and shared by all groups; the identifiers 1 and 2 are what late-bound
    // clients call by.
    static const com::DispatchTable<Group> table =
        modelTable(com::property(u"ConditionField", 1, &Group::get_ConditionField, &Group::put_ConditionField),
                   com::property(u"GroupOptions", 2, &Group::get_GroupOptions, &Group::put_GroupOptions));
    return table;
}

HRESULT Group::get_ConditionField(sa::IPQXField** field)
{
    return readObject(&GroupState::conditionField, field);
}

HRESULT Group::put_ConditionField(sa::IPQXField* field)
{
    return writeObject(&GroupState::conditionField, field);
}

HRESULT Group::get_GroupOptions(sa::IPQXGroupOptions** options)
{
    return readObject(&GroupState::options, options);
}

HRESULT Group::put_GroupOptions(sa::IPQXGroupOptions* options)
{
    return writeObject(&GroupState::options, options);
}

}  // namespace platform::reportserver
