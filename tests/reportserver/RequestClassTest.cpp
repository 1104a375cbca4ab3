// Tests of the request classes as the controllers and the test agent meet them: each class made by
// its ProgID from the registered library, its arguments set and read through IDispatch by name and
// through its own interface, and its setter log read back through ISARequestLog.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Interfaces.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "tests/reportserver/ModelStandInTestSupport.h"
#include "tests/support/ComTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::test::create;
using platform::reportserver::test::ModelStandInFixture;
using platform::reportserver::test::sameObject;
using testsupport::callByName;

// What kind of value an argument takes, and so how the log keeps it.
enum class Kind { object, number, text, flag, bag, metaData, fields };

// One settable property of a request. The name is what callByName and dispIdOf look up, and the
// kind decides both the value valueFor makes and the value expected before anything is set.
struct Argument {
    std::u16string name;
    Kind kind;
};

// One row of the table, which drives every TEST_P below. The className is used three times: as the
// tail of the ProgID, as the text get_ClassName must return, and as the suffix of the test's name.
struct RequestCase {
    std::string className;  // without "ReportServer."
    CLSID clsid;
    IID iid;
    // The order matters, because member ids are counted along it: the two members of ISARequest
    // take 1 and 2, so the first argument must be 3. For MoveElementRequest that gives Element 3,
    // FromIndex 4 and ToIndex 5.
    std::vector<Argument> arguments;  // in the order of the class's interface
};

// A class added here gets all the parameterised tests without further code. The kind belongs to
// the row, not to the name: Formula is a text in SearchReportRecordRequest and an object in
// FormulaCheckRequest.
const std::vector<RequestCase> requestCases = {
    {"AddElementRequest",
     CLSID_AddElementRequest,
     ISAAddElementRequest::iid,
     {{u"Element", Kind::object}, {u"Index", Kind::number}}},
    {"RemoveElementRequest",
     CLSID_RemoveElementRequest,
     ISARemoveElementRequest::iid,
     {{u"Element", Kind::object}, {u"Index", Kind::number}}},
    {"MoveElementRequest",
     CLSID_MoveElementRequest,
     ISAMoveElementRequest::iid,
     {{u"Element", Kind::object}, {u"FromIndex", Kind::number}, {u"ToIndex", Kind::number}}},
    {"ElementRequest",
     CLSID_ElementRequest,
     ISAElementRequest::iid,
     {{u"Element", Kind::object}, {u"OldName", Kind::text}}},
    {"ReplaceFieldRequest",
     CLSID_ReplaceFieldRequest,
     ISAReplaceFieldRequest::iid,
     {{u"NewField", Kind::object}, {u"ReplacedField", Kind::object}}},
    {"FilterTextRequest",
     CLSID_FilterTextRequest,
     ISAFilterTextRequest::iid,
     {{u"Flag", Kind::flag}, {u"FilterText", Kind::text}}},
    {"ConnectionInfoRequest",
     CLSID_ConnectionInfoRequest,
     ISAConnectionInfoRequest::iid,
     {{u"TableAlias", Kind::text}, {u"ConnectionInfo", Kind::object}}},
    {"ModifyAliasRequest",
     CLSID_ModifyAliasRequest,
     ISAModifyAliasRequest::iid,
     {{u"TargetText", Kind::text}, {u"OtherText", Kind::text}, {u"Field", Kind::object}}},
    {"GenericRequest", CLSID_GenericRequest, ISAGenericRequest::iid, {{u"PropertyBag", Kind::bag}}},
    {"FetchReportViewingRequest",
     CLSID_FetchReportViewingRequest,
     ISAFetchReportViewingRequest::iid,
     {{u"DataDefinition", Kind::object},
      {u"GroupPath", Kind::object},
      {u"PageNumber", Kind::number},
      {u"RootGroupPath", Kind::object},
      {u"MaxNodeCounts", Kind::object},
      {u"NumberLevelsPastRoot", Kind::number},
      {u"StartingChildNumber", Kind::number},
      {u"PageFlag", Kind::number},
      {u"Text", Kind::text},
      {u"SearchDirection", Kind::number},
      {u"XPosition", Kind::number},
      {u"YPosition", Kind::number},
      {u"ExportFormatType", Kind::number},
      {u"FormatOptions", Kind::object},
      {u"SubreportPageNumber", Kind::number},
      {u"SubreportGroupPath", Kind::object},
      {u"SubreportGroupName", Kind::text},
      {u"SubreportName", Kind::text},
      {u"SubreportXPosition", Kind::number},
      {u"SubreportYPosition", Kind::number}}},
    {"FetchReportPartRequest",
     CLSID_FetchReportPartRequest,
     ISAFetchReportPartRequest::iid,
     {{u"ReportPartDataContext", Kind::text},
      {u"ReportPartObjectNames", Kind::text},
      {u"BookmarkDataContext", Kind::text},
      {u"IsSearchForward", Kind::flag},
      {u"PageNumber", Kind::number},
      {u"PageSize", Kind::number},
      {u"XOffset", Kind::number},
      {u"YOffset", Kind::number}}},
    {"SearchReportRecordRequest",
     CLSID_SearchReportRecordRequest,
     ISASearchReportRecordRequest::iid,
     {{u"GroupPath", Kind::object},
      {u"RecordGroupPath", Kind::object},
      {u"RecordKey", Kind::number},
      {u"Formula", Kind::text}}},
    {"FormulaCheckRequest", CLSID_FormulaCheckRequest, ISAFormulaCheckRequest::iid, {{u"Formula", Kind::object}}},
    {"AddChartObjectRequest",
     CLSID_AddChartObjectRequest,
     ISAAddChartObjectRequest::iid,
     {{u"ChartObject", Kind::object}}},
    {"FetchReportObjectInfoRequest",
     CLSID_FetchReportObjectInfoRequest,
     ISAFetchReportObjectInfoRequest::iid,
     {{u"Name", Kind::text}}},
    {"RowsetRequest",
     CLSID_RowsetRequest,
     ISARowsetRequest::iid,
     {{u"MetaData", Kind::metaData},
      {u"GroupPath", Kind::object},
      {u"RecordCount", Kind::number},
      {u"MaxNumOfRecords", Kind::number},
      {u"BatchSize", Kind::number},
      {u"StartKey", Kind::number},
      {u"EndKey", Kind::number},
      {u"ParameterFields", Kind::fields},
      {u"FilterText", Kind::text}}},
    {"RefreshRequest", CLSID_RefreshRequest, ISARefreshRequest::iid, {{u"MaxNumOfRecords", Kind::number}}},
};

