// The report-definition controller's lookups on a report of every kind of area: where an object,
// section or area stands, the areas by kind and group level, a section's neighbour, the drawings
// ending in a section, a field object's page-header heading, where a new field object goes, the
// charts handed out as copies (and a collection class that makes none), and a summary field made
// from its summary text.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComObject.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ComTestSupport.h"
#include "tests/tolvark/reportdef/ReportLayoutBuilders.h"
#include "tolvark/reportdefcontroller2.h"

namespace {

using namespace reportdef_test;
using sa_error::test::raised;
using sa_error::test::takeReported;
using tolvark::CReportDefController2;

// Raised by the neighbour and drawing lookups when the section name is null or empty.
constexpr HRESULT lookupSectionNameError = static_cast<HRESULT>(0x80042010);
// Raised when a field object's data source names a field that the data definition does not hold.
constexpr HRESULT lookupFieldObjectError = static_cast<HRESULT>(0x8004201D);
constexpr LONG lookupWholeNumberKind = 7;
constexpr LONG lookupTextKind = 11;
// Of the value kinds used here, this is the one whose new field object is placed tall: 2000 high
// where the others get 250.
constexpr LONG lookupMemoKind = 14;
// The top of the LONG range; the "huge sizes" row expects sums that pass it to stop exactly here.
constexpr LONG lookupLongest = std::numeric_limits<LONG>::max();

// Test messages and traces take narrow strings, so UTF-16 names are converted before they are
// streamed.
std::string lookupUtf8(std::u16string_view text)
{
    return platform::com::ComBstr(text).toUtf8();
}

// Each test starts with a controller that has an empty data definition but no report definition. A
// test calls hold() or holdGroupedReport() first, unless it wants the E_POINTER that a lookup
// without a report gives.
class ReportDefWalksLookupTest : public sa_error::test::ErrorTest {
protected:
    void SetUp() override
    {
        ErrorTest::SetUp();
        ASSERT_TRUE(controller_);
        ASSERT_EQ(controller_->put_DataDefinition(dataDefinition_.get()), S_OK);
    }

    // The cast is valid because controller_ is made as a CReportDefController2 below. It reaches
    // the C++ methods, which return objects and raise _com_error, where the interface's own
    // methods answer with an HRESULT.
    CReportDefController2& core() { return *static_cast<CReportDefController2*>(controller_.get()); }

    // A failed ASSERT here leaves just this helper; the calling test runs on, without the report
    // it asked for.
    void hold(const ComPtr<sa::IPQXReportDefinition>& definition)
    {
        ASSERT_EQ(controller_->put_ReportDefinition(definition.get()), S_OK);
    }

