// Tests of the request-context value classes, made in process through the library's class table:
// one table of the classes (each property with its element name, default and another value) drives
// the checks every class must pass (defaults, save and load, deep and shallow clone, compare of
// each property, the getters' null out-pointers); the family's own edge cases follow.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Interfaces.h"
#include "platform/com/PersistXml.h"
#include "platform/com/SafeArray.h"
#include "platform/com/XmlDom.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "shared/lib/ipqxobject.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ComTestSupport.h"
#include "tests/tolvark/valueobjects/ValueObjectTestSupport.h"
#include "tolvark/TolvarkClasses.h"
#include "tolvark/interfaces/RequestContexts.h"
#include "tolvark/valueobjects/DrillDownRequestContext.h"
#include "tolvark/valueobjects/FindGroupRequestContext.h"
#include "tolvark/valueobjects/FindTextRequestContext.h"
#include "tolvark/valueobjects/PageRequestContext.h"
#include "tolvark/valueobjects/RequestContext.h"
#include "tolvark/valueobjects/SubreportRequestContext.h"
#include "tolvark/valueobjects/TotallerNodeID.h"
#include "tolvark/valueobjects/TotallerRequestContext.h"

namespace {

using namespace sa_error::test;
using platform::com::ComBstr;
using testsupport::callByName;
using testsupport::variantOf;
using namespace valueobjecttest;

// ---- Making objects ----

// A group path of the report server's library with two levels.
ComPtr<IUnknown> newGroupPath(std::u16string_view first)
{
    // The pointer stays null when the class cannot be created. The failed expectation is then
    // recorded, the Add calls are skipped and a null object is returned, so the calling test goes
    // on without dereferencing it.
    ComPtr<sa::IPQXGroupPath> path;
    EXPECT_EQ(CoCreateInstance(CLSID_GroupPath, nullptr, CLSCTX_INPROC_SERVER, sa::IPQXGroupPath::iid, path.putVoid()),
              S_OK);
    if (path) {
        EXPECT_EQ(path->Add(variantOf(first).get()), S_OK);
        // The second level is a number where the first is text, so every group path made here
        // carries both kinds of value through the save, load, clone and compare checks.
        EXPECT_EQ(path->Add(variantOf(LONG{3}).get()), S_OK);
    }
    return path.as<IUnknown>(IID_IUnknown);
}

// The node counts per level a totaller request asks for: a one-dimensional array of whole numbers.
ComVariant nodeCounts(std::initializer_list<LONG> counts)
{
    // A vector with lower bound 0, so the running index below is also the element's position: {10,
    // 0, 25} fills elements 0, 1 and 2.
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(counts.size()));
    LONG index = 0;
    for (LONG count : counts) {
        // SafeArrayPutElement copies the number out of the loop variable, so passing its address
        // is enough.
        EXPECT_EQ(SafeArrayPutElement(array, &index, &count), S_OK);
        ++index;
    }
    VARIANT value{};
    value.vt = VT_ARRAY | VT_I4;
    value.parray = array;
    ComVariant owned;
    // Ownership of the array passes to the ComVariant. The raw VARIANT is therefore not cleared
    // here; clearing it as well would destroy the array twice.
    owned.attach(&value);
    return owned;
}

// ---- The table ----

enum class Kind { number, text, variant, object };

// One property's row in the table. The same row feeds the default, save, clone, compare and
// null-pointer checks, so a wrong entry can fail several tests at once.
struct PropertyCase {
    std::u16string_view name;
    DISPID id;
    std::u16string_view element;
    // Chooses what the default check expects: a VT_I4 equal to defaultNumber, an empty VT_BSTR, a
    // VT_EMPTY variant or a null object.
    Kind kind;
    LONG defaultNumber;                         // for numbers
    std::function<ComVariant()> other;          // a value unlike the default; null: none can be made here
    std::function<HRESULT(IUnknown*)> getNull;  // the getter with a null out-pointer
    bool reported;                              // whether that E_POINTER is reported as well
};

// One class's row. Both the parameterised tests and the lookup in filled read it, so a class that
// is to be nested inside another through filledObject needs a row of its own.
struct ClassCase {
    // Also becomes the suffix of the parameterised test's name, so it must be unique in the table
    // and hold only characters that GoogleTest accepts in a name.
    const char* coclass;
    CLSID clsid;
    IID iid;
    std::u16string_view progId;
    // Not unique: RequestContext, FindTextRequestContext and FindGroupRequestContext all have
    // "requestcontext" here, so a class cannot be found by it.
    std::u16string_view unit;
    std::vector<PropertyCase> properties;  // in compare and save order
};

