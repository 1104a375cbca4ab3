// The recording fake controllers: each logs what it is called with, answers what a test set up,
// fails the calls a test picks, and reaches the same members through IDispatch.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Interfaces.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "tests/support/ComClient.h"
#include "tests/support/ComTestSupport.h"
#include "tests/tolvark/support/FakeControllers.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using tolvark::test::FakeControllers;

// Made while the program starts, so that no test can open the process's store before it exists.
const testsupport::TemporaryRegistry testRegistry("fakecontrollers");

// Registers the report server library around each test, because create and valuesOf make their
// model objects by CLSID through COM activation. Each test gets its own set of fakes from make(),
// so calls logged, failures chosen and hooks set in one test do not reach the next.
class FakeControllersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, so no test goes on to
        // activate classes that were not registered. TearDown still runs in that case.
        ASSERT_EQ(testsupport::callEntryPoint(REPORTSERVER_LIBRARY, "DllRegisterServer"), S_OK);
        fakes_ = FakeControllers::make();
        // The test bodies dereference these pointers without checking them, so a set with an empty
        // one must stop the test here.
        ASSERT_TRUE(fakes_.database && fakes_.dataDef && fakes_.parameterFields && fakes_.recordFilter &&
                    fakes_.rowset);
    }
    void TearDown() override
    {
        // fakes_ is still alive at this point and is released only when the fixture is destroyed,
        // after TearDown, so model objects the log or the fakes hold outlive the unregistration.
        EXPECT_EQ(testsupport::callEntryPoint(REPORTSERVER_LIBRARY, "DllUnregisterServer"), S_OK);
    }

    // Activates a model object in process and returns it as the interface asked for. It checks
    // with EXPECT because the ASSERT macros return without a value and so cannot be used in a
    // function that returns one; a failed activation marks the test failed and execution goes on
    // in the caller.
    template <typename I>
    static ComPtr<I> create(const CLSID& clsid)
    {
        ComPtr<I> object;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.putVoid()), S_OK);
        return object;
    }

    FakeControllers fakes_;
};

// Makes a values collection holding the numbers in the order given: valuesOf({1, 2}) is what a
// fake logs as "1; 2", and valuesOf({7}) as "7".
ComPtr<sa::IPQXValues> valuesOf(std::initializer_list<LONG> numbers)
{
    ComPtr<sa::IPQXValues> values;
    EXPECT_EQ(CoCreateInstance(CLSID_Values, nullptr, CLSCTX_INPROC_SERVER, sa::IPQXValues::iid, values.putVoid()),
              S_OK);
    for (const LONG number : numbers) {
        // The temporary variant lives to the end of the full expression, so it is still valid
        // while Add runs.
        EXPECT_EQ(values->Add(testsupport::variantOf(number).get()), S_OK);
    }
    return values;
}

// The description of the thread's error information, "" when there is none.
std::u16string errorDescription()
{
    ComPtr<IErrorInfo> info;
    // GetErrorInfo hands over the thread's error object and clears it, so a failure can be read
    // only once, and straight after the call that set it. With nothing set it answers S_FALSE,
    // which is a success code; the comparison is therefore with S_OK and not through SUCCEEDED.
    if (GetErrorInfo(0, info.put()) != S_OK || !info) {
        return u"";
    }
    ComBstr description;
    EXPECT_EQ(info->GetDescription(description.receive()), S_OK);
    return description.toU16String();
}

