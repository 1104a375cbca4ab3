// The field sub-controllers as a client meets them: the frame (a detached sub-controller, counting
// shared with the owner, one object per getter), the DISPIDs, the resolution of a client's item
// argument (a number, an object, a negative number, an object that is not there, an object of
// another kind), the finders, the summary positions, and the filter removal's out value.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/HostSite.h"
#include "tests/tolvark/datadef/DataDefSupport.h"
#include "tolvark/filtercontroller.h"
#include "tolvark/formulafieldcontroller.h"
#include "tolvark/groupcontroller.h"
#include "tolvark/parameterfieldcontroller.h"
#include "tolvark/resultfieldcontroller.h"
#include "tolvark/sortcontroller.h"
#include "tolvark/summaryfieldcontroller.h"

namespace datadeftest {
namespace {

using tolvark::makeControllerObject;

// The code a removal is expected to give for a sort object that the definition does not hold, used
// below by the "sort absent" case. The cast is needed because 0x80042003 does not fit a signed
// 32-bit literal. Its top bit is set, so FAILED() holds for it and that case also goes through the
// checks made for failing arguments.
inline constexpr HRESULT errSortNotFound = static_cast<HRESULT>(0x80042003);

// Gives the tests typed access to the sub-controllers of the fixture's controller_. Nothing is
// cached here: each accessor goes through the real getter again. The members are public because
// the free helper functions and the case lambdas further down work on the fixture through a
// reference.
class FieldControllersFacadeTest : public DataDefFixture {
public:
    template <typename I>
    ComPtr<I> sub(HRESULT (IPQXDataDefController::*getter)(I**)) const
    {
        ComPtr<I> controller;
        EXPECT_EQ((controller_.get()->*getter)(controller.put()), S_OK);
        EXPECT_TRUE(controller);
        return controller;
    }
    ComPtr<IPQXResultFieldController> resultFields() const
    {
        return sub(&IPQXDataDefController::get_ResultFieldController);
    }
    ComPtr<IPQXSummaryFieldController> summaries() const
    {
        return sub(&IPQXDataDefController::get_SummaryFieldController);
    }
    ComPtr<IPQXGroupController> groups() const { return sub(&IPQXDataDefController::get_GroupController); }
    ComPtr<IPQXSortController> sorts() const { return sub(&IPQXDataDefController::get_SortController); }
    ComPtr<IPQXParameterFieldController> parameters() const
    {
        return sub(&IPQXDataDefController::get_ParameterFieldController);
    }
    ComPtr<IPQXFormulaFieldController> formulas() const
    {
        return sub(&IPQXDataDefController::get_FormulaFieldController);
    }
    // Record and group filter share one interface type, so the compiler cannot tell them apart.
    // Only the getter named here decides which filter a call works on.
    ComPtr<IPQXFilterController> recordFilter() const
    {
        return sub(&IPQXDataDefController::get_RecordFilterController);
    }
    ComPtr<IPQXFilterController> groupFilter() const { return sub(&IPQXDataDefController::get_GroupFilterController); }

