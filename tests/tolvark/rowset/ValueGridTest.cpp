// The search result value grid over a small rowset controller whose searches hand out a scripted
// search handle: row r of a search holds r * 10 + c in column c, cut into batches of the handle's
// batch size. A recording listener and a counting busy-pointer hook show what the grid tells and
// shows while it fetches.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/ValueGridInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "shared/lib/processingcursor.h"
#include "tests/tolvark/rowset/RowsetCursorSupport.h"
#include "tests/tolvark/support/FakeControllers.h"
#include "tolvark/TolvarkClasses.h"
#include "tolvark/interfaces/SearchResultValueGrid.h"
#include "tolvark/sasearchresultvaluegrid.h"

namespace valuegridtest {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using rowsetcursortest::makeModel;
using Log = std::vector<std::string>;

// The fixture joins a grid, a controller and a listener to one log, so searches, fetches and
// notifications can be compared as a single sequence. Refresh leads the grid to the controller's
// GetSearchResult, which makes a new handle from a copy of the script; the grid fetches a first
// batch and then further ones as cells are read. The script must therefore be set before Refresh
// to have an effect. The busy-pointer hook is global, so the fixture installs its own for each
// test and puts the earlier one back.
constexpr HRESULT fetchFailure = static_cast<HRESULT>(0x80045001);
// Differs from fetchFailure so that a test can tell which step's failure came through.
constexpr HRESULT searchFailure = static_cast<HRESULT>(0x80045002);

// A search's handle: rows records in batches of batchSize, the rowset reporting reportedBatchSize.
// Fetches from number failFrom on (1 is the first) fail with fetchFailure.
class GridSearchHandle final : public platform::com::ComClass<GridSearchHandle, IPQXRowsetSearchResult> {
public:
    // The table is empty, so the handle is reached through its interface and not by name.
    static const platform::com::DispatchTable<GridSearchHandle>& dispatchTable()
    {
        static const platform::com::DispatchTable<GridSearchHandle> table{};
        return table;
    }

    // Copied into each handle, so a change applies to the next search and not to one already open.
    struct Script {
        LONG rows = 0;
        LONG batchSize = 100;
        // Kept apart from batchSize so that the rowset can report a size that disagrees with its
        // real batches.
        LONG reportedBatchSize = -1;  // -1: batchSize
        // With 2 the first batch still arrives, so Refresh succeeds and a later read fails.
        int failFrom = 0;             // 0: never
    };

    static ComPtr<GridSearchHandle> create(const Script& script, Log& log)
    {
        ComPtr<IPQXRowsetSearchResult> made;
        EXPECT_EQ(Create(nullptr, IPQXRowsetSearchResult::iid, made.putVoid()), S_OK);
        ComPtr<GridSearchHandle> handle(static_cast<GridSearchHandle*>(made.get()));
        handle->script_ = script;
        // Only the address is kept, so the log must outlive the handle.
        handle->log_ = &log;
        return handle;
    }

