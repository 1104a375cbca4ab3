// The custom-function controller in process on the fake remote agent: one change end to end with its
// undo and redo, the refused arguments, vetoes going forward and in undo, a server that refuses the
// change, no agent, a reply to 275 that holds no collection, a sink that calls back from another
// thread, Modify through IDispatch, the properties, the dispatch table and the class table's entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/com/ConnectionPoints.h"
#include "shared/lib/sa_error.h"
#include "tests/support/GermanBesideTheLibrary.h"
#include "tests/tolvark/customfunction/CustomFunctionControllerSupport.h"
#include "tolvark/TolvarkClasses.h"

namespace customfunctiontest {
namespace {

using sa_error::test::codeOf;
using sa_error::test::identityOf;
using sa_error::test::resultOf;
using sa_error::test::takeThreadError;
using sa_error::test::textOf;

// The literals do not fit a signed 32-bit HRESULT, hence the casts; with the top bit set each code
// counts as a failure for FAILED.
constexpr HRESULT vetoCode = static_cast<HRESULT>(0x80040201);
constexpr HRESULT serverRefuses = static_cast<HRESULT>(0x80041301);
constexpr HRESULT remoteAgentNotSet = static_cast<HRESULT>(0x80041014);

// The error the last call left: its code, description and unit.
struct Reported {
    // Stays S_OK when the failing call left no error object, so the comparison with the expected
    // failure code fails as well.
    HRESULT hr = S_OK;
    std::u16string description;
    std::u16string sourceFile;
};

// Reads the structured result, where takeErrorText gets only the description, so that a test can
// also check the code and the source file. gtest's ASSERT macros need a function returning void,
// so a missing object is recorded with EXPECT and the reads are guarded by the if.
Reported takeReported()
{
    Reported reported;
    const ComPtr<IPQXResultInfo> result = resultOf(takeThreadError().get());
    EXPECT_TRUE(result) << "the failure comes with error information";
    if (result) {
        reported.hr = codeOf(*result);
        reported.description = textOf(&IPQXResultInfo::get_Description, *result);
        reported.sourceFile = textOf(&IPQXResultInfo::get_SourceFile, *result);
    }
    return reported;
}

// An error object as a sink leaves it in ErrorInfo.
ComPtr<IUnknown> sinkError(std::u16string description)
{
    return ComPtr<IUnknown>(sa_error::test::plainError(u"sink", std::move(description)).get());
}

// ---- Refusals ----

struct Refusal {
    const char* what;
    // The arguments are factories rather than ready values: each row's COM objects are made when
    // the loop reaches it, and a row that needs served_ can capture the fixture.
    std::function<ComVariant()> old;
    std::function<ComPtr<sa::IPQXCustomFunction>()> replacement;
    HRESULT hr;
    std::u16string description;  // empty: the system text of hr
    // 0x400 is the 1024 a new controller starts with; a row sets another value only when it
    // expects text in another language.
    LCID localeId = 0x400;
};

// The rows share one controller, agent log and sink, none of which is reset between rows. The zero
// counts checked after a row therefore cover the rows before it too, and one refused change that
// leaves a trace makes every later row fail as well.
TEST_F(CustomFunctionControllerTest, RefusedArgumentsFailWithTheirMessageSendNothingButTheReadAndFileNothing)
{
    const HRESULT invalid = qxErrInvalidCustomFunction;
    // The inner lambda copies the view, not the characters. That holds here because the names
    // passed in are string literals, which live as long as the program; a temporary string would
    // dangle by the time the row is run.
    const auto byName = [](std::u16string_view name) { return [name] { return testsupport::variantOf(name); }; };
    const auto function = [](std::u16string_view name, LONG syntax) {
        return [name, syntax] { return newFunction(name, syntax, u"new"); };
    };
    // Each row is wrong in one respect, so that no other check can answer for it. The unknown name
    // Rebate, for example, is given on both sides, or the refusal could be the one for a renamed
    // function. Syntax 1 and 2 are accepted, so 0 and 3 are the nearest values outside; -1 has a
    // message of its own, and -2 shows that other negative values do not share it.
    const Refusal refusals[] = {
        {"no new function", byName(u"Tax"), [] { return ComPtr<sa::IPQXCustomFunction>(); }, E_INVALIDARG, u""},
        {"the old one as a number", [] { return testsupport::variantOf(LONG{0}); }, function(u"Tax", 1), E_INVALIDARG,
         u""},
        {"the old one as an object that is no function",
         [this] { return testsupport::variantOf(static_cast<IUnknown*>(served_.get())); }, function(u"Tax", 1),
         E_INVALIDARG, u""},
        {"an empty old name", byName(u""), function(u"Tax", 1), invalid, u"The custom function name is missing."},
        {"an empty new name", byName(u"Tax"), function(u"", 1), invalid, u"The custom function name is missing."},
        {"an unknown name", byName(u"Rebate"), function(u"Rebate", 1), invalid,
         u"The custom function Rebate does not exist in the report."},
        {"an unknown name, in German", byName(u"Rabatt"), function(u"Rabatt", 1), invalid,
         u"Die benutzerdefinierte Funktion Rabatt ist im Bericht nicht vorhanden.", 0x0407},
        {"a renamed function", byName(u"Tax"), function(u"Taxes", 1), invalid,
         u"The name of the custom function cannot be changed."},
        {"syntax -1", byName(u"Tax"), function(u"Tax", -1), invalid,
         u"The custom function syntax is not supported by the report."},
        {"syntax 0", byName(u"Tax"), function(u"Tax", 0), invalid, u"The custom function syntax is not valid."},
        {"syntax 3", byName(u"Tax"), function(u"Tax", 3), invalid, u"The custom function syntax is not valid."},
        {"syntax -2", byName(u"Tax"), function(u"Tax", -2), invalid, u"The custom function syntax is not valid."},
    };
    // Must stay in scope for the whole loop, since the 0x0407 row expects German text.
    const testsupport::GermanBesideTheLibrary german(TEST_RES_GERMAN);
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.what);
        // Set for every row, including those with the default, so that the German row's 0x0407
        // does not carry over to the rows after it.
        ASSERT_EQ(controller_->put_LocaleID(static_cast<LONG>(c.localeId)), S_OK);
        const ComPtr<sa::IPQXCustomFunction> replacement = c.replacement();
        EXPECT_EQ(modify(c.old(), replacement.get()), c.hr);
        const Reported reported = takeReported();
        EXPECT_EQ(reported.hr, c.hr);
        // The system text is looked up in the row's own language: LANGIDFROMLCID keeps the low 16
        // bits of the locale, so 0x400 gives language 0x400.
        EXPECT_EQ(reported.description,
                  c.description.empty() ? sa_error::GetSystemMessage(LANGIDFROMLCID(c.localeId), c.hr) : c.description);
        EXPECT_EQ(reported.sourceFile, unit);