    // Results ID, Name and two summaries of Amount (Sum, then Maximum) with Day between them; groups
    // on ID and Name; sorts on ID and Name; parameters P1, P2; formulas F1, F2.
    void useTwoOfEach()
    {
        // The same two field objects serve as result fields, as group fields and as sort fields,
        // so the groups and sorts refer to fields that are also among the results.
        const ComPtr<sa::IPQXField> id = own(u"ID");
        const ComPtr<sa::IPQXField> name = own(u"Name");
        DefinitionLayout layout;
        // Result positions are ID 0, Name 1, Sum 2, Day 3, Maximum 4, so the summaries at summary
        // positions 0 and 1 sit at 2 and 4. With Day between them no constant offset turns one
        // numbering into the other, and a controller that mixed them up would act on the wrong
        // field. The fourth summary argument is the operation: 4 reads back as Maximum, the
        // default as Sum.
        layout.resultFields = {id, name, as<sa::IPQXField>(newSummary(own(u"Amount").get()).get()), own(u"Day"),
                               as<sa::IPQXField>(newSummary(own(u"Amount").get(), nullptr, 4).get())};
        layout.groups = {newGroup(id.get()), newGroup(name.get())};
        layout.sorts = {newSort(id.get()), newSort(name.get())};
        layout.parameterFields = {as<sa::IPQXField>(newParameter(u"P1").get()),
                                  as<sa::IPQXField>(newParameter(u"P2").get())};
        layout.formulaFields = {as<sa::IPQXField>(newFormula(u"F1", u"1").get()),
                                as<sa::IPQXField>(newFormula(u"F2", u"2").get())};
        // Replaces the definition as a whole, so a test may call this repeatedly and start from
        // the same state each time.
        useDefinition(newDefinition(layout));
    }
};

// ---- The frame ----

TEST_F(FieldControllersFacadeTest, ADetachedSubControllerAnswersUnexpectedFromEveryMember)
{
    // Each kind of sub-controller is built with a null owner, which is the detached state under
    // test.
    auto result = makeControllerObject<tolvark::CResultFieldController>(nullptr);
    auto summary = makeControllerObject<tolvark::CSummaryFieldController>(nullptr);
    auto group = makeControllerObject<tolvark::CGroupController>(nullptr);
    auto sort = makeControllerObject<tolvark::CSortController>(nullptr);
    auto parameter = makeControllerObject<tolvark::CParameterFieldController>(nullptr);
    auto formula = makeControllerObject<tolvark::CFormulaFieldController>(nullptr);
    auto filter = makeControllerObject<tolvark::CFilterController>(nullptr);

    // Real objects are passed wherever a member takes an item, so that E_UNEXPECTED can be put
    // down to the missing owner and not to a bad argument.
    const ComPtr<sa::IPQXField> field = own(u"ID");
    const ComPtr<sa::IPQXGroup> aGroup = newGroup(field.get());
    const ComPtr<sa::IPQXSort> aSort = newSort(field.get());
    const ComPtr<sa::IPQXParameterField> aParameter = newParameter(u"P");
    const ComPtr<sa::IPQXFormulaField> aFormula = newFormula(u"F", u"1");
    const ComPtr<sa::IPQXFilterItem> anItem = newOperator(u"AND");
    const ComPtr<sa::IPQXFilter> aFilter = newFilter();
    // A bitwise copy of the VARIANT inside a temporary that is gone after this statement. That
    // works because a number owns nothing; a string or an object copied this way would dangle.
    const VARIANT first = ComVariant(0).get();
    // These variables are there to give the calls valid out pointers. Their contents after the
    // calls are not checked.
    LONG index = 7;
    VARIANT_BOOL answer = VARIANT_FALSE;
    ComPtr<sa::IPQXGroup> foundGroup;
    ComPtr<sa::IPQXSort> foundSort;
    ComPtr<sa::IPQXFields> prompts;
    ComBstr message;

    // Each entry pairs a label with a call that has not run yet, so the loop can clear the error
    // object before every single call. The lambdas capture by reference and must run while the
    // objects above are in scope.
    const std::vector<std::pair<std::string, std::function<HRESULT()>>> members{
        {"result Add", [&] { return result->Add(-1, field.get(), &index); }},
        {"result Remove", [&] { return result->Remove(first); }},
        {"result Move", [&] { return result->Move(first, 1); }},
        {"summary Add", [&] { return summary->Add(-1, field.get(), &index); }},
        {"summary Remove", [&] { return summary->Remove(first); }},
        {"summary ModifySummaryField", [&] { return summary->ModifySummaryField(first, field.get()); }},
        {"summary CanSummarizeOn", [&] { return summary->CanSummarizeOn(field.get(), &answer); }},
        {"summary CanEditSummaryField", [&] { return summary->CanEditSummaryField(field.get(), &answer); }},
        {"group Add", [&] { return group->Add(-1, aGroup.get(), &index); }},
        {"group Remove", [&] { return group->Remove(first); }},
        {"group Move", [&] { return group->Move(first, 1); }},
        {"group Modify", [&] { return group->Modify(first, aGroup.get()); }},
        {"group CanGroupOn", [&] { return group->CanGroupOn(field.get(), &answer); }},
        {"group FindGroup", [&] { return group->FindGroup(field.get(), foundGroup.put()); }},
        {"sort Add", [&] { return sort->Add(-1, aSort.get(), &index); }},
        {"sort Remove", [&] { return sort->Remove(first); }},
        {"sort Move", [&] { return sort->Move(first, 1); }},
        {"sort Modify", [&] { return sort->Modify(first, aSort.get()); }},
        {"sort CanSortOn", [&] { return sort->CanSortOn(field.get(), &answer); }},
        {"sort CanTopNSortOn", [&] { return sort->CanTopNSortOn(field.get(), &answer); }},
        {"sort FindSort", [&] { return sort->FindSort(field.get(), foundSort.put()); }},
        {"parameter Add", [&] { return parameter->Add(aParameter.get(), &index); }},
        {"parameter Remove", [&] { return parameter->Remove(first); }},
        {"parameter Modify", [&] { return parameter->Modify(first, aParameter.get()); }},
        {"parameter IsValidType", [&] { return parameter->IsValidType(text, &answer); }},
        {"parameter GetPromptParameterFields",
         [&] { return parameter->GetPromptParameterFields(nullptr, prompts.put()); }},
        {"parameter SetCurrentValues",
         [&] { return parameter->SetCurrentValues(ComBstr(u"").get(), ComBstr(u"P").get(), nullptr); }},
        {"formula Add", [&] { return formula->Add(aFormula.get(), &index); }},
        {"formula Remove", [&] { return formula->Remove(first); }},
        {"formula Modify", [&] { return formula->Modify(first, aFormula.get()); }},
        {"formula Check", [&] { return formula->Check(aFormula.get(), message.receive()); }},
        {"formula CanSupportSyntax", [&] { return formula->CanSupportSyntax(1, &answer); }},
        {"filter AddItem", [&] { return filter->AddItem(0, anItem.get(), &index); }},
        {"filter RemoveItem", [&] { return filter->RemoveItem(0); }},
        {"filter RemoveItemEx", [&] { return filter->RemoveItemEx(0, VARIANT_TRUE, &index); }},
        {"filter MoveItem", [&] { return filter->MoveItem(0, 1); }},
        {"filter ModifyItem", [&] { return filter->ModifyItem(0, anItem.get()); }},
        {"filter Modify", [&] { return filter->Modify(aFilter.get()); }},
        {"filter CanFilterOn", [&] { return filter->CanFilterOn(field.get(), &answer); }},
        // Even a null argument: being detached is the first thing said.
        {"group FindGroup of null", [&] { return group->FindGroup(nullptr, nullptr); }},
        {"formula CanSupportSyntax without answer", [&] { return formula->CanSupportSyntax(1, nullptr); }},
    };
    for (const auto& [member, run] : members) {
        // Clears the thread's error object first. Otherwise an error left by the previous member
        // could be taken for this one's, and a member that returns E_UNEXPECTED without reporting
        // it would go unnoticed.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(run(), E_UNEXPECTED) << member;
        EXPECT_EQ(takeReported().hr, E_UNEXPECTED) << member << " leaves its error";
    }
    // Checked once after the loop, for all the calls together: none of them got as far as sending
    // anything.
    EXPECT_EQ(sent(), std::vector<LONG>{});

    // Detached, the object counts only its own references and is not deleted by them.
    EXPECT_EQ(group->AddRef(), 1u);
    EXPECT_EQ(group->Release(), 0u);
    // The count has already fallen to 0 once. Getting 1 and then 0 again shows that the object
    // outlived that release and that its count simply starts over.
    EXPECT_EQ(group->AddRef(), 1u);
    EXPECT_EQ(group->Release(), 0u);
}

// Follows two counters at once: the sub-controller's own count, read through ownCount(), and the
// owner's count, read from what AddRef and Release return. A reference to the sub-controller must
// show in both.
TEST_F(FieldControllersFacadeTest, ASubControllerSharesItsOwnersCount)
{
    ComPtr<IPQXDataDefController> owner = newController();
    ASSERT_TRUE(owner);
    // AddRef returns the new count, so one less is the count before the call: with a single
    // reference held it answers 2 and alone becomes 1. The extra reference is given back at once.
    // Later expectations are written relative to alone and so do not depend on how many references
    // the owner starts with.
    const ULONG alone = owner->AddRef() - 1;
    owner->Release();

    ComPtr<IPQXGroupController> groups;
    ASSERT_EQ(owner->get_GroupController(groups.put()), S_OK);
    // ownCount() is not part of the COM interface, so the test casts down to the concrete class.
    // This is valid only as long as the getter hands out a CControllerObject<CGroupController>; if
    // that changes, the cast has to change with it.
    auto& object = static_cast<tolvark::CControllerObject<tolvark::CGroupController>&>(*groups.get());
    EXPECT_EQ(object.ownCount(), 1u);
    // Two more than alone: one for the reference held in groups and one for this very AddRef. With
    // alone at 1 the answer is 3.
    EXPECT_EQ(owner->AddRef(), alone + 2) << "the client's reference to the group controller is the owner's too";
    owner->Release();

    // Release answers the owner's count.
    EXPECT_EQ(groups->AddRef(), 2u);
    EXPECT_EQ(groups->Release(), alone + 1);
    EXPECT_EQ(object.ownCount(), 1u);

    // Its interfaces are its own, each adding to both counts.
    ComPtr<ISupportErrorInfo> support = as<ISupportErrorInfo>(groups.get());
    ASSERT_TRUE(support);
    EXPECT_EQ(object.ownCount(), 2u);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IPQXGroupController::iid), S_OK);
    // Rich error support is claimed per interface, and a sub-controller claims it for its own
    // interface, not for the owner's.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IPQXDataDefController::iid), S_FALSE);
    // COM compares objects by the pointer they give for IUnknown. It must be the same from every
    // interface of one object, and it must differ from the owner's, although the two share their
    // lifetime.
    EXPECT_EQ(as<IUnknown>(groups.get()).get(), as<IUnknown>(support.get()).get()) << "one identity";
    EXPECT_NE(as<IUnknown>(groups.get()).get(), as<IUnknown>(owner.get()).get()) << "not the owner's identity";
    EXPECT_FALSE(as<IPQXSortController>(groups.get()));
    support.reset();
    EXPECT_EQ(object.ownCount(), 1u);
}

