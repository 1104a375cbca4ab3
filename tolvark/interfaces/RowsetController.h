// The rowset controller's dual interface: the report's records fetched in batches, the totaller
// tree, browsed values, the report's SQL, searches and cursors. The slots are in the controller's
// order with its DISPIDs; the IID is ours, made up once and kept stable, because the
// controller's is not known here. Also the cursor a client walks a rowset with and the two
// internal interfaces through which a cursor and its controller speak.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"

inline constexpr CLSID CLSID_RowsetController = platform::com::guid("{B6FACC61-A88A-453D-A835-8910FBF9F185}");
inline constexpr CLSID CLSID_RowsetCursor = platform::com::guid("{4B917927-A3BE-4A79-9C95-BB6B57D8E0CF}");
inline constexpr CLSID CLSID_RowsetCursorRecord = platform::com::guid("{F63C2D33-FA0A-4BF3-B2D2-3F561D29C0E1}");

inline constexpr CLSID CLSID_RowsetSearchResult = platform::com::guid("{5CA6775F-8049-445C-9D09-BCC9CF67676C}");

struct ISARowsetRequest;

// A search's result: the rowset of the matching records fetched so far, and the next batch of
// them fetched on request.
struct IPQXRowsetSearchResult : IDispatch {
    static constexpr IID iid = platform::com::guid("{D4487330-6DA9-11D4-8D35-00A0C9E71919}");

    // Null until the first batch.
    virtual HRESULT get_Rowset(sa::IPQXRowset** rowset) = 0;
    // *more is false once the server has no further matching records.
    virtual HRESULT FetchNextBatch(VARIANT_BOOL* more) = 0;

protected:
    ~IPQXRowsetSearchResult() = default;
};

// What the rowset controller reads of a search it prepared.
struct IPQXRowsetSearchResultInternal : IUnknown {
    static constexpr IID iid = platform::com::guid("{EC38D210-6DAF-11D4-8D35-00A0C9E71919}");

    // The prepared RowsetRequest.
    virtual HRESULT get_Request(ISARowsetRequest** request) = 0;
    // The send flags: 1 for a search through the groups below, 3 for the group's own records.
    virtual HRESULT get_SearchMode(LONG* mode) = 0;

protected:
    ~IPQXRowsetSearchResultInternal() = default;
};

struct IPQXRowsetCursor;

struct IPQXRowsetController : IDispatch {
    static constexpr IID iid = platform::com::guid("{DE08892B-C7F9-4433-B1F5-CA33E14B9A79}");

