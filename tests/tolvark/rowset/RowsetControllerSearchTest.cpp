// The rowset controller's searches on the fake server: what GetSearchResult refuses and prepares,
// the requests 138 that FetchNextBatch sends (start keys, flags, fields ending with the record
// key), when more records are said to follow, the event of each batch, and the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/ComObject.h"
#include "tests/shared/lib/modelTestSupport.h"
#include "tests/tolvark/rowset/RowsetTestSupport.h"
#include "tolvark/rowsetsearchhandle.h"

namespace rowsettest {
namespace {

// Expected at two moments: from GetSearchResult when the controller has no agent, and from a fetch
// on a handle that was prepared while it still had one.
constexpr HRESULT searchAgentNotSet = static_cast<HRESULT>(0x80041014);

// A search result that is not one the controller made: it lacks the internal interface.
class ForeignSearchResult final
    : public platform::com::ComObject<ForeignSearchResult, model::test::DispatchStub<IPQXRowsetSearchResult>> {
public:
    // Both methods fail with E_NOTIMPL, so a controller that called into the foreign handle
    // instead of refusing it would not end up with the E_INVALIDARG the test expects.
    HRESULT get_Rowset(sa::IPQXRowset**) override { return E_NOTIMPL; }
    HRESULT FetchNextBatch(VARIANT_BOOL*) override { return E_NOTIMPL; }

private:
    // The private destructor keeps a test from putting one on the stack or deleting it directly.
    ~ForeignSearchResult() override = default;
};

// Each test starts with selected_ holding Name and Amount and with the four filters registered.
// The usual path is search() to prepare a handle, next() for each batch, then rowsetOfSearch() for
// what was fetched, while sends138() and requestFields() show what was asked.
class RowsetControllerSearchTest : public RowsetControllerRowsetTest {
protected:
    void SetUp() override
    {
        RowsetControllerRowsetTest::SetUp();
        // selected_ is made while the fixture is constructed. An empty one stops the setup here,
        // before the two Adds go through it.
        ASSERT_TRUE(selected_);
        ASSERT_EQ(selected_->Add(newField(u"Name", textKind).get()), S_OK);
        ASSERT_EQ(selected_->Add(newField(u"Amount", numberKind).get()), S_OK);
        registerFilters();
    }
    // "every 7th": keys 7, 14, 21 ...; "" and "all": every record; "none": no record.
    void registerFilters()
    {
        // The test is on the record's key, not its position, so the matches depend on the keys
        // served: keys 1 to 100 give 14 of them, 7 to 98.
        server_->setSearchFilter(u"every 7th", [](LONG, LONG key) { return key % 7 == 0; });
        server_->setSearchFilter(u"", [](LONG, LONG) { return true; });
        server_->setSearchFilter(u"all", [](LONG, LONG) { return true; });
        server_->setSearchFilter(u"none", [](LONG, LONG) { return false; });
    }
    ComPtr<sa::IPQXFilter> filterOf(std::u16string_view text)
    {
        ComPtr<sa::IPQXFilter> filter = newModel<sa::IPQXFilter>(CLSID_Filter);
        EXPECT_EQ(filter->put_FormulaText(ComBstr(text).get()), S_OK);
        return filter;
    }
    // The batch size is put on the controller before GetSearchResult because a search keeps the
    // size in force when it was prepared. The controller keeps the new size afterwards, but
    // handles made earlier are not affected. No request 138 goes out until the handle is fetched
    // from.
    ComPtr<IPQXRowsetSearchResult> search(std::u16string_view filterText, LONG batchSize = 10,
                                          sa::IPQXGroupPath* path = nullptr, bool recursive = true)
    {
        EXPECT_EQ(controller_->put_RowsetBatchSize(batchSize), S_OK);
        ComPtr<IPQXRowsetSearchResult> handle;
        EXPECT_EQ(controller_->GetSearchResult(path, filterOf(filterText).get(), selected_.get(),
                                               recursive ? VARIANT_TRUE : VARIANT_FALSE, handle.put()),
                  S_OK);
        return handle;
    }
    // The flag starts as VARIANT_TRUE so that a failing fetch has to write VARIANT_FALSE itself;
    // one that left the flag alone would be noticed by the tests that expect false.
    static VARIANT_BOOL next(IPQXRowsetSearchResult* handle, HRESULT expected = S_OK)
    {
        VARIANT_BOOL more = VARIANT_TRUE;
        EXPECT_EQ(handle->FetchNextBatch(&more), expected);
        return more;
    }
    // S_OK is expected even when there is no rowset yet, so callers tell "before the first batch"
    // or "after a failed fetch" by the empty pointer and not by the result code.
    static ComPtr<sa::IPQXRowset> rowsetOfSearch(IPQXRowsetSearchResult* handle)
    {
        ComPtr<sa::IPQXRowset> rowset;
        EXPECT_EQ(handle->get_Rowset(rowset.put()), S_OK);
        return rowset;
    }
    // The matching calls are copied out of the agent's log in the order they were made, so
    // sends[0] is the first batch. Both the kind and the id are checked because the log can hold
    // entries that are not sends.
    std::vector<AgentCall> sends138() const
    {
        std::vector<AgentCall> sends;
        for (const AgentCall& call : agent_->calls()) {
            if (call.isSend() && call.id == 138) {
                sends.push_back(call);
            }
        }
        return sends;
    }
    // The prepared request's fields: each field's name, "key" for the record-key special field.
    static Texts requestFields(IPQXRowsetSearchResult* handle)
    {
        // The request is read through the internal interface, which lets a test check the prepared
        // fields before anything has been sent.
        const ComPtr<IPQXRowsetSearchResultInternal> internal =
            testsupport::query<IPQXRowsetSearchResultInternal>(ComPtr<IPQXRowsetSearchResult>(handle));
        ComPtr<ISARowsetRequest> request;
        EXPECT_EQ(internal->get_Request(request.put()), S_OK);
        ComPtr<sa::IPQXRowsetMetaData> metaData;
        EXPECT_EQ(request->get_MetaData(metaData.put()), S_OK);
        ComPtr<sa::IPQXFields> fields;
        EXPECT_EQ(metaData->get_Fields(fields.put()), S_OK);
        return namesOf(fields.get());
    }
    static Texts namesOf(sa::IPQXFields* fields)
    {
        Texts names;
        // If the count cannot be read it stays 0 and the list comes out empty, which the
        // comparison in the calling test then reports.
        LONG count = 0;
        fields->get_Count(&count);
        for (LONG i = 0; i < count; ++i) {
            ComPtr<sa::IPQXField> field;
            fields->get_Item(i, field.put());
            ComPtr<sa::IPQXSpecialField> special;
            LONG type = -1;
            // The special-field interface is tried first, and only a field without it is listed by
            // name. Name, Amount and a special field of type 0 give "Name", "Amount", "key"; a
            // special field of type 5 would give "special 5".
            if (SUCCEEDED(field->QueryInterface(sa::IPQXSpecialField::iid, special.putVoid())) && special &&
                SUCCEEDED(special->get_SpecialFieldType(&type))) {
                names.push_back(type == 0 ? "key" : "special " + std::to_string(type));
                continue;
            }
            ComBstr name;
            field->get_Name(name.receive());
            names.push_back(name.toUtf8());
        }
        return names;
    }
    // Type 0 here has to match the type that namesOf reports as "key". The object is handed back
    // as a plain field because that is what the collection's Add takes.
    ComPtr<sa::IPQXField> recordKeyField()
    {
        const ComPtr<sa::IPQXSpecialField> special = newModel<sa::IPQXSpecialField>(CLSID_SpecialField);
        EXPECT_EQ(special->put_SpecialFieldType(0), S_OK);
        return testsupport::query<sa::IPQXField>(special);
    }
    // Needed for FetchNextSearchBatch, which the tests call on the class itself. The cast is
    // unchecked, so it holds only as long as controller_ really is a CSARowsetController.
    tolvark::CSARowsetController& controllerObject()
    {
        return *static_cast<tolvark::CSARowsetController*>(controller_.get());
    }

