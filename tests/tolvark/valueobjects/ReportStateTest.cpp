// Tests of the report-state value classes (report state, prompting request) and of the report
// source's two result objects (report info, destination page info), made in process through the
// library's class table. One table of the value classes (each property with its DISPID, element
// name, default and another value) drives the checks both must pass; the edge cases follow.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Interfaces.h"
#include "platform/com/PersistXml.h"
#include "platform/com/XmlDom.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "shared/lib/ipqxobject.h"
#include "shared/lib/xml_util.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ComTestSupport.h"
#include "tests/tolvark/valueobjects/ValueObjectTestSupport.h"
#include "tolvark/TolvarkClasses.h"
#include "tolvark/interfaces/ReportInfo.h"
#include "tolvark/interfaces/ReportState.h"
#include "tolvark/valueobjects/DestinationPageInfo.h"
#include "tolvark/valueobjects/PromptingRequestInfo.h"
#include "tolvark/valueobjects/ReportInfo.h"
#include "tolvark/valueobjects/ReportStateInfo.h"

namespace {

using namespace sa_error::test;
using platform::com::ComBstr;
using testsupport::boolVariant;
using testsupport::callByName;
using testsupport::variantOf;
using namespace valueobjecttest;

// The report info has an id but no row in the table, because it is neither cloned, compared nor
// saved. The destination page info has no id here at all: its tests make it through createNew.
const CLSID clsidReportStateInfo = platform::com::guid("{E91F4330-BA38-455E-8962-097F94639CB4}");
const CLSID clsidPromptingRequestInfo = platform::com::guid("{1995F32B-A139-4A5A-9903-5B6EEE71CFF7}");
const CLSID clsidReportInfo = platform::com::guid("{B979F255-DBF1-423C-9E67-518DF2985A44}");

// ---- Making objects ----

// A new, empty collection of the report server's library (fields or connection informations).
ComPtr<IUnknown> newModelObject(const CLSID& clsid)
{
    // Serves several model classes by returning IUnknown; the caller asks for the interface it
    // needs. A failed creation is recorded and gives a null pointer, which tests using the object
    // directly check for.
    ComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.putVoid()), S_OK);
    return object;
}

// ---- The table ----

enum class Kind { boolean, text, nullText, object };

// Describes one property for the shared checks. Compared with the report-part table it adds the
// expected truth value of a boolean and whether a null out-pointer also leaves error information.
struct PropertyCase {
    std::u16string_view name;
    DISPID id;
    std::u16string_view element;
    Kind kind;
    bool defaultTruth;                          // for booleans
    std::function<ComVariant()> other;          // a value unlike the default
    std::function<HRESULT(IUnknown*)> getNull;  // the getter with a null out-pointer
    // True for DatabaseLogOnInfos alone; the other getters in the table return E_POINTER without
    // reporting it.
    bool reported;                              // whether that E_POINTER is reported as well
};

// One row per value class, used as the parameter of the suite and looked up again by filled.
struct ClassCase {
    const char* coclass;
    CLSID clsid;
    IID iid;
    std::u16string_view progId;
    // Handed to the null out-pointer check together with the properties, for the getters that
    // report their error.
    std::u16string_view unit;
    bool plain;                            // no marshaler, no ISupportErrorInfo
    std::vector<PropertyCase> properties;  // in compare and save order
};

// The class id is captured by value because the parameter is a reference and the returned function
// outlives this call. Each call makes a new collection.
std::function<ComVariant()> modelObject(const CLSID& clsid)
{
    return [clsid] { return variantOf(newModelObject(clsid).get()); };
}

// Only a view is captured, not the characters. That holds for the string literals used in the
// table, which live as long as the program; a view of a temporary string would dangle by the time
// a test calls the function.
std::function<ComVariant()> text(std::u16string_view value)
{
    return [value] { return variantOf(value); };
}

std::function<ComVariant()> truth(bool value)
{
    return [value] { return boolVariant(value); };
}

