// The shared parts of the rowset tests: value texts and the cursor's test controller.
#include "tests/tolvark/rowset/RowsetCursorSupport.h"

#include "platform/com/Bstr.h"
#include "platform/com/VariantChange.h"

namespace rowsetcursortest {

// Gives any value a text that tests can compare. An empty variant is caught before the conversion,
// which would turn it into an empty string and hide the difference.
std::string textOf(const VARIANT& value)
{
    if (value.vt == VT_EMPTY) {
        return "(empty)";
    }
    ComVariant text;
    // Converts into a second variant, so the caller's value keeps its type. A failed conversion
    // and a null string both end as the same marker, so a test shows a mismatch and does not
    // crash.
    if (FAILED(VariantChangeType(text.receive(), &value, 0, VT_BSTR)) || text.get().bstrVal == nullptr) {
        return "(?)";
    }
    return platform::com::ComBstr(text.get().bstrVal).toUtf8();
}

std::vector<std::string> textsOf(sa::IPQXValues* values)
{
    std::vector<std::string> texts;
    for (LONG i = 0; i < countOf(values); ++i) {
        ComVariant item;
        EXPECT_EQ(values->get_Item(i, item.receive()), S_OK);
        ComPtr<sa::IPQXDiscreteValue> discrete;
        // An item may be a plain value or an object wrapping one. Only a non-null object that
        // answers the discrete value interface is unwrapped; anything else goes to textOf as it
        // is.
        if (item.type() == VT_DISPATCH && item.get().pdispVal != nullptr &&
            SUCCEEDED(item.get().pdispVal->QueryInterface(sa::IPQXDiscreteValue::iid, discrete.putVoid()))) {
            ComVariant value;
            EXPECT_EQ(discrete->get_Value(value.receive()), S_OK);
            texts.push_back(textOf(value.get()));
        } else {
            texts.push_back(textOf(item.get()));
        }
    }
    return texts;
}

LONG currentRowOf(sa::IPQXCursor* cursor)
{
    // The cursor reports -1 when it stands past the end, so -2 can only mean that the getter wrote
    // nothing.
    LONG current = -2;
    EXPECT_EQ(cursor->get_CurrentRowNumber(&current), S_OK);
    return current;
}

bool isEOF(sa::IPQXCursor* cursor)
{
    VARIANT_BOOL value = VARIANT_FALSE;
    EXPECT_EQ(cursor->get_IsEOF(&value), S_OK);
    return value != VARIANT_FALSE;
}

// The cursor must stand on a row, because the record it hands out is used at once.
std::vector<std::string> valuesOf(sa::IPQXCursor* cursor)
{
    ComPtr<sa::IPQXRecord> record;
    EXPECT_EQ(cursor->get_CurrentRecord(record.put()), S_OK);
    std::vector<std::string> texts;
    LONG count = 0;
    EXPECT_EQ(record->get_Count(&count), S_OK);
    for (LONG i = 0; i < count; ++i) {
        ComVariant value;
        EXPECT_EQ(record->get_Value(i, value.receive()), S_OK);
        texts.push_back(textOf(value.get()));
    }
    return texts;
}

// Create takes no settings, so the row count and batch size are filled in afterwards, before the
// controller is handed out. The batch size must be above 0, since the batch arithmetic divides by
// it.
ComPtr<TestRowsetController> TestRowsetController::create(LONG rows, LONG batchSize)
{
    ComPtr<IPQXRowsetController> controller;
    EXPECT_EQ(Create(nullptr, IPQXRowsetController::iid, controller.putVoid()), S_OK);
    // The downcast holds because this class's own Create made the object. The new pointer takes
    // its own reference and the first one is released on return.
    ComPtr<TestRowsetController> made(static_cast<TestRowsetController*>(controller.get()));
    made->rows_ = rows;
    made->batchSize_ = batchSize;
    made->placeholder_ = makeModel<sa::IPQXRecordBatch>(CLSID_RecordBatch);
    return made;
}

HRESULT TestRowsetController::queryOther(REFIID riid, void** ppv) noexcept
{
    // internal_ is a member and not a base, so its interface is handed out here by hand. The
    // reference is counted on the controller, which keeps the member alive with it.
    if (riid == IPQXRowsetControllerInternal::iid) {
        *ppv = static_cast<IPQXRowsetControllerInternal*>(&internal_);
        AddRef();
        return S_OK;
    }
    return Base::queryOther(riid, ppv);
}

LONG TestRowsetController::batchCountOfRows() const
{
    // Rounds up: 250 rows in batches of 100 give (250 + 99) / 100 = 3, and no rows give 0. The sum
    // is made in 64 bits so that a row count near the LONG limit does not overflow.
    return static_cast<LONG>((std::int64_t{rows_} + batchSize_ - 1) / batchSize_);
}

std::vector<std::vector<ComVariant>> TestRowsetController::recordsOfBatch(LONG k) const
{
    std::vector<std::vector<ComVariant>> records;
    const std::int64_t first = std::int64_t{k} * batchSize_;
    // The last batch may be short: with 250 rows and batches of 100, batch 2 runs from 200 to 250
    // and has 50 records.
    const std::int64_t end = std::min<std::int64_t>(first + batchSize_, rows_);
    const LONG fields = fieldsAsked < 0 ? 1 : fieldsAsked;
    for (std::int64_t r = first; r < end; ++r) {
        std::vector<ComVariant>& values = records.emplace_back();
        for (LONG f = 0; f < fields; ++f) {
            // The value tells its origin: record 12, field 3 gives 123. With more than ten fields
            // the values of neighbouring records would overlap.
            values.emplace_back(static_cast<std::int64_t>(r * 10 + f));
        }
        if (appendKeys_) {
            values.emplace_back(static_cast<std::int32_t>(r + 1));
        }
    }
    return records;
}

void TestRowsetController::appendBatch(sa::IPQXRowset* rowset, LONG k)
{
    // With onlyRow_ set, just the batch holding that row has records: row 150 in batches of 100
    // makes batch 1 real, and the others share the one placeholder.
    const bool real = onlyRow_ < 0 || k == onlyRow_ / batchSize_;
    if (real) {
        EXPECT_EQ(batchesOf(rowset)->Add(batchOf(recordsOfBatch(k)).get()), S_OK);
    } else {
        EXPECT_EQ(batchesOf(rowset)->Add(placeholder_.get()), S_OK);
    }
    // The total becomes known only with the last batch, so a cursor has to work without it until
    // then, or for good if it is withheld.
    if (k == batchCountOfRows() - 1 && !withholdTotal_) {
        EXPECT_EQ(rowset->put_TotalRecordCount(rows_), S_OK);
    }
}

HRESULT TestRowsetController::GetRowset(sa::IPQXGroupPath*, sa::IPQXRowsetMetaData* MetaData, sa::IPQXRowset** Rowset)
{
    *Rowset = nullptr;
    log.push_back("GetRowset");
    // Counts down, so a value of 2 fails the first two calls and lets the third succeed. The call
    // is logged before this, so failed attempts show up too.
    if (failures_ > 0) {
        --failures_;
        return E_FAIL;
    }
    // Kept beyond this call, because batches fetched later build their records with the same
    // number of fields. It stays at -1 without meta data, which recordsOfBatch takes as one field.
    fieldsAsked = -1;
    if (MetaData != nullptr) {
        ComPtr<sa::IPQXFields> fields;
        MetaData->get_Fields(fields.put());
        fieldsAsked = 0;
        fields->get_Count(&fieldsAsked);
    }
    const auto rowset = makeModel<sa::IPQXRowset>(CLSID_Rowset);
    rowset->put_BatchSize(reportedBatchSize_ >= 0 ? reportedBatchSize_ : batchSize_);
    // Without rows there is no last batch to set the total, so it is set here.
    if (rows_ == 0) {
        rowset->put_TotalRecordCount(0);
    } else if (onlyRow_ < 0 || onlyRow_ / batchSize_ == 0) {
        appendBatch(rowset.get(), 0);
    }
    *Rowset = ComPtr<sa::IPQXRowset>(rowset).detach();
    return S_OK;
}

HRESULT TestRowsetController::FetchRowsetBatchByRowN(sa::IPQXGroupPath*, sa::IPQXRowset* Rowset, LONG RowNumber)
{
    log.push_back("Fetch(" + std::to_string(RowNumber) + ")");
    if (failFetch_) {
        return E_FAIL;
    }
    const LONG last = batchCountOfRows() - 1;
    // The largest LONG asks for the last batch, and a row past the end is held to it too: row 999
    // of 250 in batches of 100 gives min(9, 2) = 2.
    const LONG k = RowNumber == 0x7FFFFFFF ? last : std::min(RowNumber / batchSize_, last);
    LONG held = 0;
    batchesOf(Rowset)->get_Count(&held);
    // Fills every batch from the first one missing up to k, so a batch's position in the list is
    // always its number.
    for (LONG b = held; b <= k; ++b) {
        appendBatch(Rowset, b);
    }
    // Judged by batch, not by row: with 250 rows in batches of 100, row 260 still falls in batch 2
    // and gives S_OK, while row 300 gives S_FALSE.
    return RowNumber / batchSize_ > last ? S_FALSE : S_OK;
}

HRESULT TestRowsetController::get_LocaleID(LONG* localeId)
{
    *localeId = 0x409;
    return S_OK;
}

HRESULT TestRowsetController::GetSpecialFieldValue(LONG atype, VARIANT* val)
{
    // Done before the check, so the caller may clear the value even after a refusal.
    VariantInit(val);
    if (atype != 20 || special_.type() == VT_EMPTY) {
        return E_INVALIDARG;
    }
    return VariantCopy(val, &special_.get());
}

HRESULT TestRowsetController::ReleaseBatch(sa::IPQXRowset* rowset, LONG k)
{
    log.push_back("Release(" + std::to_string(k) + ")");
    // The batch is replaced by a stub of one record with the value -1 and not removed, since
    // removing it would shift the numbers of the batches behind it.
    return batchesOf(rowset)->PutItem(k, batchOf({{ComVariant(std::int32_t{-1})}}).get());
}

}  // namespace rowsetcursortest