    HRESULT get_Rowset(sa::IPQXRowset** rowset) override { return rowset_.copyTo(rowset); }
    // The place to go on from is worked out from the batches already in the rowset. For 237 rows
    // in hundreds, the third call finds two batches, adds rows 200 to 236 and reports no more.
    HRESULT FetchNextBatch(VARIANT_BOOL* more) override
    {
        // Counted before the failure check, so failed attempts are included.
        ++fetches;
        log_->push_back("fetch");
        *more = VARIANT_FALSE;
        // Every fetch from that number on fails, so trying again does not help.
        if (script_.failFrom > 0 && fetches >= script_.failFrom) {
            return fetchFailure;
        }
        if (!rowset_) {
            rowset_ = makeRowset();
        }
        ComPtr<sa::IPQXRecordBatches> batches;
        EXPECT_EQ(rowset_->get_Batches(batches.put()), S_OK);
        LONG count = 0;
        EXPECT_EQ(batches->get_Count(&count), S_OK);
        const LONG first = count * script_.batchSize;
        // Cuts the last batch short. When the rows end exactly on a batch, the last full batch
        // already reports no more, and no empty one follows.
        const LONG last = std::min(first + script_.batchSize, script_.rows);
        const auto batch = makeModel<sa::IPQXRecordBatch>(CLSID_RecordBatch);
        for (LONG r = first; r < last; ++r) {
            // Row 236 holds 2360, 2361 and 2362, so a value names both its row and its column.
            EXPECT_EQ(batch->AddRecord(rowsetcursortest::recordOf(
                                           {ComVariant(r * 10), ComVariant(r * 10 + 1), ComVariant(r * 10 + 2)})
                                           .get()),
                      S_OK);
        }
        // Added even when it holds no records, so a search without rows still has one batch.
        EXPECT_EQ(batches->Add(batch.get()), S_OK);
        *more = last < script_.rows ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    // Belongs to one handle, so each new search counts from zero.
    int fetches = 0;

private:
    friend platform::com::ClassAccess;
    GridSearchHandle() = default;
    ~GridSearchHandle() override = default;

    // Columns "Name" (heading "Nama"), "Amount" and "Key".
    ComPtr<sa::IPQXRowset> makeRowset() const
    {
        const auto rowset = makeModel<sa::IPQXRowset>(CLSID_Rowset);
        // Only a negative value falls back to batchSize; a reported size of 0 is passed on as it
        // is.
        EXPECT_EQ(rowset->put_BatchSize(script_.reportedBatchSize < 0 ? script_.batchSize : script_.reportedBatchSize),
                  S_OK);
        const auto metaData = makeModel<sa::IPQXRowsetMetaData>(CLSID_RowsetMetaData);
        const auto fields = makeModel<sa::IPQXFields>(CLSID_Fields);
        // The third column is more than the fixture asks for, so a column count of 3 can only come
        // from the rowset.
        for (const char16_t* name : {u"Name", u"Amount", u"Key"}) {
            const auto field = makeModel<sa::IPQXDatabaseField>(CLSID_DatabaseField);
            EXPECT_EQ(field->put_Name(ComBstr(name).get()), S_OK);
            // Only this field gets a heading; the others have just their names to show.
            if (std::u16string_view(name) == u"Name") {
                EXPECT_EQ(field->put_HeadingText(ComBstr(u"Nama").get()), S_OK);
            }
            LONG at = 0;
            // Position -1 puts each field at the end, which keeps the columns in the order of the
            // names.
            EXPECT_EQ(fields->Insert(field.as<sa::IPQXField>(sa::IPQXField::iid).get(), -1, &at), S_OK);
        }
        EXPECT_EQ(metaData->put_Fields(fields.get()), S_OK);
        EXPECT_EQ(rowset->put_MetaData(metaData.get()), S_OK);
        return rowset;
    }

    Script script_;
    Log* log_ = nullptr;
    // Made by the first successful fetch and then extended by each later one.
    ComPtr<sa::IPQXRowset> rowset_;
};

// A rowset controller whose searches answer a new GridSearchHandle of the script (or searchHr).
class GridRowsetController final : public tolvark::test::RowsetControllerBase<GridRowsetController> {
public:
    // Returns the class itself, since the tests set the script and read the asked fields directly.
    static ComPtr<GridRowsetController> create(Log& log)
    {
        ComPtr<IPQXRowsetController> made;
        EXPECT_EQ(Create(nullptr, IPQXRowsetController::iid, made.putVoid()), S_OK);
        ComPtr<GridRowsetController> controller(static_cast<GridRowsetController*>(made.get()));
        controller->log_ = &log;
        return controller;
    }

    HRESULT GetSearchResult(sa::IPQXGroupPath* GroupPath, sa::IPQXFilter* Filter, sa::IPQXFields* SelectedFields,
                            VARIANT_BOOL RecursiveGroupSearch, IPQXRowsetSearchResult** SearchHandle) override
    {
        // Logged, and the arguments kept, before the failure check, so a failing search can be
        // examined too.
        log_->push_back("search");
        askedPath = ComPtr<sa::IPQXGroupPath>(GroupPath);
        askedFilter = ComPtr<sa::IPQXFilter>(Filter);
        askedFields = ComPtr<sa::IPQXFields>(SelectedFields);
        askedRecursive = RecursiveGroupSearch;
        *SearchHandle = nullptr;
        if (FAILED(searchHr)) {
            return searchHr;
        }
        handle = GridSearchHandle::create(script, *log_);
        IPQXRowsetSearchResult* const out = handle.get();
        // The handle member holds one reference for the tests; this one is for the caller.
        out->AddRef();
        *SearchHandle = out;
        return S_OK;
    }