const std::vector<ClassCase>& classCases()
{
    using RS = IPQXReportStateInfo;
    using PI = IPQXPromptingRequestInfo;
    // Rows follow save order, not DISPID order: the report state saves 3, 1, 2, 4. Element names
    // are given letter for letter as they stand in the XML, so DatabaseLogOnInfos is found under
    // ConnectionInfos and the view-time formula under ViewTimeSelecitonFormula. All starts as
    // true, so its other value is false; IncludeOndemandSubreport is the reverse.
    static const std::vector<ClassCase> cases{
        {"ReportStateInfo",
         clsidReportStateInfo,
         RS::iid,
         u"OmbrelReports.ReportStateInfo",
         u"requestcontext",
         true,
         {
             {u"ParameterFields", 3, u"ParameterFields", Kind::object, false, modelObject(CLSID_Fields),
              nullOut(&RS::get_ParameterFields), false},
             {u"DatabaseLogOnInfos", 1, u"ConnectionInfos", Kind::object, false, modelObject(CLSID_ConnectionInfos),
              nullOut(&RS::get_DatabaseLogOnInfos), true},
             {u"SelectionFormula", 2, u"SelectionFormula", Kind::nullText, false, text(u"{Timbang.Berat} > 1000"),
              nullOut(&RS::get_SelectionFormula), false},
             {u"ViewTimeSelectionFormula", 4, u"ViewTimeSelecitonFormula", Kind::nullText, false,
              text(u"{Timbang.Truk} = \"B 1234\""), nullOut(&RS::get_ViewTimeSelectionFormula), false},
         }},
        {"PromptingRequestInfo",
         clsidPromptingRequestInfo,
         PI::iid,
         u"OmbrelReports.PromptingRequestInfo",
         u"promptingrequestinfo",
         false,
         {
             {u"All", 1, u"All", Kind::boolean, true, truth(false), nullOut(&PI::get_All), false},
             {u"IncludeOndemandSubreport", 2, u"IncludeODS", Kind::boolean, false, truth(true),
              nullOut(&PI::get_IncludeOndemandSubreport), false},
             {u"ReportName", 3, u"ReportName", Kind::text, false, text(u"Laporan Harian"), nullOut(&PI::get_ReportName),
              false},
         }},
    };
    return cases;
}

// Prints the class name when a parameterized test fails; it must stay beside ClassCase to be
// found.
void PrintTo(const ClassCase& c, std::ostream* out)
{
    *out << c.coclass;
}

// Sets the other value of each property in the row. No forward declaration is needed in this file,
// because the factories make model collections and plain values and never call back into filled.
ComPtr<IUnknown> filled(const CLSID& clsid)
{
    return filledWith(clsid, caseIn(classCases(), clsid).properties);
}

// The report server's model classes come from its built library.
class ReportStateTest : public ValueObjectTest {
protected:
    void SetUp() override
    {
        ValueObjectTest::SetUp();
        // The table needs only the fields and the connection infos. The group path is for the
        // destination page info tests, which run on this same fixture under the name
        // ReportInfoTest.
        for (const CLSID& clsid : {CLSID_Fields, CLSID_ConnectionInfos, CLSID_GroupPath}) {
            registerServerClass(clsid);
        }
    }
};

// The suite that runs once per row. The edge cases and the result-object tests use the plain
// fixture instead, as they take no parameter.
class ValueObjectReportState : public ReportStateTest, public ::testing::WithParamInterface<ClassCase> {};

// The properties that hold objects; a filled object sets them all.
std::vector<std::u16string_view> heldObjects(const ClassCase& c)
{
    // For the report state this gives ParameterFields and DatabaseLogOnInfos. The prompting
    // request holds no objects, so its list is empty.
    return namesWhere(c.properties, [](const PropertyCase& property) { return property.kind == Kind::object; });
}