// Declared ahead of its definition because the two depend on each other: the table's functions
// call filled, and filled looks up its class in the table.
ComPtr<IUnknown> filled(const CLSID& clsid);

ComVariant objectVariant(const ComPtr<IUnknown>& object)
{
    return variantOf(object.get());
}

// Returns a function, not an object, so that nothing is made while the table is being built.
// Calling filled at that point would enter classCases again during the initialisation of its own
// static. Each call makes a new object, and nesting follows the table: a drill-down context holds
// a page context, which holds a request context, which holds a subreport context, which holds a
// totaller node ID with its group path. No class leads back to itself, which is what ends the
// recursion.
std::function<ComVariant()> filledObject(const CLSID& clsid)
{
    return [clsid] { return objectVariant(filled(clsid)); };
}

// The lambda keeps only the view, not the characters, so the text passed in must outlive the
// table. The string literals used there do; a temporary string would not. The same holds for text
// and reportState.
std::function<ComVariant()> groupPath(std::u16string_view first)
{
    return [first] { return objectVariant(newGroupPath(first)); };
}

std::function<ComVariant()> number(LONG value)
{
    return [value] { return variantOf(value); };
}

std::function<ComVariant()> text(std::u16string_view value)
{
    return [value] { return variantOf(value); };
}

const CLSID clsidRequestContext = platform::com::guid("{0D0D6C02-EA48-455C-91F9-0841308B21BE}");
const CLSID clsidSubreportRequestContext = platform::com::guid("{7D190B92-7DF6-47D7-B78A-A5AA3BD03E7C}");
const CLSID clsidTotallerNodeID = platform::com::guid("{40AF70E2-DAC9-4BAA-BF6A-54C40A6D8FF8}");
const CLSID clsidTotallerRequestContext = platform::com::guid("{F67D2A7B-7EAA-4809-9E02-708507A45796}");
const CLSID clsidPageRequestContext = platform::com::guid("{C701CCEB-7D34-49D3-A197-3255C24956CF}");
const CLSID clsidDrillDownRequestContext = platform::com::guid("{6A046314-BE39-4F14-AC44-2F5692C6CFC3}");
const CLSID clsidFindTextRequestContext = platform::com::guid("{C624CFE2-598C-4BB5-8224-FFE326310623}");
const CLSID clsidFindGroupRequestContext = platform::com::guid("{E344F9CD-C6BC-4104-8189-3490A4404C40}");

// This class has no row in the table, so filled cannot make it; reportState below creates and sets
// it up instead.
const CLSID clsidReportStateInfo = platform::com::guid("{E91F4330-BA38-455E-8962-097F94639CB4}");

// A report state (of the report-state family) with a selection formula.
std::function<ComVariant()> reportState(std::u16string_view formula)
{
    return [formula] {
        ComPtr<IUnknown> state = createByClsid(clsidReportStateInfo);
        if (state) {
            // The formula is set by name through the object's dispatch interface, which spares
            // this test the report-state family's own interface.
            EXPECT_EQ(callByName(state.get(), u"SelectionFormula", DISPATCH_PROPERTYPUT, {variantOf(formula)}), S_OK);
        }
        return objectVariant(state);
    };
}

