// Setting the current values of parameters through the parameter-field controller: a main-report
// parameter as a change of current values (268, events of kind 8, the definition not marked
// modified); a subreport's parameter as a change of its own that names the parameter by report and
// name, keeping the prompting cache in step on do and undo; and the refusals (a cached subreport
// without the parameter, an unknown main-report parameter, null arguments).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/reportserver/models/PropertyBagsInterfaces.h"
#include "tests/tolvark/datadef/DataDefSupport.h"
#include "tests/tolvark/datadef/FieldOperationsSupport.h"
#include "tolvark/action_datadef_modify.h"

namespace datadeftest {
namespace {

// The id the tests look for in sent(), the one sentElements() filters by, and the one the
// server-refusal test scripts an answer for.
constexpr LONG currentValuesRequest = 268;

// "report!name = values" as the model writes a parameter field; "null" for none.
std::string parameterText(sa::IPQXParameterField* field)
{
    // Inside this unnamed namespace the function hides the support header's one of the same
    // signature, which gives "?" for null. The cache tests compare with "null", so the two are not
    // interchangeable.
    if (field == nullptr) {
        return "null";
    }
    ComBstr text;
    EXPECT_EQ(field->get_Text(text.receive()), S_OK);
    return text.toUtf8();
}

// Builds a new collection on each call and keeps the order given. A failed Add is an EXPECT
// because gtest's ASSERT macros need a function returning void.
ComPtr<sa::IPQXValues> valuesOf(std::initializer_list<ComVariant> values)
{
    const ComPtr<sa::IPQXValues> made = make<sa::IPQXValues>(CLSID_Values);
    for (const ComVariant& value : values) {
        EXPECT_EQ(made->Add(value.get()), S_OK);
    }
    return made;
}

// A subreport's parameter that takes discrete values, as the main report's P does.
ComPtr<sa::IPQXParameterField> subreportParameter(std::u16string_view report, std::u16string_view name,
                                                  std::initializer_list<ComVariant> values)
{
    const ComPtr<sa::IPQXParameterField> field = newDiscreteParameter(name, values);
    // The report name on the field is what puts the prefix in its text: "Sub" and "S" with X read
    // "Sub!S = X", while P, which is given no report name, reads "P = A".
    EXPECT_EQ(field->put_ReportName(ComBstr(report).get()), S_OK);
    return field;
}

// Starts each test from a local definition whose single parameter is P = A. Tests reach the code
// through parameters_, which answers with an HRESULT, or through cpp(), whose raised errors
// raisedBy() turns into one. Both lead to the same controller state, so a cache filled through
// cpp() is seen by calls on parameters_.
class PromptingFieldsCurrentValuesTest : public DataDefFixture {
public:
    void SetUp() override
    {
        DataDefFixture::SetUp();
        // The property bag classes are served in addition to what the base fixture sets up, since
        // cacheSubreport() creates objects of both.
        bagClasses_.emplace();
        for (const CLSID& clsid : {CLSID_PropertyBag, CLSID_PropertyBags}) {
            ASSERT_TRUE(bagClasses_->addFrom(REPORTSERVER_LIBRARY, clsid));
        }
        ASSERT_EQ(controller_->get_ParameterFieldController(parameters_.put()), S_OK);
        ASSERT_TRUE(parameters_);
        DefinitionLayout layout;
        // Discrete values, so that single values pass the parameter rules.
        layout.parameterFields = {fieldOf(newDiscreteParameter(u"P", {ComVariant(u"A")}))};
        // Putting the definition in place sends no request, fires no event and leaves nothing to
        // undo. Tests that start without forget() rely on that when they expect empty lists.
        useDefinition(newDefinition(layout));
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the controller reference goes while the base
        // fixture still stands, and the bag classes stay served until the base is gone.
        parameters_ = nullptr;
        DataDefFixture::TearDown();
        bagClasses_.reset();
    }

