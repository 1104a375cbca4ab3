// CSARowsetController: gives a client the report's data itself. Every read sends a numbered
// request through the remote agent and merges the reply into model objects the client holds (a
// rowset and its record batches, totaller nodes), so the client's objects are the cache; the
// controller keeps only the root of the totaller tree, the browse value store and the special
// fields' values. A rowset is fetched a batch at a time; a batch not yet fetched is the one shared
// placeholder batch, and a cursor that keeps few batches has old ones replaced by one-record stubs
// (ReleaseBatch). The record-key special field goes at the end of every rowset request's metadata,
// so that every record's last value is its key.
//
// Locking: every member runs in the lock-free frame; the lock guards the agent, the scalar
// properties, the root totaller node and the special-field values, taken for short copies. The
// browse store has its own lock, taken after the controller's where both are held; the requests
// are sent and the events fired with no lock held.
//
// The members live in one file per part: sarowsetcontroller.cpp (the object, its properties, its
// events and the listeners), _shared.cpp (what the parts share), _rowset.cpp and _rowsetfetch.cpp
// (rowsets, batches, record keys, cursors, the internal interface, SaveToXML), _totaller.cpp (the
// totaller tree and group-path texts), _browse.cpp (browsing values) and _server.cpp (the SQL
// statement, refresh and the server cache).
#pragma once

#include <map>
#include <string_view>
#include <utility>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Site.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/ResultInfoInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "shared/lib/controller.h"
#include "shared/lib/controllereventsink.h"
#include "shared/lib/controllerutil.h"
#include "tolvark/browsevaluestore.h"
#include "tolvark/interfaces/RowsetController.h"