// The rows are built once, on the first call, and shared by reference afterwards. The order of the
// properties inside a row is part of what is tested and does not follow the dispatch ids:
// TotallerRequestContext starts with id 4 and has id 1 fourth. Element names are separate data
// too: XPosition is saved as xPos by the subreport context but as xPosition by the drill-down
// context, and SearchDirection is saved as SearchMode.
const std::vector<ClassCase>& classCases()
{
    using RC = IPQXRequestContext;
    using SR = IPQXSubreportRequestContext;
    using TN = IPQXTotallerNodeID;
    using TR = IPQXTotallerRequestContext;
    using PR = IPQXPageRequestContext;
    using DD = IPQXDrillDownRequestContext;
    using FT = IPQXFindTextRequestContext;
    using FG = IPQXFindGroupRequestContext;
    static const std::vector<ClassCase> cases{
        {"RequestContext",
         clsidRequestContext,
         RC::iid,
         u"OmbrelReports.RequestContext",
         u"requestcontext",
         {
             {u"SubreportRequestContext", 1, u"SubreportContext", Kind::object, 0,
              filledObject(clsidSubreportRequestContext), nullOut(&RC::get_SubreportRequestContext), true},
             {u"TotallerNodeID", 2, u"TotallerNodeID", Kind::object, 0, filledObject(clsidTotallerNodeID),
              nullOut(&RC::get_TotallerNodeID), false},
             {u"ReportStateInfo", 3, u"ReportStateInfo", Kind::object, 0, reportState(u"{Timbang.Berat} > 0"),
              nullOut(&RC::get_ReportStateInfo), true},
         }},
        {"SubreportRequestContext",
         clsidSubreportRequestContext,
         SR::iid,
         u"OmbrelReports.SubreportRequestContext",
         u"subreportrequestcontext",
         {
             {u"TotallerNodeID", 5, u"TotallerNode", Kind::object, 0, filledObject(clsidTotallerNodeID),
              nullOut(&SR::get_TotallerNodeID), true},
             {u"SubreportName", 1, u"SubreportName", Kind::text, 0, text(u"Ringkasan"), nullOut(&SR::get_SubreportName),
              true},
             {u"XPosition", 3, u"xPos", Kind::number, 0, number(-120), nullOut(&SR::get_XPosition), false},
             {u"YPosition", 4, u"yPos", Kind::number, 0, number(3400), nullOut(&SR::get_YPosition), false},
             {u"PageNumber", 2, u"PageNumber", Kind::number, 1, number(12), nullOut(&SR::get_PageNumber), false},
         }},
        {"TotallerNodeID",
         clsidTotallerNodeID,
         TN::iid,
         u"OmbrelReports.TotallerNodeID",
         u"totallernodeid",
         {
             {u"GroupPath", 1, u"GroupPath", Kind::object, 0, groupPath(u"Nord"), nullOut(&TN::get_GroupPath), true},
             {u"GroupName", 2, u"GroupName", Kind::text, 0, text(u"Material"), nullOut(&TN::get_GroupName), false},
             {u"GroupNamePath", 3, u"GroupNamePath", Kind::text, 0, text(u"Company/Material"),
              nullOut(&TN::get_GroupNamePath), false},
         }},
        {"TotallerRequestContext",
         clsidTotallerRequestContext,
         TR::iid,
         u"OmbrelReports.TotallerRequestContext",
         u"totallerrequestcontext",
         {
             {u"MaxNodeCounts", 4, u"MaxNodeCounts", Kind::variant, 0,
              [] {
                  // Three levels with a zero in the middle, so a zero count has to survive as an
                  // element of its own.
                  return nodeCounts({10, 0, 25});
              },
              nullOut(&TR::get_MaxNodeCounts), true},
             {u"NumberLevelsPastRoot", 3, u"LevelsPastRoot", Kind::number, 0, number(2),
              nullOut(&TR::get_NumberLevelsPastRoot), true},
             {u"StartingChildNumber", 2, u"StartingChildNumber", Kind::number, 0, number(40),
              nullOut(&TR::get_StartingChildNumber), true},
             {u"RequestContext", 1, u"RequestContext", Kind::object, 0, filledObject(clsidRequestContext),
              nullOut(&TR::get_RequestContext), true},
             {u"RootGroupPath", 5, u"RootGroupPath", Kind::object, 0, groupPath(u"Selatan"),
              nullOut(&TR::get_RootGroupPath), true},
         }},
        {"PageRequestContext",
         clsidPageRequestContext,
         PR::iid,
         u"OmbrelReports.PageRequestContext",
         u"pagerequestcontext",
         {
             {u"RequestContext", 1, u"RequestContext", Kind::object, 0, filledObject(clsidRequestContext),
              nullOut(&PR::get_RequestContext), true},
             {u"PageNumber", 2, u"PageNumber", Kind::number, 1, number(7), nullOut(&PR::get_PageNumber), true},
         }},
        {"DrillDownRequestContext",
         clsidDrillDownRequestContext,
         DD::iid,
         u"OmbrelReports.DrillDownRequestContext",
         u"drilldownrequestcontext",
         {
             {u"PageRequestContext", 1, u"PageRequestContext", Kind::object, 0, filledObject(clsidPageRequestContext),
              nullOut(&DD::get_PageRequestContext), true},
             {u"XPosition", 2, u"xPosition", Kind::number, 0, number(1440), nullOut(&DD::get_XPosition), true},
             {u"YPosition", 3, u"yPosition", Kind::number, 0, number(-1), nullOut(&DD::get_YPosition), true},
         }},
        {"FindTextRequestContext",
         clsidFindTextRequestContext,
         FT::iid,
         u"OmbrelReports.FindTextRequestContext",
         u"requestcontext",
         {
             {u"PageRequestContext", 1, u"PageRequestContext", Kind::object, 0, filledObject(clsidPageRequestContext),
              nullOut(&FT::get_PageRequestContext), true},
             {u"Text", 2, u"Text", Kind::text, 0, text(u"Truk B 1234"), nullOut(&FT::get_Text), true},
             {u"SearchDirection", 3, u"SearchMode", Kind::number, 0, number(1), nullOut(&FT::get_SearchDirection),
              true},
         }},
        {"FindGroupRequestContext",
         clsidFindGroupRequestContext,
         FG::iid,
         u"OmbrelReports.FindGroupRequestContext",
         u"requestcontext",
         {
             {u"GroupPath", 2, u"GroupPath", Kind::object, 0, groupPath(u"Timur"), nullOut(&FG::get_GroupPath), true},
             {u"RequestContext", 1, u"RequestContext", Kind::object, 0, filledObject(clsidRequestContext),
              nullOut(&FG::get_RequestContext), true},
         }},
    };
    return cases;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ClassCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const ClassCase& c, std::ostream* out)
{
    *out << c.coclass;
}