    GridSearchHandle::Script script;
    // Stays in force for every search until a test changes it.
    HRESULT searchHr = S_OK;
    ComPtr<GridSearchHandle> handle;  // the last search's
    ComPtr<sa::IPQXGroupPath> askedPath;
    ComPtr<sa::IPQXFilter> askedFilter;
    ComPtr<sa::IPQXFields> askedFields;
    VARIANT_BOOL askedRecursive = VARIANT_FALSE;

private:
    friend platform::com::ClassAccess;
    GridRowsetController() = default;
    ~GridRowsetController() override = default;

    Log* log_ = nullptr;
};

// Logs each notification by name and runs the test's hook, if any, inside it.
class RecordingListener final : public platform::com::ComClass<RecordingListener, ISAValueGridListener> {
public:
    static ComPtr<RecordingListener> create(Log& log)
    {
        ComPtr<ISAValueGridListener> made;
        EXPECT_EQ(Create(nullptr, ISAValueGridListener::iid, made.putVoid()), S_OK);
        ComPtr<RecordingListener> listener(static_cast<RecordingListener*>(made.get()));
        listener->log_ = &log;
        return listener;
    }

    HRESULT FetchStarting() override { return heard("FetchStarting"); }
    HRESULT FetchDone() override { return heard("FetchDone"); }
    HRESULT SearchStarting() override { return heard("SearchStarting"); }
    HRESULT SearchDone() override { return heard("SearchDone"); }

    // Runs while the grid is in the middle of its work, so a test can call the grid from within a
    // notification. It is given the notification's name.
    std::function<void(const std::string&)> inside;

private:
    friend platform::com::ClassAccess;
    RecordingListener() = default;
    ~RecordingListener() override = default;

    HRESULT heard(const std::string& what)
    {
        // Logged before the hook runs, so anything the hook causes comes later in the log.
        log_->push_back(what);
        if (inside) {
            inside(what);
        }
        return S_OK;
    }

    Log* log_ = nullptr;
};

// Counts what the busy-pointer scopes show and restore; pointer 1 is the normal one, 2 the busy.
class CountingHook final : public sa_processing::BusyPointerHook {
public:
    // Returns the pointer it replaced, which the scope must hand back to restore. Nested scopes
    // therefore get 1 and then 2, and put back 2 and then 1.
    long showBusy() noexcept override
    {
        ++shown;
        return std::exchange(current, 2);
    }
    void restore(long previous) noexcept override
    {
        ++restored;
        current = previous;
    }

    long current = 1;
    // Equal numbers of shown and restored mean that no scope was left open.
    int shown = 0;
    int restored = 0;
};

class ValueGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the assertions, so previousHook_ is already right when one of them fails
        // and TearDown still runs.
        previousHook_ = sa_processing::installBusyPointerHook(&hook_);
        ASSERT_EQ(tolvark::CSASearchResultValueGrid::Create(nullptr, ISAValueGrid::iid, grid_.putVoid()), S_OK);
        search_ = grid_.as<IPQXSearchResultValueGrid>(IPQXSearchResultValueGrid::iid);
        ASSERT_TRUE(search_);
        controller_ = GridRowsetController::create(log_);
        ASSERT_EQ(search_->put_RowsetController(controller_.get()), S_OK);
        // Without fields a Refresh would do nothing at all.
        ASSERT_EQ(search_->put_SearchFields(fieldsNamed({u"Name", u"Amount"}).get()), S_OK);
        listener_ = RecordingListener::create(log_);
        ASSERT_EQ(grid_->AddListener(listener_.get()), S_OK);
    }
    // The global must stop pointing to hook_ before the fixture destroys it.
    void TearDown() override { sa_processing::installBusyPointerHook(previousHook_); }