TEST_P(ValueObjectReportState, IsMadeByItsClsidWithTheDefaultsAndItsDispIds)
{
    const ClassCase& c = GetParam();
    expectMadeWithDefaults(
        c.clsid, c.iid, c.progId, c.properties, [](const PropertyCase& property, const ComVariant& value) {
            switch (property.kind) {
                case Kind::boolean:
                    ASSERT_EQ(value.type(), VT_BOOL);
                    // The expected value comes from the row because the defaults differ within one
                    // class: All starts as true and IncludeOndemandSubreport as false.
                    EXPECT_EQ(value.get().boolVal, property.defaultTruth ? VARIANT_TRUE : VARIANT_FALSE);
                    break;
                case Kind::text:
                    expectEmptyText(value);
                    break;
                case Kind::nullText:
                    // The variant must still be typed as a string even though its pointer is null.
                    // Many COM clients treat a null string like an empty one, but this test fixes
                    // the null itself, so the two kinds of text property have separate cases.
                    ASSERT_EQ(value.type(), VT_BSTR);
                    EXPECT_EQ(value.get().bstrVal, nullptr) << "an unset formula reads as the null string";
                    break;
                case Kind::object:
                    // Both collections of the report state are null until a client puts one;
                    // reading does not create them.
                    EXPECT_EQ(objectIn(value), nullptr);
                    break;
            }
        });
}

TEST_P(ValueObjectReportState, SavesEveryPropertyUnderItsElementInOrderAndLoadsBackEqual)
{
    const ClassCase& c = GetParam();
    // The filled report state holds empty collections, so the round trip has to keep an empty
    // collection apart from a missing one and bring back both formulas along with them.
    EXPECT_TRUE(expectSavesAndLoadsBackEqual(c.clsid, filled(c.clsid), elementsOf(c.properties), heldObjects(c)));
}

TEST_P(ValueObjectReportState, DeepCloneCopiesHeldObjectsShallowCloneSharesThem)
{
    const ClassCase& c = GetParam();
    // For the report state the two collections must be new objects in the deep clone and the same
    // objects in the shallow one. The prompting request passes an empty list.
    expectClones(filled(c.clsid), c.iid, heldObjects(c));
}

TEST_P(ValueObjectReportState, EachPropertyChangedAloneComparesUnequal)
{
    const ClassCase& c = GetParam();
    // For the object properties the changed value is an empty collection against the default null,
    // so Equals must treat those two as different. For All the change goes from true to false.
    expectEachChangedAloneComparesUnequal(c.clsid, c.properties);
}

TEST_P(ValueObjectReportState, GettersAnswerANullOutPointerWithEPointer)
{
    const ClassCase& c = GetParam();
    // The reported flag of each property and the unit name of the class together say which getters
    // must leave error information behind and which must only return E_POINTER.
    expectEachGetterAnswersEPointer(c.clsid, c.properties, c.unit);
}

TEST_P(ValueObjectReportState, AnswersTheFramesInterfacesAndIsOnTheXmlList)
{
    const ClassCase& c = GetParam();
    ComPtr<IUnknown> object = createByClsid(c.clsid);
    ASSERT_TRUE(object);
    // The flag is turned round: a plain class must refuse both interfaces and the other must
    // answer both. So the report state is expected to lack them, and a change that added one would
    // fail here as well.
    EXPECT_EQ(static_cast<bool>(object.as<IUnknown>(IID_IMarshal)), !c.plain);
    ComPtr<ISupportErrorInfo> support = object.as<ISupportErrorInfo>(IID_ISupportErrorInfo);
    EXPECT_EQ(static_cast<bool>(support), !c.plain);
    // A plain class gives a null pointer here, which is the expected result, so the call is made
    // only when the interface exists.
    if (support) {
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(c.iid), S_OK);
    }
    // The ProgID is narrowed one character at a time, which is correct only because ProgIDs
    // consist of ASCII characters.
    EXPECT_EQ(tolvark::classRegistration(c.clsid).versionIndependentProgId,
              std::string(c.progId.begin(), c.progId.end()));

    // A saved object names its class by ProgID; the XML object factory makes it again from that.
    const std::u16string progId(c.progId);
    ComPtr<IUnknown> made;
    // The factory signals a refused class by throwing. Catching it here turns the exception into a
    // failure that shows the HRESULT in hexadecimal, and the check after the block then fails too
    // because nothing was made.
    try {
        _xml_util::createObject(progId.c_str(), c.iid, made.putVoid());
    } catch (const _com_error& error) {
        ADD_FAILURE() << "not on the allow-list: " << std::hex << error.Error();
    }
    EXPECT_TRUE(made);
}

