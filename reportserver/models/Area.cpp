// Area: two values, a format and the section collection held as objects of their own that a deep
// copy clones.
#include "reportserver/models/Area.h"

#include "reportserver/models/HeldObject.h"
#include "reportserver/models/NestedObject.h"
#include "reportserver/models/ReportDefCollections.h"
#include "reportserver/models/ReportDefFormats.h"

namespace platform::reportserver {

// An area's state owns a name and a kind by value and holds its format and sections through
// pointers, so copying, comparing and saving each treat the two pairs differently. A shallow copy
// keeps pointing at the same format and sections; a deep one replaces both with clones.
HRESULT AreaState::detach(bool deep)
{
    if (!deep) {
        return S_OK;
    }
    if (HRESULT hr = cloneNested(format); FAILED(hr)) {
        return hr;
    }
    // This runs only once the format is cloned; if that failed, the sections are still the shared
    // ones and the copy must not be used as a deep one.
    return cloneNested(sections);
}

HRESULT AreaState::equals(const AreaState& other, bool& equal) const
{
    equal = name == other.name && kind == other.kind;
    if (!equal) {
        return S_OK;
    }
    // Plain values were compared first, so areas named "A" and "B" never reach the nested objects.
    // A difference is not a failure: hr is then a success code and equal is false.
    if (HRESULT hr = nestedEqual(format.get(), other.format.get(), equal); FAILED(hr) || !equal) {
        return hr;
    }
    return nestedEqual(sections.get(), other.sections.get(), equal);
}

std::u16string AreaState::text() const
{
    // The format is left out, so two areas that differ only in format give the same text although
    // equals tells them apart.
    return u"area \"" + name + u"\" kind " + numberText(kind) + u" [" + nestedText(sections.get()) + u"]";
}

void AreaState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"Name", SABstr(name), context);
    _xml_util::writeLong(element, u"Kind", kind);
    saveNested(element, u"Format", format, context);
    saveNested(element, u"Sections", sections, context);
}

// A missing section collection reads as an empty one, as a new area has.
void AreaState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    name = readStringElement(element, u"Name");
    _xml_util::readLong(element, u"Kind", &kind);
    format = loadNested<sa::IPQXAreaFormat>(element, u"Format", context);
    sections = loadNested<sa::IPQXSections>(element, u"Sections", context);
    ensureHeld<Sections>(sections);
}

const com::DispatchTable<Area>& Area::dispatchTable()
{
    static const com::DispatchTable<Area> table =
        modelTable(com::property(u"Name", 1, &Area::get_Name, &Area::put_Name),
                   com::property(u"Kind", 2, &Area::get_Kind, &Area::put_Kind),
                   com::property(u"Format", 3, &Area::get_Format, &Area::put_Format),
                   com::property(u"Sections", 4, &Area::get_Sections));
    return table;
}

HRESULT Area::finalConstruct() noexcept
{
    // Making a format and sections here would be wasted work for a clone.
    if (isCloneTarget()) {
        return S_OK;  // the clone's copy brings its own
    }
    com::ComPtr<sa::IPQXAreaFormat> format;
    com::ComPtr<sa::IPQXSections> sections;
    if (HRESULT hr = makeHeld<AreaFormat>(format); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = makeHeld<Sections>(sections); FAILED(hr)) {
        return hr;
    }
    // Both objects are made in locals first, so a failure above leaves the state untouched. The
    // swap leaves the old pointers in the locals, which let go of them after the locked call has
    // returned.
    locked([&](AreaState& state) {
        state.format.swap(format);
        state.sections.swap(sections);
    });
    return S_OK;
}

}  // namespace platform::reportserver
