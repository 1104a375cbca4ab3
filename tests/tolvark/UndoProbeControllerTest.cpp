// The probe build's names controller in process, on a fake remote agent and an undo manager: what
// the client scenario "undo" does not reach. A remove and its undo and redo through the agent, a
// vetoed remove, no agent (both submit paths), the RemoteAgent and UndoManager properties, a direct
// add undone and redone with its own requests sent outside the client's transactions, a direct add
// taken back when the transactions cannot be begun again, bad indexes, and the members by name.
// The field, request and result classes are the report server's, made creatable by CLSID here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/UndoManager.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/ResultInfoInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/support/ComTestSupport.h"
#include "tests/support/LibraryClasses.h"
#include "tests/tolvark/probe/ProbeController.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::AgentCall;
using platform::reportserver::AgentOperation;
using platform::reportserver::FakeRemoteAgent;
using tolvark::probe::CProbeNamesController;
using Texts = std::vector<std::string>;

// The literal is above the range of a signed 32-bit HRESULT, hence the cast. It is what Add
// returns on either path when no agent is set.
constexpr HRESULT remoteAgentNotSet = static_cast<HRESULT>(0x80041014);

// The report server's classes the controller, its actions and the agent make by CLSID, served in
// this process from the built library for the object's lifetime.
class ReportServerClasses : public testsupport::ServedClasses {
public:
    ReportServerClasses()
        : ServedClasses(REPORTSERVER_LIBRARY,
                        {CLSID_Field, CLSID_AddElementRequest, CLSID_RemoveElementRequest, CLSID_ResultInfo})
    {
    }
};

// GetErrorInfo removes the error object from the thread as it returns it, so a second call without
// a new error gives an empty string. That keeps one call's message from being taken for the next
// one's.
std::string takeErrorText()
{
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) != S_OK || !info) {
        return {};
    }
    ComBstr description;
    info->GetDescription(description.receive());
    return description.toUtf8();
}