    // A null group path is the report level throughout.
    virtual HRESULT GetRowset(sa::IPQXGroupPath* GroupPath, sa::IPQXRowsetMetaData* MetaData,
                              sa::IPQXRowset** Rowset) = 0;
    // S_FALSE when the row lies past the last record.
    virtual HRESULT FetchRowsetBatchByRowN(sa::IPQXGroupPath* GroupPath, sa::IPQXRowset* Rowset, LONG RowNumber) = 0;
    // -1 when the key is not found.
    virtual HRESULT FindRowNByRecordKey(IPQXRowsetCursor* Cursor, LONG recordKey, LONG* RowNumber) = 0;
    virtual HRESULT GetSubTotallerNodes(sa::IPQXGroupPath* ParentGroupPath, sa::IPQXTotallerNodes** Subtotallers) = 0;
    virtual HRESULT GetTotallerNode(sa::IPQXGroupPath* GroupPath, sa::IPQXTotallerNode** Totaller) = 0;
    virtual HRESULT SetRowsetDirty(sa::IPQXGroupPath* GroupPath) = 0;
    virtual HRESULT SetTotallerDirty(sa::IPQXGroupPath* GroupPath) = 0;
    virtual HRESULT ClearClientCaches() = 0;
    // Drops the controller's cached rows and totallers and has the server fetch them anew.
    virtual HRESULT Refresh() = 0;
    virtual HRESULT GetGroupPathDisplayText(sa::IPQXGroupPath* GroupPath, BSTR Separator, BSTR* Text) = 0;
    // Reserved (optional, may be null) is set to 0 first and receives the reply's second text.
    virtual HRESULT GetSQLStatement(sa::IPQXGroupPath* GroupPath, VARIANT* Reserved, BSTR* Statement) = 0;
    virtual HRESULT BrowseFieldValues(sa::IPQXField* Field, LONG Limit, sa::IPQXValues** FieldValues) = 0;
    virtual HRESULT BrowseTableValues(sa::IPQXTable* Table, LONG Limit, sa::IPQXRecords** Records) = 0;
    virtual HRESULT GetSearchResult(sa::IPQXGroupPath* GroupPath, sa::IPQXFilter* Filter,
                                    sa::IPQXFields* SelectedFields, VARIANT_BOOL RecursiveGroupSearch,
                                    IPQXRowsetSearchResult** SearchHandle) = 0;
    // S_OK when browsable, S_FALSE when not.
    virtual HRESULT CanBrowseField(sa::IPQXField* Field, VARIANT_BOOL* CanBrowse) = 0;
    // Defaults: 0, 0, -1, -1, true.
    virtual HRESULT SaveToXML(VARIANT Destination, sa::IPQXGroupPath* GroupPath, sa::IPQXRowset* pRowset, LONG StartRow,
                              LONG StartCol, LONG NumOfRows, LONG NumOfCols, VARIANT_BOOL WithSpecialFields) = 0;
    virtual HRESULT get_RemoteAgent(IUnknown** agent) = 0;
    virtual HRESULT put_RemoteAgent(IUnknown* agent) = 0;
    // Listens to a data-definition controller's and a database controller's events (the same
    // object may offer both).
    virtual HRESULT Advise(IUnknown* pUnk) = 0;
    virtual HRESULT Unadvise(IUnknown* pUnk) = 0;
    virtual HRESULT get_RowsetBatchSize(LONG* size) = 0;
    virtual HRESULT put_RowsetBatchSize(LONG size) = 0;
    virtual HRESULT get_MaxNumOfRecords(LONG* count) = 0;
    virtual HRESULT put_MaxNumOfRecords(LONG count) = 0;
    virtual HRESULT get_DefaultNumOfBrowsingRecords(LONG* count) = 0;
    virtual HRESULT put_DefaultNumOfBrowsingRecords(LONG count) = 0;
    virtual HRESULT get_LocaleID(LONG* localeId) = 0;
    virtual HRESULT put_LocaleID(LONG localeId) = 0;
    virtual HRESULT FillServerCache() = 0;
    virtual HRESULT get_IsServerCacheFilled(VARIANT_BOOL* filled) = 0;
    virtual HRESULT get_DataDefinition(sa::IPQXDataDefinition** definition) = 0;
    virtual HRESULT put_DataDefinition(sa::IPQXDataDefinition* definition) = 0;
    // Defaults: a null metadata (the group path's default one), Reserved 0.
    virtual HRESULT CreateCursor(sa::IPQXGroupPath* GroupPath, sa::IPQXRowsetMetaData* MetaData, LONG Reserved,
                                 IPQXRowsetCursor** Cursor) = 0;
    virtual HRESULT PutSpecialFieldValue(LONG atype, VARIANT val) = 0;
    virtual HRESULT GetSpecialFieldValue(LONG atype, VARIANT* val) = 0;
    virtual HRESULT put_NumOfCachedBatches(LONG count) = 0;
    virtual HRESULT get_NumOfCachedBatches(LONG* count) = 0;
    virtual HRESULT GetFirstRecordKey(sa::IPQXGroupPath* GroupPath, LONG* RecordKey) = 0;
    // What a refresh keeps: RefreshOptions flags (1: the parameters' current values go).
    virtual HRESULT put_RefreshOptions(LONG options) = 0;
    virtual HRESULT get_RefreshOptions(LONG* options) = 0;

protected:
    ~IPQXRowsetController() = default;
};

namespace tolvark::dispid::rowset_controller {
inline constexpr DISPID GetRowset = 1;
inline constexpr DISPID FetchRowsetBatchByRowN = 3;
inline constexpr DISPID FindRowNByRecordKey = 6;
inline constexpr DISPID GetSubTotallerNodes = 10;
inline constexpr DISPID GetTotallerNode = 11;
inline constexpr DISPID SetRowsetDirty = 15;
inline constexpr DISPID SetTotallerDirty = 16;
inline constexpr DISPID ClearClientCaches = 17;
inline constexpr DISPID Refresh = 18;
inline constexpr DISPID GetGroupPathDisplayText = 20;
inline constexpr DISPID GetSQLStatement = 21;
inline constexpr DISPID BrowseFieldValues = 22;
inline constexpr DISPID BrowseTableValues = 23;
inline constexpr DISPID GetSearchResult = 24;
inline constexpr DISPID RemoteAgent = 30;
inline constexpr DISPID Advise = 31;
inline constexpr DISPID Unadvise = 32;
inline constexpr DISPID RowsetBatchSize = 33;
inline constexpr DISPID MaxNumOfRecords = 34;
inline constexpr DISPID DefaultNumOfBrowsingRecords = 35;
inline constexpr DISPID LocaleID = 36;
inline constexpr DISPID FillServerCache = 37;
inline constexpr DISPID CanBrowseField = 38;
inline constexpr DISPID SaveToXML = 39;
inline constexpr DISPID IsServerCacheFilled = 40;
inline constexpr DISPID DataDefinition = 41;
inline constexpr DISPID CreateCursor = 42;
inline constexpr DISPID PutSpecialFieldValue = 43;
inline constexpr DISPID GetSpecialFieldValue = 44;
inline constexpr DISPID NumOfCachedBatches = 45;
inline constexpr DISPID GetFirstRecordKey = 46;
inline constexpr DISPID RefreshOptions = 47;
}  // namespace tolvark::dispid::rowset_controller

// What a rowset cursor asks of its controller besides the public interface.
struct IPQXRowsetControllerInternal : IUnknown {
    static constexpr IID iid = platform::com::guid("{50EF0A1D-A734-11D5-9E7E-00902741EE80}");

