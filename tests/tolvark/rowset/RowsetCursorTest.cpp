// The rowset cursor over a test controller: the window's moves, the requery, the batch cache, the
// special field of type 20 and the record that shows the current row.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "tests/tolvark/rowset/RowsetCursorSupport.h"
#include "tolvark/rowsetcursor.h"

namespace rowsetcursortest {
namespace {

using Log = std::vector<std::string>;

// Returns the description of the calling thread's COM error object, or an empty string when there
// is none. GetErrorInfo hands the object over and clears it from the thread, so each message can
// be read once; a second call finds text only if another failure has published an error since.
std::u16string cursorErrorText()
{
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) != S_OK || !info) {
        return u"";
    }
    platform::com::ComBstr description;
    EXPECT_EQ(info->GetDescription(description.receive()), S_OK);
    return description.toU16String();
}

// Holds the controller next to the cursor under test, so a test can read the controller's log or
// switch on a failure after the cursor is open. Tests that must configure the controller before
// the first read create it themselves and call openOn; the others call open, which does both
// steps.
class RowsetCursorTest : public ::testing::Test {
protected:
    // A cursor set up as the rowset controller's CreateCursor does it, its first rowset read.
    ComPtr<IPQXRowsetCursor> open(LONG rows, LONG batchSize, sa::IPQXRowsetMetaData* metaData = nullptr,
                                  LONG cached = -1, HRESULT expected = S_OK)
    {
        controller_ = TestRowsetController::create(rows, batchSize);
        return openOn(metaData, cached, expected);
    }
    // Needs controller_ to be set already. The expected argument is the result of the first rowset
    // read only; the setup calls before it must succeed even when that read is meant to fail.
    ComPtr<IPQXRowsetCursor> openOn(sa::IPQXRowsetMetaData* metaData = nullptr, LONG cached = -1,
                                    HRESULT expected = S_OK)
    {
        ComPtr<IPQXRowsetCursor> cursor;
        EXPECT_EQ(tolvark::CreateRowsetCursor(cursor.put()), S_OK);
        const auto internal = cursor.as<IPQXRowsetCursorInternal>(IPQXRowsetCursorInternal::iid);
        EXPECT_TRUE(internal);
        EXPECT_EQ(internal->SetRowsetController(controller_.get()), S_OK);
        EXPECT_EQ(internal->SetGroupPath(nullptr), S_OK);
        EXPECT_EQ(internal->SetMetaData(metaData), S_OK);
        // The cache limit is set before the first read, so it already applies to the first batch.
        // The default -1 means no limit.
        EXPECT_EQ(cursor->put_NumOfCachedBatches(cached), S_OK);
        ComPtr<sa::IPQXRowset> rowset;
        // This read makes the cursor ask the controller for a rowset, so controller, group path
        // and metadata have to be in place by now. An injected GetRowset failure or a bad batch
        // size shows up here.
        EXPECT_EQ(cursor->get_Rowset(rowset.put()), expected);
        return cursor;
    }
    static LONG row(IPQXRowsetCursor* cursor) { return currentRowOf(cursor); }
    static bool eof(IPQXRowsetCursor* cursor) { return isEOF(cursor); }
    static std::vector<std::string> values(IPQXRowsetCursor* cursor) { return valuesOf(cursor); }
    // Keeps only the batch traffic of the log, in its original order, so a test can also check
    // that a release follows the fetch that caused it. The numbers differ in kind: Fetch(20) names
    // a row, Release(0) names a batch.
    Log fetches() const
    {
        Log picked;
        for (const std::string& line : controller_->log) {
            if (line.starts_with("Fetch") || line.starts_with("Release")) {
                picked.push_back(line);
            }
        }
        return picked;
    }
    // Builds metadata of the given number of fields, the special one included: position 3 of 6
    // gives five plain fields and the special one at index 3. A position outside the range, such
    // as -1, gives plain fields only.
    ComPtr<sa::IPQXRowsetMetaData> metaDataWithSpecialAt(LONG position, LONG fields)
    {
        const auto metaData = makeModel<sa::IPQXRowsetMetaData>(CLSID_RowsetMetaData);
        ComPtr<sa::IPQXFields> list;
        EXPECT_EQ(metaData->get_Fields(list.put()), S_OK);
        for (LONG i = 0; i < fields; ++i) {
            if (i == position) {
                const auto special = makeModel<sa::IPQXSpecialField>(CLSID_SpecialField);
                EXPECT_EQ(special->put_SpecialFieldType(20), S_OK);
                EXPECT_EQ(list->Add(special.get()), S_OK);
            } else {
                EXPECT_EQ(list->Add(makeModel<sa::IPQXField>(CLSID_Field).get()), S_OK);
            }
        }
        return metaData;
    }

