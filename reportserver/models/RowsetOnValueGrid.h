// RowsetOnValueGrid: an OLE DB rowset over a value grid, so that a cube view reads a drill-through's
// records as it reads any rowset. It reads the grid forwards only and never asks for the row count:
// a search grid fetches its next batch when a read passes its last row, so the rowset sees the rows
// as they arrive and ends where the grid has no more. A row handle is the row's number + 1; the
// rows are the grid's, so a handle holds nothing and its reference count is always 1.
#pragma once

#include <mutex>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ServerModule.h"
#include "platform/reportserver/OleDbRowset.h"

namespace platform::reportserver {

class RowsetOnValueGrid final : public com::ComClass<RowsetOnValueGrid, IRowsetOnValueGrid, oledb::IRowset> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_RowsetOnValueGrid, "RowsetOnValueGrid Class", "ReportServer.RowsetOnValueGrid", {}, "Both", {}, {}};

    // Keeps the grid (null lets it go) and starts again from its first row.
    HRESULT SetValueGrid(ISAValueGrid* grid) override;

    // Every read answers E_UNEXPECTED while there is no grid, and hands a failing grid read back
    // as it came.
    HRESULT AddRefRows(oledb::DBCOUNTITEM rows, const oledb::HROW handles[], oledb::DBREFCOUNT refCounts[],
                       oledb::DBROWSTATUS statuses[]) override;
    HRESULT GetData(oledb::HROW row, oledb::HACCESSOR accessor, void* data) override;
    HRESULT GetNextRows(oledb::HCHAPTER reserved, oledb::DBROWOFFSET offset, oledb::DBROWCOUNT count,
                        oledb::DBCOUNTITEM* obtained, oledb::HROW** handles) override;
    HRESULT ReleaseRows(oledb::DBCOUNTITEM rows, const oledb::HROW handles[], oledb::DBROWOPTIONS options[],
                        oledb::DBREFCOUNT refCounts[], oledb::DBROWSTATUS statuses[]) override;
    HRESULT RestartPosition(oledb::HCHAPTER reserved) override;

private:
    friend com::ClassAccess;
    RowsetOnValueGrid();
    ~RowsetOnValueGrid() override;

    com::ComPtr<ISAValueGrid> grid();
    // Both AddRefRows and ReleaseRows: every handle checked against the grid.
    HRESULT checkRows(oledb::DBCOUNTITEM rows, const oledb::HROW handles[], oledb::DBREFCOUNT refCounts[],
                      oledb::DBROWSTATUS statuses[]);

    com::ModuleLock moduleLock_;
    // The grid is called with the lock released: it may fetch, which takes long and calls out.
    std::mutex mutex_;
    com::ComPtr<ISAValueGrid> grid_;
    // The row the next GetNextRows starts from. A rowset has one reader at a time: two threads
    // reading one rowset at once each get rows, but which ones is not defined.
    long long next_ = 0;
};

}  // namespace platform::reportserver
