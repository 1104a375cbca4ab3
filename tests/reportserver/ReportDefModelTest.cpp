// Tests of the report-definition model stand-ins: a definition of areas, sections and report
// objects compared by content all the way down, deep and shallow clones, a copy into an object
// that stays the object it was, the finds by name without regard to case and in walking order,
// the kinds a plain report object takes, and a whole definition saved and read back as XML.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "tests/reportserver/ModelStandInTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::test::cloneOf;
using platform::reportserver::test::create;
using platform::reportserver::test::equal;
using platform::reportserver::test::sameObject;
using platform::reportserver::test::textOf;

// The parts of one small report, kept so that tests can reach into it.
struct SmallReport {
    // The definition holds the other three parts, directly or through its areas. The remaining
    // pointers are shortcuts to the very objects in that tree, so a change made through one of
    // them changes the definition.
    ComPtr<sa::IPQXReportDefinition> definition;
    ComPtr<sa::IPQXArea> detail;
    ComPtr<sa::IPQXSection> detailSection;
    ComPtr<sa::IPQXReportObject> amount;
};

// The kind has to be one that a plain report object accepts; any other is refused and recorded
// here as a failure.
ComPtr<sa::IPQXReportObject> reportObject(std::u16string_view name, LONG kind)
{
    auto made = create<sa::IPQXReportObject>(CLSID_ReportObject);
    EXPECT_EQ(made->put_Name(ComBstr(name).get()), S_OK);
    EXPECT_EQ(made->put_Kind(kind), S_OK);
    return made;
}

// Fixed sizes keep two sections built alike equal; the height of 250 is what the equality test
// later changes to 500. The objects keep the order of the vector, which sets their indexes and the
// order in which finds meet them.
ComPtr<sa::IPQXSection> section(std::u16string_view name, LONG kind, std::vector<ComPtr<sa::IPQXReportObject>> objects)
{
    auto made = create<sa::IPQXSection>(CLSID_Section);
    EXPECT_EQ(made->put_Name(ComBstr(name).get()), S_OK);
    EXPECT_EQ(made->put_Kind(kind), S_OK);
    EXPECT_EQ(made->put_Height(250), S_OK);
    EXPECT_EQ(made->put_Width(11520), S_OK);
    ComPtr<sa::IPQXReportObjects> held;
    EXPECT_EQ(made->get_ReportObjects(held.put()), S_OK);
    for (const auto& object : objects) {
        EXPECT_EQ(held->Add(object.get()), S_OK);
    }
    return made;
}

// Works like the section helper one level up: the new area already has a sections collection, and
// the given sections are added to that one in order.
ComPtr<sa::IPQXArea> area(std::u16string_view name, LONG kind, std::vector<ComPtr<sa::IPQXSection>> sections)
{
    auto made = create<sa::IPQXArea>(CLSID_Area);
    EXPECT_EQ(made->put_Name(ComBstr(name).get()), S_OK);
    EXPECT_EQ(made->put_Kind(kind), S_OK);
    ComPtr<sa::IPQXSections> held;
    EXPECT_EQ(made->get_Sections(held.put()), S_OK);
    for (const auto& item : sections) {
        EXPECT_EQ(held->Add(item.get()), S_OK);
    }
    return made;
}

