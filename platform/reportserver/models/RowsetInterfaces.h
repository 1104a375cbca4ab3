// The report's data as the rowset controller hands it to a client: a rowset (the records of the
// report or of one group, in batches fetched one at a time), its record batches and the readers
// that walk them, the metadata naming the fields of its records, the special fields the server
// fills itself (a record's key ...), the totaller tree (one node per group, with the group's
// first record key and record count), the value collection a browse hands out, and the cursor a
// client walks a rowset with. Header only; clients create the objects by CLSID.
//
// The model's rowset and record batch are the data set's row store and batch (DataSetInterfaces.h),
// which answer these interfaces as well: one object, two views. The CLSIDs and the IIDs of the
// special field and of the cursor are the model's own; the other IIDs, and the totaller node's
// CLSIDs, are ours, made up once and kept stable, because the model's are not known here.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/ModelInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"

inline constexpr CLSID CLSID_Rowset = platform::com::guid("{7B0ED053-2E79-449A-858E-13F3F796D968}");  // DataSetRowset
inline constexpr CLSID CLSID_RecordBatch = platform::com::guid("{4C39A257-77F3-4550-92BF-33EB5BCE9846}");  // DataSetBatch
inline constexpr CLSID CLSID_Record = platform::com::guid("{F1271A49-6F2A-4EAF-B356-2CF1B05D4E66}");
inline constexpr CLSID CLSID_Records = platform::com::guid("{02160C51-977A-4C03-8FCB-FA7E7E0D4959}");
inline constexpr CLSID CLSID_RowsetMetaData = platform::com::guid("{E43DDA64-72F7-4972-9EA3-0931B2D1C042}");
inline constexpr CLSID CLSID_SpecialField = platform::com::guid("{74750D61-3FC6-45FE-AF95-42D249D425DB}");
inline constexpr CLSID CLSID_TotallerNode = platform::com::guid("{3E0A7C51-8B2D-4F16-9C4E-2A71D5B80F31}");
inline constexpr CLSID CLSID_TotallerNodes = platform::com::guid("{3E0A7C52-8B2D-4F16-9C4E-2A71D5B80F31}");

namespace sa {

// The special fields' types (a record key, the cursor's own value ...).
namespace special_field {
inline constexpr LONG recordKey = 0;
inline constexpr LONG cursorValue = 20;  // filled by the cursor from the controller's special-field values
}  // namespace special_field

// A field the server fills itself: a model field of Kind 4 with its special-field type.
struct IPQXSpecialField : IPQXModelField {
    static constexpr IID iid = platform::com::guid("{86ACA0C2-3E06-11D3-9169-00902741EE7C}");
    using Base = IPQXModelField;
    using Cloned = IPQXField;

    virtual HRESULT get_SpecialFieldType(LONG* type) = 0;
    virtual HRESULT put_SpecialFieldType(LONG type) = 0;

protected:
    ~IPQXSpecialField() = default;
};

// What a rowset's records hold: the fields, one value each, in order.
struct IPQXRowsetMetaData : IDispatch {
    static constexpr IID iid = platform::com::guid("{5A0E3C61-7D42-4B19-8E53-C1F09A6B2D71}");

    // The metadata's own collection (never null): a field added to it is the metadata's.
    virtual HRESULT get_Fields(IPQXFields** fields) = 0;
    // Holds the given collection itself; null: E_POINTER.
    virtual HRESULT put_Fields(IPQXFields* fields) = 0;
    // A new metadata sharing this one's field collection (the caller gives the copy its own).
    virtual HRESULT Copy(IPQXRowsetMetaData** copy) = 0;
    // Room for that many fields; changes no content. Negative: E_INVALIDARG.
    virtual HRESULT get_Capacity(LONG* capacity) = 0;
    virtual HRESULT put_Capacity(LONG capacity) = 0;

protected:
    ~IPQXRowsetMetaData() = default;
};

// Walks the records of one batch. Its one record object shows the current record: a caller that
// took it keeps seeing the record the reader stands on.
struct IPQXRecordReader : IDispatch {
    static constexpr IID iid = platform::com::guid("{5A0E3C62-7D42-4B19-8E53-C1F09A6B2D71}");