// Failure messages name the class rather than dump the case's bytes.
void PrintTo(const RequestCase& requestCase, std::ostream* out)
{
    *out << requestCase.className;
}

// Widens each char to one UTF-16 unit with no decoding, so it is right for ASCII only. A UTF-8
// sequence of several bytes would come out as several wrong characters.
std::u16string u16(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// The value the table's test gives the argument at `position`: distinct for each argument, so a
// value landing in the wrong property shows.
ComVariant valueFor(const Argument& argument, int position)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a Kind is added.
    switch (argument.kind) {
        case Kind::object: {
            // A new object for each call, since objects are later compared by identity and two
            // arguments sharing one would hide a mix-up. The check is EXPECT because gtest's
            // ASSERT macros can't be used in a function that returns a value.
            ComPtr<sa::IPQXGroupPath> path = create<sa::IPQXGroupPath>(CLSID_GroupPath);
            EXPECT_EQ(path->Add(testsupport::variantOf(LONG{position}).get()), S_OK);
            return testsupport::variantOf(path.get());
        }
        // This kind and the next two get an object of their own class instead of a group path:
        // get_PropertyBag, for one, hands out sa::IPQXPropertyBag. The position is not needed, as
        // no row has two arguments of the same one of these kinds.
        case Kind::bag:
            return testsupport::variantOf(create<sa::IPQXPropertyBag>(CLSID_PropertyBag).get());
        case Kind::metaData:
            return testsupport::variantOf(create<sa::IPQXRowsetMetaData>(CLSID_RowsetMetaData).get());
        case Kind::fields:
            return testsupport::variantOf(create<sa::IPQXFields>(CLSID_Fields).get());
        case Kind::number:
            // Never the zero a number starts with, so a setter that stores nothing is caught. In
            // FetchReportViewingRequest, PageNumber at position 2 gets 102 and SubreportYPosition
            // at position 19 gets 119.
            return testsupport::variantOf(LONG{100 + position});
        case Kind::text:
            return testsupport::variantOf(u"text " + u16(std::to_string(position)));
        // True because a flag starts as VARIANT_FALSE. It can't tell two flags of one class apart,
        // but no row has more than one.
        case Kind::flag:
            return testsupport::boolVariant(true);
    }
    // Reached only for a kind outside the enumerators; the empty variant then matches none of the
    // types the tests expect.
    return {};
}