// Releases the last two references in both orders. The counts returned by the final Release calls
// show when the owner goes, and that the sub-controller never outlasts it.
TEST_F(FieldControllersFacadeTest, ASubControllerAloneKeepsItsOwnerAliveAndEitherReleaseOrderIsClean)
{
    for (const bool subControllerFirst : {false, true}) {
        SCOPED_TRACE(subControllerFirst ? "sub-controller released first" : "owner released first");
        ComPtr<IPQXDataDefController> owner = newController();
        ASSERT_TRUE(owner);
        ASSERT_EQ(owner->put_Database(database_.get()), S_OK);
        ComPtr<IPQXGroupController> groups;
        ASSERT_EQ(owner->get_GroupController(groups.put()), S_OK);
        ComPtr<IPQXFilterController> filter;
        ASSERT_EQ(owner->get_RecordFilterController(filter.put()), S_OK);
        // A second sub-controller has been handed out and given back. Were its reference still
        // counted on the owner, the final releases below would not come down to 1 and 0.
        filter.reset();
        if (subControllerFirst) {
            // detach() gives up the pointer without releasing it, so the test can make the last
            // Release itself and read the count it returns.
            IPQXGroupController* last = groups.detach();
            EXPECT_EQ(last->Release(), 1u) << "only the client's own reference to the owner is left";
            // Reaching 0 here means that the released group controller left no reference behind on
            // the owner.
            EXPECT_EQ(owner.detach()->Release(), 0u);
        } else {
            owner.reset();
            // Only the sub-controller holds the owner now, and the owner still answers through it.
            VARIANT_BOOL answer = VARIANT_TRUE;
            // A detached sub-controller would say E_UNEXPECTED, so S_OK proves that the owner is
            // still attached. A null field is a question answered with no, not an error, and
            // answer starts as VARIANT_TRUE so that the no has to be written.
            EXPECT_EQ(groups->CanGroupOn(nullptr, &answer), S_OK);
            EXPECT_EQ(answer, VARIANT_FALSE);
            IPQXGroupController* last = groups.detach();
            // The owner's count ends at 0 through a pointer to the sub-controller. Neither object
            // may be touched after this line.
            EXPECT_EQ(last->Release(), 0u) << "the last release ends the owner and the sub-controllers with it";
        }
    }
}

