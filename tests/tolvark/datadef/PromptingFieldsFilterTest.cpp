// The field filters: the three copy filters that pick the parameters a client prompts for (by their
// in-use flag and whether they hold current values), and the group-level filter that admits the
// summary and group-name fields of the groups down to a level.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "tests/tolvark/datadef/DataDefSupport.h"
#include "tolvark/copyfieldinusefilter.h"
#include "tolvark/copyfieldinusewithoutcurrentvaluesfilter.h"
#include "tolvark/copyfieldwithoutcurrentvalues.h"
#include "tolvark/grouplevelfieldfilter.h"

namespace datadeftest {
namespace {

using tolvark::CCopyFieldInUseFilter;
using tolvark::CCopyFieldInUseWithoutCurrentValuesFilter;
using tolvark::CCopyFieldWithoutCurrentValues;
using tolvark::CGroupLevelFieldFilter;
using tolvark::IFieldFilter;

// Test fixture whose static helpers build the inputs of the filter tests. Each test gets fresh
// objects from the served classes, so no field or path is shared between tests. GroupPath is
// served separately through pathClass_, and SetUp must have run before pathOfLevel can make one.
class PromptingFieldsFilterTest : public ::testing::Test {
public:
    // A fatal failure here makes gtest skip the test body, so no test goes on to build paths from
    // a class that is not served.
    void SetUp() override { ASSERT_TRUE(pathClass_.addFrom(REPORTSERVER_LIBRARY, CLSID_GroupPath)); }

    // A parameter with the in-use flag as given and current values: none (no collection), an
    // empty collection, or one value.
    enum class Values { none, empty, one };
    // Builds a fresh parameter P on every call, so a table row can't change the field of another
    // row.
    static ComPtr<sa::IPQXField> parameter(VARIANT_BOOL inUse, Values values)
    {
        const ComPtr<sa::IPQXParameterField> field = newParameter(u"P");
        EXPECT_EQ(field->put_InUse(inUse), S_OK);
        // For none, put_CurrentValues is not called at all, which keeps "no collection" apart from
        // "a collection with a count of zero". The filters must treat both as having no current
        // values, and a filter that skipped the null check would fail on the first.
        if (values != Values::none) {
            const ComPtr<sa::IPQXValues> held = make<sa::IPQXValues>(CLSID_Values);
            if (values == Values::one) {
                EXPECT_EQ(held->Add(ComVariant(u"x").get()), S_OK);
            }
            EXPECT_EQ(field->put_CurrentValues(held.get()), S_OK);
        }
        // The filters take the general field interface, so the parameter is handed out as that and
        // each filter has to find out for itself whether it is a parameter.
        return as<sa::IPQXField>(field.get());
    }

    // Makes a path whose number of entries is the level: level 0 gives an empty path, and level 2
    // gives one with the entries 0 and 1. An empty path is not the same as no path, since the
    // filter then reports level 0 instead of -1.
    static ComPtr<sa::IPQXGroupPath> pathOfLevel(LONG level)
    {
        const ComPtr<sa::IPQXGroupPath> path = make<sa::IPQXGroupPath>(CLSID_GroupPath);
        for (LONG i = 0; i < level; ++i) {
            EXPECT_EQ(path->Add(ComVariant(static_cast<std::int32_t>(i)).get()), S_OK);
        }
        return path;
    }