        // An empty log passes too: a row refused before the report's functions are needed sends
        // nothing at all.
        for (const LONG id : agent_->sentIds()) {
            EXPECT_EQ(id, getCustomFunctionsRequestId) << "only the read is sent";
        }
        EXPECT_EQ(agent_->callCount(AgentOperation::ExecuteForward), 0u);
        EXPECT_EQ(sink_->callCount(), 0u) << "no event for a refused change";
        EXPECT_EQ(undoable(), 0u);
        EXPECT_EQ(servedBody(0), "old");
    }
    // Twelve rows run on this controller, so at most one read means that the collection is kept
    // after the first and that a refusal does not drop it.
    EXPECT_LE(agent_->sentIds().size(), 1u) << "the collection is read once at most";
}

// ---- One change, end to end ----

enum class OldGiven { byNameInOtherCase, asObject };

// The old function can be given by name or as an object; the same test body runs for both, so the
// two forms must lead to the same requests, events and undo steps.
class CustomFunctionControllerChange : public CustomFunctionControllerTest,
                                       public ::testing::WithParamInterface<OldGiven> {};

TEST_P(CustomFunctionControllerChange, IsSentFiledUndoneAndRedoneWithTheFunctionsAsTheyWere)
{
    // What each event saw: the body of the object it carried when it arrived.
    Texts heard;
    std::mutex heardLock;
    // The body has to be read while the event is being delivered. Both events carry the same live
    // item, so reading it from the recorded calls afterwards would show "new" for OnChanging as
    // well.
    sink_->onInvoke([&](testsupport::RecordingSink&, const testsupport::SinkCall& call) {
        const std::lock_guard lock(heardLock);
        const std::string name = call.dispId == dispIdCustomFunctionOnChanging ? "OnChanging" : "OnChanged";
        heard.push_back(name + ":" + bodyOf(call.args[2].get().pdispVal));
    });

    const ComPtr<sa::IPQXCustomFunction> replacement = newFunction(u"Tax", 1, u"new");
    ComPtr<sa::IPQXCustomFunctions> functions;
    if (GetParam() == OldGiven::byNameInOtherCase) {
        // Modify reads the collection on its way; the later read sends nothing.
        ASSERT_EQ(modify(testsupport::variantOf(u"tAX"), replacement.get()), S_OK);
        ASSERT_EQ(controller_->GetCustomFunctions(functions.put()), S_OK);
    } else {
        // The first read sends 275 and the second is answered from the kept collection, so this
        // branch leaves the same agent log as the one that goes by name.
        ASSERT_EQ(controller_->GetCustomFunctions(functions.put()), S_OK);
        ComPtr<sa::IPQXCustomFunctions> again;
        ASSERT_EQ(controller_->GetCustomFunctions(again.put()), S_OK);
        EXPECT_NE(identityOf(again.get()), identityOf(functions.get())) << "each read hands out a copy of its own";
        EXPECT_EQ(functionsText(again.get()), functionsText(functions.get()));
        ComPtr<sa::IPQXCustomFunction> old;
        ASSERT_EQ(functions->get_Item(0, old.put()), S_OK);
        ASSERT_EQ(modify(testsupport::variantOf(old.get()), replacement.get()), S_OK);
    }
    // If the kept collection itself were handed out, a client could edit the report's functions
    // without Modify, and with no event, request or undo unit.
    EXPECT_NE(identityOf(functions.get()), identityOf(served_.get())) << "a copy, never the kept collection";

    // The checks below index into this sequence: calls[1] is the read and calls[3] the change.
    EXPECT_EQ(agent_->callTexts(), (Texts{"Prepare", "ExecuteRequest:275", "ExecuteForward", "ForwardRequest:276"}));
    const std::vector<AgentCall> calls = agent_->calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].option, 0);
    EXPECT_EQ(calls[1].requestClass, "") << "275 goes without a request object";
    EXPECT_EQ(calls[3].requestClass, "ElementRequest");
    // The agent clones the element when it is sent, so this is the body as it went out, whatever
    // happens to the objects later.
    EXPECT_EQ(sentBody(calls[3]), "new");

    // Reserved 0, the index and the collection's own item; the copy falls between the two events.
    EXPECT_EQ(heard, (Texts{"OnChanging:old", "OnChanged:new"}));
    const std::vector<testsupport::SinkCall> events = sink_->calls();
    ASSERT_EQ(events.size(), 2u);
    for (const testsupport::SinkCall& event : events) {
        EXPECT_EQ(event.args[0].get().lVal, 0);
        EXPECT_EQ(event.args[1].get().lVal, 0);
        // The same identity as the served item shows that the change is copied into the existing
        // item; it is not replaced by the client's object.
        EXPECT_EQ(identityOf(event.args[2].get().pdispVal), identityOf(servedItem(0).get()));
    }
    EXPECT_EQ(events[0].args.size(), 5u) << "OnChanging ends in ErrorCode and ErrorInfo";
    EXPECT_EQ(events[1].args.size(), 3u);
    EXPECT_EQ(servedBody(0), "new");
    EXPECT_EQ(servedBody(1), "rate") << "the other function is left alone";
    EXPECT_EQ(undoable(), 1u);

    // The client's later edit of its object changes no step.
    ASSERT_EQ(replacement->put_Text(ComBstr(u"edited").get()), S_OK);
    // The log holds 4 calls here, so after[before + 1] is entry 5, the undo's 276, and
    // after[before + 3] is entry 7, the redo's 276.
    const std::size_t before = agent_->calls().size();
    // A null unit asks the undo manager for the most recent one, here the only one; RedoTo does
    // the same on the redo stack.
    ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);
    EXPECT_EQ(servedBody(0), "old");
    ASSERT_EQ(manager_->RedoTo(nullptr), S_OK);
    EXPECT_EQ(servedBody(0), "new");
    EXPECT_EQ(callsFrom(before),
              (Texts{"ExecuteReverse", "ReverseRequest:276", "ExecuteForward", "ForwardRequest:276"}));
    const std::vector<AgentCall> after = agent_->calls();
    EXPECT_EQ(after[before + 1].requestClass, "ElementRequest");
    EXPECT_EQ(sentBody(after[before + 1]), "old");
    EXPECT_EQ(sentBody(after[before + 3]), "new");
    // Undo and redo raise the same pair of events as the first change. OnChanging shows what is
    // about to be replaced: in the undo it still sees "new", and OnChanged then sees "old".
    EXPECT_EQ(heard, (Texts{"OnChanging:old", "OnChanged:new", "OnChanging:new", "OnChanged:old", "OnChanging:old",
                            "OnChanged:new"}));
    // Undo followed by redo brings the count back to one; a redo that filed a second unit on top
    // would show 2.
    EXPECT_EQ(undoable(), 1u);
}

