// The filter actions: each of the five run on the record and on the group filter through the agent
// (events with the filter's item kind, a FilterTextRequest with the text after on do and the text
// before on undo), an empty filter's add, the text read again on redo, and a forward step whose
// filter text cannot be read taken back.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "reportserver/testing/RequestSnapshot.h"
#include "tests/shared/lib/modelTestSupport.h"
#include "tests/tolvark/datadef/DataDefSupport.h"
#include "tolvark/action_datadef_filter.h"
#include "tolvark/datadefcontroller.h"

namespace datadeftest {
namespace {

using tolvark::CDataDefController;

// The code FlakyFilter gives once told to fail. Getting this exact value back from a submit shows
// that the failed read's own code reached the caller, not some other failure met while the step
// was being taken back.
constexpr HRESULT unreadable = static_cast<HRESULT>(0x80040777);

// A filter that answers its formula text from the filter it stands for until told to fail. The
// actions read the held filter's text only; every change goes through the controller.
class FlakyFilter final : public platform::com::ComObject<FlakyFilter, model::test::DispatchStub<sa::IPQXFilter>> {
public:
    using Primary = model::test::DispatchStub<sa::IPQXFilter>;

    // Reads pass on to the given filter at the moment they are made, so while failing is false the
    // action sees the text the local definition's filter has then, changes by the controller
    // included.
    explicit FlakyFilter(sa::IPQXFilter* real) : real_(real) {}

