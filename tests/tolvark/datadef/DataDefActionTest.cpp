// The data-definition actions run through the controller and the fake agent: every row of the
// action table forward, back and forward again (kind, requests, events, the definition); an append
// and the index it took; a modify naming one object throughout; the field replacement's order; the
// element clone; steps without an element refused before any event; vetoes; and a change of
// current values leaving the modified mark alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shared/lib/modelTestSupport.h"
#include "tests/tolvark/datadef/DataDefActionCases.h"
#include "tests/tolvark/datadef/DataDefSupport.h"

namespace datadeftest {
namespace {

using namespace tolvark;

constexpr LCID lcid = 1024;
// The high bit makes this a failure HRESULT, and the value does not fit a signed 32-bit literal,
// hence the cast. The veto test looks for exactly this code, so a generic failure put in its place
// would be noticed.
constexpr HRESULT vetoCode = static_cast<HRESULT>(0x80040201);

// definitionText with its segment of the same name ("R", "G", "RF", ...) replaced by segment.
std::string withSegment(const std::string& text, const std::string& segment)
{
    // The head runs up to and including the bracket, so "G[ID]" gives "G[". The segment must
    // contain a '[': without one the head is empty, matches at position 0, and the first segment
    // of the text would be replaced.
    const std::string head = segment.substr(0, segment.find('[') + 1);
    // Past the start of the text the head must follow a space. Otherwise "F[" would also match
    // inside "RF[" and the wrong segment would be replaced.
    std::size_t start = text.rfind(head, 0) == 0 ? 0 : text.find(" " + head);
    if (start == std::string::npos) {
        ADD_FAILURE() << "no segment " << head << " in " << text;
        return text;
    }
    // When the match came from the search with a leading space, step over that space so it stays
    // in the part before the segment.
    start += text[start] == ' ' ? 1 : 0;
    std::size_t end = text.find("] ", start);
    // A segment closes at "] "; the last one has no space after its bracket and runs to the end of
    // the text. Adding 1 steps past the bracket only, so the separating space stays with the tail.
    end = end == std::string::npos ? text.size() : end + 1;
    return text.substr(0, start) + segment + text.substr(end);
}

// The first argument of each event heard, which must be the action's kind.
std::vector<LONG> kindsOf(const Texts& events)
{
    std::vector<LONG> kinds;
    for (const std::string& line : events) {
        const std::size_t open = line.find('(');
        // stol stops at the first character that is not part of the number: "Adding(3,-1,S:Day)"
        // gives 3. A line without a parenthesis becomes -1 instead of being skipped, so the result
        // keeps one entry per event and the comparison fails visibly.
        kinds.push_back(open == std::string::npos ? -1 : std::stol(line.substr(open + 1)));
    }
    return kinds;
}

// ---- The table ----

TEST_F(DataDefActionTest, EveryActionRunsForwardBackAndForwardAgain)
{
    for (const ActionCase& row : actionCases()) {
        SCOPED_TRACE(row.name);
        useDefinition(actionDefinition());
        ComPtr<sa::IPQXDataDefinition> start;
        // A deep clone, because the actions change the local definition in place and the undo is
        // later compared with this untouched copy.
        ASSERT_EQ(local()->Clone(VARIANT_TRUE, start.put()), S_OK);
        const std::string startText = localText();
        // The expected text is the starting text with one segment swapped, so a change that leaks
        // into any other segment fails the row as well.
        const std::string afterText = withSegment(startText, row.after);
        const ComPtr<IUnknown> action = row.make(*this);
        ASSERT_TRUE(action);
        EXPECT_EQ(heardText(), "") << "setting a target announces nothing";

        ASSERT_EQ(submit(action.get()), S_OK);
        EXPECT_EQ(heardText(), row.doEvents);
        // Every event must carry the row's kind. With no events this compares two empty vectors,
        // so it is the preceding text check that catches missing events.
        EXPECT_EQ(kindsOf(heard()), std::vector<LONG>(heard().size(), row.kind));
        EXPECT_EQ(joined(requestLines(), '|'), row.doRequest);
        EXPECT_EQ(localText(), afterText);
        // Exactly one undo step per row, which relies on nothing being left over from the row
        // before.
        EXPECT_EQ(undoable(), 1U);

        // Heard events and sent requests pile up until they are forgotten. Without this the undo's
        // texts would follow those of the submit and not match the row.
        forget();
        ASSERT_EQ(undo(), S_OK);
        EXPECT_EQ(heardText(), row.undoEvents);
        EXPECT_EQ(joined(requestLines(), '|'), row.undoRequest);
        EXPECT_EQ(localText(), startText);
        // The text comparison covers only what localText prints; this one compares the definition
        // with the clone taken at the start.
        EXPECT_TRUE(definitionsEqual(local().get(), start.get())) << "undone to an equal definition";

        forget();
        ASSERT_EQ(redo(), S_OK);
        // An empty redoEvents in a row means the redo announces the same as the first run. Rows
        // fill it in only where the two differ.
        EXPECT_EQ(heardText(), row.redoEvents.empty() ? row.doEvents : row.redoEvents);
        EXPECT_EQ(joined(requestLines(), '|'), row.doRequest);
        EXPECT_EQ(localText(), afterText);
        // The redo has put the action back on the undo side; discarding it keeps this row's
        // history out of the next row's count.
        EXPECT_EQ(manager_->DiscardFrom(nullptr), S_OK);
    }
}

// ---- Add and remove ----

TEST_F(DataDefActionTest, AnAppendGivesTheIndexItTookAndItsUndoRemovesFromThere)
{
    useDefinition(actionDefinition());
    const auto action = newAddSortAction(ctl(), lcid);
    // Index -1 asks for an append. The definition starts with two sorts, ID and Amount, so the new
    // one lands at index 2.
    ASSERT_EQ(action->SetAddTarget(-1, sortOn(u"Day").get()), S_OK);
    LONG index = 0;
    ASSERT_EQ(action->get_Index(&index), S_OK);
    EXPECT_EQ(index, -1) << "before the commit the index is the one asked for";

    ASSERT_EQ(submit(unitOf(action).get()), S_OK);
    ASSERT_EQ(action->get_Index(&index), S_OK);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(sortTexts(local().get()), "S:ID,S:Amount,S:Day");

    ASSERT_EQ(undo(), S_OK);
    EXPECT_EQ(sortTexts(local().get()), "S:ID,S:Amount");
    // Nothing is forgotten between submit and undo, so both show up here. Adding still carries the
    // requested -1, while Added and both removal events carry 2, the place actually taken.
    EXPECT_EQ(heardText(), "Adding(3,-1,S:Day) Added(3,2,S:Day) Removing(3,2,S:Day) Removed(3,2,S:Day)");
    // The requests already name index 2, not -1, in both directions.
    EXPECT_EQ(joined(requestLines(), '|'),
              "122 AddElementRequest Element=Day ascending Index=2|123 RemoveElementRequest "
              "Element=Day ascending Index=2");
}

TEST_F(DataDefActionTest, EachDirectionRefusesTheOtherDirectionsOperations)
{
    useDefinition(actionDefinition());
    const auto add = newAddGroupAction(ctl(), lcid);
    const auto remove = newRemoveGroupAction(ctl(), lcid);
    LONG index = 0;
    // Only an add has an index to report, so the remove action refuses the question with
    // E_INVALIDARG, the same answer it gives to an add target.
    EXPECT_EQ(remove->get_Index(&index), E_INVALIDARG);
    EXPECT_EQ(remove->SetAddTarget(0, groupOn(u"Day").get()), E_INVALIDARG);
    EXPECT_EQ(add->SetRemoveTarget(0), E_INVALIDARG);
    // The add action does support this getter, so here the null out pointer is what gets refused,
    // with a different code.
    EXPECT_EQ(add->get_Index(nullptr), E_POINTER);
}

TEST_F(DataDefActionTest, TheAddedElementIsTheActionsCloneNotTheCallersObject)
{
    useDefinition(actionDefinition());
    const ComPtr<sa::IPQXGroup> given = groupOn(u"Amount");
    const auto action = newAddGroupAction(ctl(), lcid);
    ASSERT_EQ(action->SetAddTarget(-1, given.get()), S_OK);
    // The caller's group is changed after the target is set but before the submit. The added group
    // must still read Amount, which shows that the content was captured by SetAddTarget and not
    // read at commit time.
    ASSERT_EQ(given->put_ConditionField(own(u"Day").get()), S_OK);

    ASSERT_EQ(submit(unitOf(action).get()), S_OK);
    EXPECT_EQ(groupTexts(local().get()), "G:ID,G:Name,G:Amount");
    EXPECT_NE(ctl().GetGroup(2).get(), given.get());
}

// ---- Modify ----

TEST_F(DataDefActionTest, AModifyAndItsUndoNameOneObjectThatKeepsItsPlace)
{
    useDefinition(actionDefinition());
    // Taken before the modify, so the later checks can tell content copied into this object from a
    // new object put in its place.
    const ComPtr<sa::IPQXGroup> held = ctl().GetGroup(0);
    // The sink is not cleared here; counting from this point leaves out whatever it recorded
    // earlier.
    const std::size_t before = sink_->callCount();
    const auto action = newModifyGroupAction(ctl(), lcid);
    ASSERT_EQ(action->SetModifyTarget(0, groupOn(u"Day").get()), S_OK);

    ASSERT_EQ(submit(unitOf(action).get()), S_OK);
    EXPECT_EQ(objectText(held.get()), "G:Day") << "the group there took the new content";
    ASSERT_EQ(undo(), S_OK);
    EXPECT_EQ(objectText(held.get()), "G:ID") << "and has the old content back";
    EXPECT_EQ(ctl().GetGroup(0).get(), held.get());

    const std::vector<testsupport::SinkCall> calls = sink_->calls();
    // Two calls for the submit and two for the undo, each a before and an after event.
    ASSERT_EQ(calls.size(), before + 4);
    const std::vector<DISPID> order = {event::changing, event::changed, event::changing, event::changed};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const testsupport::SinkCall& call = calls[before + i];
        EXPECT_EQ(call.dispId, order[i]);
        ASSERT_GE(call.args.size(), 3U);
        EXPECT_EQ(call.args[2].get().vt, VT_DISPATCH);
        // An IDispatch pointer and a group pointer to one object may differ in value, so both are
        // reduced to their COM identity before comparing.
        EXPECT_EQ(sa_error::test::identityOf(call.args[2].get().pdispVal).get(),
                  sa_error::test::identityOf(held.get()).get())
            << "event " << i;
    }
}

TEST_F(DataDefActionTest, AFieldReplacementCarriesTheNewFieldThenTheOldOneEachWay)
{
    useDefinition(actionDefinition());
    const auto action = newModifyResultFieldAction(ctl(), lcid);
    ASSERT_EQ(action->SetModifyTarget(0, field(u"Day").get()), S_OK);

    // The action is never submitted: both requests are built from the target alone. The undo
    // request uses the same command id, 117, with the two fields swapped, so Day replaces ID on
    // the way forward and ID replaces Day on the way back.
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "undo" : "do");
        ComPtr<ISARequest> request;
        ASSERT_EQ(reverse ? action->CreateUndoRequest(request.put()) : action->CreateDoRequest(request.put()), S_OK);
        const ComPtr<ISAReplaceFieldRequest> replace = as<ISAReplaceFieldRequest>(request.get());
        ASSERT_TRUE(replace);
        LONG id = 0;
        ASSERT_EQ(replace->get_RequestCommandId(&id), S_OK);
        EXPECT_EQ(id, 117);
        ComPtr<IDispatch> putIn;
        ComPtr<IDispatch> replaced;
        ASSERT_EQ(replace->get_NewField(putIn.put()), S_OK);
        ASSERT_EQ(replace->get_ReplacedField(replaced.put()), S_OK);
        EXPECT_EQ(objectText(putIn.get()), reverse ? "ID" : "Day");
        EXPECT_EQ(objectText(replaced.get()), reverse ? "Day" : "ID");
    }
}