    // Declared before the controller so that the model classes are served before a test creates
    // any object, and are withdrawn only after the controller has been released, since members are
    // destroyed in reverse order.
    RowsetClasses classes_;
    ComPtr<TestRowsetController> controller_;
};

// Row 0 is current without any move call. The cursor asks for the batch of row 0 even though the
// new rowset already comes with it, hence the Fetch(0) after GetRowset.
TEST_F(RowsetCursorTest, FirstReadOpensRowZero)
{
    const auto cursor = open(25, 10);
    EXPECT_EQ(row(cursor.get()), 0);
    EXPECT_FALSE(eof(cursor.get()));
    EXPECT_EQ(values(cursor.get()), (std::vector<std::string>{"0"}));
    EXPECT_EQ(controller_->log, (Log{"GetRowset", "Fetch(0)"}));
}

TEST_F(RowsetCursorTest, WalksEveryRowAskingForEachBatchOnce)
{
    const auto cursor = open(25, 10);
    std::vector<std::string> seen = values(cursor.get());
    VARIANT_BOOL moved = VARIANT_FALSE;
    // The loop takes 24 steps with S_OK, from row 0 to row 24; the 25th call returns S_FALSE and
    // ends it. A failure code would end it too, which the size check below would then reveal.
    while (cursor->MoveNext(&moved) == S_OK) {
        EXPECT_EQ(moved, VARIANT_TRUE);
        const auto shown = values(cursor.get());
        seen.insert(seen.end(), shown.begin(), shown.end());
    }
    EXPECT_EQ(moved, VARIANT_FALSE);
    ASSERT_EQ(seen.size(), 25u);
    // Row 24 holds 24 * 10 + 0 for its single field.
    EXPECT_EQ(seen[24], "240");
    // The last batch makes the count known: row 25 is never asked for.
    EXPECT_EQ(fetches(), (Log{"Fetch(0)", "Fetch(10)", "Fetch(20)"}));
    LONG count = 0;
    EXPECT_EQ(cursor->get_RowCount(&count), S_OK);
    EXPECT_EQ(count, 25);
}

// With no rows the cursor starts at -1 and already counts as past the end. MoveNext still advances
// the number, from -1 to 0, but 0 is not below the count of 0, so the end state stays and the flag
// is false.
TEST_F(RowsetCursorTest, EmptyCompleteRowset)
{
    const auto cursor = open(0, 10);
    EXPECT_EQ(row(cursor.get()), -1);
    EXPECT_TRUE(eof(cursor.get()));
    VARIANT_BOOL moved = VARIANT_TRUE;
    EXPECT_EQ(cursor->MoveNext(&moved), S_FALSE);
    EXPECT_EQ(moved, VARIANT_FALSE);
    EXPECT_EQ(row(cursor.get()), 0);
    EXPECT_TRUE(eof(cursor.get()));
}

TEST_F(RowsetCursorTest, MoveLastWithTheCountUnknownLandsOnTheLastRow)
{
    const auto cursor = open(25, 10);
    LONG count = 0;
    EXPECT_EQ(cursor->get_RowCount(&count), S_FALSE);
    EXPECT_EQ(cursor->MoveLast(), S_OK);
    // The largest LONG as row number asks for all remaining batches. Here that appends batches 1
    // and 2, the count becomes 25, and the last row is 24.
    EXPECT_EQ(fetches(), (Log{"Fetch(0)", "Fetch(2147483647)"}));
    EXPECT_EQ(row(cursor.get()), 24);
    EXPECT_EQ(values(cursor.get()), (std::vector<std::string>{"240"}));
    EXPECT_EQ(cursor->get_RowCount(&count), S_OK);
    EXPECT_EQ(count, 25);
}

