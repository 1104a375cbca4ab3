// ChartDefinition: two field collections held as objects of their own that a deep copy clones, and
// a flag.
#include "reportserver/models/ChartDefinition.h"

#include "reportserver/models/Fields.h"
#include "reportserver/models/HeldObject.h"
#include "reportserver/models/NestedObject.h"
#include "reportserver/models/ReportDefFormats.h"

namespace platform::reportserver {

// Manages a chart definition's two field collections and its flag across construction, copying,
// comparison and XML. Both construction and loading see to it that the collections exist, since
// other code may count on them not being null. A shallow copy goes on sharing them with the
// original, whereas a deep one clones them here. The flag goes through properBool on its way in,
// from callers as well as from XML.
HRESULT ChartDefinitionState::detach(bool deep)
{
    if (!deep) {
        return S_OK;
    }
    if (HRESULT hr = cloneNested(conditionFields); FAILED(hr)) {
        return hr;
    }
    return cloneNested(dataFields);
}

HRESULT ChartDefinitionState::equals(const ChartDefinitionState& other, bool& equal) const
{
    // The flag is compared first as the cheapest test; the collections are looked at only while no
    // difference has been found.
    equal = ownSummaries == other.ownSummaries;
    if (!equal) {
        return S_OK;
    }
    // The call can succeed and still find a difference, so both results have to be checked before
    // going on.
    if (HRESULT hr = nestedEqual(conditionFields.get(), other.conditionFields.get(), equal); FAILED(hr) || !equal) {
        return hr;
    }
    return nestedEqual(dataFields.get(), other.dataFields.get(), equal);
}

std::u16string ChartDefinitionState::text() const
{
    return u"on " + nestedText(conditionFields.get()) + u" of " + nestedText(dataFields.get()) +
           (ownSummaries != VARIANT_FALSE ? u", own summaries" : u"");
}

void ChartDefinitionState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    saveNested(element, u"ConditionFields", conditionFields, context);
    saveNested(element, u"DataFields", dataFields, context);
    _xml_util::writeBool(element, u"HasOwnSummaries", ownSummaries);
}

// Missing field collections read as empty ones, as a new definition has.
void ChartDefinitionState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    conditionFields = loadNested<sa::IPQXFields>(element, u"ConditionFields", context);
    // Fills in a new collection where the XML had none, which keeps the pointer from staying null.
    ensureHeld<Fields>(conditionFields);
    dataFields = loadNested<sa::IPQXFields>(element, u"DataFields", context);
    ensureHeld<Fields>(dataFields);
    _xml_util::readBool(element, u"HasOwnSummaries", &ownSummaries);
    ownSummaries = properBool(ownSummaries);
}

const com::DispatchTable<ChartDefinition>& ChartDefinition::dispatchTable()
{
    // Built on the first call and shared by later ones. The two collections are listed without a
    // put accessor, so they are read-only by name too.
    static const com::DispatchTable<ChartDefinition> table =
        modelTable(com::property(u"ConditionFields", 1, &ChartDefinition::get_ConditionFields),
                   com::property(u"DataFields", 2, &ChartDefinition::get_DataFields),
                   com::property(u"HasOwnSummaries", 3, &ChartDefinition::get_HasOwnSummaries,
                                 &ChartDefinition::put_HasOwnSummaries, com::boolValue));
    return table;
}

HRESULT ChartDefinition::put_HasOwnSummaries(VARIANT_BOOL own)
{
    return writeValue(&ChartDefinitionState::ownSummaries, properBool(own));
}

HRESULT ChartDefinition::finalConstruct() noexcept
{
    if (isCloneTarget()) {
        return S_OK;  // the clone's copy brings its own
    }
    com::ComPtr<sa::IPQXFields> conditions;
    com::ComPtr<sa::IPQXFields> data;
    if (HRESULT hr = makeHeld<Fields>(conditions); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = makeHeld<Fields>(data); FAILED(hr)) {
        return hr;
    }
    // Both collections are made before either is stored, so a failure above leaves the state as it
    // was.
    locked([&](ChartDefinitionState& state) {
        state.conditionFields.swap(conditions);
        state.dataFields.swap(data);
    });
    return S_OK;
}

}  // namespace platform::reportserver