// Takes the class's properties from its row and has filledWith make the object. An object
// property's value comes from a function that calls back into filled, so nested objects arrive
// filled as well.
ComPtr<IUnknown> filled(const CLSID& clsid)
{
    return filledWith(clsid, caseIn(classCases(), clsid).properties);
}

// The report server's group path comes from its built library.
class RequestContextTest : public ValueObjectTest {
protected:
    // newGroupPath creates its object through CoCreateInstance, which needs CLSID_GroupPath to be
    // registered first. Any test that uses a filled object containing a group path therefore has
    // to run on this fixture, not on ValueObjectTest directly.
    void SetUp() override
    {
        ValueObjectTest::SetUp();
        registerServerClass(CLSID_GroupPath);
    }
};

// WithParamInterface adds the parameter to an existing fixture. TestWithParam would bring in a
// second ::testing::Test base next to the one RequestContextTest already has.
class ValueObjectRequestContexts : public RequestContextTest, public ::testing::WithParamInterface<ClassCase> {};

// The properties that hold objects and are set in a filled object.
std::vector<std::u16string_view> heldObjects(const ClassCase& c)
{
    // A row whose other is null leaves its property unset, so there would be no nested object for
    // the clone and load checks to look at; such rows are left out.
    return namesWhere(c.properties,
                      [](const PropertyCase& property) { return property.kind == Kind::object && property.other; });
}

TEST_P(ValueObjectRequestContexts, IsMadeByItsClsidWithTheDefaults)
{
    const ClassCase& c = GetParam();
    expectMadeWithDefaults(c.clsid, c.iid, c.progId, c.properties,
                           [](const PropertyCase& property, const ComVariant& value) {
                               switch (property.kind) {
                                   case Kind::number:
                                       // An ASSERT inside this lambda returns from the lambda
                                       // alone, not from the test. It guards the next line, since
                                       // lVal means something only when the type is VT_I4.
                                       ASSERT_EQ(value.type(), VT_I4);
                                       // The default is not zero everywhere: PageNumber starts at
                                       // 1 in both the subreport and the page context, while the
                                       // other numbers start at 0.
                                       EXPECT_EQ(value.get().lVal, property.defaultNumber);
                                       break;
                                   case Kind::text:
                                       ASSERT_EQ(value.type(), VT_BSTR);
                                       EXPECT_EQ(platform::com::bstrView(value.get().bstrVal), u"")
                                           << "an unset text reads as an empty one";
                                       break;
                                   case Kind::variant:
                                       // An unset variant property reads as VT_EMPTY, not as an
                                       // array without elements.
                                       EXPECT_EQ(value.type(), VT_EMPTY);
                                       break;
                                   case Kind::object:
                                       EXPECT_EQ(objectIn(value), nullptr);
                                       break;
                               }
                           });
}

TEST_P(ValueObjectRequestContexts, SavesEveryPropertyUnderItsElementInOrderAndLoadsBackEqual)
{
    const ClassCase& c = GetParam();
    // The expected element names are passed in row order, so moving a row in the table changes the
    // save order this test demands.
    EXPECT_TRUE(expectSavesAndLoadsBackEqual(c.clsid, filled(c.clsid), elementsOf(c.properties), heldObjects(c)));
}

TEST_P(ValueObjectRequestContexts, DeepCloneCopiesNestedObjectsShallowCloneSharesThem)
{
    const ClassCase& c = GetParam();
    // The names from heldObjects tell the check which nested objects must be new ones in a deep
    // clone and the very same ones in a shallow clone.
    expectClones(filled(c.clsid), c.iid, heldObjects(c));
}

TEST_P(ValueObjectRequestContexts, EachPropertyChangedAloneComparesUnequal)
{
    const ClassCase& c = GetParam();
    // Relies on each row's other value differing from the default. With PageNumber, whose default
    // is 1, an other value of 1 would change nothing and the objects would still compare equal.
    expectEachChangedAloneComparesUnequal(c.clsid, c.properties);
}