TEST_F(FieldControllersFacadeTest, EachGetterHandsOutTheSameObjectEveryTime)
{
    // Compares objects by their IUnknown pointer, as COM prescribes. The result is a counted
    // pointer, so within one EXPECT both objects stay alive until the comparison is done. With
    // plain addresses, a getter that made a new object each time could pass by chance when freed
    // memory is reused.
    const auto identity = [](IUnknown* object) { return as<IUnknown>(object); };
    EXPECT_EQ(identity(resultFields().get()), identity(resultFields().get()));
    EXPECT_EQ(identity(summaries().get()), identity(summaries().get()));
    EXPECT_EQ(identity(groups().get()), identity(groups().get()));
    EXPECT_EQ(identity(sorts().get()), identity(sorts().get()));
    EXPECT_EQ(identity(parameters().get()), identity(parameters().get()));
    EXPECT_EQ(identity(formulas().get()), identity(formulas().get()));
    EXPECT_EQ(identity(recordFilter().get()), identity(recordFilter().get()));
    EXPECT_EQ(identity(groupFilter().get()), identity(groupFilter().get()));
    EXPECT_NE(identity(recordFilter().get()), identity(groupFilter().get())) << "one per filter";

    // The getters through IDispatch, as a script asks.
    ComVariant viaDispatch;
    // Asks by name and not through the vtable. The late-bound route must lead to the same object
    // as the typed getter, not to a second sub-controller.
    ASSERT_EQ(testsupport::callByName(controller_.get(), u"GroupController", DISPATCH_PROPERTYGET, {}, &viaDispatch),
              S_OK);
    // The variant's union may be read as pdispVal only when its type is VT_DISPATCH, so a wrong
    // type has to stop the test here.
    ASSERT_EQ(viaDispatch.get().vt, VT_DISPATCH);
    EXPECT_EQ(identity(viaDispatch.get().pdispVal), identity(groups().get()));
}

// Checks each dispatch table by itself first, then asks live objects for the DISPID of each name.
// The second part pins the numbers, which clients may have stored and which must therefore not
// move when a member is added or reordered.
TEST_F(FieldControllersFacadeTest, TheDispatchTablesAreSoundAndNameEachMemberUnderItsDispId)
{
    testsupport::expectSoundTable(tolvark::CResultFieldController::dispatchTable());
    testsupport::expectSoundTable(tolvark::CSummaryFieldController::dispatchTable());
    testsupport::expectSoundTable(tolvark::CGroupController::dispatchTable());
    testsupport::expectSoundTable(tolvark::CSortController::dispatchTable());
    testsupport::expectSoundTable(tolvark::CParameterFieldController::dispatchTable());
    testsupport::expectSoundTable(tolvark::CFormulaFieldController::dispatchTable());
    testsupport::expectSoundTable(tolvark::CFilterController::dispatchTable());

    struct Named {
        // Not counted. The pointers stay valid because the ComPtr variables below live until the
        // end of the test.
        IDispatch* controller;
        std::u16string name;
        DISPID id;
    };
    const ComPtr<IPQXResultFieldController> result = resultFields();
    const ComPtr<IPQXSummaryFieldController> summary = summaries();
    const ComPtr<IPQXGroupController> group = groups();
    const ComPtr<IPQXSortController> sort = sorts();
    const ComPtr<IPQXParameterFieldController> parameter = parameters();
    const ComPtr<IPQXFormulaFieldController> formula = formulas();
    const ComPtr<IPQXFilterController> filter = recordFilter();
    // The numbers are not simply positions in a list: the summary entries go from 4 to 6, the sort
    // entries from 6 to 8, and two parameter members stand at 50 and 51. A table numbered by the
    // order of its members would fail here.
    const std::vector<Named> members{
        {result.get(), u"Add", 1},
        {result.get(), u"Remove", 2},
        {result.get(), u"Move", 3},
        {summary.get(), u"Add", 1},
        {summary.get(), u"Remove", 2},
        {summary.get(), u"ModifySummaryField", 3},
        {summary.get(), u"CanSummarizeOn", 4},
        {summary.get(), u"CanEditSummaryField", 6},
        {group.get(), u"Add", 1},
        {group.get(), u"Remove", 2},
        {group.get(), u"Move", 3},
        {group.get(), u"Modify", 4},
        {group.get(), u"CanGroupOn", 5},
        {group.get(), u"FindGroup", 6},
        {sort.get(), u"Add", 1},
        {sort.get(), u"Remove", 2},
        {sort.get(), u"Move", 3},
        {sort.get(), u"Modify", 4},
        {sort.get(), u"CanSortOn", 5},
        {sort.get(), u"CanTopNSortOn", 6},
        {sort.get(), u"FindSort", 8},
        {parameter.get(), u"Add", 1},
        {parameter.get(), u"Remove", 2},
        {parameter.get(), u"Modify", 3},
        {parameter.get(), u"IsValidType", 4},
        {parameter.get(), u"GetPromptParameterFields", 50},
        {parameter.get(), u"SetCurrentValues", 51},
        {formula.get(), u"Add", 1},
        {formula.get(), u"Remove", 2},
        {formula.get(), u"Modify", 3},
        {formula.get(), u"Check", 4},
        {formula.get(), u"CanSupportSyntax", 5},
        {filter.get(), u"AddItem", 1},
        {filter.get(), u"RemoveItem", 2},
        {filter.get(), u"RemoveItemEx", 3},
        {filter.get(), u"MoveItem", 4},
        {filter.get(), u"ModifyItem", 5},
        {filter.get(), u"Modify", 6},
        {filter.get(), u"CanFilterOn", 7},
    };
    for (const Named& member : members) {
        // GetIDsOfNames takes pointers to non-const characters, while the entries are const, so
        // each name is copied into a buffer that may be written to.
        std::u16string name = member.name;
        LPOLESTR names[] = {name.data()};
        // Starts at DISPID_UNKNOWN, which no entry expects, so a call that returned S_OK without
        // writing the id would still fail.
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(member.controller->GetIDsOfNames(IID_NULL, names, 1, 1024, &id), S_OK) << ComBstr(name).toUtf8();
        EXPECT_EQ(id, member.id) << ComBstr(name).toUtf8();
    }
}

// ---- Resolving a client's item argument ----