// Whether two VARIANTs hold the same value (objects: the same object).
void expectSameValue(const VARIANT& actual, const VARIANT& expected, const std::u16string& what)
{
    // A failure below is reported at a line of this helper, which many arguments share, so the
    // trace adds the argument's name.
    SCOPED_TRACE(std::string(what.begin(), what.end()));
    // The type must agree before a union member is read, or the comparison would interpret the
    // wrong one. ASSERT leaves only this helper; the calling test goes on to its next argument.
    ASSERT_EQ(actual.vt, expected.vt);
    switch (expected.vt) {
        case VT_DISPATCH:
        case VT_UNKNOWN:
            // IDispatch derives from IUnknown and both pointers share the union's storage, so
            // punkVal serves for either type.
            EXPECT_TRUE(sameObject(actual.punkVal, expected.punkVal)) << "held as given, not copied";
            break;
        case VT_BSTR:
            EXPECT_EQ(platform::com::bstrView(actual.bstrVal), platform::com::bstrView(expected.bstrVal));
            break;
        case VT_I4:
            EXPECT_EQ(actual.lVal, expected.lVal);
            break;
        case VT_BOOL:
            EXPECT_EQ(actual.boolVal, expected.boolVal);
            break;
        default:
            // A type that valueFor doesn't produce fails here instead of passing without a
            // comparison.
            ADD_FAILURE() << "unexpected type " << expected.vt;
    }
}

// One entry read from a request's log. It has its own ComVariant, so tests can examine it after
// further calls to the request.
struct Setter {
    std::u16string name;
    ComVariant value;
};

// Reads the whole log, oldest entry first, into a snapshot: setters called afterwards don't appear
// in it. If the interface is missing, the failure is recorded and an empty list returned, so
// callers assert the size before they index.
std::vector<Setter> logOf(IUnknown* request)
{
    const auto log = testsupport::query<ISARequestLog>(request);
    EXPECT_TRUE(log);
    std::vector<Setter> setters;
    if (!log) {
        return setters;
    }
    // If the call fails and writes nothing, -1 keeps the loop from running at all.
    LONG count = -1;
    EXPECT_EQ(log->get_SetterCount(&count), S_OK);
    for (LONG i = 0; i < count; ++i) {
        // Declared inside the loop, so an entry that GetSetter fails to fill can't show the one
        // before it.
        ComBstr name;
        ComVariant value;
        EXPECT_EQ(log->GetSetter(i, name.receive(), value.receive()), S_OK);
        setters.push_back({name.toU16String(), value});
    }
    return setters;
}

// Asks for one name's id the way a late-bound client does. Names are copied into a local string
// because GetIDsOfNames takes pointers to writable text. DISPID_UNKNOWN is -1, so a failed lookup
// can't equal an expected id, which is 1 or more.
DISPID dispIdOf(IUnknown* object, const std::u16string& name)
{
    const auto dispatch = testsupport::query<IDispatch>(object);
    std::u16string text = name;
    LPOLESTR names[] = {text.data()};
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << std::string(name.begin(), name.end());
    return id;
}