    // The state of batch k (tolvark::batch_state); a null rowset: qxErrRowsetNotFetched.
    virtual HRESULT GetBatchState(sa::IPQXRowset* rowset, LONG k, LONG* state) = 0;
    // Replaces batch k, when it has records, by a one-record stub carrying its last key.
    virtual HRESULT ReleaseBatch(sa::IPQXRowset* rowset, LONG k) = 0;

protected:
    ~IPQXRowsetControllerInternal() = default;
};

namespace tolvark::batch_state {
inline constexpr LONG none = 0;      // past the collection, or a placeholder without records
inline constexpr LONG full = 1;      // the first record holds a value per field of the metadata
inline constexpr LONG partial = 2;   // records present, the first with fewer values
inline constexpr LONG released = 4;  // ReleaseBatch's stub
}  // namespace tolvark::batch_state

// A cursor over the rowset of one group path.
struct IPQXRowsetCursor : sa::IPQXCursor {
    static constexpr IID iid = platform::com::guid("{AC39A23C-A8A5-11D5-9E7F-00902741EE80}");
    using Base = sa::IPQXCursor;

    virtual HRESULT get_Rowset(sa::IPQXRowset** rowset) = 0;
    virtual HRESULT get_GroupPath(sa::IPQXGroupPath** path) = 0;
    virtual HRESULT get_RowsetController(IPQXRowsetController** controller) = 0;
    virtual HRESULT put_NumOfCachedBatches(LONG count) = 0;
    virtual HRESULT get_NumOfCachedBatches(LONG* count) = 0;

protected:
    ~IPQXRowsetCursor() = default;
};

// How the rowset controller sets a cursor up. The IID is ours.
struct IPQXRowsetCursorInternal : IUnknown {
    static constexpr IID iid = platform::com::guid("{C2A5E871-4F3B-4E0D-9A16-7B8D20F4C5E3}");

    virtual HRESULT GetMetaData(sa::IPQXRowsetMetaData** metaData) = 0;
    virtual HRESULT SetMetaData(sa::IPQXRowsetMetaData* metaData) = 0;
    virtual HRESULT SetGroupPath(sa::IPQXGroupPath* path) = 0;
    virtual HRESULT SetRowsetController(IPQXRowsetController* controller) = 0;

protected:
    ~IPQXRowsetCursorInternal() = default;
};

// The controller's events (a dispinterface).
inline constexpr IID DIID__IPQXRowsetControllerEvents = platform::com::guid("{503575AF-433C-11D3-8C41-00A0C9E71919}");

namespace tolvark::dispid::rowset_events {
// (LONG EventType, VARIANT GroupPath, VARIANT Rowset): GetRowset, qxRowset_NewRowset.
inline constexpr DISPID OnRowsetChanged = 1;
// (LONG EventType, VARIANT Rowset, LONG BatchNumber): a batch fetched, qxRowsetBatch_MoreBatch.
inline constexpr DISPID OnRowsetBatchChanged = 2;
// (LONG EventType, VARIANT TotallerNode): a node's children fetched, qxTotaller_NodeChildren.
inline constexpr DISPID OnTotallerChanged = 3;
// (LONG EventType, VARIANT Table, VARIANT Fields): values browsed.
inline constexpr DISPID OnBrowseValuesChanged = 5;
// (LONG EventType, VARIANT SearchHandle, VARIANT_BOOL MoreRecords): a search batch fetched.
inline constexpr DISPID OnSearchResultChanged = 6;
// (LONG EventType, VARIANT GroupPath), after the cache changed.
inline constexpr DISPID OnCacheStatusChanged = 4;
// (LONG EventType, VARIANT GroupPath), before the cache changes.
inline constexpr DISPID OnCacheStatusChanging = 10;
}  // namespace tolvark::dispid::rowset_events

// What happens to the rowset controller's cache (the events' EventType).
namespace tolvark::cache_status {
inline constexpr LONG rowsetDirty = 1;
inline constexpr LONG totallerDirty = 2;
inline constexpr LONG clientSideClear = 3;
inline constexpr LONG serverSideClear = 4;  // a refresh: the server drops its rows too
}  // namespace tolvark::cache_status

// The other events' EventType values.
namespace tolvark::rowset_event {
inline constexpr LONG totalRecordNumber = 1;  // OnRowsetChanged's flags
inline constexpr LONG totalRecordKnown = 2;
inline constexpr LONG metaData = 4;
inline constexpr LONG newRowset = 0xFFFF;
inline constexpr LONG moreBatch = 0;     // OnRowsetBatchChanged
inline constexpr LONG nodeChildren = 4;  // OnTotallerChanged
inline constexpr LONG browseTable = 1;   // OnBrowseValuesChanged
inline constexpr LONG browseFields = 2;
inline constexpr LONG moreResult = 0;  // OnSearchResultChanged
}  // namespace tolvark::rowset_event

// RefreshOptions flags.
namespace tolvark::refresh_options {
inline constexpr LONG clearParameterCurrentValues = 1;
}  // namespace tolvark::refresh_options
