// DataDefinition: the data definition of the data-definition model as a stand-in: so far its
// record filter, and the copy of itself a viewing request carries.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct DataDefinitionState {
    com::ComPtr<sa::IPQXFilter> recordFilter;

    HRESULT detach(bool deep);
    HRESULT equals(const DataDefinitionState& other, bool& equal) const;
    std::u16string text() const;
    // The record filter as the child element "RecordFilter".
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class DataDefinition final : public ModelObject<DataDefinition, sa::IPQXDataDefinition, DataDefinitionState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_DataDefinition, "DataDefinition Class", "ReportServer.DataDefinition", {}, "Both", {}, {}};

    static const com::DispatchTable<DataDefinition>& dispatchTable();

    HRESULT get_RecordFilter(sa::IPQXFilter** filter) override;
    HRESULT put_RecordFilter(sa::IPQXFilter* filter) override;
    HRESULT get_ViewingDataDefinition(IDispatch** definition) override;

private:
    friend com::ClassAccess;
    DataDefinition() = default;
    ~DataDefinition() override = default;
};

}  // namespace platform::reportserver