// WithParamInterface adds GetParam to the fixture, so each test body runs once for each row. The
// fixture's teardown checks that the library could unload, so a test must not leave a reference to
// any of its objects behind.
class RequestClassTest : public ModelStandInFixture, public ::testing::WithParamInterface<RequestCase> {
protected:
    // Creates the class from the CLSID the registry gave, not the one in the table, so the
    // ProgID's registration is really used: RefreshRequest is found as
    // "ReportServer.RefreshRequest". The result is null when creation fails, so each test asserts
    // it before use.
    ComPtr<IUnknown> makeByProgId()
    {
        CLSID clsid{};
        const std::u16string progId = u"ReportServer." + u16(GetParam().className);
        EXPECT_EQ(CLSIDFromProgID(progId.c_str(), &clsid), S_OK);
        EXPECT_EQ(clsid, GetParam().clsid);
        ComPtr<IUnknown> request;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, request.putVoid()), S_OK);
        return request;
    }
};

TEST_P(RequestClassTest, IsMadeByItsProgIdAndAnswersItsInterfacesWithOneIdentity)
{
    const ComPtr<IUnknown> request = makeByProgId();
    ASSERT_TRUE(request);
    // COM requires that every interface of an object lead back to the same IUnknown. Clients
    // compare objects that way, so a face with an identity of its own would look like a second
    // object.
    for (const IID& iid : {GetParam().iid, ISARequest::iid, IID_IDispatch, ISARequestLog::iid, IID_ISupportErrorInfo}) {
        ComPtr<IUnknown> face;
        ASSERT_EQ(request->QueryInterface(iid, face.putVoid()), S_OK);
        EXPECT_TRUE(sameObject(face.get(), request.get()));
    }
    const auto support = testsupport::query<ISupportErrorInfo>(request);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(GetParam().iid), S_OK);
    // An interface that belongs to the property bag, not to a request, must be refused even by the
    // request that can hold a bag.
    ComPtr<IUnknown> none;
    EXPECT_EQ(request->QueryInterface(sa::IPQXPropertyBag::iid, none.putVoid()), E_NOINTERFACE);

    ComBstr className;
    EXPECT_EQ(testsupport::query<ISARequestLog>(request)->get_ClassName(className.receive()), S_OK);
    EXPECT_EQ(className.toU16String(), u16(GetParam().className));
}

TEST_P(RequestClassTest, StartsWithIdAndOptionZeroEmptyArgumentsAndAnEmptyLog)
{
    const ComPtr<IUnknown> request = makeByProgId();
    ASSERT_TRUE(request);
    const auto asRequest = testsupport::query<ISARequest>(request);
    // Both start at -1, so a getter that returns S_OK without writing can't pass for the zero
    // expected.
    LONG id = -1;
    LONG option = -1;
    EXPECT_EQ(asRequest->get_RequestCommandId(&id), S_OK);
    EXPECT_EQ(asRequest->get_RequestOption(&option), S_OK);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(option, 0);
    for (const Argument& argument : GetParam().arguments) {
        ComVariant value;
        ASSERT_EQ(callByName(request.get(), argument.name, DISPATCH_PROPERTYGET, {}, &value), S_OK);
        switch (argument.kind) {
            case Kind::object:
            case Kind::bag:
            case Kind::metaData:
            case Kind::fields:
                EXPECT_EQ(value.type(), VT_DISPATCH);
                // An object not set is still typed as an object, with a null pointer inside, and
                // not returned as VT_EMPTY.
                EXPECT_EQ(value.get().pdispVal, nullptr);
                break;
            case Kind::number:
                EXPECT_EQ(value.type(), VT_I4);
                EXPECT_EQ(value.get().lVal, 0);
                break;
            case Kind::text:
                EXPECT_EQ(value.type(), VT_BSTR);
                EXPECT_EQ(value.get().bstrVal, nullptr) << "a text not set is null";
                break;
            case Kind::flag:
                EXPECT_EQ(value.type(), VT_BOOL);
                EXPECT_EQ(value.get().boolVal, VARIANT_FALSE);
                break;
        }
    }
    // Checked after the reads above, so it also shows that getters leave no entries.
    EXPECT_TRUE(logOf(request.get()).empty());
}

