// The search result cursor over a test controller and search handle: the search growing batch by
// batch, the search's own batch size, the special fields it makes sure of and the moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/ComClass.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "tests/tolvark/rowset/RowsetCursorSupport.h"
#include "tolvark/searchresultcursor.h"

namespace searchcursortest {
namespace {

using platform::com::ComPtr;
using platform::com::ComVariant;
using rowsetcursortest::batchesOf;
using rowsetcursortest::batchOf;
using rowsetcursortest::makeModel;
using rowsetcursortest::textOf;
using Texts = std::vector<std::string>;

// Each test fills a SearchScript, and open() hands it to a SearchTestController and makes a cursor
// through its internal setters. The first read makes the cursor ask the controller for a search,
// which answers with a SearchTestHandle that cuts the script's keys into batches. Controller and
// handle write to the script's one log, so the tests can check what was asked, and in which order,
// beside the cursor's row, values and count. The script is shared by pointer, so it must outlive
// both objects, and its keys must be set before the search runs.
constexpr LONG keyType = 0;
constexpr LONG searchType = 1;
// The controller supplies this type's value itself, so the cursor keeps such a field out of the
// fields it asks the search for.
constexpr LONG cursorType = 20;

class SearchCursorClasses : public testsupport::ServedClasses {
public:
    SearchCursorClasses()
        : ServedClasses(REPORTSERVER_LIBRARY, {CLSID_Rowset, CLSID_RecordBatch, CLSID_Record, CLSID_RowsetMetaData,
                                               CLSID_SpecialField, CLSID_Fields, CLSID_Field, CLSID_RowsetRequest})
    {
    }
};

// What the test controller's searches share: the matching keys and the log.
struct SearchScript {
    std::vector<LONG> keys;  // the matching records' keys, in order
    // Controller and handle both append here, so entries show the order of calls across the two
    // objects.
    Texts log;
    // Read at each fetch, so a test can switch it on and off while a search is open.
    bool failFetch = false;
    // Leaves the rowset's total unset at the end of the search, so the count has to come from the
    // batches.
    bool withholdTotal = false;
};

// A search handle as the rowset controller makes it: the request holds the batch size the search
// was prepared with; each FetchNextBatch adds the next batch of matches to its rowset. Record j
// holds j * 10 + f for every field asked but the last, then its key. "More" is false once a
// batch comes short or none comes.
class SearchTestHandle final
    : public platform::com::ComClass<SearchTestHandle, IPQXRowsetSearchResult,
                                     platform::com::WithoutErrorInfo<IPQXRowsetSearchResultInternal>> {
public:
    static const platform::com::DispatchTable<SearchTestHandle>& dispatchTable()
    {
        static const platform::com::DispatchTable<SearchTestHandle> table{
            platform::com::property(u"Rowset", 1, &SearchTestHandle::get_Rowset),
            platform::com::method(u"FetchNextBatch", 2, &SearchTestHandle::FetchNextBatch, platform::com::boolValue),
        };
        return table;
    }

    static ComPtr<IPQXRowsetSearchResult> create(SearchScript& script, LONG batchSize, LONG fields)
    {
        ComPtr<IPQXRowsetSearchResult> handle;
        EXPECT_EQ(Create(nullptr, IPQXRowsetSearchResult::iid, handle.putVoid()), S_OK);
        // The cast holds because this class's own Create made the object. The pointer only borrows
        // it; handle keeps the reference.
        auto* made = static_cast<SearchTestHandle*>(handle.get());
        made->script_ = &script;
        made->fields_ = fields;
        made->request_ = makeModel<ISARowsetRequest>(CLSID_RowsetRequest);
        // The size is fixed in the request here, so a later change at the controller does not
        // reach a search already made.
        EXPECT_EQ(made->request_->put_BatchSize(batchSize), S_OK);
        return handle;
    }

    // The rowset is null until the first successful fetch has made it. The caller gets a reference
    // of its own.
    HRESULT get_Rowset(sa::IPQXRowset** rowset) override
    {
        *rowset = ComPtr<sa::IPQXRowset>(rowset_).detach();
        return S_OK;
    }
    // With 12 keys and a size of 5 the calls add 5, 5 and 2 records, and the third reports no
    // more. With 20 keys the fourth batch is still full, so a fifth call that adds nothing has to
    // end the search.
    HRESULT FetchNextBatch(VARIANT_BOOL* more) override
    {
        // Logged before the failure check, so failed attempts count as fetches too.
        script_->log.push_back("Fetch");
        // Failing before next_ moves lets a retry deliver the very batch that was missed.
        if (script_->failFetch) {
            return E_FAIL;
        }
        LONG size = 0;
        request_->get_BatchSize(&size);
        // One rowset serves the whole search: it is made on the first fetch and later batches are
        // added to it.
        if (!rowset_) {
            rowset_ = makeModel<sa::IPQXRowset>(CLSID_Rowset);
            rowset_->put_BatchSize(size);
        }
        std::vector<std::vector<ComVariant>> records;
        // next_ keeps its place between calls, while n counts only this batch.
        for (LONG n = 0; n < size && next_ < script_->keys.size(); ++n, ++next_) {
            std::vector<ComVariant>& values = records.emplace_back();
            // The last column is left for the key. With three fields, record 6 holds 60, 61 and
            // then its key 42.
            for (LONG f = 0; f + 1 < fields_; ++f) {
                values.emplace_back(static_cast<std::int32_t>(next_ * 10 + f));
            }
            values.emplace_back(static_cast<std::int32_t>(script_->keys[next_]));
        }
        // The test for emptiness matters at batch size 0, where zero records would otherwise equal
        // the size and count as a full batch.
        const bool full = !records.empty() && static_cast<LONG>(records.size()) == size;
        // The empty batch that ends a search is not added: 20 matches in fives leave four batches
        // after five fetches.
        if (!records.empty()) {
            EXPECT_EQ(batchesOf(rowset_.get())->Add(batchOf(records).get()), S_OK);
        }
        // The total becomes known only when the end is seen; next_ then equals the number of
        // records delivered.
        if (!full && !script_->withholdTotal) {
            rowset_->put_TotalRecordCount(static_cast<LONG>(next_));
        }
        *more = full ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_Request(ISARowsetRequest** request) override
    {
        *request = ComPtr<ISARowsetRequest>(request_).detach();
        return S_OK;
    }
    HRESULT get_SearchMode(LONG* mode) override
    {
        *mode = 1;
        return S_OK;
    }

private:
    friend platform::com::ClassAccess;
    SearchTestHandle() = default;
    ~SearchTestHandle() override = default;

    // Borrowed from the fixture, not owned.
    SearchScript* script_ = nullptr;
    ComPtr<ISARowsetRequest> request_;
    ComPtr<sa::IPQXRowset> rowset_;
    // Counts the fields asked for, the key included; create() sets it from the search's field
    // list.
    LONG fields_ = 1;
    // Index of the next key to deliver, which is also the number of records delivered so far.
    std::size_t next_ = 0;
};

// A rowset controller whose GetSearchResult makes a test handle with its RowsetBatchSize of the
// moment, logging the special-field types of the fields asked for.
class SearchTestController final : public tolvark::test::RowsetControllerBase<SearchTestController> {
public:
    static ComPtr<SearchTestController> create(SearchScript& script, LONG batchSize)
    {
        ComPtr<IPQXRowsetController> controller;
        EXPECT_EQ(Create(nullptr, IPQXRowsetController::iid, controller.putVoid()), S_OK);
        // The typed pointer lets the tests reach failSearch, which the interface does not offer.
        ComPtr<SearchTestController> made(static_cast<SearchTestController*>(controller.get()));
        made->script_ = &script;
        made->batchSize_ = batchSize;
        return made;
    }

    HRESULT GetSearchResult(sa::IPQXGroupPath*, sa::IPQXFilter*, sa::IPQXFields* SelectedFields,
                            VARIANT_BOOL RecursiveGroupSearch, IPQXRowsetSearchResult** SearchHandle) override
    {
        *SearchHandle = nullptr;
        LONG count = 0;
        // The number of fields asked for becomes the number of columns in each record of this
        // search.
        SelectedFields->get_Count(&count);
        // Logged before the failure check, so a refused search shows as well. A typical entry
        // reads "GetSearchResult(-,1,0, recursive)".
        script_->log.push_back("GetSearchResult(" + typesOf(SelectedFields) +
                               (RecursiveGroupSearch != VARIANT_FALSE ? ", recursive)" : ")"));
        // The flag works once: it is cleared here, so the next search succeeds without help from
        // the test.
        if (failSearch) {
            failSearch = false;
            return E_FAIL;
        }
        *SearchHandle = SearchTestHandle::create(*script_, batchSize_, count).detach();
        return S_OK;
    }
    HRESULT get_RowsetBatchSize(LONG* size) override
    {
        *size = batchSize_;
        return S_OK;
    }
    // Applies to later searches only, since GetSearchResult copies the size into each handle.
    HRESULT put_RowsetBatchSize(LONG size) override
    {
        batchSize_ = size;
        return S_OK;
    }
    // Logged so that a test can show the cursor does not ask for the language.
    HRESULT get_LocaleID(LONG* localeId) override
    {
        script_->log.push_back("LocaleID");
        *localeId = 0x409;
        return S_OK;
    }
    HRESULT GetSpecialFieldValue(LONG atype, VARIANT* val) override
    {
        // VariantCopy clears its destination first, so val must be a valid variant before the
        // copy. It also leaves an empty value on the refusal below.
        VariantInit(val);
        if (atype != cursorType) {
            return E_INVALIDARG;
        }
        const ComVariant special(u"special");
        return VariantCopy(val, &special.get());
    }

    // The special-field types of fields, "-" for a plain field: "-,-,1,0".
    static std::string typesOf(sa::IPQXFields* fields)
    {
        std::string text;
        LONG count = 0;
        fields->get_Count(&count);
        for (LONG i = 0; i < count; ++i) {
            ComPtr<sa::IPQXField> field;
            fields->get_Item(i, field.put());
            // A plain field has no special-field interface, so the pointer is null and the field
            // is written as "-".
            const auto special = field.as<sa::IPQXSpecialField>(sa::IPQXSpecialField::iid);
            LONG type = -1;
            text += (i > 0 ? "," : "");
            text += special && SUCCEEDED(special->get_SpecialFieldType(&type)) ? std::to_string(type) : "-";
        }
        return text;
    }

    bool failSearch = false;

private:
    friend platform::com::ClassAccess;
    SearchTestController() = default;
    ~SearchTestController() override = default;

    SearchScript* script_ = nullptr;
    LONG batchSize_ = 1;
};

// Members are destroyed in reverse order, so the controller is released before the script it
// points to, and the served classes go last.
class SearchResultCursorTest : public ::testing::Test {
protected:
    // matches records keyed 0, 7, 14 ... and a cursor set up as CreateCursor does it, its first
    // search run.
    ComPtr<IPQXSearchResultCursor> open(LONG matches, LONG batchSize, sa::IPQXRowsetMetaData* metaData = nullptr)
    {
        for (LONG j = 0; j < matches; ++j) {
            // Keys are appended, so a test that opens more than one cursor must reset script_
            // before each open().
            script_.keys.push_back(j * 7);
        }
        controller_ = SearchTestController::create(script_, batchSize);
        ComPtr<IPQXSearchResultCursor> cursor;
        EXPECT_EQ(tolvark::CreateSearchResultCursor(cursor.put()), S_OK);
        const auto internal = cursor.as<IPQXSearchResultCursorInternal>(IPQXSearchResultCursorInternal::iid);
        EXPECT_TRUE(internal);
        EXPECT_EQ(internal->SetRowsetController(controller_.get()), S_OK);
        EXPECT_EQ(internal->SetGroupPath(nullptr), S_OK);
        // The default metadata is a temporary that ends with this statement, so the cursor must
        // hold a reference of its own.
        EXPECT_EQ(internal->SetMetaData(metaData != nullptr ? metaData : fieldsOf({-1}).get()), S_OK);
        EXPECT_EQ(internal->SetFilter(nullptr), S_OK);
        EXPECT_EQ(internal->SetRecursiveGroupSearch(VARIANT_TRUE), S_OK);
        ComPtr<sa::IPQXRowset> rowset;
        // The setters only record what to search for. This read runs the search and fetches the
        // first batch.
        EXPECT_EQ(cursor->get_Rowset(rowset.put()), S_OK);
        return cursor;
    }
    // A metadata whose fields have these special-field types (-1: a plain field).
    static ComPtr<sa::IPQXRowsetMetaData> fieldsOf(const std::vector<LONG>& types)
    {
        const auto metaData = makeModel<sa::IPQXRowsetMetaData>(CLSID_RowsetMetaData);
        ComPtr<sa::IPQXFields> list;
        // The list belongs to the metadata, so adding to it changes the metadata without putting
        // it back.
        EXPECT_EQ(metaData->get_Fields(list.put()), S_OK);
        for (const LONG type : types) {
            if (type < 0) {
                EXPECT_EQ(list->Add(makeModel<sa::IPQXField>(CLSID_Field).get()), S_OK);
            } else {
                const auto special = makeModel<sa::IPQXSpecialField>(CLSID_SpecialField);
                EXPECT_EQ(special->put_SpecialFieldType(type), S_OK);
                EXPECT_EQ(list->Add(special.get()), S_OK);
            }
        }
        return metaData;
    }
    // Called after open(), it shows the caller's own list as the cursor has changed it.
    static std::string typesOf(sa::IPQXRowsetMetaData* metaData)
    {
        ComPtr<sa::IPQXFields> list;
        EXPECT_EQ(metaData->get_Fields(list.put()), S_OK);
        return SearchTestController::typesOf(list.get());
    }
    static LONG row(IPQXSearchResultCursor* cursor) { return rowsetcursortest::currentRowOf(cursor); }
    static bool eof(IPQXSearchResultCursor* cursor) { return rowsetcursortest::isEOF(cursor); }
    static Texts values(IPQXSearchResultCursor* cursor) { return rowsetcursortest::valuesOf(cursor); }
    // The last value of the current record: its key.
    static std::string key(IPQXSearchResultCursor* cursor)
    {
        const Texts shown = values(cursor);
        // The key is last only while no controller-supplied field follows it; with types -1, 0, 20
        // the last value would be "special".
        return shown.empty() ? "(none)" : shown.back();
    }
    static std::pair<HRESULT, LONG> rowCount(IPQXSearchResultCursor* cursor)
    {
        // Starts at a value no test expects, so a count left unwritten cannot pass.
        LONG count = -2;
        // The tests expect S_OK with a final count and S_FALSE with the count loaded so far.
        const HRESULT hr = cursor->get_RowCount(&count);
        return {hr, count};
    }
    long fetches() const { return std::count(script_.log.begin(), script_.log.end(), "Fetch"); }

    SearchCursorClasses classes_;
    SearchScript script_;
    ComPtr<SearchTestController> controller_;
};

TEST_F(SearchResultCursorTest, FirstSearchOpensItsFirstMatch)
{
    const auto cursor = open(12, 5);
    EXPECT_EQ(row(cursor.get()), 0);
    EXPECT_FALSE(eof(cursor.get()));
    // The caller's one field, the type-1 field and the key; the key of match 0 is 0.
    EXPECT_EQ(values(cursor.get()), (Texts{"0", "1", "0"}));
    EXPECT_EQ(script_.log, (Texts{"GetSearchResult(-,1,0, recursive)", "Fetch"}));
    // The first batch was full, so more may follow: 5 is the count so far, marked by S_FALSE.
    EXPECT_EQ(rowCount(cursor.get()), (std::pair<HRESULT, LONG>{S_FALSE, 5}));
}

TEST_F(SearchResultCursorTest, WalksEveryMatchToTheEnd)
{
    const auto cursor = open(12, 5);
    // The cursor already stands on match 0, so its key is taken before the first move.
    Texts keys{key(cursor.get())};
    VARIANT_BOOL moved = VARIANT_FALSE;
    while (cursor->MoveNext(&moved) == S_OK) {
        EXPECT_EQ(moved, VARIANT_TRUE);
        keys.push_back(key(cursor.get()));
    }
    EXPECT_EQ(moved, VARIANT_FALSE);
    EXPECT_EQ(keys, (Texts{"0", "7", "14", "21", "28", "35", "42", "49", "56", "63", "70", "77"}));
    // The batches are 5, 5 and 2 records; the short third one ends the search without another
    // fetch.
    EXPECT_EQ(fetches(), 3);
    EXPECT_TRUE(eof(cursor.get()));
    // Past the end the row is one beyond the last index, 11.
    EXPECT_EQ(row(cursor.get()), 12);
    EXPECT_EQ(rowCount(cursor.get()), (std::pair<HRESULT, LONG>{S_OK, 12}));

    // Back from past the end to the last match, then to the first.
    EXPECT_EQ(cursor->MovePrevious(&moved), S_OK);
    EXPECT_EQ(moved, VARIANT_TRUE);
    EXPECT_EQ(key(cursor.get()), "77");
    EXPECT_EQ(cursor->MoveFirst(), S_OK);
    EXPECT_EQ(key(cursor.get()), "0");
    // Rows count from zero, so row 6 holds key 6 * 7 = 42.
    EXPECT_EQ(cursor->MoveTo(6, 0), S_OK);
    EXPECT_EQ(key(cursor.get()), "42");
    EXPECT_EQ(fetches(), 3);  // every batch stays in the rowset
}

TEST_F(SearchResultCursorTest, MoveLastFetchesUntilNoMoreMatch)
{
    struct Case {
        LONG matches;
        LONG batchSize;
        long fetches;  // a search ending on a batch's end needs one empty batch to say so
        std::string lastKey;
    };
    // The last keys are 22 * 7 = 154, 19 * 7 = 133 and 2 * 7 = 14. The 23 matches need four full
    // batches and one of 3; the 3 matches end with their first batch.
    for (const Case& c : {Case{23, 5, 5, "154"}, Case{20, 5, 5, "133"}, Case{3, 5, 1, "14"}}) {
        SCOPED_TRACE(c.matches);
        // Clears the keys and the log of the case before, as open() appends and fetches() counts
        // the whole log.
        script_ = SearchScript{};
        const auto cursor = open(c.matches, c.batchSize);
        EXPECT_EQ(cursor->MoveLast(), S_OK);
        EXPECT_EQ(row(cursor.get()), c.matches - 1);
        EXPECT_EQ(key(cursor.get()), c.lastKey);
        EXPECT_EQ(fetches(), c.fetches);
        EXPECT_EQ(rowCount(cursor.get()), (std::pair<HRESULT, LONG>{S_OK, c.matches}));
        EXPECT_FALSE(eof(cursor.get()));
    }
}

TEST_F(SearchResultCursorTest, CountFromTheBatchesWhenTheRowsetGivesNone)
{
    script_.withholdTotal = true;
    const auto cursor = open(8, 5);
    EXPECT_EQ(cursor->MoveLast(), S_OK);
    EXPECT_EQ(row(cursor.get()), 7);
    EXPECT_EQ(key(cursor.get()), "49");
    // The two batches hold 5 and 3 records, and the short one shows that 8 is final.
    EXPECT_EQ(rowCount(cursor.get()), (std::pair<HRESULT, LONG>{S_OK, 8}));
}

TEST_F(SearchResultCursorTest, NoMatchIsAnEmptyKnownSearch)
{
    const auto cursor = open(0, 5);
    EXPECT_TRUE(eof(cursor.get()));
    EXPECT_EQ(row(cursor.get()), -1);
    // The first fetch brings nothing and sets the total to 0, so the count is known at once.
    EXPECT_EQ(rowCount(cursor.get()), (std::pair<HRESULT, LONG>{S_OK, 0}));
    // Starts true so that the false below must have been written by the move.
    VARIANT_BOOL moved = VARIANT_TRUE;
    EXPECT_EQ(cursor->MoveNext(&moved), S_FALSE);
    EXPECT_EQ(moved, VARIANT_FALSE);
    EXPECT_EQ(cursor->MoveTo(0, 0), S_FALSE);
    EXPECT_EQ(values(cursor.get()), Texts{});
}

TEST_F(SearchResultCursorTest, BatchSizeZeroMovesNowhere)
{
    const auto cursor = open(12, 0);
    EXPECT_EQ(row(cursor.get()), -1);
    EXPECT_TRUE(eof(cursor.get()));
    VARIANT_BOOL moved = VARIANT_TRUE;
    EXPECT_EQ(cursor->MoveNext(&moved), S_FALSE);
    EXPECT_EQ(moved, VARIANT_FALSE);
    // MoveLast and MoveFirst succeed with no row to go to, while MoveNext and MoveTo answer
    // S_FALSE.
    EXPECT_EQ(cursor->MoveLast(), S_OK);
    EXPECT_EQ(cursor->MoveTo(3, 0), S_FALSE);
    EXPECT_EQ(cursor->MoveFirst(), S_OK);
    EXPECT_EQ(row(cursor.get()), -1);
    EXPECT_EQ(values(cursor.get()), Texts{});
    EXPECT_EQ(fetches(), 0);  // nothing is asked of the server
}

TEST_F(SearchResultCursorTest, KeepsTheSearchsBatchSizeWhenTheControllersChanges)
{
    const auto cursor = open(12, 5);
    // The open search was made with 5 and must go on in fives.
    EXPECT_EQ(controller_->put_RowsetBatchSize(3), S_OK);
    Texts keys{key(cursor.get())};
    VARIANT_BOOL moved = VARIANT_FALSE;
    while (cursor->MoveNext(&moved) == S_OK && moved != VARIANT_FALSE) {
        keys.push_back(key(cursor.get()));
    }
    EXPECT_EQ(keys, (Texts{"0", "7", "14", "21", "28", "35", "42", "49", "56", "63", "70", "77"}));
    // In batches of 5, row 8 is place 3 of batch 1. Worked out with 3 it would be place 2 of batch
    // 2, which is record 12, past the end.
    EXPECT_EQ(cursor->MoveTo(8, 0), S_OK);
    EXPECT_EQ(key(cursor.get()), "56");
    EXPECT_EQ(rowCount(cursor.get()), (std::pair<HRESULT, LONG>{S_OK, 12}));
}

TEST_F(SearchResultCursorTest, AddsTheSpecialFieldsSoTheKeyStaysLast)
{
    struct Case {
        std::vector<LONG> given;
        std::string callers;  // the caller's fields afterwards
        std::string asked;    // the fields the search asks for
        Texts first;          // the first match as the record shows it
    };
    // A missing type-1 field goes in before the closing key, and a missing key goes to the end. A
    // type-0 field that stands earlier does not serve as the key, so the last case gets another
    // one. Type 20 stays in the caller's list but is not asked for, and its value is put in at the
    // caller's position: "0", "special", "1", "0".
    const std::vector<Case> cases{
        {{-1, -1}, "-,-,1,0", "-,-,1,0", {"0", "1", "2", "0"}},
        {{-1, 0}, "-,1,0", "-,1,0", {"0", "1", "0"}},
        {{-1, 0, 20}, "-,1,0,20", "-,1,0", {"0", "1", "0", "special"}},
        {{-1, 20, 0}, "-,20,1,0", "-,1,0", {"0", "special", "1", "0"}},
        {{20, -1}, "20,-,1,0", "-,1,0", {"special", "0", "1", "0"}},
        {{-1, 1, 0}, "-,1,0", "-,1,0", {"0", "1", "0"}},
        {{0, -1, 1}, "0,-,1,0", "0,-,1,0", {"0", "1", "2", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callers);
        script_ = SearchScript{};
        const auto metaData = fieldsOf(c.given);
        const auto cursor = open(3, 5, metaData.get());
        EXPECT_EQ(typesOf(metaData.get()), c.callers);
        // Stops the test here, as front() on an empty log is undefined.
        ASSERT_FALSE(script_.log.empty());
        EXPECT_EQ(script_.log.front(), "GetSearchResult(" + c.asked + ", recursive)");
        EXPECT_EQ(values(cursor.get()), c.first);
        ComPtr<sa::IPQXRowsetMetaData> held;
        EXPECT_EQ(cursor->get_MetaData(held.put()), S_OK);
        // The very object passed in comes back, so the added fields appear in the caller's
        // metadata and not in a copy.
        EXPECT_EQ(held.get(), metaData.get());
    }
}

TEST_F(SearchResultCursorTest, NullMetaDataIsRefused)
{
    // Made by hand, because open() would give it a controller and metadata.
    ComPtr<IPQXSearchResultCursor> cursor;
    ASSERT_EQ(tolvark::CreateSearchResultCursor(cursor.put()), S_OK);
    const auto internal = cursor.as<IPQXSearchResultCursorInternal>(IPQXSearchResultCursorInternal::iid);
    EXPECT_EQ(internal->SetMetaData(nullptr), E_INVALIDARG);
    // Without a controller the first read has nothing to search with.
    ComPtr<sa::IPQXRowset> rowset;
    EXPECT_EQ(cursor->get_Rowset(rowset.put()), E_POINTER);
}

TEST_F(SearchResultCursorTest, FailedMoveSaysNotMoved)
{
    const auto cursor = open(12, 5);
    // Row 4 is the last of the first batch, so the next move has to fetch.
    EXPECT_EQ(cursor->MoveTo(4, 0), S_OK);
    script_.failFetch = true;
    VARIANT_BOOL moved = VARIANT_TRUE;
    EXPECT_EQ(cursor->MoveNext(&moved), E_FAIL);
    EXPECT_EQ(moved, VARIANT_FALSE);
    EXPECT_EQ(row(cursor.get()), 4);  // the window stays where it was
    script_.failFetch = false;
    EXPECT_EQ(cursor->MoveNext(&moved), S_OK);
    EXPECT_EQ(moved, VARIANT_TRUE);
    // The failed fetch took no records, so the retry brings the batch that starts at match 5, key
    // 35.
    EXPECT_EQ(key(cursor.get()), "35");
}

TEST_F(SearchResultCursorTest, SettersStartTheSearchAnew)
{
    const auto cursor = open(12, 5);
    const auto internal = cursor.as<IPQXSearchResultCursorInternal>(IPQXSearchResultCursorInternal::iid);
    EXPECT_EQ(cursor->MoveTo(7, 0), S_OK);
    // The same recursion changes nothing; another one starts over from the first match.
    EXPECT_EQ(internal->SetRecursiveGroupSearch(VARIANT_TRUE), S_OK);
    EXPECT_EQ(row(cursor.get()), 7);
    EXPECT_EQ(internal->SetRecursiveGroupSearch(VARIANT_FALSE), S_OK);
    // This read runs the new search, which opens on its first match.
    EXPECT_EQ(row(cursor.get()), 0);
    EXPECT_EQ(script_.log.back(), "Fetch");
    EXPECT_EQ(script_.log[script_.log.size() - 2], "GetSearchResult(-,1,0)");
    // A failing search leaves the search pending: the next read asks again.
    controller_->failSearch = true;
    // Setting the filter starts over even when it is null as before, unlike setting the same
    // recursion.
    EXPECT_EQ(internal->SetFilter(nullptr), S_OK);
    LONG current = 0;
    EXPECT_EQ(cursor->get_CurrentRowNumber(&current), E_FAIL);
    // The controller's failure worked once, so this second read searches again and succeeds.
    EXPECT_EQ(row(cursor.get()), 0);
    // The controller's language is not the cursor's business.
    EXPECT_EQ(std::count(script_.log.begin(), script_.log.end(), "LocaleID"), 0);
}

TEST_F(SearchResultCursorTest, DispatchTableAndErrorInfo)
{
    testsupport::expectSoundTable(tolvark::CSearchResultCursor::dispatchTable());
    const auto cursor = open(12, 5);
    ComVariant result;
    // Called by name, MoveTo works with the row alone; its second argument may be left out.
    ASSERT_EQ(testsupport::callByName(cursor.get(), u"MoveTo", DISPATCH_METHOD, {ComVariant(std::int32_t{6})}), S_OK);
    ASSERT_EQ(testsupport::callByName(cursor.get(), u"CurrentRowNumber", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(textOf(result.get()), "6");
    // By name, the moved flag comes back as the call's result.
    ASSERT_EQ(testsupport::callByName(cursor.get(), u"MoveNext", DISPATCH_METHOD, {}, &result), S_OK);
    EXPECT_EQ(result.type(), VT_BOOL);
    const auto errors = cursor.as<ISupportErrorInfo>(IID_ISupportErrorInfo);
    ASSERT_TRUE(errors);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IPQXSearchResultCursor::iid), S_OK);
    // Error details are offered for the public interface only.
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IPQXSearchResultCursorInternal::iid), S_FALSE);
    EXPECT_TRUE(cursor.as<sa::IPQXCursor>(sa::IPQXCursor::iid));
}

}  // namespace
}  // namespace searchcursortest
