// RowsetOnValueGrid: the rowset's position and its reads. A row the grid already holds (below its
// row count) is there; a row past them is asked of the grid by reading its first cell, which makes
// a fetching grid fetch it.
#include "reportserver/models/RowsetOnValueGrid.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "platform/com/ComVariant.h"
#include "platform/com/TaskMemory.h"
#include "reportserver/ReportServerModule.h"

namespace platform::reportserver {

namespace {

// The last row a grid can number.
constexpr long long lastGridRow = std::numeric_limits<LONG>::max();

// The grid's row a handle names; none for the null handle and for one past the grid's rows.
std::optional<LONG> rowOf(oledb::HROW handle)
{
    if (handle == oledb::nullRow || handle - 1 > static_cast<oledb::HROW>(lastGridRow)) {
        return std::nullopt;
    }
    return static_cast<LONG>(handle - 1);
}

// S_OK when the grid has the row, S_FALSE when it has not (it ran out, or the row is past what a
// grid can number), or the failure of the read. Reading the row is what makes a fetching grid
// fetch it.
HRESULT rowThere(ISAValueGrid& grid, long long row)
{
    if (row < 0 || row > lastGridRow) {
        return S_FALSE;
    }
    com::ComVariant cell;
    const HRESULT hr = grid.get_Value(static_cast<LONG>(row), 0, cell.receive());
    return hr == S_OK ? S_OK : (FAILED(hr) ? hr : S_FALSE);
}

// The rows the grid holds so far; 0 when it cannot say, so that every row is read.
LONG heldRows(ISAValueGrid& grid)
{
    LONG rows = 0;
    return SUCCEEDED(grid.get_RowCount(&rows)) ? std::max<LONG>(rows, 0) : 0;
}

}  // namespace

RowsetOnValueGrid::RowsetOnValueGrid() : moduleLock_(reportServerModule()) {}

RowsetOnValueGrid::~RowsetOnValueGrid() = default;

com::ComPtr<ISAValueGrid> RowsetOnValueGrid::grid()
{
    const std::lock_guard lock(mutex_);
    return grid_;
}

HRESULT RowsetOnValueGrid::SetValueGrid(ISAValueGrid* grid)
{
    com::ComPtr<ISAValueGrid> taken(grid);
    {
        const std::lock_guard lock(mutex_);
        grid_.swap(taken);
        next_ = 0;
    }
    return S_OK;  // the grid let go is released here, after the lock
}

HRESULT RowsetOnValueGrid::GetNextRows(oledb::HCHAPTER, oledb::DBROWOFFSET offset, oledb::DBROWCOUNT count,
                                       oledb::DBCOUNTITEM* obtained, oledb::HROW** handles)
{
    if (obtained == nullptr || handles == nullptr) {
        return E_INVALIDARG;
    }
    *obtained = 0;
    const com::ComPtr<ISAValueGrid> grid = this->grid();
    if (!grid) {
        return E_UNEXPECTED;
    }
    if (offset < 0 || count < 0) {
        return oledb::DB_E_CANTSCROLLBACKWARDS;
    }
    if (count == 0) {
        return S_OK;  // nothing asked, nothing moved
    }
    long long start = 0;
    {
        const std::lock_guard lock(mutex_);
        start = next_;
    }
    // An offset past every row a grid can number lands past the end like any other.
    const long long first = offset > lastGridRow - start ? lastGridRow + 1 : start + offset;
    try {
        std::vector<oledb::HROW> rows;
        HRESULT hr = S_OK;
        LONG held = heldRows(*grid);
        for (long long row = first; static_cast<oledb::DBROWCOUNT>(rows.size()) < count; ++row) {
            if (row >= held) {
                hr = rowThere(*grid, row);
                if (FAILED(hr)) {
                    return hr;  // nothing handed out, the position kept
                }
                if (hr == S_FALSE) {
                    break;
                }
                held = std::max<LONG>(heldRows(*grid), static_cast<LONG>(row) + 1);
            }
            rows.push_back(static_cast<oledb::HROW>(row) + 1);
        }
        if (!rows.empty()) {
            if (*handles == nullptr) {
                *handles = static_cast<oledb::HROW*>(CoTaskMemAlloc(rows.size() * sizeof(oledb::HROW)));
                if (*handles == nullptr) {
                    return E_OUTOFMEMORY;
                }
            }
            std::memcpy(*handles, rows.data(), rows.size() * sizeof(oledb::HROW));
        }
        *obtained = rows.size();
        {
            const std::lock_guard lock(mutex_);
            next_ = first + static_cast<long long>(rows.size());
        }
        return hr == S_FALSE ? oledb::DB_S_ENDOFROWSET : S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT RowsetOnValueGrid::GetData(oledb::HROW row, oledb::HACCESSOR, void* data)
{
    const com::ComPtr<ISAValueGrid> grid = this->grid();
    if (!grid) {
        return E_UNEXPECTED;
    }
    LONG columns = 0;
    if (HRESULT hr = grid->get_ColumnCount(&columns); FAILED(hr)) {
        return hr;
    }
    columns = std::max<LONG>(columns, 0);
    if (columns > 0 && data == nullptr) {
        return E_INVALIDARG;
    }
    // Every value is empty before anything can fail: the caller clears them whatever comes.
    auto* values = static_cast<VARIANT*>(data);
    for (LONG column = 0; column < columns; ++column) {
        VariantInit(&values[column]);
    }
    const std::optional<LONG> index = rowOf(row);
    if (!index) {
        return oledb::DB_E_BADROWHANDLE;
    }
    if (columns == 0) {
        const HRESULT hr = rowThere(*grid, *index);
        return hr == S_OK ? S_OK : (FAILED(hr) ? hr : oledb::DB_E_BADROWHANDLE);
    }
    // The first cell tells whether the row is there; the row is read whole or not at all.
    for (LONG column = 0; column < columns; ++column) {
        const HRESULT hr = grid->get_Value(*index, column, &values[column]);
        if (FAILED(hr) || (column == 0 && hr != S_OK)) {
            for (LONG written = 0; written < columns; ++written) {
                VariantClear(&values[written]);
            }
            return FAILED(hr) ? hr : oledb::DB_E_BADROWHANDLE;
        }
    }
    return S_OK;
}

HRESULT RowsetOnValueGrid::checkRows(oledb::DBCOUNTITEM rows, const oledb::HROW handles[],
                                     oledb::DBREFCOUNT refCounts[], oledb::DBROWSTATUS statuses[])
{
    const com::ComPtr<ISAValueGrid> grid = this->grid();
    if (!grid) {
        return E_UNEXPECTED;
    }
    if (rows > 0 && handles == nullptr) {
        return E_INVALIDARG;
    }
    bool refused = false;
    for (oledb::DBCOUNTITEM i = 0; i < rows; ++i) {
        const std::optional<LONG> index = rowOf(handles[i]);
        HRESULT hr = index ? rowThere(*grid, *index) : S_FALSE;
        if (FAILED(hr)) {
            return hr;
        }
        const bool there = hr == S_OK;
        refused = refused || !there;
        if (statuses != nullptr) {
            statuses[i] = there ? oledb::rowStatusOk : oledb::rowStatusInvalid;
        }
        if (refCounts != nullptr) {
            refCounts[i] = there ? 1 : 0;
        }
    }
    return refused ? oledb::DB_S_ERRORSOCCURRED : S_OK;
}

HRESULT RowsetOnValueGrid::AddRefRows(oledb::DBCOUNTITEM rows, const oledb::HROW handles[],
                                      oledb::DBREFCOUNT refCounts[], oledb::DBROWSTATUS statuses[])
{
    return checkRows(rows, handles, refCounts, statuses);
}

HRESULT RowsetOnValueGrid::ReleaseRows(oledb::DBCOUNTITEM rows, const oledb::HROW handles[], oledb::DBROWOPTIONS[],
                                       oledb::DBREFCOUNT refCounts[], oledb::DBROWSTATUS statuses[])
{
    return checkRows(rows, handles, refCounts, statuses);
}

HRESULT RowsetOnValueGrid::RestartPosition(oledb::HCHAPTER)
{
    const std::lock_guard lock(mutex_);
    next_ = 0;
    return S_OK;
}

}  // namespace platform::reportserver