INSTANTIATE_TEST_SUITE_P(OldFunction, CustomFunctionControllerChange,
                         ::testing::Values(OldGiven::byNameInOtherCase, OldGiven::asObject),
                         [](const ::testing::TestParamInfo<OldGiven>& info) {
                             // gtest accepts only letters, digits and underscores in these names;
                             // without this function the cases would be listed by index.
                             return info.param == OldGiven::byNameInOtherCase ? "ByNameInOtherCase" : "AsObject";
                         });

// A client that edits a function it was handed and passes that same object back changes the report
// only through Modify, and the unit it gets puts the old body back.
TEST_F(CustomFunctionControllerTest, AnInPlaceEditOfAHandedOutFunctionIsAChangeThatUndoes)
{
    ComPtr<sa::IPQXCustomFunctions> functions;
    ASSERT_EQ(controller_->GetCustomFunctions(functions.put()), S_OK);
    ComPtr<sa::IPQXCustomFunction> tax;
    ASSERT_EQ(functions->get_Item(0, tax.put()), S_OK);
    ASSERT_EQ(tax->put_Text(ComBstr(u"edited").get()), S_OK);
    EXPECT_EQ(servedBody(0), "old") << "the edit alone changes nothing of the report";

    // Old and new are the same object here, so its body is already "edited" on both sides. The old
    // body for the undo can come only from the controller's kept item, not from the argument.
    ASSERT_EQ(modify(testsupport::variantOf(tax.get()), tax.get()), S_OK);
    EXPECT_EQ(servedBody(0), "edited");
    ASSERT_EQ(undoable(), 1u);
    ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);
    EXPECT_EQ(servedBody(0), "old");
    const std::vector<AgentCall> calls = agent_->calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(sentBody(calls.back()), "old") << "the undo tells the server the old body";
    ASSERT_EQ(manager_->RedoTo(nullptr), S_OK);
    EXPECT_EQ(servedBody(0), "edited");
}

