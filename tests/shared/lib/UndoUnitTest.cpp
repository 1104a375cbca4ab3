// Tests of undo units: an action run as a direct unit and as an agent unit through an undo manager
// (commits, the manager's stacks, the direction), failed steps, the mended faults (a second
// Execute, a unit without a processor, a plain unit without an action), the reversing adapter and
// the submit path.
#include "shared/lib/saoleundounit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/lib/submitaction.h"
#include "tests/shared/lib/actionTestSupport.h"
#include "tests/shared/lib/sa_errorTestSupport.h"

namespace {

using namespace actiontest;
using namespace sa_error::test;

// The code Execute returns for an agent unit that has no processor set.
constexpr HRESULT qxErrInternal = static_cast<HRESULT>(0x80041014);
using Names = std::vector<std::u16string>;
using Log = std::vector<std::string>;

// The controller starts with the single name A, which is why the expected lists begin from it. The
// manager and the agent live as long as the test, so loops over several cases must clear the
// stacks and the agent's log themselves.
class UndoUnitTest : public NamesUnitFixture {
protected:
    // An add action for name at index, submitted through the agent or directly.
    ComPtr<CNameAction> submitAdd(std::u16string name, bool direct, LONG index = -1, HRESULT expected = S_OK)
    {
        // The action is returned even when Execute was expected to fail, so a test can run the
        // same unit again. An index of -1 appends: adding B to {A} gives {A, B}.
        ComPtr<CNameAction> action = newAction<CNameAction>(*controller_, true);
        EXPECT_EQ(action->SetAddTarget(index, newItem(std::move(name)).get()), S_OK);
        EXPECT_EQ(execute(*action, direct), expected);
        return action;
    }
    HRESULT execute(ISAOleUndoUnit& unit, bool direct)
    {
        // The processor is set for direct units as well. An empty agent log then shows that a
        // direct unit leaves the agent alone, not merely that it had none.
        EXPECT_EQ(unit.put_Processor(agent_->asAgent()), S_OK);
        EXPECT_EQ(unit.put_Direct(direct ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
        return unit.Execute(manager_.get());
    }
    void expectStacks(std::size_t undo, std::size_t redo)
    {
        EXPECT_EQ(unitsOf(*manager_, true).size(), undo) << "units on the undo stack";
        EXPECT_EQ(unitsOf(*manager_, false).size(), redo) << "units on the redo stack";
    }
    ComPtr<IOleUndoUnit> undoTop()
    {
        std::vector<ComPtr<IOleUndoUnit>> units = unitsOf(*manager_, true);
        // An empty stack gives null, so a comparison in a test fails cleanly instead of reading
        // the front of an empty vector.
        return units.empty() ? nullptr : units.front();
    }
};

TEST_F(UndoUnitTest, ExecuteUndoAndRedoRunTheStepsOfADirectAndAnAgentUnit)
{
    // The logs grow through a case because the agent's log is cleared only at its start. Request
    // 901 is the action's do request and 902 its undo request, so a redo adds 901 again and not a
    // third id.
    const struct {
        const char* what;
        bool direct;
        Log afterExecute, afterUndo, afterRedo;  // what the agent was asked, cumulated
    } cases[] = {
        {"direct: the action commits itself, the agent hears nothing", true, {}, {}, {}},
        {"agent: each step goes through the agent and sends the step's request",
         false,
         {"ExecuteForward", "ForwardRequest:901"},
         {"ExecuteForward", "ForwardRequest:901", "ExecuteReverse", "ReverseRequest:902"},
         {"ExecuteForward", "ForwardRequest:901", "ExecuteReverse", "ReverseRequest:902", "ExecuteForward",
          "ForwardRequest:901"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before ends with its unit on the redo stack. Discarding it lets expectStacks
        // count the unit of this case alone.
        manager_->DiscardFrom(nullptr);
        agent_->clearLog();
        ComPtr<CNameAction> action = submitAdd(u"B", c.direct);
        EXPECT_EQ(controller_->names(), (Names{u"A", u"B"}));
        expectStacks(1, 0);
        EXPECT_EQ(undoTop().get(), static_cast<IOleUndoUnit*>(action.get())) << "the action is its own unit";
        EXPECT_EQ(agent_->callTexts(), c.afterExecute);

        // A null argument means the top unit. Running it turns the unit round and files it on the
        // opposite stack, hence none to undo and one to redo; the redo below moves it back the
        // same way.
        ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);
        EXPECT_EQ(controller_->names(), (Names{u"A"}));
        expectStacks(0, 1);
        EXPECT_EQ(agent_->callTexts(), c.afterUndo);

        ASSERT_EQ(manager_->RedoTo(nullptr), S_OK);
        EXPECT_EQ(controller_->names(), (Names{u"A", u"B"}));
        expectStacks(1, 0);
        EXPECT_EQ(agent_->callTexts(), c.afterRedo);

        // Back to the start for the next case.
        ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);
        EXPECT_EQ(controller_->names(), (Names{u"A"}));
    }
}

TEST_F(UndoUnitTest, AFailedStepNeitherTurnsTheUnitRoundNorFilesIt)
{
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "agent");
        // The direct pass leaves its unit on the undo stack, since its last undo is run on the
        // unit and not through the manager. Without the discard the agent pass would not start
        // from empty stacks.
        manager_->DiscardFrom(nullptr);
        // Forward: a bad index fails inside the commit, before anything changed.
        ComPtr<CNameAction> failing = submitAdd(u"X", direct, 7, DISP_E_BADINDEX);
        EXPECT_EQ(controller_->names(), (Names{u"A"}));
        expectStacks(0, 0);

        // Reverse: the unit ran, then its undo fails; a later Do still runs the undo.
        ComPtr<CNameAction> action = submitAdd(u"B", direct);
        controller_->removeItem(1);  // the element the undo would remove is gone
        // Do is called on the unit itself, so the manager does not take it off the undo stack
        // first. The count of 1 is the entry from Execute, and a failed Do must not add another.
        EXPECT_EQ(action->Do(manager_.get()), DISP_E_BADINDEX);
        expectStacks(1, 0);  // a filed unit would stand on the undo stack a second time
        // With an element at index 1 again, the undo can succeed. Had the failed Do changed the
        // direction, the next one would add a second B and the names would be A, B, B instead of
        // A.
        controller_->insertItem(1, newItem(u"B").get());
        ASSERT_EQ(action->Do(nullptr), S_OK) << "still the undo: the failure did not turn it round";
        EXPECT_EQ(controller_->names(), (Names{u"A"}));
    }
}

TEST_F(UndoUnitTest, AFailedSendIsTakenBackAndTheUnitIsNotFiled)
{
    // The commit of B comes first and the send of request 901 fails after it, so there is a change
    // to take back. The agent does that within ExecuteForward, which is why the log shows no
    // ExecuteReverse.
    agent_->respond(901, FakeRemoteAgent::makeResult(E_FAIL, nullptr, u"the server is gone"));
    ComPtr<CNameAction> action = submitAdd(u"B", false, -1, E_FAIL);
    EXPECT_EQ(controller_->names(), (Names{u"A"})) << "the agent took the commit back";
    EXPECT_EQ(agent_->callTexts(), (Log{"ExecuteForward", "ForwardRequest:901"}));
    expectStacks(0, 0);
    ComPtr<IPQXResultInfo> error = resultOf(takeThreadError().get());
    ASSERT_TRUE(error);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *error), u"saoleundounit");
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *error), u"the server is gone");

    // With the failing response gone, the same unit can be executed again. Only a run that
    // succeeded uses up Execute, so a failed submission may be retried with the same object.
    agent_->clearResponders();
    EXPECT_EQ(action->Execute(manager_.get()), S_OK) << "a unit whose Execute failed never ran";
    EXPECT_EQ(controller_->names(), (Names{u"A", u"B"}));
    expectStacks(1, 0);
}