    // No names give a list without fields, which is a different input from a null list.
    static ComPtr<sa::IPQXFields> fieldsNamed(std::initializer_list<const char16_t*> names)
    {
        const auto fields = makeModel<sa::IPQXFields>(CLSID_Fields);
        for (const char16_t* name : names) {
            const auto field = makeModel<sa::IPQXDatabaseField>(CLSID_DatabaseField);
            EXPECT_EQ(field->put_Name(ComBstr(name).get()), S_OK);
            LONG at = 0;
            EXPECT_EQ(fields->Insert(field.as<sa::IPQXField>(sa::IPQXField::iid).get(), -1, &at), S_OK);
        }
        return fields;
    }

    // Refreshes a search of rows records in batches of batchSize.
    void refresh(LONG rows, LONG batchSize = 100)
    {
        // Only rows and batchSize are set here; failFrom and reportedBatchSize keep what the test
        // gave them.
        controller_->script.rows = rows;
        controller_->script.batchSize = batchSize;
        // A failure here leaves only this helper; the test itself goes on.
        ASSERT_EQ(grid_->Refresh(), S_OK);
        // Drops what Refresh logged, so a test sees only what its later reads cause.
        log_.clear();
    }

    LONG rowCount()
    {
        LONG count = -1;
        EXPECT_EQ(grid_->get_RowCount(&count), S_OK);
        return count;
    }
    bool rowCountKnown()
    {
        // Starts true, so a false answer must have been written by the grid.
        VARIANT_BOOL known = VARIANT_TRUE;
        EXPECT_EQ(grid_->get_IsRowCountKnown(&known), S_OK);
        return known != VARIANT_FALSE;
    }
    // The cell's HRESULT and value as text ("(empty)" for none).
    std::string cell(LONG row, LONG column, HRESULT* hr = nullptr)
    {
        ComVariant value;
        const HRESULT read = grid_->get_Value(row, column, value.receive());
        if (hr != nullptr) {
            *hr = read;
        }
        return rowsetcursortest::textOf(value.get());
    }
    // Counts the last search only, its first batch included, and is 0 before any search.
    int fetches() const { return controller_->handle ? controller_->handle->fetches : 0; }

    // Declared first and so destroyed last, after the objects made from these classes are
    // released.
    rowsetcursortest::RowsetClasses classes_;
    testsupport::ServedClasses pathClass_{REPORTSERVER_LIBRARY, {CLSID_GroupPath}};
    CountingHook hook_;
    sa_processing::BusyPointerHook* previousHook_ = nullptr;
    // Declared before the grid, controller and listener, so it is still there when they are
    // released.
    Log log_;
    ComPtr<ISAValueGrid> grid_;
    ComPtr<IPQXSearchResultValueGrid> search_;
    ComPtr<GridRowsetController> controller_;
    ComPtr<RecordingListener> listener_;
};

TEST_F(ValueGridTest, AGridWithoutBatchesHasNoRowsAndNoCells)
{
    EXPECT_EQ(rowCount(), 0);
    // Without a search, 0 rows is not a known count, unlike a search that found nothing.
    EXPECT_FALSE(rowCountKnown());
    LONG columns = -1;
    EXPECT_EQ(grid_->get_ColumnCount(&columns), S_OK);
    EXPECT_EQ(columns, 0);
    for (const auto& [row, column] : {std::pair{0, 0}, {5, 2}, {-1, 0}, {1000, 1}}) {
        HRESULT hr = E_FAIL;
        EXPECT_EQ(cell(row, column, &hr), "(empty)");
        EXPECT_EQ(hr, S_FALSE) << row;
    }
    EXPECT_TRUE(log_.empty());  // nothing was searched or fetched
}

TEST_F(ValueGridTest, ThreeBatchesTheLastPartialCount237Rows)
{
    refresh(237);
    // Refresh loads just the first batch, and more are reported, so 100 is not final.
    EXPECT_EQ(rowCount(), 100);
    EXPECT_FALSE(rowCountKnown());
    // Row 236 lies in the third batch, so this one read makes two more fetches.
    EXPECT_EQ(cell(236, 2), "2362");
    EXPECT_EQ(fetches(), 3);
    EXPECT_EQ(rowCount(), 237);
    EXPECT_TRUE(rowCountKnown());
}