// Each test gets its own agent, controller, undo manager and sink, wired together in SetUp. Tests
// then change the list through the controller and compare four things: the items, the agent's call
// log, the undo stack and the events.
class UndoProbeControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The agent and the controller are made by the member initialisers, where nothing can be
        // asserted, so they are checked here before their first use.
        ASSERT_TRUE(agent_);
        ASSERT_TRUE(names_);
        ASSERT_EQ(platform::com::createUndoManager(nullptr, IOleUndoManager::iid, manager_.putVoid()), S_OK);
        ASSERT_EQ(names_->put_RemoteAgent(agent_->asAgent()), S_OK);
        ASSERT_EQ(names_->put_UndoManager(manager_.get()), S_OK);
        cookie_ = testsupport::advise(names_.get(), DIID_ProbeNamesEvents, sink_.get());
    }
    // Runs even when SetUp stopped early, so the manager may still be null here.
    void TearDown() override
    {
        // Units hold the controller, which holds the manager: emptied as a container does.
        if (manager_) {
            // A null unit means the whole undo and redo stacks. Without this the units, the
            // controller and the manager would keep one another alive through their references.
            EXPECT_EQ(manager_->DiscardFrom(nullptr), S_OK);
        }
        testsupport::unadvise(names_.get(), DIID_ProbeNamesEvents, cookie_);
    }

    // Reads the list back through the controller's public members. It uses EXPECT because a fatal
    // assertion cannot be used in a function that returns a value. If get_Count fails, the count
    // stays 0 and the result is empty.
    Texts items() const
    {
        LONG count = 0;
        EXPECT_EQ(names_->get_Count(&count), S_OK);
        Texts result;
        for (LONG i = 0; i < count; ++i) {
            ComBstr name;
            EXPECT_EQ(names_->get_Item(i, name.receive()), S_OK);
            result.push_back(name.toUtf8());
        }
        return result;
    }
    // With direct left false the add goes through the agent's ExecuteForward; with true the
    // controller sends its own request. A failed assertion leaves only this helper, not the
    // calling test.
    void add(std::u16string_view name, bool direct = false)
    {
        ComBstr text(name);
        ASSERT_EQ(names_->Add(text.get(), direct ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    }
    // Counts the units on the undo stack by walking its enumerator; units waiting to be redone are
    // not included.
    std::size_t undoable() const
    {
        ComPtr<IEnumOleUndoUnits> units;
        EXPECT_EQ(manager_->EnumUndoable(units.put()), S_OK);
        std::size_t count = 0;
        IOleUndoUnit* unit = nullptr;
        ULONG fetched = 0;
        while (units && units->Next(1, &unit, &fetched) == S_OK && fetched == 1) {
            // Next hands out a reference with each unit, and only the number is wanted, so it is
            // given back at once.
            unit->Release();
            ++count;
        }
        return count;
    }
    // The calls the agent logged from `from` on, as text.
    Texts callsFrom(std::size_t from) const
    {
        const Texts all = agent_->callTexts();
        // A start at or past the end gives an empty list instead of an invalid iterator. With 8
        // logged calls and a start of 6, the last two are returned.
        return from < all.size() ? Texts(all.begin() + static_cast<std::ptrdiff_t>(from), all.end()) : Texts{};
    }

    // Declared first, so the classes are served before the agent and the controller are made, and
    // are withdrawn only after both have been released.
    ReportServerClasses classes_;
    ComPtr<FakeRemoteAgent> agent_ = FakeRemoteAgent::create();
    ComPtr<IProbeNames> names_ = testsupport::makeObject<CProbeNamesController, IProbeNames>();
    ComPtr<IOleUndoManager> manager_;
    ComPtr<testsupport::RecordingSink> sink_ = testsupport::makeSink(DIID_ProbeNamesEvents);
    DWORD cookie_ = 0;
};

// Removes the middle one of three names, so that a field put back at the wrong place would show in
// the order. UndoTo and RedoTo with null handle only the topmost unit, here the remove, and leave
// the three adds alone.
TEST_F(UndoProbeControllerTest, ARemoveAndItsUndoAndRedoGoThroughTheAgent)
{
    add(u"A");
    add(u"B");
    add(u"C");
    const std::size_t before = agent_->calls().size();
    ASSERT_EQ(names_->Remove(1), S_OK);
    EXPECT_EQ(items(), (Texts{"A", "C"}));
    ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);
    EXPECT_EQ(items(), (Texts{"A", "B", "C"})) << "the removed field is back where it stood";
    ASSERT_EQ(manager_->RedoTo(nullptr), S_OK);
    EXPECT_EQ(items(), (Texts{"A", "C"}));

    EXPECT_EQ(callsFrom(before), (Texts{"ExecuteForward", "ForwardRequest:902", "ExecuteReverse", "ReverseRequest:901",
                                        "ExecuteForward", "ForwardRequest:902"}));
    const std::vector<AgentCall> calls = agent_->calls();
    // Positions count from the log size taken before the remove: +0 is ExecuteForward, +1 its
    // request 902, +2 ExecuteReverse and +3 its request 901. The remove is therefore at +1 and the
    // put-back at +3.
    const AgentCall& removeSent = calls[before + 1];
    EXPECT_EQ(removeSent.requestClass, "RemoveElementRequest");
    ASSERT_NE(removeSent.argument("Index"), nullptr);
    EXPECT_EQ(removeSent.argument("Index")->text, "1");
    ASSERT_NE(removeSent.argument("Element"), nullptr);
    EXPECT_EQ(removeSent.argument("Element")->text, "B (kind 0)") << "the field as it was removed";
    const AgentCall& putBack = calls[before + 3];
    EXPECT_EQ(putBack.requestClass, "AddElementRequest");
    EXPECT_EQ(putBack.argument("Index")->text, "1");

    // OnRemoving, OnRemoved, then the undo's OnAdding and OnAdded, then the redo's pair, each
    // naming kind 1 and index 1 (the three adds before are left out).
    const std::vector<testsupport::SinkCall> events = sink_->calls();
    // Each change fires two events: three adds make 6, then the remove, its undo and its redo make
    // 6 more. The comparison below therefore starts at event 6.
    ASSERT_EQ(events.size(), 12u);
    const DISPID expected[] = {dispIdProbeOnRemoving, dispIdProbeOnRemoved,  dispIdProbeOnAdding,
                               dispIdProbeOnAdded,    dispIdProbeOnRemoving, dispIdProbeOnRemoved};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const testsupport::SinkCall& event = events[6 + i];
        EXPECT_EQ(event.dispId, expected[i]);
        EXPECT_EQ(event.args[0].get().lVal, probeNameKind);
        EXPECT_EQ(event.args[1].get().lVal, 1);
    }
}