// A status above 0 is no failure, for the read and for the change.
TEST_F(CustomFunctionControllerTest, AReplyWithStatusOneIsSuccess)
{
    // Replaces the reply registered in SetUp. Status 1 is S_FALSE, which passes SUCCEEDED; a check
    // for equality with S_OK would reject it. The controller's own calls still return S_OK, so the
    // status is not passed on.
    agent_->respond(getCustomFunctionsRequestId, FakeRemoteAgent::makeResult(1, served_.get()));
    agent_->respond(modifyCustomFunctionRequestId, FakeRemoteAgent::makeResult(1));
    ComPtr<sa::IPQXCustomFunctions> functions;
    ASSERT_EQ(controller_->GetCustomFunctions(functions.put()), S_OK);
    EXPECT_EQ(functionsText(functions.get()), "Tax:old,Discount:rate");
    // Names are compared without regard to case, so DISCOUNT is no rename of Discount.
    EXPECT_EQ(modify(testsupport::variantOf(u"Discount"), newFunction(u"DISCOUNT", 2, u"half").get()), S_OK);
    EXPECT_EQ(servedBody(1), "half");
    EXPECT_EQ(undoable(), 1u);
}

// ---- Vetoes ----

TEST_F(CustomFunctionControllerTest, TheFirstSinksVetoStopsTheChangeBeforeAnythingIsSentOrCopied)
{
    // Connected after the fixture's sink, so it is next in line for each event; its zero count
    // below proves that the veto ends the round.
    const ComPtr<testsupport::RecordingSink> second = testsupport::makeSink(DIID__IPQXCustomFunctionControllerEvents);
    const DWORD secondCookie =
        testsupport::advise(controller_.get(), DIID__IPQXCustomFunctionControllerEvents, second.get());
    // Only OnChanging can veto, because it alone carries ErrorCode and ErrorInfo. The sink's code
    // comes back from Modify unchanged.
    sink_->vetoOn(dispIdCustomFunctionOnChanging, vetoCode, sinkError(u"refused by sink").get());

    // Going from syntax 1 to 2 is a permitted change: it passes the argument checks and gets as
    // far as the event.
    EXPECT_EQ(modify(testsupport::variantOf(u"Tax"), newFunction(u"Tax", 2, u"new").get()), vetoCode);
    EXPECT_EQ(takeErrorText(), "refused by sink") << "the sink's own text reaches the client";

    EXPECT_EQ(second->callCount(), 0u) << "no sink after the vetoing one hears the event";
    EXPECT_EQ(sink_->callCount(), 1u) << "no OnChanged";
    // The read cannot be avoided, since Modify has to find the function before it can announce the
    // change.
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{getCustomFunctionsRequestId}));
    EXPECT_EQ(servedBody(0), "old");
    EXPECT_EQ(undoable(), 0u);
    // TearDown disconnects only the fixture's own cookie, so this connection has to be ended here.
    testsupport::unadvise(controller_.get(), DIID__IPQXCustomFunctionControllerEvents, secondCookie);
}