    // Fills the prompting cache as a reply to the prompting request would: one report with its
    // parameters.
    void cacheSubreport(std::u16string_view report, std::initializer_list<ComPtr<sa::IPQXParameterField>> fields)
    {
        const ComPtr<sa::IPQXFields> held = make<sa::IPQXFields>(CLSID_Fields);
        for (const ComPtr<sa::IPQXParameterField>& field : fields) {
            ASSERT_EQ(held->Add(field.get()), S_OK);
        }
        const ComPtr<sa::IPQXPropertyBag> bag = make<sa::IPQXPropertyBag>(CLSID_PropertyBag);
        // The report name is given twice, here and on the fields, and callers pass the same one in
        // both places. The text keys must stay spelled as they are, because values in a bag are
        // found by name.
        ASSERT_EQ(bag->put_Value(ComBstr(u"ReportName").get(), ComVariant(report).get()), S_OK);
        ASSERT_EQ(bag->put_Value(ComBstr(u"ParameterFields").get(), object(held.get()).get()), S_OK);
        ASSERT_EQ(bag->put_Value(ComBstr(u"IsOnDemandSubreport").get(), ComVariant(false).get()), S_OK);
        const ComPtr<sa::IPQXPropertyBags> bags = make<sa::IPQXPropertyBags>(CLSID_PropertyBags);
        ASSERT_EQ(bags->Add(bag.get()), S_OK);
        ASSERT_EQ(raisedBy([&] { cpp().StorePromptParameterFields(bags.get()); }).hr, S_OK);
    }
    // The cached parameter as text ("null" when the report is not cached).
    std::string cached(std::u16string_view report, std::u16string_view name)
    {
        ComPtr<sa::IPQXParameterField> field;
        // A report that is not cached is no error: the call still ends with S_OK and leaves the
        // field empty, which parameterText() writes as "null".
        EXPECT_EQ(
            raisedBy([&] { field = cpp().FindSubreportParameterField(ComBstr(report).get(), ComBstr(name).get()); }).hr,
            S_OK);
        return parameterText(field.get());
    }
    std::string mainParameter()
    {
        ComPtr<sa::IPQXField> field;
        // P is the definition's one parameter, so index 0 is enough. The item is looked up anew on
        // each call, so the text is right whether a change edits the field or puts another in its
        // place.
        EXPECT_EQ(parameterFieldsOf(local().get())->get_Item(0, field.put()), S_OK);
        return parameterText(as<sa::IPQXParameterField>(field.get()).get());
    }
    HRESULT setCurrentValues(std::u16string_view report, std::u16string_view name,
                             std::initializer_list<ComVariant> values)
    {
        // An empty report name means the main report. The temporaries own the strings and the
        // values until the full expression ends, so they outlive the call.
        return parameters_->SetCurrentValues(ComBstr(report).get(), ComBstr(name).get(), valuesOf(values).get());
    }
    // What the current-values requests carried, in order.
    Texts sentElements() const
    {
        Texts elements;
        for (const AgentCall& call : agent_->calls()) {
            if (call.isSend() && call.id == currentValuesRequest) {
                const auto* element = call.argument("Element");
                // A request without an element shows up as "(none)" instead of being skipped, so
                // the count of entries is still the count of requests.
                elements.push_back(element != nullptr ? element->describe() : "(none)");
            }
        }
        return elements;
    }

