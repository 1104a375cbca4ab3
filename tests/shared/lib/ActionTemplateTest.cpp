// Tests of the action templates on a small controller over a list of names: the add/remove
// template's edge cases (an append and the index it really took, the clone taken at the target,
// an undone remove putting back an equal element where it stood), the events each step fires, the
// requests built each way (the id always set first), a request that cannot be made, and the move
// and modify templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shared/lib/actionTestSupport.h"
#include "tests/shared/lib/sa_errorTestSupport.h"

namespace {

using namespace actiontest;
using namespace sa_error::test;
using testsupport::RecordingSink;
using testsupport::SinkCall;

using Names = std::vector<std::u16string>;
using Texts = std::vector<std::string>;

// A sink call as text, such as "OnAdding(2,-1,B)"; a before-change event without its ErrorCode
// and ErrorInfo.
std::string describe(const SinkCall& call)
{
    // The table is indexed by the event's dispid, so its order must match the ids: 1 is OnChanged
    // and 5 is OnChanging. The empty text at 0 just keeps the places aligned, and an id above 8
    // would read past the end.
    static const char* const names[] = {"",           "OnChanged", "OnAdded",    "OnRemoved", "OnMoved",
                                        "OnChanging", "OnAdding",  "OnRemoving", "OnMoving"};
    std::string text = names[call.dispId];
    std::size_t count = call.args.size();
    // The before-change events have the higher ids, so one comparison picks them out. Their last
    // two arguments are dropped; the count is unsigned, so such an event has to carry at least
    // two.
    if (call.dispId >= dispIdOnChanging) {
        count -= 2;
    }
    text += "(";
    for (std::size_t i = 0; i < count; ++i) {
        const VARIANT& value = call.args[i].get();
        // Numbers are the VT_I4 arguments, which here are the kind and the indices. Whatever else
        // remains is read as an object pointer to the element, so an argument of a third type
        // would need its own branch.
        if (value.vt == VT_I4) {
            text += std::to_string(value.lVal);
        } else {
            const std::u16string name = nameOf(value.punkVal);
            // Each UTF-16 unit is narrowed to one char, which suits the plain ASCII names these
            // tests use.
            text += std::string(name.begin(), name.end());
        }
        // The bracket is closed together with the last argument: for 2, -1 and D the loop appends
        // "2,", "-1," and "D)".
        text += i + 1 < count ? "," : ")";
    }
    return text;
}

// An element whose Clone is inherited from the interface it extends, so the clone comes back as
// that base interface; it clones into its own kind, or into a plain item.
struct ISubItem : ITestItem {
    static constexpr IID iid = platform::com::guid("{3B0F6D52-9A41-4C7E-8E25-61D0A4C9B703}");
    using Base = ITestItem;
    virtual HRESULT get_Kind(LONG* kind) = 0;

protected:
    // Protected and not virtual, so nobody can delete an object through the interface; its
    // lifetime runs through Release.
    ~ISubItem() = default;
};

class SubItem final : public platform::com::ComClass<SubItem, ISubItem> {
public:
    static const DispatchTable<SubItem>& dispatchTable()
    {
        static const DispatchTable<SubItem> table{
            platform::com::property(u"Kind", 1, &SubItem::get_Kind),
        };
        return table;
    }
    // The signature is the base interface's, so a caller that wants an ISubItem back has to query
    // the result for it. The flag decides whether that query can succeed.
    HRESULT Clone(VARIANT_BOOL, ITestItem** clone) override
    {
        if (clonesAsPlainItem_) {
            return newItem(u"plain").copyTo(clone);
        }
        // The copy gets the same kind, and false because this line is reached with
        // clonesAsPlainItem_ false; the two trailing values go to the private constructor.
        return Create(nullptr, ITestItem::iid, reinterpret_cast<void**>(clone), kind_, false);
    }
    // A null BSTR is a valid empty string in COM, so success with null is a proper answer for an
    // item without a name.
    HRESULT get_Name(BSTR* name) override
    {
        *name = nullptr;
        return S_OK;
    }
    HRESULT put_Name(BSTR) override { return S_OK; }
    HRESULT get_Kind(LONG* kind) override
    {
        *kind = kind_;
        return S_OK;
    }

private:
    // Constructor and destructor are private so that objects come into being through Create and
    // end with their last reference; the kit needs this friendship to reach both.
    friend platform::com::ClassAccess;
    SubItem(LONG kind, bool clonesAsPlainItem) : kind_(kind), clonesAsPlainItem_(clonesAsPlainItem) {}
    ~SubItem() override = default;

