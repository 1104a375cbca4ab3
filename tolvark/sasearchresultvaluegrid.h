// CSASearchResultValueGrid: a value grid filled by a search. It holds what to search (group path,
// filter, fields) and the rowset controller to search through; Refresh runs the search (through
// the groups below the path) and loads its first batch, and cell reads past the rows held pull
// the next batches through the search handle. Listeners hear when a search and each fetch start
// and end. While Refresh runs, headings and cells answer S_FALSE.
#pragma once

#include <atomic>
#include <string_view>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/CriticalSection.h"
#include "platform/com/DispatchTable.h"
#include "shared/lib/controller.h"
#include "shared/lib/sarowset_valuegrid.h"
#include "tolvark/interfaces/SearchResultValueGrid.h"

namespace tolvark {

class CSASearchResultValueGrid final : public Controller<CSASearchResultValueGrid, IPQXSearchResultValueGrid,
                                                         platform::com::WithoutErrorInfo<ISAValueGrid>>,
                                       private SARowset_ValueGrid {
public:
    static constexpr CLSID clsid = CLSID_SearchResultValueGrid;
    static constexpr std::string_view unitName = "sasearchresultvaluegrid";

    static const platform::com::DispatchTable<CSASearchResultValueGrid>& dispatchTable();

    // IPQXSearchResultValueGrid
    HRESULT get_RowsetController(IPQXRowsetController** controller) override;
    HRESULT put_RowsetController(IPQXRowsetController* controller) override;
    HRESULT get_SearchGroupPath(sa::IPQXGroupPath** path) override;
    HRESULT put_SearchGroupPath(sa::IPQXGroupPath* path) override;
    HRESULT get_SearchFilter(sa::IPQXFilter** filter) override;
    HRESULT put_SearchFilter(sa::IPQXFilter* filter) override;
    HRESULT get_SearchFields(sa::IPQXFields** fields) override;
    HRESULT put_SearchFields(sa::IPQXFields* fields) override;
    HRESULT Clear() override;
    HRESULT get_LocaleID(LONG* localeId) override;
    HRESULT put_LocaleID(LONG localeId) override;

    // ISAValueGrid
    HRESULT get_RowCount(LONG* count) override;
    HRESULT get_ColumnCount(LONG* count) override;
    HRESULT get_ColumnHeading(LONG column, VARIANT* heading) override;
    HRESULT get_Value(LONG row, LONG column, VARIANT* value) override;
    HRESULT get_IsRowCountKnown(VARIANT_BOOL* known) override;
    HRESULT get_MetaData(sa::IPQXRowsetMetaData** metaData) override;
    HRESULT Refresh() override;
    HRESULT AddListener(ISAValueGridListener* listener) override;
    HRESULT RemoveListener(ISAValueGridListener* listener) override;

private:
    friend platform::com::ClassAccess;
    CSASearchResultValueGrid() = default;
    ~CSASearchResultValueGrid() override = default;

    // The listeners: added and removed under the store's lock into the pending list; each
    // notification walks the list as it was when the notification began.
    class ListenerStore {
    public:
        HRESULT add(ISAValueGridListener* listener);
        HRESULT remove(ISAValueGridListener* listener);
        void notify(HRESULT (ISAValueGridListener::*event)());

    private:
        platform::com::CriticalSection section_;
        std::vector<platform::com::ComPtr<ISAValueGridListener>> pending_;
        std::atomic<bool> changed_{false};
        std::vector<platform::com::ComPtr<ISAValueGridListener>> notifying_;
    };

    // SARowset_ValueGrid: the search's handle and row count go with the rows.
    void reset() noexcept override;
    bool fetchMore() override;
    // Loads the next batch of the search; the first attaches the grid to the search's rowset.
    // A failure is raised after the listeners heard that the fetch is done.
    void fetchBatch(bool first);

    platform::com::ComPtr<sa::IPQXGroupPath> searchGroupPath_;
    platform::com::ComPtr<sa::IPQXFilter> searchFilter_;
    platform::com::ComPtr<sa::IPQXFields> searchFields_;
    platform::com::ComPtr<IPQXRowsetController> rowsetController_;
    platform::com::ComPtr<IPQXRowsetSearchResult> searchHandle_;
    LONG rowCount_ = -1;  // -1 until the search reports no more records
    ListenerStore listeners_;
    std::atomic<bool> busy_{false};  // set while Refresh runs
};

}  // namespace tolvark
