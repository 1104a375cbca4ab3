// Tests of vetoes: the two helpers on their own, and a sink refusing a change made by an action,
// both committed directly and run through the agent and the undo manager: the first of two sinks
// vetoes and the second never hears of it, the client reads the sink's own text whether the sink
// handed its error object over as VT_UNKNOWN or as VT_DISPATCH, no sinks, a positive code, an empty
// ErrorInfo, and a failed send shown as the change and its reversal with nothing filed.
#include "shared/lib/veto.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "tests/shared/lib/actionTestSupport.h"
#include "tests/shared/lib/sa_errorTestSupport.h"

namespace {

using namespace actiontest;
using namespace sa_error::test;
using platform::com::VetoResult;
using testsupport::RecordingSink;

using Names = std::vector<std::u16string>;
using Log = std::vector<std::string>;

// The top bit is set, so the cast gives a negative LONG, and a negative code is what makes a veto.
// The codes 1, 5 and 7 used in the tests below are positive and stop nothing.
constexpr HRESULT refused = static_cast<HRESULT>(0x80041301);

// A sink that answers every before-change event with a code and an error object, handed over as
// VT_UNKNOWN or as VT_DISPATCH.
class VetoingSink final : public platform::com::ComObject<VetoingSink, IDispatch> {
public:
    // A null error is allowed: the sink then answers with its code and leaves ErrorInfo empty.
    VetoingSink(LONG code, ComPtr<IUnknown> error, VARTYPE type) : code_(code), error_(std::move(error)), type_(type) {}

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // DISPPARAMS holds the arguments in reverse order, so the last two of a before-change event,
    // ErrorCode and ErrorInfo, are rgvarg[1] and rgvarg[0]. Both are by-reference arguments and
    // are written through their pointers.
    HRESULT Invoke(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        ++calls;
        // The ids of the before-change events start at dispIdOnChanging (5). The after-change
        // events 1 to 4 have no ErrorCode or ErrorInfo, so writing an answer there would overwrite
        // the event's own arguments.
        if (dispId < dispIdOnChanging || params == nullptr || params->cArgs < 2) {
            return S_OK;
        }
        *params->rgvarg[1].plVal = code_;
        VARIANT* info = params->rgvarg[0].pvarVal;
        // The variant belongs to the caller and may hold a value already. Clearing it releases
        // that value and leaves VT_EMPTY, which is also the answer when error_ is null.
        VariantClear(info);
        if (error_) {
            if (type_ == VT_DISPATCH) {
                ComPtr<IDispatch> dispatch = error_.as<IDispatch>(IID_IDispatch);
                info->vt = VT_DISPATCH;
                info->pdispVal = dispatch.detach();
            } else {
                info->vt = VT_UNKNOWN;
                // The temporary ComPtr takes a reference of its own and detach gives it to the
                // variant, whose owner releases it. error_ keeps its reference, so the sink can
                // answer again.
                info->punkVal = ComPtr<IUnknown>(error_).detach();
            }
        }
        // S_OK even for a refusal: the veto travels in ErrorCode, not in the result of Invoke.
        return S_OK;
    }

    // Counted before the event id is looked at, so after-change events count too. A total of 1
    // after a vetoed add therefore also shows that OnAdded never arrived.
    std::atomic<int> calls{0};

private:
    ~VetoingSink() override = default;
    // The event interface is a dispinterface, which has no methods beyond those of IDispatch, so a
    // request for its IID is answered with the IDispatch pointer.
    HRESULT queryOther(REFIID riid, void** ppv) noexcept override
    {
        if (riid == DIID_NamesEvents) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return platform::com::ComObject<VetoingSink, IDispatch>::queryOther(riid, ppv);
    }