    // Serves the filter class that filterOf creates, for as long as the fixture lives.
    testsupport::ServedClasses filterClass_{REPORTSERVER_LIBRARY, {CLSID_Filter}};
    ComPtr<sa::IPQXFields> selected_ = newModel<sa::IPQXFields>(CLSID_Fields);
};

TEST_F(RowsetControllerSearchTest, MissingOrEmptyFieldsAreRefusedAndNothingIsSent)
{
    const ComPtr<sa::IPQXFields> empty = newModel<sa::IPQXFields>(CLSID_Fields);
    struct Case {
        const char* what;
        sa::IPQXFields* fields;
        HRESULT expected;
    };
    // Path and filter are null here, and the first-batch test shows each of them being accepted,
    // so the refusal comes from the fields alone. A missing collection and an empty one give
    // different codes.
    for (const Case& c : {Case{"no fields", nullptr, E_POINTER}, Case{"empty fields", empty.get(), E_INVALIDARG}}) {
        SCOPED_TRACE(c.what);
        ComPtr<IPQXRowsetSearchResult> handle;
        EXPECT_EQ(controller_->GetSearchResult(nullptr, nullptr, c.fields, VARIANT_TRUE, handle.put()), c.expected);
        EXPECT_FALSE(handle);
    }
    // With valid fields, what is refused here is the missing place for the result.
    EXPECT_EQ(controller_->GetSearchResult(nullptr, nullptr, selected_.get(), VARIANT_TRUE, nullptr), E_POINTER);
    EXPECT_TRUE(agent_->sentIds().empty());
}

TEST_F(RowsetControllerSearchTest, WithoutAnAgentTheSearchIsRefused)
{
    ASSERT_EQ(controller_->put_RemoteAgent(nullptr), S_OK);
    ComPtr<IPQXRowsetSearchResult> handle;
    EXPECT_EQ(controller_->GetSearchResult(nullptr, nullptr, selected_.get(), VARIANT_TRUE, handle.put()),
              searchAgentNotSet);
    EXPECT_FALSE(handle);
}

TEST_F(RowsetControllerSearchTest, PreparingSendsNothingAndTheFirstBatchCarriesTheRequest)
{
    struct Case {
        const char* what;
        bool withPath;
        bool recursive;
        const char16_t* filter;  // null: no filter object
        LONG flags;
        std::string filterText;
    };
    const ComPtr<sa::IPQXGroupPath> path = newPath({ComVariant(std::int32_t{0})});
    server_->setGroups({{u"First", 0, 40, {}}, {u"Second", 40, 210, {}}});
    // The expected flags follow the recursion argument: both recursive cases give 1, with or
    // without a path, and the non-recursive one gives 3. A missing filter object is sent as an
    // empty text.
    for (const Case& c : {Case{"report level, recursive", false, true, u"every 7th", 1, "every 7th"},
                          Case{"a group's own records", true, false, u"all", 3, "all"},
                          Case{"no filter", true, true, nullptr, 1, ""}}) {
        SCOPED_TRACE(c.what);
        // The agent is shared by the three cases. Without clearing its log, the request of the
        // case before would break both the "nothing is sent" check and the count of one send.
        agent_->clearLog();
        ASSERT_EQ(controller_->put_RowsetBatchSize(25), S_OK);
        ComPtr<IPQXRowsetSearchResult> handle;
        // The filter is a temporary that lives until the end of this statement, so its raw pointer
        // is good for the whole call but not beyond it.
        ASSERT_EQ(controller_->GetSearchResult(
                      c.withPath ? path.get() : nullptr, c.filter != nullptr ? filterOf(c.filter).get() : nullptr,
                      selected_.get(), c.recursive ? VARIANT_TRUE : VARIANT_FALSE, handle.put()),
                  S_OK);
        ASSERT_TRUE(handle);
        EXPECT_TRUE(agent_->sentIds().empty()) << "nothing is sent before the first batch";
        EXPECT_EQ(requestFields(handle.get()), (Texts{"Name", "Amount", "key"}));
        // The handle's search mode and the option of the request sent later must be the same
        // number, so both are compared with c.flags.
        LONG mode = 0;
        ASSERT_EQ(testsupport::query<IPQXRowsetSearchResultInternal>(handle)->get_SearchMode(&mode), S_OK);
        EXPECT_EQ(mode, c.flags);

        // A later batch size is not this search's.
        ASSERT_EQ(controller_->put_RowsetBatchSize(7), S_OK);
        next(handle.get());
        const std::vector<AgentCall> sends = sends138();
        ASSERT_EQ(sends.size(), 1u);
        EXPECT_EQ(sends[0].option, c.flags);
        EXPECT_EQ(argument(sends[0], "BatchSize"), "25");
        // -1 is the start key while nothing has been fetched; later batches send the last key
        // instead.
        EXPECT_EQ(argument(sends[0], "StartKey"), "-1");
        EXPECT_EQ(argument(sends[0], "FilterText"), c.filterText);
        EXPECT_NE(sends[0].argument("ParameterFields"), nullptr);
        // Without a path, the controller's own report-level one (which describes itself as "").
        EXPECT_EQ(argument(sends[0], "GroupPath").empty(), !c.withPath);
    }
    // The caller's own collection is left as it was.
    EXPECT_EQ(namesOf(selected_.get()), (Texts{"Name", "Amount"}));
}

TEST_F(RowsetControllerSearchTest, TheRecordKeyIsAppendedOnlyWhenTheFieldsDoNotEndWithIt)
{
    ASSERT_EQ(selected_->Add(recordKeyField().get()), S_OK);
    const ComPtr<IPQXRowsetSearchResult> handle = search(u"every 7th");
    // The collection already ends with the key, so three fields go in and three come out.
    EXPECT_EQ(requestFields(handle.get()), (Texts{"Name", "Amount", "key"}));

    // A key that is not last does not count: the key goes at the end.
    LONG at = 0;
    // Index -1 puts the new field at the end, behind the key, as the expected list shows.
    ASSERT_EQ(selected_->Insert(newField(u"After", textKind).get(), -1, &at), S_OK);
    EXPECT_EQ(requestFields(search(u"every 7th").get()), (Texts{"Name", "Amount", "key", "After", "key"}));
}

TEST_F(RowsetControllerSearchTest, EachBatchStartsAfterTheLastKeyFetched)
{
    const ComPtr<IPQXRowsetSearchResult> handle = search(u"every 7th", 10);
    EXPECT_FALSE(rowsetOfSearch(handle.get())) << "no rowset before the first batch";
    // Ten matches fill the batch of 10, so more are said to follow.
    EXPECT_EQ(next(handle.get()), VARIANT_TRUE);
    const ComPtr<sa::IPQXRowset> rowset = rowsetOfSearch(handle.get());
    ASSERT_TRUE(rowset);
    EXPECT_EQ(next(handle.get()), VARIANT_TRUE);
    // The pointer held in rowset keeps the first object alive, so an equal address means the same
    // object and not a new one in its place.
    EXPECT_EQ(rowsetOfSearch(handle.get()).get(), rowset.get()) << "the batches go into the one rowset";

    const std::vector<AgentCall> sends = sends138();
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(argument(sends[0], "StartKey"), "-1");
    // The tenth multiple of 7 is 70, so the second batch starts after 70 and holds the next ten
    // matches, 77 to 140.
    EXPECT_EQ(argument(sends[1], "StartKey"), "70");
    ASSERT_EQ(batchCount(rowset.get()), 2);
    EXPECT_EQ(keyRange(batchAt(rowset.get(), 0).get()), "7..70");
    EXPECT_EQ(keyRange(batchAt(rowset.get(), 1).get()), "77..140");
    LONG batchSize = 0;
    ASSERT_EQ(rowset->get_BatchSize(&batchSize), S_OK);
    EXPECT_EQ(batchSize, 10);
}

TEST_F(RowsetControllerSearchTest, MoreFollowsOnlyAFullBatch)
{
    struct Case {
        const char* what;
        LONG records;
        LONG batchSize;
        const char16_t* filter;
        std::vector<bool> mores;  // one per fetch
        LONG batches;             // held after the fetches
    };
    for (const Case& c : {
             // The flag is true exactly when the batch came back full. 30 records in tens give
             // three full batches, so a fourth fetch is needed to learn that nothing is left; it
             // adds no batch, hence 3 batches from 4 fetches. 25 records end with a batch of 5,
             // which already says no. Of the 14 multiples of 7 up to 98, ten fill the first batch
             // and four are left. With size 0 there is no full size to reach, so the single batch
             // ends the search.
             Case{"full batches, then an empty one", 30, 10, u"all", {true, true, true, false}, 3},
             Case{"a partial batch ends it", 25, 10, u"all", {true, true, false}, 3},
             Case{"no match at all", 25, 10, u"none", {false}, 0},
             Case{"every 7th of 100: 14 in a 10 and a 4", 100, 10, u"every 7th", {true, false}, 2},
             Case{"no batch size: one batch holds every match", 25, 0, u"all", {false}, 1},
         }) {
        SCOPED_TRACE(c.what);
        // The filters are registered after the records are served, because a fetch with a filter
        // text the server does not know fails with E_INVALIDARG.
        serve({.records = c.records, .firstKey = 1, .keyStep = 1});
        registerFilters();
        const ComPtr<IPQXRowsetSearchResult> handle = search(c.filter, c.batchSize);
        for (std::size_t i = 0; i < c.mores.size(); ++i) {
            EXPECT_EQ(next(handle.get()) != VARIANT_FALSE, c.mores[i]) << "fetch " << i;
        }
        const ComPtr<sa::IPQXRowset> rowset = rowsetOfSearch(handle.get());
        ASSERT_TRUE(rowset) << "a search without a match still has its rowset";
        EXPECT_EQ(batchCount(rowset.get()), c.batches);
    }
}

TEST_F(RowsetControllerSearchTest, EveryBatchIsAnnouncedWithItsHandleAndTheMoreFlag)
{
    // 15 records in batches of 10 give a full batch and then one of 5, so the flags expected below
    // are true and then false.
    serve({.records = 15, .firstKey = 1, .keyStep = 1});
    registerFilters();
    const ComPtr<IPQXRowsetSearchResult> handle = search(u"all", 10);
    // Events raised while the fixture was set up or the search prepared are not counted; only
    // those from here on belong to the two fetches.
    const std::size_t before = sink_->calls().size();
    next(handle.get());
    next(handle.get());

    // The calls are kept in a named vector so that both iterators of the range below come from the
    // same container.
    const std::vector<testsupport::SinkCall> all = sink_->calls();
    const std::vector<testsupport::SinkCall> events(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    ASSERT_EQ(events.size(), 2u);
    const bool expectedMore[] = {true, false};
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].dispId, tolvark::dispid::rowset_events::OnSearchResultChanged);
        // Fatal, because the lines below index the three arguments.
        ASSERT_EQ(events[i].args.size(), 3u);
        EXPECT_EQ(events[i].args[0].get().lVal, tolvark::rowset_event::moreResult);
        ASSERT_EQ(events[i].args[1].type(), VT_DISPATCH);
        // Both sides are asked for IUnknown, since COM guarantees equal pointers for one object
        // only there; the event's IDispatch pointer may differ from the handle's own.
        EXPECT_EQ(testsupport::query<IUnknown>(events[i].args[1].get().pdispVal).get(),
                  testsupport::query<IUnknown>(handle).get());
        ASSERT_EQ(events[i].args[2].type(), VT_BOOL);
        EXPECT_EQ(events[i].args[2].get().boolVal != VARIANT_FALSE, expectedMore[i]);
    }
}