// Names each test after its class, giving endings such as /ReportStateInfo and
// /PromptingRequestInfo, which can be used to filter a run.
INSTANTIATE_TEST_SUITE_P(Family, ValueObjectReportState, ::testing::ValuesIn(classCases()),
                         [](const ::testing::TestParamInfo<ClassCase>& info) { return info.param.coclass; });

// ---- The family's own edge cases ----

using ValueObjectReportStateEdges = ReportStateTest;

ComPtr<IPQXReportStateInfo> newReportState()
{
    return createByClsid(clsidReportStateInfo).as<IPQXReportStateInfo>(IPQXReportStateInfo::iid);
}

ComPtr<IPQXPromptingRequestInfo> newPromptingInfo()
{
    return createByClsid(clsidPromptingRequestInfo).as<IPQXPromptingRequestInfo>(IPQXPromptingRequestInfo::iid);
}

// If Equals itself fails, the function returns false, which a caller expecting inequality would
// accept. The EXPECT inside records the failure, so such a test still does not pass. The first
// pointer must not be null.
bool statesEqual(IPQXReportStateInfo* a, IPQXReportStateInfo* b)
{
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(a->Equals(b, &result), S_OK);
    return result != VARIANT_FALSE;
}

TEST_F(ValueObjectReportStateEdges, FormulasCompareWithCaseAndAnEmptyOneReadsAndComparesAsNull)
{
    ComPtr<IPQXReportStateInfo> a = newReportState();
    ComPtr<IPQXReportStateInfo> b = newReportState();
    ASSERT_TRUE(a && b);

    // Only a is given empty strings; b is left as created. The comparison at the end of this block
    // therefore sets an emptied formula against one that was never set.
    ComBstr empty(u"");
    ASSERT_EQ(a->put_SelectionFormula(empty.get()), S_OK);
    ASSERT_EQ(a->put_ViewTimeSelectionFormula(empty.get()), S_OK);
    // A non-null marker that is never read through. Starting from null, a getter that wrote
    // nothing would look the same as one that correctly wrote null.
    BSTR formula = reinterpret_cast<BSTR>(1);
    ASSERT_EQ(a->get_SelectionFormula(&formula), S_OK);
    EXPECT_EQ(formula, nullptr) << "an empty formula reads as the null string";
    // Set back to the marker because the first getter has just left null in the variable.
    formula = reinterpret_cast<BSTR>(1);
    ASSERT_EQ(a->get_ViewTimeSelectionFormula(&formula), S_OK);
    EXPECT_EQ(formula, nullptr);
    EXPECT_TRUE(statesEqual(a.get(), b.get())) << "empty equals unset";

    ComBstr lower(u"a");
    ComBstr upper(u"A");
    // Both selection formulas are still null at this point, so only the view-time formula, "a"
    // against "A", can make the states differ.
    ASSERT_EQ(a->put_ViewTimeSelectionFormula(lower.get()), S_OK);
    ASSERT_EQ(b->put_ViewTimeSelectionFormula(upper.get()), S_OK);
    EXPECT_FALSE(statesEqual(a.get(), b.get())) << "differ only in the view-time formula's case";
    // Making the view-time formulas the same again, and checking it, ensures that the inequality
    // further down is due to the selection formula alone.
    ASSERT_EQ(b->put_ViewTimeSelectionFormula(lower.get()), S_OK);
    EXPECT_TRUE(statesEqual(a.get(), b.get()));
    // The same case-only difference, now in the selection formula. Together the two steps show
    // that neither formula is compared without regard to case.
    ASSERT_EQ(b->put_SelectionFormula(upper.get()), S_OK);
    ASSERT_EQ(a->put_SelectionFormula(lower.get()), S_OK);
    EXPECT_FALSE(statesEqual(a.get(), b.get()));

    ComBstr read;
    ASSERT_EQ(a->get_ViewTimeSelectionFormula(read.receive()), S_OK);
    EXPECT_EQ(read.toU16String(), u"a");
}