    ReportServerClasses classes_;
    testsupport::ServedClasses pathClass_;
};

// ---- The copy filters ----

TEST_F(PromptingFieldsFilterTest, TheCopyFiltersPassParametersByInUseAndCurrentValues)
{
    // One field with the expected answer of each filter, the three flags standing in the order in
    // which the loop below asks the filters.
    struct Case {
        const char* what;
        ComPtr<sa::IPQXField> field;
        bool withoutValues;
        bool inUse;
        bool inUseWithoutValues;
    };
    // The two fields that are not parameters have no current values either, yet even the filter
    // for missing values must turn them down. They show that it checks the kind of field first.
    const ComPtr<sa::IPQXField> notAParameter = newDatabaseField(u"ID");
    const ComPtr<sa::IPQXField> formula = as<sa::IPQXField>(newFormula(u"F", u"1").get());
    // In each row the last flag is the AND of the two before it: "in use, a value" has false and
    // true, hence false. The row with 1 matters because VARIANT_TRUE is -1, so a filter comparing
    // with VARIANT_TRUE would wrongly treat that parameter as unused.
    const std::vector<Case> cases{
        {"in use, no value collection", parameter(VARIANT_TRUE, Values::none), true, true, true},
        {"in use, empty values", parameter(VARIANT_TRUE, Values::empty), true, true, true},
        {"in use, a value", parameter(VARIANT_TRUE, Values::one), false, true, false},
        {"unused, no values", parameter(VARIANT_FALSE, Values::none), true, false, false},
        {"unused, a value", parameter(VARIANT_FALSE, Values::one), false, false, false},
        // A writer's other true: the flag is a Boolean.
        {"in use as 1, no values", parameter(1, Values::none), true, true, true},
        {"a database field", notAParameter, false, false, false},
        {"a formula field", formula, false, false, false},
        {"null", nullptr, false, false, false},
    };
    // One const instance of each filter answers all rows, so an answer must not depend on the
    // fields asked about earlier.
    const CCopyFieldWithoutCurrentValues withoutValues;
    const CCopyFieldInUseFilter inUse;
    const CCopyFieldInUseWithoutCurrentValuesFilter inUseWithoutValues;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(withoutValues.Accept(c.field.get()), c.withoutValues);
        EXPECT_EQ(inUse.Accept(c.field.get()), c.inUse);
        EXPECT_EQ(inUseWithoutValues.Accept(c.field.get()), c.inUseWithoutValues);
    }
}

TEST_F(PromptingFieldsFilterTest, TheFiltersAreUsableThroughTheirCommonInterface)
{
    const ComPtr<sa::IPQXField> open = parameter(VARIANT_TRUE, Values::none);
    const ComPtr<sa::IPQXField> answered = parameter(VARIANT_TRUE, Values::one);
    // The filters are held by base pointer, so the calls below go through IFieldFilter and the
    // vector owns the objects.
    std::vector<std::unique_ptr<IFieldFilter>> filters;
    filters.push_back(std::make_unique<CCopyFieldWithoutCurrentValues>());
    filters.push_back(std::make_unique<CCopyFieldInUseFilter>());
    filters.push_back(std::make_unique<CCopyFieldInUseWithoutCurrentValuesFilter>());
    std::string answers;
    for (const auto& filter : filters) {
        answers += filter->Accept(open.get()) ? "1" : "0";
        answers += filter->Accept(answered.get()) ? "1" : "0";
    }
    // Two digits per filter, open field first: "10" for missing values, "11" for in use, "10" for
    // both conditions together. A failing digit's place therefore tells both the filter and the
    // field.
    EXPECT_EQ(answers, "101110");
}

// ---- The group-level filter ----

TEST_F(PromptingFieldsFilterTest, TheGroupLevelFilterAdmitsFieldsOfTheGroupsDownToTheLevel)
{
    const ComPtr<sa::IPQXField> id = newDatabaseField(u"ID");
    const ComPtr<sa::IPQXField> name = newDatabaseField(u"Name", text);
    const ComPtr<sa::IPQXField> day = newDatabaseField(u"Day", date);
    const ComPtr<sa::IPQXGroup> group0 = newGroup(id.get());
    const ComPtr<sa::IPQXGroup> group1 = newGroup(name.get());
    // This group is deliberately not inserted below. It stands on a third field, Day, because a
    // group with the same condition as an inserted one would count as that group.
    const ComPtr<sa::IPQXGroup> elsewhere = newGroup(day.get());
    const ComPtr<sa::IPQXGroups> groups = make<sa::IPQXGroups>(CLSID_Groups);
    // Index -1 puts each group after those already there, so group0 stands at position 0 and
    // group1 at position 1. The expected strings below depend on this order.
    LONG at = -1;
    ASSERT_EQ(groups->Insert(group0.get(), -1, &at), S_OK);
    ASSERT_EQ(groups->Insert(group1.get(), -1, &at), S_OK);

    const auto groupName = [](sa::IPQXGroup* group) {
        const ComPtr<sa::IPQXGroupNameField> field = make<sa::IPQXGroupNameField>(CLSID_GroupNameField);
        EXPECT_EQ(field->put_Group(group), S_OK);
        return as<sa::IPQXField>(field.get());
    };
    // A null group makes a summary of the whole report, which belongs to no group and so passes at
    // every level.
    const auto summary = [&](sa::IPQXGroup* group) { return as<sa::IPQXField>(newSummary(id.get(), group).get()); };

    struct Case {
        const char* what;
        ComPtr<sa::IPQXField> field;
        // Whether it passes without a path, and at levels 0, 1 and 2.
        const char* passes;
    };
    // With a path, a group's field passes when the group's position is below the level. Group 1
    // gives "1001": it passes without a path, fails at levels 0 and 1, and passes at level 2. A
    // group that is not found has no position and fails at every level, while fields of other
    // kinds are not limited.
    const std::vector<Case> cases{
        {"summary of the report", summary(nullptr), "1111"},
        {"summary of group 0", summary(group0.get()), "1011"},
        {"summary of group 1", summary(group1.get()), "1001"},
        {"group name of group 0", groupName(group0.get()), "1011"},
        {"group name of group 1", groupName(group1.get()), "1001"},
        {"a database field", id, "1111"},
        {"a parameter field", as<sa::IPQXField>(newParameter(u"P").get()), "1111"},
        {"summary of a group the collection lacks", summary(elsewhere.get()), "1000"},
        {"group name of a group the collection lacks", groupName(elsewhere.get()), "1000"},
    };
    // The filter without a path comes first and those for levels 0, 1 and 2 follow, so the digits
    // collected below line up with Case::passes.
    std::vector<std::optional<CGroupLevelFieldFilter>> filters;
    filters.emplace_back(std::in_place, groups);
    for (LONG level = 0; level <= 2; ++level) {
        filters.emplace_back(std::in_place, groups, pathOfLevel(level).get());
        EXPECT_EQ(filters.back()->level(), level);
    }
    // Without a path the level is -1, meaning no limit, which is why even the groups the
    // collection lacks pass there.
    EXPECT_EQ(filters.front()->level(), -1);
    for (const Case& c : cases) {
        std::string passes;
        for (const auto& filter : filters) {
            passes += filter->Accept(c.field.get()) ? "1" : "0";
        }
        EXPECT_EQ(passes, c.passes) << c.what;
    }
}

TEST_F(PromptingFieldsFilterTest, AGroupOfACopiedDefinitionCountsAsTheSameGroup)
{
    // A field that comes with a copy of the definition refers to a copy of the group: the same
    // condition and options stand at the same position.
    const ComPtr<sa::IPQXField> id = newDatabaseField(u"ID");
    const ComPtr<sa::IPQXField> name = newDatabaseField(u"Name", text);
    const ComPtr<sa::IPQXGroups> groups = make<sa::IPQXGroups>(CLSID_Groups);
    LONG at = -1;
    ASSERT_EQ(groups->Insert(newGroup(id.get()).get(), -1, &at), S_OK);
    ASSERT_EQ(groups->Insert(newGroup(name.get()).get(), -1, &at), S_OK);
    // The summary refers to a newly made group on Name that was never inserted. It can be matched
    // with the group at position 1 by its content but not by its pointer.
    const ComPtr<sa::IPQXField> ofCopy = as<sa::IPQXField>(newSummary(id.get(), newGroup(name.get()).get()).get());

    // Rejection at level 1 alone would prove little, since an unknown group is rejected too.
    // Passing at level 2 shows that the copy was found, and the two together place it at position
    // 1.
    EXPECT_FALSE(CGroupLevelFieldFilter(groups, pathOfLevel(1).get()).Accept(ofCopy.get()));
    EXPECT_TRUE(CGroupLevelFieldFilter(groups, pathOfLevel(2).get()).Accept(ofCopy.get()));
}

TEST_F(PromptingFieldsFilterTest, WithoutGroupsOnlyTheReportLevelFieldsPassALevel)
{
    const ComPtr<sa::IPQXField> id = newDatabaseField(u"ID");
    // The path is deep enough for three group levels, so what rejects the group's summary is the
    // missing collection, in which no group has a position.
    const CGroupLevelFieldFilter filter(nullptr, pathOfLevel(3).get());
    EXPECT_TRUE(filter.Accept(as<sa::IPQXField>(newSummary(id.get()).get()).get()));
    EXPECT_FALSE(filter.Accept(as<sa::IPQXField>(newSummary(id.get(), newGroup(id.get()).get()).get()).get()));
    EXPECT_TRUE(filter.Accept(id.get()));
    EXPECT_FALSE(filter.Accept(nullptr));
}

}  // namespace
}  // namespace datadeftest