TEST_F(FakeControllersTest, EveryFakeLogsItsCallsWithTheirArgumentsInOneLogInOrder)
{
    ComPtr<sa::IPQXPropertyBag> bag = create<sa::IPQXPropertyBag>(CLSID_PropertyBag);
    // One integer and one text value, so the logged bag shows both type tags: All:I4=1 and
    // ReportName:BSTR=Sub1.
    ASSERT_EQ(bag->put_Value(ComBstr(u"All").get(), testsupport::variantOf(LONG{1}).get()), S_OK);
    ASSERT_EQ(bag->put_Value(ComBstr(u"ReportName").get(), testsupport::variantOf(u"Sub1").get()), S_OK);
    const ComPtr<sa::IPQXFilter> filter = create<sa::IPQXFilter>(CLSID_Filter);
    ASSERT_EQ(filter->put_FormulaText(ComBstr(u"{tbTimbang.Netto} > 0").get()), S_OK);
    const ComPtr<sa::IPQXValues> values = valuesOf({1, 2});

    ComPtr<sa::IPQXDatabase> database;
    ComPtr<sa::IPQXConnectionInfos> infos;
    ComPtr<sa::IPQXDataDefinition> definition;
    ComPtr<IPQXParameterFieldController> parameterFields;
    ComPtr<sa::IPQXFields> fields;
    EXPECT_EQ(fakes_.database->get_Database(database.put()), S_OK);
    EXPECT_EQ(fakes_.database->GetConnectionInfos(bag.get(), infos.put()), S_OK);
    EXPECT_EQ(fakes_.database->SetConnectionInfos(nullptr), S_OK);
    EXPECT_EQ(fakes_.dataDef->get_DataDefinition(definition.put()), S_OK);
    EXPECT_EQ(fakes_.dataDef->get_ParameterFieldController(parameterFields.put()), S_OK);
    // This goes through the pointer the data-definition fake has just handed out, so its place in
    // the shared log also shows that make() wired the sub-controller to the same log.
    EXPECT_EQ(parameterFields->SetCurrentValues(ComBstr(u"").get(), ComBstr(u"Region").get(), values.get()), S_OK);
    // A null text and a null object are both logged as "null", and the call still answers S_OK:
    // the fake records such arguments without rejecting them.
    EXPECT_EQ(parameterFields->SetCurrentValues(nullptr, ComBstr(u"Shift").get(), nullptr), S_OK);
    EXPECT_EQ(parameterFields->GetPromptParameterFields(nullptr, fields.put()), S_OK);
    EXPECT_EQ(fakes_.recordFilter->Modify(filter.get()), S_OK);
    EXPECT_EQ(fakes_.rowset->Refresh(), S_OK);

    // Property getters are logged under the bare property name, "Database" and not "get_Database".
    // The same name must be given to failAt, failAlways and callsOf.
    EXPECT_EQ(fakes_.log->logText(),
              "Database() | GetConnectionInfos({All:I4=1,ReportName:BSTR=Sub1}) | SetConnectionInfos(null) | "
              "DataDefinition() | ParameterFieldController() | SetCurrentValues(, Region, 1; 2) | "
              "SetCurrentValues(null, Shift, null) | GetPromptParameterFields(null) | "
              "Modify({tbTimbang.Netto} > 0) | Refresh()");
    EXPECT_FALSE(database) << "no database until a test sets one";
    EXPECT_FALSE(infos);
    EXPECT_FALSE(definition);
    EXPECT_FALSE(fields);
    // COM promises one pointer value per object only for the IUnknown obtained by QueryInterface,
    // so both sides are queried for it before they are compared.
    EXPECT_TRUE(testsupport::query<IUnknown>(parameterFields.get()) ==
                testsupport::query<IUnknown>(static_cast<IPQXParameterFieldController*>(fakes_.parameterFields.get())))
        << "the data-definition fake hands out the parameter-field fake";

    const auto modify = fakes_.log->callsOf("Modify");
    ASSERT_EQ(modify.size(), 1u);
    // The call keeps its object as IUnknown, so the filter is queried for that interface too
    // before the identity check.
    EXPECT_TRUE(modify[0].object == testsupport::query<IUnknown>(filter)) << "the filter itself is held";
    EXPECT_EQ(fakes_.log->callsOf("SetCurrentValues").size(), 2u);
}