    // A report of three groups: report header, page header, group headers A B C, detail, group
    // footers C B A, page footer, report footer. Detail holds "Amount" ({Orders.Amount}) and
    // "Margin" ({@Margin}); the page header "MarginTitle" headed "Margin"; the report header a line
    // to D2 and a chart, the report footer a chart, the page header a box to d1.
    void holdGroupedReport()
    {
        // Kept as members so that a test can hand the lookups the very objects it placed in the
        // detail section. A second call replaces them with new ones.
        amount_ = layoutField(u"Amount", u"{Orders.Amount}");
        margin_ = layoutField(u"Margin", u"{@Margin}");
        // Tests rely on these positions. The areas count from 0, so the detail area is 5 and the
        // report footer 10. Group footers mirror the headers, which puts the footer of level 0
        // last among them. In D1, "Amount" is object 0 and "Margin" object 1.
        hold(layoutDefinition({
            layoutArea(u"RH", sa::areaReportHeader,
                       {layoutSection(u"RH1", sa::areaReportHeader,
                                      {layoutDrawing(u"Line1", sa::reportObjectLine, u"D2"),
                                       layoutObject(CLSID_ChartObject, u"Chart1")})}),
            layoutArea(u"PH", sa::areaPageHeader,
                       {layoutSection(u"PH1", sa::areaPageHeader,
                                      {layoutHeading(u"AmountTitle", u"Amount", u"Total"),
                                       layoutHeading(u"MarginTitle", u"Margin", u"Margin"),
                                       layoutDrawing(u"Box1", sa::reportObjectBox, u"d1")})}),
            layoutArea(u"GHA", sa::areaGroupHeader, {layoutSection(u"GHA1", sa::areaGroupHeader, {})}),
            layoutArea(u"GHB", sa::areaGroupHeader, {layoutSection(u"GHB1", sa::areaGroupHeader, {})}),
            layoutArea(u"GHC", sa::areaGroupHeader, {layoutSection(u"GHC1", sa::areaGroupHeader, {})}),
            layoutArea(u"D", sa::areaDetail,
                       {layoutSection(u"D1", sa::areaDetail,
                                      {amount_, margin_, layoutDrawing(u"Box2", sa::reportObjectBox, u"D1")}),
                        layoutSection(u"D2", sa::areaDetail, {})}),
            layoutArea(u"GFC", sa::areaGroupFooter, {layoutSection(u"GFC1", sa::areaGroupFooter, {})}),
            layoutArea(u"GFB", sa::areaGroupFooter, {layoutSection(u"GFB1", sa::areaGroupFooter, {})}),
            layoutArea(u"GFA", sa::areaGroupFooter, {layoutSection(u"GFA1", sa::areaGroupFooter, {})}),
            layoutArea(u"PF", sa::areaPageFooter, {layoutSection(u"PF1", sa::areaPageFooter, {})}),
            layoutArea(u"RF", sa::areaReportFooter,
                       {layoutSection(u"RF1", sa::areaReportFooter, {layoutObject(CLSID_ChartObject, u"Chart2")})}),
        }));
    }

    // Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value.
    // The index counts from 0 over the whole report.
    ComPtr<sa::IPQXArea> areaAt(LONG index)
    {
        ComPtr<sa::IPQXReportDefinition> definition = core().reportDefinition();
        ComPtr<sa::IPQXAreas> areas;
        EXPECT_EQ(definition->get_Areas(areas.put()), S_OK);
        ComPtr<sa::IPQXArea> area;
        EXPECT_EQ(areas->get_Item(index, area.put()), S_OK);
        return area;
    }