TEST_F(UndoUnitTest, ExecuteWithoutAManagerRunsForwardOnceAndFilesNothing)
{
    ComPtr<CNameAction> action = newAction<CNameAction>(*controller_, true);
    ASSERT_EQ(action->SetAddTarget(-1, newItem(u"B").get()), S_OK);
    ASSERT_EQ(action->put_Processor(agent_->asAgent()), S_OK);
    // put_Direct was not called, so the unit goes through the agent by default. Without a manager
    // the step still runs in full, but there is nowhere to file the unit for undo.
    EXPECT_EQ(action->Execute(nullptr), S_OK);
    EXPECT_EQ(controller_->names(), (Names{u"A", u"B"}));
    EXPECT_EQ(agent_->callTexts(), (Log{"ExecuteForward", "ForwardRequest:901"}));
    expectStacks(0, 0);
}

TEST_F(UndoUnitTest, AnAgentUnitWithoutAProcessorFailsAsTheRemoteAgentNotSet)
{
    ComPtr<CNameAction> action = newAction<CNameAction>(*controller_, true);
    ASSERT_EQ(action->SetAddTarget(-1, newItem(u"B").get()), S_OK);
    ComPtr<ISARemoteAgent> none;
    // A processor that was not set reads as S_OK with a null pointer, so a caller has to check the
    // pointer and not just the result.
    ASSERT_EQ(action->get_Processor(none.put()), S_OK);
    EXPECT_FALSE(none);
    // The missing agent is noticed before the commit: the names stay at A and nothing needs taking
    // back.
    EXPECT_EQ(action->Execute(manager_.get()), qxErrInternal);
    ComPtr<IPQXResultInfo> error = resultOf(takeThreadError().get());
    ASSERT_TRUE(error);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *error), u"The remote agent is not set");
    EXPECT_EQ(controller_->names(), (Names{u"A"}));
    expectStacks(0, 0);

    // A direct unit needs no processor.
    ASSERT_EQ(action->put_Direct(VARIANT_TRUE), S_OK);
    // The refused Execute did not count as a run, so the same unit can still be switched to direct
    // and executed.
    EXPECT_EQ(action->Execute(manager_.get()), S_OK);
    EXPECT_EQ(controller_->names(), (Names{u"A", u"B"}));
}