TEST_F(DataDefActionTest, ChangingCurrentValuesLeavesTheModifiedMarkWhereAParameterChangeSetsIt)
{
    useDefinition(actionDefinition());
    ASSERT_FALSE(ctl().modified());
    // The current values must go first. The parameter change below sets the mark, and after that a
    // wrongly set mark could no longer be told apart.
    const auto values = newModifyParameterFieldCurrentValuesAction(ctl(), lcid);
    ASSERT_EQ(values->SetModifyTarget(0, newParameter(u"P1", text, {ComVariant(u"a"), ComVariant(u"b")}).get()), S_OK);
    ASSERT_EQ(submit(unitOf(values).get()), S_OK);

    ComPtr<sa::IPQXValues> current;
    ASSERT_EQ(ctl().GetParameterField(0)->get_CurrentValues(current.put()), S_OK);
    LONG count = 0;
    ASSERT_TRUE(current);
    ASSERT_EQ(current->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    // The change is still announced like any other modify; only the modified mark is left out.
    EXPECT_EQ(heardText(), "Changing(8,0,P1) Changed(8,0,P1)");
    EXPECT_FALSE(ctl().modified());

    const auto parameter = newModifyParameterFieldAction(ctl(), lcid);
    ASSERT_EQ(parameter->SetModifyTarget(0, newParameter(u"P7").get()), S_OK);
    ASSERT_EQ(submit(unitOf(parameter).get()), S_OK);
    EXPECT_TRUE(ctl().modified());
}

// ---- Steps without an element ----

// A formula field whose clone is a plain database field: what an action asks of its clone is missing.
class FormulaCloningAsPlainField final
    : public platform::com::ComObject<FormulaCloningAsPlainField, model::test::DispatchStub<sa::IPQXFormulaField>> {
public:
    using Primary = model::test::DispatchStub<sa::IPQXFormulaField>;

    explicit FormulaCloningAsPlainField(sa::IPQXField* plain) : plain_(plain) {}

    // The clone call succeeds but hands back a plain field, so the failure shows only when the
    // action needs a formula field from it.
    HRESULT Clone(VARIANT_BOOL deep, sa::IPQXField** clone) override { return plain_->Clone(deep, clone); }
    HRESULT get_Name(BSTR* name) override { return plain_->get_Name(name); }
    HRESULT get_ValueKind(LONG* valueKind) override { return plain_->get_ValueKind(valueKind); }
    HRESULT CopyTo(sa::IPQXFormulaField*, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT Equals(sa::IPQXFormulaField*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_Text(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_Name(BSTR) override { return E_NOTIMPL; }
    HRESULT put_ValueKind(LONG) override { return E_NOTIMPL; }
    HRESULT get_FormulaText(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_FormulaText(BSTR) override { return E_NOTIMPL; }
    HRESULT get_Syntax(LONG*) override { return E_NOTIMPL; }
    HRESULT put_Syntax(LONG) override { return E_NOTIMPL; }
    HRESULT get_CanGroup(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_CanGroup(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_EvaluationTime(LONG*) override { return E_NOTIMPL; }
    HRESULT put_EvaluationTime(LONG) override { return E_NOTIMPL; }
    HRESULT get_IsArray(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_IsArray(VARIANT_BOOL) override { return E_NOTIMPL; }

private:
    // Callers pass a pointer from a temporary that is gone once the statement ends, so the object
    // needs its own reference to the field.
    ComPtr<sa::IPQXField> plain_;
};

struct WithoutElementCase {
    const char* name;
    // Builds the action with its target set. It runs after the definition is loaded and may alter
    // that definition first, as the rows that insert a stray item do.
    std::function<ComPtr<IUnknown>(DataDefActionTest&)> make;
};

TEST_F(DataDefActionTest, AStepWithoutAnElementFailsWithEPointerBeforeAnyEvent)
{
    const std::vector<WithoutElementCase> cases = {
        {"add result field, null",
         [](DataDefActionTest& test) {
             const auto action = newAddResultFieldAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetAddTarget(-1, nullptr), S_OK);
             return unitOf(action);
         }},
        {"add group, null",
         [](DataDefActionTest& test) {
             const auto action = newAddGroupAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetAddTarget(0, nullptr), S_OK);
             return unitOf(action);
         }},
        {"add sort, null",
         [](DataDefActionTest& test) {
             const auto action = newAddSortAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetAddTarget(-1, nullptr), S_OK);
             return unitOf(action);
         }},
        {"add parameter field, null",
         [](DataDefActionTest& test) {
             const auto action = newAddParameterFieldAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetAddTarget(-1, nullptr), S_OK);
             return unitOf(action);
         }},
        {"add formula field, a clone that is no formula",
         [](DataDefActionTest& test) {
             const auto given = model::test::make<FormulaCloningAsPlainField>(test.field(u"Day").get());
             const auto action = newAddFormulaFieldAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetAddTarget(-1, given.get()), S_OK) << "the setter still succeeds";
             return unitOf(action);
         }},
        {"remove parameter field, an item that is no parameter",
         [](DataDefActionTest& test) {
             LONG at = -1;
             // Puts a database field at index 0 of the parameter fields, so the action finds an
             // item there that is not a parameter.
             EXPECT_EQ(parameterFieldsOf(test.local().get())->Insert(test.field(u"Day").get(), 0, &at), S_OK);
             // Drops anything recorded during the direct insert, so the silence checked later
             // concerns the submit alone.
             test.forget();
             const auto action = newRemoveParameterFieldAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetRemoveTarget(0), S_OK);
             return unitOf(action);
         }},
        {"modify group, null",
         [](DataDefActionTest& test) {
             const auto action = newModifyGroupAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetModifyTarget(0, nullptr), S_OK);
             return unitOf(action);
         }},
        {"modify formula field, a clone that is no formula",
         [](DataDefActionTest& test) {
             const auto given = model::test::make<FormulaCloningAsPlainField>(test.field(u"Day").get());
             const auto action = newModifyFormulaFieldAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetModifyTarget(0, given.get()), S_OK);
             return unitOf(action);
         }},
        {"modify parameter field, an item that is no parameter",
         [](DataDefActionTest& test) {
             LONG at = -1;
             EXPECT_EQ(parameterFieldsOf(test.local().get())->Insert(test.field(u"Day").get(), 0, &at), S_OK);
             test.forget();
             const auto action = newModifyParameterFieldAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetModifyTarget(0, newParameter(u"P9").get()), S_OK);
             return unitOf(action);
         }},
    };
    for (const WithoutElementCase& row : cases) {
        // The refusal must come before the paths part, so each row runs with and without the
        // agent, on a freshly loaded definition each time.
        for (const bool clientOnly : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (clientOnly ? ", client only" : ", through the agent"));
            useDefinition(actionDefinition());
            const ComPtr<IUnknown> action = row.make(*this);
            ASSERT_TRUE(action);
            // Cloned after the action is made, unlike in the table test: some rows insert an item
            // while building the action, and an earlier clone would no longer be equal.
            ComPtr<sa::IPQXDataDefinition> start;
            ASSERT_EQ(local()->Clone(VARIANT_TRUE, start.put()), S_OK);

            EXPECT_EQ(submit(action.get(), clientOnly), E_POINTER);
            EXPECT_EQ(heardText(), "");
            EXPECT_TRUE(sent().empty());
            EXPECT_TRUE(definitionsEqual(local().get(), start.get())) << localText();
            EXPECT_EQ(undoable(), 0U);
        }
    }
}