    LONG kind_;
    bool clonesAsPlainItem_;
};

TEST(ActionTemplateCloneTest, AnElementIsClonedThroughTheInterfaceItsCloneAnswers)
{
    ComPtr<ISubItem> item = testsupport::makeObject<SubItem, ISubItem>(LONG{7}, false);
    // Clone hands back an ITestItem, yet an ISubItem comes out, so deepClone has to ask the clone
    // for the element's own interface.
    ComPtr<ISubItem> clone = tolvark::deepClone(item.get(), "test");
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.get(), item.get());
    // Starting from 0 lets a get_Kind that fails or writes nothing show up as a mismatch with 7,
    // although its result is not looked at.
    LONG kind = 0;
    clone->get_Kind(&kind);
    EXPECT_EQ(kind, 7);

    // Here Clone itself succeeds but its object is a plain item that does not answer ISubItem, so
    // the result is null instead of a pointer of the wrong type.
    ComPtr<ISubItem> other = testsupport::makeObject<SubItem, ISubItem>(LONG{7}, true);
    EXPECT_FALSE(tolvark::deepClone(other.get(), "test")) << "a clone of another kind is no element";
    // The cast gives the null a type from which the element interface can be taken; a null element
    // yields a null clone.
    EXPECT_FALSE(tolvark::deepClone(static_cast<ISubItem*>(nullptr), "test"));
}

// A modify action that checks each step before it runs, learns the kind its events carry at run
// time, and whose controller puts a new object in the element's place (so OnChanged names the one
// there after the change). It counts its own steps, which wrap the template's.
class CRecheckedModifyAction final
    : public tolvark::CModifyElementActionImpl<CRecheckedModifyAction, ITestItem, CNamesController, nameKind> {
    using Template = tolvark::CModifyElementActionImpl<CRecheckedModifyAction, ITestItem, CNamesController, nameKind>;

public:
    static constexpr std::string_view unitName = "recheckedmodifyaction";
    static constexpr bool namesElementAfterChange = true;

    // Removing before inserting keeps the index valid: with index 1, A,B,C becomes A,C and then
    // A,Z,C. The other way round, the insert would push B to 2 and the removal at 1 would take out
    // the new element.
    void replaceElement(LONG index, ITestItem* content)
    {
        controller()->removeItem(index);
        // A fresh item is made from the content's name, so the object in the list is neither the
        // old element nor the content the action holds.
        controller()->insertItem(index, newItem(nameOf(content)).get());
    }
    // Reads the list at the moment of the call, so it returns the old object before replaceElement
    // and the new one after it.
    ComPtr<ITestItem> getElement(LONG index) { return controller()->itemAt(index); }
    // The direction is noted before the refusal is thrown, so a refused step is recorded as well.
    // The thrown code becomes the result of CommitModify, and throwing here stops the step before
    // its event and its change.
    void readyToSend(tolvark::RequestDirection direction)
    {
        directions.push_back(direction);
        if (refuse) {
            throw _com_error(E_POINTER);
        }
    }
    // Counts before handing on to the template, so a step that readyToSend then refuses is counted
    // too. CommitModify has to arrive here and not at the template's own commitDo, which is what
    // ownSteps proves.
    void commitDo()
    {
        ++ownSteps;
        Template::commitDo();
    }
    void commitUndo()
    {
        ++ownSteps;
        Template::commitUndo();
    }
    // Replaces the kind given as template argument in the events that follow; the write is made
    // under the object's lock.
    void useKind(LONG kind)
    {
        locked([&] { setItemKind(kind); });
    }

    std::vector<tolvark::RequestDirection> directions;
    bool refuse = false;
    int ownSteps = 0;

private:
    friend platform::com::ClassAccess;
    CRecheckedModifyAction() { setRequestIds(904, -1); }
    ~CRecheckedModifyAction() override = default;
};