// Batch size 100 for 10 rows makes the first batch also the last, so the count is known from the
// start. A target past the end gives S_FALSE and row -1, and a later valid move recovers from it;
// a negative row is refused as an invalid argument.
TEST_F(RowsetCursorTest, MoveToPastTheEndOfACompleteRowsetLeavesNoCurrentRow)
{
    const auto cursor = open(10, 100);
    EXPECT_EQ(cursor->MoveTo(12, 0), S_FALSE);
    EXPECT_EQ(row(cursor.get()), -1);
    EXPECT_TRUE(eof(cursor.get()));
    EXPECT_EQ(values(cursor.get()), (std::vector<std::string>{}));
    EXPECT_EQ(cursor->MoveTo(9, 0), S_OK);
    EXPECT_EQ(values(cursor.get()), (std::vector<std::string>{"90"}));
    EXPECT_EQ(cursor->MoveTo(-1, 0), E_INVALIDARG);
}

// Stepping off the end differs from jumping past it: MoveNext parks the cursor on row 10, one
// after the last, where MoveTo leaves -1. That is why MovePrevious can return to row 9.
TEST_F(RowsetCursorTest, MoveNextFromTheLastRowThenMovePreviousComesBack)
{
    const auto cursor = open(10, 100);
    ASSERT_EQ(cursor->MoveLast(), S_OK);
    EXPECT_EQ(row(cursor.get()), 9);
    VARIANT_BOOL moved = VARIANT_TRUE;
    EXPECT_EQ(cursor->MoveNext(&moved), S_FALSE);
    EXPECT_EQ(moved, VARIANT_FALSE);
    EXPECT_EQ(row(cursor.get()), 10);
    EXPECT_TRUE(eof(cursor.get()));
    EXPECT_EQ(cursor->MovePrevious(&moved), S_OK);
    EXPECT_EQ(moved, VARIANT_TRUE);
    EXPECT_EQ(row(cursor.get()), 9);
    EXPECT_EQ(values(cursor.get()), (std::vector<std::string>{"90"}));
    // Before the first row.
    ASSERT_EQ(cursor->MoveFirst(), S_OK);
    EXPECT_EQ(cursor->MovePrevious(&moved), S_FALSE);
    EXPECT_EQ(row(cursor.get()), -1);
    EXPECT_EQ(cursor->MovePrevious(nullptr), S_FALSE);  // a null flag is accepted
}

TEST_F(RowsetCursorTest, BatchSizeZeroFailsEveryMoveThatLeavesTheBatch)
{
    controller_ = TestRowsetController::create(25, 10);
    // Must come before openOn, because the cursor meets the bad size during its first read.
    controller_->reportBatchSize(0);
    const auto cursor = openOn(nullptr, -1, E_INVALIDARG);
    const std::u16string message = u"The batch size 0 is not valid.  Batch size should be a positive number.";
    EXPECT_NE(cursorErrorText().find(message), std::u16string::npos);
    EXPECT_EQ(cursor->MoveFirst(), E_INVALIDARG);
    // The earlier message was consumed when it was read, so finding the text again shows that
    // MoveFirst published its own error.
    EXPECT_NE(cursorErrorText().find(message), std::u16string::npos);
    // Row 5 would lie in the first batch of a normal rowset, but no batch could be opened here, so
    // this move has to work with the size of 0 as well and fails the same way.
    EXPECT_EQ(cursor->MoveTo(5, 0), E_INVALIDARG);
    EXPECT_EQ(cursor->MoveLast(), E_INVALIDARG);
}

