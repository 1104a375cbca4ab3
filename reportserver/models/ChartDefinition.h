// ChartDefinition: what a chart shows, as a stand-in: its condition fields, its data fields and
// whether it summarizes them itself.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

// Describes a chart by two field collections and a flag, kept in a struct that the COM class
// wraps. Reads go through ModelObject's helpers with a pointer to the member concerned. The
// struct's own functions take care of copies, comparison and XML.
struct ChartDefinitionState {
    com::ComPtr<sa::IPQXFields> conditionFields;  // never null once the definition is made
    com::ComPtr<sa::IPQXFields> dataFields;       // never null once the definition is made
    // VARIANT_TRUE is -1, not 1, so a raw comparison of two true values works only if both use the
    // same form.
    VARIANT_BOOL ownSummaries = VARIANT_FALSE;

    HRESULT detach(bool deep);
    HRESULT equals(const ChartDefinitionState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class ChartDefinition final : public ModelObject<ChartDefinition, sa::IPQXChartDefinition, ChartDefinitionState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ChartDefinition, "ChartDefinition Class", "ReportServer.ChartDefinition", {}, "Both", {}, {}};

    static const com::DispatchTable<ChartDefinition>& dispatchTable();

    // The collections have getters but no setters here, so callers cannot put a null in their
    // place.
    HRESULT get_ConditionFields(sa::IPQXFields** fields) override
    {
        return readObject(&ChartDefinitionState::conditionFields, fields);
    }
    HRESULT get_DataFields(sa::IPQXFields** fields) override
    {
        return readObject(&ChartDefinitionState::dataFields, fields);
    }
    HRESULT get_HasOwnSummaries(VARIANT_BOOL* own) override
    {
        return readValue(&ChartDefinitionState::ownSummaries, own);
    }
    // Not inline like the getters, as the value is passed through properBool before it is stored.
    HRESULT put_HasOwnSummaries(VARIANT_BOOL own) override;

private:
    friend com::ClassAccess;
    ChartDefinition() = default;
    ~ChartDefinition() override = default;

    // Makes the two empty collections, except for a clone's target, which receives them with the
    // copied state.
    HRESULT finalConstruct() noexcept override;
};

}  // namespace platform::reportserver
