// The parameter fields of the report server's data-definition model with their current values:
// what a report state carries for each parameter a report prompts for. Header only; clients
// create the objects by CLSID.
//
// The parameter field's IID and CLSID and the value collection's CLSID are the model's own; the
// value collection's IID is ours, made up once and kept stable, because the model's is not known
// here.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/ModelInterfaces.h"

inline constexpr CLSID CLSID_ParameterField = platform::com::guid("{E0F48D85-5101-45F2-A211-E7EE9A64D3CC}");
inline constexpr CLSID CLSID_Values = platform::com::guid("{10595EF3-2C7B-4098-A2D3-48A8748B8D2F}");

namespace sa {

// An ordered list of values (numbers, texts, dates ...), each kept as a VARIANT of its own. A
// parameter's values may also be value objects (IPQXDiscreteValue, IPQXRangeValue of
// DataDefinitionItemsInterfaces.h), held as VT_DISPATCH; a plain value counts as a discrete one.
struct IPQXValues : IDispatch {
    static constexpr IID iid = platform::com::guid("{7B23F075-D284-4B01-ABDD-C284DB839085}");

    // A deep clone clones the value objects, a shallow one shares them.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXValues** clone) = 0;
    virtual HRESULT CopyTo(IPQXValues* target, VARIANT_BOOL deepCopy) = 0;
    // The same number of values, equal in order by type and value (texts case-sensitively; value
    // objects by their own Equals).
    virtual HRESULT Equals(IPQXValues* other, VARIANT_BOOL* equal) = 0;
    // The values' texts joined by "; ", "(empty)" for none.
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    // A copy of the value at a zero-based index, which the caller clears; DISP_E_BADINDEX outside
    // 0..Count-1. A value object is handed out itself (with a reference for the caller).
    virtual HRESULT get_Item(LONG index, VARIANT* value) = 0;
    // Appends a copy of the value; an array or a by-reference value is E_INVALIDARG, and so is an
    // object that is no value object.
    virtual HRESULT Add(VARIANT value) = 0;
    // Puts a copy of the value before the one at index, or at the end for -1.
    virtual HRESULT Insert(VARIANT value, LONG index, LONG* insertedAt) = 0;
    virtual HRESULT Remove(LONG index) = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT Reserve(LONG count) = 0;

protected:
    ~IPQXValues() = default;
};

// A parameter field: which report it belongs to (empty for the main report), its name, and the
// values it currently has. Clone and get_Name come first, as in the field interface it extends.
struct IPQXParameterField : IPQXField {
    static constexpr IID iid = platform::com::guid("{86ACA0C0-3E06-11D3-9169-00902741EE7C}");
    using Base = IPQXField;
    using Cloned = IPQXField;  // its Clone is the inherited slot

    virtual HRESULT CopyTo(IPQXParameterField* target, VARIANT_BOOL deepCopy) = 0;
    // Same report name and name (case-sensitively), same value kind and equal current values.
    virtual HRESULT Equals(IPQXParameterField* other, VARIANT_BOOL* equal) = 0;
    // "report!name = values", without "report!" for the main report.
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT get_ReportName(BSTR* reportName) = 0;
    virtual HRESULT put_ReportName(BSTR reportName) = 0;
    // The collection the field holds itself (null when it has none).
    virtual HRESULT get_CurrentValues(IPQXValues** values) = 0;
    // Holds the given collection itself; null leaves the field without current values.
    virtual HRESULT put_CurrentValues(IPQXValues* values) = 0;
    // The kind of the field's values (get_ValueKind is the field interface's); a new field has 0.
    virtual HRESULT put_ValueKind(LONG valueKind) = 0;

    // What a report prompts for. ParameterType: 0 a report parameter, 1 and 2 parameters of a
    // stored procedure. ValueRangeKind: 0 ranges, 1 discrete values, 2 both. The value kind above
    // is the parameter's Type.
    virtual HRESULT get_ParameterType(LONG* type) = 0;
    virtual HRESULT put_ParameterType(LONG type) = 0;
    virtual HRESULT get_Length(LONG* length) = 0;
    virtual HRESULT put_Length(LONG length) = 0;
    virtual HRESULT get_ValueRangeKind(LONG* kind) = 0;
    virtual HRESULT put_ValueRangeKind(LONG kind) = 0;
    virtual HRESULT get_AllowMultiValue(VARIANT_BOOL* allow) = 0;
    virtual HRESULT put_AllowMultiValue(VARIANT_BOOL allow) = 0;
    virtual HRESULT get_AllowNullValue(VARIANT_BOOL* allow) = 0;
    virtual HRESULT put_AllowNullValue(VARIANT_BOOL allow) = 0;
    // The field whose values the prompt offers (null when none); held as given.
    virtual HRESULT get_BrowseField(IPQXField** field) = 0;
    virtual HRESULT put_BrowseField(IPQXField* field) = 0;
    // VT_EMPTY when not set.
    virtual HRESULT get_MinimumValue(VARIANT* value) = 0;
    virtual HRESULT put_MinimumValue(VARIANT value) = 0;
    virtual HRESULT get_MaximumValue(VARIANT* value) = 0;
    virtual HRESULT put_MaximumValue(VARIANT value) = 0;
    // The collection held (null when none).
    virtual HRESULT get_DefaultValues(IPQXValues** values) = 0;
    virtual HRESULT put_DefaultValues(IPQXValues* values) = 0;
    // 0 to 4, and 0 or 1.
    virtual HRESULT get_DefaultValueSortOrder(LONG* order) = 0;
    virtual HRESULT put_DefaultValueSortOrder(LONG order) = 0;
    virtual HRESULT get_DefaultValueSortMethod(LONG* method) = 0;
    virtual HRESULT put_DefaultValueSortMethod(LONG method) = 0;
    // Whether the report uses the parameter.
    virtual HRESULT get_InUse(VARIANT_BOOL* inUse) = 0;
    virtual HRESULT put_InUse(VARIANT_BOOL inUse) = 0;

protected:
    ~IPQXParameterField() = default;
};

}  // namespace sa