TEST_F(ValueObjectReportStateEdges, TheViewTimeFormulaKeepsItsSlotAfterClassNameAndDispIdFour)
{
    ComPtr<IPQXReportStateInfo> state = newReportState();
    ASSERT_TRUE(state);
    ComBstr formula(u"{Timbang.Tanggal} = CurrentDate");
    ASSERT_EQ(state->put_ViewTimeSelectionFormula(formula.get()), S_OK);

    ComVariant byId;
    ComPtr<IDispatch> dispatch = state.as<IDispatch>(IID_IDispatch);
    DISPPARAMS none{};
    // Goes through Invoke with the number itself, not the name, because a client may have stored
    // the number 4. Renumbering the property would break such a client even though lookup by name
    // kept working.
    ASSERT_EQ(dispatch->Invoke(4, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, byId.receive(), nullptr,
                               nullptr),
              S_OK);
    ASSERT_EQ(byId.type(), VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(byId.get().bstrVal), u"{Timbang.Tanggal} = CurrentDate");
    ComBstr className;
    // Read through the same interface after the formula has been set, so a mix-up between the
    // class name and the view-time formula would show as the wrong text here.
    ASSERT_EQ(state->get_ClassName(className.receive()), S_OK);
    EXPECT_EQ(className.toU16String(), u"OmbrelReports.ReportStateInfo");

    ComPtr<IXmlDomElement> element = saved(state.as<IUnknown>(IID_IUnknown));
    // Looks for the element with the exact spelling used in the table. Documents already saved
    // carry this name, so changing it on the writing side alone would leave the formula out of
    // reach for readers.
    EXPECT_EQ(elementText(element.get(), u"ViewTimeSelecitonFormula"), u"{Timbang.Tanggal} = CurrentDate");
}