    LONG code_;
    ComPtr<IUnknown> error_;
    VARTYPE type_;
};

// Returns the concrete class so that a test can read calls. The downcast holds because the object
// was made as a VetoingSink one line earlier.
ComPtr<VetoingSink> newVetoingSink(LONG code, IUnknown* error, VARTYPE type = VT_UNKNOWN)
{
    ComPtr<IDispatch> made = testsupport::makeObject<VetoingSink, IDispatch>(code, ComPtr<IUnknown>(error), type);
    return ComPtr<VetoingSink>(static_cast<VetoingSink*>(made.get()));
}

// Null gives an empty text, so a missing error object fails the comparison in the test and does
// not crash it.
std::u16string descriptionOf(IErrorInfo* error)
{
    ComBstr text;
    if (error != nullptr) {
        error->GetDescription(text.receive());
    }
    return text.toU16String();
}

// ---------------------------------------------------------------------------------------------
// The helpers.

class VetoHelperTest : public ErrorTest {};

TEST_F(VetoHelperTest, RaiseThrowsOnlyANegativeCodeWithTheSinksErrorObject)
{
    ComPtr<IErrorInfo> reason = plainError(u"sink", u"no");
    EXPECT_NO_THROW(tolvark::raiseVeto(VetoResult{}));
    // The sign of the code decides, not the presence of an error object: 5 with a reason does not
    // throw.
    EXPECT_NO_THROW(tolvark::raiseVeto(VetoResult{5, reason}));
    const _com_error error = raised([&] { tolvark::raiseVeto(VetoResult{refused, reason}); });
    EXPECT_EQ(error.Error(), refused);
    EXPECT_EQ(error.ErrorInfo(), reason.get());
    const _com_error bare = raised([&] { tolvark::raiseVeto(VetoResult{E_FAIL, nullptr}); });
    EXPECT_EQ(bare.Error(), E_FAIL);
    EXPECT_EQ(bare.ErrorInfo(), nullptr);
}

TEST_F(VetoHelperTest, PublishReturnsTheCodeWithTheSinksErrorObjectAsTheThreadsError)
{
    ComPtr<IErrorInfo> reason = plainError(u"sink", u"no");
    EXPECT_EQ(tolvark::publishVeto(VetoResult{refused, reason}), refused);
    // Taking the error also removes it from the thread, so the next steps start with none.
    EXPECT_EQ(takeThreadError(), reason);

    ComPtr<IErrorInfo> earlier = plainError(u"earlier", u"left over");
    SetErrorInfo(0, earlier.get());
    EXPECT_EQ(tolvark::publishVeto(VetoResult{refused, nullptr}), refused);
    EXPECT_FALSE(takeThreadError()) << "a veto without an error object clears the old one";

    SetErrorInfo(0, earlier.get());
    // A code that is no veto comes back as S_OK, not as the 7 passed in.
    EXPECT_EQ(tolvark::publishVeto(VetoResult{7, reason}), S_OK);
    EXPECT_EQ(takeThreadError(), earlier) << "no veto, nothing published";
}

// ---------------------------------------------------------------------------------------------
// Vetoes through an action.

class VetoTest : public NamesUnitFixture {
protected:
    IUnknown* source() const { return static_cast<INamesController*>(controller_.get()); }
    ComPtr<CNameAction> newAdd()
    {
        // True makes it an add action, and the target -1 appends: with the list holding A, the new
        // B lands at index 1. No processor is set here, so CommitDo can be run on the result
        // without the agent.
        ComPtr<CNameAction> action = newAction<CNameAction>(*controller_, true);
        EXPECT_EQ(action->SetAddTarget(-1, newItem(u"B").get()), S_OK);
        return action;
    }
    // Runs the add through the agent and the manager.
    HRESULT executeAdd()
    {
        // The local reference ends with this method, so afterwards the tests look at the filed
        // unit through the manager.
        ComPtr<CNameAction> action = newAdd();
        EXPECT_EQ(action->put_Processor(agent_->asAgent()), S_OK);
        return action->Execute(manager_.get());
    }
};

TEST_F(VetoTest, TheFirstOfTwoSinksVetoesAndTheClientReadsItsTextHoweverItWasHandedOver)
{
    for (const VARTYPE type : {VT_UNKNOWN, VT_DISPATCH}) {
        for (const bool throughTheAgent : {false, true}) {
            SCOPED_TRACE(std::string(type == VT_UNKNOWN ? "VT_UNKNOWN" : "VT_DISPATCH") +
                         (throughTheAgent ? ", through the agent" : ", committed directly"));
            ComPtr<IPQXResultInfo> reason = newResult(refused, u"the sink refuses");
            ComPtr<VetoingSink> first = newVetoingSink(refused, reason.get(), type);
            ComPtr<RecordingSink> second = testsupport::makeSink(DIID_NamesEvents);
            // The order of these two calls matters: the vetoing sink must be advised first, or the
            // recording sink would hear the event before the refusal.
            const DWORD firstCookie = testsupport::advise(source(), DIID_NamesEvents, first.get());
            const DWORD secondCookie = testsupport::advise(source(), DIID_NamesEvents, second.get());
            // The agent is shared by the four turns of the two loops, so its log is emptied before
            // each run.
            agent_->clearLog();

            const HRESULT hr = throughTheAgent ? executeAdd() : newAdd()->CommitDo();
            EXPECT_EQ(hr, refused);
            ComPtr<IErrorInfo> error = takeThreadError();
            ASSERT_TRUE(error);
            EXPECT_EQ(descriptionOf(error.get()), u"the sink refuses");
            if (!throughTheAgent) {
                EXPECT_EQ(identityOf(error.get()), identityOf(reason.get())) << "the sink's own object";
            }
            EXPECT_EQ(first->calls, 1);
            EXPECT_EQ(second->callCount(), 0u) << "no sink after the vetoing one hears the event";
            EXPECT_EQ(controller_->names(), (Names{u"A"}));
            EXPECT_EQ(agent_->callTexts(), throughTheAgent ? Log{"ExecuteForward"} : Log{}) << "nothing was sent";
            EXPECT_EQ(unitsOf(*manager_, true).size(), 0u);

            // Both sinks must go before the next turn. A vetoing sink left behind would answer
            // ahead of the new one, whose count would then stay at 0.
            testsupport::unadvise(source(), DIID_NamesEvents, firstCookie);
            testsupport::unadvise(source(), DIID_NamesEvents, secondCookie);
        }
    }
}

TEST_F(VetoTest, WithoutSinksOrWithAPositiveCodeTheChangeGoesOn)
{
    ASSERT_EQ(executeAdd(), S_OK) << "no sinks";
    EXPECT_EQ(controller_->names(), (Names{u"A", u"B"}));

    ComPtr<IPQXResultInfo> reason = newResult(refused, u"only a remark");
    ComPtr<VetoingSink> positive = newVetoingSink(1, reason.get());
    ComPtr<RecordingSink> second = testsupport::makeSink(DIID_NamesEvents);
    testsupport::advise(source(), DIID_NamesEvents, positive.get());
    testsupport::advise(source(), DIID_NamesEvents, second.get());
    ASSERT_EQ(executeAdd(), S_OK);
    EXPECT_FALSE(takeThreadError());
    EXPECT_EQ(controller_->names(), (Names{u"A", u"B", u"B"}));
    EXPECT_EQ(second->callCount(), 2u) << "OnAdding and OnAdded reach every sink";
    EXPECT_EQ(unitsOf(*manager_, true).size(), 2u);
}

TEST_F(VetoTest, AVetoWithAnEmptyErrorInfoAbortsWithTheCodeAlone)
{
    ComPtr<VetoingSink> sink = newVetoingSink(E_FAIL, nullptr);
    testsupport::advise(source(), DIID_NamesEvents, sink.get());
    // An unrelated error is left on the thread first, so the test shows that the veto removes it
    // and does not pass it off as the sink's reason.
    SetErrorInfo(0, plainError(u"earlier", u"left over").get());
    EXPECT_EQ(newAdd()->CommitDo(), E_FAIL);
    EXPECT_FALSE(takeThreadError()) << "the veto carries no error object";
    EXPECT_EQ(controller_->names(), (Names{u"A"}));
}

TEST_F(VetoTest, AVetoOfTheUndoLeavesTheUnitUndoable)
{
    ComPtr<CNameAction> action = newAdd();
    ASSERT_EQ(action->put_Processor(agent_->asAgent()), S_OK);
    ASSERT_EQ(action->Execute(manager_.get()), S_OK);
    // The sink is advised after the add has run, so the first event it can refuse is the
    // OnRemoving of the undo.
    ComPtr<VetoingSink> sink = newVetoingSink(refused, newResult(refused, u"keep it").get());
    const DWORD cookie = testsupport::advise(source(), DIID_NamesEvents, sink.get());
    EXPECT_EQ(manager_->UndoTo(nullptr), refused);
    EXPECT_EQ(descriptionOf(takeThreadError().get()), u"keep it");
    EXPECT_EQ(controller_->names(), (Names{u"A", u"B"}));
    testsupport::unadvise(source(), DIID_NamesEvents, cookie);
    // Do runs the direction that is due. Had the refused undo counted as done, this call would add
    // B a second time and the list would read A, B, B instead of A.
    EXPECT_EQ(action->Do(nullptr), S_OK) << "the next run is still the undo";
    EXPECT_EQ(controller_->names(), (Names{u"A"}));
}

TEST_F(VetoTest, AFailedSendShowsAsTheChangeAndItsReversalAndNothingIsFiled)
{
    ComPtr<RecordingSink> sink = testsupport::makeSink(DIID_NamesEvents);
    testsupport::advise(source(), DIID_NamesEvents, sink.get());
    // 901 is the id of the add request, so the failure meets the sending of the add. The list
    // already holds B by then, which is why the sink hears four events: adding, added, removing,
    // removed.
    agent_->respond(901, FakeRemoteAgent::makeResult(E_FAIL, nullptr, u"the server is gone"));
    EXPECT_EQ(executeAdd(), E_FAIL);
    EXPECT_EQ(descriptionOf(takeThreadError().get()), u"the server is gone");
    std::vector<DISPID> heard;
    for (const testsupport::SinkCall& call : sink->calls()) {
        heard.push_back(call.dispId);
    }
    EXPECT_EQ(heard, (std::vector<DISPID>{dispIdOnAdding, dispIdOnAdded, dispIdOnRemoving, dispIdOnRemoved}));
    EXPECT_EQ(agent_->callTexts(), (Log{"ExecuteForward", "ForwardRequest:901"}));
    EXPECT_EQ(controller_->names(), (Names{u"A"}));
    EXPECT_EQ(unitsOf(*manager_, true).size(), 0u);
}

}  // namespace