// The sink refuses in OnRemoving, before anything has happened, and the caller must get the sink's
// code and message unchanged.
TEST_F(UndoProbeControllerTest, AVetoedRemoveChangesNothingSendsNothingAndFilesNothing)
{
    add(u"A");
    ComPtr<ICreateErrorInfo> made;
    ASSERT_EQ(CreateErrorInfo(made.put()), S_OK);
    ComBstr text(u"A is in use.");
    made->SetDescription(text.get());
    sink_->vetoOn(dispIdProbeOnRemoving, E_ACCESSDENIED, made.get());
    // The earlier add has already been sent, so the list of IDs is compared with this copy rather
    // than with an empty one.
    const std::vector<LONG> sent = agent_->sentIds();

    EXPECT_EQ(names_->Remove(0), E_ACCESSDENIED);
    EXPECT_EQ(takeErrorText(), "A is in use.") << "the sink's own error object reaches the caller";
    EXPECT_EQ(items(), (Texts{"A"}));
    EXPECT_EQ(agent_->sentIds(), sent);
    EXPECT_EQ(undoable(), 1u) << "only the add is filed";
}

// Tries both submit paths, since each must find the missing agent for itself before it touches the
// list or files a unit.
TEST_F(UndoProbeControllerTest, WithoutAnAgentNeitherPathChangesAnything)
{
    ASSERT_EQ(names_->put_RemoteAgent(nullptr), S_OK);
    for (const bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "through the agent");
        ComBstr name(u"A");
        EXPECT_EQ(names_->Add(name.get(), direct ? VARIANT_TRUE : VARIANT_FALSE), remoteAgentNotSet);
        // Reading the message also clears it, so the second pass cannot succeed on the text left
        // by the first.
        EXPECT_NE(takeErrorText(), "");
        EXPECT_EQ(items(), Texts{});
        EXPECT_EQ(undoable(), 0u);
    }
    EXPECT_TRUE(agent_->calls().empty());
}

