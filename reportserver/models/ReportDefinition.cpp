// ReportDefinition: the area collection held as an object of its own that a deep copy clones, and
// the finds, which walk areas, their sections and the sections' objects in index order, each asked
// with no lock held.
#include "reportserver/models/ReportDefinition.h"

#include "reportserver/models/HeldObject.h"
#include "reportserver/models/NestedObject.h"
#include "reportserver/models/ReportDefCollections.h"

namespace platform::reportserver {

namespace {

// Calls visit(section) for each section of each area in walking order until it answers true
// (found) or fails.
template <typename Visit>
HRESULT forEachSection(sa::IPQXAreas* areas, Visit&& visit)
{
    // The counts are taken once, before their loops start, so an area or section appended while
    // the walk runs is not visited.
    LONG areaCount = 0;
    if (HRESULT hr = areas->get_Count(&areaCount); FAILED(hr)) {
        return hr;
    }
    for (LONG i = 0; i < areaCount; ++i) {
        // Declared inside the loop, so the references to one area and its sections are released
        // before the next area is fetched.
        com::ComPtr<sa::IPQXArea> area;
        com::ComPtr<sa::IPQXSections> sections;
        LONG sectionCount = 0;
        if (HRESULT hr = areas->get_Item(i, area.put()); FAILED(hr)) {
            return hr;
        }
        if (HRESULT hr = area->get_Sections(sections.put()); FAILED(hr)) {
            return hr;
        }
        if (HRESULT hr = sections->get_Count(&sectionCount); FAILED(hr)) {
            return hr;
        }
        for (LONG j = 0; j < sectionCount; ++j) {
            com::ComPtr<sa::IPQXSection> section;
            if (HRESULT hr = sections->get_Item(j, section.put()); FAILED(hr)) {
                return hr;
            }
            bool found = false;
            // This return leaves both loops. A failure passes its code on, a find passes on the
            // success code, and a section without a match lets the walk continue.
            if (HRESULT hr = visit(section.get(), found); FAILED(hr) || found) {
                return hr;
            }
        }
    }
    // Finding nothing is a success too; the callers' out pointer, set to null beforehand, is what
    // tells the two outcomes apart.
    return S_OK;
}

}  // namespace

HRESULT ReportDefinitionState::detach(bool deep)
{
    // After a shallow copy both definitions share one area collection, so adding an area through
    // one shows in the other; a deep copy clones it.
    return deep ? cloneNested(areas) : S_OK;
}

HRESULT ReportDefinitionState::equals(const ReportDefinitionState& other, bool& equal) const
{
    equal = reportStyle == other.reportStyle;
    // The style is the cheap test; a difference there saves the comparison of the whole tree of
    // areas.
    if (!equal) {
        return S_OK;
    }
    return nestedEqual(areas.get(), other.areas.get(), equal);
}

std::u16string ReportDefinitionState::text() const
{
    return u"style " + numberText(reportStyle) + u": " + nestedText(areas.get());
}

void ReportDefinitionState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeLong(element, u"ReportStyle", reportStyle);
    saveNested(element, u"Areas", areas, context);
}

// A missing area collection reads as an empty one, a missing style as none.
void ReportDefinitionState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    // Set before the read, so that a style held from earlier cannot survive a load whose XML has
    // none.
    reportStyle = sa::noReportStyle;
    _xml_util::readLong(element, u"ReportStyle", &reportStyle);
    areas = loadNested<sa::IPQXAreas>(element, u"Areas", context);
    // The finds call through `areas` without a null check, so every way of filling the state has
    // to leave a collection here.
    ensureHeld<Areas>(areas);
}

const com::DispatchTable<ReportDefinition>& ReportDefinition::dispatchTable()
{
    // Areas has a getter only: callers can work on the collection but cannot replace it or set it
    // to null.
    static const com::DispatchTable<ReportDefinition> table = modelTable(
        com::property(u"Areas", 1, &ReportDefinition::get_Areas),
        com::property(u"ReportStyle", 2, &ReportDefinition::get_ReportStyle, &ReportDefinition::put_ReportStyle),
        com::method(u"FindReportObjectByName", 3, &ReportDefinition::FindReportObjectByName),
        com::method(u"FindSectionByName", 4, &ReportDefinition::FindSectionByName));
    return table;
}

HRESULT ReportDefinition::finalConstruct() noexcept
{
    if (isCloneTarget()) {
        return S_OK;  // the clone's copy brings its own
    }
    com::ComPtr<sa::IPQXAreas> areas;
    if (HRESULT hr = makeHeld<Areas>(areas); FAILED(hr)) {
        return hr;
    }
    // The collection is made before the lock is taken, which then covers no more than the exchange
    // of two pointers.
    locked([&](ReportDefinitionState& state) { state.areas.swap(areas); });
    return S_OK;
}

HRESULT ReportDefinition::FindReportObjectByName(BSTR name, sa::IPQXReportObject** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    // Copying the pointer under the lock keeps the collection alive for the whole walk, even if
    // another thread replaces the member meanwhile, and lets the calls below run unlocked.
    const com::ComPtr<sa::IPQXAreas> areas = locked([](const ReportDefinitionState& state) { return state.areas; });
    return forEachSection(areas.get(), [&](sa::IPQXSection* section, bool& found) {
        com::ComPtr<sa::IPQXReportObjects> objects;
        LONG index = -1;
        if (HRESULT hr = section->get_ReportObjects(objects.put()); FAILED(hr)) {
            return hr;
        }
        // A negative index means this section has no such object: the call still succeeds, `found`
        // stays false and the walk goes on. Index 0 is a real hit, the section's first object.
        if (HRESULT hr = objects->FindByName(name, &index); FAILED(hr) || index < 0) {
            return hr;
        }
        // From here the walk ends with whatever get_Item returns, its failure included.
        found = true;
        return objects->get_Item(index, object);
    });
}

HRESULT ReportDefinition::FindSectionByName(BSTR name, sa::IPQXSection** section)
{
    if (section == nullptr) {
        return E_POINTER;
    }
    *section = nullptr;
    // A view of the caller's string without a copy; it stays valid because the search finishes
    // before this method returns.
    const std::u16string_view wanted = com::bstrView(name);
    const com::ComPtr<sa::IPQXAreas> areas = locked([](const ReportDefinitionState& state) { return state.areas; });
    return forEachSection(areas.get(), [&](sa::IPQXSection* candidate, bool& found) {
        std::u16string candidateName;
        if (HRESULT hr = readTextOf(candidate, &sa::IPQXSection::get_Name, candidateName); FAILED(hr)) {
            return hr;
        }
        // Case is ignored, and the first match in walking order wins if several sections share a
        // name.
        found = sameNameNoCase(candidateName, wanted);
        if (found) {
            // The walk owns `candidate` only until the visit returns, so the caller's reference
            // has to be added here.
            candidate->AddRef();
            *section = candidate;
        }
        return S_OK;
    });
}

}  // namespace platform::reportserver