TEST_P(RequestClassTest, KeepsEachArgumentAndLogsEverySetterInOrder)
{
    const ComPtr<IUnknown> request = makeByProgId();
    ASSERT_TRUE(request);
    const auto asRequest = testsupport::query<ISARequest>(request);

    // As an action builds it: the id first, then the arguments, then the option.
    ASSERT_EQ(asRequest->put_RequestCommandId(117), S_OK);
    // Keeps every value put, both for the comparisons below and so that the objects stay alive
    // until they are made.
    std::vector<ComVariant> given;
    int position = 0;
    for (const Argument& argument : GetParam().arguments) {
        given.push_back(valueFor(argument, position++));
        // Objects are assigned by reference and plain values by value, two different invoke kinds
        // in IDispatch. The type of the value made decides, so bags, metadata and fields go the
        // same way as other objects.
        const WORD put =
            given.back().type() == VT_DISPATCH ? WORD{DISPATCH_PROPERTYPUTREF} : WORD{DISPATCH_PROPERTYPUT};
        ASSERT_EQ(callByName(request.get(), argument.name, put, {given.back()}), S_OK);
    }
    ASSERT_EQ(asRequest->put_RequestOption(2), S_OK);

    LONG id = 0;
    LONG option = 0;
    EXPECT_EQ(asRequest->get_RequestCommandId(&id), S_OK);
    EXPECT_EQ(asRequest->get_RequestOption(&option), S_OK);
    EXPECT_EQ(id, 117);
    EXPECT_EQ(option, 2);
    // Read back only when every setter has run, so one that overwrites another argument's property
    // is caught as well.
    for (std::size_t i = 0; i < given.size(); ++i) {
        ComVariant value;
        ASSERT_EQ(callByName(request.get(), GetParam().arguments[i].name, DISPATCH_PROPERTYGET, {}, &value), S_OK);
        expectSameValue(value.get(), given[i].get(), GetParam().arguments[i].name);
    }

    const std::vector<Setter> log = logOf(request.get());
    // The two extra entries are the id and the option: 3 in all for RefreshRequest, 22 for
    // FetchReportViewingRequest. It must hold before log[i + 1] is read below.
    ASSERT_EQ(log.size(), given.size() + 2);
    EXPECT_EQ(log.front().name, u"RequestCommandId");
    expectSameValue(log.front().value.get(), testsupport::variantOf(LONG{117}).get(), u"id");
    for (std::size_t i = 0; i < given.size(); ++i) {
        // Entry 0 is the id, so argument i is found at i + 1.
        EXPECT_EQ(log[i + 1].name, GetParam().arguments[i].name);
        expectSameValue(log[i + 1].value.get(), given[i].get(), GetParam().arguments[i].name);
    }
    EXPECT_EQ(log.back().name, u"RequestOption");
    expectSameValue(log.back().value.get(), testsupport::variantOf(LONG{2}).get(), u"option");
}

TEST_P(RequestClassTest, NumbersItsMembersFromOneInTheOrderOfItsInterface)
{
    const ComPtr<IUnknown> request = makeByProgId();
    ASSERT_TRUE(request);
    EXPECT_EQ(dispIdOf(request.get(), u"RequestCommandId"), 1);
    EXPECT_EQ(dispIdOf(request.get(), u"requestoption"), 2) << "names are found without case";
    // Ids 1 and 2 are the shared members checked above. For FilterTextRequest, Flag must then be 3
    // and FilterText 4; an argument out of place in the table or the class breaks the count.
    DISPID expected = 3;
    for (const Argument& argument : GetParam().arguments) {
        EXPECT_EQ(dispIdOf(request.get(), argument.name), expected++);
    }
}

// gtest accepts only letters, digits and underscores in these suffixes and wants each one unique,
// so a className must satisfy both.
INSTANTIATE_TEST_SUITE_P(EveryClass, RequestClassTest, ::testing::ValuesIn(requestCases),
                         [](const ::testing::TestParamInfo<RequestCase>& info) { return info.param.className; });

// For behaviour that one class is enough to show, so these tests take no parameter and create
// their request by CLSID.
class RequestClassBehaviourTest : public ModelStandInFixture {};