    // The stubs below fail rather than forward. An action that tried to change or copy the filter
    // through the pointer it holds would get E_NOTIMPL here.
    HRESULT Clone(VARIANT_BOOL, sa::IPQXFilter**) override { return E_NOTIMPL; }
    HRESULT CopyTo(sa::IPQXFilter*, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT Equals(sa::IPQXFilter*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_Text(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_FormulaText(BSTR* text) override
    {
        // Counted before the failing check, so a read that fails counts too. The tests rely on
        // this to tell that a read was attempted after the change.
        ++reads;
        return failing ? unreadable : real_->get_FormulaText(text);
    }
    HRESULT put_FormulaText(BSTR) override { return E_NOTIMPL; }
    HRESULT get_Items(sa::IPQXFilterItems**) override { return E_NOTIMPL; }

    // Set this only after the action has been prepared and targeted: set-up reads the text once
    // through the held filter, and a failure there would end the test before any step ran.
    bool failing = false;
    int reads = 0;

private:
    ComPtr<sa::IPQXFilter> real_;
};

// One filter request as sent: "do 126 <text>" for a forward step, "undo 127 <text>" for a reverse.
struct Sent {
    // In the order of the agent's log. The number follows the filter, not the direction: 126 goes
    // with the record filter and 127 with the group filter, for do and undo alike.
    std::vector<std::string> lines;
    bool allFilterText = true;  // each a FilterTextRequest with the flag false
};

// Adds to the shared fixture what the filter tests need: building items and definitions, running
// an action with its failure turned into a code, and reading the filter requests back out of the
// agent's log.
class DataDefActionFilterTest : public DataDefFixture {
public:
    // The downcast is unchecked, so it holds only while the fixture's controller_ really is a
    // CDataDefController.
    CDataDefController& ctl() { return *static_cast<CDataDefController*>(controller_.get()); }

    // Runs the action as the controller does; the failure's code.
    HRESULT submit(IUnknown* action, bool clientOnly = false)
    {
        // Only _com_error becomes a code. An exception of another type passes through and fails
        // the test, so it cannot be mistaken for an expected HRESULT.
        try {
            ctl().SubmitAction(action, clientOnly);
            return S_OK;
        } catch (const _com_error& error) {
            return error.Error();
        }
    }

    // An item comparing the database's field with a number, by an operation whose text shows the
    // number, so that items of different numbers read differently.
    ComPtr<sa::IPQXFilterItem> rangeItem(std::u16string_view field, LONG value)
    {
        // The temporary that own(field) returns lives until the end of the full expression, so the
        // string is valid for the whole call.
        return newRangeItem(own(field).get(), 1, {ComVariant(static_cast<std::int32_t>(value))});
    }

    // Both filters "[ID 1] AND [Amount 2]".
    ComPtr<sa::IPQXDataDefinition> twoItemDefinition()
    {
        // Operators are items in their own right, so each filter has three: ID at 0, AND at 1,
        // Amount at 2. The target indexes and the event indexes in the tests count this way. Each
        // filter gets items of its own, so a change to one cannot show up in the other through a
        // shared object.
        DefinitionLayout layout;
        layout.recordFilterItems = {rangeItem(u"ID", 1), newOperator(u"AND"), rangeItem(u"Amount", 2)};
        layout.groupFilterItems = {rangeItem(u"ID", 1), newOperator(u"AND"), rangeItem(u"Amount", 2)};
        return newDefinition(layout);
    }

    // Looks the filter up in the definition that is local at the time of the call, so call it
    // after useDefinition; a filter fetched earlier belongs to the previous definition.
    ComPtr<sa::IPQXFilter> localFilter(LONG filterKind) { return filterOf(local().get(), filterKind); }

    // The expectations write rangeItem(F, n) as "[F n]"; the model's own text of that item stands in
    // for each, so that they hold however the model words an item: what the actions must get right
    // is carrying the filter's text, not making it.
    std::string expand(const std::string& pattern)
    {
        // Matches one word, one space and digits in brackets. Text outside such a match, such as "
        // AND " or "Changing(4,0,", is copied unchanged, which lets one function serve both filter
        // texts and event strings.
        static const std::regex item(R"(\[(\w+) (\d+)\])");
        std::string expanded;
        auto from = pattern.cbegin();
        // Each round copies the text between the last match and this one, then the model's wording
        // of the item, and goes on just past the match. "[ID 1] AND [Amount 2]" gives the text of
        // ID 1, then " AND ", then the text of Amount 2.
        for (std::smatch match; std::regex_search(from, pattern.cend(), match, item); from = match[0].second) {
            expanded.append(from, match[0].first);
            const std::string field = match[1].str();
            // The field name is widened character by character, which is enough for the plain
            // ASCII names used in the patterns.
            expanded +=
                objectText(rangeItem(std::u16string(field.begin(), field.end()), std::stoi(match[2].str())).get());
        }
        // Copies what follows the last match, for example the closing bracket of an event. A
        // pattern with no items comes through whole here.
        expanded.append(from, pattern.cend());
        return expanded;
    }

protected:
    Sent filterSends() const
    {
        Sent sent;
        for (const AgentCall& call : agent_->calls()) {
            // Other calls in the agent's log are passed over, so the lines hold forward and
            // reverse requests alone.
            if (call.operation != AgentOperation::ForwardRequest && call.operation != AgentOperation::ReverseRequest) {
                continue;
            }
            const platform::reportserver::RequestValue* flag = call.argument("Flag");
            const platform::reportserver::RequestValue* text = call.argument("FilterText");
            // Once false this stays false, so one wrong request among several is enough to fail
            // the check. With no requests at all it stays true, so it has to be read together with
            // the lines.
            sent.allFilterText = sent.allFilterText && call.requestClass == "FilterTextRequest" && flag != nullptr &&
                                 flag->describe() == flagFalse_ && text != nullptr;
            // A request without the argument shows as "?", while an empty text leaves nothing
            // after the space, as in "undo 126 ". The two cases therefore cannot be confused.
            sent.lines.push_back(std::string(call.operation == AgentOperation::ForwardRequest ? "do " : "undo ") +
                                 std::to_string(call.id) + " " + (text != nullptr ? text->describe() : "?"));
        }
        return sent;
    }

    // How the agent's log shows a false flag.
    std::string flagFalse_ = platform::reportserver::snapshotValue(ComVariant(false).get()).describe();
};

// ---- Each action on each filter ----

// A step's events, with # standing for the filter's item kind.
std::string withKind(std::string pattern, LONG itemKind)
{
    // The search resumes at the replaced position. That ends because the digits put there contain
    // no #. "Adding(#,3,OR)" with kind 5 becomes "Adding(5,3,OR)".
    for (std::size_t at = pattern.find('#'); at != std::string::npos; at = pattern.find('#', at)) {
        pattern.replace(at, 1, std::to_string(itemKind));
    }
    return pattern;
}

// One row of the action table. Its strings are patterns: withKind fills in # first and expand then
// words the items, so a # within the model's own wording would be left alone. Rows are written for
// the definition of twoItemDefinition.
struct FilterCase {
    const char* name;
    // Makes the action on the controller for the filter of that kind, prepared and targeted.
    std::function<ComPtr<IUnknown>(DataDefActionFilterTest&, CDataDefController&, LONG filterKind)> make;
    std::string after;  // the filter's text after the change
    std::string doEvents;
    std::string undoEvents;
    // The events of a redo; empty when they are doEvents. An append is redone at the index it took.
    std::string redoEvents = {};
};

// Runs every row on both filters through do, undo and redo, then undo and redo once more to look
// at the requests alone.
TEST_F(DataDefActionFilterTest, EachActionOnEachFilterFiresItsKindAndSendsTheFilterTextBothWays)
{
    const std::string before = expand("[ID 1] AND [Amount 2]");
    const std::vector<FilterCase> cases = {
        {"modify filter",
         [](DataDefActionFilterTest& test, CDataDefController& controller, LONG filterKind) {
             const auto action = tolvark::newModifyFilterAction(controller, 1024);
             EXPECT_EQ(action->InitForFilter(filterKind, test.localFilter(filterKind).get()), S_OK);
             // The index is 0 although the whole filter is replaced. It also appears as the index
             // in the events, whose F: prefix marks a whole filter's text instead of a single
             // item's.
             EXPECT_EQ(action->SetModifyTarget(0, newFilter({test.rangeItem(u"ID", 9)}).get()), S_OK);
             // The cast names one interface to reach IUnknown by, since a class with several COM
             // interfaces has several IUnknown bases and the direct conversion would be ambiguous.
             return ComPtr<IUnknown>(static_cast<ISAOleUndoUnit*>(action.get()));
         },
         "[ID 9]", "Changing(#,0,F:[ID 1] AND [Amount 2]) Changed(#,0,F:[ID 9])",
         "Changing(#,0,F:[ID 9]) Changed(#,0,F:[ID 1] AND [Amount 2])"},
        {"modify item",
         [](DataDefActionFilterTest& test, CDataDefController& controller, LONG filterKind) {
             const auto action = tolvark::newModifyFieldRangeItemAction(controller, 1024);
             EXPECT_EQ(action->InitForFilter(filterKind, test.localFilter(filterKind).get()), S_OK);
             EXPECT_EQ(action->SetModifyTarget(0, test.rangeItem(u"ID", 7).get()), S_OK);
             return ComPtr<IUnknown>(static_cast<ISAOleUndoUnit*>(action.get()));
         },
         "[ID 7] AND [Amount 2]", "Changing(#,0,[ID 1]) Changed(#,0,[ID 7])",
         "Changing(#,0,[ID 7]) Changed(#,0,[ID 1])"},
        {"move item",
         [](DataDefActionFilterTest& test, CDataDefController& controller, LONG filterKind) {
             const auto action = tolvark::newMoveFieldRangeItemAction(controller, 1024);
             EXPECT_EQ(action->InitForFilter(filterKind, test.localFilter(filterKind).get()), S_OK);
             // The target is the index the item has once moved. Taking ID 1 from 0 leaves AND and
             // Amount 2, and placing it at 2 gives "AND [Amount 2] [ID 1]". The undo is therefore
             // the same move with the indexes swapped, 2 to 0.
             EXPECT_EQ(action->SetMoveTarget(0, 2), S_OK);
             return ComPtr<IUnknown>(static_cast<ISAOleUndoUnit*>(action.get()));
         },
         "AND [Amount 2] [ID 1]", "Moving(#,0,2,[ID 1]) Moved(#,0,2,[ID 1])",
         "Moving(#,2,0,[ID 1]) Moved(#,2,0,[ID 1])"},
        {"add item",
         [](DataDefActionFilterTest& test, CDataDefController& controller, LONG filterKind) {
             const auto action = tolvark::newAddFieldRangeItemAction(controller, 1024);
             EXPECT_EQ(action->InitForFilterItem(filterKind, test.localFilter(filterKind).get()), S_OK);
             // An index of -1 appends. Adding reports the -1 asked for and Added the 3 that was
             // taken, since the filter already has items 0 to 2. Undo removes at 3, and redo asks
             // for 3 outright, which is why this row has redoEvents.
             EXPECT_EQ(action->SetAddTarget(-1, newOperator(u"OR").get()), S_OK);
             return ComPtr<IUnknown>(static_cast<ISAOleUndoUnit*>(action.get()));
         },
         "[ID 1] AND [Amount 2] OR", "Adding(#,-1,OR) Added(#,3,OR)", "Removing(#,3,OR) Removed(#,3,OR)",
         "Adding(#,3,OR) Added(#,3,OR)"},
        {"remove item",
         [](DataDefActionFilterTest& test, CDataDefController& controller, LONG filterKind) {
             const auto action = tolvark::newRemoveFieldRangeItemAction(controller, 1024);
             EXPECT_EQ(action->InitForFilterItem(filterKind, test.localFilter(filterKind).get()), S_OK);
             // Index 1 is the AND operator. Undo has to put it back at 1, not at the end, for the
             // definition to equal its start.
             EXPECT_EQ(action->SetRemoveTarget(1), S_OK);
             return ComPtr<IUnknown>(static_cast<ISAOleUndoUnit*>(action.get()));
         },
         "[ID 1] [Amount 2]", "Removing(#,1,AND) Removed(#,1,AND)", "Adding(#,1,AND) Added(#,1,AND)"},
    };
    struct Filter {
        LONG kind;
        LONG other;
        LONG itemKind;
        LONG id;
    };
    // Each entry also names the other filter, so that a change landing in the wrong one is caught,
    // and pairs the filter with its item kind in events and its request number.
    for (const Filter filter : {Filter{recordFilterKind, groupFilterKind, kind::recordFilter, 126},
                                Filter{groupFilterKind, recordFilterKind, kind::groupFilter, 127}}) {
        for (const FilterCase& row : cases) {
            SCOPED_TRACE(std::string(row.name) + " on filter kind " + std::to_string(filter.kind));
            // Empties the undo manager of the previous row's step. Without this the count of one
            // undoable step below would include earlier rows.
            ASSERT_EQ(manager_->DiscardFrom(nullptr), S_OK);
            // Every row starts from a new definition. The exact matches below also rely on the
            // heard events and the agent's log holding nothing of the previous row by now.
            useDefinition(twoItemDefinition());
            ComPtr<sa::IPQXDataDefinition> start;
            // A copy taken before the action is even made, so that the comparison after undo
            // covers the whole definition and not just the filter's text.
            ASSERT_EQ(local()->Clone(VARIANT_TRUE, start.put()), S_OK);
            const ComPtr<IUnknown> action = row.make(*this, ctl(), filter.kind);
            ASSERT_TRUE(action);
            const std::string id = std::to_string(filter.id);

            ASSERT_EQ(submit(action.get()), S_OK);
            EXPECT_EQ(heardText(), expand(withKind(row.doEvents, filter.itemKind)));
            EXPECT_EQ(filterText(local().get(), filter.kind), expand(row.after));
            EXPECT_EQ(filterText(local().get(), filter.other), before) << "the other filter is not touched";
            EXPECT_EQ(joined(filterSends().lines, '|'), "do " + id + " " + expand(row.after));
            EXPECT_EQ(undoable(), 1U);

            // Drops the events heard so far, so the next comparison sees the undo's events alone.
            forget();
            ASSERT_EQ(undo(), S_OK);
            EXPECT_EQ(heardText(), expand(withKind(row.undoEvents, filter.itemKind)));
            EXPECT_TRUE(definitionsEqual(local().get(), start.get())) << localText();

            forget();
            ASSERT_EQ(redo(), S_OK);
            EXPECT_EQ(heardText(),
                      expand(withKind(row.redoEvents.empty() ? row.doEvents : row.redoEvents, filter.itemKind)));
            EXPECT_EQ(filterText(local().get(), filter.kind), expand(row.after));

            // Forward, back and forward again: the server always hears the whole filter.
            agent_->clearLog();
            ASSERT_EQ(undo(), S_OK);
            ASSERT_EQ(redo(), S_OK);
            // For the add on the record filter the lines read "undo 126 [ID 1] AND [Amount 2]|do
            // 126 [ID 1] AND [Amount 2] OR": the complete text each way, never just the item that
            // changed.
            const Sent sent = filterSends();
            EXPECT_TRUE(sent.allFilterText) << "FilterTextRequests with the flag false";
            EXPECT_EQ(joined(sent.lines, '|'), "undo " + id + " " + before + "|do " + id + " " + expand(row.after));
        }
    }
}

// ---- The texts ----

TEST_F(DataDefActionFilterTest, AnAddToAnEmptyFilterSendsItsTextAndTheEmptyTextOnUndo)
{
    const auto action = tolvark::newAddFieldRangeItemAction(ctl(), 1024);
    ASSERT_EQ(action->InitForFilterItem(recordFilterKind, localFilter(recordFilterKind).get()), S_OK);
    // Appending to an empty filter takes index 0, so the events go from -1 in Adding to 0 in
    // Added.
    ASSERT_EQ(action->SetAddTarget(-1, rangeItem(u"ID", 5).get()), S_OK);

    ASSERT_EQ(submit(static_cast<ISAOleUndoUnit*>(action.get())), S_OK);
    ASSERT_EQ(undo(), S_OK);

    const Sent sent = filterSends();
    EXPECT_TRUE(sent.allFilterText);
    // The pattern ends in a space on purpose: the undo does send a request, and its text is empty.
    EXPECT_EQ(joined(sent.lines, '|'), expand("do 126 [ID 5]|undo 126 "));
    EXPECT_EQ(filterText(local().get(), recordFilterKind), "");
    // The events are not forgotten between submit and undo, so this one string covers both steps.
    EXPECT_EQ(heardText(), expand("Adding(4,-1,[ID 5]) Added(4,0,[ID 5]) Removing(4,0,[ID 5]) "
                                  "Removed(4,0,[ID 5])"));
}

TEST_F(DataDefActionFilterTest, ARedoReadsTheFilterTextAgain)
{
    const auto action = tolvark::newAddFieldRangeItemAction(ctl(), 1024);
    ASSERT_EQ(action->InitForFilterItem(recordFilterKind, localFilter(recordFilterKind).get()), S_OK);
    ASSERT_EQ(action->SetAddTarget(-1, rangeItem(u"ID", 5).get()), S_OK);
    ASSERT_EQ(submit(static_cast<ISAOleUndoUnit*>(action.get())), S_OK);
    ASSERT_EQ(undo(), S_OK);

    // Another item reaches the filter while the add is undone: the redo's request must include it.
    const ComPtr<sa::IPQXFilterItems> items = filterItemsOf(local().get(), recordFilterKind);
    LONG at = -1;
    // Goes straight to the model and not through the controller, so it adds no undo step and the
    // undone add can still be redone.
    ASSERT_EQ(items->Insert(rangeItem(u"Amount", 8).get(), -1, &at), S_OK);
    agent_->clearLog();
    ASSERT_EQ(redo(), S_OK);

    // The redo puts ID 5 back at index 0, the place it first took, so it comes before Amount 8. A
    // text kept from the first run would have been "[ID 5]" alone.
    EXPECT_EQ(joined(filterSends().lines, '|'), expand("do 126 [ID 5] [Amount 8]"));
    ComBstr after;
    // The redo also renews the text after that the action itself reports, not just the one it
    // sends.
    ASSERT_EQ(action->get_TextAfter(after.receive()), S_OK);
    EXPECT_EQ(after.toUtf8(), expand("[ID 5] [Amount 8]"));
    ComBstr before;
    ASSERT_EQ(action->get_TextBefore(before.receive()), S_OK);
    EXPECT_EQ(before.toUtf8(), "") << "the text before is the one captured at set-up";
}

TEST_F(DataDefActionFilterTest, ReplacingAFilterThatIsNotThereInstallsItAndItsUndoRemovesIt)
{
    DefinitionLayout layout;
    layout.withFilters = false;
    useDefinition(newDefinition(layout));
    const auto action = tolvark::newModifyFilterAction(ctl(), 1024);
    // A null held filter is accepted at set-up and stands for a filter that is absent; the text
    // before is then empty.
    ASSERT_EQ(action->InitForFilter(groupFilterKind, nullptr), S_OK);
    ASSERT_EQ(action->SetModifyTarget(0, newFilter({rangeItem(u"ID", 3)}).get()), S_OK);

    ASSERT_EQ(submit(static_cast<ISAOleUndoUnit*>(action.get())), S_OK);
    EXPECT_EQ(filterText(local().get(), groupFilterKind), expand("[ID 3]"));
    ASSERT_EQ(undo(), S_OK);

    // "none" means there is no filter, unlike the "" of a filter without items. The undo must take
    // the installed filter away, not just empty it.
    EXPECT_EQ(filterText(local().get(), groupFilterKind), "none");
    // The request cannot tell an absent filter from an empty one: both go out as an empty text.
    EXPECT_EQ(joined(filterSends().lines, '|'), expand("do 127 [ID 3]|undo 127 "));
    EXPECT_EQ(heardText(), expand("Changing(5,0,null) Changed(5,0,F:[ID 3]) Changing(5,0,F:[ID 3]) "
                                  "Changed(5,0,F:[ID 3])"));
}

TEST_F(DataDefActionFilterTest, AVetoedItemChangeLeavesTheFilterAsItWasAndSendsNothing)
{
    constexpr HRESULT refused = static_cast<HRESULT>(0x80040201);
    useDefinition(twoItemDefinition());
    // The sink refuses in the event fired before the change, while the filter can still be left
    // untouched.
    sink_->vetoOn(event::adding, refused);
    const auto action = tolvark::newAddFieldRangeItemAction(ctl(), 1024);
    ASSERT_EQ(action->InitForFilterItem(groupFilterKind, localFilter(groupFilterKind).get()), S_OK);
    ASSERT_EQ(action->SetAddTarget(0, rangeItem(u"Name", 4).get()), S_OK);

    EXPECT_EQ(submit(static_cast<ISAOleUndoUnit*>(action.get())), refused);
    // There is no Added and no Removing: nothing was inserted, so nothing has to be taken back.
    EXPECT_EQ(heardText(), expand("Adding(5,0,[Name 4])"));
    EXPECT_EQ(filterText(local().get(), groupFilterKind), expand("[ID 1] AND [Amount 2]"));
    EXPECT_TRUE(filterSends().lines.empty());
    EXPECT_EQ(undoable(), 0U);
    ComBstr after;
    ASSERT_EQ(action->get_TextAfter(after.receive()), S_OK);
    EXPECT_EQ(after.toUtf8(), "") << "no text after a change that did not happen";
}

// ---- Set-up ----

TEST_F(DataDefActionFilterTest, PreparingForAKindThatNamesNoFilterIsRefused)
{
    const auto modify = tolvark::newModifyFieldRangeItemAction(ctl(), 1024);
    const auto add = tolvark::newAddFieldRangeItemAction(ctl(), 1024);
    for (const LONG bad : {-1L, 2L}) {
        EXPECT_EQ(modify->InitForFilter(bad, localFilter(recordFilterKind).get()), E_INVALIDARG);
        EXPECT_EQ(add->InitForFilterItem(bad, localFilter(recordFilterKind).get()), E_INVALIDARG);
    }
    // A new action already stands for the record filter, so these values show that neither refused
    // kind replaced that default.
    EXPECT_EQ(add->filterKind(), recordFilterKind) << "nothing stored";
    EXPECT_EQ(add->filterItemType(), kind::recordFilter);
}

TEST_F(DataDefActionFilterTest, AnAddToADefinitionWithoutThatFilterFailsBeforeAnyEvent)
{
    DefinitionLayout layout;
    layout.withFilters = false;
    useDefinition(newDefinition(layout));
    const auto action = tolvark::newAddFieldRangeItemAction(ctl(), 1024);
    // Set-up accepts the missing filter here as well. The failure appears only at submit, when the
    // add needs a filter to put the item into.
    ASSERT_EQ(action->InitForFilterItem(recordFilterKind, nullptr), S_OK);
    ASSERT_EQ(action->SetAddTarget(-1, rangeItem(u"ID", 5).get()), S_OK);

    EXPECT_EQ(submit(static_cast<ISAOleUndoUnit*>(action.get())), E_POINTER);
    // No Adding is heard, so the filter is looked up before the listeners are asked.
    EXPECT_EQ(heardText(), "");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(undoable(), 0U);
}

// ---- A text that cannot be read after the change ----

struct UnreadableCase {
    const char* name;
    // Takes the held filter as a parameter so that the action reads its text through the
    // FlakyFilter, while its changes still go to the definition's own filter.
    std::function<ComPtr<IUnknown>(CDataDefController&, sa::IPQXFilter* held, DataDefActionFilterTest&)> make;
    std::string events;  // the forward step and its taking back
};

// By the time the text is read the change is made and its events have fired. The action must then
// run the reverse change, with events of its own, and still report the read's failure.
TEST_F(DataDefActionFilterTest, AForwardStepWhoseFilterTextCannotBeReadIsTakenBack)
{
    const std::vector<UnreadableCase> cases = {
        {"add",
         [](CDataDefController& controller, sa::IPQXFilter* held, DataDefActionFilterTest& test) {
             const auto action = tolvark::newAddFieldRangeItemAction(controller, 1024);
             EXPECT_EQ(action->InitForFilterItem(recordFilterKind, held), S_OK);
             EXPECT_EQ(action->SetAddTarget(-1, test.rangeItem(u"ID", 5).get()), S_OK);
             return ComPtr<IUnknown>(static_cast<ISAOleUndoUnit*>(action.get()));
         },
         "Adding(4,-1,[ID 5]) Added(4,3,[ID 5]) Removing(4,3,[ID 5]) Removed(4,3,[ID 5])"},
        {"remove",
         [](CDataDefController& controller, sa::IPQXFilter* held, DataDefActionFilterTest&) {
             const auto action = tolvark::newRemoveFieldRangeItemAction(controller, 1024);
             EXPECT_EQ(action->InitForFilterItem(recordFilterKind, held), S_OK);
             // Removes the last item, so taking the step back must insert at 2, which at that
             // moment is the end of the two items left.
             EXPECT_EQ(action->SetRemoveTarget(2), S_OK);
             return ComPtr<IUnknown>(static_cast<ISAOleUndoUnit*>(action.get()));
         },
         "Removing(4,2,[Amount 2]) Removed(4,2,[Amount 2]) Adding(4,2,[Amount 2]) "
         "Added(4,2,[Amount 2])"},
        {"move",
         [](CDataDefController& controller, sa::IPQXFilter* held, DataDefActionFilterTest&) {
             const auto action = tolvark::newMoveFieldRangeItemAction(controller, 1024);
             EXPECT_EQ(action->InitForFilter(recordFilterKind, held), S_OK);
             EXPECT_EQ(action->SetMoveTarget(2, 0), S_OK);
             return ComPtr<IUnknown>(static_cast<ISAOleUndoUnit*>(action.get()));
         },
         "Moving(4,2,0,[Amount 2]) Moved(4,2,0,[Amount 2]) Moving(4,0,2,[Amount 2]) "
         "Moved(4,0,2,[Amount 2])"},
        {"modify",
         [](CDataDefController& controller, sa::IPQXFilter* held, DataDefActionFilterTest& test) {
             const auto action = tolvark::newModifyFieldRangeItemAction(controller, 1024);
             EXPECT_EQ(action->InitForFilter(recordFilterKind, held), S_OK);
             EXPECT_EQ(action->SetModifyTarget(0, test.rangeItem(u"ID", 7).get()), S_OK);
             return ComPtr<IUnknown>(static_cast<ISAOleUndoUnit*>(action.get()));
         },
         "Changing(4,0,[ID 1]) Changed(4,0,[ID 7]) Changing(4,0,[ID 7]) Changed(4,0,[ID 1])"},
    };
    for (const UnreadableCase& row : cases) {
        // Both routes are held to the same results, so a client-only step needs the text to be
        // readable too, and is taken back in the same way without it.
        for (const bool clientOnly : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (clientOnly ? ", client only" : ", through the agent"));
            useDefinition(twoItemDefinition());
            ComPtr<sa::IPQXDataDefinition> start;
            ASSERT_EQ(local()->Clone(VARIANT_TRUE, start.put()), S_OK);
            const ComPtr<FlakyFilter> held = model::test::make<FlakyFilter>(localFilter(recordFilterKind).get());
            const ComPtr<IUnknown> action = row.make(ctl(), held.get(), *this);
            ASSERT_TRUE(action);
            // Placed between set-up and submit, so the read of the text before succeeds and the
            // read of the text after fails.
            held->failing = true;

            EXPECT_EQ(submit(action.get(), clientOnly), unreadable);
            EXPECT_GE(held->reads, 2) << "read at set-up and after the change";
            EXPECT_EQ(heardText(), expand(row.events));
            // Equality with the copy shows that the reverse change restored the item and its
            // position, which the events alone would not prove.
            EXPECT_TRUE(definitionsEqual(local().get(), start.get())) << localText();
            EXPECT_TRUE(filterSends().lines.empty()) << "nothing sent";
            // A step taken back must not reach the undo manager, or a later undo would reverse a
            // change that is no longer there.
            EXPECT_EQ(undoable(), 0U);
        }
    }
}

TEST_F(DataDefActionFilterTest, ReplacingTheWholeFilterReadsNoTextAfterTheChange)
{
    useDefinition(twoItemDefinition());
    const ComPtr<FlakyFilter> held = model::test::make<FlakyFilter>(localFilter(recordFilterKind).get());
    const auto action = tolvark::newModifyFilterAction(ctl(), 1024);
    ASSERT_EQ(action->InitForFilter(recordFilterKind, held.get()), S_OK);
    ASSERT_EQ(action->SetModifyTarget(0, newFilter({rangeItem(u"ID", 9)}).get()), S_OK);
    // Same arrangement as for the item actions, but here the step must succeed, since it has no
    // need of the held filter's text any more.
    held->failing = true;

    // Its texts are the new and the old filter's, both known at set-up.
    EXPECT_EQ(submit(static_cast<ISAOleUndoUnit*>(action.get())), S_OK);
    EXPECT_EQ(joined(filterSends().lines, '|'), expand("do 126 [ID 9]"));
    // The single read is the one at set-up for the text before. A second would mean that the
    // action had gone back to the held filter after the change.
    EXPECT_EQ(held->reads, 1);
}

}  // namespace
}  // namespace datadeftest