TEST_F(UndoUnitTest, ASecondExecuteIsRefusedSoTheUnitIsNeverFiledTwice)
{
    ComPtr<CNameAction> action = submitAdd(u"B", true);
    // Execute is for the first run only. A second one would add B again and put the same unit on
    // the undo stack twice, so that two undos would act on one change.
    EXPECT_EQ(action->Execute(manager_.get()), E_UNEXPECTED);
    EXPECT_TRUE(takeThreadError()) << "the refusal is described";
    EXPECT_EQ(controller_->names(), (Names{u"A", u"B"}));
    expectStacks(1, 0);
    ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);
    EXPECT_EQ(controller_->names(), (Names{u"A"}));
    // After the undo the unit stands on the redo stack, and running it forward again is the
    // manager's job through RedoTo. An Execute here would leave it on both stacks.
    EXPECT_EQ(action->Execute(manager_.get()), E_UNEXPECTED) << "an undone unit ran as well";
    expectStacks(0, 1);
}

TEST_F(UndoUnitTest, TheUnitPropertiesAndTheOleUnitMembers)
{
    ComPtr<CNameAction> action = newAction<CNameAction>(*controller_, true);
    // The start value 1 is neither VARIANT_TRUE, which is -1, nor VARIANT_FALSE, which is 0, so
    // the check shows that the getter wrote its result.
    VARIANT_BOOL direct = 1;
    ASSERT_EQ(action->get_Direct(&direct), S_OK);
    EXPECT_EQ(direct, VARIANT_FALSE);
    // The flag is normalised on the way in: 7 is stored as set and reads back as VARIANT_TRUE, not
    // as 7.
    ASSERT_EQ(action->put_Direct(7), S_OK);
    ASSERT_EQ(action->get_Direct(&direct), S_OK);
    EXPECT_EQ(direct, VARIANT_TRUE) << "any non-zero value sets the flag";
    EXPECT_EQ(action->get_Direct(nullptr), E_POINTER);
    EXPECT_EQ(action->get_Processor(nullptr), E_POINTER);
    ASSERT_EQ(action->put_Processor(agent_->asAgent()), S_OK);
    ComPtr<ISARemoteAgent> processor;
    ASSERT_EQ(action->get_Processor(processor.put()), S_OK);
    EXPECT_EQ(processor.get(), agent_->asAgent());

    ComPtr<ISARequestAction> requestAction;
    ASSERT_EQ(action->get_RequestAction(requestAction.put()), S_OK);
    // Pointers to different interfaces of one COM object can differ in value, so the identities
    // are compared and not the pointers.
    EXPECT_EQ(identityOf(requestAction.get()), identityOf(static_cast<ISAOleUndoUnit*>(action.get())));
    EXPECT_EQ(action->put_RequestAction(newRecordingAction().get()), E_FAIL) << "an action runs only itself";
    EXPECT_EQ(action->get_RequestAction(nullptr), E_POINTER);

    // The string is freed but the variable keeps its old non-null value. GetDescription has to
    // overwrite that with null, and as the string is already freed, nothing leaks when it does.
    BSTR description = SysAllocString(u"left over");
    SysFreeString(description);
    EXPECT_EQ(action->GetDescription(&description), S_OK);
    EXPECT_EQ(description, nullptr);
    // The description is optional for the caller, so a null pointer is accepted here, while
    // GetUnitType below insists on both of its pointers.
    EXPECT_EQ(action->GetDescription(nullptr), S_OK);
    // Both start with non-zero values, so the zeros afterwards must have been written by
    // GetUnitType.
    CLSID clsid = IID_IUnknown;
    LONG id = 5;
    ASSERT_EQ(action->GetUnitType(&clsid, &id), S_OK);
    EXPECT_EQ(clsid, CLSID{});
    EXPECT_EQ(id, 0);
    EXPECT_EQ(action->GetUnitType(nullptr, &id), E_POINTER);
    EXPECT_EQ(action->GetUnitType(&clsid, nullptr), E_POINTER);
    EXPECT_EQ(action->OnNextAdd(), S_OK);

    ComPtr<ISupportErrorInfo> support =
        testsupport::query<ISupportErrorInfo>(static_cast<ISAOleUndoUnit*>(action.get()), IID_ISupportErrorInfo);
    ASSERT_TRUE(support);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(ISARequestAction::iid), S_OK);
    testsupport::expectSoundTable(CNameAction::dispatchTable());
}