TEST_F(FakeControllersTest, TheFakesAnswerWhatATestSetsUp)
{
    fakes_.database->setHasDatabase(true);
    const auto infos = create<sa::IPQXConnectionInfos>(CLSID_ConnectionInfos);
    fakes_.database->setConnectionInfos(infos);
    const auto definition = create<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    fakes_.dataDef->setDataDefinition(definition);
    const auto fields = create<sa::IPQXFields>(CLSID_Fields);
    fakes_.parameterFields->setPromptParameterFields(fields);

    ComPtr<sa::IPQXDatabase> database;
    ComPtr<sa::IPQXConnectionInfos> gotInfos;
    ComPtr<sa::IPQXDataDefinition> gotDefinition;
    ComPtr<sa::IPQXFields> gotFields;
    EXPECT_EQ(fakes_.database->get_Database(database.put()), S_OK);
    EXPECT_TRUE(database);
    EXPECT_EQ(fakes_.database->GetConnectionInfos(nullptr, gotInfos.put()), S_OK);
    EXPECT_TRUE(gotInfos == infos) << "handed out as it is, not a copy";
    EXPECT_EQ(fakes_.dataDef->get_DataDefinition(gotDefinition.put()), S_OK);
    EXPECT_TRUE(gotDefinition == definition);
    EXPECT_EQ(fakes_.parameterFields->GetPromptParameterFields(nullptr, gotFields.put()), S_OK);
    EXPECT_TRUE(gotFields == fields);

    fakes_.database->setHasDatabase(false);
    // make() wired in the record-filter fake, so it has to be taken out explicitly to see the
    // getter answer S_OK with a null controller.
    fakes_.dataDef->setRecordFilterController({});
    ComPtr<IPQXFilterController> noFilterController;
    EXPECT_EQ(fakes_.database->get_Database(database.put()), S_OK);
    EXPECT_FALSE(database);
    EXPECT_EQ(fakes_.dataDef->get_RecordFilterController(noFilterController.put()), S_OK);
    EXPECT_FALSE(noFilterController);
    // A missing out-pointer is answered with E_POINTER even though no failure was set up.
    EXPECT_EQ(fakes_.database->get_Database(nullptr), E_POINTER);
}

TEST_F(FakeControllersTest, AChosenCallFailsWithItsCodeAndErrorInformationAndTheOthersGoOn)
{
    // Both failures count from now, not one from the other, and calls that fail are counted as
    // well: call 1 passes, call 2 gives E_INVALIDARG, call 3 gives DISP_E_BADINDEX. Each is used
    // up once it has struck, so call 4 succeeds again.
    fakes_.log->failAt("SetCurrentValues", 2, E_INVALIDARG);
    fakes_.log->failAt("SetCurrentValues", 3, DISP_E_BADINDEX);
    const ComBstr field(u"Region");
    const HRESULT expected[] = {S_OK, E_INVALIDARG, DISP_E_BADINDEX, S_OK};
    for (const HRESULT hr : expected) {
        EXPECT_EQ(fakes_.parameterFields->SetCurrentValues(nullptr, field.get(), nullptr), hr);
        if (FAILED(hr)) {
            // The code appears in the description as eight upper-case hexadecimal digits. Only two
            // failing codes are in the expected list, so the choice between two texts covers them.
            EXPECT_EQ(errorDescription(), hr == E_INVALIDARG ? u"SetCurrentValues failed (0x80070057)"
                                                             : u"SetCurrentValues failed (0x8002000B)");
        } else {
            EXPECT_EQ(errorDescription(), u"") << "a call that succeeds leaves no error information";
        }
    }
    const auto calls = fakes_.log->callsOf("SetCurrentValues");
    ASSERT_EQ(calls.size(), 4u) << "a failing call is logged too";
    // The index is zero-based: calls[1] is the second call, the one failAt(..., 2, ...) picked.
    EXPECT_EQ(calls[1].hr, E_INVALIDARG);

    // Unlike failAt, this failure is not used up by a call; it lasts until clearFailures.
    fakes_.log->failAlways("Refresh", E_FAIL);
    EXPECT_EQ(fakes_.rowset->Refresh(), E_FAIL);
    EXPECT_EQ(fakes_.rowset->Refresh(), E_FAIL);
    fakes_.log->clearFailures();
    EXPECT_EQ(fakes_.rowset->Refresh(), S_OK);

    // A failing getter hands nothing out.
    fakes_.log->failAt("DataDefinition", 1, E_OUTOFMEMORY);
    // Setting the definition is not a logged call and does not use up the failure. With a
    // definition in place, the empty pointer below comes from the failure and not from there being
    // nothing to hand out.
    fakes_.dataDef->setDataDefinition(create<sa::IPQXDataDefinition>(CLSID_DataDefinition));
    ComPtr<sa::IPQXDataDefinition> definition;
    EXPECT_EQ(fakes_.dataDef->get_DataDefinition(definition.put()), E_OUTOFMEMORY);
    EXPECT_FALSE(definition);
}

