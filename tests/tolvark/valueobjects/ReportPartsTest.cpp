// Tests of the report-part value classes (fetch options, the three request contexts and the
// navigation result), made in process through the library's class table: one table of the classes
// drives the checks every class must pass (DISPIDs and defaults, save and load, deep and shallow
// clone, compare of each property, the getters' plain null out-pointers); the family's own edge
// cases follow: the part made on first use, the search direction's truth value, the unused DISPID.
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
#include "platform/reportserver/models/ReportPartsInterfaces.h"
#include "shared/lib/ipqxobject.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ComTestSupport.h"
#include "tests/tolvark/valueobjects/ValueObjectTestSupport.h"
#include "tolvark/TolvarkClasses.h"
#include "tolvark/interfaces/ReportParts.h"
#include "tolvark/valueobjects/DrillReportPartRequestContext.h"
#include "tolvark/valueobjects/ReportPartFetchOptions.h"
#include "tolvark/valueobjects/ReportPartNavigationRequestContext.h"
#include "tolvark/valueobjects/ReportPartNavigationResult.h"
#include "tolvark/valueobjects/ReportPartRequestContext.h"
#include "tolvark/valueobjects/TotallerNodeID.h"

namespace {

using namespace sa_error::test;
using platform::com::ComBstr;
using testsupport::variantOf;
using namespace valueobjecttest;

// These class ids are written out here and must match the library's class table: the tests ask for
// each class by its id, so a changed id shows up as a failed creation rather than being followed
// silently.
const CLSID clsidFetchOptions = platform::com::guid("{DE995A50-E70C-40EF-9135-55B2500851E1}");
const CLSID clsidPartRequest = platform::com::guid("{D75D9563-22E4-4865-A419-C041FE7BE46D}");
const CLSID clsidDrillPartRequest = platform::com::guid("{6CC0BC73-A868-4179-B686-331B3298DB22}");
const CLSID clsidNavigationRequest = platform::com::guid("{39BC0100-B899-4FB8-AF10-8C1300440796}");
const CLSID clsidNavigationResult = platform::com::guid("{7B0A6D6C-5318-4AE7-8F7E-B7AA2D895F09}");

// ---- Making objects ----

// A report-part identifier of the report server's library naming one object of one report.
ComPtr<sa::IPQXReportPart> newPart(std::u16string_view objectName)
{
    // ASSERT macros return without a value and so cannot be used in a function that returns a
    // pointer. A failed creation is recorded with EXPECT, and the null pointer goes back to the
    // caller.
    ComPtr<sa::IPQXReportPart> part;
    EXPECT_EQ(
        CoCreateInstance(CLSID_ReportPartID, nullptr, CLSCTX_INPROC_SERVER, sa::IPQXReportPart::iid, part.putVoid()),
        S_OK);
    if (part) {
        ComBstr report(u"Timbangan.rpt");
        ComBstr object(objectName);
        // The report name and the data context are the same for each part made here, so two parts
        // from this helper differ in their object name alone.
        ComBstr context(u"Truk=B 1234");
        EXPECT_EQ(part->put_ReportName(report.get()), S_OK);
        EXPECT_EQ(part->put_ObjectName(object.get()), S_OK);
        EXPECT_EQ(part->put_DataContext(context.get()), S_OK);
    }
    return part;
}

// A collection of two identifiers.
ComPtr<IUnknown> newPartIDs(std::u16string_view first)
{
    // The first name is the caller's choice and the second is fixed, so collections made for
    // different classes, such as u"Tabel" and u"Grafik", differ in their first member.
    ComPtr<sa::IPQXReportPartIDs> ids;
    EXPECT_EQ(
        CoCreateInstance(CLSID_ReportPartIDs, nullptr, CLSCTX_INPROC_SERVER, sa::IPQXReportPartIDs::iid, ids.putVoid()),
        S_OK);
    if (ids) {
        // The temporary pointer returned by newPart lives until the end of the whole statement, so
        // the raw pointer stays valid for the duration of Add.
        EXPECT_EQ(ids->Add(newPart(first).get()), S_OK);
        EXPECT_EQ(ids->Add(newPart(u"GrafikBerat").get()), S_OK);
    }
    return ids.as<IUnknown>(IID_IUnknown);
}

// Makes a totaller node in which the group name is the one property set. Two calls with the same
// name give two separate objects with the same content, which the drill-down comparison test
// relies on.
ComPtr<IUnknown> newNode(std::u16string_view groupName)
{
    ComPtr<IPQXTotallerNodeID> node = created<IPQXTotallerNodeID>(tolvark::QXTotallerNodeID::clsid);
    if (node) {
        ComBstr name(groupName);
        EXPECT_EQ(node->put_GroupName(name.get()), S_OK);
    }
    return node.as<IUnknown>(IID_IUnknown);
}

// ---- The table ----

// madePart: an object property whose getter makes an empty report part when none is held.
enum class Kind { number, boolean, text, object, madePart };

// One property as the shared checks need it: how to find it by name, DISPID and saved element,
// what its default looks like, and how to make a value that differs from that default.
struct PropertyCase {
    std::u16string_view name;
    DISPID id;
    std::u16string_view element;
    Kind kind;
    std::function<ComVariant()> other;  // a value unlike the default; null: none can be made here
    // Calls the property's getter on the given object with a null out-pointer and returns its
    // HRESULT, so one loop can check getters of different interfaces and value types.
    std::function<HRESULT(IUnknown*)> getNull;
};

// One row per class. The parameterized tests receive it as their parameter, and filled looks it up
// again by class id when one object has to hold another.
struct ClassCase {
    const char* coclass;
    CLSID clsid;
    IID iid;
    std::u16string_view progId;
    std::vector<PropertyCase> properties;  // in compare and save order
};

// Declared ahead of the table because the two depend on each other: a factory in the table calls
// filled, and filled reads the table. This works because the factories run only when a test asks
// for a value. Calling one while the table is still being built would re-enter the initialization
// of the static in classCases, which is undefined.
ComPtr<IUnknown> filled(const CLSID& clsid);

// Wraps a maker of objects as a maker of variants. Nothing is created until the result is called,
// and each call makes a new object, so two filled objects do not start out sharing a nested one.
std::function<ComVariant()> object(std::function<ComPtr<IUnknown>()> make)
{
    return [make] { return variantOf(make().get()); };
}

// The parameter is a LONG so that the variant carries the 32-bit integer type that the number
// properties are checked for.
std::function<ComVariant()> number(LONG value)
{
    return [value] { return variantOf(value); };
}

// The table is a static inside the function, built on the first call. It can therefore be used by
// the suite's instantiation and by filled without depending on the order in which globals are
// initialized.
const std::vector<ClassCase>& classCases()
{
    using FO = IPQXReportPartFetchOptions;
    using RP = IPQXReportPartRequestContext;
    using DR = IPQXDrillReportPartRequestContext;
    using NQ = IPQXReportPartNavigationRequestContext;
    using NR = IPQXReportPartNavigationResult;
    // The element can differ from the property name: IsSearchForward is saved as SearchForward.
    // DISPIDs are the class's own and need not be consecutive: the drill context uses 1, 3, 4 and
    // 5. Each other value must differ from the default, 0, false, empty or null, or the compare
    // test would change nothing. A row with a null factory is left out of heldObjects.
    static const std::vector<ClassCase> cases{
        {"ReportPartFetchOptions",
         clsidFetchOptions,
         FO::iid,
         u"OmbrelReports.ReportPartFetchOptions",
         {
             {u"BookmarkDataContext", 1, u"BookmarkDataContext", Kind::text, [] { return variantOf(u"Gudang=3"); },
              nullOut(&FO::get_BookmarkDataContext)},
             {u"IsSearchForward", 2, u"SearchForward", Kind::boolean, [] { return testsupport::boolVariant(true); },
              nullOut(&FO::get_IsSearchForward)},
             {u"PageNumber", 3, u"PageNumber", Kind::number, number(4), nullOut(&FO::get_PageNumber)},
             {u"PageSize", 4, u"PageSize", Kind::number, number(25), nullOut(&FO::get_PageSize)},
         }},
        {"ReportPartRequestContext",
         clsidPartRequest,
         RP::iid,
         u"OmbrelReports.ReportPartRequestContext",
         {
             {u"ReportPartIDs", 1, u"ReportPartIDs", Kind::object, object([] { return newPartIDs(u"Tabel"); }),
              nullOut(&RP::get_ReportPartIDs)},
             {u"ReportPartFetchOptions", 2, u"ReportPartFetchOptions", Kind::object,
              object([] { return filled(clsidFetchOptions); }), nullOut(&RP::get_ReportPartFetchOptions)},
             // The report state's class is not part of this family: only its default is checked.
             {u"ReportStateInfo", 3, u"ReportStateInfo", Kind::object, nullptr, nullOut(&RP::get_ReportStateInfo)},
         }},
        {"DrillReportPartRequestContext",
         clsidDrillPartRequest,
         DR::iid,
         u"OmbrelReports.DrillReportPartRequestContext",
         {
             {u"ReportPartIDs", 1, u"ReportPartIDs", Kind::object, object([] { return newPartIDs(u"Grafik"); }),
              nullOut(&DR::get_ReportPartIDs)},
             {u"XOffset", 3, u"XOffset", Kind::number, number(-30), nullOut(&DR::get_XOffset)},
             {u"YOffset", 4, u"YOffset", Kind::number, number(1440), nullOut(&DR::get_YOffset)},
             {u"ReportStateInfo", 5, u"ReportStateInfo", Kind::object, nullptr, nullOut(&DR::get_ReportStateInfo)},
         }},
        {"ReportPartNavigationRequestContext",
         clsidNavigationRequest,
         NQ::iid,
         u"OmbrelReports.ReportPartNavigationRequestContext",
         {
             {u"ReportPart", 1, u"ReportPart", Kind::madePart,
              object([] { return newPart(u"Ringkasan").as<IUnknown>(IID_IUnknown); }), nullOut(&NQ::get_ReportPart)},
             {u"ReportStateInfo", 2, u"ReportStateInfo", Kind::object, nullptr, nullOut(&NQ::get_ReportStateInfo)},
         }},
        {"ReportPartNavigationResult",
         clsidNavigationResult,
         NR::iid,
         u"OmbrelReports.ReportPartNavigationResult",
         {
             {u"PageNumber", 1, u"PageNumber", Kind::number, number(12), nullOut(&NR::get_PageNumber)},
             {u"SectionNumber", 2, u"SectionNumber", Kind::number, number(3), nullOut(&NR::get_SectionNumber)},
             {u"DrillDownContext", 3, u"DrillDownContext", Kind::object, object([] { return newNode(u"Material"); }),
              nullOut(&NR::get_DrillDownContext)},
         }},
    };
    return cases;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// ClassCase. Without it a failing parameter would be printed as the raw bytes of the struct.
void PrintTo(const ClassCase& c, std::ostream* out)
{
    *out << c.coclass;
}

// Makes an object of the class with the other values of its row. For the part request context this
// recurses once: its ReportPartFetchOptions factory calls filled for the fetch options, which hold
// no objects, so the recursion ends there.
ComPtr<IUnknown> filled(const CLSID& clsid)
{
    return filledWith(clsid, caseIn(classCases(), clsid).properties);
}

// The report server's report-part identifiers come from its built library.
class ReportPartTest : public ValueObjectTest {
protected:
    // GoogleTest calls only the most derived SetUp, so the base fixture's own has to be called
    // here, and it comes before the registrations. It runs anew for each test, so a class revoked
    // by one test is registered again for the next.
    void SetUp() override
    {
        ValueObjectTest::SetUp();
        registerPart();
        registerServerClass(CLSID_ReportPartIDs);
    }

    // Kept apart from SetUp so that a test can take the part's class away and bring it back while
    // a navigation context is alive. Both newPart and the context's getter need this registration
    // to create a part.
    void registerPart() { registerServerClass(CLSID_ReportPartID); }
    void revokePart() { revokeServerClass(CLSID_ReportPartID); }
};

// Adds the table row as a parameter to the common fixture. The edge-case suite uses ReportPartTest
// directly, so both get the same class registrations.
class ValueObjectReportParts : public ReportPartTest, public ::testing::WithParamInterface<ClassCase> {};

// The properties that hold objects (the report part made on first use among them) and are set in a
// filled object.
std::vector<std::u16string_view> heldObjects(const ClassCase& c)
{
    // A property counts only if it also has a factory. For the part request context this gives
    // ReportPartIDs and ReportPartFetchOptions but not ReportStateInfo, which stays null in a
    // filled object and so has nothing to clone or share. For the fetch options the list is empty.
    return namesWhere(c.properties, [](const PropertyCase& property) {
        return (property.kind == Kind::object || property.kind == Kind::madePart) && property.other;
    });
}

TEST_P(ValueObjectReportParts, IsMadeByItsClsidWithTheDefaultsUnderItsDispids)
{
    const ClassCase& c = GetParam();
    // The shared helper handles creation, names and DISPIDs; the function passed to it judges one
    // default value according to its kind.
    expectMadeWithDefaults(
        c.clsid, c.iid, c.progId, c.properties, [](const PropertyCase& property, const ComVariant& value) {
            switch (property.kind) {
                case Kind::number:
                    // The variant's type is checked first because lVal has a meaning only for
                    // VT_I4. An ASSERT that fails inside this function leaves the function, not
                    // the whole test.
                    ASSERT_EQ(value.type(), VT_I4);
                    EXPECT_EQ(value.get().lVal, 0);
                    break;
                case Kind::boolean:
                    ASSERT_EQ(value.type(), VT_BOOL);
                    EXPECT_EQ(value.get().boolVal, VARIANT_FALSE);
                    break;
                case Kind::text:
                    expectEmptyText(value);
                    break;
                case Kind::object:
                    // A held object is null until one is put; the getter does not create it. The
                    // report part of the navigation context is the exception and has its own kind.
                    EXPECT_EQ(objectIn(value), nullptr);
                    break;
                case Kind::madePart:
                    ASSERT_NE(objectIn(value), nullptr) << "made on first read";
                    // The value arrives as a plain object pointer. Asking it for the report-part
                    // interface shows that the getter made a report part and not just some object.
                    EXPECT_TRUE(ComPtr<IUnknown>(objectIn(value)).as<IUnknown>(sa::IPQXReportPart::iid));
                    break;
            }
        });
}

TEST_P(ValueObjectReportParts, SavesEveryPropertyUnderItsElementInOrderAndLoadsBackEqual)
{
    const ClassCase& c = GetParam();
    // Starting from a filled object matters: a property dropped by save or by load would fall back
    // to its default and make the comparison fail. With default values such a loss would go
    // unnoticed.
    EXPECT_TRUE(expectSavesAndLoadsBackEqual(c.clsid, filled(c.clsid), elementsOf(c.properties), heldObjects(c)));
}

TEST_P(ValueObjectReportParts, DeepCloneCopiesNestedObjectsShallowCloneSharesThem)
{
    const ClassCase& c = GetParam();
    // The list of held objects tells the helper where a deep clone must have a different object
    // and a shallow clone the same one. For classes that hold none, such as the fetch options, the
    // clones have no nested object to check.
    expectClones(filled(c.clsid), c.iid, heldObjects(c));
}

TEST_P(ValueObjectReportParts, EachPropertyChangedAloneComparesUnequal)
{
    const ClassCase& c = GetParam();
    // Changing one property at a time shows that Equals looks at that very property. If several
    // changed together, one left out of the comparison would be hidden by the others.
    // ReportStateInfo has no other value in this table and so is not changed.
    expectEachChangedAloneComparesUnequal(c.clsid, c.properties);
}

TEST_P(ValueObjectReportParts, GettersAnswerANullOutPointerWithEPointerPlainly)
{
    const ClassCase& c = GetParam();
    // No unit name is passed here, unlike in ReportStateTest, because the getters of this family
    // are expected to return E_POINTER plainly.
    expectEachGetterAnswersEPointer(c.clsid, c.properties, {});
}

// The class name becomes the end of each test name, as in
// Family/ValueObjectReportParts.DeepCloneCopiesNestedObjectsShallowCloneSharesThem/ReportPartFetchOptions.
// GoogleTest accepts only letters, digits and underscores there, and the names must be unique, so
// a new row needs a coclass that keeps to this.
INSTANTIATE_TEST_SUITE_P(Family, ValueObjectReportParts, ::testing::ValuesIn(classCases()),
                         [](const ::testing::TestParamInfo<ClassCase>& info) { return info.param.coclass; });

// ---- The family's own edge cases ----

using ValueObjectReportPartEdges = ReportPartTest;

TEST_F(ValueObjectReportPartEdges, SearchForwardIsSavedAsTrueAndLoadsBackAsVariantTrue)
{
    ComPtr<IPQXReportPartFetchOptions> options = created<IPQXReportPartFetchOptions>(clsidFetchOptions);
    ASSERT_TRUE(options);
    ASSERT_EQ(options->put_IsSearchForward(VARIANT_TRUE), S_OK);
    ComPtr<IXmlDomElement> element = saved(options.as<IUnknown>(IID_IUnknown));
    EXPECT_EQ(elementText(element.get(), u"SearchForward"), u"true");
    // The default is written out as a word too, so a reader of the XML sees false rather than a
    // missing or empty element.
    EXPECT_EQ(elementText(saved(createByClsid(clsidFetchOptions)).get(), u"SearchForward"), u"false");

    // The target is a fresh object whose search direction starts as false, so the true read below
    // can only have come from the XML.
    ComPtr<IPQXReportPartFetchOptions> loaded = created<IPQXReportPartFetchOptions>(clsidFetchOptions);
    ASSERT_EQ(loaded.as<ISPersistXml>(IID_ISPersistXml)->LoadXml(element.get(), nullptr), S_OK);
    VARIANT_BOOL forward = VARIANT_FALSE;
    ASSERT_EQ(loaded->get_IsSearchForward(&forward), S_OK);
    EXPECT_EQ(forward, VARIANT_TRUE);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(loaded->Equals(options.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
}

TEST_F(ValueObjectReportPartEdges, SearchForwardComparesByTruthAndIsCopiedAsVariantTrue)
{
    ComPtr<IPQXReportPartFetchOptions> odd = created<IPQXReportPartFetchOptions>(clsidFetchOptions);
    ComPtr<IPQXReportPartFetchOptions> canonical = created<IPQXReportPartFetchOptions>(clsidFetchOptions);
    ASSERT_TRUE(odd && canonical);
    // VARIANT_TRUE is -1, so 1 is equally true but has different bits. A comparison of the raw
    // values would call these two objects different; Equals has to compare whether each is
    // non-zero.
    ASSERT_EQ(odd->put_IsSearchForward(static_cast<VARIANT_BOOL>(1)), S_OK);
    ASSERT_EQ(canonical->put_IsSearchForward(VARIANT_TRUE), S_OK);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(odd->Equals(canonical.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);

    ComPtr<IPQXReportPartFetchOptions> copy = created<IPQXReportPartFetchOptions>(clsidFetchOptions);
    // The second argument asks for a deep copy. The source holds 1, and the copy must read as -1,
    // so the value is normalized on its way and clients that test for VARIANT_TRUE exactly still
    // work.
    ASSERT_EQ(odd->CopyTo(copy.get(), VARIANT_TRUE), S_OK);
    VARIANT_BOOL forward = VARIANT_FALSE;
    ASSERT_EQ(copy->get_IsSearchForward(&forward), S_OK);
    EXPECT_EQ(forward, VARIANT_TRUE);
}

TEST_F(ValueObjectReportPartEdges, ANavigationContextMakesItsPartOnceAndHandsOutThatOne)
{
    ComPtr<IPQXReportPartNavigationRequestContext> context =
        created<IPQXReportPartNavigationRequestContext>(clsidNavigationRequest);
    ASSERT_TRUE(context);
    ComPtr<sa::IPQXReportPart> first;
    ComPtr<sa::IPQXReportPart> second;
    // The first read creates the part and the second must return the same one. Otherwise a name
    // set through one pointer would be lost to the next caller.
    ASSERT_EQ(context->get_ReportPart(first.put()), S_OK);
    ASSERT_EQ(context->get_ReportPart(second.put()), S_OK);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    ComBstr name;
    ASSERT_EQ(first->get_ObjectName(name.receive()), S_OK);
    EXPECT_EQ(name.toU16String(), u"") << "a new, empty identifier";

    // The context already holds a part it made itself. Putting another one must replace it, and
    // the getter must then return that very object, neither a copy nor the earlier part.
    ComPtr<sa::IPQXReportPart> given = newPart(u"Tabel");
    ASSERT_EQ(context->put_ReportPart(given.get()), S_OK);
    ComPtr<sa::IPQXReportPart> third;
    ASSERT_EQ(context->get_ReportPart(third.put()), S_OK);
    EXPECT_EQ(third.get(), given.get()) << "a part put is handed out as it is";
}

TEST_F(ValueObjectReportPartEdges, AFailedCreationOfThePartReturnsItsErrorAndLeavesThePropertyEmpty)
{
    ComPtr<IPQXReportPartNavigationRequestContext> context =
        created<IPQXReportPartNavigationRequestContext>(clsidNavigationRequest);
    ASSERT_TRUE(context);
    // With the class revoked, the getter's attempt to make the part has to fail. The context
    // itself was created before this, so it is not affected.
    revokePart();
    ComPtr<sa::IPQXReportPart> part;
    const HRESULT failed = context->get_ReportPart(part.put());
    // Only failure is required, not a particular code, because the code comes from the failed
    // creation of the part. The out-pointer must stay null so that a caller does not use a part
    // that was never made.
    EXPECT_TRUE(FAILED(failed));
    EXPECT_FALSE(part);

    registerPart();
    ComPtr<IPQXReportPartNavigationRequestContext> shallow;
    // The order matters: the clone is taken after the failed read and before the successful one,
    // while the context should still hold nothing. Cloned after the next line, it would share the
    // new part, and the check for two different parts at the end would fail.
    ASSERT_EQ(context->Clone(VARIANT_FALSE, shallow.put()), S_OK);
    ASSERT_EQ(context->get_ReportPart(part.put()), S_OK) << "made once the class is there";
    ComPtr<sa::IPQXReportPart> ofClone;
    ASSERT_EQ(shallow->get_ReportPart(ofClone.put()), S_OK);
    EXPECT_NE(ofClone.get(), part.get()) << "the clone copied an empty property and made its own part";
}

TEST_F(ValueObjectReportPartEdges, EqualsMakesTheMissingPartsOnBothSidesAndComparesThem)
{
    ComPtr<IPQXReportPartNavigationRequestContext> a =
        created<IPQXReportPartNavigationRequestContext>(clsidNavigationRequest);
    ComPtr<IPQXReportPartNavigationRequestContext> b =
        created<IPQXReportPartNavigationRequestContext>(clsidNavigationRequest);
    ASSERT_TRUE(a && b);
    VARIANT_BOOL equal = VARIANT_FALSE;
    // Neither context has been asked for its part yet, so Equals meets an empty property on both
    // sides.
    ASSERT_EQ(a->Equals(b.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE) << "two empty identifiers compare equal by their own comparison";

    // A shallow clone shares the held part: after Equals both sides hold one, so each clone hands
    // out the very part of its original rather than making a new one.
    for (const auto& original : {a, b}) {
        // Had Equals compared without storing the parts, the original would still be empty when
        // cloned. The clone and the original would then each make a part of their own, and the
        // pointers would differ.
        ComPtr<IPQXReportPartNavigationRequestContext> clone;
        ASSERT_EQ(original->Clone(VARIANT_FALSE, clone.put()), S_OK);
        ComPtr<sa::IPQXReportPart> own;
        ComPtr<sa::IPQXReportPart> shared;
        ASSERT_EQ(clone->get_ReportPart(shared.put()), S_OK);
        ASSERT_EQ(original->get_ReportPart(own.put()), S_OK);
        EXPECT_EQ(shared.get(), own.get());
    }

    ComPtr<sa::IPQXReportPart> part;
    // The getter hands out the held part itself, so renaming it through this pointer changes what
    // b holds. The part in a keeps its empty object name, and the two contexts now differ in that
    // one value.
    ASSERT_EQ(b->get_ReportPart(part.put()), S_OK);
    ComBstr name(u"Grafik");
    ASSERT_EQ(part->put_ObjectName(name.get()), S_OK);
    // The variable still holds VARIANT_TRUE from the first comparison, so the false expected below
    // has to be written by this call.
    ASSERT_EQ(a->Equals(b.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE) << "the parts' own comparison decides";
}

TEST_F(ValueObjectReportPartEdges, ADrillPartContextAnswersItsOffsetsUnderThreeAndFourAndLeavesTwoUnused)
{
    ComPtr<IPQXDrillReportPartRequestContext> drill = created<IPQXDrillReportPartRequestContext>(clsidDrillPartRequest);
    ASSERT_TRUE(drill);
    ASSERT_EQ(drill->put_XOffset(77), S_OK);
    ASSERT_EQ(drill->put_YOffset(88), S_OK);
    // Reads a property by its number, the way a late-bound client does, so the test depends on the
    // DISPIDs and not on the order of the interface's methods.
    const auto invokeGet = [&](DISPID id, VARIANT& result) {
        DISPPARAMS none{};
        // Emptied before each call so that a value left by an earlier read cannot pass for the
        // result of this one. Only integers are read here, so there is nothing to release.
        VariantInit(&result);
        return drill->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
    };
    VARIANT result{};
    // Number 2 lies between ReportPartIDs at 1 and XOffset at 3. It must stay unassigned: moving
    // the offsets up to close the gap would give existing callers the wrong property.
    EXPECT_EQ(invokeGet(2, result), DISP_E_MEMBERNOTFOUND);
    ASSERT_EQ(invokeGet(3, result), S_OK);
    ASSERT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 77);
    ASSERT_EQ(invokeGet(4, result), S_OK);
    ASSERT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 88);
}

TEST_F(ValueObjectReportPartEdges, NavigationResultsDifferingOnlyInTheDrillDownContextCompareFalse)
{
    ComPtr<IPQXReportPartNavigationResult> a = created<IPQXReportPartNavigationResult>(clsidNavigationResult);
    ComPtr<IPQXReportPartNavigationResult> b = created<IPQXReportPartNavigationResult>(clsidNavigationResult);
    ASSERT_TRUE(a && b);
    // Both results get page 9 and section 2, so that from here on the drill-down context is the
    // only thing that can tell them apart.
    for (const auto& result : {a, b}) {
        ASSERT_EQ(result->put_PageNumber(9), S_OK);
        ASSERT_EQ(result->put_SectionNumber(2), S_OK);
    }
    ASSERT_EQ(a->put_DrillDownContext(newNode(u"Material").as<IPQXTotallerNodeID>(IPQXTotallerNodeID::iid).get()),
              S_OK);
    // Starts as true so that the expected false must be written by Equals; null on one side and a
    // node on the other is a difference.
    VARIANT_BOOL equal = VARIANT_TRUE;
    ASSERT_EQ(a->Equals(b.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE);
    // This is a second node with the same group name, not the one held by a. Equality therefore
    // cannot come from matching pointers and has to come from comparing the nodes' content.
    ASSERT_EQ(b->put_DrillDownContext(newNode(u"Material").as<IPQXTotallerNodeID>(IPQXTotallerNodeID::iid).get()),
              S_OK);
    ASSERT_EQ(a->Equals(b.get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE) << "equal nodes, compared by their own comparison";
}

TEST_F(ValueObjectReportPartEdges, EachClassHasASoundDispatchTable)
{
    // The tables are static and belong to the classes, so they can be checked without creating an
    // object.
    testsupport::expectSoundTable(tolvark::ReportPartFetchOptions::dispatchTable());
    testsupport::expectSoundTable(tolvark::ReportPartRequestContext::dispatchTable());
    testsupport::expectSoundTable(tolvark::DrillReportPartRequestContext::dispatchTable());
    testsupport::expectSoundTable(tolvark::CPQXReportPartNavigationRequestContext::dispatchTable());
    testsupport::expectSoundTable(tolvark::CPQXReportPartNavigationResult::dispatchTable());
    for (const ClassCase& c : classCases()) {
        // The loop covers all rows in a single test, so the class name is added to each failure
        // message; otherwise it would not be clear which class failed.
        SCOPED_TRACE(c.coclass);
        ComPtr<ISupportErrorInfo> support = createByClsid(c.clsid).as<ISupportErrorInfo>(IID_ISupportErrorInfo);
        ASSERT_TRUE(support);
        // Error information is promised for the class's own interface, so each row's iid has to be
        // the one the class answers for. The registration looked up next must carry the same class
        // id.
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(c.iid), S_OK);
        EXPECT_EQ(tolvark::classRegistration(c.clsid).clsid, c.clsid);
    }
}

}  // namespace