TEST_F(UndoUnitTest, APlainUnitRunsTheActionItIsGivenAndUndoesThroughItsReverse)
{
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "agent");
        ComPtr<RecordingAction> recorded = newRecordingAction();
        // Unlike CNameAction, which is unit and action in one, this unit holds a separate action
        // and hands back the very pointer it was given.
        ComPtr<ISAOleUndoUnit> unit = testsupport::makeObject<tolvark::SAOleUndoUnit, ISAOleUndoUnit>();
        ASSERT_EQ(unit->put_RequestAction(recorded.get()), S_OK);
        ComPtr<ISARequestAction> given;
        ASSERT_EQ(unit->get_RequestAction(given.put()), S_OK);
        EXPECT_EQ(given.get(), static_cast<ISARequestAction*>(recorded.get()));

        agent_->clearLog();
        ASSERT_EQ(execute(*unit, direct), S_OK);
        ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);
        ASSERT_EQ(manager_->RedoTo(nullptr), S_OK);
        // Through the agent, each step commits on the client first and then builds the request to
        // send. A direct unit stops after the commit, so no Create call is recorded. The redo
        // repeats CommitDo and request 1, which shows that undoing twice returns to the original
        // action.
        if (direct) {
            EXPECT_EQ(recorded->calls, (Log{"CommitDo", "CommitUndo", "CommitDo"}));
            EXPECT_EQ(agent_->callTexts(), Log{});
        } else {
            EXPECT_EQ(recorded->calls, (Log{"CommitDo", "CreateDoRequest", "CommitUndo", "CreateUndoRequest",
                                            "CommitDo", "CreateDoRequest"}));
            EXPECT_EQ(agent_->callTexts(), (Log{"ExecuteForward", "ForwardRequest:1", "ExecuteReverse",
                                                "ReverseRequest:2", "ExecuteForward", "ForwardRequest:1"}));
        }
        expectStacks(1, 0);
        // The unit would otherwise stay on the undo stack, and the agent pass would count two
        // units instead of one.
        manager_->DiscardFrom(nullptr);
    }
}