// ---- Vetoes ----

struct VetoCase {
    const char* name;
    DISPID vetoed;
    std::function<ComPtr<IUnknown>(DataDefActionTest&)> make;
    // The single before-change event the fixture's sink hears; the index in it is the one
    // requested, such as -1 for the append.
    std::string heard;
};

TEST_F(DataDefActionTest, AVetoedStepChangesNothingSendsNothingAndHandsBackTheSinksError)
{
    const std::vector<VetoCase> cases = {
        {"add", event::adding,
         [](DataDefActionTest& test) {
             const auto action = newAddResultFieldAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetAddTarget(-1, test.field(u"Day").get()), S_OK);
             return unitOf(action);
         },
         "Adding(1,-1,Day)"},
        {"remove", event::removing,
         [](DataDefActionTest& test) {
             const auto action = newRemoveSortAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetRemoveTarget(1), S_OK);
             return unitOf(action);
         },
         "Removing(3,1,S:Amount)"},
        {"move", event::moving,
         [](DataDefActionTest& test) {
             const auto action = newMoveGroupAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetMoveTarget(1, 0), S_OK);
             return unitOf(action);
         },
         "Moving(2,1,0,G:Name)"},
        {"modify", event::changing,
         [](DataDefActionTest& test) {
             const auto action = newModifyFormulaFieldAction(test.ctl(), lcid);
             EXPECT_EQ(action->SetModifyTarget(0, newFormula(u"F9", u"9").get()), S_OK);
             return unitOf(action);
         },
         "Changing(7,0,F1)"},
    };
    for (const VetoCase& row : cases) {
        SCOPED_TRACE(row.name);
        useDefinition(actionDefinition());
        ComPtr<sa::IPQXDataDefinition> start;
        ASSERT_EQ(local()->Clone(VARIANT_TRUE, start.put()), S_OK);
        // A second sink refuses; the fixture's, connected first, has heard the event by then.
        const ComPtr<testsupport::RecordingSink> refusing = testsupport::makeSink(DIID__IPQXDataDefControllerEvents);
        refusing->vetoOn(row.vetoed, vetoCode, sa_error::test::plainError(u"sink", u"refused by sink").get());
        const DWORD cookie = testsupport::advise(controller_.get(), DIID__IPQXDataDefControllerEvents, refusing.get());
        const ComPtr<IUnknown> action = row.make(*this);
        ASSERT_TRUE(action);

        // Starting from S_OK means a submit that throws nothing fails the code check below.
        HRESULT hr = S_OK;
        std::u16string description;
        try {
            // Called directly so that the thrown error can be caught here and its description
            // checked along with its code.
            ctl().SubmitAction(action.get(), false);
        } catch (const _com_error& error) {
            hr = error.Error();
            description = error.Description();
        }
        EXPECT_EQ(hr, vetoCode);
        EXPECT_EQ(description, u"refused by sink");
        EXPECT_EQ(heardText(), row.heard) << "no after-change event";
        EXPECT_TRUE(sent().empty());
        EXPECT_TRUE(definitionsEqual(local().get(), start.get())) << localText();
        EXPECT_EQ(undoable(), 0U);
        // Disconnected before the next row, so that only that row's own sink can refuse its
        // events.
        testsupport::unadvise(controller_.get(), DIID__IPQXDataDefControllerEvents, cookie);
    }
}

}  // namespace
}  // namespace datadeftest