TEST_F(CustomFunctionControllerTest, AVetoDuringUndoLeavesTheFunctionAsItWas)
{
    ASSERT_EQ(modify(testsupport::variantOf(u"Tax"), newFunction(u"Tax", 1, u"new").get()), S_OK);
    // Set only after the first change, which has to go through for a unit to exist that can be
    // undone.
    sink_->vetoOn(dispIdCustomFunctionOnChanging, vetoCode, sinkError(u"refused by sink").get());
    const std::size_t before = agent_->calls().size();

    EXPECT_EQ(manager_->UndoTo(nullptr), vetoCode);
    EXPECT_EQ(servedBody(0), "new");
    // The reverse execution has begun on the agent before the event is raised, so it is logged
    // even for a vetoed undo; the 276 that would follow is not.
    EXPECT_EQ(callsFrom(before), (Texts{"ExecuteReverse"})) << "nothing is sent for the refused undo";
    EXPECT_EQ(unitsOn(*manager_, false), 0u) << "nothing went to the redo stack";
}

// ---- The server and the agent ----

TEST_F(CustomFunctionControllerTest, AChangeTheServerRefusesIsTakenBackAndNotFiled)
{
    // Only the change is refused; the reply to 275 from SetUp still stands, so Modify gets past
    // the read and fails on its second request.
    agent_->respond(modifyCustomFunctionRequestId,
                    FakeRemoteAgent::makeResult(serverRefuses, nullptr, u"The report is read-only."));
    EXPECT_EQ(modify(testsupport::variantOf(u"Tax"), newFunction(u"Tax", 1, u"new").get()), serverRefuses);
    EXPECT_EQ(takeErrorText(), "The report is read-only.");
    EXPECT_EQ(servedBody(0), "old");
    EXPECT_EQ(undoable(), 0u);
}

TEST_F(CustomFunctionControllerTest, WithoutAnAgentEveryCallThatSendsIsTheInternalError)
{
    // The cases stop at different requests: with nothing read yet Modify already needs the agent
    // for 275, with the collection kept it first needs it for 276. The unread case runs first
    // because the other one leaves a collection behind.
    const struct {
        const char* what;
        bool readFirst;  // the collection is kept before the agent goes
    } cases[] = {{"nothing read yet", false}, {"the collection kept", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous round ended with the agent cleared, so it is set again for the read in the
        // second case.
        ASSERT_EQ(controller_->put_RemoteAgent(agent_->asAgent()), S_OK);
        if (c.readFirst) {
            ComPtr<sa::IPQXCustomFunctions> functions;
            ASSERT_EQ(controller_->GetCustomFunctions(functions.put()), S_OK);
        }
        ASSERT_EQ(controller_->put_RemoteAgent(nullptr), S_OK);
        EXPECT_EQ(modify(testsupport::variantOf(u"Tax"), newFunction(u"Tax", 1, u"new").get()), remoteAgentNotSet);
        const Reported reported = takeReported();
        EXPECT_EQ(reported.hr, remoteAgentNotSet);
        EXPECT_EQ(reported.description, u"The remote agent is not set");
        EXPECT_EQ(servedBody(0), "old");
        EXPECT_EQ(undoable(), 0u);
    }
    // A controller that was never given an agent must fail just like one whose agent was taken
    // away.
    ComPtr<IPQXCustomFunctionController> fresh =
        testsupport::makeObject<tolvark::CCustomFunctionController, IPQXCustomFunctionController>();
    ComPtr<sa::IPQXCustomFunctions> functions;
    EXPECT_EQ(fresh->GetCustomFunctions(functions.put()), remoteAgentNotSet);
    EXPECT_EQ(takeReported().description, u"The remote agent is not set");
    EXPECT_FALSE(functions);
}

// A reply to 275 without a collection is no answer: E_NOINTERFACE, and nothing is kept, so the next
// call asks the server again.
TEST_F(CustomFunctionControllerTest, AReadReplyWithoutTheCollectionIsNoInterfaceAndKeepsNothing)
{
    // One reply has no object and the other has one that does not offer the collection interface;
    // both must end in the same code.
    const struct {
        const char* what;
        ComPtr<IUnknown> reply;
    } cases[] = {
        {"no reply object", nullptr},
        {"a function instead of the collection", ComPtr<IUnknown>(newFunction(u"Tax", 1, u"old").get())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        agent_->respond(getCustomFunctionsRequestId, FakeRemoteAgent::makeResult(S_OK, c.reply.get()));
        ComPtr<sa::IPQXCustomFunctions> functions;
        EXPECT_EQ(controller_->GetCustomFunctions(functions.put()), E_NOINTERFACE);
        EXPECT_FALSE(functions);
        EXPECT_EQ(takeReported().hr, E_NOINTERFACE);
        // Modify does its own read and so fails the same way. A bad reply kept from the call
        // before would show up here as a different result.
        EXPECT_EQ(modify(testsupport::variantOf(u"Tax"), newFunction(u"Tax", 1, u"new").get()), E_NOINTERFACE);
        EXPECT_EQ(takeReported().hr, E_NOINTERFACE);
    }
    agent_->respond(getCustomFunctionsRequestId, FakeRemoteAgent::makeResult(S_OK, served_.get()));
    ComPtr<sa::IPQXCustomFunctions> functions;
    ASSERT_EQ(controller_->GetCustomFunctions(functions.put()), S_OK);
    EXPECT_EQ(functionsText(functions.get()), "Tax:old,Discount:rate");
    // Two cases with two failed reads each make four, and the read that succeeds makes five. A
    // smaller number would mean that a failed read had been remembered.
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>(5, getCustomFunctionsRequestId)));
    EXPECT_EQ(agent_->callCount(AgentOperation::ExecuteForward), 0u);
}