struct ResolutionCase {
    // Goes into the trace, so that a failure in the shared loop names its case.
    const char* what;
    // Calls the member with the argument the case makes.
    std::function<HRESULT(FieldControllersFacadeTest&, const VARIANT&)> member;
    // A function and not a finished value, because it must run after the definition has been
    // rebuilt for the case. An object taken from the definition, as in "result by object", has to
    // come from the current one.
    std::function<ComVariant(FieldControllersFacadeTest&)> argument;
    // When this is a failure code, the same code is also expected in the error object and nothing
    // may have been sent.
    HRESULT expected;
    // The collection the member changes, read back after the call.
    std::function<std::string(FieldControllersFacadeTest&)> collection;
    std::string after;  // empty: as it was before
};

ComVariant number(LONG value)
{
    return ComVariant(value);
}

// The object goes in typed as no more than IUnknown, so whoever receives it has to find out its
// kind. That is what makes the cases with an object of another kind possible.
ComVariant objectOf(const ComPtr<IUnknown>& object)
{
    return testsupport::variantOf(object.get());
}

// Reads the definition afresh through local() on each call, so it shows the state after the
// change. It serves the summary cases too, because summaries are kept among the result fields.
std::string results(FieldControllersFacadeTest& test)
{
    return resultFieldTexts(test.local().get());
}
std::string groupsText(FieldControllersFacadeTest& test)
{
    return groupTexts(test.local().get());
}
std::string sortsText(FieldControllersFacadeTest& test)
{
    return sortTexts(test.local().get());
}
std::string parametersText(FieldControllersFacadeTest& test)
{
    return parameterTexts(test.local().get());
}
std::string formulasText(FieldControllersFacadeTest& test)
{
    return formulaTexts(test.local().get());
}

// This and the five functions after it share the signature of ResolutionCase::member, so a table
// row can name the operation directly. Each fetches its sub-controller through the getter and
// returns the HRESULT untouched.
HRESULT removeResult(FieldControllersFacadeTest& test, const VARIANT& item)
{
    return test.resultFields()->Remove(item);
}
// The item, when it is a number, is a summary position and not a result position.
HRESULT removeSummary(FieldControllersFacadeTest& test, const VARIANT& item)
{
    return test.summaries()->Remove(item);
}
HRESULT removeGroup(FieldControllersFacadeTest& test, const VARIANT& item)
{
    return test.groups()->Remove(item);
}
HRESULT removeSort(FieldControllersFacadeTest& test, const VARIANT& item)
{
    return test.sorts()->Remove(item);
}
HRESULT removeParameter(FieldControllersFacadeTest& test, const VARIANT& item)
{
    return test.parameters()->Remove(item);
}
HRESULT removeFormula(FieldControllersFacadeTest& test, const VARIANT& item)
{
    return test.formulas()->Remove(item);
}

// The definition's own items, for the "object" cases.
ComPtr<IUnknown> resultAt(FieldControllersFacadeTest& test, LONG index)
{
    // Returns the very object the definition holds, not an equal one. The index is a zero-based
    // result position: 2 is Sum (Amount) and 3 is Day.
    ComPtr<sa::IPQXField> field;
    resultFieldsOf(test.local().get())->get_Item(index, field.put());
    return as<IUnknown>(field.get());
}

