// SummaryField: a summary of the data definition as a stand-in: an operation over a summarized
// field, for each group of a group or for the whole report. Its name is its summary text, made
// from what it holds whenever it is read, so that it follows a renamed field.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct SummaryFieldState {
    LONG operation = 0;
    com::ComPtr<sa::IPQXField> summarizedField;
    com::ComPtr<sa::IPQXGroup> group;

    HRESULT detach(bool deep);
    HRESULT equals(const SummaryFieldState& other, bool& equal) const;
    // The summary text, "?" for a part that cannot be read.
    std::u16string text() const;
    // The operation as a child element, the field and the group as object elements.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

// "Sum ({T.F})", or with a group "Sum ({T.F}, {T.G})" for the group's condition field {T.G}; the
// operations 0 to 9 are Sum, Average, Variance, StdDev, Maximum, Minimum, Count, PopulationVariance,
// PopulationStdDev and DistinctCount. Empty names where there is no field or group.
std::u16string summaryText(LONG operation, std::u16string_view summarizedFieldName, std::u16string_view groupFieldName,
                           bool grouped);

class SummaryField final : public ModelObject<SummaryField, sa::IPQXSummaryField, SummaryFieldState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_SummaryField, "SummaryField Class", "ReportServer.SummaryField", {}, "Both", {}, {}};

    static const com::DispatchTable<SummaryField>& dispatchTable();

    // The summary text; a failing read of the field or group fails the call.
    HRESULT get_Name(BSTR* name) override;
    // A count (Count, DistinctCount) is a whole number; every other summary has the summarized
    // field's value kind, unknown (255) without a summarized field.
    HRESULT get_ValueKind(LONG* valueKind) override;
    HRESULT get_Operation(LONG* operation) override;
    HRESULT put_Operation(LONG operation) override;
    HRESULT get_SummarizedField(sa::IPQXField** field) override;
    HRESULT put_SummarizedField(sa::IPQXField* field) override;
    HRESULT get_Group(sa::IPQXGroup** group) override;
    HRESULT put_Group(sa::IPQXGroup* group) override;

private:
    friend com::ClassAccess;
    SummaryField() = default;
    ~SummaryField() override = default;
};

}  // namespace platform::reportserver
