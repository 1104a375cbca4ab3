// DataDefinition: the data definition of the data-definition model as a stand-in: its result
// fields, groups, sorts, formula fields and parameter fields (collections it always holds), its
// record and group filters (each may be missing), and the copy of itself a viewing request carries.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

// The parts in the order the interface names them.
struct DataDefinitionState {
    com::ComPtr<sa::IPQXFields> resultFields;  // the five collections: never null once made
    com::ComPtr<sa::IPQXGroups> groups;
    com::ComPtr<sa::IPQXSorts> sorts;
    com::ComPtr<sa::IPQXFields> formulaFields;
    com::ComPtr<sa::IPQXFields> parameterFields;
    com::ComPtr<sa::IPQXFilter> recordFilter;
    com::ComPtr<sa::IPQXFilter> groupFilter;

    // A deep copy clones all seven parts, a shallow one shares them.
    HRESULT detach(bool deep);
    // Every part equal by its own Equals; a missing filter equals only a missing one.
    HRESULT equals(const DataDefinitionState& other, bool& equal) const;
    // "data definition: 2 result fields, 1 group | filter: <formula>": the collections that have
    // items, counted, then the record filter's text ("no record filter" without one), then the
    // group filter's text when there is one.
    std::u16string text() const;
    // Each part as the child element of its name.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class DataDefinition final : public ModelObject<DataDefinition, sa::IPQXDataDefinition, DataDefinitionState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_DataDefinition, "DataDefinition Class", "ReportServer.DataDefinition", {}, "Both", {}, {}};

    static const com::DispatchTable<DataDefinition>& dispatchTable();

    HRESULT get_ResultFields(sa::IPQXFields** fields) override;
    HRESULT get_Groups(sa::IPQXGroups** groups) override;
    HRESULT get_Sorts(sa::IPQXSorts** sorts) override;
    HRESULT get_FormulaFields(sa::IPQXFields** fields) override;
    HRESULT get_ParameterFields(sa::IPQXFields** fields) override;
    HRESULT get_RecordFilter(sa::IPQXFilter** filter) override;
    HRESULT put_RecordFilter(sa::IPQXFilter* filter) override;
    HRESULT get_GroupFilter(sa::IPQXFilter** filter) override;
    HRESULT put_GroupFilter(sa::IPQXFilter* filter) override;
    HRESULT get_ViewingDataDefinition(IDispatch** definition) override;

private:
    friend com::ClassAccess;
    DataDefinition() = default;
    ~DataDefinition() override = default;

    HRESULT finalConstruct() noexcept override;
};

}  // namespace platform::reportserver
