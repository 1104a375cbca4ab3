// What the tests of the value helpers, the browse store and the cursor share: the report server's
// rowset classes served in process, rowsets built from given values, and a small rowset
// controller that hands a cursor its rowset and batches the way the real one does (batch k of
// batch size s holds rows k*s ... k*s+s-1; the last batch, once fetched, makes the rowset
// complete), logging what it is asked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "tests/support/ComTestSupport.h"
#include "tests/support/LibraryClasses.h"
#include "tests/tolvark/support/FakeControllers.h"
#include "tolvark/interfaces/RowsetController.h"

namespace rowsetcursortest {

using platform::com::ComPtr;
using platform::com::ComVariant;

class RowsetClasses : public testsupport::ServedClasses {
public:
    RowsetClasses()
        : ServedClasses(REPORTSERVER_LIBRARY, {CLSID_Rowset, CLSID_RecordBatch, CLSID_Record, CLSID_Records,
                                               CLSID_RowsetMetaData, CLSID_SpecialField, CLSID_Fields, CLSID_Field,
                                               CLSID_DatabaseField, CLSID_Values, CLSID_DiscreteValue, CLSID_Table})
    {
    }
};

template <typename I>
ComPtr<I> makeModel(REFCLSID clsid)
{
    ComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.putVoid()), S_OK);
    return object;
}

inline ComPtr<sa::IPQXRecord> recordOf(const std::vector<ComVariant>& values)
{
    const auto record = makeModel<sa::IPQXRecord>(CLSID_Record);
    for (const ComVariant& value : values) {
        EXPECT_EQ(record->Append(value.get()), S_OK);
    }
    return record;
}

inline ComPtr<sa::IPQXRecordBatch> batchOf(const std::vector<std::vector<ComVariant>>& records)
{
    const auto batch = makeModel<sa::IPQXRecordBatch>(CLSID_RecordBatch);
    for (const auto& values : records) {
        EXPECT_EQ(batch->AddRecord(recordOf(values).get()), S_OK);
    }
    return batch;
}

inline ComPtr<sa::IPQXRecordBatches> batchesOf(sa::IPQXRowset* rowset)
{
    ComPtr<sa::IPQXRecordBatches> batches;
    EXPECT_EQ(rowset->get_Batches(batches.put()), S_OK);
    return batches;
}

// A rowset of the given batches (each a list of records), batch size batchSize.
inline ComPtr<sa::IPQXRowset> rowsetOf(const std::vector<std::vector<std::vector<ComVariant>>>& batches, LONG batchSize)
{
    const auto rowset = makeModel<sa::IPQXRowset>(CLSID_Rowset);
    EXPECT_EQ(rowset->put_BatchSize(batchSize), S_OK);
    for (const auto& records : batches) {
        EXPECT_EQ(batchesOf(rowset.get())->Add(batchOf(records).get()), S_OK);
    }
    return rowset;
}

inline LONG countOf(sa::IPQXValues* values)
{
    LONG count = -1;
    EXPECT_EQ(values->get_Count(&count), S_OK);
    return count;
}

// The values of a value collection, each read through the value object's interface (a plain value
// as it is), as texts: "3", "2.5", "b", "(empty)".
std::vector<std::string> textsOf(sa::IPQXValues* values);
std::string textOf(const VARIANT& value);

// What a cursor shows, through the cursor interface the rowset and search cursors share: the
// current row, whether it stands past the end, the current record's values as texts.
LONG currentRowOf(sa::IPQXCursor* cursor);
bool isEOF(sa::IPQXCursor* cursor);
std::vector<std::string> valuesOf(sa::IPQXCursor* cursor);

// ---- The cursor's controller

// A rowset of rows rows, batch size batchSize; row r's record holds, for each of the fields the
// metadata asks for, the value r * 10 + field. GetRowset hands out a new rowset holding batch 0;
// FetchRowsetBatchByRowN appends the batches up to the one holding the row (2147483647: every
// batch), the last one setting the total. ReleaseBatch puts a one-record stub in place.
class TestRowsetController final : public tolvark::test::RowsetControllerBase<TestRowsetController> {
public:
    using Base = tolvark::test::RowsetControllerBase<TestRowsetController>;

    static ComPtr<TestRowsetController> create(LONG rows, LONG batchSize);

    HRESULT GetRowset(sa::IPQXGroupPath* GroupPath, sa::IPQXRowsetMetaData* MetaData, sa::IPQXRowset** Rowset) override;
    HRESULT FetchRowsetBatchByRowN(sa::IPQXGroupPath* GroupPath, sa::IPQXRowset* Rowset, LONG RowNumber) override;
    HRESULT get_LocaleID(LONG* localeId) override;
    HRESULT GetSpecialFieldValue(LONG atype, VARIANT* val) override;
    HRESULT ReleaseBatch(sa::IPQXRowset* rowset, LONG k);

    // The next n GetRowset calls fail with E_FAIL.
    void failGetRowset(int n) { failures_ = n; }
    // Every FetchRowsetBatchByRowN fails with E_FAIL while set.
    void failFetch(bool fail) { failFetch_ = fail; }
    // A batch size the rowsets report other than the one the rows are cut by (0 for the error).
    void reportBatchSize(LONG size) { reportedBatchSize_ = size; }
    // Only the batch holding this row has records; every other one is a shared empty placeholder.
    void onlyBatchOfRow(LONG row) { onlyRow_ = row; }
    void setSpecialValue(ComVariant value) { special_ = std::move(value); }
    // Every record ends with its key (row + 1) after the fields asked for, as the server's do.
    void appendKeys() { appendKeys_ = true; }
    // The last batch does not make the rowset complete: its count stays an estimate.
    void withholdTotal() { withholdTotal_ = true; }

    std::vector<std::string> log;
    LONG fieldsAsked = -1;

private:
    friend platform::com::ClassAccess;
    TestRowsetController() = default;
    ~TestRowsetController() override = default;

    HRESULT queryOther(REFIID riid, void** ppv) noexcept override;

    // The internal face, a part of the controller counted on it.
    class Internal final : public IPQXRowsetControllerInternal {
    public:
        explicit Internal(TestRowsetController& owner) : owner_(owner) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override { return owner_.QueryInterface(riid, ppv); }
        ULONG AddRef() override { return owner_.AddRef(); }
        ULONG Release() override { return owner_.Release(); }
        HRESULT GetBatchState(sa::IPQXRowset*, LONG, LONG*) override { return E_NOTIMPL; }
        HRESULT ReleaseBatch(sa::IPQXRowset* rowset, LONG k) override { return owner_.ReleaseBatch(rowset, k); }

    private:
        TestRowsetController& owner_;
    };
    Internal internal_{*this};
    std::vector<std::vector<ComVariant>> recordsOfBatch(LONG k) const;
    LONG batchCountOfRows() const;
    void appendBatch(sa::IPQXRowset* rowset, LONG k);

    LONG rows_ = 0;
    LONG batchSize_ = 1;
    LONG reportedBatchSize_ = -1;
    LONG onlyRow_ = -1;
    int failures_ = 0;
    bool failFetch_ = false;
    bool withholdTotal_ = false;
    bool appendKeys_ = false;
    ComVariant special_;
    ComPtr<sa::IPQXRecordBatch> placeholder_;
};

}  // namespace rowsetcursortest