    // Declared first because members are built in this order and destroyed in reverse: the classes
    // are served before the data definition is made from its class id, and outlive every object
    // below.
    testsupport::ServedClasses classes_ = layoutClasses();
    ComPtr<IPQXReportDefController2> controller_ =
        testsupport::makeObject<CReportDefController2, IPQXReportDefController2>();
    // The controller works on this same definition, so formulas and groups that a test adds after
    // SetUp are visible to the lookups.
    ComPtr<sa::IPQXDataDefinition> dataDefinition_ = layoutMade<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    ComPtr<sa::IPQXReportObject> amount_;
    ComPtr<sa::IPQXReportObject> margin_;
};

// ---- Through the visitors ----

TEST_F(ReportDefWalksLookupTest, AnObjectIsLocatedByEqualContentAndAFieldByTheObjectsShowingIt)
{
    holdGroupedReport();
    // -7 is neither a position nor the -1 for "not found", so each expected index proves that the
    // call wrote it.
    LONG index = -7;
    // The object sought is a new one, equal in name and data source to the one in the report. The
    // section is returned, and the index is the object's place within it.
    EXPECT_EQ(layoutName(core().FindObjectLocation(layoutField(u"Margin", u"{@Margin}").get(), index).get()), u"D1");
    EXPECT_EQ(index, 1);
    // The same name with another data source is not equal content, so nothing is found and the
    // index becomes -1.
    EXPECT_FALSE(core().FindObjectLocation(layoutField(u"Margin", u"{@Other}").get(), index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(raised([&] { core().FindObjectLocation(nullptr, index); }).Error(), E_POINTER);

    // Field names are compared without regard to case. "Amount" is the one object showing this
    // field; its heading in the page header does not count as a use.
    EXPECT_EQ(core().CountFieldUses(ComBstr(u"{orders.AMOUNT}").get()), 1);
    EXPECT_TRUE(core().IsFieldUsed(ComBstr(u"{@margin}").get()));
    EXPECT_FALSE(core().IsFieldUsed(ComBstr(u"{@Region}").get()));
    EXPECT_EQ(layoutName(core().FindReportObjectByFieldName(ComBstr(u"{@MARGIN}").get(), index).get()), u"Margin");
    EXPECT_EQ(index, 1);
    // Headings are sought by the name of the field object, here "Margin", so "AmountTitle", which
    // belongs to "Amount", is left out.
    EXPECT_EQ(layoutNames(core().FindHeadingObjectsOfField(margin_.get()).get()),
              std::vector<std::u16string>{u"MarginTitle"});
    // With no heading the answer is a null pointer, not an empty collection, so callers must test
    // it before use.
    EXPECT_FALSE(core().FindHeadingObjectsOfField(layoutObject(CLSID_TextObject, u"Nothing").get()));
}

TEST_F(ReportDefWalksLookupTest, AReportWithoutAreasFindsNothingAndAnEmptyNameIsNotWalkedFor)
{
    // No definition at all: an empty name is answered without a walk, any other raises.
    EXPECT_EQ(core().CountFieldUses(nullptr), 0);
    EXPECT_EQ(raised([&] { core().CountFieldUses(ComBstr(u"{Orders.Amount}").get()); }).Error(), E_POINTER);

    // A definition with no areas is a valid report: from here on the same lookups answer "none", 0
    // or -1 where they raised E_POINTER before.
    hold(layoutDefinition({}));
    LONG index = -7;
    EXPECT_FALSE(core().FindReportObjectByFieldName(ComBstr(u"{Orders.Amount}").get(), index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(core().CountFieldUses(ComBstr(u"{Orders.Amount}").get()), 0);
    EXPECT_FALSE(core().FindDetailArea());
    EXPECT_FALSE(core().FindLevelArea(0, true));
}

// ---- Areas and sections ----

TEST_F(ReportDefWalksLookupTest, AreasAreFoundByKindAndGroupLevelFootersCountedFromTheEnd)
{
    holdGroupedReport();
    struct Row {
        LONG level;
        bool isFooter;
        std::u16string_view area;
    };
    // A negative level, whatever its size, means the report header or footer. Levels from 0 count
    // group headers from the first and group footers from the last: the footers stand as GFC, GFB,
    // GFA, so footer level 0 is GFA and level 2 is GFC. Level 3 lies past the three groups and
    // finds nothing.
    const Row rows[] = {
        {-1, false, u"RH"},    {-5, true, u"RF"}, {0, false, u"GHA"}, {1, false, u"GHB"}, {2, false, u"GHC"},
        {3, false, u"(none)"}, {0, true, u"GFA"}, {1, true, u"GFB"},  {2, true, u"GFC"},  {3, true, u"(none)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.level) + (row.isFooter ? " footer" : " header"));
        EXPECT_EQ(layoutName(core().FindLevelArea(row.level, row.isFooter).get()), row.area);
    }
    EXPECT_EQ(layoutName(core().FindDetailArea().get()), u"D");
    EXPECT_EQ(layoutName(core().FindPageArea(false).get()), u"PH");
    EXPECT_EQ(layoutName(core().FindPageArea(true).get()), u"PF");
}

TEST_F(ReportDefWalksLookupTest, AreasAndSectionsAreFoundByIdentityNotByContent)
{
    holdGroupedReport();
    const ComPtr<sa::IPQXArea> detail = areaAt(5);
    EXPECT_EQ(core().IndexOfArea(detail.get()), 5);
    ComPtr<sa::IPQXArea> copy;
    // The clone has the same content but is another object, so it has no index in the report.
    ASSERT_EQ(detail->Clone(VARIANT_TRUE, copy.put()), S_OK);
    EXPECT_EQ(core().IndexOfArea(copy.get()), -1);

    ComPtr<sa::IPQXSections> sections;
    ASSERT_EQ(detail->get_Sections(sections.put()), S_OK);
    ComPtr<sa::IPQXSection> second;
    ASSERT_EQ(sections->get_Item(1, second.put()), S_OK);
    LONG index = -7;
    EXPECT_EQ(layoutName(core().FindAreaOfSection(second.get(), index).get()), u"D");
    // This is the section's place within its area, D2 being the second of D, and not the area's
    // own index, which is 5.
    EXPECT_EQ(index, 1);
    // A new section with the same name and kind is not the report's D2. The index must go back to
    // -1 and not keep the 1 from the call before.
    EXPECT_FALSE(core().FindAreaOfSection(layoutSection(u"D2", sa::areaDetail, {}).get(), index));
    EXPECT_EQ(index, -1);

    EXPECT_EQ(raised([&] { core().IndexOfArea(nullptr); }).Error(), E_POINTER);
    EXPECT_EQ(raised([&] { core().FindAreaOfSection(nullptr, index); }).Error(), E_POINTER);
}

TEST_F(ReportDefWalksLookupTest, ASectionsNeighbourIsTheOneBeforeItOrForTheFirstTheOneAfter)
{
    holdGroupedReport();
    struct Row {
        std::u16string_view name;
        std::u16string_view neighbour;
        bool isNext;
    };
    // The section before may belong to another area: GHA1 is the first of its own, so its
    // neighbour is PH1. RH1 has nothing before it and takes the next one, the single case where
    // isNext comes back true. Names match without case, and an unknown name finds nothing.
    const Row rows[] = {
        {u"D2", u"D1", false},   {u"gha1", u"PH1", false},       {u"RH1", u"PH1", true},
        {u"RF1", u"PF1", false}, {u"Nowhere", u"(none)", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(lookupUtf8(row.name));
        // Starts as the opposite of what is expected, so a call that leaves the flag untouched
        // fails the row.
        bool isNext = !row.isNext;
        EXPECT_EQ(layoutName(core().FindNeighbourSection(ComBstr(row.name).get(), isNext).get()), row.neighbour);
        EXPECT_EQ(isNext, row.isNext);
    }

    // A section that stands alone has no neighbour on either side; the flag must then be false,
    // although it goes in as true.
    hold(layoutDefinition({layoutArea(u"D", sa::areaDetail, {layoutSection(u"Only", sa::areaDetail, {})})}));
    bool isNext = true;
    EXPECT_FALSE(core().FindNeighbourSection(ComBstr(u"Only").get(), isNext));
    EXPECT_FALSE(isNext);
}

TEST_F(ReportDefWalksLookupTest, AnEmptySectionNameIsRefusedInTheControllersLanguage)
{
    holdGroupedReport();
    bool isNext = false;
    // A null BSTR and an empty one both count as a missing name. Both lookups must refuse them
    // with the same code and text.
    for (const auto& call :
         std::vector<std::function<void()>>{[&] { core().FindNeighbourSection(nullptr, isNext); },
                                            [&] { core().FindDrawingObjectsEndingIn(ComBstr(u"").get()); }}) {
        const _com_error error = raised(call);
        EXPECT_EQ(error.Error(), lookupSectionNameError);
        EXPECT_EQ(error.Description(), u"Section name is missing.");
    }
}

TEST_F(ReportDefWalksLookupTest, DrawingsEndingInASectionAreThoseOfOtherSections)
{
    holdGroupedReport();
    // Box1 starts in the page header and ends in "d1", so it is found despite the case. Box2 also
    // ends in D1 but stands in that section itself and is left out.
    EXPECT_EQ(layoutNames(core().FindDrawingObjectsEndingIn(ComBstr(u"D1").get()).get()),
              std::vector<std::u16string>{u"Box1"});
    EXPECT_EQ(layoutNames(core().FindDrawingObjectsEndingIn(ComBstr(u"d2").get()).get()),
              std::vector<std::u16string>{u"Line1"});
    // Here no match gives a collection without names, unlike the heading lookup, which gives a
    // null pointer.
    EXPECT_EQ(layoutNames(core().FindDrawingObjectsEndingIn(ComBstr(u"PF1").get()).get()),
              std::vector<std::u16string>{});
}

// ---- A field object's heading ----

TEST_F(ReportDefWalksLookupTest, AFieldObjectsHeadingIsThePageHeadersHeadingOfTheFieldsName)
{
    // The data source {@Margin} is resolved through the data definition before a heading is
    // sought. Without this formula the lookup would raise "Field not found.".
    layoutAddFormula(dataDefinition_.get(), u"Margin", lookupWholeNumberKind);
    holdGroupedReport();
    const ComPtr<sa::IPQXFieldHeadingObject> heading = core().FindHeadingOfFieldObject(margin_.get());
    EXPECT_EQ(layoutName(heading.get()), u"MarginTitle");

    // An object of another kind, or outside a detail section, has none.
    EXPECT_FALSE(core().FindHeadingOfFieldObject(layoutObject(CLSID_TextObject, u"Note").get()));
    EXPECT_FALSE(core().FindHeadingOfFieldObject(layoutField(u"Elsewhere", u"{@Margin}").get()));
    // Null is an error of the caller and raises, while an object that merely has no heading gives
    // a null result.
    EXPECT_EQ(raised([&] { core().FindHeadingOfFieldObject(nullptr); }).Error(), E_POINTER);
}

TEST_F(ReportDefWalksLookupTest, AFieldTheDataDefinitionLacksHasNoHeadingOrIsRefused)
{
    struct Row {
        std::u16string_view dataSource;
        HRESULT raised;  // S_OK: none found, nothing raised
    };
    // Nothing is added to the data definition in this test, so each name is unknown to it. A
    // special field, a group name and a running total are answered with "no heading" all the same.
    // A formula, a database field and a summary over a missing formula are refused.
    const Row rows[] = {
        {u"PageNumber", S_OK},
        {u"GroupName ({@Region})", S_OK},
        {u"{#RunningAmount}", S_OK},
        {u"{@Missing}", lookupFieldObjectError},
        {u"{Orders.Amount}", lookupFieldObjectError},
        {u"Sum ({@Missing})", lookupFieldObjectError},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(lookupUtf8(row.dataSource));
        const auto object = layoutField(u"Shown", row.dataSource);
        // The object is placed in a detail section because outside one it would have no heading
        // whatever its source, and the refusals could not show.
        hold(layoutDefinition({layoutArea(u"D", sa::areaDetail, {layoutSection(u"D1", sa::areaDetail, {object})})}));
        if (row.raised == S_OK) {
            EXPECT_FALSE(core().FindHeadingOfFieldObject(object.get()));
        } else {
            const _com_error error = raised([&] { core().FindHeadingOfFieldObject(object.get()); });
            EXPECT_EQ(error.Error(), row.raised);
            EXPECT_EQ(error.Description(), u"Field not found.");
        }
    }
}

// ---- Where a new field object goes ----

TEST_F(ReportDefWalksLookupTest, ANewFieldObjectGoesAfterTheLastRowOrOpensANewOne)
{
    struct Placed {
        std::u16string_view dataSource;
        LONG left, top, width, height;
    };
    struct Row {
        const char* what;
        std::vector<Placed> objects;
        LONG valueKind;
        CReportDefController2::FieldObjectPlace expected;
    };
    // Expected numbers read left, top, right, bottom, needed height. A new field is 2000 wide and
    // keeps a gap of 144. After a field at 0 of width 1000, left is 0 + 1000 + 144 = 1144 and
    // right 3144; needed height is bottom plus the gap, 250 + 144 = 394. In "no room left", 10000
    // + 144 + 2000 = 12144 passes the section's 11520, so a row opens at 0 + 250 + 144 = 394.
    const Row rows[] = {
        {"an empty section", {}, lookupWholeNumberKind, {0, 0, 2000, 250, 394}},
        {"a tall field", {}, lookupMemoKind, {0, 0, 2000, 2000, 2144}},
        {"after one field", {{u"{Orders.Amount}", 0, 0, 1000, 250}}, lookupTextKind, {1144, 0, 3144, 250, 394}},
        {"after the widest of a row",
         {{u"{Orders.Amount}", 3000, 0, 1000, 250}, {u"{@Margin}", 0, 0, 1000, 400}},
         lookupTextKind,
         {4144, 0, 6144, 250, 394}},
        {"a lower row starts again",
         {{u"{Orders.Amount}", 6000, 0, 1000, 250}, {u"{?Region}", 0, 500, 1000, 250}},
         lookupTextKind,
         {1144, 500, 3144, 750, 894}},
        {"no room left", {{u"Sum ({Orders.Amount})", 0, 0, 10000, 250}}, lookupTextKind, {0, 394, 2000, 644, 788}},
        {"special fields and texts do not count",
         {{u"PageNumber", 0, 0, 9000, 250}},
         lookupTextKind,
         {0, 0, 2000, 250, 394}},
        // 32-bit sums would wrap round to a place at the far left of the same row.
        {"huge sizes",
         {{u"{Orders.Amount}", lookupLongest - 100, 0, 1000, lookupLongest - 100}},
         lookupTextKind,
         {0, lookupLongest, 2000, lookupLongest, lookupLongest}},
    };
    // The objects of one row share the name "F"; their positions and data sources are what the
    // placing depends on.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<ComPtr<sa::IPQXReportObject>> objects;
        for (const Placed& placed : row.objects) {
            auto object = layoutField(u"F", placed.dataSource);
            EXPECT_EQ(object->put_Left(placed.left), S_OK);
            EXPECT_EQ(object->put_Top(placed.top), S_OK);
            EXPECT_EQ(object->put_Width(placed.width), S_OK);
            EXPECT_EQ(object->put_Height(placed.height), S_OK);
            objects.push_back(object);
        }
        // A text object stands in each section, even the "empty" one. The place expected there is
        // still 0, 0, so texts must not push a new field aside.
        objects.push_back(layoutObject(CLSID_TextObject, u"Wide"));
        const auto section = layoutSection(u"D1", sa::areaDetail, objects);
        // The width decides whether a field still fits in the last row. The height of 250 sets no
        // limit: the needed height may exceed it, as 394 does for the empty section.
        ASSERT_EQ(section->put_Width(11520), S_OK);
        ASSERT_EQ(section->put_Height(250), S_OK);
        // The field is passed on as returned and not looked up by name, so using "New" again for
        // each row does no harm. Its value kind picks the height.
        const ComPtr<sa::IPQXField> field = layoutAddFormula(dataDefinition_.get(), u"New", row.valueKind);
        const CReportDefController2::FieldObjectPlace place = core().PlaceNewFieldObject(section.get(), field.get());
        EXPECT_EQ(place.left, row.expected.left);
        EXPECT_EQ(place.top, row.expected.top);
        EXPECT_EQ(place.right, row.expected.right);
        EXPECT_EQ(place.bottom, row.expected.bottom);
        EXPECT_EQ(place.neededHeight, row.expected.neededHeight);
    }
    EXPECT_EQ(raised([&] { core().PlaceNewFieldObject(nullptr, nullptr); }).Error(), E_POINTER);
}

// ---- The charts ----

TEST_F(ReportDefWalksLookupTest, TheChartsAreHandedOutAsCopies)
{
    holdGroupedReport();
    ComPtr<sa::IPQXReportObjects> charts;
    ASSERT_EQ(controller_->QueryChartObjects(charts.put()), S_OK);
    // The walk goes from the report header to the report footer, which fixes the order of the two
    // charts.
    ASSERT_EQ(layoutNames(charts.get()), (std::vector<std::u16string>{u"Chart1", u"Chart2"}));

    // Copies: renaming one leaves the report's chart as it was.
    ComPtr<sa::IPQXReportObject> copy;
    ASSERT_EQ(charts->get_Item(0, copy.put()), S_OK);
    // Had the report's own chart been handed out, the second query would list "Renamed" in place
    // of "Chart1".
    ASSERT_EQ(copy->put_Name(ComBstr(u"Renamed").get()), S_OK);
    ComPtr<sa::IPQXReportObjects> again;
    ASSERT_EQ(controller_->QueryChartObjects(again.put()), S_OK);
    EXPECT_EQ(layoutNames(again.get()), (std::vector<std::u16string>{u"Chart1", u"Chart2"}));
}

TEST_F(ReportDefWalksLookupTest, ChartsWithoutADefinitionOrWithoutACollectionAreRefused)
{
    // The pointer starts out filled, so that after the failed call it must be empty and not still
    // hold this collection.
    ComPtr<sa::IPQXReportObjects> charts = layoutMade<sa::IPQXReportObjects>(CLSID_ReportObjects);
    EXPECT_EQ(controller_->QueryChartObjects(charts.put()), E_POINTER);
    EXPECT_FALSE(charts);
    // The interface method returns the code and must also leave it in the reported error, where a
    // caller can read the description.
    EXPECT_EQ(takeReported().hr, E_POINTER);

    // The collection's class serves an object that is no report-object collection.
    holdGroupedReport();
    // Made before the class is replaced below; afterwards the same class id would yield an area
    // instead of a collection.
    charts = layoutMade<sa::IPQXReportObjects>(CLSID_ReportObjects);
    testsupport::ServedClasses wrongClass;
    // From here to the end of the test CLSID_ReportObjects creates an area. Creation itself
    // succeeds, and the query fails on asking the new object for the collection interface.
    ASSERT_TRUE(wrongClass.add(CLSID_ReportObjects, testsupport::libraryClassObject(REPORTSERVER_LIBRARY, CLSID_Area)));
    EXPECT_EQ(controller_->QueryChartObjects(charts.put()), E_NOINTERFACE);
    EXPECT_FALSE(charts);
    const sa_error::test::Reported reported = takeReported();
    EXPECT_EQ(reported.hr, E_NOINTERFACE);
    EXPECT_NE(reported.description.find(u"ReportObjects"), std::u16string::npos) << lookupUtf8(reported.description);
}

// ---- A summary field from its text ----

TEST_F(ReportDefWalksLookupTest, ASummaryTextBecomesASummaryOfTheDefinitionsOwnFieldAndGroup)
{
    const ComPtr<sa::IPQXField> margin = layoutAddFormula(dataDefinition_.get(), u"Margin", lookupWholeNumberKind);
    const ComPtr<sa::IPQXField> region = layoutAddFormula(dataDefinition_.get(), u"Region", lookupTextKind);
    const ComPtr<sa::IPQXField> city = layoutAddFormula(dataDefinition_.get(), u"City", lookupTextKind);
    // Of the two text formulas only Region gets a group; City stays a plain field, which the
    // "Count" row depends on.
    const ComPtr<sa::IPQXGroup> byRegion = layoutAddGroup(dataDefinition_.get(), region.get());
    struct Row {
        std::u16string_view text;
        bool made;
        LONG operation;
        // A plain pointer that owns nothing; byRegion keeps the group alive until the end of the
        // test.
        sa::IPQXGroup* group;
    };
    // The second name in the brackets picks the group. City is a field without a group and Nowhere
    // no field at all; both still give a summary, with a null group. An unknown summarized field,
    // a text that is no summary and an empty text give null without raising.
    const Row rows[] = {
        {u"Sum ({@Margin})", true, 0, nullptr},
        {u"Average ({@margin}, {@Region})", true, 1, byRegion.get()},
        {u"Count ({@Margin}, {@City})", true, 6, nullptr},
        {u"Sum ({@Margin}, {@Nowhere})", true, 0, nullptr},
        {u"Sum ({@Nowhere})", false, 0, nullptr},
        {u"{@Margin}", false, 0, nullptr},
        {u"", false, 0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(lookupUtf8(row.text));
        const ComPtr<sa::IPQXSummaryField> summary = core().SummaryFromFormulaName(ComBstr(row.text).get());
        // A fatal check, because the code below follows the pointer. It ends the whole test, so
        // later rows are then not tried.
        ASSERT_EQ(static_cast<bool>(summary), row.made);
        if (!summary) {
            continue;
        }
        LONG operation = -1;
        ASSERT_EQ(summary->get_Operation(&operation), S_OK);
        EXPECT_EQ(operation, row.operation);
        ComPtr<sa::IPQXField> summarized;
        ASSERT_EQ(summary->get_SummarizedField(summarized.put()), S_OK);
        // Pointers are compared: the summary must refer to the field in the data definition and
        // not to an equal copy, even where the text writes it as "{@margin}".
        EXPECT_EQ(summarized.get(), margin.get()) << "the definition's own field";
        ComPtr<sa::IPQXGroup> group;
        ASSERT_EQ(summary->get_Group(group.put()), S_OK);
        EXPECT_EQ(group.get(), row.group);
    }
}

}  // namespace
