// The OLE DB rowset a cube view reads a drill-through's records from, and the object that serves
// one over a value grid. Only the rowset's five operations are modelled; accessors are not: a
// row's data is one VARIANT per grid column. IRowset's IID is the one OLE DB clients know; the
// rowset-over-grid object's CLSID and interface ID are the cube view's.
#pragma once

#include <cstdint>

#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/ValueGridInterfaces.h"

namespace oledb {

// A row handle: the row's number + 1, so 0 is never a row.
using HROW = std::uintptr_t;
using HACCESSOR = std::uintptr_t;
using HCHAPTER = std::uintptr_t;
using DBCOUNTITEM = std::uintptr_t;
using DBROWOFFSET = std::intptr_t;
using DBROWCOUNT = std::intptr_t;
using DBREFCOUNT = ULONG;
using DBROWSTATUS = DWORD;
using DBROWOPTIONS = DWORD;

inline constexpr HROW nullRow = 0;
inline constexpr DBROWSTATUS rowStatusOk = 0;
inline constexpr DBROWSTATUS rowStatusInvalid = 5;

// GetNextRows reached the end before the count asked for.
inline constexpr HRESULT DB_S_ENDOFROWSET = static_cast<HRESULT>(0x00040EC6);
// A row handle that names no row.
inline constexpr HRESULT DB_E_BADROWHANDLE = static_cast<HRESULT>(0x80040E04);
// Some of the rows given were refused (ReleaseRows, AddRefRows).
inline constexpr HRESULT DB_S_ERRORSOCCURRED = static_cast<HRESULT>(0x00040EDA);
// GetNextRows moving backwards, which this rowset cannot.
inline constexpr HRESULT DB_E_CANTSCROLLBACKWARDS = static_cast<HRESULT>(0x80040E24);

struct IRowset : IUnknown {
    static constexpr IID iid = platform::com::guid("{0C733A7C-2A1C-11CE-ADE5-00AA0044773D}");

    virtual HRESULT AddRefRows(DBCOUNTITEM rows, const HROW handles[], DBREFCOUNT refCounts[],
                               DBROWSTATUS statuses[]) = 0;
    // Writes one VARIANT per column of the grid into data (an array of that many VARIANTs, which
    // the caller clears); the accessor is not used.
    virtual HRESULT GetData(HROW row, HACCESSOR accessor, void* data) = 0;
    // Skips offset rows from the next position, then hands out up to count handles (in *handles,
    // allocated with CoTaskMemAlloc when null) and moves past them: S_OK, or DB_S_ENDOFROWSET
    // when the rows ran out first.
    virtual HRESULT GetNextRows(HCHAPTER reserved, DBROWOFFSET offset, DBROWCOUNT count, DBCOUNTITEM* obtained,
                                HROW** handles) = 0;
    virtual HRESULT ReleaseRows(DBCOUNTITEM rows, const HROW handles[], DBROWOPTIONS options[], DBREFCOUNT refCounts[],
                                DBROWSTATUS statuses[]) = 0;
    // The next GetNextRows starts from the first row again.
    virtual HRESULT RestartPosition(HCHAPTER reserved) = 0;

protected:
    ~IRowset() = default;
};

}  // namespace oledb

inline constexpr CLSID CLSID_RowsetOnValueGrid = platform::com::guid("{62D69462-E918-4B53-A2B3-E7D0E9E8FB1B}");

// Hands the rowset the grid it reads.
struct IRowsetOnValueGrid : IUnknown {
    static constexpr IID iid = platform::com::guid("{B996BC79-2E0E-11D4-9E07-00902741EE80}");

    virtual HRESULT SetValueGrid(ISAValueGrid* grid) = 0;

protected:
    ~IRowsetOnValueGrid() = default;
};