// Putting an object of the wrong kind is not an error: it returns S_OK and leaves the property
// empty, just as null does.
TEST_F(UndoProbeControllerTest, TheAgentAndManagerPropertiesClearOnNullOrAnotherObject)
{
    ComPtr<IUnknown> held;
    ASSERT_EQ(names_->get_RemoteAgent(held.put()), S_OK);
    EXPECT_EQ(held.get(), static_cast<IUnknown*>(agent_->asAgent()));
    ASSERT_EQ(names_->get_UndoManager(held.put()), S_OK);
    EXPECT_EQ(held.get(), static_cast<IUnknown*>(manager_.get()));

    // The manager is no agent and the agent no manager: each put of the other clears.
    const struct {
        const char* what;
        IUnknown* agentValue;
        IUnknown* managerValue;
    } cases[] = {
        {"null", nullptr, nullptr},
        {"the wrong object", manager_.get(), agent_->asAgent()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both properties are filled again before each case, so an empty result can only come from
        // the puts that follow.
        ASSERT_EQ(names_->put_RemoteAgent(agent_->asAgent()), S_OK);
        ASSERT_EQ(names_->put_UndoManager(manager_.get()), S_OK);
        EXPECT_EQ(names_->put_RemoteAgent(c.agentValue), S_OK);
        EXPECT_EQ(names_->put_UndoManager(c.managerValue), S_OK);
        ASSERT_EQ(names_->get_RemoteAgent(held.put()), S_OK);
        EXPECT_FALSE(held);
        ASSERT_EQ(names_->get_UndoManager(held.put()), S_OK);
        EXPECT_FALSE(held);
    }
    EXPECT_EQ(names_->get_RemoteAgent(nullptr), E_POINTER);
    EXPECT_EQ(names_->get_UndoManager(nullptr), E_POINTER);

    // With no manager a change is made once and filed nowhere.
    ASSERT_EQ(names_->put_RemoteAgent(agent_->asAgent()), S_OK);
    // The agent had to be put back first, as the cases above left it empty and the add would have
    // been refused. The manager stays empty.
    add(u"A");
    EXPECT_EQ(items(), (Texts{"A"}));
    EXPECT_EQ(undoable(), 0u);
}

// With one client transaction open, the undo and the redo each end it, send their request and
// begin it again. The undo of the add sends 902, its redo sends 901.
TEST_F(UndoProbeControllerTest, ADirectAddIsUndoneAndRedoneWithItsOwnRequestsOutsideTheTransactions)
{
    ASSERT_EQ(agent_->BeginTransaction(), S_OK);
    add(u"A", true);
    std::size_t before = agent_->calls().size();
    ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);
    EXPECT_EQ(items(), Texts{});
    EXPECT_EQ(callsFrom(before),
              (Texts{"GetOpenTransactionCount", "EndTransaction", "Prepare", "Prepare", "ExecuteRequest:902", "Prepare",
                     "GetOpenTransactionCount", "BeginTransaction"}));
    // Offset 4 is ExecuteRequest:902, after the count, the EndTransaction and two Prepares. The
    // agent noted 0 open transactions at that moment.
    EXPECT_EQ(agent_->calls()[before + 4].openTransactions, 0) << "sent with the transaction ended";
    before = agent_->calls().size();
    ASSERT_EQ(manager_->RedoTo(nullptr), S_OK);
    EXPECT_EQ(items(), (Texts{"A"}));
    EXPECT_EQ(callsFrom(before),
              (Texts{"GetOpenTransactionCount", "EndTransaction", "Prepare", "Prepare", "ExecuteRequest:901", "Prepare",
                     "GetOpenTransactionCount", "BeginTransaction"}));
    EXPECT_EQ(agent_->openTransactions(), 1);
    EXPECT_EQ(agent_->callCount(AgentOperation::ExecuteForward) + agent_->callCount(AgentOperation::ExecuteReverse), 0u)
        << "a direct unit never hands its action to the agent";
}

// The add is sent successfully and the failure comes only afterwards, so the agent already has the
// element. The controller has to send a remove to cancel it, and the caller still gets the
// original E_FAIL.
TEST_F(UndoProbeControllerTest, ADirectAddWhoseTransactionsCannotBeBegunAgainIsTakenBack)
{
    ASSERT_EQ(agent_->BeginTransaction(), S_OK);
    // Set after the client's own BeginTransaction has succeeded, so it strikes when the controller
    // begins the transaction again after sending the add.
    agent_->failAt(AgentOperation::BeginTransaction, 1, E_FAIL);
    ComBstr name(u"A");
    EXPECT_EQ(names_->Add(name.get(), VARIANT_TRUE), E_FAIL);
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{901, 902})) << "the add, then the take-back";
    EXPECT_EQ(items(), Texts{}) << "the list changes only after the send went through";
    EXPECT_EQ(undoable(), 0u);
    EXPECT_EQ(agent_->openTransactions(), 1) << "the take-back begins the transaction again";
}