    // S_FALSE on an empty batch (nothing current).
    virtual HRESULT MoveFirst() = 0;
    virtual HRESULT MoveLast() = 0;
    // S_FALSE past the last record (nothing current then).
    virtual HRESULT MoveNext() = 0;
    // S_OK at record index; outside 0..RecordCount-1: S_FALSE, nothing current.
    virtual HRESULT MoveTo(LONG index) = 0;
    // The reader's record object (the same one every time); it shows no values while nothing is
    // current.
    virtual HRESULT get_CurrentRecord(IPQXRecord** record) = 0;

protected:
    ~IPQXRecordReader() = default;
};

// A batch of a rowset: consecutive records, the key of the first.
struct IPQXRecordBatch : IDispatch {
    static constexpr IID iid = platform::com::guid("{5A0E3C63-7D42-4B19-8E53-C1F09A6B2D71}");

    virtual HRESULT get_RecordCount(LONG* count) = 0;
    virtual HRESULT get_FirstRecordKey(LONG* key) = 0;
    virtual HRESULT put_FirstRecordKey(LONG key) = 0;
    // Appends the record itself, not a copy; null: E_POINTER.
    virtual HRESULT AddRecord(IPQXRecord* record) = 0;
    // A new reader over the batch, standing before the first record.
    virtual HRESULT CreateReader(IPQXRecordReader** reader) = 0;

protected:
    ~IPQXRecordBatch() = default;
};

// The batches of a rowset, batch k at index k.
struct IPQXRecordBatches : IDispatch {
    static constexpr IID iid = platform::com::guid("{5A0E3C64-7D42-4B19-8E53-C1F09A6B2D71}");

    virtual HRESULT get_Count(LONG* count) = 0;
    // DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT get_Item(LONG index, IPQXRecordBatch** batch) = 0;
    // Appends the batch itself; null: E_POINTER.
    virtual HRESULT Add(IPQXRecordBatch* batch) = 0;
    // Puts the batch itself at index, in place of the one there; DISP_E_BADINDEX outside
    // 0..Count-1, null: E_POINTER.
    virtual HRESULT PutItem(LONG index, IPQXRecordBatch* batch) = 0;

protected:
    ~IPQXRecordBatches() = default;
};

// The records of the report or of one group, as far as they were fetched.
struct IPQXRowset : IDispatch {
    static constexpr IID iid = platform::com::guid("{5A0E3C65-7D42-4B19-8E53-C1F09A6B2D71}");

    virtual HRESULT get_MetaData(IPQXRowsetMetaData** metaData) = 0;
    virtual HRESULT put_MetaData(IPQXRowsetMetaData* metaData) = 0;
    // Records per batch; 0 or less: one batch holds them all.
    virtual HRESULT get_BatchSize(LONG* batchSize) = 0;
    virtual HRESULT put_BatchSize(LONG batchSize) = 0;
    // The rowset's own collection, never null.
    virtual HRESULT get_Batches(IPQXRecordBatches** batches) = 0;
    // -1 until known; a count of 0 or more also makes the rowset complete.
    virtual HRESULT get_TotalRecordCount(LONG* count) = 0;
    virtual HRESULT put_TotalRecordCount(LONG count) = 0;
    // Every record is known.
    virtual HRESULT get_IsComplete(VARIANT_BOOL* complete) = 0;
    virtual HRESULT put_IsComplete(VARIANT_BOOL complete) = 0;
    // Record keys run without gaps from FirstRecordKey.
    virtual HRESULT get_KeysConsecutive(VARIANT_BOOL* consecutive) = 0;
    virtual HRESULT put_KeysConsecutive(VARIANT_BOOL consecutive) = 0;
    virtual HRESULT get_FirstRecordKey(LONG* key) = 0;
    virtual HRESULT put_FirstRecordKey(LONG key) = 0;
    // Writes the fetched records as XML to destination: a path (VT_BSTR) or an IStream
    // (VT_UNKNOWN or VT_DISPATCH). Rows from startRow, columns from startColumn; a count of -1
    // means all that follow. Without withSpecialFields the special fields' columns are left out.
    virtual HRESULT SaveToXML(VARIANT destination, IPQXGroupPath* groupPath, LONG startRow, LONG startColumn,
                              LONG rowCount, LONG columnCount, VARIANT_BOOL withSpecialFields) = 0;

protected:
    ~IPQXRowset() = default;
};

// A collection of records (what a table browse hands out).
struct IPQXRecords : IDispatch {
    static constexpr IID iid = platform::com::guid("{5A0E3C66-7D42-4B19-8E53-C1F09A6B2D71}");