TEST_F(UndoUnitTest, APlainUnitWithoutAnActionHasNothingToRun)
{
    ComPtr<ISAOleUndoUnit> unit = testsupport::makeObject<tolvark::SAOleUndoUnit, ISAOleUndoUnit>();
    ComPtr<ISARequestAction> none;
    // A missing action is an error, not S_OK with a null pointer as for a missing processor,
    // because the unit has nothing to run without it.
    EXPECT_EQ(unit->get_RequestAction(none.put()), E_UNEXPECTED);
    EXPECT_FALSE(none);
    // Making the unit direct rules out the missing processor as the cause, so the E_UNEXPECTED
    // from Execute can only come from the missing action.
    ASSERT_EQ(unit->put_Direct(VARIANT_TRUE), S_OK);
    EXPECT_EQ(unit->Execute(manager_.get()), E_UNEXPECTED);
    EXPECT_TRUE(takeThreadError());
    expectStacks(0, 0);
}

TEST_F(UndoUnitTest, TheReverseActionExchangesCommitsAndRequestsAndPassesResultsOn)
{
    ComPtr<RecordingAction> recorded = newRecordingAction();
    // The adapter swaps the pairs: its do side calls the undo side of the wrapped action and the
    // other way round. In the recorder the do request has id 1 and the undo request id 2, so the
    // reverse must produce 2 first and then 1.
    ComPtr<ISARequestAction> reverse = tolvark::reverseOf(recorded.get());
    ASSERT_TRUE(reverse);
    ComPtr<ISARequest> request;
    EXPECT_EQ(reverse->CommitDo(), S_OK);
    EXPECT_EQ(reverse->CommitUndo(), S_OK);
    ASSERT_EQ(reverse->CreateDoRequest(request.put()), S_OK);
    LONG id = 0;
    request->get_RequestCommandId(&id);
    EXPECT_EQ(id, 2) << "the do request of the reverse is the undo request";
    ASSERT_EQ(reverse->CreateUndoRequest(request.put()), S_OK);
    request->get_RequestCommandId(&id);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(recorded->calls, (Log{"CommitUndo", "CommitDo", "CreateUndoRequest", "CreateDoRequest"}));

    // A failure comes back as the wrapped action left it, error information included.
    ComPtr<IErrorInfo> reason = plainError(u"sink", u"refused");
    // The failure is set on CommitUndo because that is what CommitDo of the reverse calls.
    recorded->failures["CommitUndo"] = static_cast<HRESULT>(0x80041301);
    // The error object is placed on the thread beforehand, as a failing action would leave it.
    // Getting the same object back afterwards shows that the adapter neither cleared it nor put
    // one of its own in its place.
    SetErrorInfo(0, reason.get());
    EXPECT_EQ(reverse->CommitDo(), static_cast<HRESULT>(0x80041301));
    EXPECT_EQ(takeThreadError(), reason);
    testsupport::expectSoundTable(tolvark::CReverseAction::dispatchTable());
}

// ---------------------------------------------------------------------------------------------
// The submit path.

class UndoUnitSubmitTest : public UndoUnitTest {
protected:
    void submit(IUnknown* action, tolvark::SubmitOptions options, ISARemoteAgent* agent)
    {
        // submitAction reports failure by throwing _com_error, so there is no result to check
        // here. A test that expects a failure wraps the call in raised.
        tolvark::submitAction(action, agent, manager_.get(), options, 0x400, "probecontroller");
    }
};

TEST_F(UndoUnitSubmitTest, AnActionBecomesAUnitWithTheAgentAndTheDirectFlag)
{
    ComPtr<CNameAction> action = newAction<CNameAction>(*controller_, true);
    ASSERT_EQ(action->SetAddTarget(0, newItem(u"B").get()), S_OK);
    // Default options take the agent path. Index 0 puts B before A, so the order of the names also
    // shows that the target index was respected.
    submit(static_cast<ISAOleUndoUnit*>(action.get()), {}, agent_->asAgent());
    EXPECT_EQ(controller_->names(), (Names{u"B", u"A"}));
    EXPECT_EQ(agent_->callTexts(), (Log{"ExecuteForward", "ForwardRequest:901"}));
    ComPtr<ISARemoteAgent> processor;
    action->get_Processor(processor.put());
    EXPECT_EQ(processor.get(), agent_->asAgent());
    expectStacks(1, 0);

    ComPtr<CNameAction> direct = newAction<CNameAction>(*controller_, true);
    ASSERT_EQ(direct->SetAddTarget(-1, newItem(u"C").get()), S_OK);
    submit(static_cast<ISAOleUndoUnit*>(direct.get()), {.direct = true}, agent_->asAgent());
    EXPECT_EQ(controller_->names(), (Names{u"B", u"A", u"C"}));
    // The log is not cleared between the two submissions, so the two entries are those of the
    // first action.
    EXPECT_EQ(agent_->callTexts().size(), 2u) << "a direct action does not go through the agent";
    expectStacks(2, 0);
}

