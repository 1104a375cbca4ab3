// The data definition of the report server's data-definition model as the report source and the
// controllers reach it: the definition itself with its record filter, the filter with its formula
// text, and the database model a database controller holds (its tables and table links). Header
// only; clients create the objects by CLSID.
//
// The IIDs of the data definition and the database, and the CLSIDs of the data definition, the
// filter and the database, are the model's own; the filter's IID is ours, made up once and kept
// stable, because the model's is not known here. Each interface declares what its users call so
// far; later users add their members after these.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/models/TableLinksInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"

inline constexpr CLSID CLSID_DataDefinition = platform::com::guid("{7727B83D-A55F-4126-ADA4-2FD827380957}");
inline constexpr CLSID CLSID_Filter = platform::com::guid("{D98907A2-11C8-4586-9014-6A1648350FD7}");
inline constexpr CLSID CLSID_Database = platform::com::guid("{0E16611C-C110-44F1-93DC-D48964F20382}");

namespace sa {

// A record or group filter: the selection formula, as text.
struct IPQXFilter : IDispatch {
    static constexpr IID iid = platform::com::guid("{D75F602E-B7EE-4A30-A020-3289BB8B588F}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXFilter** clone) = 0;
    virtual HRESULT CopyTo(IPQXFilter* target, VARIANT_BOOL deepCopy) = 0;
    // The same formula text, case-sensitively: a change of case is a change of the formula.
    virtual HRESULT Equals(IPQXFilter* other, VARIANT_BOOL* equal) = 0;
    // "filter: <formula text>".
    virtual HRESULT get_Text(BSTR* text) = 0;
    // A new BSTR the caller frees (empty for a filter without a formula).
    virtual HRESULT get_FormulaText(BSTR* formulaText) = 0;
    virtual HRESULT put_FormulaText(BSTR formulaText) = 0;

protected:
    ~IPQXFilter() = default;
};

// What a report's data is: its fields, groups, sorts and filters. So far only the record filter.
struct IPQXDataDefinition : IDispatch {
    static constexpr IID iid = platform::com::guid("{86ACA0B1-3E06-11D3-9169-00902741EE7C}");

    // A deep clone clones the record filter as well, a shallow one shares it.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXDataDefinition** clone) = 0;
    virtual HRESULT CopyTo(IPQXDataDefinition* target, VARIANT_BOOL deepCopy) = 0;
    // Equal record filters (both missing counts as equal).
    virtual HRESULT Equals(IPQXDataDefinition* other, VARIANT_BOOL* equal) = 0;
    // "data definition: <record filter's text>" or "data definition: no record filter".
    virtual HRESULT get_Text(BSTR* text) = 0;
    // The filter the definition holds itself (null when it has none): a change to it changes the
    // definition.
    virtual HRESULT get_RecordFilter(IPQXFilter** filter) = 0;
    // Holds the given filter itself; null removes the record filter.
    virtual HRESULT put_RecordFilter(IPQXFilter* filter) = 0;
    // What a viewing request carries as its data definition: a new deep clone of this definition,
    // taken now, so that a change made while the request travels does not reach it.
    virtual HRESULT get_ViewingDataDefinition(IDispatch** definition) = 0;

protected:
    ~IPQXDataDefinition() = default;
};

// The database model of a report: its tables and the links between them.
struct IPQXDatabase : IDispatch {
    static constexpr IID iid = platform::com::guid("{86ACA0B3-3E06-11D3-9169-00902741EE7C}");

    // A deep clone clones both collections (and so every table and link), a shallow one shares
    // them.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXDatabase** clone) = 0;
    virtual HRESULT CopyTo(IPQXDatabase* target, VARIANT_BOOL deepCopy) = 0;
    // Equal tables and equal links.
    virtual HRESULT Equals(IPQXDatabase* other, VARIANT_BOOL* equal) = 0;
    // "tables: <tables' text> | links: <links' text>".
    virtual HRESULT get_Text(BSTR* text) = 0;
    // The collections the database holds itself (never null): a table inserted into one is the
    // database's.
    virtual HRESULT get_Tables(IPQXTables** tables) = 0;
    // Holds the given collection itself; null is E_POINTER.
    virtual HRESULT put_Tables(IPQXTables* tables) = 0;
    virtual HRESULT get_TableLinks(IPQXTableLinks** links) = 0;
    virtual HRESULT put_TableLinks(IPQXTableLinks* links) = 0;

protected:
    ~IPQXDatabase() = default;
};

}  // namespace sa
