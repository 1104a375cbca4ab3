// Section: four values, a format and the report-object collection held as objects of their own
// that a deep copy clones.
#include "reportserver/models/Section.h"

#include "reportserver/models/HeldObject.h"
#include "reportserver/models/NestedObject.h"
#include "reportserver/models/ReportDefCollections.h"
#include "reportserver/models/ReportDefFormats.h"

namespace platform::reportserver {

// Manages a section's state: plain values plus two nested objects, a format and a report-object
// collection. A shallow copy leaves the nested objects shared, while a deep one replaces them with
// clones, format first; if that fails, the collection is not cloned. Comparing, saving and loading
// likewise handle the plain values first and then go through the nested helpers. New sections get
// both nested objects in finalConstruct, except clone targets, which receive theirs from the copy.
HRESULT SectionState::detach(bool deep)
{
    if (!deep) {
        return S_OK;
    }
    if (HRESULT hr = cloneNested(format); FAILED(hr)) {
        return hr;
    }
    return cloneNested(reportObjects);
}

HRESULT SectionState::equals(const SectionState& other, bool& equal) const
{
    // The plain values come first because they are cheap: one difference settles the answer
    // without calling into the nested objects.
    equal = name == other.name && kind == other.kind && height == other.height && width == other.width;
    if (!equal) {
        return S_OK;
    }
    // Stops on a failure or on formats that differ; in the second case hr is a success code and
    // equal is already false.
    if (HRESULT hr = nestedEqual(format.get(), other.format.get(), equal); FAILED(hr) || !equal) {
        return hr;
    }
    return nestedEqual(reportObjects.get(), other.reportObjects.get(), equal);
}

std::u16string SectionState::text() const
{
    // Width comes before height: name "Details", kind 4, width 600 and height 300 begin with
    // "section "Details" kind 4 size 600x300: ". The format is not mentioned, so two unequal
    // sections can share one text.
    return u"section \"" + name + u"\" kind " + numberText(kind) + u" size " + numberText(width) + u"x" +
           numberText(height) + u": " + nestedText(reportObjects.get());
}

void SectionState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"Name", SABstr(name), context);
    _xml_util::writeLong(element, u"Kind", kind);
    _xml_util::writeLong(element, u"Height", height);
    _xml_util::writeLong(element, u"Width", width);
    saveNested(element, u"Format", format, context);
    saveNested(element, u"ReportObjects", reportObjects, context);
}

// A missing object collection reads as an empty one, as a new section has.
void SectionState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    name = readStringElement(element, u"Name");
    _xml_util::readLong(element, u"Kind", &kind);
    _xml_util::readLong(element, u"Height", &height);
    _xml_util::readLong(element, u"Width", &width);
    format = loadNested<sa::IPQXSectionFormat>(element, u"Format", context);
    reportObjects = loadNested<sa::IPQXReportObjects>(element, u"ReportObjects", context);
    // Keeps the rule that reportObjects is never null after a load; the format gets no such
    // filling in.
    ensureHeld<ReportObjects>(reportObjects);
}

const com::DispatchTable<Section>& Section::dispatchTable()
{
    static const com::DispatchTable<Section> table =
        modelTable(com::property(u"Name", 1, &Section::get_Name, &Section::put_Name),
                   com::property(u"Kind", 2, &Section::get_Kind, &Section::put_Kind),
                   com::property(u"Height", 3, &Section::get_Height, &Section::put_Height),
                   com::property(u"Width", 4, &Section::get_Width, &Section::put_Width),
                   com::property(u"Format", 5, &Section::get_Format, &Section::put_Format),
                   com::property(u"ReportObjects", 6, &Section::get_ReportObjects));
    return table;
}

HRESULT Section::finalConstruct() noexcept
{
    if (isCloneTarget()) {
        return S_OK;  // the clone's copy brings its own
    }
    // Both objects are made into locals first, so a failure of either returns with the state
    // untouched and no creation runs under the lock.
    com::ComPtr<sa::IPQXSectionFormat> format;
    com::ComPtr<sa::IPQXReportObjects> objects;
    if (HRESULT hr = makeHeld<SectionFormat>(format); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = makeHeld<ReportObjects>(objects); FAILED(hr)) {
        return hr;
    }
    // The two pointers go in together under one lock; the locals leave with what the state held
    // before.
    locked([&](SectionState& state) {
        state.format.swap(format);
        state.reportObjects.swap(objects);
    });
    return S_OK;
}

HRESULT Section::get_ReportObjects(sa::IPQXReportObjects** objects)
{
    // Callers change the collection through the object they get here; there is no setter to
    // replace it, and the dispatch table lists the property as read-only.
    return readObject(&SectionState::reportObjects, objects);
}

}  // namespace platform::reportserver
