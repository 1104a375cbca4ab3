// The grid part over a rowset in batches: counting rows, reading cells page by page and fetching
// further batches when a row lies past those held.
#include "shared/lib/sarowset_valuegrid.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "platform/com/ComBstr.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "shared/lib/fieldutil.h"
#include "shared/lib/processingcursor.h"
#include "shared/lib/sa_error.h"

namespace {

using platform::com::ComPtr;

// Cells are found by arithmetic: the row divided by the batch size gives the page, the remainder
// the record in it. attach supplies the batches and their size, GetValue calls the deriving
// class's fetchMore until the row is covered, and openPage keeps one page open between reads. The
// noexcept counters answer 0 on failure, while the other readers raise.
constexpr std::string_view unitName = "sarowset_valuegrid";

// The default argument is evaluated at the call site, so a failure carries the caller's line. The
// returned HRESULT is dropped, so callers here can't tell S_OK from S_FALSE.
template <typename Callable>
void check(Callable&& call, std::source_location where = std::source_location::current())
{
    sa_error::Call(unitName, std::forward<Callable>(call), where);
}

// A null collection counts as 0, so callers need no test for a detached grid.
LONG countOf(sa::IPQXRecordBatches* batches)
{
    LONG count = 0;
    if (batches != nullptr) {
        check([&] { return batches->get_Count(&count); });
    }
    return count;
}

}  // namespace

// Setting morePossible_ back to true lets GetValue call fetchMore again after an earlier end of
// rows. The locale and display flag are kept.
void SARowset_ValueGrid::reset() noexcept
{
    attachState_ = -1;
    rowset_.reset();
    metaData_.reset();
    batches_.reset();
    batchSize_ = 0;
    open_ = {};
    morePossible_ = true;
}

void SARowset_ValueGrid::attach(LONG state, sa::IPQXRowset* rowset)
{
    if (rowset == nullptr) {
        sa_error::RethrowWithLocation(unitName, _com_error(E_POINTER));
    }
    // Read into locals first: if one of the three calls raises, no member has changed yet.
    ComPtr<sa::IPQXRowsetMetaData> metaData;
    ComPtr<sa::IPQXRecordBatches> batches;
    LONG batchSize = 0;
    check([&] { return rowset->get_MetaData(metaData.put()); });
    check([&] { return rowset->get_Batches(batches.put()); });
    check([&] { return rowset->get_BatchSize(&batchSize); });
    attachState_ = state;
    rowset_ = ComPtr<sa::IPQXRowset>(rowset);
    metaData_ = std::move(metaData);
    batches_ = std::move(batches);
    batchSize_ = batchSize;
    // The open page belongs to the previous batches, and openPage matches by page number alone, so
    // it must be dropped here.
    open_ = {};
}

LONG SARowset_ValueGrid::RowCount() const noexcept
{
    try {
        const LONG count = countOf(batches_.get());
        if (count < 1) {
            return 0;
        }
        ComPtr<sa::IPQXRecordBatch> last;
        check([&] { return batches_->get_Item(count - 1, last.put()); });
        LONG records = 0;
        if (last) {
            check([&] { return last->get_RecordCount(&records); });
        }
        // With batch size 50, three batches and 20 records in the last, this gives 50 * 2 + 20 =
        // 120. The sum is widened so that it can't overflow before the clamp.
        const long long rows = static_cast<long long>(batchSize_) * (count - 1) + records;
        return static_cast<LONG>(std::clamp<long long>(rows, 0, std::numeric_limits<LONG>::max()));
    } catch (...) {
        return 0;
    }
}

LONG SARowset_ValueGrid::ColumnCount() const noexcept
{
    try {
        ComPtr<sa::IPQXFields> fields;
        if (metaData_) {
            check([&] { return metaData_->get_Fields(fields.put()); });
        }
        LONG count = 0;
        if (fields) {
            check([&] { return fields->get_Count(&count); });
        }
        return std::max<LONG>(count, 0);
    } catch (...) {
        return 0;
    }
}

void SARowset_ValueGrid::ColumnHeading(LONG column, VARIANT* heading) const
{
    VariantInit(heading);
    // ColumnCount is 0 without metadata, so passing this test also means metaData_ can be
    // dereferenced below.
    if (column < 0 || column >= ColumnCount()) {
        return;
    }
    ComPtr<sa::IPQXFields> fields;
    check([&] { return metaData_->get_Fields(fields.put()); });
    ComPtr<sa::IPQXField> field;
    check([&] { return fields->get_Item(column, field.put()); });
    platform::com::ComBstr text;
    if (const auto named = field.as<sa::IPQXDatabaseField>(sa::IPQXDatabaseField::iid)) {
        check([&] { return named->get_HeadingText(text.receive()); });
    }
    if (text.view().empty()) {
        text = fieldutil::NameText(field.get(), static_cast<LCID>(localeId_), displayFlag_ ? 1 : 0).toComBstr();
    }
    heading->vt = VT_BSTR;
    // Ownership of the string moves to the caller's VARIANT.
    heading->bstrVal = text.detach();
}

const SARowset_ValueGrid::OpenPage* SARowset_ValueGrid::openPage(LONG page)
{
    if (page == open_.page && open_.batch) {
        return &open_;
    }
    const CProcessingCursor busy;
    if (page < 0 || page >= countOf(batches_.get())) {
        return nullptr;
    }
    // Filled aside, so a call that raises part way leaves the previously open page intact.
    OpenPage opened;
    opened.page = page;
    check([&] { return batches_->get_Item(page, opened.batch.put()); });
    check([&] { return opened.batch->CreateReader(opened.reader.put()); });
    check([&] { return opened.reader->get_CurrentRecord(opened.record.put()); });
    check([&] { return opened.batch->get_RecordCount(&opened.records); });
    open_ = std::move(opened);
    return &open_;
}

HRESULT SARowset_ValueGrid::GetValue(LONG row, LONG column, VARIANT* value)
{
    VariantInit(value);
    // Without a batch size no page can be computed: the grid holds no cell yet.
    if (row < 0 || batchSize_ < 1) {
        return S_FALSE;
    }
    // A failed fetch leaves this loop by its exception, so a fetch that keeps failing cannot keep
    // the reader here.
    while (morePossible_ && static_cast<long long>(countOf(batches_.get())) * batchSize_ <= row) {
        morePossible_ = fetchMore();
    }
    // fetchMore is virtual and may have reset or attached the grid, so the size is tested again
    // before dividing by it.
    if (batchSize_ < 1) {
        return S_FALSE;
    }
    // Row 120 with batch size 50 is record 20 of page 2; if that batch holds only 15 records, the
    // answer is S_FALSE.
    const LONG index = row % batchSize_;
    const OpenPage* open = openPage(row / batchSize_);
    if (open == nullptr || open->records < 1 || index >= open->records || !open->record) {
        return S_FALSE;
    }
    check([&] { return open->reader->MoveTo(index); });
    check([&] { return open->record->get_Value(column, value); });
    return S_OK;
}
