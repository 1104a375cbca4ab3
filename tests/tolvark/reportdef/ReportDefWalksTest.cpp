// The walks over a report's layout and the visitors that ride them: the order and indexes a walk
// hands out, a visitor ending it, a backward walk whose visitor takes away more than its own
// object, and each looking visitor on a small report; the renaming of a table alias in the field
// objects, an alias holding a "." replaced whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ComTestSupport.h"
#include "tests/tolvark/reportdef/ReportLayoutBuilders.h"
#include "tolvark/reportdefcontroller2.h"
#include "tolvark/reportdefvisitors.h"

namespace {

using namespace reportdef_test;
using sa_error::test::raised;
using tolvark::CReportDefController2;

// One visit as a walk handed it over.
struct WalkStep {
    // The three indexes count from 0, each within its parent: the section in its area, the object
    // in its section.
    LONG areaIndex;
    LONG sectionIndex;
    LONG objectIndex;
    std::u16string name;
    bool operator==(const WalkStep&) const = default;
};

// gtest uses this to print steps when a comparison fails, for example "2/0/1 Photo". It must stay
// in the namespace of WalkStep to be found.
std::ostream& operator<<(std::ostream& out, const WalkStep& step)
{
    return out << step.areaIndex << '/' << step.sectionIndex << '/' << step.objectIndex << ' '
               << platform::com::ComBstr(step.name).toUtf8();
}

// Records every visit; ends the walk after `stopAfter` visits, and may take away the visited object
// and the one before it in its section.
class RecordingWalk final : public CReportDefController2::CForeachAction {
public:
    // Not cleared between walks: a second walk with the same recorder appends to the first one's
    // steps.
    std::vector<WalkStep> steps;
    // The default is larger than any count of visits a test reaches, so the walk runs to its
    // natural end.
    std::size_t stopAfter = SIZE_MAX;
    bool takeAwayTwo = false;

    // The return value steers the walk: true goes on, false ends it.
    bool visit(sa::IPQXArea*, LONG areaIndex, sa::IPQXSection* section, LONG sectionIndex, sa::IPQXReportObject* object,
               LONG objectIndex) override
    {
        // Recorded before anything is removed, so the step shows the index and name the object had
        // when the walk handed it over.
        steps.push_back({areaIndex, sectionIndex, objectIndex, layoutName(object)});
        if (takeAwayTwo) {
            const ComPtr<sa::IPQXReportObjects> objects = layoutObjectsOf(section);
            // The higher index goes first. Removing objectIndex - 1 first would shift the visited
            // object down, and objectIndex would then name its successor or lie past the end.
            EXPECT_EQ(objects->Remove(objectIndex), S_OK);
            if (objectIndex > 0) {
                EXPECT_EQ(objects->Remove(objectIndex - 1), S_OK);
            }
        }
        // With stopAfter at 5 the fifth visit answers false, so exactly five steps are recorded.
        // Even a value of 0 would let one visit through, since the test comes after the recording.
        return steps.size() < stopAfter;
    }
};

// The controller here has neither a data definition nor a report definition until a test calls
// hold(); the walks and visitors need just the latter.
class ReportDefWalksTest : public sa_error::test::ErrorTest {
protected:
    void SetUp() override
    {
        ErrorTest::SetUp();
        ASSERT_TRUE(controller_);
    }

    CReportDefController2& core() { return *static_cast<CReportDefController2*>(controller_.get()); }

    void hold(const ComPtr<sa::IPQXReportDefinition>& definition)
    {
        ASSERT_EQ(controller_->put_ReportDefinition(definition.get()), S_OK);
    }

