// The report-definition controller's charts on the fake agent: placed in the first section of the
// area their placement names, moved between the two areas of their level by removing and adding
// them, refused outside their level, and changed in place when only their content changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tolvark/reportdef/ReportDefLayoutSupport.h"

namespace {

using namespace layoutedittest;

// Adds, moves, changes and removes charts through the controller on a report with two groups, and
// after the edits compares the returned HRESULT, the sections' contents and the request ids the
// agent received. A test of a change first adds its chart, calls forget() so that this request
// drops out of requests(), then passes held() as the old chart and copyOf() as the new one.
// Refused edits are read through raisedMessage and must leave requests() empty. The ids show which
// way an edit went: 220 adds, 221 removes, 219 changes in place.
class ReportDefLayoutChartsTest : public LayoutEditFixture {
protected:
    void SetUp() override
    {
        LayoutEditFixture::SetUp();
        // Two group levels to match the two groups of the definition below. Groups are indexed
        // from 0 but sections are named from 1: group 0 owns GH1 and GF1, group 1 owns GH2 and
        // GF2.
        holdStandardReport(2);
        datadeftest::DefinitionLayout layout;
        layout.groups = {datadeftest::newGroup(tField(u"ID").get()), datadeftest::newGroup(tField(u"Name").get())};
        holdDataDefinition(layout);
    }