TEST_F(ValueGridTest, ReadingAFarRowFetchesUntilItIsLoadedOrNoMoreCome)
{
    refresh(1000);
    // Row 250 is in the third batch, so the grid stops at 300 rows and the end stays unknown.
    EXPECT_EQ(cell(250, 1), "2501");
    EXPECT_EQ(fetches(), 3);
    EXPECT_EQ(rowCount(), 300);
    EXPECT_FALSE(rowCountKnown());

    refresh(120);
    HRESULT hr = E_FAIL;
    // The batches of 100 and 20 end the search before row 250, so the read gives no cell instead
    // of an error.
    EXPECT_EQ(cell(250, 1, &hr), "(empty)");
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_EQ(fetches(), 2);
    EXPECT_EQ(rowCount(), 120);
    EXPECT_TRUE(rowCountKnown());
}

TEST_F(ValueGridTest, ARefreshWithoutFieldsResetsTheGridAndFetchesNothing)
{
    refresh(237);
    ASSERT_EQ(cell(5, 0), "50");
    // A list without fields is tried first, a null list further down; both must behave alike.
    ASSERT_EQ(search_->put_SearchFields(fieldsNamed({}).get()), S_OK);
    EXPECT_EQ(grid_->Refresh(), S_OK);
    EXPECT_TRUE(log_.empty());  // no search, no fetch, no notification
    EXPECT_EQ(rowCount(), 0);
    // The grid is back to its state before any search, where no count is known.
    EXPECT_FALSE(rowCountKnown());
    HRESULT hr = E_FAIL;
    EXPECT_EQ(cell(5, 0, &hr), "(empty)");
    EXPECT_EQ(hr, S_FALSE);

    ASSERT_EQ(search_->put_SearchFields(nullptr), S_OK);
    EXPECT_EQ(grid_->Refresh(), S_OK);
    EXPECT_TRUE(log_.empty());
}

TEST_F(ValueGridTest, AListenerIsHeldOnceAndRemovedOnce)
{
    // SetUp has already added this listener.
    EXPECT_EQ(grid_->AddListener(listener_.get()), S_FALSE);
    EXPECT_EQ(grid_->AddListener(nullptr), S_FALSE);
    refresh(10);
    controller_->script.rows = 10;
    ASSERT_EQ(grid_->Refresh(), S_OK);
    // Each notification appears once, so the second AddListener did not register it again.
    EXPECT_EQ(log_, (Log{"SearchStarting", "search", "SearchDone", "FetchStarting", "fetch", "FetchDone"}));

    EXPECT_EQ(grid_->RemoveListener(listener_.get()), S_OK);
    EXPECT_EQ(grid_->RemoveListener(listener_.get()), S_FALSE);
    EXPECT_EQ(grid_->RemoveListener(nullptr), S_FALSE);
    log_.clear();
    ASSERT_EQ(grid_->Refresh(), S_OK);
    // The controller and the handle still log, but the removed listener is silent.
    EXPECT_EQ(log_, (Log{"search", "fetch"}));
}

TEST_F(ValueGridTest, ListenersHearRefreshAndAFetchInOrder)
{
    controller_->script.rows = 150;
    ASSERT_EQ(grid_->Refresh(), S_OK);
    EXPECT_EQ(log_, (Log{"SearchStarting", "search", "SearchDone", "FetchStarting", "fetch", "FetchDone"}));
    log_.clear();
    // Row 149 is in the second batch, which Refresh did not load.
    EXPECT_EQ(cell(149, 0), "1490");
    EXPECT_EQ(log_, (Log{"FetchStarting", "fetch", "FetchDone"}));
    log_.clear();
    EXPECT_EQ(cell(120, 0), "1200");  // loaded: nothing fetched
    EXPECT_TRUE(log_.empty());
}

