// ParameterField: a parameter field of the data-definition model as a stand-in: the report it
// belongs to, its name, the kind of its values, its current values, and what a report prompts for
// (parameter type, length, kinds of values, whether several or none may be given, the field to
// browse, the bounds, the default values and their order, whether the report uses it). A new field
// has 0, false, empty bounds and no collections or browse field.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchTable.h"
#include "reportserver/models/ModelObject.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"

namespace platform::reportserver {

struct ParameterFieldState {
    std::u16string reportName;
    std::u16string name;
    LONG valueKind = 0;
    com::ComPtr<sa::IPQXValues> currentValues;
    LONG parameterType = 0;
    LONG length = 0;
    LONG valueRangeKind = 0;
    bool allowMultiValue = false;
    bool allowNullValue = false;
    com::ComPtr<sa::IPQXField> browseField;
    com::ComVariant minimumValue;
    com::ComVariant maximumValue;
    com::ComPtr<sa::IPQXValues> defaultValues;
    LONG defaultValueSortOrder = 0;
    LONG defaultValueSortMethod = 0;
    bool inUse = false;

    // A deep copy clones both value collections and the browse field.
    HRESULT detach(bool deep);
    // Every property: texts case-sensitively, the bounds by type and text, the collections by their
    // Equals, the browse fields as a field collection compares its items.
    HRESULT equals(const ParameterFieldState& other, bool& equal) const;
    std::u16string text() const;
    // The texts and numbers as child elements of their names, the objects as object elements.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class ParameterField final : public ModelObject<ParameterField, sa::IPQXParameterField, ParameterFieldState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ParameterField, "ParameterField Class", "ReportServer.ParameterField", {}, "Both", {}, {}};

    static const com::DispatchTable<ParameterField>& dispatchTable();

    // A null BSTR for a field without a name, as the field interface promises.
    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT get_ReportName(BSTR* reportName) override;
    HRESULT put_ReportName(BSTR reportName) override;
    HRESULT get_CurrentValues(sa::IPQXValues** values) override;
    HRESULT put_CurrentValues(sa::IPQXValues* values) override;
    HRESULT get_ValueKind(LONG* valueKind) override;
    HRESULT put_ValueKind(LONG valueKind) override;

    // Values outside the ranges the interface names (type 0-2, range kind 0-2, sort order 0-4,
    // sort method 0-1, a negative length, a bound that is no plain value) are E_INVALIDARG.
    HRESULT get_ParameterType(LONG* type) override;
    HRESULT put_ParameterType(LONG type) override;
    HRESULT get_Length(LONG* length) override;
    HRESULT put_Length(LONG length) override;
    HRESULT get_ValueRangeKind(LONG* kind) override;
    HRESULT put_ValueRangeKind(LONG kind) override;
    HRESULT get_AllowMultiValue(VARIANT_BOOL* allow) override;
    HRESULT put_AllowMultiValue(VARIANT_BOOL allow) override;
    HRESULT get_AllowNullValue(VARIANT_BOOL* allow) override;
    HRESULT put_AllowNullValue(VARIANT_BOOL allow) override;
    HRESULT get_BrowseField(sa::IPQXField** field) override;
    HRESULT put_BrowseField(sa::IPQXField* field) override;
    HRESULT get_MinimumValue(VARIANT* value) override;
    HRESULT put_MinimumValue(VARIANT value) override;
    HRESULT get_MaximumValue(VARIANT* value) override;
    HRESULT put_MaximumValue(VARIANT value) override;
    HRESULT get_DefaultValues(sa::IPQXValues** values) override;
    HRESULT put_DefaultValues(sa::IPQXValues* values) override;
    HRESULT get_DefaultValueSortOrder(LONG* order) override;
    HRESULT put_DefaultValueSortOrder(LONG order) override;
    HRESULT get_DefaultValueSortMethod(LONG* method) override;
    HRESULT put_DefaultValueSortMethod(LONG method) override;
    HRESULT get_InUse(VARIANT_BOOL* inUse) override;
    HRESULT put_InUse(VARIANT_BOOL inUse) override;

private:
    friend com::ClassAccess;
    ParameterField() = default;
    ~ParameterField() override = default;

    HRESULT writeInRange(LONG ParameterFieldState::*member, LONG value, LONG highest);
    HRESULT readFlag(bool ParameterFieldState::*member, VARIANT_BOOL* flag) const;
    HRESULT writeFlag(bool ParameterFieldState::*member, VARIANT_BOOL flag);
};

}  // namespace platform::reportserver