TEST_F(UndoUnitSubmitTest, ABareRequestActionRunsInAPlainUnit)
{
    ComPtr<RecordingAction> recorded = newRecordingAction();
    // The recorder is passed as a bare ISARequestAction, so submitAction has to supply the unit
    // that the manager files. The agent may be null because a direct unit does not use it.
    submit(static_cast<ISARequestAction*>(recorded.get()), {.direct = true}, nullptr);
    EXPECT_EQ(recorded->calls, (Log{"CommitDo"}));
    expectStacks(1, 0);
    ComPtr<ISAOleUndoUnit> unit = testsupport::query<ISAOleUndoUnit>(undoTop().get());
    ASSERT_TRUE(unit);
    ComPtr<ISARequestAction> wrapped;
    ASSERT_EQ(unit->get_RequestAction(wrapped.put()), S_OK);
    EXPECT_EQ(wrapped.get(), static_cast<ISARequestAction*>(recorded.get()));
}

TEST_F(UndoUnitSubmitTest, AClientOnlySubmitCommitsAloneAndFilesNothing)
{
    ComPtr<CNameAction> action = newAction<CNameAction>(*controller_, true);
    ASSERT_EQ(action->SetAddTarget(-1, newItem(u"B").get()), S_OK);
    // An agent is passed on purpose: the empty log and the null processor then show that this
    // option bypasses both the agent and the unit, leaving just the commit. Such a change cannot
    // be undone through the manager.
    submit(static_cast<ISAOleUndoUnit*>(action.get()), {.clientOnly = true}, agent_->asAgent());
    EXPECT_EQ(controller_->names(), (Names{u"A", u"B"}));
    EXPECT_EQ(agent_->callTexts(), Log{}) << "nothing is sent";
    expectStacks(0, 0);
    ComPtr<ISARemoteAgent> processor;
    action->get_Processor(processor.put());
    EXPECT_FALSE(processor) << "no unit was set up";
}

TEST_F(UndoUnitSubmitTest, AFailureIsRaisedAtTheCallersUnitAndLineWithTheCauseChained)
{
    ComPtr<CNameAction> action = newAction<CNameAction>(*controller_, true);
    ASSERT_EQ(action->SetAddTarget(-1, newItem(u"B").get()), S_OK);
    IUnknown* unit = static_cast<ISAOleUndoUnit*>(action.get());
    // The expected line is that of the submitAction call, so the call must stay directly below
    // this one; a line put between them breaks the check. The test also avoids the submit helper,
    // since the recorded line would then be the one inside it.
    const LONG line = __LINE__ + 1;
    const _com_error error = raised([&] { tolvark::submitAction(unit, nullptr, manager_.get(), {}, 0x400, "probe"); });
    EXPECT_EQ(error.Error(), qxErrInternal);
    ComPtr<IPQXResultInfo> outer = resultOf(error.ErrorInfo());
    // The outer error names the caller's unit, probe, and repeats the description of the cause.
    // The inner one keeps the place where the failure arose, so neither location is lost.
    ASSERT_TRUE(outer);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *outer), u"probe");
    EXPECT_EQ(lineOf(*outer), line);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *outer), u"The remote agent is not set");
    ComPtr<IPQXResultInfo> inner = innerOf(*outer);
    ASSERT_TRUE(inner);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *inner), u"saoleundounit");
    EXPECT_EQ(controller_->names(), (Names{u"A"}));
    expectStacks(0, 0);

    // A valid agent is given here, so E_POINTER can only be about the null action.
    const _com_error none = raised([&] { submit(nullptr, {}, agent_->asAgent()); });
    EXPECT_EQ(none.Error(), E_POINTER);
}

}  // namespace