TEST_F(ValueGridTest, TheSearchIsAskedWithTheGridsPropertiesThroughTheGroupsBelow)
{
    const auto path = makeModel<sa::IPQXGroupPath>(CLSID_GroupPath);
    ASSERT_EQ(search_->put_SearchGroupPath(path.get()), S_OK);
    controller_->script.rows = 3;
    ASSERT_EQ(grid_->Refresh(), S_OK);
    EXPECT_EQ(controller_->askedPath.get(), path.get());
    // No filter was set, so the search is asked with none.
    EXPECT_EQ(controller_->askedFilter.get(), nullptr);
    ComPtr<sa::IPQXFields> fields;
    ASSERT_EQ(search_->get_SearchFields(fields.put()), S_OK);
    // The same list object is passed on, not a copy of it.
    EXPECT_EQ(controller_->askedFields.get(), fields.get());
    EXPECT_EQ(controller_->askedRecursive, VARIANT_TRUE);
}

TEST_F(ValueGridTest, ABatchSizeBelowOneGivesNoCell)
{
    controller_->script.rows = 250;
    controller_->script.reportedBatchSize = 0;
    ASSERT_EQ(grid_->Refresh(), S_OK);
    // With a size of 0 a row cannot be divided into a batch and a place in it. Even row 0 gives no
    // cell, although its record was loaded.
    for (LONG row : {0, 99, 100, 5000}) {
        HRESULT hr = E_FAIL;
        EXPECT_EQ(cell(row, 0, &hr), "(empty)");
        EXPECT_EQ(hr, S_FALSE) << row;
    }
    // Only Refresh fetched; the reads must not go on fetching for a row they cannot place.
    EXPECT_EQ(fetches(), 1);
}

TEST_F(ValueGridTest, ARowPastTheEndGivesNoCellOnceNoMoreRecordsCome)
{
    refresh(250);
    EXPECT_EQ(cell(210, 0), "2100");  // the last batch is open now
    EXPECT_TRUE(rowCountKnown());
    log_.clear();
    // Rows 250 and 299 fall in the last batch, behind its 50 records; 310 and 1000 fall in batches
    // that do not exist.
    for (LONG row : {250, 299, 310, 1000}) {
        HRESULT hr = E_FAIL;
        EXPECT_EQ(cell(row, 0, &hr), "(empty)") << row;
        EXPECT_EQ(hr, S_FALSE) << row;
    }
    EXPECT_TRUE(log_.empty());  // nothing fetched again
    EXPECT_EQ(cell(249, 2), "2492");
}

TEST_F(ValueGridTest, AFetchThatKeepsFailingEndsTheReadWithItsFailure)
{
    controller_->script.failFrom = 2;
    refresh(1000);
    HRESULT hr = S_OK;
    EXPECT_EQ(cell(500, 0, &hr), "(empty)");
    EXPECT_EQ(hr, fetchFailure);
    // One fetch by Refresh and one by the read: the first failure ends the read without another
    // try.
    EXPECT_EQ(fetches(), 2);
    // FetchDone is told after a failed fetch too, so listeners always get the pair here.
    EXPECT_EQ(log_, (Log{"FetchStarting", "fetch", "FetchDone"}));
    EXPECT_EQ(cell(50, 0), "500");  // what was fetched stays readable
    // A failure is not the end of the records, so the count stays open.
    EXPECT_FALSE(rowCountKnown());
}