TEST_F(ValueObjectReportStateEdges, PromptingTruthValuesCompareByTruthAndAreWrittenAsWords)
{
    ComPtr<IPQXPromptingRequestInfo> a = newPromptingInfo();
    ComPtr<IPQXPromptingRequestInfo> b = newPromptingInfo();
    ASSERT_TRUE(a && b);
    // Any non-zero value counts as true. The two objects hold 1 and -1 here, so comparing the raw
    // numbers would wrongly report a difference.
    ASSERT_EQ(a->put_All(1), S_OK);
    ASSERT_EQ(b->put_All(-1), S_OK);
    VARIANT_BOOL equal = VARIANT_FALSE;
    ASSERT_EQ(a->Equals(b.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE) << "1 and -1 are both true";

    ComPtr<IPQXPromptingRequestInfo> copy = newPromptingInfo();
    // All is true in a new object. Without setting it to false first, a CopyTo that did nothing
    // would pass the check below.
    ASSERT_EQ(copy->put_All(VARIANT_FALSE), S_OK);
    ASSERT_EQ(a->CopyTo(copy.get(), VARIANT_TRUE), S_OK);
    VARIANT_BOOL all = 0;
    ASSERT_EQ(copy->get_All(&all), S_OK);
    EXPECT_EQ(all, VARIANT_TRUE) << "copied as VARIANT_TRUE";

    // A third form of true, on the property that starts as false. The XML must say true rather
    // than 2 or -1, so the number a client happened to use does not reach the saved document.
    ASSERT_EQ(a->put_IncludeOndemandSubreport(2), S_OK);
    ComPtr<IXmlDomElement> element = saved(a.as<IUnknown>(IID_IUnknown));
    EXPECT_EQ(elementText(element.get(), u"All"), u"true");
    EXPECT_EQ(elementText(element.get(), u"IncludeODS"), u"true");
    EXPECT_EQ(elementText(element.get(), u"ReportName"), u"");

    // The new object starts with this property false, so the true read back shows that the word
    // was parsed. It comes back as -1 although the source was given 2.
    ComPtr<IPQXPromptingRequestInfo> loaded = newPromptingInfo();
    ASSERT_EQ(loaded.as<ISPersistXml>(IID_ISPersistXml)->LoadXml(element.get(), nullptr), S_OK);
    VARIANT_BOOL include = 0;
    ASSERT_EQ(loaded->get_IncludeOndemandSubreport(&include), S_OK);
    EXPECT_EQ(include, VARIANT_TRUE) << "loads as VARIANT_TRUE";
}

TEST_F(ValueObjectReportStateEdges, ADeepCopyOfAReportStateClonesItsFieldsAndAShallowOneSharesThem)
{
    ComPtr<IPQXReportStateInfo> source = newReportState();
    ComPtr<sa::IPQXFields> fields = newModelObject(CLSID_Fields).as<sa::IPQXFields>(sa::IPQXFields::iid);
    ASSERT_TRUE(source && fields);
    ASSERT_EQ(source->put_ParameterFields(fields.get()), S_OK);
    // With deep set to true the copy must hold a different collection, so the pointers differ.
    // With false it must hold the same one. The single comparison below covers both, since its
    // expected result follows the flag.
    for (const VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        ComPtr<IPQXReportStateInfo> target = newReportState();
        ASSERT_EQ(source->CopyTo(target.get(), deep), S_OK);
        ComPtr<sa::IPQXFields> copied;
        ASSERT_EQ(target->get_ParameterFields(copied.put()), S_OK);
        // Needed for the deep pass: a null pointer would also differ from the source's collection
        // and would look like a successful clone.
        ASSERT_TRUE(copied);
        EXPECT_EQ(copied.get() == fields.get(), deep == VARIANT_FALSE);
    }
}

// ---- The report source's result objects ----

using ReportInfoTest = ReportStateTest;

TEST_F(ReportInfoTest, AReportInfoIsMadeByItsClsidHoldsItsValuesAndIsNoValueObject)
{
    ComPtr<IPQXReportInfo> info = createByClsid(clsidReportInfo).as<IPQXReportInfo>(IPQXReportInfo::iid);
    ASSERT_TRUE(info);
    EXPECT_EQ(tolvark::classRegistration(clsidReportInfo).versionIndependentProgId, "OmbrelReports.ReportInfo");
    EXPECT_TRUE(info.as<IUnknown>(IID_IMarshal));
    // The report info is a plain holder of results. These checks keep it out of the value-object
    // interfaces, so code that clones, compares or saves objects through them cannot pick it up.
    EXPECT_FALSE(info.as<IUnknown>(IID_IPQXObject)) << "not cloned or compared";
    EXPECT_FALSE(info.as<IUnknown>(IID_ISPersistXml)) << "not saved";
    testsupport::expectSoundTable(tolvark::CReportInfo::dispatchTable());

    // Starts at -1 so that the expected zeros must have been written by the getters.
    LONG width = -1;
    LONG height = -1;
    ASSERT_EQ(info->get_PageWidth(&width), S_OK);
    ASSERT_EQ(info->get_PageHeight(&height), S_OK);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    ComPtr<IPQXReportStateInfo> state;
    ASSERT_EQ(info->get_ReportStateInfo(state.put()), S_OK);
    EXPECT_FALSE(state);

    ASSERT_EQ(info->put_PageWidth(12240), S_OK);
    ASSERT_EQ(info->put_PageHeight(15840), S_OK);
    // The value put through the typed setter is read back by name through the dispatch side, which
    // shows that both ways reach the same stored value.
    EXPECT_EQ(testsupport::variantOf(LONG{12240}).get().lVal, get(info.get(), u"PageWidth").get().lVal);
    EXPECT_EQ(get(info.get(), u"PageHeight").get().lVal, 15840);

    ComPtr<IPQXReportStateInfo> held = newReportState();
    ASSERT_EQ(info->put_ReportStateInfo(held.get()), S_OK);
    // Kept only to compare identity later, as it holds no reference. The next line gives up the
    // test's own reference, so from then on the report info's reference is what the object lives
    // on.
    IPQXReportStateInfo* raw = held.get();
    held = nullptr;  // the report info keeps its own reference
    ASSERT_EQ(info->get_ReportStateInfo(state.put()), S_OK);
    EXPECT_EQ(state.get(), raw);
    ComBstr className;
    // Calling a method on the returned object shows that it is still alive and not merely that the
    // address matches.
    EXPECT_EQ(state->get_ClassName(className.receive()), S_OK);

    // Null is a valid value for the setter and clears the property, releasing the test from any
    // need for a separate reset call.
    ASSERT_EQ(info->put_ReportStateInfo(nullptr), S_OK);
    ASSERT_EQ(info->get_ReportStateInfo(state.put()), S_OK);
    EXPECT_FALSE(state) << "a null report state reads back as null with S_OK";
}

TEST_F(ReportInfoTest, AReportInfoReportsANullOutPointerOfEachGetter)
{
    ComPtr<IPQXReportInfo> info = createByClsid(clsidReportInfo).as<IPQXReportInfo>(IPQXReportInfo::iid);
    ASSERT_TRUE(info);
    // Each getter is wrapped as a function without arguments so that the three different
    // signatures can go through one loop. The wrappers refer to info by reference and are used
    // only while it is in scope.
    const std::vector<std::function<HRESULT()>> getters{
        [&] { return info->get_PageWidth(nullptr); },
        [&] { return info->get_PageHeight(nullptr); },
        [&] { return info->get_ReportStateInfo(nullptr); },
    };
    for (const auto& getter : getters) {
        // Clears the thread's error information first. Otherwise the object left by the previous
        // getter could be taken for the report of this one.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(getter(), E_POINTER);
        // Besides returning E_POINTER, each getter must leave an error object on the thread. Its
        // stored code must agree with the returned one, and its source must name the unit
        // ReportInfo.
        ComPtr<IPQXResultInfo> result = resultOf(takeThreadError().get());
        ASSERT_TRUE(result);
        EXPECT_EQ(codeOf(*result), E_POINTER);
        EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *result), u"ReportInfo");
    }
}

