// The recordset a client may hand Tolvark as a report's data source: the few operations of a
// data-access recordset that its conversion into a data set reads (fields, record count, position,
// moving) and the data-type numbers that a recordset's fields report. Header only; any dispatch
// object implementing these interfaces can be handed over.
//
// The IIDs are ours, made up once and kept stable.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Variant.h"

namespace ado {

// The data-type numbers a field reports as its Type.
enum DataTypeEnum : LONG {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adIDispatch = 9,
    adError = 10,
    adBoolean = 11,
    adVariant = 12,
    adIUnknown = 13,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adFileTime = 64,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adUserDefined = 132,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adChapter = 136,
    adPropVariant = 138,
    adVarNumeric = 139,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

// What a recordset answers for a position or a value with no current record (before the first
// or after the last row, or an empty recordset).
inline constexpr HRESULT E_NOCURRENTRECORD = static_cast<HRESULT>(0x800A0BCDu);

// One column of a recordset, read at the recordset's current row.
struct Field : IDispatch {
    static constexpr IID iid = platform::com::guid("{5B0C2E61-8D3A-4F7E-9A21-6C44D1E0B7A3}");

    // A new BSTR the caller frees.
    virtual HRESULT get_Name(BSTR* name) = 0;
    // A DataTypeEnum value.
    virtual HRESULT get_Type(LONG* type) = 0;
    // The column's declared size (characters for texts, bytes otherwise); may be negative when
    // the source does not know it.
    virtual HRESULT get_DefinedSize(LONG* size) = 0;
    // A copy of the current row's value the caller clears; E_NOCURRENTRECORD without a current row.
    virtual HRESULT get_Value(VARIANT* value) = 0;

protected:
    ~Field() = default;
};

// The columns of a recordset, in order.
struct Fields : IDispatch {
    static constexpr IID iid = platform::com::guid("{5B0C2E62-8D3A-4F7E-9A21-6C44D1E0B7A3}");

    virtual HRESULT get_Count(LONG* count) = 0;
    // A counted reference; DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT get_Item(LONG index, Field** field) = 0;

protected:
    ~Fields() = default;
};

// Rows of values under named, typed columns, read one current row at a time.
struct Recordset : IDispatch {
    static constexpr IID iid = platform::com::guid("{5B0C2E63-8D3A-4F7E-9A21-6C44D1E0B7A3}");

    virtual HRESULT get_Fields(Fields** fields) = 0;
    // The number of rows, or -1 when the source cannot tell without reading them all.
    virtual HRESULT get_RecordCount(LONG* count) = 0;
    virtual HRESULT get_BOF(VARIANT_BOOL* bof) = 0;
    virtual HRESULT get_EOF(VARIANT_BOOL* eof) = 0;
    // E_NOCURRENTRECORD on a recordset without rows.
    virtual HRESULT MoveFirst() = 0;
    // E_NOCURRENTRECORD when already past the last row.
    virtual HRESULT MoveNext() = 0;

protected:
    ~Recordset() = default;
};

}  // namespace ado