// Each test starts with the list A, B, C and a sink that turns the controller's events into text
// as they arrive, so a test can check the list, the order of events and the built requests
// separately.
class ActionTemplateTest : public ErrorTest {
protected:
    void SetUp() override
    {
        ErrorTest::SetUp();
        // The names are set before the sink is connected, so nothing the setup might fire can end
        // up among a test's events.
        controller_->setNames({u"A", u"B", u"C"});
        testsupport::advise(static_cast<INamesController*>(controller_.get()), DIID_NamesEvents, sink_.get());
        // Described as each event arrives: the names are those of that moment.
        sink_->onInvoke([this](RecordingSink&, const SinkCall& call) { events_.push_back(describe(call)); });
    }

    Texts events() const { return events_; }
    // The action as an agent sees it.
    template <typename Action>
    static ComPtr<ISARequestAction> requestActionOf(const ComPtr<Action>& action)
    {
        // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand
        // in a function that returns one. After a failure the caller gets whatever pointer was
        // filled in, possibly null.
        ComPtr<ISARequestAction> requestAction;
        EXPECT_EQ(action->get_RequestAction(requestAction.put()), S_OK);
        return requestAction;
    }
    // The texts start with the name of the request class, followed by its setters in the order
    // they were called. If no request was made the list is empty, so the caller's comparison fails
    // instead of a null being dereferenced.
    static Texts built(ISARequestAction& action, bool forward)
    {
        ComPtr<ISARequest> request;
        const HRESULT hr = forward ? action.CreateDoRequest(request.put()) : action.CreateUndoRequest(request.put());
        EXPECT_EQ(hr, S_OK);
        return request ? settersOf(request.get()) : Texts{};
    }

    // Declared first and therefore destroyed last, so the request classes outlive the controller
    // and the sink of the test.
    LocalRequestClasses requests_;
    ComPtr<CNamesController> controller_ = newController();
    ComPtr<RecordingSink> sink_ = testsupport::makeSink(DIID_NamesEvents);
    Texts events_;
};

TEST_F(ActionTemplateTest, AnAppendTakesTheEndAndItsUndoRemovesItFromThere)
{
    // The flag chooses the direction of the action: true for one that adds, false for one that
    // removes.
    ComPtr<CNameAction> action = newAction<CNameAction>(*controller_, true);
    ASSERT_EQ(action->SetAddTarget(-1, newItem(u"D").get()), S_OK);
    // 99 is neither -1 nor 3, so an answer that was not written cannot pass for a right one.
    LONG index = 99;
    ASSERT_EQ(action->get_Index(&index), S_OK);
    EXPECT_EQ(index, -1);

    // Committing through the request action rather than the action itself checks that the object
    // an agent receives drives the same steps.
    ComPtr<ISARequestAction> requestAction = requestActionOf(action);
    ASSERT_EQ(requestAction->CommitDo(), S_OK);
    EXPECT_EQ(controller_->names(), (Names{u"A", u"B", u"C", u"D"}));
    ASSERT_EQ(action->get_Index(&index), S_OK);
    EXPECT_EQ(index, 3) << "the index the element really took";

    // The insertion shifts D to 4 and the removal brings it back to 3, so the stored index still
    // fits when the undo runs. Neither call fires an event, as the four expected below all come
    // from the action.
    controller_->insertItem(0, newItem(u"Z").get());
    controller_->removeItem(0);
    ASSERT_EQ(requestAction->CommitUndo(), S_OK);
    EXPECT_EQ(controller_->names(), (Names{u"A", u"B", u"C"}));
    // The fields are kind, index and element. OnAdding still carries the requested -1, while
    // OnAdded and the whole undo carry the index 3 that the commit found.
    EXPECT_EQ(events(), (Texts{"OnAdding(2,-1,D)", "OnAdded(2,3,D)", "OnRemoving(2,3,D)", "OnRemoved(2,3,D)"}));
    EXPECT_EQ(built(*requestAction, false),
              (Texts{"RemoveElementRequest", "RequestCommandId=902", "Element=D", "Index=3"}))
        << "the undo request names where the element went";
}