// With one item only index 0 is valid. The test takes the nearest value on each side, 1 and -1,
// for both reading and removing.
TEST_F(UndoProbeControllerTest, AnIndexOutsideTheListIsABadIndexAndSendsNothing)
{
    add(u"A");
    const std::size_t before = agent_->calls().size();
    ComBstr name;
    EXPECT_EQ(names_->get_Item(1, name.receive()), DISP_E_BADINDEX);
    EXPECT_EQ(names_->get_Item(-1, name.receive()), DISP_E_BADINDEX);
    EXPECT_EQ(names_->Remove(1), DISP_E_BADINDEX);
    EXPECT_EQ(names_->Remove(-1), DISP_E_BADINDEX);
    // Index 0 is valid here, so E_POINTER can only be due to the null out-pointer.
    EXPECT_EQ(names_->get_Item(0, nullptr), E_POINTER);
    EXPECT_EQ(names_->get_Count(nullptr), E_POINTER);
    EXPECT_EQ(agent_->calls().size(), before);
    EXPECT_EQ(items(), (Texts{"A"}));
}

// Calls the members through their names, as a scripting client would, and checks that arguments
// and results survive the conversion to and from variants.
TEST_F(UndoProbeControllerTest, EveryMemberAnswersByName)
{
    testsupport::expectSoundTable(CProbeNamesController::dispatchTable());
    // Add with its direct flag left out goes through the agent.
    EXPECT_EQ(testsupport::callByName(names_.get(), u"Add", DISPATCH_METHOD, {testsupport::variantOf(u"A")}), S_OK);
    EXPECT_EQ(testsupport::callByName(names_.get(), u"Add", DISPATCH_METHOD,
                                      {testsupport::variantOf(u"B"), testsupport::boolVariant(true)}),
              S_OK);
    // Both adds send request 901, so the IDs alone do not tell the paths apart. The single
    // ExecuteForward does: only the add without the flag went through the agent's undo path.
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{901, 901}));
    EXPECT_EQ(agent_->callCount(AgentOperation::ExecuteForward), 1u);
    ComVariant value;
    ASSERT_EQ(testsupport::callByName(names_.get(), u"Count", DISPATCH_PROPERTYGET, {}, &value), S_OK);
    EXPECT_EQ(value.get().lVal, 2);
    ASSERT_EQ(
        testsupport::callByName(names_.get(), u"Item", DISPATCH_PROPERTYGET, {testsupport::variantOf(LONG{1})}, &value),
        S_OK);
    // The string member of the variant may be read only when the type says it holds one, so this
    // check has to stop the test if it fails.
    ASSERT_EQ(value.type(), VT_BSTR);
    EXPECT_EQ(std::u16string(platform::com::bstrView(value.get().bstrVal)), u"B");
    EXPECT_EQ(testsupport::callByName(names_.get(), u"Remove", DISPATCH_METHOD, {testsupport::variantOf(LONG{0})}),
              S_OK);
    EXPECT_EQ(items(), (Texts{"B"}));
    ASSERT_EQ(testsupport::callByName(names_.get(), u"RemoteAgent", DISPATCH_PROPERTYGET, {}, &value), S_OK);
    EXPECT_EQ(value.type(), VT_UNKNOWN);
    // A null object put by reference clears the manager, the same as calling put_UndoManager with
    // null.
    EXPECT_EQ(testsupport::callByName(names_.get(), u"UndoManager", DISPATCH_PROPERTYPUTREF,
                                      {testsupport::variantOf(static_cast<IUnknown*>(nullptr))}),
              S_OK);
    ComPtr<IUnknown> held;
    ASSERT_EQ(names_->get_UndoManager(held.put()), S_OK);
    EXPECT_FALSE(held);
}

}  // namespace
