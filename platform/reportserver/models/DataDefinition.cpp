// DataDefinition: the record filter held as an object of its own; a deep copy clones it.
#include "platform/reportserver/models/DataDefinition.h"

#include "platform/reportserver/models/NestedObject.h"

namespace platform::reportserver {

// Copying the state copies only the ComPtr, so both copies share one filter; a deep detach
// replaces this state's pointer with a clone, while a shallow one leaves it shared and succeeds.
HRESULT DataDefinitionState::detach(bool deep)
{
    return deep ? cloneNested(recordFilter) : S_OK;
}

HRESULT DataDefinitionState::equals(const DataDefinitionState& other, bool& equal) const
{
    // The answer comes back through `equal`; the HRESULT only tells whether the comparison itself
    // worked.
    return nestedEqual(recordFilter.get(), other.recordFilter.get(), equal);
}

std::u16string DataDefinitionState::text() const
{
    return recordFilter ? u"data definition: " + nestedText(recordFilter.get())
                        : std::u16string(u"data definition: no record filter");
}

void DataDefinitionState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    saveNested(element, u"RecordFilter", recordFilter, context);
}

void DataDefinitionState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    // Replaces the filter held so far. The element name must match the one save writes, or a
    // stored filter would not be found again.
    recordFilter = loadNested<sa::IPQXFilter>(element, u"RecordFilter", context);
}

const com::DispatchTable<DataDefinition>& DataDefinition::dispatchTable()
{
    // Built once, on the first call, and shared by all instances. Late-bound clients may keep the
    // numbers, so they must stay stable.
    static const com::DispatchTable<DataDefinition> table{
        com::method(u"Clone", 1001, &DataDefinition::Clone, com::deepDefault),
        com::method(u"CopyTo", 1002, &DataDefinition::CopyTo, com::deepDefault),
        com::method(u"Equals", 1003, &DataDefinition::Equals, com::boolValue),
        com::property(u"Text", 1004, &DataDefinition::get_Text),
        com::property(u"RecordFilter", 1, &DataDefinition::get_RecordFilter, &DataDefinition::put_RecordFilter),
        com::property(u"ViewingDataDefinition", 2, &DataDefinition::get_ViewingDataDefinition),
    };
    return table;
}

HRESULT DataDefinition::get_RecordFilter(sa::IPQXFilter** filter)
{
    if (filter == nullptr) {
        return E_POINTER;
    }
    // The pointer is copied out under the lock, so a concurrent put_RecordFilter cannot release
    // the filter midway.
    return locked([&](const DataDefinitionState& state) { return state.recordFilter.copyTo(filter); });
}

HRESULT DataDefinition::put_RecordFilter(sa::IPQXFilter* filter)
{
    // Null is accepted and, once swapped in, leaves the definition without a filter.
    com::ComPtr<sa::IPQXFilter> held(filter);
    // The old filter is released after the lock, with `held`.
    locked([&](DataDefinitionState& state) { state.recordFilter.swap(held); });
    return S_OK;
}

HRESULT DataDefinition::get_ViewingDataDefinition(IDispatch** definition)
{
    if (definition == nullptr) {
        return E_POINTER;
    }
    *definition = nullptr;
    com::ComPtr<sa::IPQXDataDefinition> clone;
    if (HRESULT hr = Clone(VARIANT_TRUE, clone.put()); FAILED(hr)) {
        return hr;
    }
    // The reference QueryInterface adds keeps the clone alive when the local pointer lets go on
    // return.
    return clone->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(definition));
}

}  // namespace platform::reportserver