TEST_F(ValueGridTest, TheBusyPointerIsRestoredAfterAFailure)
{
    controller_->script.failFrom = 2;
    refresh(1000);
    EXPECT_EQ(hook_.current, 1);
    const int shownAfterRefresh = hook_.shown;
    // Only a lower bound, so the test does not fix how many scopes a Refresh opens.
    EXPECT_GE(shownAfterRefresh, 1);
    HRESULT hr = S_OK;
    cell(500, 0, &hr);
    ASSERT_EQ(hr, fetchFailure);
    EXPECT_GT(hook_.shown, shownAfterRefresh);
    // Each pointer shown was put back, on the failing path as well.
    EXPECT_EQ(hook_.shown, hook_.restored);
    EXPECT_EQ(hook_.current, 1);

    controller_->script.failFrom = 1;  // the first batch of a search fails: Refresh's failure
    EXPECT_EQ(grid_->Refresh(), fetchFailure);
    EXPECT_EQ(hook_.shown, hook_.restored);
    EXPECT_EQ(hook_.current, 1);
    // The failed Refresh has already dropped the rows of the search before it.
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(ValueGridTest, CellsAndHeadingsReadDuringRefreshGiveFalse)
{
    controller_->script.rows = 5;
    std::vector<HRESULT> inside;
    // Each notification makes one read of a cell and one of a heading while the Refresh is still
    // running.
    listener_->inside = [&](const std::string&) {
        ComVariant value;
        inside.push_back(grid_->get_Value(0, 0, value.receive()));
        ComVariant heading;
        inside.push_back(grid_->get_ColumnHeading(0, heading.receive()));
    };
    ASSERT_EQ(grid_->Refresh(), S_OK);
    // Four notifications with two reads each give eight answers, every one S_FALSE.
    EXPECT_EQ(inside, std::vector<HRESULT>(8, S_FALSE));

    inside.clear();
    HRESULT hr = E_FAIL;
    EXPECT_EQ(cell(4, 0, &hr), "40");  // no fetch: the search had one batch
    EXPECT_EQ(hr, S_OK);
    // The hook is still set, so an empty list shows that this read sent no notification.
    EXPECT_TRUE(inside.empty());
}

TEST_F(ValueGridTest, AFailedSearchIsRefreshsFailureAndTheGridIsNotLeftBusy)
{
    controller_->searchHr = searchFailure;
    EXPECT_EQ(grid_->Refresh(), searchFailure);
    // SearchDone is told even though the search failed, and no fetch follows.
    EXPECT_EQ(log_, (Log{"SearchStarting", "search", "SearchDone"}));
    ComVariant heading;
    EXPECT_EQ(grid_->get_ColumnHeading(0, heading.receive()), S_OK);  // not busy; no columns
    EXPECT_EQ(heading.type(), VT_EMPTY);

    ASSERT_EQ(search_->put_RowsetController(nullptr), S_OK);
    EXPECT_EQ(grid_->Refresh(), E_POINTER);
}

TEST_F(ValueGridTest, ColumnsAndHeadingsComeFromTheRowsetsFields)
{
    refresh(5);
    LONG columns = 0;
    EXPECT_EQ(grid_->get_ColumnCount(&columns), S_OK);
    EXPECT_EQ(columns, 3);
    // Columns outside 0 to 2 give S_OK with an empty heading, where a cell outside the rows gives
    // S_FALSE. Fields without a heading text show their name.
    const std::vector<std::pair<LONG, std::string>> headings = {
        {0, "Nama"}, {1, "Amount"}, {2, "Key"}, {3, "(empty)"}, {-1, "(empty)"}};
    for (const auto& [column, text] : headings) {
        ComVariant heading;
        EXPECT_EQ(grid_->get_ColumnHeading(column, heading.receive()), S_OK);
        EXPECT_EQ(rowsetcursortest::textOf(heading.get()), text) << column;
    }
    ComPtr<sa::IPQXRowsetMetaData> metaData;
    EXPECT_EQ(grid_->get_MetaData(metaData.put()), S_OK);
    EXPECT_TRUE(metaData);
    EXPECT_EQ(grid_->get_MetaData(nullptr), E_POINTER);
    EXPECT_EQ(grid_->get_ColumnHeading(0, nullptr), E_POINTER);
    EXPECT_EQ(grid_->get_Value(0, 0, nullptr), E_POINTER);
}

TEST_F(ValueGridTest, PropertiesRoundTripAndClearDropsThem)
{
    LONG locale = 0;
    EXPECT_EQ(search_->get_LocaleID(&locale), S_OK);
    EXPECT_EQ(locale, 1024);
    EXPECT_EQ(search_->put_LocaleID(1057), S_OK);
    EXPECT_EQ(search_->get_LocaleID(&locale), S_OK);
    EXPECT_EQ(locale, 1057);
    EXPECT_EQ(search_->get_RowsetController(nullptr), E_POINTER);
    EXPECT_EQ(search_->get_SearchFilter(nullptr), E_POINTER);

    refresh(5);
    // Drops the rows as well as the controller and the fields.
    ASSERT_EQ(search_->Clear(), S_OK);
    EXPECT_EQ(rowCount(), 0);
    ComPtr<IPQXRowsetController> controller;
    EXPECT_EQ(search_->get_RowsetController(controller.put()), S_OK);
    EXPECT_FALSE(controller);
    ComPtr<sa::IPQXFields> fields;
    EXPECT_EQ(search_->get_SearchFields(fields.put()), S_OK);
    EXPECT_FALSE(fields);
    // The missing controller is what counts here: missing fields alone would give S_OK.
    EXPECT_EQ(grid_->Refresh(), E_POINTER);
}

// An outer object that aggregates nothing of its own: enough to hold an inner one.
class GridOuter final : public platform::com::ComObject<GridOuter, IUnknown> {};

// COM gives one IUnknown pointer per object, so equal results mean the same object. The reference
// ends on return, so the pointer serves for comparison only, while the caller holds the object.
IUnknown* identityOf(IUnknown* object)
{
    ComPtr<IUnknown> identity;
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, identity.putVoid()), S_OK);
    return identity.get();
}