TEST_P(ValueObjectRequestContexts, GettersAnswerANullOutPointerWithEPointer)
{
    const ClassCase& c = GetParam();
    // Whether the error is also reported varies inside a class: a totaller node ID reports the
    // null pointer for GroupPath but not for GroupName or GroupNamePath. The reported flag of each
    // row records this.
    expectEachGetterAnswersEPointer(c.clsid, c.properties, c.unit);
}

// The last argument names each case after its class instead of a running number, so a single class
// can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Family, ValueObjectRequestContexts, ::testing::ValuesIn(classCases()),
                         [](const ::testing::TestParamInfo<ClassCase>& info) { return info.param.coclass; });

// ---- The family's own edge cases ----

using ValueObjectRequestContextEdges = RequestContextTest;

TEST_F(ValueObjectRequestContextEdges, AFindTextContextSavesItsDirectionAsAShortAndKeepsAnyShort)
{
    ComPtr<IPQXFindTextRequestContext> find =
        createByClsid(clsidFindTextRequestContext).as<IPQXFindTextRequestContext>(IPQXFindTextRequestContext::iid);
    ASSERT_TRUE(find);
    ASSERT_EQ(find->put_SearchDirection(qxSearchModeBackward), S_OK);
    ComPtr<IXmlDomElement> element = saved(find.as<IUnknown>(IID_IUnknown));
    // Checks the saved text itself, not just a round trip: the direction is written as a number,
    // and a name in its place would fail here even if it loaded back.
    EXPECT_EQ(elementText(element.get(), u"SearchMode"), u"1");

    ComPtr<IPQXFindTextRequestContext> loaded =
        createByClsid(clsidFindTextRequestContext).as<IPQXFindTextRequestContext>(IPQXFindTextRequestContext::iid);
    ASSERT_EQ(loaded.as<ISPersistXml>(IID_ISPersistXml)->LoadXml(element.get(), nullptr), S_OK);
    LONG direction = 0;
    ASSERT_EQ(loaded->get_SearchDirection(&direction), S_OK);
    EXPECT_EQ(direction, qxSearchModeBackward);

    // 7 is set to show that the setter limits the value by its size only, not to a list of known
    // directions. It is also the value that must survive the refused calls below.
    ASSERT_EQ(find->put_SearchDirection(7), S_OK);
    ASSERT_EQ(find->get_SearchDirection(&direction), S_OK);
    EXPECT_EQ(direction, 7) << "any 16-bit value is kept";

    // A value the save cannot carry is refused, and the one held stays.
    for (const LONG beyond : {LONG{70000}, LONG{32768}, LONG{-32769}, LONG{-2147483647 - 1}}) {
        SCOPED_TRACE(beyond);
        // Cutting to 16 bits would turn 70000 into 4464, 32768 into -32768 and -32769 into 32767,
        // so a silent cast would store a different number. The setter has to refuse these before
        // it changes anything.
        EXPECT_EQ(find->put_SearchDirection(beyond), E_INVALIDARG);
        ASSERT_EQ(find->get_SearchDirection(&direction), S_OK);
        EXPECT_EQ(direction, 7);
    }
    for (const LONG edge : {LONG{32767}, LONG{-32768}}) {
        // The two ends of the 16-bit range are still accepted, which fixes the limit exactly:
        // 32767 passes here while 32768 is refused above.
        ASSERT_EQ(find->put_SearchDirection(edge), S_OK);
        // The namespace is spelled out because the local variable loaded hides the function of
        // that name. The element returned by saved is a temporary that lives until the end of this
        // statement, long enough for the load.
        ComPtr<IPQXFindTextRequestContext> back = valueobjecttest::loaded<IPQXFindTextRequestContext>(
            clsidFindTextRequestContext, saved(find.as<IUnknown>(IID_IUnknown)).get());
        ASSERT_TRUE(back);
        ASSERT_EQ(back->get_SearchDirection(&direction), S_OK);
        EXPECT_EQ(direction, edge);
    }
}