    // Report header (an empty section), an empty page header, detail with two sections
    // ("Amount" a field, "Photo" a BLOB field, "AmountTitle" its heading, "Note" a text; then "Total"
    // a second field of the amount and "Chart1" a chart) and report footer ("Chart2").
    void holdSmallReport()
    {
        // The empty section and the area without sections come first, so a walk must pass both and
        // still count them: the first object is in area 2. "Total" shows the same field as
        // "Amount" in another case, which the tests on case and on first match use.
        hold(layoutDefinition({
            layoutArea(u"ReportHeaderArea", sa::areaReportHeader, {layoutSection(u"RH", sa::areaReportHeader, {})}),
            layoutArea(u"PageHeaderArea", sa::areaPageHeader, {}),
            layoutArea(
                u"DetailArea", sa::areaDetail,
                {layoutSection(
                     u"D1", sa::areaDetail,
                     {layoutField(u"Amount", u"{Orders.Amount}"), layoutBlobField(u"Photo", u"{Orders.Photo}"),
                      layoutHeading(u"AmountTitle", u"Amount", u"Amount"), layoutObject(CLSID_TextObject, u"Note")}),
                 layoutSection(
                     u"D2", sa::areaDetail,
                     {layoutField(u"Total", u"{ORDERS.amount}"), layoutObject(CLSID_ChartObject, u"Chart1")})}),
            layoutArea(u"ReportFooterArea", sa::areaReportFooter,
                       {layoutSection(u"RF", sa::areaReportFooter, {layoutObject(CLSID_ChartObject, u"Chart2")})}),
        }));
    }