TEST_F(RowsetControllerSearchTest, AFailedFetchSaysNoMoreAndKeepsNoRowset)
{
    // Preparing succeeds even with an unknown filter text, as search() expects S_OK; the error
    // shows up only when the first batch is fetched.
    const ComPtr<IPQXRowsetSearchResult> handle = search(u"a text the server does not know");
    EXPECT_EQ(next(handle.get(), E_INVALIDARG), VARIANT_FALSE);
    EXPECT_FALSE(rowsetOfSearch(handle.get()));

    // Without the agent the handle's fetch fails the same way, with its flag false.
    const ComPtr<IPQXRowsetSearchResult> second = search(u"all");
    // The agent is taken away between preparing and fetching, which shows that the fetch depends
    // on the controller's present agent and not on one kept since the search was prepared.
    ASSERT_EQ(controller_->put_RemoteAgent(nullptr), S_OK);
    EXPECT_EQ(next(second.get(), searchAgentNotSet), VARIANT_FALSE);
}

TEST_F(RowsetControllerSearchTest, FetchingForAHandleItDidNotMakeIsRefused)
{
    const ComPtr<IPQXRowsetSearchResult> foreign =
        testsupport::makeObject<ForeignSearchResult, IPQXRowsetSearchResult>();
    ComPtr<sa::IPQXRowset> rowset;
    VARIANT_BOOL more = VARIANT_TRUE;
    // Called on the controller directly, because the foreign handle's own FetchNextBatch would
    // never reach it.
    EXPECT_EQ(controllerObject().FetchNextSearchBatch(foreign.get(), rowset.put(), &more), E_INVALIDARG);
    EXPECT_EQ(more, VARIANT_FALSE);

    const ComPtr<IPQXRowsetSearchResult> handle = search(u"all");
    // Set back to true so that the null-handle call has to clear the flag itself.
    more = VARIANT_TRUE;
    EXPECT_EQ(controllerObject().FetchNextSearchBatch(nullptr, rowset.put(), &more), E_POINTER);
    EXPECT_EQ(more, VARIANT_FALSE);
    EXPECT_EQ(controllerObject().FetchNextSearchBatch(handle.get(), nullptr, &more), E_POINTER);
    EXPECT_EQ(controllerObject().FetchNextSearchBatch(handle.get(), rowset.put(), nullptr), E_POINTER);
    // Neither preparing the search nor any of the four refused calls may have sent a batch
    // request.
    EXPECT_TRUE(sends138().empty());
}

}  // namespace
}  // namespace rowsettest