// ---- Threads ----

// No lock of the controller is held while its events fire: a sink may call it from another thread
// and wait for the answer.
TEST_F(CustomFunctionControllerTest, ASinkThatCallsTheControllerFromAnotherThreadIsAnswered)
{
    // Starts as a failure so that the check below cannot pass if the event never arrives or the
    // thread never calls.
    HRESULT fromOtherThread = E_FAIL;
    ComPtr<sa::IPQXCustomFunctions> seen;
    sink_->onInvoke([&](testsupport::RecordingSink&, const testsupport::SinkCall& call) {
        // OnChanged is left out because a second read there would replace what was seen before the
        // copy with the new body.
        if (call.dispId != dispIdCustomFunctionOnChanging) {
            return;
        }
        std::thread other([&] { fromOtherThread = controller_->GetCustomFunctions(seen.put()); });
        // Waiting inside the handler is the point of the test: Modify cannot go on until the other
        // thread is answered. If the controller held a lock that GetCustomFunctions needs, both
        // threads would wait for ever and the test would hang rather than fail.
        other.join();
    });
    EXPECT_EQ(modify(testsupport::variantOf(u"Tax"), newFunction(u"Tax", 1, u"new").get()), S_OK);
    EXPECT_EQ(fromOtherThread, S_OK);
    EXPECT_EQ(functionsText(seen.get()), "Tax:old,Discount:rate") << "read before the copy into the item";
    EXPECT_EQ(servedBody(0), "new");
}

// ---- Late binding, properties, tables ----

TEST_F(CustomFunctionControllerTest, ModifyByInvokeWithDispId7AndTheOldNameAsText)
{
    const ComPtr<IDispatch> dispatch = controller_.as<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(dispatch);
    const ComPtr<sa::IPQXCustomFunction> replacement = newFunction(u"TAX", 2, u"new");
    // Arguments in reverse order: NewCustomFunction, then OldCustomFunction.
    ComVariant arguments[] = {testsupport::variantOf(replacement.get()), testsupport::variantOf(u"tax")};
    ASSERT_EQ(arguments[1].type(), VT_BSTR);
    // Plain struct copies that share the strings and objects of the ComVariants. Those keep the
    // ownership, so they must outlive the call and the copies must not be cleared.
    VARIANT raw[] = {arguments[0].get(), arguments[1].get()};
    // Two positional arguments and no named ones.
    DISPPARAMS params{raw, nullptr, 2, 0};
    ComVariant result;
    EXPECT_EQ(dispatch->Invoke(dispIdCustomFunctionModify, IID_NULL, 0x400, DISPATCH_METHOD, &params, result.receive(),
                               nullptr, nullptr),
              S_OK);
    EXPECT_EQ(servedBody(0), "new");
    EXPECT_EQ(undoable(), 1u);

    // And the collection by name, as a late-bound client reads it.
    ComVariant functions;
    ASSERT_EQ(testsupport::callByName(controller_.get(), u"GetCustomFunctions", DISPATCH_METHOD, {}, &functions), S_OK);
    ASSERT_EQ(functions.type(), VT_DISPATCH);
    // The name reads TAX because the replacement's spelling is copied into the item along with its
    // body, even though the lookup ignored case.
    EXPECT_EQ(functionsText(testsupport::query<sa::IPQXCustomFunctions>(functions.get().pdispVal).get()),
              "TAX:new,Discount:rate");
}

