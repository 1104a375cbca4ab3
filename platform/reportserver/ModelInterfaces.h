// The client side of the report server's data-definition model: the interfaces of its records,
// fields, groups, group options and property-carrying objects, as Tolvark's shared code calls
// them. The model library defines more operations on each; only those Tolvark uses are declared
// here, and later users add the ones they need.
//
// The IIDs of the record, the field and the property-carrying model object are the model's own.
// Those of the group, the group options and the property collection are ours: made up once and
// kept stable, because the model's are not known here.
//
// The model objects the library makes itself (group path, fields, connection informations,
// report-part identifiers, the data definition with its filter, parameter fields and their
// values, byte arrays, record-search results, triggered alerts, report options) have their
// interfaces beside their classes in models/; the database model's is beside the data
// definition's.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Variant.h"

namespace sa {

// One row of a rowset: a list of values by zero-based index. The slots follow the model's order;
// a record that shows another one (a cursor's) passes put_Count, Append, Reserve and get_Capacity
// straight to it.
struct IPQXRecord : IDispatch {
    static constexpr IID iid = platform::com::guid("{FD51A750-3F89-11D3-A682-000000000000}");

    // A new record holding copies of the values.
    virtual HRESULT Clone(IPQXRecord** clone) = 0;
    // The target keeps its identity and takes copies of this record's values (deep: value objects
    // cloned too). The same object: S_OK at once.
    virtual HRESULT CopyTo(IPQXRecord* target, VARIANT_BOOL deepCopy) = 0;
    // The same count and equal values in order (ipqxrecordutil::CompareRecords).
    virtual HRESULT Equals(IPQXRecord* other, VARIANT_BOOL* equal) = 0;
    // The record's class text, its ProgID.
    virtual HRESULT get_ClassText(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    // A copy of the value the caller clears; DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT get_Value(LONG index, VARIANT* value) = 0;
    // The record keeps its own copy; DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT put_Value(LONG index, VARIANT value) = 0;
    // New values are VT_EMPTY; a smaller count drops the values past it.
    virtual HRESULT put_Count(LONG count) = 0;
    // Appends a copy of the value.
    virtual HRESULT Append(VARIANT value) = 0;
    // Room for that many values; changes no content. Negative: E_INVALIDARG.
    virtual HRESULT Reserve(LONG capacity) = 0;
    // Puts a copy of the value before the one at index (Count appends); outside 0..Count:
    // DISP_E_BADINDEX.
    virtual HRESULT InsertValue(LONG index, VARIANT value) = 0;
    // DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT RemoveValue(LONG index) = 0;
    // Removes every value.
    virtual HRESULT Clear() = 0;
    virtual HRESULT get_Capacity(LONG* capacity) = 0;
    // The stored value's bits, not a copy: the caller must not clear it, and it stays valid only
    // while the record holds that value. DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT PeekValue(LONG index, VARIANT* value) = 0;
    // The core of CopyTo and Equals: mode 0 copies this record's values into other (deep as
    // asked), mode 1 compares them, *flag true when equal. Null other, or mode 1 without flag:
    // E_POINTER; another mode: E_INVALIDARG.
    virtual HRESULT CopyCompare(IPQXRecord* other, VARIANT_BOOL deep, VARIANT_BOOL* flag, LONG mode) = 0;
    // The implementing object itself, for the model's own fast paths (not counted).
    virtual HRESULT GetSelf(void** self) = 0;

protected:
    ~IPQXRecord() = default;
};

// A field of the data definition: a database field, formula, parameter, summary ...
struct IPQXField : IDispatch {
    static constexpr IID iid = platform::com::guid("{86ACA0B9-3E06-11D3-9169-00902741EE7C}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXField** clone) = 0;
    // A new BSTR the caller frees; null for a field without a name.
    virtual HRESULT get_Name(BSTR* name) = 0;
    // The kind of the values the field holds (0 to 22: whole numbers, reals, Boolean, dates,
    // texts, binary ...).
    virtual HRESULT get_ValueKind(LONG* valueKind) = 0;

protected:
    ~IPQXField() = default;
};

// How a group divides its condition field's values (by date period, by specified ranges ...).
struct IPQXGroupOptions : IDispatch {
    static constexpr IID iid = platform::com::guid("{E078DD1E-CD88-4E2B-BE6C-05A0917D578B}");

    virtual HRESULT Equals(IPQXGroupOptions* other, VARIANT_BOOL* equal) = 0;
    // The data-definition model's own options (models/) answer these too.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXGroupOptions** clone) = 0;
    virtual HRESULT CopyTo(IPQXGroupOptions* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;

protected:
    ~IPQXGroupOptions() = default;
};

// A group of the data definition: the field it groups on and its options.
struct IPQXGroup : IDispatch {
    static constexpr IID iid = platform::com::guid("{21957707-DFC6-4DE0-BA51-8170DE4B2F95}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXGroup** clone) = 0;
    virtual HRESULT get_ConditionField(IPQXField** field) = 0;
    virtual HRESULT get_GroupOptions(IPQXGroupOptions** options) = 0;
    // The data-definition model's own group (models/) answers these too. A deep clone or copy
    // clones the condition field and the options.
    virtual HRESULT CopyTo(IPQXGroup* target, VARIANT_BOOL deepCopy) = 0;
    // The same condition field (by name, without regard to case) and equal options.
    virtual HRESULT Equals(IPQXGroup* other, VARIANT_BOOL* equal) = 0;
    // "group on <condition field's name>".
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT put_ConditionField(IPQXField* field) = 0;
    virtual HRESULT put_GroupOptions(IPQXGroupOptions* options) = 0;

protected:
    ~IPQXGroup() = default;
};

// Named values a model object carries (the properties of a directory item, for example).
struct IPQXPropertyCollection : IDispatch {
    static constexpr IID iid = platform::com::guid("{E46539F1-56FF-425A-BFB7-2190EA8707F1}");

    // S_OK with a copy of the value when the name is there; S_FALSE (value untouched) when not.
    virtual HRESULT Lookup(BSTR name, VARIANT* value) = 0;
    // Stores a copy of the value under the name, replacing the one held (names compared as given).
    virtual HRESULT Put(BSTR name, VARIANT value) = 0;

protected:
    ~IPQXPropertyCollection() = default;
};

// A model object that carries a property collection.
struct IPQXModelObject : IDispatch {
    static constexpr IID iid = platform::com::guid("{FD51A732-3F89-11D3-A682-000000000000}");

    virtual HRESULT get_Properties(IPQXPropertyCollection** properties) = 0;

protected:
    ~IPQXModelObject() = default;
};

}  // namespace sa
