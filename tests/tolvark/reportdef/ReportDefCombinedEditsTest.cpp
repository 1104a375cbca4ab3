// The report-definition controller's data-definition edits on the fake agent: result fields that
// come with their field objects, groups that come and go with their header and footer areas and
// their sorts, sorts that keep the groups in their order, and field objects pointed at a new data
// source. Each step is its own undo unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tolvark/datadef/FieldOperationsSupport.h"
#include "tests/tolvark/reportdef/ReportDefLayoutSupport.h"

namespace {

using namespace layoutedittest;

using datadeftest::errFieldAlreadyExists;
using datadeftest::errGroupAlreadyExists;
using datadeftest::errSortAlreadyExists;
using datadeftest::newGroupOn;
inline constexpr LONG blobKind = 14;

// A VARIANT naming an item by its index.
ComVariant indexArgument(LONG index)
{
    return ComVariant(static_cast<std::int32_t>(index));
}

class ReportDefCombinedEditsTest : public LayoutEditFixture {
protected:
    // The report of groups on the fields named (areas "GroupHeader<i>" ... as holdStandardReport
    // makes them), result fields and sorts on the fields named, over the standard database (T: ID,
    // Name, Amount, Day) and, with photo, a binary field Photo besides.
    void holdReportOf(const std::vector<std::u16string>& groups, const std::vector<std::u16string>& results,
                      const std::vector<std::u16string>& sorts, bool photo = false)
    {
        if (photo) {
            database_ = datadeftest::newDatabase(u"T", {{u"ID", datadeftest::wholeNumber},
                                                        {u"Name", datadeftest::text},
                                                        {u"Amount", datadeftest::wholeNumber},
                                                        {u"Day", datadeftest::date},
                                                        {u"Photo", blobKind}});
            ASSERT_EQ(core().dataDefController().put_Database(database_.get()), S_OK);
        }
        holdStandardReport(static_cast<LONG>(groups.size()));
        datadeftest::DefinitionLayout layout;
        for (const auto& name : groups) {
            layout.groups.push_back(newGroupOn(tField(name).get()));
        }
        for (const auto& name : results) {
            layout.resultFields.push_back(tField(name));
        }
        for (const auto& name : sorts) {
            layout.sorts.push_back(datadeftest::newSort(tField(name).get()));
        }
        holdDataDefinition(layout);
    }
    ComPtr<sa::IPQXGroup> groupAt(LONG index)
    {
        ComPtr<sa::IPQXGroup> group;
        EXPECT_EQ(datadeftest::groupsOf(data_.get())->get_Item(index, group.put()), S_OK);
        return group;
    }
    std::string sortNames() const { return datadeftest::sortTexts(data_.get()); }
    std::string dataSourceOf(std::u16string_view objectName)
    {
        ComBstr source;
        const auto field = object(objectName).as<sa::IPQXFieldObject>(sa::IPQXFieldObject::iid);
        if (!field) {
            return "(no field object)";
        }
        EXPECT_EQ(field->get_DataSource(source.receive()), S_OK);
        return source.toUtf8();
    }
    std::string raisedDescription()
    {
        const sa_error::test::Reported reported = sa_error::test::takeReported();
        return ComBstr(reported.description).toUtf8();
    }

    testsupport::ServedClasses pairClasses_{REPORTSERVER_LIBRARY, {CLSID_AreaPair}};
};

// ---- Groups ----

TEST_F(ReportDefCombinedEditsTest, AddGroupAddsItsAreaPairThenAnAscendingSortOnItsField)
{
    holdReportOf({u"Name"}, {u"ID", u"Name"}, {u"Name"});
    LONG added = -1;
    ASSERT_EQ(core().AddGroup(-1, newGroupOn(tField(u"ID").get()).get(), &added), S_OK);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(groupNames(), "G:Name,G:ID");
    EXPECT_EQ(areaNames(),
              "ReportHeader,PageHeader,GroupHeader1,IDHeader,Detail,IDFooter,GroupFooter1,PageFooter,ReportFooter");
    EXPECT_EQ(sectionNames(u"IDHeader") + "/" + sectionNames(u"IDFooter"), "IDHeaderSection1/IDFooterSection1");
    EXPECT_EQ(sortNames(), "S:Name,S:ID");
    EXPECT_EQ(requests(), "264,122");  // the area pair, then the sort
    EXPECT_EQ(undoable(), 2u);
}

TEST_F(ReportDefCombinedEditsTest, AddResultFieldAppendsItsFieldObjectToTheDetail)
{
    holdReportOf({u"Name"}, {u"ID", u"Name"}, {u"Name"});
    LONG added = -1;
    ASSERT_EQ(core().AddResultField(-1, tField(u"Amount").get(), &added), S_OK);
    EXPECT_EQ(added, 2);
    EXPECT_EQ(resultFieldNames(), "ID,Name,Amount");
    EXPECT_EQ(objectNames(u"Details"), "Amount1");
    EXPECT_EQ(dataSourceOf(u"Amount1"), "{T.Amount}");
    EXPECT_EQ(requests(), "216,269");  // the section's height, then the field with its object
}

TEST_F(ReportDefCombinedEditsTest, RemoveResultFieldThatNoObjectShowsRemovesIt)
{
    holdReportOf({}, {u"ID", u"Name"}, {});
    ASSERT_EQ(core().RemoveResultField(indexArgument(0).get()), S_OK);
    EXPECT_EQ(resultFieldNames(), "Name");
    EXPECT_EQ(requests(), "115");
}

TEST_F(ReportDefCombinedEditsTest, RemoveGroupRemovesItsAreasSortAndSummaries)
{
    holdReportOf({u"Name", u"Amount"}, {u"ID"}, {u"Name", u"Amount"});
    ASSERT_EQ(core().RemoveGroup(indexArgument(0).get()), S_OK);
    EXPECT_EQ(groupNames(), "G:Amount");
    EXPECT_EQ(areaNames(), "ReportHeader,PageHeader,GroupHeader2,Detail,GroupFooter2,PageFooter,ReportFooter");
    EXPECT_EQ(sortNames(), "S:Amount");
    EXPECT_EQ(requests(), "123,265");
}

}  // namespace