// Report header, detail (one section with a subreport object "Amount" carrying a number format,
// a bookmark and a hyperlink, and a map "Map1") and report footer (a section "Totals").
SmallReport smallReport()
{
    // Builds a new tree on each call, so two reports are equal in content and share no object. The
    // tests rely on the positions: the header is area 0, the detail area 1 and the footer area 2,
    // which puts "Amount" at (1, 0, 0) and "Map1" at (1, 0, 1).
    SmallReport report;
    report.amount = reportObject(u"Amount", sa::reportObjectSubreport);
    EXPECT_EQ(report.amount->put_Width(2000), S_OK);
    ComPtr<sa::IPQXObjectFormat> format;
    EXPECT_EQ(report.amount->get_Format(format.put()), S_OK);
    // A new format has no number part, so one is put in here. Without it numberFormatOf would give
    // the tests a null pointer to work on.
    EXPECT_EQ(format->put_NumberFormat(create<sa::IPQXNumberFormat>(CLSID_NumberFormat).get()), S_OK);
    const auto bookmark = create<sa::IPQXBookmark>(CLSID_Bookmark);
    // The bookmark names its target as text, here the section of the report footer, which has not
    // been built yet at this point.
    EXPECT_EQ(bookmark->put_TargetObjectName(ComBstr(u"Totals").get()), S_OK);
    EXPECT_EQ(report.amount->put_Bookmark(bookmark.get()), S_OK);
    const auto hyperlink = create<sa::IPQXHyperlink>(CLSID_Hyperlink);
    EXPECT_EQ(hyperlink->put_HyperlinkType(0), S_OK);
    EXPECT_EQ(hyperlink->put_HyperlinkText(ComBstr(u"https://example.org").get()), S_OK);
    EXPECT_EQ(report.amount->put_Hyperlink(hyperlink.get()), S_OK);

    report.detailSection = section(u"DetailSection1", sa::areaDetail, {report.amount, reportObject(u"Map1", 10)});
    report.detail = area(u"Detail", sa::areaDetail, {report.detailSection});
    report.definition = create<sa::IPQXReportDefinition>(CLSID_ReportDefinition);
    ComPtr<sa::IPQXAreas> areas;
    EXPECT_EQ(report.definition->get_Areas(areas.put()), S_OK);
    // The order of the three Add calls fixes the area indexes and the walking order of the finds
    // by name.
    EXPECT_EQ(areas->Add(area(u"ReportHeader", sa::areaReportHeader,
                              {section(u"ReportHeaderSection1", sa::areaReportHeader, {})})
                             .get()),
              S_OK);
    EXPECT_EQ(areas->Add(report.detail.get()), S_OK);
    EXPECT_EQ(
        areas->Add(area(u"ReportFooter", sa::areaReportFooter, {section(u"Totals", sa::areaReportFooter, {})}).get()),
        S_OK);
    return report;
}

// Returns the number format that the object holds, not a copy, so a put on the result changes the
// object. The result is null for an object whose format has no number part, as a new one's has
// not.
ComPtr<sa::IPQXNumberFormat> numberFormatOf(sa::IPQXReportObject* object)
{
    ComPtr<sa::IPQXObjectFormat> format;
    EXPECT_EQ(object->get_Format(format.put()), S_OK);
    ComPtr<sa::IPQXNumberFormat> number;
    EXPECT_EQ(format->get_NumberFormat(number.put()), S_OK);
    return number;
}

// The object at (area, section, object) of a definition.
ComPtr<sa::IPQXReportObject> objectAt(sa::IPQXReportDefinition* definition, LONG a, LONG s, LONG o)
{
    // Indexes count from zero, and each step goes through the live collections. In the small
    // report (1, 0, 0) passes the detail area and "DetailSection1" and ends at "Amount", the same
    // object that the report keeps a pointer to.
    ComPtr<sa::IPQXAreas> areas;
    ComPtr<sa::IPQXArea> area;
    ComPtr<sa::IPQXSections> sections;
    ComPtr<sa::IPQXSection> section;
    ComPtr<sa::IPQXReportObjects> objects;
    ComPtr<sa::IPQXReportObject> object;
    EXPECT_EQ(definition->get_Areas(areas.put()), S_OK);
    EXPECT_EQ(areas->get_Item(a, area.put()), S_OK);
    EXPECT_EQ(area->get_Sections(sections.put()), S_OK);
    EXPECT_EQ(sections->get_Item(s, section.put()), S_OK);
    EXPECT_EQ(section->get_ReportObjects(objects.put()), S_OK);
    EXPECT_EQ(objects->get_Item(o, object.put()), S_OK);
    return object;
}

