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
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/TableLinksInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"

inline constexpr CLSID CLSID_DataDefinition = platform::com::guid("{7727B83D-A55F-4126-ADA4-2FD827380957}");
inline constexpr CLSID CLSID_Filter = platform::com::guid("{D98907A2-11C8-4586-9014-6A1648350FD7}");
inline constexpr CLSID CLSID_Database = platform::com::guid("{0E16611C-C110-44F1-93DC-D48964F20382}");

namespace sa {

struct IPQXFilterItems;
struct IPQXGroups;
struct IPQXSorts;

// A record or group filter: its items, and the selection formula they make as text.
struct IPQXFilter : IDispatch {
    static constexpr IID iid = platform::com::guid("{D75F602E-B7EE-4A30-A020-3289BB8B588F}");

    // A deep clone clones the items, a shallow one shares them.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXFilter** clone) = 0;
    virtual HRESULT CopyTo(IPQXFilter* target, VARIANT_BOOL deepCopy) = 0;
    // The same formula text, case-sensitively: a change of case is a change of the formula.
    virtual HRESULT Equals(IPQXFilter* other, VARIANT_BOOL* equal) = 0;
    // "filter: <formula text>".
    virtual HRESULT get_Text(BSTR* text) = 0;
    // A new BSTR the caller frees: the items' texts joined by single blanks, or, for a filter
    // without items, the formula text put (empty for none).
    virtual HRESULT get_FormulaText(BSTR* formulaText) = 0;
    virtual HRESULT put_FormulaText(BSTR formulaText) = 0;
    // The collection the filter holds itself (never null).
    virtual HRESULT get_Items(IPQXFilterItems** items) = 0;

protected:
    ~IPQXFilter() = default;
};

// What a report's data is: its result fields, groups, sorts, formula and parameter fields and its
// two filters.
struct IPQXDataDefinition : IDispatch {
    static constexpr IID iid = platform::com::guid("{86ACA0B1-3E06-11D3-9169-00902741EE7C}");

    // A deep clone clones every collection and filter, a shallow one shares them.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXDataDefinition** clone) = 0;
    virtual HRESULT CopyTo(IPQXDataDefinition* target, VARIANT_BOOL deepCopy) = 0;
    // Equal collections and filters (a missing filter equals only a missing one).
    virtual HRESULT Equals(IPQXDataDefinition* other, VARIANT_BOOL* equal) = 0;
    // "data definition: <counts of each collection> | <record filter's text>".
    virtual HRESULT get_Text(BSTR* text) = 0;
    // The collections the definition holds itself (never null): an item inserted into one is the
    // definition's. Summary fields are result fields too.
    virtual HRESULT get_ResultFields(IPQXFields** fields) = 0;
    virtual HRESULT get_Groups(IPQXGroups** groups) = 0;
    virtual HRESULT get_Sorts(IPQXSorts** sorts) = 0;
    virtual HRESULT get_FormulaFields(IPQXFields** fields) = 0;
    virtual HRESULT get_ParameterFields(IPQXFields** fields) = 0;
    // The filters the definition holds itself (null when it has none): a change to one changes the
    // definition. Put holds the given filter itself; null removes it.
    virtual HRESULT get_RecordFilter(IPQXFilter** filter) = 0;
    virtual HRESULT put_RecordFilter(IPQXFilter* filter) = 0;
    virtual HRESULT get_GroupFilter(IPQXFilter** filter) = 0;
    virtual HRESULT put_GroupFilter(IPQXFilter* filter) = 0;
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