TEST_F(ActionTemplateTest, TheAddTargetIsClonedSoTheCallersObjectIsNeverInserted)
{
    ComPtr<ITestItem> given = newItem(u"D");
    ComPtr<CNameAction> action = newAction<CNameAction>(*controller_, true);
    ASSERT_EQ(action->SetAddTarget(1, given.get()), S_OK);
    ComBstr changed(u"changed");
    // Renaming the caller's object between target and commit tells the two moments apart: had the
    // clone been taken at the commit, the list would show "changed" instead of D.
    given->put_Name(changed.get());
    ASSERT_EQ(action->CommitAdd(), S_OK);
    EXPECT_EQ(controller_->names(), (Names{u"A", u"D", u"B", u"C"}));
    // Identities are compared instead of interface pointers, because one COM object may hand out
    // different pointers for its different interfaces.
    EXPECT_NE(identityOf(controller_->itemAt(1).get()), identityOf(given.get()));

    // A clone that fails stores nothing.
    ComPtr<ITestItem> unclonable = newItem(u"E");
    static_cast<TestItem&>(*unclonable).failClone = true;
    EXPECT_EQ(action->SetAddTarget(0, unclonable.get()), E_OUTOFMEMORY);
    // The failed call leaves the earlier target in force: the clone of D is still held, not null
    // and not a half-made E.
    EXPECT_EQ(nameOf(action->held().get()), u"D");
    // A null element stores null.
    ASSERT_EQ(action->SetAddTarget(0, nullptr), S_OK);
    EXPECT_FALSE(action->held());
}

TEST_F(ActionTemplateTest, UndoingARemovePutsAnEqualElementBackWhereItStood)
{
    // Keeping this reference makes the identity checks below meaningful. Without it the removed
    // object could be freed and its address reused by another one, which would then look like the
    // same object.
    ComPtr<ITestItem> original = controller_->itemAt(1);
    ComPtr<CNameAction> action = newAction<CNameAction>(*controller_, false);
    ASSERT_EQ(action->SetRemoveTarget(1), S_OK);
    ComPtr<ISARequestAction> requestAction = requestActionOf(action);
    ASSERT_EQ(requestAction->CommitDo(), S_OK);
    EXPECT_EQ(controller_->names(), (Names{u"A", u"C"}));
    ASSERT_EQ(requestAction->CommitUndo(), S_OK);
    EXPECT_EQ(controller_->names(), (Names{u"A", u"B", u"C"}));
    EXPECT_NE(identityOf(controller_->itemAt(1).get()), identityOf(original.get()))
        << "the clone taken at the target goes back";
    EXPECT_EQ(events(), (Texts{"OnRemoving(2,1,B)", "OnRemoved(2,1,B)", "OnAdding(2,1,B)", "OnAdded(2,1,B)"}));
    // ASSERT, because the next check indexes into the calls.
    ASSERT_EQ(sink_->calls().size(), 4u);
    // A removal's arguments are kind, index, element and then the two veto arguments, so the
    // element is at place 2.
    EXPECT_EQ(identityOf(sink_->calls()[0].args[2].get().punkVal), identityOf(original.get()))
        << "removing names the object in the list, not the clone";
}