TEST_F(RowsetCursorTest, AFailedMoveSaysFalse)
{
    const auto cursor = open(25, 10);
    // Row 9 is the last row of batch 0, so the next step needs batch 1 and runs into the fetch
    // failure.
    ASSERT_EQ(cursor->MoveTo(9, 0), S_OK);
    controller_->failFetch(true);
    // Starts as true so that the false seen afterwards must have been written by the failing call.
    VARIANT_BOOL moved = VARIANT_TRUE;
    EXPECT_EQ(cursor->MoveNext(&moved), E_FAIL);
    EXPECT_EQ(moved, VARIANT_FALSE);
    // The window stays where it was.
    EXPECT_EQ(row(cursor.get()), 9);
    EXPECT_EQ(values(cursor.get()), (std::vector<std::string>{"90"}));
    ASSERT_EQ(cursor->MoveTo(0, 0), S_OK);  // inside the open batch: nothing asked
    EXPECT_EQ(cursor->MoveTo(10, 0), E_FAIL);
    EXPECT_EQ(row(cursor.get()), 0);
}

// The limit of two is enforced after the new batch arrives: batch 2 is fetched first, then batch 0
// is released. Going back to row 0 has to fetch again and drops batch 1, the oldest of the two
// still held.
TEST_F(RowsetCursorTest, TwoCachedBatchesReleaseTheOldest)
{
    const auto cursor = open(50, 10, nullptr, 2);
    ASSERT_EQ(cursor->MoveTo(10, 0), S_OK);
    EXPECT_EQ(fetches(), (Log{"Fetch(0)", "Fetch(10)"}));
    ASSERT_EQ(cursor->MoveTo(20, 0), S_OK);
    EXPECT_EQ(fetches(), (Log{"Fetch(0)", "Fetch(10)", "Fetch(20)", "Release(0)"}));
    controller_->log.clear();
    ASSERT_EQ(cursor->MoveTo(0, 0), S_OK);
    EXPECT_EQ(fetches(), (Log{"Fetch(0)", "Release(1)"}));
    LONG cached = 0;
    EXPECT_EQ(cursor->get_NumOfCachedBatches(&cached), S_OK);
    EXPECT_EQ(cached, 2);
    // A limit of 0 is stored as -1, so it lifts the limit; it does not mean that nothing is
    // cached.
    EXPECT_EQ(cursor->put_NumOfCachedBatches(0), S_OK);
    EXPECT_EQ(cursor->get_NumOfCachedBatches(&cached), S_OK);
    EXPECT_EQ(cached, -1);
}

TEST_F(RowsetCursorTest, BoundingAnUnlimitedCacheReleasesAllButTheLastBatches)
{
    const auto cursor = open(50, 10);
    ASSERT_EQ(cursor->MoveTo(35, 0), S_OK);  // batches 0..3 held
    controller_->log.clear();
    // Lowering the limit releases at once, oldest first, without waiting for the next move. Batch
    // 3, which holds the current row 35, is the one that stays.
    ASSERT_EQ(cursor->put_NumOfCachedBatches(1), S_OK);
    EXPECT_EQ(fetches(), (Log{"Release(0)", "Release(1)", "Release(2)"}));
}

// The special field is removed from what the server is asked for and its value is put back when
// the record is read. With the special field at index 3, server values 0 to 2 keep their index,
// while server values 3 and 4 appear at 4 and 5. The caller's metadata must come through with all
// six fields.
TEST_F(RowsetCursorTest, TheSpecialFieldIsTakenOutAndShownAtItsPlace)
{
    controller_ = TestRowsetController::create(5, 10);
    controller_->setSpecialValue(ComVariant(u"special"));
    const auto cursor = openOn(metaDataWithSpecialAt(3, 6).get());
    EXPECT_EQ(controller_->fieldsAsked, 5) << "the server sees the fields without the special one";
    EXPECT_EQ(values(cursor.get()), (std::vector<std::string>{"0", "1", "2", "special", "3", "4"}));
    ComPtr<sa::IPQXRowsetMetaData> source;
    const auto internal = cursor.as<IPQXRowsetCursorInternal>(IPQXRowsetCursorInternal::iid);
    ASSERT_EQ(internal->GetMetaData(source.put()), S_OK);
    ComPtr<sa::IPQXFields> fields;
    ASSERT_EQ(source->get_Fields(fields.put()), S_OK);
    LONG count = 0;
    EXPECT_EQ(fields->get_Count(&count), S_OK);
    EXPECT_EQ(count, 6) << "the caller's metadata keeps its fields";
    VARIANT_BOOL moved = VARIANT_FALSE;
    ASSERT_EQ(cursor->MoveNext(&moved), S_OK);
    EXPECT_EQ(values(cursor.get()), (std::vector<std::string>{"10", "11", "12", "special", "13", "14"}));
}

