// SpecifiedGroupOptions: the names held as an object of their own, which a deep copy clones.
#include "reportserver/models/SpecifiedGroupOptions.h"

#include "reportserver/models/NestedObject.h"

namespace platform::reportserver {

// Keeps the names of a group's named groups as a reference to a separate list object, which may be
// null. The state methods leave copying, comparison, text and XML to the nested-object helpers,
// and the property methods use readObject and writeObject. A shallow copy shares the list with its
// source, so a name added through one shows in the other; a deep copy has a list of its own.
HRESULT SpecifiedGroupOptionsState::detach(bool deep)
{
    return deep ? cloneNested(namedGroups) : S_OK;
}

HRESULT SpecifiedGroupOptionsState::equals(const SpecifiedGroupOptionsState& other, bool& equal) const
{
    return nestedEqual(namedGroups.get(), other.namedGroups.get(), equal);
}

std::u16string SpecifiedGroupOptionsState::text() const
{
    return u"named groups: " + nestedText(namedGroups.get());
}

void SpecifiedGroupOptionsState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    saveNested(element, u"NamedGroups", namedGroups, context);
}

void SpecifiedGroupOptionsState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    namedGroups = loadNested<sa::IPQXStrings>(element, u"NamedGroups", context);
}

const com::DispatchTable<SpecifiedGroupOptions>& SpecifiedGroupOptions::dispatchTable()
{
    // Built on the first call and shared by later ones; the language makes the first build of a
    // static local thread-safe.
    static const com::DispatchTable<SpecifiedGroupOptions> table = modelTable(com::property(
        u"NamedGroups", 1, &SpecifiedGroupOptions::get_NamedGroups, &SpecifiedGroupOptions::put_NamedGroups));
    return table;
}

HRESULT SpecifiedGroupOptions::get_NamedGroups(sa::IPQXStrings** names)
{
    return readObject(&SpecifiedGroupOptionsState::namedGroups, names);
}

HRESULT SpecifiedGroupOptions::put_NamedGroups(sa::IPQXStrings* names)
{
    return writeObject(&SpecifiedGroupOptionsState::namedGroups, names);
}

}  // namespace platform::reportserver