// Runs one removal per case against a fresh definition and compares three things: the returned
// code, the error left behind, and the collection read back as text. Failing cases must leave the
// collection exactly as it was.
TEST_F(FieldControllersFacadeTest, EveryItemArgumentIsResolvedBeforeTheOwnerIsCalled)
{
    const std::string allResults = "ID,Name,Sum (Amount),Day,Maximum (Amount)";
    // The same pattern repeats for each kind. A negative number gives E_INVALIDARG, and an object
    // that is not there gives the not-found code of its kind. For groups, sorts, parameters and
    // formulas, an object of another kind gives E_POINTER. Many "by object" cases pass a newly
    // made group, sort or field, which shows that items are matched by what they describe and not
    // by pointer: a new group on ID removes the definition's own group on ID and leaves "G:Name".
    const std::vector<ResolutionCase> cases{
        // Result fields.
        {"result by number", removeResult, [](auto&) { return number(1); }, S_OK, results,
         "ID,Sum (Amount),Day,Maximum (Amount)"},
        {"result by object", removeResult, [](auto& t) { return objectOf(resultAt(t, 3)); }, S_OK, results,
         "ID,Name,Sum (Amount),Maximum (Amount)"},
        {"result by a client's copy of the field", removeResult,
         [](auto&) { return objectOf(as<IUnknown>(newDatabaseField(u"Name", text).get())); }, S_OK, results,
         "ID,Sum (Amount),Day,Maximum (Amount)"},
        {"result by negative number", removeResult, [](auto&) { return number(-1); }, E_INVALIDARG, results, ""},
        {"result absent", removeResult,
         [](auto&) { return objectOf(as<IUnknown>(newDatabaseField(u"Elsewhere").get())); }, errFieldNotFound, results,
         ""},
        // Summaries speak in summary positions: 1 is the second summary, the fifth result field.
        {"summary by number", removeSummary, [](auto&) { return number(1); }, S_OK, results,
         "ID,Name,Sum (Amount),Day"},
        {"summary by object", removeSummary, [](auto& t) { return objectOf(resultAt(t, 2)); }, S_OK, results,
         "ID,Name,Day,Maximum (Amount)"},
        {"summary by negative number", removeSummary, [](auto&) { return number(-1); }, E_INVALIDARG, results, ""},
        {"summary past the last", removeSummary, [](auto&) { return number(2); }, errFieldNotFound, results, ""},
        {"summary absent", removeSummary,
         [](auto& t) { return objectOf(as<IUnknown>(newSummary(t.own(u"ID").get()).get())); }, errFieldNotFound,
         results, ""},
        // Groups.
        {"group by number", removeGroup, [](auto&) { return number(1); }, S_OK, groupsText, "G:ID"},
        {"group by object", removeGroup,
         [](auto& t) { return objectOf(as<IUnknown>(newGroup(t.own(u"ID").get()).get())); }, S_OK, groupsText,
         "G:Name"},
        {"group by negative number", removeGroup, [](auto&) { return number(-2); }, E_INVALIDARG, groupsText, ""},
        {"group absent", removeGroup,
         [](auto& t) { return objectOf(as<IUnknown>(newGroup(t.own(u"Day").get()).get())); }, errGroupNotFound,
         groupsText, ""},
        {"group given a sort", removeGroup,
         [](auto& t) { return objectOf(as<IUnknown>(newSort(t.own(u"ID").get()).get())); }, E_POINTER, groupsText, ""},
        // Sorts.
        {"sort by number", removeSort, [](auto&) { return number(0); }, S_OK, sortsText, "S:Name"},
        {"sort by object", removeSort,
         [](auto& t) { return objectOf(as<IUnknown>(newSort(t.own(u"Name").get()).get())); }, S_OK, sortsText, "S:ID"},
        {"sort by negative number", removeSort, [](auto&) { return number(-1); }, E_INVALIDARG, sortsText, ""},
        {"sort absent", removeSort, [](auto& t) { return objectOf(as<IUnknown>(newSort(t.own(u"Day").get()).get())); },
         errSortNotFound, sortsText, ""},
        {"sort given a group", removeSort,
         [](auto& t) { return objectOf(as<IUnknown>(newGroup(t.own(u"ID").get()).get())); }, E_POINTER, sortsText, ""},
        // Parameter fields.
        {"parameter by number", removeParameter, [](auto&) { return number(0); }, S_OK, parametersText, "P2"},
        {"parameter by object", removeParameter,
         [](auto&) { return objectOf(as<IUnknown>(newParameter(u"P2").get())); }, S_OK, parametersText, "P1"},
        {"parameter by negative number", removeParameter, [](auto&) { return number(-1); }, E_INVALIDARG,
         parametersText, ""},
        {"parameter absent", removeParameter, [](auto&) { return objectOf(as<IUnknown>(newParameter(u"P9").get())); },
         errFieldNotFound, parametersText, ""},
        {"parameter given a formula", removeParameter,
         [](auto&) { return objectOf(as<IUnknown>(newFormula(u"P1", u"1").get())); }, E_POINTER, parametersText, ""},
        // Formula fields.
        {"formula by number", removeFormula, [](auto&) { return number(1); }, S_OK, formulasText, "F1"},
        {"formula by object", removeFormula,
         [](auto&) { return objectOf(as<IUnknown>(newFormula(u"F1", u"1").get())); }, S_OK, formulasText, "F2"},
        {"formula by negative number", removeFormula, [](auto&) { return number(-1); }, E_INVALIDARG, formulasText, ""},
        {"formula absent", removeFormula, [](auto&) { return objectOf(as<IUnknown>(newFormula(u"F9", u"1").get())); },
         errFieldNotFound, formulasText, ""},
        {"formula given a parameter", removeFormula,
         [](auto&) { return objectOf(as<IUnknown>(newParameter(u"F1").get())); }, E_POINTER, formulasText, ""},
    };
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A successful case removes something, so each case needs its own definition; otherwise
        // the positions in later cases would be off.
        useTwoOfEach();
        // An ASSERT, because every expected text below assumes this starting state.
        ASSERT_EQ(results(*this), allResults);
        // Taken before the call, since a case with an empty after is compared with this text.
        const std::string before = c.collection(*this);
        const ComVariant argument = c.argument(*this);
        // Cleared only after the argument has been built, so that nothing left by the preparation
        // can be taken for the member's error.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(c.member(*this, argument.get()), c.expected);
        // Picked up straight after the call, before the collection is read back through further
        // COM calls.
        const Reported reported = takeReported();
        if (FAILED(c.expected)) {
            EXPECT_EQ(reported.hr, c.expected) << "the owner's error passes through";
            EXPECT_EQ(sent(), std::vector<LONG>{}) << "nothing is sent for an argument that does not resolve";
        }
        // Checked for failures as well: a refused removal must not have changed anything.
        EXPECT_EQ(c.collection(*this), c.after.empty() ? before : c.after);
    }
}

// ---- Members with rules of their own ----

TEST_F(FieldControllersFacadeTest, FindGroupAndFindSortAnswerFalseAndNullForAFieldNothingUses)
{
    useTwoOfEach();
    const ComPtr<IPQXGroupController> group = groups();
    const ComPtr<IPQXSortController> sort = sorts();

    ComPtr<sa::IPQXGroup> found;
    // Day is a result field, but no group is on it. S_FALSE is a success code, so a client that
    // tests only with FAILED() must also look at the returned pointer.
    EXPECT_EQ(group->FindGroup(own(u"Day").get(), found.put()), S_FALSE);
    EXPECT_FALSE(found);
    ComPtr<sa::IPQXSort> foundSort;
    EXPECT_EQ(sort->FindSort(own(u"Day").get(), foundSort.put()), S_FALSE);
    EXPECT_FALSE(foundSort);

    // A field of the same name, in another case, finds the definition's own item.
    ComPtr<sa::IPQXGroup> ownGroup;
    groupsOf(local().get())->get_Item(1, ownGroup.put());
    EXPECT_EQ(group->FindGroup(newDatabaseField(u"NAME", text).get(), found.put()), S_OK);
    // Compares pointers: the client gets the definition's own group and not a copy of it.
    EXPECT_EQ(found.get(), ownGroup.get());
    ComPtr<sa::IPQXSort> ownSort;
    // The first sort is the one on ID, which the lower-case "id" in the next call has to find.
    sortsOf(local().get())->get_Item(0, ownSort.put());
    EXPECT_EQ(sort->FindSort(newDatabaseField(u"id").get(), foundSort.put()), S_OK);
    EXPECT_EQ(foundSort.get(), ownSort.get());

    // Null arguments, with the out value cleared first.
    EXPECT_EQ(group->FindGroup(nullptr, found.put()), E_POINTER);
    EXPECT_FALSE(found);
    // The field is valid here, so the missing out pointer alone is the reason for the failure.
    EXPECT_EQ(sort->FindSort(own(u"ID").get(), nullptr), E_POINTER);
    // Looking something up is answered without sending anything, whether it was found, not found
    // or refused.
    EXPECT_EQ(sent(), std::vector<LONG>{});
}