    virtual HRESULT get_Count(LONG* count) = 0;
    // DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT get_Item(LONG index, IPQXRecord** record) = 0;
    // Appends the record itself; null: E_POINTER.
    virtual HRESULT Add(IPQXRecord* record) = 0;

protected:
    ~IPQXRecords() = default;
};

struct IPQXTotallerNodes;

// A group of the totaller tree: its name, its first record's key and its record count (both -1
// until filled), flags (1: the node has no children), its child groups and its group path.
struct IPQXTotallerNode : IDispatch {
    static constexpr IID iid = platform::com::guid("{5A0E3C67-7D42-4B19-8E53-C1F09A6B2D71}");

    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT get_FirstRecordKey(LONG* key) = 0;
    virtual HRESULT put_FirstRecordKey(LONG key) = 0;
    virtual HRESULT get_NumberOfRecords(LONG* count) = 0;
    virtual HRESULT put_NumberOfRecords(LONG count) = 0;
    virtual HRESULT get_Flags(LONG* flags) = 0;
    virtual HRESULT put_Flags(LONG flags) = 0;
    // Null until the children are fetched; put holds the given collection itself.
    virtual HRESULT get_Children(IPQXTotallerNodes** children) = 0;
    virtual HRESULT put_Children(IPQXTotallerNodes* children) = 0;
    virtual HRESULT get_GroupPath(IPQXGroupPath** path) = 0;
    virtual HRESULT put_GroupPath(IPQXGroupPath* path) = 0;

protected:
    ~IPQXTotallerNode() = default;
};

// Totaller nodes in group order.
struct IPQXTotallerNodes : IDispatch {
    static constexpr IID iid = platform::com::guid("{5A0E3C68-7D42-4B19-8E53-C1F09A6B2D71}");

    virtual HRESULT get_Count(LONG* count) = 0;
    // DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT get_Item(LONG index, IPQXTotallerNode** node) = 0;
    // Appends the node itself; null: E_POINTER.
    virtual HRESULT Add(IPQXTotallerNode* node) = 0;
    // A deep clone clones the nodes (and their children), a shallow one shares them.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXTotallerNodes** clone) = 0;

protected:
    ~IPQXTotallerNodes() = default;
};

// Walks rows one at a time. The slots without a name of the model's are named here by their slot;
// a cursor answers them as its own description says.
struct IPQXCursor : IDispatch {
    static constexpr IID iid = platform::com::guid("{83F164D6-AC0E-11D3-9181-00902741EE7C}");

    virtual HRESULT get_CurrentRecord(IPQXRecord** record) = 0;
    virtual HRESULT MoveFirst() = 0;
    virtual HRESULT MoveLast() = 0;
    virtual HRESULT MoveNext(VARIANT_BOOL* moved) = 0;
    virtual HRESULT MovePrevious(VARIANT_BOOL* moved) = 0;
    virtual HRESULT MoveTo(LONG row, LONG reserved) = 0;
    virtual HRESULT get_Bookmark(VARIANT* bookmark) = 0;
    virtual HRESULT MoveToBookmark(VARIANT bookmark) = 0;
    virtual HRESULT get_RowCount(LONG* count) = 0;
    virtual HRESULT get_IsRowCountKnown(VARIANT_BOOL* known) = 0;
    virtual HRESULT get_CurrentRowNumber(LONG* row) = 0;
    virtual HRESULT get_IsEOF(VARIANT_BOOL* eof) = 0;
    virtual HRESULT Reserved13() = 0;
    virtual HRESULT Reserved14() = 0;
    virtual HRESULT Reserved15() = 0;
    virtual HRESULT Reserved16() = 0;
    virtual HRESULT Reserved17() = 0;
    virtual HRESULT Reserved18() = 0;
    virtual HRESULT Reserved19() = 0;
    virtual HRESULT Reserved20() = 0;
    virtual HRESULT Reserved21() = 0;
    virtual HRESULT Reserved22() = 0;

protected:
    ~IPQXCursor() = default;
};

}  // namespace sa