// Gives each test a document of its own for save and load, made once the base fixture is set up
// and dropped before the base is torn down.
class ReportDefModelTest : public platform::reportserver::test::ModelStandInFixture,
                           protected platform::reportserver::test::ModelXmlDocument {
protected:
    void SetUp() override
    {
        ModelStandInFixture::SetUp();
        newDocument();
    }
    void TearDown() override
    {
        dropDocument();
        ModelStandInFixture::TearDown();
    }
};

// Separates the parts that exist from the start from those that are absent until put. The helpers
// above depend on the first group: they add to collections and set formats without creating
// either.
TEST_F(ReportDefModelTest, NewObjectsStartWithTheirDefaults)
{
    const auto definition = create<sa::IPQXReportDefinition>(CLSID_ReportDefinition);
    LONG style = 0;
    ASSERT_EQ(definition->get_ReportStyle(&style), S_OK);
    EXPECT_EQ(style, sa::noReportStyle);
    ComPtr<sa::IPQXAreas> areas;
    ASSERT_EQ(definition->get_Areas(areas.put()), S_OK);
    ASSERT_TRUE(areas);
    // Starts at -1 so that a getter that succeeds without writing a value cannot pass for an empty
    // collection.
    LONG count = -1;
    ASSERT_EQ(areas->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);

    const auto object = create<sa::IPQXReportObject>(CLSID_ReportObject);
    LONG kind = -1;
    ASSERT_EQ(object->get_Kind(&kind), S_OK);
    EXPECT_EQ(kind, sa::reportObjectInvalid);
    ComPtr<sa::IPQXObjectFormat> format;
    ASSERT_EQ(object->get_Format(format.put()), S_OK);
    ASSERT_TRUE(format) << "a new report object has a format of its own";
    ComPtr<sa::IPQXNumberFormat> number;
    ASSERT_EQ(format->get_NumberFormat(number.put()), S_OK);
    // An absent part is no error: the getter returns S_OK and a null pointer, so callers have to
    // look at the pointer and not just at the result.
    EXPECT_FALSE(number);
    ComPtr<sa::IPQXBookmark> bookmark;
    ComPtr<sa::IPQXHyperlink> hyperlink;
    ASSERT_EQ(object->get_Bookmark(bookmark.put()), S_OK);
    ASSERT_EQ(object->get_Hyperlink(hyperlink.put()), S_OK);
    EXPECT_FALSE(bookmark);
    EXPECT_FALSE(hyperlink);

    const auto newSection = create<sa::IPQXSection>(CLSID_Section);
    ComPtr<sa::IPQXSectionFormat> sectionFormat;
    ComPtr<sa::IPQXReportObjects> objects;
    ASSERT_EQ(newSection->get_Format(sectionFormat.put()), S_OK);
    ASSERT_EQ(newSection->get_ReportObjects(objects.put()), S_OK);
    EXPECT_TRUE(sectionFormat);
    EXPECT_TRUE(objects);
    const auto newArea = create<sa::IPQXArea>(CLSID_Area);
    ComPtr<sa::IPQXAreaFormat> areaFormat;
    ComPtr<sa::IPQXSections> sections;
    ASSERT_EQ(newArea->get_Format(areaFormat.put()), S_OK);
    ASSERT_EQ(newArea->get_Sections(sections.put()), S_OK);
    EXPECT_TRUE(areaFormat);
    EXPECT_TRUE(sections);
    // A null out pointer is reported as E_POINTER and not written through.
    EXPECT_EQ(object->get_Format(nullptr), E_POINTER);
    EXPECT_EQ(definition->get_Areas(nullptr), E_POINTER);
}