TEST_F(CustomFunctionControllerTest, ANullOrForeignRemoteAgentOrUndoManagerClearsIt)
{
    ComPtr<IUnknown> held;
    ASSERT_EQ(controller_->get_RemoteAgent(held.put()), S_OK);
    EXPECT_EQ(identityOf(held.get()), identityOf(agent_->asAgent()));
    ASSERT_EQ(controller_->get_UndoManager(held.put()), S_OK);
    EXPECT_EQ(identityOf(held.get()), identityOf(manager_.get()));

    // Something that is neither: the agent is cleared quietly, the manager with the query's code.
    EXPECT_EQ(controller_->put_RemoteAgent(served_.get()), S_OK);
    EXPECT_EQ(controller_->put_UndoManager(served_.get()), E_NOINTERFACE);
    EXPECT_EQ(takeReported().hr, E_NOINTERFACE);
    ASSERT_EQ(controller_->get_RemoteAgent(held.put()), S_OK);
    EXPECT_FALSE(held);
    // The setter that returned E_NOINTERFACE has still dropped the old manager: a failed put does
    // not leave the previous value in place.
    ASSERT_EQ(controller_->get_UndoManager(held.put()), S_OK);
    EXPECT_FALSE(held);

    // Both are set again so that the null case starts from held objects and not from the already
    // cleared state.
    ASSERT_EQ(controller_->put_RemoteAgent(agent_->asAgent()), S_OK);
    ASSERT_EQ(controller_->put_UndoManager(manager_.get()), S_OK);
    EXPECT_EQ(controller_->put_RemoteAgent(nullptr), S_OK);
    EXPECT_EQ(controller_->put_UndoManager(nullptr), S_OK);
    ASSERT_EQ(controller_->get_RemoteAgent(held.put()), S_OK);
    EXPECT_FALSE(held);
    ASSERT_EQ(controller_->get_UndoManager(held.put()), S_OK);
    EXPECT_FALSE(held);

    // Without a manager a change is made once and filed nowhere.
    ASSERT_EQ(controller_->put_RemoteAgent(agent_->asAgent()), S_OK);
    EXPECT_EQ(modify(testsupport::variantOf(u"Tax"), newFunction(u"Tax", 1, u"new").get()), S_OK);
    EXPECT_EQ(servedBody(0), "new");
    // This counts on the fixture's own pointer to the manager, which outlives the controller's
    // reference and would show a unit filed there.
    EXPECT_EQ(undoable(), 0u);

    EXPECT_EQ(controller_->get_RemoteAgent(nullptr), E_POINTER);
    EXPECT_EQ(controller_->get_UndoManager(nullptr), E_POINTER);
    EXPECT_EQ(controller_->GetCustomFunctions(nullptr), E_POINTER);
    // The error information belongs to the last of the three calls, so a null out pointer is
    // reported with the controller's unit as its source too.
    EXPECT_EQ(takeReported().sourceFile, unit);
}

TEST_F(CustomFunctionControllerTest, LocaleIdStartsAt1024AndAdviseConnectsNothing)
{
    LONG localeId = 0;
    EXPECT_EQ(controller_->get_LocaleID(&localeId), S_OK);
    EXPECT_EQ(localeId, 1024);
    EXPECT_EQ(controller_->put_LocaleID(0x0809), S_OK);
    EXPECT_EQ(controller_->get_LocaleID(&localeId), S_OK);
    EXPECT_EQ(localeId, 0x0809);
    EXPECT_EQ(controller_->get_LocaleID(nullptr), E_POINTER);

    const ComPtr<testsupport::RecordingSink> other = testsupport::makeSink(DIID__IPQXCustomFunctionControllerEvents);
    // Both methods report success without connecting the sink. Events go only to sinks connected
    // through the connection point, as the fixture's is, which is why the change below reaches
    // that one twice and this one not at all.
    EXPECT_EQ(controller_->Advise(other.get()), S_OK);
    EXPECT_EQ(controller_->Unadvise(other.get()), S_OK);
    ASSERT_EQ(modify(testsupport::variantOf(u"Tax"), newFunction(u"Tax", 1, u"new").get()), S_OK);
    EXPECT_EQ(other->callCount(), 0u);
    EXPECT_EQ(sink_->callCount(), 2u);
}