TEST_F(ReportInfoTest, AFreshDestinationPageInfoReadsNoPageNoSectionNoPathAndNoFullMatch)
{
    ComPtr<IPQXDestinationPageInfo> info;
    // Made by the class's own function and not through a class id, as the report source does the
    // creating and clients merely receive the object.
    ASSERT_EQ(tolvark::CDestinationPageInfo::createNew(info), S_OK);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info.as<IUnknown>(IID_IMarshal));
    EXPECT_FALSE(info.as<IUnknown>(IID_IPQXObject));
    testsupport::expectSoundTable(tolvark::CDestinationPageInfo::dispatchTable());

    // Each variable starts with something other than the expected default, 0 against -1 and true
    // against false, so a getter that wrote nothing would be noticed.
    LONG page = 0;
    LONG section = 0;
    VARIANT_BOOL fullMatch = VARIANT_TRUE;
    ComPtr<sa::IPQXGroupPath> path;
    ASSERT_EQ(info->get_PageNumber(&page), S_OK);
    ASSERT_EQ(info->get_SectionNumber(&section), S_OK);
    ASSERT_EQ(info->get_IsFullMatch(&fullMatch), S_OK);
    ASSERT_EQ(info->get_GroupPath(path.put()), S_OK);
    // Minus one stands for no page and no section, which keeps a fresh object distinct from one
    // that was given the number 0.
    EXPECT_EQ(page, -1);
    EXPECT_EQ(section, -1);
    EXPECT_EQ(fullMatch, VARIANT_FALSE);
    EXPECT_FALSE(path);
    const ComVariant byName = get(info.get(), u"IsFullMatch");
    ASSERT_EQ(byName.type(), VT_BOOL);
    EXPECT_EQ(byName.get().boolVal, VARIANT_FALSE);
}