TEST_F(ReportDefModelTest, APlainReportObjectTakesOnlyTheKindsWithoutPropertiesOfTheirOwn)
{
    const auto object = create<sa::IPQXReportObject>(CLSID_ReportObject);
    // The accepted kinds; 11 stands last on purpose of the final check, which expects it to be the
    // kind still held.
    for (LONG kind : {0, 5, 8, 10, 11}) {
        EXPECT_EQ(object->put_Kind(kind), S_OK) << kind;
    }
    // The rest of the range from 0 to 13, and a negative number, are refused. Between them the two
    // lists name each value of that range once.
    for (LONG kind : {1, 2, 3, 4, 6, 7, 9, 12, 13, -1}) {
        EXPECT_EQ(object->put_Kind(kind), E_INVALIDARG) << kind;
    }
    // The start value is itself one of the refused kinds, so it cannot be mistaken for a kind that
    // was taken.
    LONG kind = -1;
    ASSERT_EQ(object->get_Kind(&kind), S_OK);
    EXPECT_EQ(kind, 11) << "a refused kind leaves the last one taken";
}

// Two reports built alike are equal; any change anywhere down the tree makes them differ.
TEST_F(ReportDefModelTest, EqualityIsByContentAllTheWayDown)
{
    // Two separate builds must be equal before any change is tried; otherwise the inequalities
    // below would prove nothing.
    const SmallReport mine = smallReport();
    const SmallReport theirs = smallReport();
    ASSERT_TRUE(equal(mine.definition.get(), theirs.definition.get()));

    struct Change {
        const char* what;
        // Takes the report as const, which protects only the pointers; the objects behind them can
        // still be changed.
        std::function<void(const SmallReport&)> apply;
    };
    // Each entry changes one thing, at levels from the definition down to the number format of an
    // object. The last one changes letter case alone: names that differ in case are unequal here,
    // although the finds by name treat them as the same.
    const Change changes[] = {
        {"style", [](const SmallReport& r) { ASSERT_EQ(r.definition->put_ReportStyle(3), S_OK); }},
        {"area name", [](const SmallReport& r) { ASSERT_EQ(r.detail->put_Name(ComBstr(u"Body").get()), S_OK); }},
        {"area format",
         [](const SmallReport& r) {
             // The format is changed in place through the getter, so the area itself sees no put.
             // Only a comparison that descends into the format notices.
             ComPtr<sa::IPQXAreaFormat> format;
             ASSERT_EQ(r.detail->get_Format(format.put()), S_OK);
             ASSERT_EQ(format->put_EnableKeepTogether(VARIANT_TRUE), S_OK);
         }},
        {"section height", [](const SmallReport& r) { ASSERT_EQ(r.detailSection->put_Height(500), S_OK); }},
        {"section format",
         [](const SmallReport& r) {
             ComPtr<sa::IPQXSectionFormat> format;
             ASSERT_EQ(r.detailSection->get_Format(format.put()), S_OK);
             ASSERT_EQ(format->put_EnableSuppress(VARIANT_TRUE), S_OK);
         }},
        {"object left", [](const SmallReport& r) { ASSERT_EQ(r.amount->put_Left(1), S_OK); }},
        {"object kind", [](const SmallReport& r) { ASSERT_EQ(r.amount->put_Kind(8), S_OK); }},
        {"number format",
         [](const SmallReport& r) { ASSERT_EQ(numberFormatOf(r.amount.get())->put_DecimalPlaces(4), S_OK); }},
        {"object format growing",
         [](const SmallReport& r) {
             ComPtr<sa::IPQXObjectFormat> format;
             ASSERT_EQ(r.amount->get_Format(format.put()), S_OK);
             ASSERT_EQ(format->put_EnableCanGrow(VARIANT_TRUE), S_OK);
         }},
        {"bookmark target",
         [](const SmallReport& r) {
             // Changes the target text and leaves the target object's name alone, so the bookmark
             // has to be compared by more than the name it was built with.
             ComPtr<sa::IPQXBookmark> bookmark;
             ASSERT_EQ(r.amount->get_Bookmark(bookmark.put()), S_OK);
             ASSERT_EQ(bookmark->put_TargetText(ComBstr(u"x").get()), S_OK);
         }},
        {"hyperlink dropped", [](const SmallReport& r) { ASSERT_EQ(r.amount->put_Hyperlink(nullptr), S_OK); }},
        {"object removed",
         [](const SmallReport& r) {
             // Removes "Map1" at index 1 and leaves "Amount", so the collections compared hold two
             // objects and one.
             ComPtr<sa::IPQXReportObjects> objects;
             ASSERT_EQ(r.detailSection->get_ReportObjects(objects.put()), S_OK);
             ASSERT_EQ(objects->Remove(1), S_OK);
         }},
        {"object name case",
         [](const SmallReport& r) { ASSERT_EQ(r.amount->put_Name(ComBstr(u"AMOUNT").get()), S_OK); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // A fresh report for each change keeps the changes from adding up, so a difference that
        // goes unnoticed cannot hide behind an earlier one.
        const SmallReport changed = smallReport();
        change.apply(changed);
        EXPECT_FALSE(equal(mine.definition.get(), changed.definition.get()));
        // Both directions matter most where an object was removed: a comparison that walked only
        // its own items would find the shorter list, with one object, wholly contained in the
        // longer one.
        EXPECT_FALSE(equal(changed.definition.get(), mine.definition.get()));
    }
}

// Equality cannot tell the two clones apart at first, as both have the same content. The test
// therefore compares identities level by level and then changes the original to see which clone
// follows.
TEST_F(ReportDefModelTest, ADeepCloneSharesNothingAShallowOneSharesTheAreas)
{
    const SmallReport report = smallReport();
    const auto deep = cloneOf(report.definition.get(), true);
    const auto shallow = cloneOf(report.definition.get(), false);
    ASSERT_TRUE(deep && shallow);
    EXPECT_TRUE(equal(report.definition.get(), deep.get()));
    EXPECT_TRUE(equal(report.definition.get(), shallow.get()));

    ComPtr<sa::IPQXAreas> originalAreas;
    ComPtr<sa::IPQXAreas> deepAreas;
    ComPtr<sa::IPQXAreas> shallowAreas;
    ASSERT_EQ(report.definition->get_Areas(originalAreas.put()), S_OK);
    ASSERT_EQ(deep->get_Areas(deepAreas.put()), S_OK);
    ASSERT_EQ(shallow->get_Areas(shallowAreas.put()), S_OK);
    // The shallow clone is a new definition that refers to the same areas collection, so adding an
    // area to either would show in both.
    EXPECT_TRUE(sameObject(originalAreas.get(), shallowAreas.get()));
    EXPECT_FALSE(sameObject(originalAreas.get(), deepAreas.get()));

    // Every level of the deep clone is an object of its own, down to the object's number format.
    const auto deepAmount = objectAt(deep.get(), 1, 0, 0);
    EXPECT_FALSE(sameObject(deepAmount.get(), report.amount.get()));
    // The number format lies deepest in this tree, below the object and its format, so a clone
    // that stopped one level early would be caught here.
    EXPECT_FALSE(sameObject(numberFormatOf(deepAmount.get()).get(), numberFormatOf(report.amount.get()).get()));
    ComPtr<sa::IPQXBookmark> originalBookmark;
    ComPtr<sa::IPQXBookmark> deepBookmark;
    ASSERT_EQ(report.amount->get_Bookmark(originalBookmark.put()), S_OK);
    ASSERT_EQ(deepAmount->get_Bookmark(deepBookmark.put()), S_OK);
    EXPECT_FALSE(sameObject(originalBookmark.get(), deepBookmark.get()));

    // The change goes through the original's number format. The shallow clone reaches the same
    // object by way of the shared areas, while the deep clone has its own.
    ASSERT_EQ(numberFormatOf(report.amount.get())->put_Rounding(3), S_OK);
    EXPECT_FALSE(equal(report.definition.get(), deep.get())) << "the deep clone keeps the old rounding";
    EXPECT_TRUE(equal(report.definition.get(), shallow.get())) << "the shallow clone shares the change";

    // A shallow clone of a collection shares its items, a deep one clones them.
    ComPtr<sa::IPQXReportObjects> objects;
    ASSERT_EQ(report.detailSection->get_ReportObjects(objects.put()), S_OK);
    // Here the collection itself is cloned, so the result is a new list that refers to the same
    // objects. In the shallow clone of the definition it was the list that was shared.
    const auto shallowObjects = cloneOf(objects.get(), false);
    ComPtr<sa::IPQXReportObject> shared;
    ASSERT_EQ(shallowObjects->get_Item(0, shared.put()), S_OK);
    EXPECT_TRUE(sameObject(shared.get(), report.amount.get()));
}

// CopyTo fills an object that exists already, unlike a clone, which makes a new one. Pointers that
// others hold to the target therefore stay valid and see the new content.
TEST_F(ReportDefModelTest, CopyIntoKeepsTheTargetsIdentityAndTakesTheContent)
{
    const SmallReport source = smallReport();
    const SmallReport target = smallReport();
    // The reports are equal when built, so the target is changed first, in its style and in an
    // object's name. Otherwise the equality after the copy would hold even if nothing had been
    // copied.
    ASSERT_EQ(target.definition->put_ReportStyle(7), S_OK);
    ASSERT_EQ(target.amount->put_Name(ComBstr(u"Other").get()), S_OK);
    ComPtr<sa::IPQXAreas> targetAreasBefore;
    ASSERT_EQ(target.definition->get_Areas(targetAreasBefore.put()), S_OK);

    ASSERT_EQ(source.definition->CopyTo(target.definition.get(), VARIANT_TRUE), S_OK);
    EXPECT_TRUE(equal(source.definition.get(), target.definition.get()));
    ComPtr<sa::IPQXAreas> sourceAreas;
    ComPtr<sa::IPQXAreas> targetAreas;
    ASSERT_EQ(source.definition->get_Areas(sourceAreas.put()), S_OK);
    ASSERT_EQ(target.definition->get_Areas(targetAreas.put()), S_OK);
    EXPECT_FALSE(sameObject(sourceAreas.get(), targetAreas.get())) << "a deep copy clones the areas";

    // A report object copied into keeps being the object the section holds.
    const auto copy = reportObject(u"Copied", sa::reportObjectMap);
    // The target is the object inside the source report's section. After the copy it has the name
    // "Copied" and is still the one in the section's list.
    ASSERT_EQ(copy->CopyTo(source.amount.get(), VARIANT_TRUE), S_OK);
    // Fetched anew through the definition, to check what the section holds and not just the
    // pointer kept by the test.
    const auto held = objectAt(source.definition.get(), 1, 0, 0);
    EXPECT_TRUE(sameObject(held.get(), source.amount.get()));
    ComBstr name;
    ASSERT_EQ(held->get_Name(name.receive()), S_OK);
    EXPECT_EQ(name.view(), u"Copied");
    EXPECT_EQ(source.definition->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

TEST_F(ReportDefModelTest, FindsAreWithoutCaseAndTakeTheFirstInWalkingOrder)
{
    const SmallReport report = smallReport();
    // A second object named "amount" in the report footer, met later in walking order.
    ComPtr<sa::IPQXSection> totals;
    // The section found is the one in the report, not a copy, so the object added to it below
    // becomes part of what the next find walks.
    ASSERT_EQ(report.definition->FindSectionByName(ComBstr(u"TOTALS").get(), totals.put()), S_OK);
    ASSERT_TRUE(totals);
    ComPtr<sa::IPQXReportObjects> totalObjects;
    ASSERT_EQ(totals->get_ReportObjects(totalObjects.put()), S_OK);
    ASSERT_EQ(totalObjects->Add(reportObject(u"amount", sa::reportObjectMap).get()), S_OK);

    ComPtr<sa::IPQXReportObject> found;
    ASSERT_EQ(report.definition->FindReportObjectByName(ComBstr(u"aMoUnT").get(), found.put()), S_OK);
    // Both names match without regard to case. The one at (1, 0, 0) is met before the one in the
    // footer, at (2, 0, 0), and so wins.
    EXPECT_TRUE(sameObject(found.get(), report.amount.get()));

    // Finding nothing counts as success with a null result, so a caller must test the pointer. The
    // name searched for exists, but it belongs to an area.
    ComPtr<sa::IPQXReportObject> none;
    EXPECT_EQ(report.definition->FindReportObjectByName(ComBstr(u"Detail").get(), none.put()), S_OK)
        << "areas and sections are no report objects";
    EXPECT_FALSE(none);
    ComPtr<sa::IPQXSection> noSection;
    // The same the other way round: "Amount" is a report object, and the find for sections does
    // not return it.
    EXPECT_EQ(report.definition->FindSectionByName(ComBstr(u"Amount").get(), noSection.put()), S_OK);
    EXPECT_FALSE(noSection);
    EXPECT_EQ(report.definition->FindSectionByName(ComBstr(u"Totals").get(), nullptr), E_POINTER);

    // The collections' own finds, and a renamed item found under its new name.
    ComPtr<sa::IPQXAreas> areas;
    ASSERT_EQ(report.definition->get_Areas(areas.put()), S_OK);
    // Starts at -2 because -1 is the answer for a name that is not there; an index that was never
    // written would show.
    LONG index = -2;
    ASSERT_EQ(areas->FindByName(ComBstr(u"detail").get(), &index), S_OK);
    // The report header is at index 0, so the detail area is at 1.
    EXPECT_EQ(index, 1);
    // The area is renamed while it is in the collection. The finds that follow must go by the name
    // it has now: the old name gives -1 and the new one gives the unchanged index 1.
    ASSERT_EQ(report.detail->put_Name(ComBstr(u"Body").get()), S_OK);
    ASSERT_EQ(areas->FindByName(ComBstr(u"detail").get(), &index), S_OK);
    EXPECT_EQ(index, -1);
    ASSERT_EQ(areas->FindByName(ComBstr(u"BODY").get(), &index), S_OK);
    EXPECT_EQ(index, 1);
    ComPtr<sa::IPQXSections> sections;
    ASSERT_EQ(report.detail->get_Sections(sections.put()), S_OK);
    ASSERT_EQ(sections->FindByName(ComBstr(u"detailsection1").get(), &index), S_OK);
    EXPECT_EQ(index, 0);
    ComPtr<sa::IPQXReportObjects> objects;
    ASSERT_EQ(report.detailSection->get_ReportObjects(objects.put()), S_OK);
    ASSERT_EQ(objects->FindByName(ComBstr(u"MAP1").get(), &index), S_OK);
    EXPECT_EQ(index, 1);
    ASSERT_EQ(objects->FindByName(ComBstr(u"Map").get(), &index), S_OK);
    EXPECT_EQ(index, -1) << "a name is found whole, not by its beginning";
}

// The pair and the plain collection answer the same interface and get the same content, so only
// their class can set them apart, in the comparison as well as in the clone.
TEST_F(ReportDefModelTest, AnAreaPairIsAnAreaCollectionOfAClassOfItsOwn)
{
    const auto pair = create<sa::IPQXAreas>(CLSID_AreaPair);
    const auto plain = create<sa::IPQXAreas>(CLSID_Areas);
    for (sa::IPQXAreas* areas : {pair.get(), plain.get()}) {
        // The areas are built separately for each collection, with equal content, so the
        // inequality below cannot come from the items.
        ASSERT_EQ(areas->Add(area(u"CustomerHeader", sa::areaGroupHeader, {}).get()), S_OK);
        ASSERT_EQ(areas->Add(area(u"CustomerFooter", sa::areaGroupFooter, {}).get()), S_OK);
    }
    EXPECT_FALSE(equal(pair.get(), plain.get()));
    const auto clone = cloneOf(pair.get(), true);
    EXPECT_TRUE(equal(pair.get(), clone.get()));
    // Both classes are used through the same collection interface, so the class name used for XML
    // is read to tell which one the clone is.
    ComPtr<ISPersistXml> persist = clone.as<ISPersistXml>(ISPersistXml::iid);
    ComBstr className;
    ASSERT_EQ(persist->GetXmlClassName(className.receive()), S_OK);
    EXPECT_EQ(className.view(), u"ReportServer.AreaPair") << "a clone is of the pair's class";
}

TEST_F(ReportDefModelTest, AWholeDefinitionSavesAndReadsBackEqual)
{
    const SmallReport report = smallReport();
    // A style other than the one a new definition has, so that a lost style would show after
    // reading back.
    ASSERT_EQ(report.definition->put_ReportStyle(4), S_OK);
    // Saving fills the fixture's document, from which load reads below, and also returns the text.
    // The search for a section name makes sure that the content was written and not just an outer
    // element.
    const std::u16string xml = save(report.definition.get());
    EXPECT_NE(xml.find(u"DetailSection1"), std::u16string::npos);

    const auto read = create<sa::IPQXReportDefinition>(CLSID_ReportDefinition);
    ASSERT_EQ(load(read.get()), S_OK);
    EXPECT_TRUE(equal(report.definition.get(), read.get())) << textOf(read.get()).size();
    // The texts are compared as well, so the result does not rest on the model's own comparison
    // alone.
    EXPECT_EQ(textOf(report.definition.get()), textOf(read.get()));
    // Reads one value by its position in the new tree, which checks that areas, sections and
    // objects kept their order and that an optional part such as the hyperlink was created again.
    const auto readAmount = objectAt(read.get(), 1, 0, 0);
    ComPtr<sa::IPQXHyperlink> hyperlink;
    ASSERT_EQ(readAmount->get_Hyperlink(hyperlink.put()), S_OK);
    ASSERT_TRUE(hyperlink);
    ComBstr link;
    ASSERT_EQ(hyperlink->get_HyperlinkText(link.receive()), S_OK);
    EXPECT_EQ(link.view(), u"https://example.org");
}

// Two rules of the object format: a boolean is stored in its proper form whatever non-zero value
// comes in, and the number part can be taken away again by putting null.
TEST_F(ReportDefModelTest, AFormatsBooleansAreProperAndItsNumberPartMayGo)
{
    const auto format = create<sa::IPQXObjectFormat>(CLSID_ObjectFormat);
    // VARIANT_TRUE is -1, not 1. The 1 put here must come back as -1, or a later comparison with
    // VARIANT_TRUE would fail although the flag is set.
    ASSERT_EQ(format->put_EnableCanGrow(1), S_OK);
    VARIANT_BOOL canGrow = VARIANT_FALSE;
    ASSERT_EQ(format->get_EnableCanGrow(&canGrow), S_OK);
    EXPECT_EQ(canGrow, VARIANT_TRUE);
    const auto number = create<sa::IPQXNumberFormat>(CLSID_NumberFormat);
    ASSERT_EQ(format->put_NumberFormat(number.get()), S_OK);
    // Cloned while the number part is still there, so the clone keeps one after the original loses
    // it.
    const auto withNumber = cloneOf(format.get(), true);
    ASSERT_EQ(format->put_NumberFormat(nullptr), S_OK);
    EXPECT_FALSE(equal(format.get(), withNumber.get())) << "a format without number part differs from one with";
    ComPtr<sa::IPQXNumberFormat> none;
    ASSERT_EQ(format->get_NumberFormat(none.put()), S_OK);
    EXPECT_FALSE(none);
}

}  // namespace