// Separates a no from a failure. A summary that breaks the rules gives S_OK with VARIANT_FALSE;
// only a null argument makes the question itself fail.
TEST_F(FieldControllersFacadeTest, CanEditSummaryFieldAnswersFalseForAnInvalidSummaryWithoutFailing)
{
    useTwoOfEach();
    const ComPtr<IPQXSummaryFieldController> summary = summaries();
    // Starts as true, so the first no has to be written by the call.
    VARIANT_BOOL answer = VARIANT_TRUE;

    // Operation 99 is no summary operation.
    const ComPtr<sa::IPQXSummaryField> invalid = newSummary(own(u"Amount").get(), nullptr, 99);
    // Clears the error object so that the check after the call sees only what this question
    // leaves. The rules that turn the summary down must not leave their error for the client to
    // find.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(summary->CanEditSummaryField(as<sa::IPQXField>(invalid.get()).get(), &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_EQ(takeReported().hr, S_OK) << "no error is left for a question answered";

    // A group that is not defined fails the edit's rules too.
    const ComPtr<sa::IPQXSummaryField> ungrouped = newSummary(own(u"Amount").get(), newGroup(own(u"Day").get()).get());
    EXPECT_EQ(summary->CanEditSummaryField(as<sa::IPQXField>(ungrouped.get()).get(), &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_FALSE);

    // Differs from the summary before it only in the group's field. The group is a new object on
    // ID, and that is enough to match the group the definition has.
    const ComPtr<sa::IPQXSummaryField> valid = newSummary(own(u"Amount").get(), newGroup(own(u"ID").get()).get());
    EXPECT_EQ(summary->CanEditSummaryField(as<sa::IPQXField>(valid.get()).get(), &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_TRUE);

    EXPECT_EQ(summary->CanEditSummaryField(nullptr, &answer), E_POINTER);
    EXPECT_EQ(summary->CanEditSummaryField(as<sa::IPQXField>(valid.get()).get(), nullptr), E_POINTER);
    EXPECT_EQ(sent(), std::vector<LONG>{});
}

// Works through three adds in a row on one definition. Each expected text builds on the one
// before, so the order of the steps matters.
TEST_F(FieldControllersFacadeTest, SummaryAddSpeaksInSummaryPositionsAndAppendsPastTheLast)
{
    useTwoOfEach();
    const ComPtr<IPQXSummaryFieldController> summary = summaries();

    // Past the last summary (there are two): appended to the result fields, the third summary.
    LONG added = -1;
    ASSERT_EQ(summary->Add(5, as<sa::IPQXField>(newSummary(own(u"ID").get(), nullptr, 6).get()).get(), &added), S_OK);
    EXPECT_EQ(results(*this), "ID,Name,Sum (Amount),Day,Maximum (Amount),Count (ID)");
    // The new field stands at result position 5, and 5 was also the position asked for. The answer
    // 2 is therefore neither of these but its place among the summaries, counted from 0.
    EXPECT_EQ(added, 2);

    // At summary position 1: before the second summary, which is the fifth result field.
    ASSERT_EQ(summary->Add(1, as<sa::IPQXField>(newSummary(own(u"Amount").get(), nullptr, 5).get()).get(), &added),
              S_OK);
    EXPECT_EQ(results(*this), "ID,Name,Sum (Amount),Day,Minimum (Amount),Maximum (Amount),Count (ID)");
    EXPECT_EQ(added, 1);

    // A negative position appends as well; the index is optional.
    ASSERT_EQ(summary->Add(-1, as<sa::IPQXField>(newSummary(own(u"Amount").get(), nullptr, 1).get()).get(), nullptr),
              S_OK);
    EXPECT_EQ(results(*this), "ID,Name,Sum (Amount),Day,Minimum (Amount),Maximum (Amount),Count (ID),Average (Amount)");
}

// A refused add gives the caller -1 as its index, never what its variable held before.
TEST_F(FieldControllersFacadeTest, ARefusedGroupOrSortAddAnswersIndexMinusOne)
{
    const struct {
        const char* what;
        // Receives the address of the caller's index, so that the loop can look at what the
        // refused call left in it.
        std::function<HRESULT(LONG*)> add;
    } cases[] = {
        {"group Add of null", [&](LONG* index) { return groups()->Add(-1, nullptr, index); }},
        {"group Add of a group without options",
         [&](LONG* index) { return groups()->Add(-1, newGroup(own(u"Name").get()).get(), index); }},
        {"sort Add of null", [&](LONG* index) { return sorts()->Add(-1, nullptr, index); }},
        {"sort Add of a sorting that exists",
         [&](LONG* index) {
             // The first add has to succeed, so that the second is refused as a duplicate. It
             // passes no index and so leaves the caller's variable alone for the call under test.
             EXPECT_EQ(sorts()->Add(-1, newSort(own(u"Amount").get()).get(), nullptr), S_OK);
             return sorts()->Add(-1, newSort(own(u"Amount").get()).get(), index);
         }},
        {"filter AddItem of null", [&](LONG* index) { return recordFilter()->AddItem(-1, nullptr, index); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Any value other than -1 would do; it only has to show that the refused call overwrites
        // it.
        LONG index = 42;
        // Only failure is required here, not a particular code, since the cases are refused for
        // different reasons.
        EXPECT_TRUE(FAILED(c.add(&index)));
        EXPECT_EQ(index, -1);
    }
}

// The filter is a range item at 0, the operator at 1 and a second range item at 2. Taking away an
// item with repair also takes the operator that would be left without a partner, and the out value
// tells the client which index that was.
TEST_F(FieldControllersFacadeTest, RemoveItemExGivesTheOperatorRemovedWithTheItem)
{
    struct Case {
        const char* what;
        LONG index;
        bool repair;
        HRESULT expected;
        // The index the operator had before the removal, or -1 when no operator went. For index 0
        // it is still 1, although the operator would have moved to 0 once the first item was gone.
        LONG extra;
        // Items left out of three: 1 after a repaired removal, 2 when the operator stays behind, 3
        // when the index is refused.
        std::size_t left;
    };
    const std::vector<Case> cases{
        {"the last item takes the operator before it", 2, true, S_OK, 1, 1},
        {"the first item takes the operator after it", 0, true, S_OK, 1, 1},
        {"without repair only the item goes", 2, false, S_OK, -1, 2},
        {"a bad index", 3, true, DISP_E_BADINDEX, -1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, because the removals change the filter.
        DefinitionLayout layout;
        layout.recordFilterItems = {newRangeItem(own(u"ID").get(), 0, {ComVariant(1)}), newOperator(u"AND"),
                                    newRangeItem(own(u"Amount").get(), 0, {ComVariant(2)})};
        layout.withFilters = true;
        useDefinition(newDefinition(layout));
        // A value no case expects, so the call must write the out value even when it removes no
        // operator or fails.
        LONG extra = 99;
        EXPECT_EQ(recordFilter()->RemoveItemEx(c.index, c.repair ? VARIANT_TRUE : VARIANT_FALSE, &extra), c.expected);
        EXPECT_EQ(extra, c.extra);
        LONG count = -1;
        filterItemsOf(local().get(), recordFilterKind)->get_Count(&count);
        EXPECT_EQ(count, static_cast<LONG>(c.left));
        EXPECT_EQ(filterText(local().get(), groupFilterKind), "") << "the other filter is not touched";
    }
}

// Both filter controllers have the same class, so this test shows that each is tied to its own
// filter, both in the rules it applies and in the items it changes.
TEST_F(FieldControllersFacadeTest, EachFilterControllerWorksOnItsOwnFilter)
{
    DefinitionLayout layout;
    layout.recordFilterItems = {newRangeItem(own(u"ID").get(), 0, {ComVariant(1)})};
    layout.withFilters = true;
    useDefinition(newDefinition(layout));

    // A plain database field: the record filter may refer to it, the group filter not.
    VARIANT_BOOL answer = VARIANT_FALSE;
    EXPECT_EQ(recordFilter()->CanFilterOn(own(u"Name").get(), &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_TRUE);
    // Turned back to true, so the second question has to write its no. That no comes with S_FALSE,
    // while CanEditSummaryField gives S_OK for one.
    answer = VARIANT_TRUE;
    EXPECT_EQ(groupFilter()->CanFilterOn(own(u"Name").get(), &answer), S_FALSE);
    EXPECT_EQ(answer, VARIANT_FALSE);

    // The group filter's removal does not reach the record filter's item.
    EXPECT_EQ(groupFilter()->RemoveItem(0), DISP_E_BADINDEX);
    EXPECT_EQ(recordFilter()->RemoveItem(0), S_OK);
    LONG count = -1;
    filterItemsOf(local().get(), recordFilterKind)->get_Count(&count);
    EXPECT_EQ(count, 0);
}

TEST_F(FieldControllersFacadeTest, PromptingAnswersAndTheSyntaxQuestionNeedsItsAnswer)
{
    const ComPtr<IPQXParameterFieldController> parameter = parameters();
    ComPtr<sa::IPQXFields> fields;
    // A host that keeps the server's lists to itself: the definition's own parameters (none) answer.
    testsupport::HostSite::giveTo(controller_.get(), testsupport::HostSite::make(0).get());
    EXPECT_EQ(parameter->GetPromptParameterFields(nullptr, fields.put()), S_OK);
    // Stops the test before the null pointer could be used in the count below.
    ASSERT_TRUE(fields);
    LONG count = -1;
    EXPECT_EQ(fields->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    // A real values object, so that the refusal can only come from the parameter name that is not
    // there.
    const ComPtr<sa::IPQXValues> values = make<sa::IPQXValues>(CLSID_Values);
    // The definition has no parameter P1 to give values to.
    EXPECT_EQ(parameter->SetCurrentValues(ComBstr(u"").get(), ComBstr(u"P1").get(), values.get()), E_INVALIDARG);
    EXPECT_EQ(parameter->Add(nullptr, nullptr), E_POINTER);

    // A missing answer pointer gives E_INVALIDARG here, whereas CanEditSummaryField gives
    // E_POINTER for the same mistake.
    EXPECT_EQ(formulas()->CanSupportSyntax(1, nullptr), E_INVALIDARG);
    VARIANT_BOOL answer = VARIANT_FALSE;
    EXPECT_EQ(formulas()->CanSupportSyntax(2, &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_TRUE);
    // Covers everything above, including the refused SetCurrentValues and Add: none of it sent
    // anything.
    EXPECT_EQ(sent(), std::vector<LONG>{});
    // Withdraws the site given to the controller at the start of the test.
    testsupport::HostSite::giveTo(controller_.get(), nullptr);
}

}  // namespace
}  // namespace datadeftest