TEST_F(ActionTemplateTest, EachTargetAndTheIndexBelongToOneDirection)
{
    ComPtr<CNameAction> remove = newAction<CNameAction>(*controller_, false);
    LONG index = 0;
    // The index can be read from an adding action; a removing one refuses even though the out
    // pointer is valid.
    EXPECT_EQ(remove->get_Index(&index), E_INVALIDARG);
    EXPECT_EQ(remove->SetAddTarget(0, newItem(u"D").get()), E_INVALIDARG);
    EXPECT_TRUE(takeThreadError()) << "the refusal is described";
    // The list has three names, so 7 is out of range. The code comes from the controller's lookup
    // and passes through unchanged, and nothing is held afterwards.
    EXPECT_EQ(remove->SetRemoveTarget(7), DISP_E_BADINDEX) << "the controller's own failure";
    EXPECT_FALSE(remove->held());

    ComPtr<CNameAction> add = newAction<CNameAction>(*controller_, true);
    EXPECT_EQ(add->SetRemoveTarget(0), E_INVALIDARG);
    EXPECT_EQ(add->get_Index(nullptr), E_POINTER);
    ComPtr<ISARequest> request;
    EXPECT_EQ(add->CreateDoRequest(nullptr), E_POINTER);
    EXPECT_EQ(add->CreateAddRequest(nullptr), E_POINTER);
    EXPECT_EQ(controller_->names(), (Names{u"A", u"B", u"C"}));
}

TEST_F(ActionTemplateTest, AnActionWithoutAControllerCannotCommit)
{
    ComPtr<CNameAction> action = newAction<CNameAction>(*controller_, true);
    ASSERT_EQ(action->SetAddTarget(-1, newItem(u"D").get()), S_OK);
    // Taking the controller away is allowed, and the target stays set. What fails is the later
    // commit, with a code of its own instead of a null dereference.
    ASSERT_EQ(action->put_Controller(nullptr), S_OK);
    EXPECT_EQ(action->CommitDo(), E_UNEXPECTED);
    EXPECT_EQ(controller_->names(), (Names{u"A", u"B", u"C"}));
}

TEST_F(ActionTemplateTest, EveryRequestIsBuiltWithItsIdFirstThenItsArgumentsInOrder)
{
    ComPtr<CNameAction> add = newAction<CNameAction>(*controller_, true);
    ASSERT_EQ(add->SetAddTarget(-1, newItem(u"D").get()), S_OK);
    ComPtr<CNameAction> remove = newAction<CNameAction>(*controller_, false);
    ASSERT_EQ(remove->SetRemoveTarget(1), S_OK);
    // The option is given after the target, yet in the request it follows the index: the order of
    // the setters is fixed by the builder and not by the order of calls on the action.
    ComPtr<CNameAction> withOption = newAction<CNameAction>(*controller_, true);
    ASSERT_EQ(withOption->SetAddTarget(0, newItem(u"E").get()), S_OK);
    withOption->useOption(3);
    ComPtr<CMoveNameAction> move = newAction<CMoveNameAction>(*controller_);
    ASSERT_EQ(move->SetMoveTarget(0, 2), S_OK);
    ComPtr<CModifyNameAction> modify = newAction<CModifyNameAction>(*controller_);
    ASSERT_EQ(modify->SetModifyTarget(1, newItem(u"Z").get()), S_OK);
    ComPtr<CReplaceNameAction> replace = newAction<CReplaceNameAction>(*controller_);
    ASSERT_EQ(replace->SetModifyTarget(2, newItem(u"Y").get()), S_OK);

    // Nothing has been committed, so an append's reverse request still says -1. Reversing a move
    // swaps its indices (0 to 2 becomes 2 to 0), reversing a modify sends the old content B
    // instead of Z, and reversing a replace swaps its two fields. The remove's B comes from the
    // clone taken at its target.
    const struct {
        const char* what;
        ComPtr<ISARequestAction> action;
        bool forward;
        Texts setters;
    } cases[] = {
        {"add, forward",
         requestActionOf(add),
         true,
         {"AddElementRequest", "RequestCommandId=901", "Element=D", "Index=-1"}},
        {"add, reverse",
         requestActionOf(add),
         false,
         {"RemoveElementRequest", "RequestCommandId=902", "Element=D", "Index=-1"}},
        {"remove, forward",
         requestActionOf(remove),
         true,
         {"RemoveElementRequest", "RequestCommandId=902", "Element=B", "Index=1"}},
        {"remove, reverse",
         requestActionOf(remove),
         false,
         {"AddElementRequest", "RequestCommandId=901", "Element=B", "Index=1"}},
        {"an option comes last",
         requestActionOf(withOption),
         true,
         {"AddElementRequest", "RequestCommandId=901", "Element=E", "Index=0", "RequestOption=3"}},
        {"move, forward",
         requestActionOf(move),
         true,
         {"MoveElementRequest", "RequestCommandId=903", "Element=A", "FromIndex=0", "ToIndex=2"}},
        {"move, reverse",
         requestActionOf(move),
         false,
         {"MoveElementRequest", "RequestCommandId=903", "Element=A", "FromIndex=2", "ToIndex=0"}},
        {"modify, forward", requestActionOf(modify), true, {"ElementRequest", "RequestCommandId=904", "Element=Z"}},
        {"modify, reverse", requestActionOf(modify), false, {"ElementRequest", "RequestCommandId=904", "Element=B"}},
        {"replace, forward",
         requestActionOf(replace),
         true,
         {"ReplaceFieldRequest", "RequestCommandId=117", "NewField=Y", "ReplacedField=C"}},
        {"replace, reverse",
         requestActionOf(replace),
         false,
         {"ReplaceFieldRequest", "RequestCommandId=117", "NewField=C", "ReplacedField=Y"}},
    };
    for (const auto source : {LocalRequestClasses::Source::reportServer, LocalRequestClasses::Source::standIns}) {
        SCOPED_TRACE(source == LocalRequestClasses::Source::reportServer ? "the report server's classes"
                                                                         : "the stand-ins");
        // Lives for one round of the loop, so one source's classes are gone before the other's are
        // set up. The same expectations must hold for both.
        LocalRequestClasses classes(source);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(built(*c.action, c.forward), c.setters);
        }
    }
    EXPECT_EQ(controller_->names(), (Names{u"A", u"B", u"C"})) << "building changes nothing";
    EXPECT_TRUE(sink_->calls().empty());
}