namespace tolvark {

inline constexpr HRESULT qxErrRowsetNotFetched = static_cast<HRESULT>(0x80042011);
inline constexpr HRESULT qxErrTotallerNotFetched = static_cast<HRESULT>(0x80042012);

class CSARowsetController final
    : public Controller<CSARowsetController, IPQXRowsetController,
                        platform::com::Events<DIID__IPQXRowsetControllerEvents>, platform::com::ObjectWithSite,
                        IPQXRowsetControllerInternal> {
public:
    static constexpr CLSID clsid = CLSID_RowsetController;
    static constexpr std::string_view unitName = "sarowsetcontroller";

    static const platform::com::DispatchTable<CSARowsetController>& dispatchTable();

    // ---- The object, properties, events, listeners (sarowsetcontroller.cpp) ----
    HRESULT SetRowsetDirty(sa::IPQXGroupPath* GroupPath) override;
    HRESULT SetTotallerDirty(sa::IPQXGroupPath* GroupPath) override;
    HRESULT ClearClientCaches() override;
    HRESULT CanBrowseField(sa::IPQXField* Field, VARIANT_BOOL* CanBrowse) override;
    HRESULT get_RemoteAgent(IUnknown** agent) override;
    HRESULT put_RemoteAgent(IUnknown* agent) override;
    HRESULT Advise(IUnknown* pUnk) override;
    HRESULT Unadvise(IUnknown* pUnk) override;
    HRESULT get_RowsetBatchSize(LONG* size) override;
    HRESULT put_RowsetBatchSize(LONG size) override;
    HRESULT get_MaxNumOfRecords(LONG* count) override;
    HRESULT put_MaxNumOfRecords(LONG count) override;
    HRESULT get_DefaultNumOfBrowsingRecords(LONG* count) override;
    HRESULT put_DefaultNumOfBrowsingRecords(LONG count) override;
    HRESULT get_LocaleID(LONG* localeId) override;
    HRESULT put_LocaleID(LONG localeId) override;
    HRESULT get_DataDefinition(sa::IPQXDataDefinition** definition) override;
    HRESULT put_DataDefinition(sa::IPQXDataDefinition* definition) override;
    HRESULT PutSpecialFieldValue(LONG atype, VARIANT val) override;
    HRESULT GetSpecialFieldValue(LONG atype, VARIANT* val) override;
    HRESULT put_NumOfCachedBatches(LONG count) override;
    HRESULT get_NumOfCachedBatches(LONG* count) override;
    HRESULT put_RefreshOptions(LONG options) override;
    HRESULT get_RefreshOptions(LONG* options) override;

    // The listeners' handlers (their tables in sarowsetcontroller.cpp): data-definition events
    // OnChanged, OnAdded, OnRemoved (kind, index, object), OnMoved (kind, from, to, object) and
    // database events OnChanged, OnAdded, OnRemoved (kind, index, object), as the sources raise them.
    HRESULT OnDataDefChanged(LONG kind, LONG index, IDispatch* object);
    HRESULT OnDataDefAdded(LONG kind, LONG index, IDispatch* object);
    HRESULT OnDataDefRemoved(LONG kind, LONG index, IDispatch* object);
    HRESULT OnDataDefMoved(LONG kind, LONG from, LONG to, IDispatch* object);
    HRESULT OnDatabaseChanged(LONG kind, LONG index, IDispatch* object);
    HRESULT OnDatabaseAdded(LONG kind, LONG index, IDispatch* object);
    HRESULT OnDatabaseRemoved(LONG kind, LONG index, IDispatch* object);

    // ---- Rowsets, batches, keys, cursors (sarowsetcontroller_rowset.cpp) ----
    HRESULT GetRowset(sa::IPQXGroupPath* GroupPath, sa::IPQXRowsetMetaData* MetaData, sa::IPQXRowset** Rowset) override;
    HRESULT FetchRowsetBatchByRowN(sa::IPQXGroupPath* GroupPath, sa::IPQXRowset* Rowset, LONG RowNumber) override;
    HRESULT FindRowNByRecordKey(IPQXRowsetCursor* Cursor, LONG recordKey, LONG* RowNumber) override;
    HRESULT SaveToXML(VARIANT Destination, sa::IPQXGroupPath* GroupPath, sa::IPQXRowset* pRowset, LONG StartRow,
                      LONG StartCol, LONG NumOfRows, LONG NumOfCols, VARIANT_BOOL WithSpecialFields) override;
    HRESULT CreateCursor(sa::IPQXGroupPath* GroupPath, sa::IPQXRowsetMetaData* MetaData, LONG Reserved,
                         IPQXRowsetCursor** Cursor) override;
    // IPQXRowsetControllerInternal
    HRESULT GetBatchState(sa::IPQXRowset* rowset, LONG k, LONG* state) override;
    HRESULT ReleaseBatch(sa::IPQXRowset* rowset, LONG k) override;

    // ---- The totaller tree (sarowsetcontroller_totaller.cpp) ----
    HRESULT GetSubTotallerNodes(sa::IPQXGroupPath* ParentGroupPath, sa::IPQXTotallerNodes** Subtotallers) override;
    HRESULT GetTotallerNode(sa::IPQXGroupPath* GroupPath, sa::IPQXTotallerNode** Totaller) override;
    HRESULT GetGroupPathDisplayText(sa::IPQXGroupPath* GroupPath, BSTR Separator, BSTR* Text) override;
    HRESULT GetFirstRecordKey(sa::IPQXGroupPath* GroupPath, LONG* RecordKey) override;

    // ---- Browsing values (sarowsetcontroller_browse.cpp) ----
    HRESULT BrowseFieldValues(sa::IPQXField* Field, LONG Limit, sa::IPQXValues** FieldValues) override;
    HRESULT BrowseTableValues(sa::IPQXTable* Table, LONG Limit, sa::IPQXRecords** Records) override;

    // ---- Searches (sarowsetcontroller_search.cpp) ----
    HRESULT GetSearchResult(sa::IPQXGroupPath* GroupPath, sa::IPQXFilter* Filter, sa::IPQXFields* SelectedFields,
                            VARIANT_BOOL RecursiveGroupSearch, IPQXRowsetSearchResult** SearchHandle) override;
    // The next batch of a search's matching records (request 138), called by the search handle:
    // *rowset is the handle's result rowset, made on the first call; *more false once no further
    // records come.
    HRESULT FetchNextSearchBatch(IPQXRowsetSearchResult* handle, sa::IPQXRowset** rowset, VARIANT_BOOL* more);

    // ---- The server: SQL, refresh, its cache (sarowsetcontroller_server.cpp) ----
    HRESULT Refresh() override;
    HRESULT GetSQLStatement(sa::IPQXGroupPath* GroupPath, VARIANT* Reserved, BSTR* Statement) override;
    HRESULT FillServerCache() override;
    HRESULT get_IsServerCacheFilled(VARIANT_BOOL* filled) override;

private:
    friend platform::com::ClassAccess;
    CSARowsetController() = default;
    ~CSARowsetController() override;

    HRESULT finalConstruct() noexcept override;

    // ---- Shared by the parts (sarowsetcontroller_shared.cpp). Each throws _com_error. ----

    // The group path to send: the given one, or the controller's own report-level path.
    platform::com::ComPtr<sa::IPQXGroupPath> pathOrReportLevel(sa::IPQXGroupPath* path) const;
    // The agent, or qxErrInternal with 16897.
    platform::com::ComPtr<ISARemoteAgent> checkAgent() const;
    // The parameter fields every data request carries, from the host's service; null without site,
    // service or holder.
    platform::com::ComPtr<sa::IPQXFields> parameterFields() const;
    // A PropertyBag holding "GroupPath" (only when given) and "ParameterFields".
    platform::com::ComPtr<sa::IPQXPropertyBag> groupPathBag(sa::IPQXGroupPath* path) const;
    // The reply's object (null when it has none), its status tested first: a failing status
    // raises the reply's own error.
    static platform::com::ComPtr<IUnknown> replyObject(IPQXResultInfo* reply);
    // The events, fired with no lock held.
    void fireRowsetChanged(LONG type, sa::IPQXGroupPath* path, sa::IPQXRowset* rowset);
    void fireRowsetBatchChanged(LONG type, sa::IPQXRowset* rowset, LONG batch);
    void fireTotallerChanged(LONG type, sa::IPQXTotallerNode* node);
    void fireCacheStatusChanged(LONG type, sa::IPQXGroupPath* path);
    void fireCacheStatusChanging(LONG type, sa::IPQXGroupPath* path);
    void fireBrowseValuesChanged(LONG type, sa::IPQXTable* table, sa::IPQXFields* fields);
    // The bodies behind the listeners' handlers.
    void OnDataDefChangedKind(LONG kind, IDispatch* object);
    void OnDatabaseChangedKind(LONG kind, IDispatch* object);

    // ---- The object's own internals (sarowsetcontroller.cpp). Each throws _com_error. ----

    // Whether the sort an event names sorts on a group's condition field (true without a data
    // definition, whose groups are then unknown).
    bool sortsOnGroupField(IDispatch* object);
    // A listener's handler: the body for the kind, in the method frame.
    HRESULT onNeighbourChange(void (CSARowsetController::*body)(LONG, IDispatch*), LONG kind, IDispatch* object);

    // ---- Rowset internals (sarowsetcontroller_rowset.cpp). Each throws _com_error. ----

    // The default metadata of a group path: the data definition's result fields the group level
    // admits, group fields first.
    platform::com::ComPtr<sa::IPQXRowsetMetaData> defaultMetaData(sa::IPQXGroupPath* path) const;
    struct RowsetRequest {
        platform::com::ComPtr<ISARowsetRequest> request;
        LONG flags = 0;
    };
    RowsetRequest CreateRowsetRequest(sa::IPQXGroupPath* path, sa::IPQXRowsetMetaData* metaData, bool addRecordKeyField,
                                      LONG startKey, LONG batchSize) const;
    RowsetRequest CreateRowsetRangeRequest(sa::IPQXGroupPath* path, LONG startKey, LONG endKey) const;
    platform::com::ComPtr<sa::IPQXRowset> ApplyRowsetReply(IPQXResultInfo* reply);
    void ApplyBatchReply(IPQXResultInfo* reply, sa::IPQXRowset* rowset, LONG k);
    void AppendBatchReply(IPQXResultInfo* reply, sa::IPQXGroupPath* path, sa::IPQXRowset* rowset, LONG count);
    LONG FetchBatchesUpTo(sa::IPQXGroupPath* path, sa::IPQXRowset* rowset, LONG k);
    LONG FindBatchByRecordKey(sa::IPQXGroupPath* path, sa::IPQXRowset* rowset, LONG key);
    static LONG GetRecordKey(sa::IPQXRecord* record);
    static LONG GetBatchLastKey(sa::IPQXRecordBatch* batch);
    static LONG GetLastRecordKey(sa::IPQXRowset* rowset, LONG k);
    void FetchTotalRecordCount(sa::IPQXGroupPath* path, sa::IPQXRowset* rowset);
    static void UpdateTotalRecordCount(sa::IPQXRowset* rowset, bool noMore);
    static LONG batchState(sa::IPQXRowset* rowset, LONG k);
    // FetchRowsetBatchByRowN's body: false when the row lies past the last record.
    bool fetchBatchByRow(sa::IPQXGroupPath* path, sa::IPQXRowset* rowset, LONG row);
    // locked() for the const members that read a property.
    template <typename Fn>
    auto lockedRead(Fn&& fn) const
    {
        return const_cast<CSARowsetController*>(this)->locked(std::forward<Fn>(fn));
    }

    // ---- Totaller internals (sarowsetcontroller_totaller.cpp). Each throws _com_error. ----

    // The node's children, fetched (request 145) unless filled; the root's when node is null.
    platform::com::ComPtr<sa::IPQXTotallerNodes> FetchTotallers(sa::IPQXTotallerNode* node);
    platform::com::ComPtr<sa::IPQXTotallerNode> FindTotallerNode(sa::IPQXGroupPath* path);
    void ApplyTotallerReply(IPQXResultInfo* reply, sa::IPQXTotallerNode* node);
    static bool IsTotallerNodeFilled(sa::IPQXTotallerNode* node);
    static void CopyTotallerNode(sa::IPQXTotallerNode* source, sa::IPQXTotallerNode* target, bool copyChildren);

    // ---- Browse internals (sarowsetcontroller_browse.cpp). Each throws _com_error. ----

    void FetchBrowseValues(sa::IPQXTable* table, sa::IPQXFields* fields, LONG limit);
    void ApplyBrowseReply(IPQXResultInfo* reply, sa::IPQXTable* table, sa::IPQXFields* fields);

    // ---- State. Guarded by the critical section unless said otherwise. ----

    ControllerUtil server_{criticalSection(), unitName, LocaleID};  // the agent
    ControllerEventSink<CSARowsetController> sinks_{*this};
    platform::com::ComPtr<sa::IPQXGroupPath> groupPath_;          // made once, then only read
    platform::com::ComPtr<sa::IPQXRecordBatch> placeholder_;      // made once, key -1
    platform::com::ComPtr<sa::IPQXSpecialField> recordKeyField_;  // made once, type 0
    platform::com::ComPtr<sa::IPQXSpecialField> secondSpecialField_;  // type 1, held until destruction
    platform::com::ComPtr<sa::IPQXTotallerNode> root_;
    std::map<LONG, platform::com::ComVariant> specialValues_;
    CBrowseValueStore store_;  // its own lock, taken after this one
    LONG rowsetBatchSize_ = 100;
    LONG maxNumOfRecords_ = -1;
    LONG defaultNumOfBrowsingRecords_ = 100;
    LONG numOfCachedBatches_ = -1;
    platform::com::ComPtr<sa::IPQXDataDefinition> dataDefinition_;
    LONG refreshOptions_ = refresh_options::clearParameterCurrentValues;
};

}  // namespace tolvark