    // Declared before the controller, so the classes are served before it is made and outlive it.
    testsupport::ServedClasses classes_ = layoutClasses();
    ComPtr<IPQXReportDefController2> controller_ =
        testsupport::makeObject<CReportDefController2, IPQXReportDefController2>();
};

// Areas 0 and 1 hold no objects and leave no step, yet keep their indexes. The object index starts
// again at 0 in D2, and the section index in the report footer.
const std::vector<WalkStep> smallReportForward = {
    {2, 0, 0, u"Amount"}, {2, 0, 1, u"Photo"},  {2, 0, 2, u"AmountTitle"}, {2, 0, 3, u"Note"},
    {2, 1, 0, u"Total"},  {2, 1, 1, u"Chart1"}, {3, 0, 0, u"Chart2"},
};

TEST_F(ReportDefWalksTest, ForwardWalkHandsOverEveryObjectInIndexOrderWithItsPlace)
{
    holdSmallReport();
    RecordingWalk walk;
    core().ForeachReportObject(walk);
    EXPECT_EQ(walk.steps, smallReportForward);
}

TEST_F(ReportDefWalksTest, BackwardWalkHandsOverTheSameObjectsFromTheLast)
{
    holdSmallReport();
    RecordingWalk walk;
    core().ForeachReportObjectReverse(walk);
    // Just the order is turned round: each object keeps the index it has in the forward walk.
    EXPECT_EQ(walk.steps, std::vector<WalkStep>(smallReportForward.rbegin(), smallReportForward.rend()));
}

TEST_F(ReportDefWalksTest, AVisitorAnsweringFalseEndsEitherWalkAtOnce)
{
    holdSmallReport();
    RecordingWalk forward;
    // Five visits are the four objects of D1 and "Total". The walk stops in the middle of D2, so
    // false must end the loops over sections and areas too, or "Chart2" would still turn up.
    forward.stopAfter = 5;
    core().ForeachReportObject(forward);
    EXPECT_EQ(forward.steps, std::vector<WalkStep>(smallReportForward.begin(), smallReportForward.begin() + 5));

    RecordingWalk backward;
    backward.stopAfter = 2;
    core().ForeachReportObjectReverse(backward);
    EXPECT_EQ(backward.steps, (std::vector<WalkStep>{{3, 0, 0, u"Chart2"}, {2, 1, 1, u"Chart1"}}));
}

// Taking away the visited object and the one before it: the next index would lie past the end.
TEST_F(ReportDefWalksTest, BackwardWalkWhoseVisitorTakesAwayTwoObjectsReadsNothingPastTheEnd)
{
    // Kept in a variable so that its objects can be counted after the walk.
    const auto section = layoutSection(u"D1", sa::areaDetail,
                                       {layoutObject(CLSID_TextObject, u"A"), layoutObject(CLSID_TextObject, u"B"),
                                        layoutObject(CLSID_TextObject, u"C"), layoutObject(CLSID_TextObject, u"D"),
                                        layoutObject(CLSID_TextObject, u"E")});
    hold(layoutDefinition(
        {layoutArea(u"DetailArea", sa::areaDetail, {section}),
         layoutArea(u"FooterArea", sa::areaReportFooter,
                    {layoutSection(u"F1", sa::areaReportFooter,
                                   {layoutObject(CLSID_TextObject, u"F"), layoutObject(CLSID_TextObject, u"G")})})}));
    RecordingWalk walk;
    walk.takeAwayTwo = true;
    core().ForeachReportObjectReverse(walk);
    // In D1 the visit to E at 4 also removes D, leaving A, B, C. Index 3 is now past the end, so
    // the walk goes on at 2 with C. That removes B as well, and A at 0 comes last. In F1, G takes
    // F with it, and no step is left for F.
    EXPECT_EQ(walk.steps, (std::vector<WalkStep>{{1, 0, 1, u"G"}, {0, 0, 4, u"E"}, {0, 0, 2, u"C"}, {0, 0, 0, u"A"}}));
    EXPECT_EQ(layoutNames(layoutObjectsOf(section.get()).get()), std::vector<std::u16string>{});
}

TEST_F(ReportDefWalksTest, WalksOfAReportWithoutAreasVisitNothingAndWithoutADefinitionRaiseEPointer)
{
    // One recorder serves all four walks, so the final check covers the two that raise as well as
    // the two over an empty report.
    RecordingWalk walk;
    EXPECT_EQ(raised([&] { core().ForeachReportObject(walk); }).Error(), E_POINTER);
    EXPECT_EQ(raised([&] { core().ForeachReportObjectReverse(walk); }).Error(), E_POINTER);

    hold(layoutDefinition({}));
    core().ForeachReportObject(walk);
    core().ForeachReportObjectReverse(walk);
    EXPECT_TRUE(walk.steps.empty());
}

// ---- The visitors that look ----

TEST_F(ReportDefWalksTest, FieldUsesAreCountedOverFieldAndBlobObjectsWithoutCase)
{
    holdSmallReport();
    struct Row {
        std::u16string_view fieldName;
        LONG uses;
    };
    // "{orders.amount}" is shown by "Amount" and "Total", hence 2, and the BLOB object counts for
    // the photo. The whole name must match: "Amount" without its braces and table gives 0,
    // although an object and a heading bear it, and so does a name one letter short. An empty name
    // matches nothing.
    for (const Row& row : {Row{u"{orders.amount}", 2}, Row{u"{Orders.Photo}", 1}, Row{u"Amount", 0},
                           Row{u"{Orders.Amoun}", 0}, Row{u"", 0}}) {
        SCOPED_TRACE(platform::com::ComBstr(row.fieldName).toUtf8());
        // The visitor holds the count, so each row needs a new one.
        tolvark::CForeach_CountUseCount count(row.fieldName);
        core().ForeachReportObject(count);
        EXPECT_EQ(count.count(), row.uses);
        tolvark::CForeach_IsFieldUsed used(row.fieldName);
        core().ForeachReportObject(used);
        EXPECT_EQ(used.used(), row.uses > 0);
    }
}

TEST_F(ReportDefWalksTest, TheObjectShowingAFieldFirstInForwardOrderIsFoundWithItsPlace)
{
    holdSmallReport();
    // Both "Amount" and "Total" show this field. The walk ends at the first, which is why the
    // place is D1, object 0, and not D2.
    tolvark::CForeach_FindReportObjectByFieldName found(u"{ORDERS.AMOUNT}");
    core().ForeachReportObject(found);
    EXPECT_EQ(layoutName(found.found().object.get()), u"Amount");
    EXPECT_EQ(layoutName(found.found().area.get()), u"DetailArea");
    EXPECT_EQ(layoutName(found.found().section.get()), u"D1");
    EXPECT_EQ(found.found().areaIndex, 2);
    EXPECT_EQ(found.found().sectionIndex, 0);
    EXPECT_EQ(found.found().objectIndex, 0);

    // After a walk without a match the result keeps null pointers and -1 in all three indexes, so
    // a caller can test any of them.
    tolvark::CForeach_FindReportObjectByFieldName none(u"{Orders.Region}");
    core().ForeachReportObject(none);
    EXPECT_FALSE(none.found().object);
    EXPECT_FALSE(none.found().section);
    EXPECT_EQ(none.found().objectIndex, -1);
    EXPECT_EQ(none.found().sectionIndex, -1);
    EXPECT_EQ(none.found().areaIndex, -1);
}

TEST_F(ReportDefWalksTest, AnObjectIsFoundByEqualContent)
{
    holdSmallReport();
    // Not the object in the report, but one equal to it.
    const auto sought = layoutField(u"Total", u"{ORDERS.amount}");
    // Equality covers name and data source. "Total" is matched in D2 at index 0, past "Amount",
    // which shows the same field under another name.
    tolvark::CForeach_FindObjectByValue found(sought.get());
    core().ForeachReportObject(found);
    EXPECT_EQ(layoutName(found.found().section.get()), u"D2");
    EXPECT_EQ(found.found().objectIndex, 0);
    EXPECT_EQ(found.found().areaIndex, 2);

    // The name is the same but the data source differs, so this object equals none in the report.
    const auto other = layoutField(u"Total", u"{Orders.Region}");
    tolvark::CForeach_FindObjectByValue missing(other.get());
    core().ForeachReportObject(missing);
    EXPECT_FALSE(missing.found().section);
    EXPECT_EQ(missing.found().objectIndex, -1);
}

TEST_F(ReportDefWalksTest, HeadingsOfAFieldObjectAreGatheredAndNoneGivesNoCollection)
{
    holdSmallReport();
    // The visitor takes the name of a field object, not of a field, and compares it without case.
    tolvark::CForeach_FindHeadingTextObject headings(u"AMOUNT");
    core().ForeachReportObject(headings);
    EXPECT_EQ(layoutNames(headings.headings().get()), std::vector<std::u16string>{u"AmountTitle"});

    tolvark::CForeach_FindHeadingTextObject none(u"Total");
    core().ForeachReportObject(none);
    // "Total" is in the report but has no heading. The collection is then null, not empty.
    EXPECT_FALSE(none.headings());
}

TEST_F(ReportDefWalksTest, ChartsAreGatheredThemselvesInWalkingOrder)
{
    holdSmallReport();
    const auto charts = layoutMade<sa::IPQXReportObjects>(CLSID_ReportObjects);
    // The visitor adds to the collection it is given and does not make one, so the caller passes
    // an empty one to get just this report's charts.
    tolvark::CForeach_QueryChartObjects query(charts.get());
    core().ForeachReportObject(query);
    EXPECT_EQ(layoutNames(charts.get()), (std::vector<std::u16string>{u"Chart1", u"Chart2"}));
}

// ---- A table alias renamed ----

TEST_F(ReportDefWalksTest, ANameIsRewrittenOnlyWhenItOpensWithTheOldAliasWhole)
{
    struct Row {
        std::u16string_view name;
        std::u16string_view oldAlias;
        std::u16string_view newAlias;
        // No value means the name is to be left as it is, which differs from rewriting it to an
        // empty text.
        std::optional<std::u16string_view> rewritten;
    };
    // A name is rewritten when it opens with "{", the old alias and a ".", compared without case,
    // accented letters included. "{OrdersX.Amount}" fails at the X, "{Orders}" has no ".", and the
    // "Sum" text does not open with a brace. The match is on text alone: the alias "dbo" also fits
    // "{dbo.Orders.Amount}" and gives "{O.Orders.Amount}".
    const Row rows[] = {
        {u"{Customers.City}", u"Customers", u"Cust", u"{Cust.City}"},
        {u"{orders.Amount}", u"Orders", u"O", u"{O.Amount}"},
        {u"{Orders.Amount}", u"Orders", u"Ord.Sales", u"{Ord.Sales.Amount}"},
        // An alias that holds a "." itself goes whole, not up to its own ".".
        {u"{dbo.Orders.Amount}", u"dbo.Orders", u"O", u"{O.Amount}"},
        {u"{DBO.orders.Amount}", u"dbo.Orders", u"Sales", u"{Sales.Amount}"},
        {u"{Caf\u00e9.Preis}", u"CAF\u00c9", u"K", u"{K.Preis}"},
        {u"{Orders.}", u"Orders", u"O", u"{O.}"},
        {u"{OrdersX.Amount}", u"Orders", u"O", std::nullopt},
        {u"{Ord.Amount}", u"Orders", u"O", std::nullopt},
        {u"{dbo.Orders.Amount}", u"dbo", u"O", u"{O.Orders.Amount}"},
        {u"{Orders}", u"Orders", u"O", std::nullopt},
        {u"{Orders", u"Orders", u"O", std::nullopt},
        {u"Orders.Amount", u"Orders", u"O", std::nullopt},
        {u"Sum ({Orders.Amount})", u"Orders", u"O", std::nullopt},
        {u"", u"Orders", u"O", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(platform::com::ComBstr(row.name).toUtf8() + " " + platform::com::ComBstr(row.oldAlias).toUtf8());
        const std::optional<std::u16string> rewritten =
            tolvark::CForeach_UpdateTableAlias::Rewritten(row.name, row.oldAlias, row.newAlias);
        // Fatal, so that the comparison below reads the expected value only when there is one.
        ASSERT_EQ(rewritten.has_value(), row.rewritten.has_value());
        if (rewritten) {
            EXPECT_EQ(*rewritten, *row.rewritten);
        }
    }
}

TEST_F(ReportDefWalksTest, RenamingAnAliasRewritesFieldAndBlobObjectsAndLeavesOthersAlone)
{
    const auto amount = layoutField(u"Amount", u"{dbo.Orders.Amount}");
    const auto photo = layoutBlobField(u"Photo", u"{DBO.ORDERS.Photo}");
    const auto other = layoutField(u"Other", u"{dbo.OrdersX.Amount}");
    // The heading carries the old alias in its field object name, which is not a data source. The
    // renaming has to pass it by although the text would match.
    const auto heading = layoutHeading(u"AmountTitle", u"{dbo.Orders.Amount}");
    hold(layoutDefinition(
        {layoutArea(u"DetailArea", sa::areaDetail,
                    {layoutSection(u"D1", sa::areaDetail,
                                   {amount, photo, other, heading, layoutObject(CLSID_TextObject, u"Note")})})}));

    tolvark::CForeach_UpdateTableAlias rename(u"dbo.Orders", u"O");
    core().ForeachReportObject(rename);
    // The visitor changes the objects in place, so the new sources can be read through the
    // pointers kept from before the walk.
    EXPECT_EQ(layoutDataSource(amount.get()), u"{O.Amount}");
    EXPECT_EQ(layoutDataSource(photo.get()), u"{O.Photo}");
    EXPECT_EQ(layoutDataSource(other.get()), u"{dbo.OrdersX.Amount}");
    ComPtr<sa::IPQXFieldHeadingObject> headingPart;
    // The heading is held as a general report object; the name it refers to is reached through its
    // heading interface.
    ASSERT_EQ(heading->QueryInterface(sa::IPQXFieldHeadingObject::iid, headingPart.putVoid()), S_OK);
    ComBstr headed;
    ASSERT_EQ(headingPart->get_FieldObjectName(headed.receive()), S_OK);
    EXPECT_EQ(headed.view(), u"{dbo.Orders.Amount}");
}

}  // namespace