TEST_F(CustomFunctionControllerTest, DispatchTableIsSoundAndNamesEachMemberOnce)
{
    testsupport::expectSoundTable(tolvark::CCustomFunctionController::dispatchTable());
    const ComPtr<IDispatch> dispatch = controller_.as<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(dispatch);
    // Late-bound clients may have these numbers stored in place of the names, so an existing
    // member must keep its number.
    const std::pair<const char16_t*, DISPID> members[] = {
        {u"RemoteAgent", 1},        {u"Advise", 2}, {u"Unadvise", 3}, {u"LocaleID", 4}, {u"UndoManager", 5},
        {u"GetCustomFunctions", 6}, {u"Modify", 7},
    };
    for (const auto& [name, id] : members) {
        // GetIDsOfNames takes non-const strings but only reads them, which makes the cast of a
        // literal acceptable.
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        // Starts as unknown so that a call which succeeds without writing a number does not pass.
        DISPID found = DISPID_UNKNOWN;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0x400, &found), S_OK);
        EXPECT_EQ(found, id);
    }
    // Ten entries for seven names: RemoteAgent, LocaleID and UndoManager each have a getter and a
    // setter, which makes six, and the four methods have one entry each.
    EXPECT_EQ(tolvark::CCustomFunctionController::dispatchTable().entries().size(), 10u);
}

// An outer object that aggregates nothing of its own: enough to hold an inner one.
class Outer final : public platform::com::ComObject<Outer, IUnknown> {};

// The class table's row 158 makes the controller, with its error and event interfaces.
TEST_F(CustomFunctionControllerTest, TheClassTableMakesTheController)
{
    const auto entries = tolvark::objectMapEntries();
    const auto entry = std::find_if(entries.begin(), entries.end(), [](const auto& e) {
        return e.registration.clsid == CLSID_CustomFunctionController;
    });
    // Stops the test here when the class is not in the table, since the lines below dereference
    // the iterator.
    ASSERT_NE(entry, entries.end());
    ASSERT_NE(entry->create, nullptr);
    EXPECT_EQ(std::string(entry->registration.progId), "OmbrelReports.CustomFunctionController.2");
    ComPtr<IUnknown> made;
    ASSERT_EQ(entry->create(nullptr, IID_IUnknown, made.putVoid()), S_OK);
    EXPECT_TRUE(made.as<IPQXCustomFunctionController>(IPQXCustomFunctionController::iid));
    const ComPtr<ISupportErrorInfo> errors = made.as<ISupportErrorInfo>(IID_ISupportErrorInfo);
    ASSERT_TRUE(errors);
    // S_OK tells a client that error information belongs to a failure of this interface; for the
    // other two S_FALSE tells it not to look for any.
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IPQXCustomFunctionController::iid), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IConnectionPointContainer), S_FALSE);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);

    const ComPtr<IConnectionPointContainer> container =
        made.as<IConnectionPointContainer>(IID_IConnectionPointContainer);
    ASSERT_TRUE(container);
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(DIID__IPQXCustomFunctionControllerEvents, point.put()), S_OK);
    EXPECT_TRUE(point);

    // Aggregated, its interfaces answer for the outer object.
    ComPtr<IUnknown> outer;
    ASSERT_EQ(Outer::Create(nullptr, IID_IUnknown, outer.putVoid()), S_OK);
    ComPtr<IUnknown> inner;
    // COM allows only IUnknown to be requested when an object is created inside an outer one. The
    // pointer returned is the inner object's own unknown, which does not forward to the outer.
    ASSERT_EQ(entry->create(outer.get(), IID_IUnknown, inner.putVoid()), S_OK);
    // Declared last so that it is released first: its reference is counted on the outer object,
    // which must still exist then.
    ComPtr<IPQXCustomFunctionController> aggregated;
    // The query has to go through the inner unknown, because the outer object does not pass on the
    // controller's interface.
    ASSERT_EQ(inner->QueryInterface(IPQXCustomFunctionController::iid, aggregated.putVoid()), S_OK);
    EXPECT_EQ(identityOf(aggregated.get()), identityOf(outer.get()));
}

}  // namespace
}  // namespace customfunctiontest