// ToIndex is put by name and read through the typed interface, FromIndex the other way round. Both
// pass only if the two routes share one stored value.
TEST_F(RequestClassBehaviourTest, TheTypedInterfaceSeesWhatIDispatchSetAndTheOtherWayRound)
{
    const auto request = create<ISAMoveElementRequest>(CLSID_MoveElementRequest);
    ASSERT_TRUE(request);
    const ComPtr<sa::IPQXGroupPath> element = create<sa::IPQXGroupPath>(CLSID_GroupPath);
    ASSERT_EQ(request->put_Element(element.get()), S_OK);
    ASSERT_EQ(request->put_FromIndex(4), S_OK);
    ASSERT_EQ(callByName(request.get(), u"ToIndex", DISPATCH_PROPERTYPUT, {testsupport::variantOf(LONG{-1})}), S_OK);

    ComPtr<IDispatch> held;
    EXPECT_EQ(request->get_Element(held.put()), S_OK);
    EXPECT_TRUE(sameObject(held.get(), element.get()));
    LONG to = 0;
    EXPECT_EQ(request->get_ToIndex(&to), S_OK);
    EXPECT_EQ(to, -1);
    ComVariant from;
    EXPECT_EQ(callByName(request.get(), u"FromIndex", DISPATCH_PROPERTYGET, {}, &from), S_OK);
    EXPECT_EQ(from.get().lVal, 4);
}

TEST_F(RequestClassBehaviourTest, ASetterCalledAgainReplacesTheValueAndBothCallsAreLogged)
{
    const auto request = create<ISAConnectionInfoRequest>(CLSID_ConnectionInfoRequest);
    ASSERT_TRUE(request);
    const ComBstr first(u"Orders");
    ASSERT_EQ(request->put_TableAlias(first.get()), S_OK);
    ASSERT_EQ(request->put_TableAlias(nullptr), S_OK);

    // Starts with a text so that the null found afterwards must have come from the getter.
    ComBstr alias(u"not read");
    EXPECT_EQ(request->get_TableAlias(alias.receive()), S_OK);
    EXPECT_TRUE(alias.isNull()) << "a null text put reads back null, as for a request about every table";
    const std::vector<Setter> log = logOf(request.get());
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(platform::com::bstrView(log[0].value.get().bstrVal), u"Orders");
    // The null text is logged as a BSTR holding a null pointer, so the log still tells that a text
    // was put.
    EXPECT_EQ(log[1].value.type(), VT_BSTR);
    EXPECT_EQ(log[1].value.get().bstrVal, nullptr);

    // A BSTR of length zero is a real allocation, unlike a null one, and a caller reading the
    // alias must be able to tell them apart.
    const ComBstr empty(u"");
    ASSERT_EQ(request->put_TableAlias(empty.get()), S_OK);
    EXPECT_EQ(request->get_TableAlias(alias.receive()), S_OK);
    EXPECT_FALSE(alias.isNull()) << "an empty alias is not the null one";
    EXPECT_EQ(alias.view(), u"");
}

// VARIANT_TRUE is -1, so 1 is a different number although both count as true. The setter must
// neither refuse it nor turn it into -1.
TEST_F(RequestClassBehaviourTest, AFlagIsKeptAndLoggedAsTheValueGiven)
{
    const auto request = create<ISAFilterTextRequest>(CLSID_FilterTextRequest);
    ASSERT_TRUE(request);
    ASSERT_EQ(request->put_Flag(VARIANT_TRUE), S_OK);
    ASSERT_EQ(request->put_Flag(1), S_OK);  // a careless caller's "true"
    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(request->get_Flag(&flag), S_OK);
    EXPECT_EQ(flag, 1);
    const std::vector<Setter> log = logOf(request.get());
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].value.type(), VT_BOOL);
    EXPECT_EQ(log[0].value.get().boolVal, VARIANT_TRUE);
    EXPECT_EQ(log[1].value.get().boolVal, 1) << "the log shows what was given, not a tidied value";
}

