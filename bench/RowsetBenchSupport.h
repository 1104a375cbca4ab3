// What the rowset, search and cube benchmarks share: a metadata of named whole-number fields, made
// through the registry as a client makes it; a rowset's batches held; and the bare reading of
// batches, a reader each, that their controllers are measured against.
#pragma once

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"

namespace bench {

inline platform::com::ComPtr<sa::IPQXRowsetMetaData> metaDataOf(std::initializer_list<const char16_t*> names)
{
    const auto metaData = createByClsid<sa::IPQXRowsetMetaData>(CLSID_RowsetMetaData, "a metadata");
    platform::com::ComPtr<sa::IPQXFields> fields;
    check(metaData->get_Fields(fields.put()), "the metadata has no fields");
    for (const char16_t* name : names) {
        const auto field = createByClsid<sa::IPQXModelField>(CLSID_Field, "a field");
        check(field->put_Name(platform::com::ComBstr(name).get()), "a field cannot be named");
        check(field->put_ValueKind(3), "a field cannot take its kind");
        check(fields->Add(field.get()), "a field cannot be added");
    }
    return metaData;
}

// Every batch the rowset holds, in order.
inline std::vector<platform::com::ComPtr<sa::IPQXRecordBatch>> batchesOf(sa::IPQXRowset* rowset)
{
    platform::com::ComPtr<sa::IPQXRecordBatches> batches;
    check(rowset->get_Batches(batches.put()), "the rowset has no batches");
    std::vector<platform::com::ComPtr<sa::IPQXRecordBatch>> held(static_cast<std::size_t>(countOf(batches.get())));
    for (std::size_t k = 0; k < held.size(); ++k) {
        check(batches->get_Item(static_cast<LONG>(k), held[k].put()), "a batch cannot be read");
    }
    return held;
}

// Walks the cursor from its current row to its end, reading each row's first value; the rows
// walked.
inline LONG walkCursor(sa::IPQXCursor& cursor)
{
    platform::com::ComPtr<sa::IPQXRecord> record;
    check(cursor.get_CurrentRecord(record.put()), "the cursor has no record");
    LONG rows = 0;
    for (;;) {
        platform::com::ComVariant value;
        check(record->get_Value(0, value.receive()), "a value cannot be read");
        benchmark::DoNotOptimize(value.get().lVal);
        ++rows;
        VARIANT_BOOL moved = VARIANT_FALSE;
        if (cursor.MoveNext(&moved) != S_OK || moved == VARIANT_FALSE) {
            return rows;
        }
    }
}

// Walks every record of the batches with a reader each, calling read(record) at each one; the
// records walked.
template <typename Read>
LONG readRecords(const std::vector<platform::com::ComPtr<sa::IPQXRecordBatch>>& batches, Read read)
{
    LONG records = 0;
    for (const platform::com::ComPtr<sa::IPQXRecordBatch>& batch : batches) {
        platform::com::ComPtr<sa::IPQXRecordReader> reader;
        check(batch->CreateReader(reader.put()), "a reader cannot be made");
        platform::com::ComPtr<sa::IPQXRecord> record;
        check(reader->get_CurrentRecord(record.put()), "the reader has no record");
        for (HRESULT moved = reader->MoveFirst(); moved == S_OK; moved = reader->MoveNext()) {
            read(*record);
            ++records;
        }
    }
    return records;
}

}  // namespace bench