// The class table's row 106 makes the grid; its errors are reported for the dual interface only,
// and it can be aggregated.
TEST_F(ValueGridTest, TheClassTableMakesTheGrid)
{
    const auto entries = tolvark::objectMapEntries();
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [](const auto& e) { return e.registration.clsid == CLSID_SearchResultValueGrid; });
    // Must stop the test, as the end iterator cannot be read below.
    ASSERT_NE(entry, entries.end());
    ASSERT_NE(entry->create, nullptr);
    EXPECT_EQ(std::string(entry->registration.progId), "OmbrelReports.SearchResultValueGrid.2");
    ComPtr<IUnknown> made;
    ASSERT_EQ(entry->create(nullptr, IID_IUnknown, made.putVoid()), S_OK);
    EXPECT_TRUE(made.as<ISAValueGrid>(ISAValueGrid::iid));
    const ComPtr<ISupportErrorInfo> errors = made.as<ISupportErrorInfo>(IID_ISupportErrorInfo);
    ASSERT_TRUE(errors);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IPQXSearchResultValueGrid::iid), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(ISAValueGrid::iid), S_FALSE);

    ComPtr<IUnknown> outer;
    ASSERT_EQ(GridOuter::Create(nullptr, IID_IUnknown, outer.putVoid()), S_OK);
    // Declared after outer, so it is released while the outer object still exists.
    ComPtr<IUnknown> inner;
    // COM allows an aggregated object to be created only with a request for IUnknown.
    ASSERT_EQ(entry->create(outer.get(), IID_IUnknown, inner.putVoid()), S_OK);
    ComPtr<ISAValueGrid> aggregated;
    ASSERT_EQ(inner->QueryInterface(ISAValueGrid::iid, aggregated.putVoid()), S_OK);
    // The inner object's interfaces pass QueryInterface on to the outer one, so both lead to the
    // same identity.
    EXPECT_EQ(identityOf(aggregated.get()), identityOf(outer.get()));
}

// Nested scopes put back what each found; a scope opened without a hook leaves alone one
// installed while it was open.
TEST(ValueGridBusyPointerTest, ScopesRestoreWhatTheyFound)
{
    CountingHook hook;
    sa_processing::BusyPointerHook* const before = sa_processing::installBusyPointerHook(nullptr);
    {
        const CProcessingCursor withoutHook;
        // Installed while the scope is open; the scope found no hook and so has nothing to put
        // back.
        sa_processing::installBusyPointerHook(&hook);
    }
    EXPECT_EQ(hook.shown, 0);
    EXPECT_EQ(hook.restored, 0);
    {
        const CProcessingCursor outer;
        EXPECT_EQ(hook.current, 2);
        {
            const CProcessingCursor inner;
            EXPECT_EQ(hook.current, 2);
        }
        // The inner scope found the busy pointer and put that back; only the outer one returns to
        // 1.
        EXPECT_EQ(hook.current, 2);
    }
    EXPECT_EQ(hook.current, 1);
    EXPECT_EQ(hook.shown, 2);
    EXPECT_EQ(hook.restored, 2);
    // Installing returns the hook it replaces, so this puts the earlier one back and shows that
    // the test's hook was still in place.
    EXPECT_EQ(sa_processing::installBusyPointerHook(before), &hook);
}

}  // namespace valuegridtest