// The server appends each record's key after the fields asked for; the record shows the caller's
// fields only, the special one at its place.
TEST_F(RowsetCursorTest, TheRecordShowsTheCallersFieldsWithoutTheRecordKey)
{
    // The server record of row 0 is 0, 1 and the key 1. The key has the same text as the second
    // field, so it is the number of shown values that proves it is hidden, both with a special
    // field at the end and without one.
    controller_ = TestRowsetController::create(5, 10);
    controller_->appendKeys();
    controller_->setSpecialValue(ComVariant(u"S"));
    auto cursor = openOn(metaDataWithSpecialAt(2, 3).get());
    EXPECT_EQ(values(cursor.get()), (std::vector<std::string>{"0", "1", "S"}));
    cursor = openOn(metaDataWithSpecialAt(-1, 2).get());
    EXPECT_EQ(values(cursor.get()), (std::vector<std::string>{"0", "1"}));
}

// The record's index mapping around a special value at 1 of a row whose server values are 0, 1, 2.
TEST_F(RowsetCursorTest, RecordMapsIndexesAroundTheSpecialValue)
{
    // One change to the record: the call, its expected result and the values shown afterwards. For
    // a call that fails, the shown values are the unchanged ones.
    struct Row {
        const char* what;
        std::function<HRESULT(sa::IPQXRecord&)> change;
        HRESULT expected;
        std::vector<std::string> shown;
    };
    // With the special value at index 1, a lower index passes through unchanged and a higher one
    // is reduced by one: setting index 3 writes server value 2, and removing index 2 removes
    // server value 1. Inserting at or below the special value pushes it up, removing below it
    // pulls it down. Index 4 is out of range because four values are shown.
    const Row rows[] = {
        {"as it is", [](sa::IPQXRecord&) { return S_OK; }, S_OK, {"0", "S", "1", "2"}},
        {"set at the special",
         [](sa::IPQXRecord& r) { return r.put_Value(1, ComVariant(u"T").get()); },
         S_OK,
         {"0", "T", "1", "2"}},
        {"set above it",
         [](sa::IPQXRecord& r) { return r.put_Value(3, ComVariant(u"x").get()); },
         S_OK,
         {"0", "S", "1", "x"}},
        {"insert below it moves it",
         [](sa::IPQXRecord& r) { return r.InsertValue(0, ComVariant(u"n").get()); },
         S_OK,
         {"n", "0", "S", "1", "2"}},
        {"insert at it moves it",
         [](sa::IPQXRecord& r) { return r.InsertValue(1, ComVariant(u"n").get()); },
         S_OK,
         {"0", "n", "S", "1", "2"}},
        {"insert above it",
         [](sa::IPQXRecord& r) { return r.InsertValue(3, ComVariant(u"n").get()); },
         S_OK,
         {"0", "S", "1", "n", "2"}},
        {"remove below it", [](sa::IPQXRecord& r) { return r.RemoveValue(0); }, S_OK, {"S", "1", "2"}},
        {"remove it", [](sa::IPQXRecord& r) { return r.RemoveValue(1); }, S_OK, {"0", "1", "2"}},
        {"remove above it", [](sa::IPQXRecord& r) { return r.RemoveValue(2); }, S_OK, {"0", "S", "2"}},
        {"past the end",
         [](sa::IPQXRecord& r) { return r.put_Value(4, ComVariant(u"x").get()); },
         DISP_E_BADINDEX,
         {"0", "S", "1", "2"}},
        {"clear", [](sa::IPQXRecord& r) { return r.Clear(); }, S_OK, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each case gets its own controller and cursor, because a change made through the record
        // stays visible and would otherwise carry over into the next case.
        controller_ = TestRowsetController::create(1, 10);
        controller_->setSpecialValue(ComVariant(u"S"));
        const auto cursor = openOn(metaDataWithSpecialAt(1, 4).get());
        ComPtr<sa::IPQXRecord> record;
        ASSERT_EQ(cursor->get_CurrentRecord(record.put()), S_OK);
        EXPECT_EQ(row.change(*record), row.expected);
        // Read through the cursor again, so this also shows that the change made through the
        // record reached what the cursor presents.
        std::vector<std::string> shown = values(cursor.get());
        // The server's values read as numbers; the test compares them as texts.
        EXPECT_EQ(shown, row.shown);
    }
}

// With no current row the calls fall into three groups: access by index reports a bad index, calls
// that would change the size or the order are refused as unexpected, and counting, clearing and
// cloning succeed because an empty record satisfies them.
TEST_F(RowsetCursorTest, RecordWithoutACurrentRowCallsNothing)
{
    const auto cursor = open(0, 10);
    ComPtr<sa::IPQXRecord> record;
    ASSERT_EQ(cursor->get_CurrentRecord(record.put()), S_OK);
    LONG count = -1;
    EXPECT_EQ(record->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    ComVariant value;
    EXPECT_EQ(record->get_Value(0, value.receive()), DISP_E_BADINDEX);
    EXPECT_EQ(record->put_Value(0, value.get()), DISP_E_BADINDEX);
    EXPECT_EQ(record->PeekValue(0, value.receive()), DISP_E_BADINDEX);
    EXPECT_EQ(record->Append(value.get()), E_UNEXPECTED);
    EXPECT_EQ(record->put_Count(3), E_UNEXPECTED);
    EXPECT_EQ(record->Reserve(3), E_UNEXPECTED);
    EXPECT_EQ(record->InsertValue(0, value.get()), E_UNEXPECTED);
    EXPECT_EQ(record->RemoveValue(0), E_UNEXPECTED);
    EXPECT_EQ(record->Clear(), S_OK);
    ComPtr<sa::IPQXRecord> clone;
    EXPECT_EQ(record->Clone(clone.put()), S_OK);
}

// The cursor's record is a live view that follows the moves, while its clone is a snapshot. The
// clone holds 42 and 0, with the special value stored like any other; after MoveNext the view
// reads 42 and 10, so the two are no longer equal.
TEST_F(RowsetCursorTest, RecordCloneIsAPlainRecordThatKeepsTheRow)
{
    controller_ = TestRowsetController::create(5, 10);
    controller_->setSpecialValue(ComVariant(std::int32_t{42}));
    const auto cursor = openOn(metaDataWithSpecialAt(0, 2).get());
    ComPtr<sa::IPQXRecord> record;
    ASSERT_EQ(cursor->get_CurrentRecord(record.put()), S_OK);
    ComPtr<sa::IPQXRecord> clone;
    ASSERT_EQ(record->Clone(clone.put()), S_OK);
    platform::com::ComBstr classText;
    ASSERT_EQ(record->get_ClassText(classText.receive()), S_OK);
    EXPECT_EQ(classText.toU16String(), u"OmbrelReports.Record");
    // A plain record of the model: not the cursor's class, and still the first row after a move.
    void* self = nullptr;
    ASSERT_EQ(clone->GetSelf(&self), S_OK);
    void* recordSelf = nullptr;
    ASSERT_EQ(record->GetSelf(&recordSelf), S_OK);
    EXPECT_NE(self, recordSelf);
    const auto viaObject = clone.as<IUnknown>(IID_IUnknown);
    ComPtr<sa::IPQXRecord> sameClass;
    EXPECT_EQ(viaObject->QueryInterface(sa::IPQXRecord::iid, sameClass.putVoid()), S_OK);
    VARIANT_BOOL moved = VARIANT_FALSE;
    ASSERT_EQ(cursor->MoveNext(&moved), S_OK);
    LONG count = 0;
    EXPECT_EQ(clone->get_Count(&count), S_OK);
    ASSERT_EQ(count, 2);
    ComVariant first;
    EXPECT_EQ(clone->get_Value(0, first.receive()), S_OK);
    EXPECT_EQ(textOf(first.get()), "42");
    ComVariant second;
    EXPECT_EQ(clone->get_Value(1, second.receive()), S_OK);
    EXPECT_EQ(textOf(second.get()), "0");
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(record->Equals(clone.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE) << "the cursor moved on";
    EXPECT_EQ(record->Equals(record.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
}

TEST_F(RowsetCursorTest, AFailedRequeryStaysPendingAndIsRetried)
{
    controller_ = TestRowsetController::create(25, 10);
    // Only the first GetRowset fails, so the retry can succeed without any further setup.
    controller_->failGetRowset(1);
    const auto cursor = openOn(nullptr, -1, E_FAIL);
    // No rowset is shown, least of all an empty complete one.
    VARIANT_BOOL known = VARIANT_TRUE;
    // Asking whether the count is known succeeds and says no while the requery is pending.
    EXPECT_EQ(cursor->get_IsRowCountKnown(&known), S_OK);
    EXPECT_EQ(known, VARIANT_FALSE);
    LONG count = 0;
    EXPECT_EQ(cursor->get_RowCount(&count), S_FALSE);  // the requery again, which now succeeds
    // One batch held times the batch size of 10 gives 10; S_FALSE marks the count as an estimate,
    // since the true count is 25.
    EXPECT_EQ(count, 10) << "the estimate of one batch";
    EXPECT_EQ(controller_->log, (Log{"GetRowset", "GetRowset", "Fetch(0)"}));
    EXPECT_EQ(row(cursor.get()), 0);
    EXPECT_EQ(values(cursor.get()), (std::vector<std::string>{"0"}));
    // Without a controller the requery is a plain E_POINTER.
    ComPtr<IPQXRowsetCursor> bare;
    ASSERT_EQ(tolvark::CreateRowsetCursor(bare.put()), S_OK);
    EXPECT_EQ(bare->MoveFirst(), E_POINTER);
}

TEST_F(RowsetCursorTest, ANewGroupPathStartsOverFromRowZero)
{
    const auto cursor = open(25, 10);
    ASSERT_EQ(cursor->MoveTo(15, 0), S_OK);
    const auto internal = cursor.as<IPQXRowsetCursorInternal>(IPQXRowsetCursorInternal::iid);
    // Setting the path again is enough to start over, even though it is null both times. The log
    // is not cleared in between, so it holds the GetRowset of both openings.
    ASSERT_EQ(internal->SetGroupPath(nullptr), S_OK);
    EXPECT_EQ(row(cursor.get()), 0);
    EXPECT_EQ(controller_->log.front(), "GetRowset");
    EXPECT_EQ(std::count(controller_->log.begin(), controller_->log.end(), "GetRowset"), 2);
}

// Rows near the largest long: batch 100,000, the row before the end sentinel. Row sums are made in
// 64 bits and stored saturated, so nothing overflows (the sanitizer build checks it).
TEST_F(RowsetCursorTest, RowNearTheLargestLongWithoutOverflow)
{
    // The last row, 2147483646, lies in batch 21474, which starts at row 2147400000. A full batch
    // from there would end beyond the largest LONG, which is where a 32-bit sum would overflow.
    constexpr LONG rows = std::numeric_limits<LONG>::max();  // rows 0 .. 2^31 - 2
    constexpr LONG target = rows - 1;
    controller_ = TestRowsetController::create(rows, 100000);
    // Keeps the test affordable: the 21474 batches before the target share one empty placeholder,
    // so their rows are never built.
    controller_->onlyBatchOfRow(target);
    const auto cursor = openOn();
    ASSERT_EQ(cursor->MoveTo(target, 0), S_OK);
    EXPECT_EQ(row(cursor.get()), target);
    // The value is ten times the row and no longer fits in 32 bits, so the expected text is worked
    // out in 64 bits.
    EXPECT_EQ(values(cursor.get()), (std::vector<std::string>{std::to_string(std::int64_t{target} * 10)}));
    LONG count = 0;
    EXPECT_EQ(cursor->get_RowCount(&count), S_OK);
    EXPECT_EQ(count, rows);
    VARIANT_BOOL moved = VARIANT_TRUE;
    EXPECT_EQ(cursor->MoveNext(&moved), S_FALSE);
    EXPECT_EQ(moved, VARIANT_FALSE);
    // The position after the last row is exactly the largest LONG, the highest one that can still
    // be stored, and MovePrevious must be able to step back from it.
    EXPECT_EQ(row(cursor.get()), rows);
    EXPECT_EQ(cursor->MovePrevious(&moved), S_OK);
    EXPECT_EQ(row(cursor.get()), target);
    EXPECT_EQ(cursor->MoveLast(), S_OK);
    EXPECT_EQ(row(cursor.get()), target);
}

// The same rows before the rowset knows its count: the estimate, batches held times the batch
// size, passes the largest long and is held there.
TEST_F(RowsetCursorTest, RowNearTheLargestLongWhileTheCountIsAnEstimate)
{
    constexpr LONG rows = std::numeric_limits<LONG>::max();
    constexpr LONG target = rows - 1;
    controller_ = TestRowsetController::create(rows, 100000);
    controller_->onlyBatchOfRow(target);
    controller_->withholdTotal();
    const auto cursor = openOn();
    ASSERT_EQ(cursor->MoveTo(target, 0), S_OK);
    EXPECT_EQ(row(cursor.get()), target);
    LONG count = 0;
    EXPECT_EQ(cursor->get_RowCount(&count), S_FALSE);
    // The 21475 batches held times 100000 make 2147500000, which is above the largest LONG, so the
    // estimate is capped at that limit.
    EXPECT_EQ(count, rows);
    VARIANT_BOOL moved = VARIANT_TRUE;
    // With the count only estimated, a step that finds no further row returns S_OK with a false
    // flag and stays on the current row. With a known count, the same step returns S_FALSE and
    // moves one past the end.
    EXPECT_EQ(cursor->MoveNext(&moved), S_OK);
    EXPECT_EQ(moved, VARIANT_FALSE) << "no row past it";
    EXPECT_EQ(row(cursor.get()), target);
    EXPECT_EQ(values(cursor.get()), (std::vector<std::string>{std::to_string(std::int64_t{target} * 10)}));
}

// Clients reach the cursor and its record through IDispatch as well; its error information is
// published for the public interfaces only.
TEST_F(RowsetCursorTest, DispatchTablesAndErrorInfo)
{
    testsupport::expectSoundTable(tolvark::CRowsetCursor::dispatchTable());
    testsupport::expectSoundTable(tolvark::CRowsetCursorRecord::dispatchTable());
    const auto cursor = open(25, 10);
    ComVariant result;
    // Only the row is passed: the second argument of MoveTo can be left out when calling by name.
    ASSERT_EQ(testsupport::callByName(cursor.get(), u"MoveTo", DISPATCH_METHOD, {ComVariant(std::int32_t{12})}), S_OK);
    ASSERT_EQ(testsupport::callByName(cursor.get(), u"CurrentRowNumber", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(textOf(result.get()), "12");
    ASSERT_EQ(testsupport::callByName(cursor.get(), u"MoveNext", DISPATCH_METHOD, {}, &result), S_OK);
    // By name, the moved flag comes back as the call's result, where a direct call writes it
    // through a pointer.
    EXPECT_EQ(result.type(), VT_BOOL);
    const auto errors = cursor.as<ISupportErrorInfo>(IID_ISupportErrorInfo);
    ASSERT_TRUE(errors);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IPQXRowsetCursor::iid), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IPQXRowsetCursorInternal::iid), S_FALSE);
    EXPECT_TRUE(cursor.as<sa::IPQXCursor>(sa::IPQXCursor::iid));
}

}  // namespace
}  // namespace rowsetcursortest