TEST_F(RequestClassBehaviourTest, ReadsIntoNullAndBadLogIndexesFail)
{
    const auto request = create<ISAAddElementRequest>(CLSID_AddElementRequest);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->get_RequestCommandId(nullptr), E_POINTER);
    EXPECT_EQ(request->get_Index(nullptr), E_POINTER);
    EXPECT_EQ(request->get_Element(nullptr), E_POINTER);
    // Puts exactly one entry in the log: index 0 is then valid, and 1 is the first past the end.
    ASSERT_EQ(request->put_Index(-1), S_OK);

    const auto log = testsupport::query<ISARequestLog>(request);
    EXPECT_EQ(log->get_SetterCount(nullptr), E_POINTER);
    EXPECT_EQ(log->get_ClassName(nullptr), E_POINTER);
    // Index 0 exists, so the error can only come from both outputs being null.
    EXPECT_EQ(log->GetSetter(0, nullptr, nullptr), E_POINTER);
    ComBstr name;
    ComVariant value;
    EXPECT_EQ(log->GetSetter(1, name.receive(), value.receive()), DISP_E_BADINDEX);
    EXPECT_EQ(log->GetSetter(-1, name.receive(), value.receive()), DISP_E_BADINDEX);
    // Neither failed call may leave anything in the output.
    EXPECT_EQ(value.type(), VT_EMPTY);
    // Either half alone may be asked for.
    EXPECT_EQ(log->GetSetter(0, name.receive(), nullptr), S_OK);
    EXPECT_EQ(name.view(), u"Index");
    EXPECT_EQ(log->GetSetter(0, nullptr, value.receive()), S_OK);
    EXPECT_EQ(value.get().lVal, -1);
}

// Two threads call the same setter on one object. The test then checks that no entry is lost or
// doubled, and that the stored value and the log agree about which call came last.
TEST_F(RequestClassBehaviourTest, ArgumentsSetOnTwoThreadsAreEachLoggedOnceAndTheLastOneStays)
{
    const auto request = create<ISARemoveElementRequest>(CLSID_RemoveElementRequest);
    ASSERT_TRUE(request);
    constexpr LONG perThread = 500;
    auto setMany = [&](LONG base) {
        for (LONG i = 0; i < perThread; ++i) {
            EXPECT_EQ(request->put_Index(base + i), S_OK);
        }
    };
    // The threads put 0 to 499 and 10000 to 10499. The ranges don't overlap, so a logged value
    // tells which thread put it.
    std::thread first(setMany, 0);
    std::thread second(setMany, 10000);
    // Both must finish before the log is read, and before request goes, since the lambda holds it
    // by reference.
    first.join();
    second.join();

    const std::vector<Setter> log = logOf(request.get());
    ASSERT_EQ(log.size(), 2u * perThread);
    LONG index = -1;
    EXPECT_EQ(request->get_Index(&index), S_OK);
    // This needs the value and its log entry to be written as one step. If the other thread could
    // come in between, the value left could differ from the last entry.
    EXPECT_EQ(index, log.back().value.get().lVal) << "the log's last entry is the value that stayed";
    LONG lastFirst = -1;
    // One below the smallest value, so the first entry of 0 passes the strict comparison.
    LONG lastSecond = -1;
    for (const Setter& setter : log) {
        // A reference, so the assignment at the end of the loop updates the right thread's mark.
        // As each value must exceed the one before, a repeated entry fails here too.
        LONG& last = setter.value.get().lVal < 10000 ? lastFirst : lastSecond;
        EXPECT_GT(setter.value.get().lVal, last) << "each thread's calls keep their order";
        last = setter.value.get().lVal;
    }
}

TEST_F(RequestClassBehaviourTest, TheRequestReleasesWhatItHoldsWhenItGoes)
{
    // Not const, because the test drops this reference by hand at the end.
    auto request = create<ISAGenericRequest>(CLSID_GenericRequest);
    ASSERT_TRUE(request);
    auto bag = create<sa::IPQXPropertyBag>(CLSID_PropertyBag);
    ASSERT_EQ(request->put_PropertyBag(bag.get()), S_OK);
    ComPtr<sa::IPQXPropertyBag> read;
    ASSERT_EQ(request->get_PropertyBag(read.put()), S_OK);
    EXPECT_EQ(read, bag);
    // With the test's own two references gone first, the request is the bag's last holder.
    // Releasing the request must then release the bag, or the library would stay in use.
    read = nullptr;
    bag = nullptr;
    request = nullptr;
    // The fixture's teardown checks that the library could unload: the bag went with the request.
}

}  // namespace