TEST_F(ReportInfoTest, TheCreatorFillsADestinationPageInfoThatClientsOnlyRead)
{
    ComPtr<IPQXDestinationPageInfo> info;
    ASSERT_EQ(tolvark::CDestinationPageInfo::createNew(info), S_OK);
    // Gets from the interface to the implementing object, whose setters are not part of the
    // interface. The check that follows confirms that this leads back to the same interface
    // pointer.
    tolvark::CDestinationPageInfo& creator = tolvark::CDestinationPageInfo::of(*info);
    EXPECT_EQ(creator.self(), info.get());
    creator.setPageNumber(4);
    creator.setSectionNumber(17);
    creator.setIsFullMatch(1);  // any non-zero value is true
    ComPtr<sa::IPQXGroupPath> path = newModelObject(CLSID_GroupPath).as<sa::IPQXGroupPath>(sa::IPQXGroupPath::iid);
    ASSERT_TRUE(path);
    // The path is stored as the object itself: the getter below must return the same pointer, not
    // a clone.
    creator.setGroupPath(path.get());

    LONG page = 0;
    LONG section = 0;
    VARIANT_BOOL fullMatch = VARIANT_FALSE;
    ComPtr<sa::IPQXGroupPath> read;
    ASSERT_EQ(info->get_PageNumber(&page), S_OK);
    ASSERT_EQ(info->get_SectionNumber(&section), S_OK);
    ASSERT_EQ(info->get_IsFullMatch(&fullMatch), S_OK);
    ASSERT_EQ(info->get_GroupPath(read.put()), S_OK);
    EXPECT_EQ(page, 4);
    EXPECT_EQ(section, 17);
    EXPECT_EQ(fullMatch, VARIANT_TRUE) << "reads as -1";
    EXPECT_EQ(read.get(), path.get());

    // Clients cannot write it.
    EXPECT_NE(callByName(info.get(), u"PageNumber", DISPATCH_PROPERTYPUT, {variantOf(LONG{9})}), S_OK);
    // Read again after the refused write: the page must still be the 4 set by the creator, not the
    // 9 the client tried to put.
    ASSERT_EQ(info->get_PageNumber(&page), S_OK);
    EXPECT_EQ(page, 4);

    // Setting the flag back shows that the creator can change it again and that false is stored as
    // such, not just any value turned into true.
    creator.setIsFullMatch(VARIANT_FALSE);
    ASSERT_EQ(info->get_IsFullMatch(&fullMatch), S_OK);
    EXPECT_EQ(fullMatch, VARIANT_FALSE);
}

TEST_F(ReportInfoTest, ADestinationPageInfoAnswersANullOutPointerPlainly)
{
    ComPtr<IPQXDestinationPageInfo> info;
    ASSERT_EQ(tolvark::CDestinationPageInfo::createNew(info), S_OK);
    const std::vector<std::function<HRESULT()>> getters{
        [&] { return info->get_PageNumber(nullptr); },
        [&] { return info->get_SectionNumber(nullptr); },
        [&] { return info->get_GroupPath(nullptr); },
        [&] { return info->get_IsFullMatch(nullptr); },
    };
    for (const auto& getter : getters) {
        // Cleared before each call, so an error object found afterwards must come from this
        // getter. Here none is expected, in contrast to the report info, whose getters do report
        // the null pointer.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(getter(), E_POINTER);
        EXPECT_FALSE(takeThreadError()) << "no error information";
    }
}

}  // namespace