    ComPtr<sa::IPQXGroup> groupAt(LONG index)
    {
        ComPtr<sa::IPQXGroup> group;
        EXPECT_EQ(datadeftest::groupsOf(data_.get())->get_Item(index, group.put()), S_OK);
        return group;
    }
    ComPtr<sa::IPQXChartObject> chart(std::u16string_view name, LONG placement, sa::IPQXGroup* group = nullptr)
    {
        return chartObject(name, placement, group, tField(u"ID").get(), tField(u"Amount").get());
    }
    // The chart as the report holds it.
    ComPtr<sa::IPQXChartObject> held(std::u16string_view name)
    {
        return object(name).as<sa::IPQXChartObject>(sa::IPQXChartObject::iid);
    }
    // A client's deep copy of the report's chart, placed elsewhere.
    ComPtr<sa::IPQXChartObject> copyOf(std::u16string_view name, LONG placement)
    {
        ComPtr<sa::IPQXReportObject> copy;
        EXPECT_EQ(object(name)->Clone(VARIANT_TRUE, copy.put()), S_OK);
        const auto chartCopy = copy.as<sa::IPQXChartObject>(sa::IPQXChartObject::iid);
        // Only the copy is moved, so the old chart still tells ModifyChartObject where it came
        // from. The group comes along with the copy; a test that needs another group, or none,
        // sets it afterwards.
        EXPECT_EQ(chartCopy->put_PlacementKind(placement), S_OK);
        return chartCopy;
    }
    // The HRESULT alone doesn't tell the refusals apart: qxErrInvalidChartObject comes with
    // message 17051 when a chart is added and with 17117 when a change would leave its level.
    // Hence the text is compared as well.
    HRESULT raisedMessage(HRESULT hr, UINT messageId)
    {
        const sa_error::test::Reported reported = sa_error::test::takeReported();
        EXPECT_EQ(reported.hr, hr);
        EXPECT_EQ(reported.description, reportlayouttest::englishText(messageId));
        return reported.hr;
    }
};

TEST_F(ReportDefLayoutChartsTest, AChartGoesToTheFirstSectionOfItsPlacementsArea)
{
    EXPECT_EQ(controller_->AddChartObject(chart(u"Total", sa::areaReportFooter).get()), S_OK);
    EXPECT_EQ(controller_->AddChartObject(chart(u"Opening", sa::areaReportHeader).get()), S_OK);
    EXPECT_EQ(controller_->AddChartObject(chart(u"ByName", sa::areaGroupHeader, groupAt(1).get()).get()), S_OK);
    EXPECT_EQ(controller_->AddChartObject(chart(u"ById", sa::areaGroupFooter, groupAt(0).get()).get()), S_OK);
    EXPECT_EQ(objectNames(u"RF"), "Total");
    EXPECT_EQ(objectNames(u"RH"), "Opening");
    EXPECT_EQ(objectNames(u"GH2"), "ByName");
    EXPECT_EQ(objectNames(u"GF1"), "ById");
    EXPECT_EQ(requests(), "220,220,220,220");
}

TEST_F(ReportDefLayoutChartsTest, AChartPlacedInTheDetailOrInAGroupTheReportLacksIsRefused)
{
    // A group on Day, while the report groups by ID and Name, so no group of the report has its
    // condition field.
    const auto foreign = datadeftest::newGroup(tField(u"Day").get());
    for (const auto& [what, refused] : std::vector<std::pair<std::string, ComPtr<sa::IPQXChartObject>>>{
             {"detail", chart(u"InDetail", sa::areaDetail)},
             {"page header", chart(u"InPageHeader", sa::areaPageHeader)},
             {"group header without group", chart(u"NoGroup", sa::areaGroupHeader)},
             {"footer of a group the report lacks", chart(u"Foreign", sa::areaGroupFooter, foreign.get())}}) {
        SCOPED_TRACE(what);
        EXPECT_EQ(controller_->AddChartObject(refused.get()), qxErrInvalidChartObject);
        raisedMessage(qxErrInvalidChartObject, 17051);
    }
    // Checked once after the four cases: a refused chart must be turned down before a request goes
    // out.
    EXPECT_EQ(requests(), "");
}

TEST_F(ReportDefLayoutChartsTest, FromTheReportHeaderToTheFooterTheChartIsRemovedAndAddedAgain)
{
    ASSERT_EQ(controller_->AddChartObject(chart(u"Sales", sa::areaReportHeader).get()), S_OK);
    forget();
    EXPECT_EQ(controller_->ModifyChartObject(held(u"Sales").get(), copyOf(u"Sales", sa::areaReportFooter).get()), S_OK);
    // A change of area can't travel as one 219; the removal comes first, then the addition to the
    // new area.
    EXPECT_EQ(requests(), "221,220");
    EXPECT_EQ(objectNames(u"RH"), "");
    EXPECT_EQ(objectNames(u"RF"), "Sales");
}

TEST_F(ReportDefLayoutChartsTest, FromAGroupHeaderToItsFooterTheChartIsRemovedAndAddedAgain)
{
    ASSERT_EQ(controller_->AddChartObject(chart(u"Sales", sa::areaGroupHeader, groupAt(0).get()).get()), S_OK);
    forget();
    EXPECT_EQ(controller_->ModifyChartObject(held(u"Sales").get(), copyOf(u"Sales", sa::areaGroupFooter).get()), S_OK);
    EXPECT_EQ(requests(), "221,220");
    EXPECT_EQ(objectNames(u"GF1"), "Sales");
}

TEST_F(ReportDefLayoutChartsTest, AChartLeavesItsLevelNever)
{
    ASSERT_EQ(controller_->AddChartObject(chart(u"Sales", sa::areaGroupHeader, groupAt(0).get()).get()), S_OK);
    ASSERT_EQ(controller_->AddChartObject(chart(u"Top", sa::areaReportHeader).get()), S_OK);
    forget();

    // To the report header: the copy is made without its group.
    const auto toReport = copyOf(u"Sales", sa::areaReportHeader);
    // With the group cleared, placement and group agree on the report level, so what is refused is
    // leaving the group's level and not a contradictory chart.
    ASSERT_EQ(toReport->put_Group(nullptr), S_OK);
    EXPECT_EQ(controller_->ModifyChartObject(held(u"Sales").get(), toReport.get()), qxErrInvalidChartObject);
    raisedMessage(qxErrInvalidChartObject, 17117);

    // To another group's header.
    const auto toOtherGroup = copyOf(u"Sales", sa::areaGroupHeader);
    // The placement kind stays areaGroupHeader and only the group differs, so comparing placement
    // kinds would not be enough to catch this move.
    ASSERT_EQ(toOtherGroup->put_Group(groupAt(1).get()), S_OK);
    EXPECT_EQ(controller_->ModifyChartObject(held(u"Sales").get(), toOtherGroup.get()), qxErrInvalidChartObject);
    raisedMessage(qxErrInvalidChartObject, 17117);

    // From the report header into a group's area: the same (no) group, but another level.
    const auto intoGroup = copyOf(u"Top", sa::areaGroupFooter);
    EXPECT_EQ(controller_->ModifyChartObject(held(u"Top").get(), intoGroup.get()), qxErrInvalidChartObject);
    raisedMessage(qxErrInvalidChartObject, 17117);

    // None of the three refusals may have begun the remove-and-add pair; otherwise a chart would
    // be missing from its section below.
    EXPECT_EQ(requests(), "");
    EXPECT_EQ(objectNames(u"GH1"), "Sales");
    EXPECT_EQ(objectNames(u"RH"), "Top");
}

TEST_F(ReportDefLayoutChartsTest, AClientsDeepCopyInTheSameGroupIsChangedInPlace)
{
    ASSERT_EQ(controller_->AddChartObject(chart(u"Sales", sa::areaGroupHeader, groupAt(0).get()).get()), S_OK);
    forget();
    // The client's copy carries a copy of the group: another object on the same condition field.
    const auto wider = copyOf(u"Sales", sa::areaGroupHeader);
    ComPtr<sa::IPQXGroup> copiedGroup;
    ASSERT_EQ(groupAt(0)->Clone(VARIANT_TRUE, copiedGroup.put()), S_OK);
    // Guards the premise: if Clone gave back the same group, the test could not show that groups
    // are matched by condition field.
    ASSERT_NE(copiedGroup.get(), groupAt(0).get());
    ASSERT_EQ(wider->put_Group(copiedGroup.get()), S_OK);
    ASSERT_EQ(wider->put_Width(5000), S_OK);
    EXPECT_EQ(controller_->ModifyChartObject(held(u"Sales").get(), wider.get()), S_OK);
    // A single 219 means the copied group counted as the same level. Comparing the group pointers
    // would have refused the change with 17117, as for another group.
    EXPECT_EQ(requests(), "219");
    LONG width = 0;
    ASSERT_EQ(held(u"Sales")->get_Width(&width), S_OK);
    // Charts are made 1000 wide, so 5000 can only have come from the change.
    EXPECT_EQ(width, 5000);
}

TEST_F(ReportDefLayoutChartsTest, RemoveTakesTheChartAway)
{
    ASSERT_EQ(controller_->AddChartObject(chart(u"Sales", sa::areaReportFooter).get()), S_OK);
    forget();
    EXPECT_EQ(controller_->RemoveChartObject(held(u"Sales").get()), S_OK);
    EXPECT_EQ(requests(), "221");
    EXPECT_EQ(objectNames(u"RF"), "");
    // This chart was built but never added, so the removal finds nothing of the report to take and
    // reports that instead of succeeding silently.
    EXPECT_EQ(controller_->RemoveChartObject(chart(u"Never", sa::areaReportFooter).get()), qxErrReportObjectNotFound);
    raisedMessage(qxErrReportObjectNotFound, 17060);
}

}  // namespace