// The ids are written as plain numbers instead of the dispid constants the tables are built from,
// so a changed constant is noticed here. They are unique only within one interface: Database and
// DataDefinition are both 2.
TEST_F(FakeControllersTest, TheFakesAnswerThroughIDispatchUnderTheControllersDispIds)
{
    struct Case {
        // Not owned; fakes_ keeps the object alive while the cases are used.
        IUnknown* fake;
        std::u16string name;
        DISPID id;
    };
    const Case cases[] = {
        {static_cast<IPQXDatabaseController*>(fakes_.database.get()), u"Database", 2},
        {static_cast<IPQXDatabaseController*>(fakes_.database.get()), u"GetConnectionInfos", 42},
        {static_cast<IPQXDatabaseController*>(fakes_.database.get()), u"SetConnectionInfos", 43},
        {static_cast<IPQXDataDefController*>(fakes_.dataDef.get()), u"DataDefinition", 2},
        {static_cast<IPQXDataDefController*>(fakes_.dataDef.get()), u"ParameterFieldController", 15},
        {static_cast<IPQXDataDefController*>(fakes_.dataDef.get()), u"RecordFilterController", 16},
        {static_cast<IPQXParameterFieldController*>(fakes_.parameterFields.get()), u"GetPromptParameterFields", 50},
        {static_cast<IPQXParameterFieldController*>(fakes_.parameterFields.get()), u"SetCurrentValues", 51},
        {static_cast<IPQXFilterController*>(fakes_.recordFilter.get()), u"Modify", 6},
        {static_cast<IPQXRowsetController*>(fakes_.rowset.get()), u"Refresh", 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        const auto dispatch = testsupport::query<IDispatch>(c.fake);
        ASSERT_TRUE(dispatch);
        // GetIDsOfNames takes pointers to writable text, and the cases are const, so the name is
        // copied first.
        std::u16string name = c.name;
        LPOLESTR names[] = {name.data()};
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        EXPECT_EQ(id, c.id);
    }

    const auto values = valuesOf({7});
    IUnknown* parameterFields = static_cast<IPQXParameterFieldController*>(fakes_.parameterFields.get());
    // The arguments are listed in declaration order, as the log text below shows, although
    // IDispatch::Invoke itself expects them last first.
    ASSERT_EQ(testsupport::callByName(parameterFields, u"SetCurrentValues", DISPATCH_METHOD,
                                      {testsupport::variantOf(u"Sub1"), testsupport::variantOf(u"Region"),
                                       testsupport::variantOf(values.get())}),
              S_OK);
    ComVariant none;
    // With no argument given, the default in the dispatch table supplies a null property bag,
    // which is why the log shows GetPromptParameterFields(null).
    ASSERT_EQ(testsupport::callByName(parameterFields, u"GetPromptParameterFields", DISPATCH_METHOD, {}, &none), S_OK)
        << "the prompt properties may be left out";
    EXPECT_EQ(fakes_.log->logText(), "SetCurrentValues(Sub1, Region, 7) | GetPromptParameterFields(null)");
}

// The hook is set for Modify alone, so the Refresh made inside it does not run it again; a hook
// that called its own member would re-enter itself.
TEST_F(FakeControllersTest, AHookRunsAfterItsCallIsLoggedAndMayCallTheFakesFromAnotherThread)
{
    std::vector<std::string> seen;
    // The hook refers to seen by reference and is kept in the log, so seen must outlive any call
    // of Modify made while the hook is set.
    fakes_.log->onCall("Modify", [&](const tolvark::test::ControllerCall& call) {
        seen.push_back(call.text());
        // The log's lock is not held here, or this thread's call would wait for ever.
        std::thread other([&] { EXPECT_EQ(fakes_.rowset->Refresh(), S_OK); });
        // Joining inside the hook holds back Modify's answer until Refresh has been logged, which
        // makes the order checked below certain.
        other.join();
    });
    const ComPtr<sa::IPQXFilter> filter = create<sa::IPQXFilter>(CLSID_Filter);
    ASSERT_EQ(filter->put_FormulaText(ComBstr(u"{tbTimbang.Shift} = 2").get()), S_OK);
    EXPECT_EQ(fakes_.recordFilter->Modify(filter.get()), S_OK);
    EXPECT_EQ(seen, std::vector<std::string>{"Modify({tbTimbang.Shift} = 2)"});
    EXPECT_EQ(fakes_.log->logText(), "Modify({tbTimbang.Shift} = 2) | Refresh()");

    fakes_.log->clearHooks();
    // The log still takes this call, but seen stays at one entry because the hook is gone.
    EXPECT_EQ(fakes_.recordFilter->Modify(nullptr), S_OK);
    EXPECT_EQ(seen.size(), 1u);
}

// A controller that overrides nothing answers E_NOTIMPL for every member, by vtable and by name.
class BareRowsetController final : public tolvark::test::RowsetControllerBase<BareRowsetController> {
private:
    // The constructor and destructor are private, so the object is made through the COM support
    // code that this friend declaration lets in, and not directly on the stack.
    friend platform::com::ClassAccess;
    BareRowsetController() = default;
    ~BareRowsetController() override = default;
};
class BareDataDefController final : public tolvark::test::DataDefControllerBase<BareDataDefController> {
private:
    friend platform::com::ClassAccess;
    BareDataDefController() = default;
    ~BareDataDefController() override = default;
};

TEST_F(FakeControllersTest, TheBasesAnswerNotImplementedForEveryMember)
{
    const auto rowset = testsupport::makeObject<BareRowsetController, IPQXRowsetController>();
    ASSERT_TRUE(rowset);
    EXPECT_EQ(rowset->Refresh(), E_NOTIMPL);
    // Refresh is listed in the base's dispatch table, so the name resolves and the answer is the
    // member's own E_NOTIMPL rather than an unknown-name error.
    EXPECT_EQ(testsupport::callByName(rowset.get(), u"Refresh", DISPATCH_METHOD), E_NOTIMPL);

    const auto dataDef = testsupport::makeObject<BareDataDefController, IPQXDataDefController>();
    ASSERT_TRUE(dataDef);
    ComPtr<sa::IPQXDataDefinition> definition;
    ComPtr<IPQXParameterFieldController> parameterFields;
    ComPtr<IPQXFilterController> filter;
    EXPECT_EQ(dataDef->get_DataDefinition(definition.put()), E_NOTIMPL);
    EXPECT_EQ(dataDef->get_ParameterFieldController(parameterFields.put()), E_NOTIMPL);
    EXPECT_EQ(dataDef->get_RecordFilterController(filter.put()), E_NOTIMPL);
    // dispatchTable is static, so no object is needed. Each derived class has its own table, built
    // on first use, because the base is a template over that class.
    testsupport::expectSoundTable(BareDataDefController::dispatchTable());
    testsupport::expectSoundTable(tolvark::test::FakeDatabaseController::dispatchTable());
    testsupport::expectSoundTable(tolvark::test::FakeParameterFieldController::dispatchTable());
}

}  // namespace
