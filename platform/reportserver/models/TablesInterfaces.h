// The tables of the report server's database model: a table (its alias, the name of what it
// reads, its log-on and its fields), the collection of a report's tables, and the interfaces a
// table that carries parameter fields answers besides. Header only; clients create the objects by
// CLSID.
//
// The IIDs of the table and of the two further table interfaces, and the collection's CLSID, are
// the model's own. The table's CLSID, the collection's IID and the set-up interface are ours,
// made up once and kept stable, because the model's are not known here.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"

inline constexpr CLSID CLSID_Table = platform::com::guid("{42714FEF-2567-484B-9084-05418EC34783}");
inline constexpr CLSID CLSID_Tables = platform::com::guid("{DB3A4E2D-316F-4DD8-A659-35ADE582C903}");

namespace sa {

// One table of a report's database. A report names a table by its alias; the name is what the
// table reads on the server.
struct IPQXTable : IDispatch {
    static constexpr IID iid = platform::com::guid("{FD51A71F-3F89-11D3-A682-000000000000}");

    // A deep clone clones the connection information and the fields as well, a shallow one shares
    // them.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXTable** clone) = 0;
    virtual HRESULT CopyTo(IPQXTable* target, VARIANT_BOOL deepCopy) = 0;
    // Same alias and name (case-sensitively), equal connection informations (both missing counts
    // as equal), equal fields, and alike in carrying parameter fields.
    virtual HRESULT Equals(IPQXTable* other, VARIANT_BOOL* equal) = 0;
    // "alias (name)".
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Alias(BSTR* alias) = 0;
    virtual HRESULT put_Alias(BSTR alias) = 0;
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    // The log-on the table holds itself; null when it has none.
    virtual HRESULT get_ConnectionInfo(IPQXConnectionInfo** info) = 0;
    // Holds the given object itself; null leaves the table without one.
    virtual HRESULT put_ConnectionInfo(IPQXConnectionInfo* info) = 0;
    // The table's own field collection (never null): a field added to it is the table's.
    virtual HRESULT get_Fields(IPQXFields** fields) = 0;

protected:
    ~IPQXTable() = default;
};

// A table that carries parameter fields of its own (one whose rows the server makes from values a
// report prompts for). Answered only by such tables.
struct IPQXParameterTable : IDispatch {
    static constexpr IID iid = platform::com::guid("{FD51A721-3F89-11D3-A682-000000000000}");

    // The table's own parameter-field collection (never null).
    virtual HRESULT get_ParameterFields(IPQXFields** fields) = 0;

protected:
    ~IPQXParameterTable() = default;
};

// The second interface such a table answers. Only whether a table answers it is ever asked: a
// controller accepts a parameter-carrying table for a statement of its own only when it does.
struct IPQXCommandTable : IDispatch {
    static constexpr IID iid = platform::com::guid("{EC2F9A25-E94D-40C0-BF21-3C9D748CC983}");

protected:
    ~IPQXCommandTable() = default;
};

// An ordered list of tables. FindByAlias compares aliases without regard to case.
struct IPQXTables : IDispatch {
    static constexpr IID iid = platform::com::guid("{864313FF-FC76-4A76-BA7F-BB22B21185CA}");

    // A deep clone clones every table, a shallow one shares them.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXTables** clone) = 0;
    virtual HRESULT CopyTo(IPQXTables* target, VARIANT_BOOL deepCopy) = 0;
    // The same number of tables, equal in order.
    virtual HRESULT Equals(IPQXTables* other, VARIANT_BOOL* equal) = 0;
    // The tables' texts joined by "; ", "(empty)" for none.
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    // DISP_E_BADINDEX outside 0..Count-1. The item is the table held, not a copy.
    virtual HRESULT get_Item(LONG index, IPQXTable** table) = 0;
    // Appends the table itself, not a copy.
    virtual HRESULT Add(IPQXTable* table) = 0;
    // The index of the first table of that alias compared without regard to case, or -1.
    virtual HRESULT FindByAlias(BSTR alias, LONG* index) = 0;
    // Puts the table itself before the one at index, or at the end for -1; answers where it went.
    // DISP_E_BADINDEX for an index outside -1..Count.
    virtual HRESULT Insert(IPQXTable* table, LONG index, LONG* insertedAt) = 0;
    // DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT Remove(LONG index) = 0;

protected:
    ~IPQXTables() = default;
};

}  // namespace sa

namespace platform::reportserver {

// Set-up of a table stand-in that no client of the model calls: tests and fakes make a table
// carry parameter fields, so that it answers IPQXParameterTable and IPQXCommandTable.
struct ITableSetup : IUnknown {
    static constexpr IID iid = platform::com::guid("{04F88BDA-37C1-4CB4-9572-D16A51385436}");

    virtual void setParameterized(bool parameterized) noexcept = 0;

protected:
    ~ITableSetup() = default;
};

}  // namespace platform::reportserver