// A totaller request context that notes which of its properties a comparison reads; reading its
// request context fails.
class RecordingTotallerRequest final
    : public platform::com::ComObject<RecordingTotallerRequest, IPQXTotallerRequestContext> {
public:
    RecordingTotallerRequest(ComVariant counts, std::vector<std::string>& read) : read(read), counts_(std::move(counts))
    {
    }

    std::vector<std::string>& read;  // the test's record, which outlives the object

    // Methods a comparison has no need of answer E_NOTIMPL and leave no note, so the record holds
    // property reads and nothing else.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    HRESULT get_RequestContext(IPQXRequestContext**) override
    {
        // The note is made before the failure is returned, so the record also shows an attempted
        // read that failed.
        read.emplace_back("RequestContext");
        return E_FAIL;
    }
    HRESULT put_RequestContext(IPQXRequestContext*) override { return E_NOTIMPL; }
    HRESULT get_StartingChildNumber(LONG* value) override
    {
        // Both number getters answer 0, the default of a new request. They therefore compare equal
        // to the source, and the comparison moves on to the next property.
        read.emplace_back("StartingChildNumber");
        *value = 0;
        return S_OK;
    }
    HRESULT put_StartingChildNumber(LONG) override { return E_NOTIMPL; }
    HRESULT get_NumberLevelsPastRoot(LONG* value) override
    {
        read.emplace_back("NumberLevelsPastRoot");
        *value = 0;
        return S_OK;
    }
    HRESULT put_NumberLevelsPastRoot(LONG) override { return E_NOTIMPL; }
    HRESULT get_MaxNodeCounts(VARIANT* value) override
    {
        read.emplace_back("MaxNodeCounts");
        // Gives the caller an independent copy of the array, which the caller must clear.
        // VariantCopy first clears its destination, so the caller has to pass an initialised
        // VARIANT.
        return VariantCopy(value, &counts_.get());
    }
    HRESULT put_MaxNodeCounts(VARIANT) override { return E_NOTIMPL; }
    HRESULT get_RootGroupPath(sa::IPQXGroupPath**) override
    {
        // Recorded like the others so that a comparison which goes on after the failing request
        // context shows up as an extra entry.
        read.emplace_back("RootGroupPath");
        return E_FAIL;
    }
    HRESULT put_RootGroupPath(sa::IPQXGroupPath*) override { return E_NOTIMPL; }
    HRESULT Clone(VARIANT_BOOL, IPQXTotallerRequestContext**) override { return E_NOTIMPL; }
    HRESULT CopyTo(IPQXTotallerRequestContext*, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT Equals(IPQXTotallerRequestContext*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_ClassName(BSTR*) override { return E_NOTIMPL; }

private:
    // Private, so the object cannot live on the stack or be deleted directly; its lifetime is left
    // to reference counting.
    ~RecordingTotallerRequest() override = default;
    ComVariant counts_;
};

TEST_F(ValueObjectRequestContextEdges, TotallerRequestsCompareNodeCountsFirstAndStopAtADifference)
{
    ComPtr<IPQXTotallerRequestContext> source =
        createByClsid(clsidTotallerRequestContext).as<IPQXTotallerRequestContext>(IPQXTotallerRequestContext::iid);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->put_MaxNodeCounts(nodeCounts({10, 5}).get()), S_OK);

    // Declared before the object that writes to it. Locals are destroyed in reverse order, so the
    // record is still there when the object is released.
    std::vector<std::string> readOfOther;
    ComPtr<IPQXTotallerRequestContext> other =
        testsupport::makeObject<RecordingTotallerRequest, IPQXTotallerRequestContext>(nodeCounts({10, 6}), readOfOther);
    ASSERT_TRUE(other);
    // Starts as true, so the false expected below must really have been written by Equals.
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(source->Equals(other.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE);
    // {10, 5} and {10, 6} differ in their second element, which settles the result. One entry in
    // the record proves that the order is node counts first and that nothing is read after a
    // difference.
    EXPECT_EQ(readOfOther, std::vector<std::string>{"MaxNodeCounts"}) << "the request context is not read";

    std::vector<std::string> readOfSame;
    ComPtr<IPQXTotallerRequestContext> same =
        testsupport::makeObject<RecordingTotallerRequest, IPQXTotallerRequestContext>(nodeCounts({10, 5}), readOfSame);
    ASSERT_TRUE(same);
    // With equal counts the comparison runs on: {10, 5} matches, levels 0 and 0 match, starting
    // child 0 and 0 match, then reading the request context fails. The error is passed to the
    // caller instead of being taken for a difference, and RootGroupPath is never read.
    EXPECT_EQ(source->Equals(same.get(), &equal), E_FAIL) << "the failing getter's error";
    EXPECT_EQ(readOfSame, (std::vector<std::string>{"MaxNodeCounts", "NumberLevelsPastRoot", "StartingChildNumber",
                                                    "RequestContext"}));
}

// The whole numbers of a one-dimensional array, whatever their integer type.
std::vector<LONG> membersOf(const VARIANT& value)
{
    std::vector<LONG> members;
    // With VT_BYREF set, the union holds a pointer to the caller's array pointer, so reading
    // parray would treat the wrong address as an array. Such a value counts as a failure here, as
    // the properties are expected to hand out plain values.
    if ((value.vt & VT_ARRAY) == 0 || (value.vt & VT_BYREF) != 0 || value.parray == nullptr) {
        ADD_FAILURE() << "not an array held as a value: " << value.vt;
        return members;
    }
    LONG lower = 0;
    // Starting from 0 and -1 makes the loop below run zero times if the bounds cannot be read. An
    // empty vector has the same bounds and gives an empty list.
    LONG upper = -1;
    SafeArrayGetLBound(value.parray, 1, &lower);
    SafeArrayGetUBound(value.parray, 1, &upper);
    for (LONG index = lower; index <= upper; ++index) {
        VARIANT member;
        VariantInit(&member);
        // Removing the array flag leaves the element type: VT_ARRAY | VT_I2 becomes VT_I2. The
        // conversion below depends on this tag to know how many bytes are valid and whether they
        // are signed.
        member.vt = static_cast<VARTYPE>(value.vt & ~VT_ARRAY);
        // All members of the union start at the same address, so the widest integer member offers
        // room for any integer element. A 16-bit element fills just two bytes of it.
        EXPECT_EQ(SafeArrayGetElement(value.parray, &index, &member.llVal), S_OK);
        // Converts in place to one common type, so callers can compare plain LONG lists; a 16-bit
        // -1 becomes the LONG -1 and not 65535.
        EXPECT_EQ(VariantChangeType(&member, &member, 0, VT_I4), S_OK);
        members.push_back(member.lVal);
    }
    return members;
}

std::vector<LONG> nodeCountsOf(IPQXTotallerRequestContext* request)
{
    ComVariant counts;
    EXPECT_EQ(request->get_MaxNodeCounts(counts.receive()), S_OK);
    return membersOf(counts.get());
}

// A caller's array handed over by reference is kept as its value: what the caller later does with
// its variable changes nothing here, and a clone and a save after the caller's frame has gone hold
// the value that was set.
TEST_F(ValueObjectRequestContextEdges, NodeCountsGivenByReferenceAreKeptAsTheirValue)
{
    ComPtr<IPQXTotallerRequestContext> request =
        createByClsid(clsidTotallerRequestContext).as<IPQXTotallerRequestContext>(IPQXTotallerRequestContext::iid);
    ASSERT_TRUE(request);
    {
        SAFEARRAY* callers = SafeArrayCreateVector(VT_I4, 0, 2);
        ASSERT_NE(callers, nullptr);
        LONG index = 0;
        for (LONG count : {3, 4}) {
            ASSERT_EQ(SafeArrayPutElement(callers, &index, &count), S_OK);
            ++index;
        }
        VARIANT byReference;
        VariantInit(&byReference);
        byReference.vt = VT_BYREF | VT_ARRAY | VT_I4;
        // Points at the local variable, not at the array, so a property that merely kept this
        // VARIANT would follow whatever happens to the variable later.
        byReference.pparray = &callers;
        // Through the vtable, as a client calls it.
        ASSERT_EQ(request->put_MaxNodeCounts(byReference), S_OK);

        // The index stands at 2 after the filling loop and has to go back to the first element.
        index = 0;
        const LONG changed = 99;
        // The cast is needed because the parameter is a plain void pointer; the function only
        // reads the number through it.
        ASSERT_EQ(SafeArrayPutElement(callers, &index, const_cast<LONG*>(&changed)), S_OK);
        // Had the request kept the reference or shared the array, this would read {99, 4}. It must
        // be checked before the array is destroyed.
        ASSERT_EQ(nodeCountsOf(request.get()), (std::vector<LONG>{3, 4})) << "the caller's change is not followed";
        ASSERT_EQ(SafeArrayDestroy(callers), S_OK);
        // From here neither the array nor the variable leads to the old counts, so the reads, the
        // clone and the save below can succeed only from the request's own copy.
        callers = nullptr;
    }
    ComVariant held;
    ASSERT_EQ(request->get_MaxNodeCounts(held.receive()), S_OK);
    // The exact type shows that VT_BYREF was removed when the value was stored, and that the
    // element type was kept.
    EXPECT_EQ(held.type(), VT_ARRAY | VT_I4);

    ComPtr<IPQXTotallerRequestContext> clone;
    ASSERT_EQ(request->Clone(VARIANT_TRUE, clone.put()), S_OK);
    EXPECT_EQ(nodeCountsOf(clone.get()), (std::vector<LONG>{3, 4}));

    ComPtr<IXmlDomElement> element = saved(request.as<IUnknown>(IID_IUnknown));
    ASSERT_TRUE(element);
    ComPtr<IPQXTotallerRequestContext> reloaded =
        loaded<IPQXTotallerRequestContext>(clsidTotallerRequestContext, element.get());
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(nodeCountsOf(reloaded.get()), (std::vector<LONG>{3, 4}));
}

// Node counts of 16-bit numbers stay 16-bit through a save and a load, so the reloaded request
// equals the saved one.
TEST_F(ValueObjectRequestContextEdges, ShortNodeCountsReloadAsShorts)
{
    ComPtr<IPQXTotallerRequestContext> request =
        createByClsid(clsidTotallerRequestContext).as<IPQXTotallerRequestContext>(IPQXTotallerRequestContext::iid);
    ASSERT_TRUE(request);
    // Built by hand because nodeCounts makes only 32-bit arrays, and the element width is the
    // point of this test.
    SAFEARRAY* shorts = SafeArrayCreateVector(VT_I2, 0, 1);
    LONG index = 0;
    // A negative number also shows that the sign survives the saved text; read back as unsigned it
    // would be 65535.
    short minusOne = -1;
    ASSERT_EQ(SafeArrayPutElement(shorts, &index, &minusOne), S_OK);
    VARIANT counts;
    VariantInit(&counts);
    counts.vt = VT_ARRAY | VT_I2;
    counts.parray = shorts;
    ComVariant owned;
    owned.attach(&counts);
    ASSERT_EQ(request->put_MaxNodeCounts(owned.get()), S_OK);

    ComPtr<IPQXTotallerRequestContext> reloaded = loaded<IPQXTotallerRequestContext>(
        clsidTotallerRequestContext, saved(request.as<IUnknown>(IID_IUnknown)).get());
    ASSERT_TRUE(reloaded);
    ComVariant back;
    ASSERT_EQ(reloaded->get_MaxNodeCounts(back.receive()), S_OK);
    // Checked apart from Equals, so that a load which widens the elements to VT_I4 is named as the
    // cause of a failure.
    EXPECT_EQ(back.type(), VT_ARRAY | VT_I2);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(request->Equals(reloaded.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
}

TEST_F(ValueObjectRequestContextEdges, EachClassHasASoundDispatchTableAndTheFramesInterfaces)
{
    testsupport::expectSoundTable(tolvark::CRequestContext::dispatchTable());
    testsupport::expectSoundTable(tolvark::CSubreportRequestContext::dispatchTable());
    testsupport::expectSoundTable(tolvark::QXTotallerNodeID::dispatchTable());
    testsupport::expectSoundTable(tolvark::QXTotallerRequestContext::dispatchTable());
    testsupport::expectSoundTable(tolvark::QXPageRequestContext::dispatchTable());
    testsupport::expectSoundTable(tolvark::QXDrillDownRequestContext::dispatchTable());
    testsupport::expectSoundTable(tolvark::QXFindTextRequestContext::dispatchTable());
    testsupport::expectSoundTable(tolvark::QXFindGroupRequestContext::dispatchTable());
    for (const ClassCase& c : classCases()) {
        // One loop covers all classes, so the trace names the class that a failing line belongs
        // to.
        SCOPED_TRACE(c.coclass);
        ComPtr<IUnknown> object = createByClsid(c.clsid);
        EXPECT_TRUE(object.as<IUnknown>(IID_IPQXObject));
        EXPECT_TRUE(object.as<IUnknown>(IID_IMarshal));
        ComPtr<ISupportErrorInfo> support = object.as<ISupportErrorInfo>(IID_ISupportErrorInfo);
        ASSERT_TRUE(support);
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(c.iid), S_OK);
        // S_FALSE is expected although the object does implement IPQXObject, as the check above
        // shows: a class claims error information for its own interface and not for the common
        // one.
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IPQXObject), S_FALSE);
        EXPECT_EQ(tolvark::classRegistration(c.clsid).clsid, c.clsid);
    }
    EXPECT_TRUE(tolvark::classRegistration(platform::com::guid("{00000000-0000-0000-0000-0000000000AA}"))
                    .versionIndependentProgId.empty())
        << "a CLSID off the table has an empty registration";
}

TEST_F(ValueObjectRequestContextEdges, AnObjectOfAnotherClassIsNotComparable)
{
    ComPtr<IUnknown> page = createByClsid(clsidPageRequestContext);
    ComPtr<IUnknown> drill = createByClsid(clsidDrillDownRequestContext);
    VARIANT_BOOL equal = VARIANT_TRUE;
    // A page context given a drill-down context answers with an error, not with S_OK and false. A
    // caller therefore has to look at the HRESULT before using the result, and the value left in
    // equal is not checked here.
    EXPECT_EQ(generic(page)->Equals(generic(drill).get(), &equal), E_POINTER);
}

}  // namespace