    // Optional so that SetUp() and TearDown() decide when serving starts and ends, not the
    // fixture's construction and destruction.
    std::optional<testsupport::ServedClasses> bagClasses_;
    ComPtr<IPQXParameterFieldController> parameters_;
};

// Two values set in one call make one request, one pair of events and one undo step. The
// lower-case "p" finds P, and the events carry the definition's spelling.
TEST_F(PromptingFieldsCurrentValuesTest, AMainReportParameterIsAChangeOfCurrentValuesOnly)
{
    ASSERT_EQ(setCurrentValues(u"", u"p", {ComVariant(u"B"), ComVariant(u"C")}), S_OK) << "names without case";
    EXPECT_EQ(sent(), (std::vector<LONG>{currentValuesRequest}));
    EXPECT_EQ(mainParameter(), "P = B; C");
    EXPECT_EQ(heardText(), "Changing(8,0,P) Changed(8,0,P)");
    EXPECT_FALSE(cpp().modified()) << "an answer to a prompt does not change the report";
    EXPECT_EQ(undoable(), 1u);

    // forget() clears the recorded requests but not the undo step, so the single request expected
    // below is the undo's own.
    forget();
    ASSERT_EQ(undo(), S_OK);
    EXPECT_EQ(mainParameter(), "P = A");
    EXPECT_EQ(sent(), (std::vector<LONG>{currentValuesRequest}));
    EXPECT_FALSE(cpp().modified());
}

// P already holds A, so the call succeeds without a request, an event or an undo step.
TEST_F(PromptingFieldsCurrentValuesTest, TheSameValuesAgainChangeNothing)
{
    ASSERT_EQ(setCurrentValues(u"", u"P", {ComVariant(u"A")}), S_OK);
    EXPECT_EQ(sent(), std::vector<LONG>{});
    EXPECT_EQ(heardText(), "");
    EXPECT_EQ(undoable(), 0u);
}

// The main report answers an unknown name with E_INVALIDARG, whereas a cached subreport answers
// with errFieldNotFound.
TEST_F(PromptingFieldsCurrentValuesTest, AnUnknownMainReportParameterIsAnInvalidArgument)
{
    EXPECT_EQ(setCurrentValues(u"", u"Q", {ComVariant(u"B")}), E_INVALIDARG);
    EXPECT_EQ(sent(), std::vector<LONG>{});
    EXPECT_EQ(mainParameter(), "P = A");
}

TEST_F(PromptingFieldsCurrentValuesTest, ACachedSubreportParameterIsClonedWithTheValues)
{
    const ComPtr<sa::IPQXParameterField> held = subreportParameter(u"Sub", u"S", {ComVariant(u"X")});
    // A marker that the change must carry along. The variable read back later starts at 0, so a 2
    // there can only come from the field.
    ASSERT_EQ(held->put_DefaultValueSortOrder(2), S_OK);
    cacheSubreport(u"Sub", {held});
    forget();

    // The name is given as "s", yet the request below says "Sub!S": the spelling sent is the
    // cached field's, not the caller's.
    ASSERT_EQ(setCurrentValues(u"Sub", u"s", {ComVariant(u"Y")}), S_OK);
    EXPECT_EQ(sentElements(), (Texts{"Sub!S = Y"})) << "the change names the subreport";
    EXPECT_EQ(cached(u"Sub", u"S"), "Sub!S = Y") << "the cache keeps in step";
    LONG order = 0;
    ASSERT_EQ(held->get_DefaultValueSortOrder(&order), S_OK);
    EXPECT_EQ(order, 2) << "only the values change";
    EXPECT_EQ(heardText(), "") << "a subreport's parameter is no item of the definition";
    EXPECT_EQ(mainParameter(), "P = A");
    EXPECT_FALSE(cpp().modified());
    EXPECT_EQ(undoable(), 1u);

    forget();
    ASSERT_EQ(undo(), S_OK);
    EXPECT_EQ(sentElements(), (Texts{"Sub!S = X"})) << "the undo sends the values before the change";
    EXPECT_EQ(cached(u"Sub", u"S"), "Sub!S = X");
    ASSERT_EQ(redo(), S_OK);
    EXPECT_EQ(cached(u"Sub", u"S"), "Sub!S = Y");
}

// The values of a cached subreport's parameter are held to the rules a main-report parameter's are.
TEST_F(PromptingFieldsCurrentValuesTest, ACachedSubreportParameterRefusesValuesItsRulesRefuse)
{
    const ComPtr<sa::IPQXParameterField> rangeOnly = newParameter(u"R", text);
    ASSERT_EQ(rangeOnly->put_ReportName(ComBstr(u"Sub").get()), S_OK);
    // Kind 0 takes ranges only, while newDiscreteParameter() sets kind 1. With that helper the
    // single value Y would be accepted and nothing would be refused.
    ASSERT_EQ(rangeOnly->put_ValueRangeKind(0), S_OK);
    cacheSubreport(u"Sub", {rangeOnly});
    forget();
    // The text is captured rather than written out, so the test does not depend on how a parameter
    // without values is worded.
    const std::string before = cached(u"Sub", u"R");

    EXPECT_EQ(setCurrentValues(u"Sub", u"R", {ComVariant(u"Y")}), errInvalidParameterField)
        << "a discrete value for a parameter that takes ranges only";
    EXPECT_EQ(takeReported().hr, errInvalidParameterField);
    EXPECT_EQ(sent(), std::vector<LONG>{});
    EXPECT_EQ(undoable(), 0u);
    EXPECT_EQ(cached(u"Sub", u"R"), before);
}

TEST_F(PromptingFieldsCurrentValuesTest, ACachedSubreportWithoutTheParameterRefusesIt)
{
    cacheSubreport(u"Sub", {subreportParameter(u"Sub", u"S", {ComVariant(u"X")})});
    forget();
    EXPECT_EQ(setCurrentValues(u"Sub", u"T", {ComVariant(u"Y")}), errFieldNotFound);
    const Reported reported = takeReported();
    EXPECT_EQ(reported.description, u"Cannot find parameter field T in subreport Sub.");
    EXPECT_EQ(sent(), std::vector<LONG>{});
    EXPECT_EQ(undoable(), 0u);
    EXPECT_EQ(cached(u"Sub", u"S"), "Sub!S = X");
}

TEST_F(PromptingFieldsCurrentValuesTest, AnUncachedSubreportGetsANewFieldAndItsUndoChangesNothingHere)
{
    ASSERT_EQ(setCurrentValues(u"Other", u"S", {ComVariant(u"Y")}), S_OK);
    EXPECT_EQ(sentElements(), (Texts{"Other!S = Y"})) << "a new field naming the parameter and its report";
    EXPECT_EQ(cached(u"Other", u"S"), "null") << "setting values fetches nothing";
    EXPECT_EQ(heardText(), "");
    EXPECT_EQ(undoable(), 1u);

    // The subreport is cached afterwards: its values are the server's, which the undo must not
    // overwrite with the nothing it holds for "before".
    cacheSubreport(u"Other", {subreportParameter(u"Other", u"S", {ComVariant(u"Z")})});
    forget();
    ASSERT_EQ(undo(), S_OK);
    // The undo still sends its request; it is the cache here that it leaves alone.
    EXPECT_EQ(sent(), (std::vector<LONG>{currentValuesRequest}));
    EXPECT_EQ(cached(u"Other", u"S"), "Other!S = Z");
    EXPECT_EQ(mainParameter(), "P = A");
    EXPECT_EQ(heardText(), "");
}

TEST_F(PromptingFieldsCurrentValuesTest, NullNameOrValuesArePointerErrorsBeforeAnything)
{
    const ComPtr<sa::IPQXValues> values = valuesOf({ComVariant(u"B")});
    const ComBstr name(u"P");
    const ComBstr main(u"");
    const ComBstr sub(u"Sub");
    // One null per row, for both kinds of report. The BSTRs are borrowed from the ComBstr objects
    // above, which must outlive the table.
    const struct {
        const char* what;
        BSTR report;
        BSTR field;
        sa::IPQXValues* values;
    } cases[] = {
        {"main, no name", main.get(), nullptr, values.get()},
        {"main, no values", main.get(), name.get(), nullptr},
        {"subreport, no name", sub.get(), nullptr, values.get()},
        {"subreport, no values", sub.get(), name.get(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parameters_->SetCurrentValues(c.report, c.field, c.values), E_POINTER);
        // The same arguments go to the C++ side directly, so the check must hold there too and not
        // just at the interface.
        EXPECT_EQ(raisedBy([&] { cpp().SetCurrentValues(c.report, c.field, c.values); }).hr, E_POINTER);
    }
    EXPECT_EQ(sent(), std::vector<LONG>{});
    EXPECT_EQ(mainParameter(), "P = A");
}

TEST_F(PromptingFieldsCurrentValuesTest, ASubreportChangeFailingOnTheServerLeavesTheCache)
{
    cacheSubreport(u"Sub", {subreportParameter(u"Sub", u"S", {ComVariant(u"X")})});
    forget();
    // The failure comes from the server's answer, after the request has been made, so this covers
    // taking a change back rather than refusing it beforehand.
    agent_->respond(currentValuesRequest, FakeRemoteAgent::makeResult(E_ACCESSDENIED, nullptr, u"refused"));
    EXPECT_EQ(setCurrentValues(u"Sub", u"S", {ComVariant(u"Y")}), E_ACCESSDENIED);
    EXPECT_EQ(cached(u"Sub", u"S"), "Sub!S = X") << "the refused change is taken back";
    EXPECT_EQ(undoable(), 0u);
}

TEST_F(PromptingFieldsCurrentValuesTest, TheActionIsGivenItsContentsByValuesOnly)
{
    const ComPtr<tolvark::CModifySubreportParameterFieldCurrentValuesAction> action =
        tolvark::newModifySubreportParameterFieldCurrentValuesAction(cpp(), 1024);
    ASSERT_TRUE(action);
    // The field is a valid one, so the E_POINTER comes from the method itself: SetModifyValues()
    // is the way in.
    EXPECT_EQ(action->SetModifyTarget(0, subreportParameter(u"Sub", u"S", {}).get()), E_POINTER);
    // A null side leaves what the action held.
    const ComPtr<sa::IPQXParameterField> first = subreportParameter(u"Sub", u"S", {ComVariant(u"X")});
    ASSERT_EQ(action->SetModifyValues(first.get(), first.get()), S_OK);
    // After this call the first side still holds X and the second holds Y. VARIANT_TRUE below
    // picks the first side, so the request must read "Sub!S = X"; a null that cleared the side
    // would lose the X.
    ASSERT_EQ(action->SetModifyValues(nullptr, subreportParameter(u"Sub", u"S", {ComVariant(u"Y")}).get()), S_OK);
    ComPtr<ISARequest> request;
    ASSERT_EQ(action->CreateModifyRequest(request.put(), VARIANT_TRUE), S_OK);
    const ComPtr<ISAElementRequest> element = as<ISAElementRequest>(request.get());
    ASSERT_TRUE(element);
    ComPtr<IDispatch> carried;
    ASSERT_EQ(element->get_Element(carried.put()), S_OK);
    EXPECT_EQ(parameterText(as<sa::IPQXParameterField>(carried.get()).get()), "Sub!S = X");
    LONG id = 0;
    ASSERT_EQ(request->get_RequestCommandId(&id), S_OK);
    EXPECT_EQ(id, currentValuesRequest);
    // Clones, not the caller's object.
    EXPECT_NE(as<IUnknown>(carried.get()).get(), as<IUnknown>(first.get()).get());
}

}  // namespace
}  // namespace datadeftest
