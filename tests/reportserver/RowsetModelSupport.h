// What the rowset model's tests share: a record of whole numbers, a batch of such records, and the
// values a record holds read back as numbers.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "tests/reportserver/ModelStandInTestSupport.h"
#include "tests/support/ComTestSupport.h"

namespace platform::reportserver::test {

inline com::ComPtr<sa::IPQXRecord> recordOf(std::initializer_list<LONG> values)
{
    auto record = create<sa::IPQXRecord>(CLSID_Record);
    for (LONG value : values) {
        EXPECT_EQ(record->Append(testsupport::variantOf(value).get()), S_OK);
    }
    return record;
}

// Every value as a whole number (-999 for a value of another type).
inline std::vector<LONG> numbersOf(sa::IPQXRecord* record)
{
    std::vector<LONG> numbers;
    LONG count = 0;
    EXPECT_EQ(record->get_Count(&count), S_OK);
    for (LONG index = 0; index < count; ++index) {
        com::ComVariant value;
        EXPECT_EQ(record->get_Value(index, value.receive()), S_OK);
        numbers.push_back(value.type() == VT_I4 ? value.get().lVal : -999);
    }
    return numbers;
}

// A batch of records (first key, then rows of numbers).
inline com::ComPtr<sa::IPQXRecordBatch> batchOf(LONG firstKey, std::initializer_list<std::initializer_list<LONG>> rows)
{
    auto batch = create<sa::IPQXRecordBatch>(CLSID_RecordBatch);
    EXPECT_EQ(batch->put_FirstRecordKey(firstKey), S_OK);
    for (const auto& row : rows) {
        EXPECT_EQ(batch->AddRecord(recordOf(row).get()), S_OK);
    }
    return batch;
}

}  // namespace platform::reportserver::test