TEST_F(ActionTemplateTest, ARequestThatCannotBeMadeIsNoInterface)
{
    ComPtr<CNameAction> action = newAction<CNameAction>(*controller_, true);
    ASSERT_EQ(action->SetAddTarget(-1, newItem(u"D").get()), S_OK);
    // A class that refuses the interface and one that reports success without an object both end
    // as E_NOINTERFACE, so a caller never sees S_OK with a null request here. Another creation
    // failure keeps its own code.
    const struct {
        const char* what;
        HRESULT creation;
        bool noObject;
        HRESULT expected;
    } cases[] = {
        {"the class lacks the request's interface", E_NOINTERFACE, false, E_NOINTERFACE},
        {"the class gives no object", S_OK, true, E_NOINTERFACE},
        {"the class is not there: its own failure", REGDB_E_CLASSNOTREG, false, REGDB_E_CLASSNOTREG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new set for each case, so one case's failing class does not carry over to the next.
        LocalRequestClasses failing;
        failing.add(CLSID_AddElementRequest, u"AddElementRequest", c.creation, c.noObject);
        ComPtr<ISARequest> request;
        EXPECT_EQ(action->CreateDoRequest(request.put()), c.expected);
        EXPECT_FALSE(request);
        EXPECT_TRUE(takeThreadError());
    }
}

TEST_F(ActionTemplateTest, AMoveAndItsUndoFireBothEventsEachWayWithTheSameElement)
{
    ComPtr<ITestItem> a = controller_->itemAt(0);
    ComPtr<CMoveNameAction> move = newAction<CMoveNameAction>(*controller_);
    ASSERT_EQ(move->SetMoveTarget(0, 2), S_OK);
    ComPtr<ISARequestAction> requestAction = requestActionOf(move);
    ASSERT_EQ(requestAction->CommitDo(), S_OK);
    // The target index counts positions after the element is taken out: A leaves 0, giving B,C,
    // and goes in at 2, giving B,C,A.
    EXPECT_EQ(controller_->names(), (Names{u"B", u"C", u"A"}));
    ASSERT_EQ(requestAction->CommitUndo(), S_OK);
    EXPECT_EQ(controller_->names(), (Names{u"A", u"B", u"C"}));
    EXPECT_EQ(events(), (Texts{"OnMoving(2,0,2,A)", "OnMoved(2,0,2,A)", "OnMoving(2,2,0,A)", "OnMoved(2,2,0,A)"}));
    // Move events carry two indices, so the element sits at place 3 instead of 2. All four events
    // name the very object in the list, which shows that a move inserts no clone.
    for (const SinkCall& call : sink_->calls()) {
        EXPECT_EQ(identityOf(call.args[3].get().punkVal), identityOf(a.get()));
    }
}

TEST_F(ActionTemplateTest, AModifyAndItsUndoChangeTheSameObjectInPlace)
{
    ComPtr<ITestItem> b = controller_->itemAt(1);
    ComPtr<CModifyNameAction> modify = newAction<CModifyNameAction>(*controller_);
    ASSERT_EQ(modify->SetModifyTarget(1, newItem(u"Z").get()), S_OK);
    ComPtr<ISARequestAction> requestAction = requestActionOf(modify);
    ASSERT_EQ(requestAction->CommitDo(), S_OK);
    EXPECT_EQ(controller_->names(), (Names{u"A", u"Z", u"C"}));
    EXPECT_EQ(identityOf(controller_->itemAt(1).get()), identityOf(b.get()));
    ASSERT_EQ(requestAction->CommitUndo(), S_OK);
    EXPECT_EQ(nameOf(b.get()), u"B") << "the old content is back in the same object";
    // The same object shows as B, Z, Z and B because each event was described on arrival.
    // Described after the undo, all four would read B.
    EXPECT_EQ(events(), (Texts{"OnChanging(2,1,B)", "OnChanged(2,1,Z)", "OnChanging(2,1,Z)", "OnChanged(2,1,B)"}));
    for (const SinkCall& call : sink_->calls()) {
        EXPECT_EQ(identityOf(call.args[2].get().punkVal), identityOf(b.get()));
    }
}

TEST_F(ActionTemplateTest, AModifyStepIsCheckedFirstAndAnnouncesTheKindAndTheObjectTheActionSays)
{
    using tolvark::RequestDirection;
    ComPtr<CRecheckedModifyAction> modify = newAction<CRecheckedModifyAction>(*controller_);
    modify->useKind(7);
    ASSERT_EQ(modify->SetModifyTarget(1, newItem(u"Z").get()), S_OK);
    // Held so that the replaced object stays alive and its identity cannot be taken over by its
    // successor.
    const ComPtr<ITestItem> b = controller_->itemAt(1);

    // A step its check refuses is never announced and changes nothing.
    modify->refuse = true;
    // VARIANT_FALSE asks for the do step and VARIANT_TRUE for the undo, as the recorded directions
    // confirm.
    EXPECT_EQ(modify->CommitModify(VARIANT_FALSE), E_POINTER);
    EXPECT_EQ(controller_->names(), (Names{u"A", u"B", u"C"}));
    EXPECT_TRUE(events().empty());
    // Clears the thread's error object, so nothing from the expected refusal is left when the next
    // steps run.
    SetErrorInfo(0, nullptr);

    modify->refuse = false;
    ASSERT_EQ(modify->CommitModify(VARIANT_FALSE), S_OK);
    // Taken between the two steps, since the undo replaces this object in turn and it could not be
    // fetched afterwards.
    const ComPtr<ITestItem> z = controller_->itemAt(1);
    ASSERT_EQ(modify->CommitModify(VARIANT_TRUE), S_OK);
    EXPECT_EQ(controller_->names(), (Names{u"A", u"B", u"C"}));
    // The first forward is the refused attempt and the second the one that went through, so three
    // entries stand for two changes.
    EXPECT_EQ(modify->directions, (std::vector<RequestDirection>{RequestDirection::forward, RequestDirection::forward,
                                                                 RequestDirection::reverse}));
    EXPECT_EQ(modify->ownSteps, 3) << "CommitModify runs the action's own steps";
    EXPECT_EQ(events(), (Texts{"OnChanging(7,1,B)", "OnChanged(7,1,Z)", "OnChanging(7,1,Z)", "OnChanged(7,1,B)"}));

    // OnChanging names the object there before the step, OnChanged the one there after it.
    const std::vector<SinkCall> calls = sink_->calls();
    ASSERT_EQ(calls.size(), 4U);
    EXPECT_EQ(identityOf(calls[0].args[2].get().punkVal), identityOf(b.get()));
    EXPECT_EQ(identityOf(calls[1].args[2].get().punkVal), identityOf(z.get()));
    EXPECT_NE(identityOf(z.get()), identityOf(b.get()));
    EXPECT_EQ(identityOf(calls[2].args[2].get().punkVal), identityOf(z.get()));
    // The undo puts in a third object, named B but distinct from the first one, so the comparison
    // is with what the list holds now and not with b.
    EXPECT_EQ(identityOf(calls[3].args[2].get().punkVal), identityOf(controller_->itemAt(1).get()));
}

TEST_F(ActionTemplateTest, AnAddRemoveStepIsCheckedFirstEachWayAndTheKindIsTheOneSetLast)
{
    // The add/remove action's check refuses the step that would go without an element.
    ComPtr<CNameAction> remove = newAction<CNameAction>(*controller_, false);
    remove->useKind(5);
    ASSERT_EQ(remove->SetRemoveTarget(2), S_OK);
    ComPtr<ISARequestAction> requestAction = requestActionOf(remove);
    // For a removing action the named steps map the other way round from an adding one:
    // CommitRemove is the forward step and CommitAdd the reverse. The check must see the
    // direction, not the name of the step.
    ASSERT_EQ(remove->CommitRemove(), S_OK);
    ASSERT_EQ(remove->CommitAdd(), S_OK);
    EXPECT_EQ(remove->checked, (std::vector<tolvark::RequestDirection>{tolvark::RequestDirection::forward,
                                                                       tolvark::RequestDirection::reverse}))
        << "the remove step is this action's do, the add step its undo";
    EXPECT_EQ(events(), (Texts{"OnRemoving(5,2,C)", "OnRemoved(5,2,C)", "OnAdding(5,2,C)", "OnAdded(5,2,C)"}));

    remove->refuseWithoutElement = true;
    // The element is dropped after both steps have run, so the check has something to refuse in
    // either direction.
    remove->dropElement();
    // Four events have been heard by now; an unchanged count shows that the check comes before the
    // announcement and not just before the change.
    const std::size_t before = events().size();
    EXPECT_EQ(requestAction->CommitDo(), E_POINTER);
    EXPECT_EQ(requestAction->CommitUndo(), E_POINTER);
    EXPECT_EQ(events().size(), before) << "neither step was announced";
    EXPECT_EQ(controller_->names(), (Names{u"A", u"B", u"C"}));
    SetErrorInfo(0, nullptr);
}

TEST_F(ActionTemplateTest, AnActionThatSendsItselfSendsAfterTheVetoAndBeforeTheChange)
{
    ComPtr<CSendingNameAction> action = newAction<CSendingNameAction>(*controller_);
    ASSERT_EQ(action->SetAddTarget(-1, newItem(u"D").get()), S_OK);
    ComPtr<ISARequestAction> requestAction = requestActionOf(action);
    ASSERT_EQ(requestAction->CommitDo(), S_OK);
    ASSERT_EQ(requestAction->CommitUndo(), S_OK);
    EXPECT_EQ(action->sentIds, (std::vector<LONG>{901, 902}));
    // The list is recorded at the moment of each send. At the do it still lacks D and at the undo
    // it still has D, so both sends come before their change.
    EXPECT_EQ(action->namesWhenSent, (std::vector<Names>{{u"A", u"B", u"C"}, {u"A", u"B", u"C", u"D"}}));

    // A failed send changes nothing and fires no after-change event.
    action->sendFails = true;
    // The count rises by one because OnAdding is fired before the send is tried. The send's
    // E_ABORT then ends the step ahead of the insertion and of OnAdded.
    const std::size_t before = sink_->callCount();
    EXPECT_EQ(requestAction->CommitDo(), E_ABORT);
    EXPECT_EQ(controller_->names(), (Names{u"A", u"B", u"C"}));
    EXPECT_EQ(sink_->callCount(), before + 1) << "only OnAdding was heard";
}

}  // namespace
