// A value grid: the records of a rowset as a table of rows and columns for a grid control, fetched
// in batches as the grid scrolls, with listeners told when fetching and searching start and end.
// The grid control that reads it is the client's. The IIDs are ours, made up once and kept stable.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/models/RowsetInterfaces.h"

// Told of a grid's fetches and searches, in this order of slots.
struct ISAValueGridListener : IUnknown {
    static constexpr IID iid = platform::com::guid("{8C5D3E20-1A7B-4F92-B6E4-0D21C9F8A375}");

    virtual HRESULT FetchStarting() = 0;
    virtual HRESULT FetchDone() = 0;
    virtual HRESULT SearchStarting() = 0;
    virtual HRESULT SearchDone() = 0;

protected:
    ~ISAValueGridListener() = default;
};

struct ISAValueGrid : IUnknown {
    static constexpr IID iid = platform::com::guid("{8C5D3E21-1A7B-4F92-B6E4-0D21C9F8A375}");

    // The rows fetched so far.
    virtual HRESULT get_RowCount(LONG* count) = 0;
    // The fields of the rowset's metadata; 0 when it cannot be read.
    virtual HRESULT get_ColumnCount(LONG* count) = 0;
    // S_FALSE while the grid is busy; a column outside the fields leaves VT_EMPTY.
    virtual HRESULT get_ColumnHeading(LONG column, VARIANT* heading) = 0;
    // S_FALSE while busy, or for a row that is not there.
    virtual HRESULT get_Value(LONG row, LONG column, VARIANT* value) = 0;
    virtual HRESULT get_IsRowCountKnown(VARIANT_BOOL* known) = 0;
    virtual HRESULT get_MetaData(sa::IPQXRowsetMetaData** metaData) = 0;
    virtual HRESULT Refresh() = 0;
    // S_FALSE for a null listener or one already there / not there.
    virtual HRESULT AddListener(ISAValueGridListener* listener) = 0;
    virtual HRESULT RemoveListener(ISAValueGridListener* listener) = 0;

protected:
    ~ISAValueGrid() = default;
};
