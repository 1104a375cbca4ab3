// A data set as the report server's model hands it out: rows of values under field definitions,
// carried to the server as a report's data source. The meta data names the set and holds the
// definitions; the row store keeps the rows in batches of records. Header only; clients create
// the objects by CLSID.
//
// The CLSIDs are the model's own; the IIDs are ours, made up once and kept stable, because the
// model's are not known here.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/ModelInterfaces.h"

inline constexpr CLSID CLSID_DataSet = platform::com::guid("{C83D4674-6ED5-4D3B-BEEA-5CF1CF823980}");
inline constexpr CLSID CLSID_DataSetMetaData = platform::com::guid("{C11BF754-FBAA-48AD-9901-45982318C9A6}");
inline constexpr CLSID CLSID_DataSetFieldDefinition = platform::com::guid("{EA9E00D1-A024-4C3C-947C-050E9410C1D9}");
inline constexpr CLSID CLSID_DataSetRowset = platform::com::guid("{7B0ED053-2E79-449A-858E-13F3F796D968}");
inline constexpr CLSID CLSID_DataSetBatch = platform::com::guid("{4C39A257-77F3-4550-92BF-33EB5BCE9846}");

namespace sa {

// One column of a data set: its name, the value kind of its values (0 to 22, as a field's), their
// length in bytes and the table the column belongs to.
struct IPQXDataSetFieldDefinition : IDispatch {
    static constexpr IID iid = platform::com::guid("{0E6B7C41-2D95-4A8F-B3C6-91F0A7D25E11}");

    // A new BSTR the caller frees (an empty name gives an empty BSTR).
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT get_ValueType(LONG* valueType) = 0;
    virtual HRESULT put_ValueType(LONG valueType) = 0;
    virtual HRESULT get_Length(LONG* length) = 0;
    virtual HRESULT put_Length(LONG length) = 0;
    virtual HRESULT get_TableName(BSTR* tableName) = 0;
    virtual HRESULT put_TableName(BSTR tableName) = 0;

protected:
    ~IPQXDataSetFieldDefinition() = default;
};

// The ordered field definitions of a data set.
struct IPQXDataSetFieldDefinitions : IDispatch {
    static constexpr IID iid = platform::com::guid("{0E6B7C42-2D95-4A8F-B3C6-91F0A7D25E11}");

    // Prepares room for that many definitions; changes no content. A negative count: E_INVALIDARG.
    virtual HRESULT Reserve(LONG count) = 0;
    // Appends the definition itself (not a copy); null: E_POINTER.
    virtual HRESULT Add(IPQXDataSetFieldDefinition* definition) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    // A counted reference; DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT get_Item(LONG index, IPQXDataSetFieldDefinition** definition) = 0;

protected:
    ~IPQXDataSetFieldDefinitions() = default;
};

// What a data set is and which columns it has.
struct IPQXDataSetMetaData : IDispatch {
    static constexpr IID iid = platform::com::guid("{0E6B7C43-2D95-4A8F-B3C6-91F0A7D25E11}");

    // The set's name and the name of the source it was read from.
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT get_SourceName(BSTR* name) = 0;
    virtual HRESULT put_SourceName(BSTR name) = 0;
    // The meta data's own collection, never null.
    virtual HRESULT get_FieldDefinitions(IPQXDataSetFieldDefinitions** definitions) = 0;

protected:
    ~IPQXDataSetMetaData() = default;
};

// The records of one batch, in row order.
struct IPQXDataSetRecords : IDispatch {
    static constexpr IID iid = platform::com::guid("{0E6B7C44-2D95-4A8F-B3C6-91F0A7D25E11}");

    // Appends a new record without values and hands it out (counted).
    virtual HRESULT AddNew(IPQXRecord** record) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    // A counted reference; DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT get_Item(LONG index, IPQXRecord** record) = 0;

protected:
    ~IPQXDataSetRecords() = default;
};

// A run of consecutive rows of a row store: the index of its first row, the number of rows it is
// meant to hold, and its records.
struct IPQXDataSetBatch : IDispatch {
    static constexpr IID iid = platform::com::guid("{0E6B7C45-2D95-4A8F-B3C6-91F0A7D25E11}");

    virtual HRESULT get_FirstRow(LONG* firstRow) = 0;
    virtual HRESULT put_FirstRow(LONG firstRow) = 0;
    virtual HRESULT get_Size(LONG* size) = 0;
    virtual HRESULT put_Size(LONG size) = 0;
    // The batch's own record list, never null.
    virtual HRESULT get_Records(IPQXDataSetRecords** records) = 0;

protected:
    ~IPQXDataSetBatch() = default;
};

// The batches of a row store, in row order.
struct IPQXDataSetBatches : IDispatch {
    static constexpr IID iid = platform::com::guid("{0E6B7C46-2D95-4A8F-B3C6-91F0A7D25E11}");

    // Appends the batch itself (not a copy); null: E_POINTER.
    virtual HRESULT Add(IPQXDataSetBatch* batch) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    // A counted reference; DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT get_Item(LONG index, IPQXDataSetBatch** batch) = 0;

protected:
    ~IPQXDataSetBatches() = default;
};

// The rows of a data set, kept in batches.
struct IPQXDataSetRowset : IDispatch {
    static constexpr IID iid = platform::com::guid("{0E6B7C47-2D95-4A8F-B3C6-91F0A7D25E11}");

    // Sets the record count (-1: not known yet) and the batch size; a batch size of -1 lets the
    // row store choose its own.
    virtual HRESULT Init(LONG recordCount, LONG batchSize) = 0;
    // Null until set.
    virtual HRESULT get_FieldDefinitions(IPQXDataSetFieldDefinitions** definitions) = 0;
    virtual HRESULT put_FieldDefinitions(IPQXDataSetFieldDefinitions* definitions) = 0;
    // The row store's own batch list, never null.
    virtual HRESULT get_Batches(IPQXDataSetBatches** batches) = 0;
    virtual HRESULT get_BatchSize(LONG* batchSize) = 0;
    virtual HRESULT get_RecordCount(LONG* recordCount) = 0;
    virtual HRESULT put_RecordCount(LONG recordCount) = 0;

protected:
    ~IPQXDataSetRowset() = default;
};

// A data set: its meta data and its rows.
struct IPQXDataSet : IDispatch {
    static constexpr IID iid = platform::com::guid("{0E6B7C48-2D95-4A8F-B3C6-91F0A7D25E11}");

    // Null until set.
    virtual HRESULT get_MetaData(IPQXDataSetMetaData** metaData) = 0;
    virtual HRESULT put_MetaData(IPQXDataSetMetaData* metaData) = 0;
    // Null until set.
    virtual HRESULT get_Rowset(IPQXDataSetRowset** rowset) = 0;
    virtual HRESULT put_Rowset(IPQXDataSetRowset* rowset) = 0;
    // Whether a field definition of the meta data names this table (without regard to case);
    // false without meta data.
    virtual HRESULT HasTable(BSTR alias, VARIANT_BOOL* hasTable) = 0;
    // One line: "DataSet: <rows> rows, <columns> columns", the rows as the row store counts them.
    virtual HRESULT get_Text(BSTR* text) = 0;

protected:
    ~IPQXDataSet() = default;
};

}  // namespace sa
