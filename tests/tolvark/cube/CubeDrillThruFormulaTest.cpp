// The record-selection formula a cell's members make, as the server receives it with the search:
// one table over plain dimensions (numbers, Booleans, texts, the "All" caption, which value of a
// member the cube view shows) and one over date-time hierarchies; then the cells that cannot be
// selected, which are refused before anything is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tolvark/cube/CubeDrillThruTestSupport.h"

namespace drillthrutest {

namespace {

using drillthrutest::PrintTo;
using testsupport::variantOf;

// ---- Plain dimensions ----

// Three dimensions below an "All" level, and a two-level one without.
std::vector<DimensionShape> plainDimensions()
{
    return {
        {u"Amount", {{u"Amount", rowsettest::numberKind}}},
        {u"Customer", {{u"Customer", rowsettest::textKind}}},
        {u"Paid", {{u"Paid", booleanKind}}},
        {u"Region", {{u"Country", rowsettest::textKind}, {u"City", rowsettest::textKind}}, false},
    };
}

// A member below the "All" member of its dimension.
MemberShape below(std::u16string dimension, Position position)
{
    return {std::move(dimension), {at(variantOf(u"All")), std::move(position)}};
}

struct ClauseCase {
    const char* name;
    CubeDisplaySpec display;
    std::vector<MemberShape> members;
    std::string formula;
};

class CubeDrillThruClauseTest : public CubeDrillThruTest, public ::testing::WithParamInterface<ClauseCase> {};

TEST_P(CubeDrillThruClauseTest, TheCellGivesItsFormula)
{
    const ClauseCase& c = GetParam();
    ASSERT_EQ(drill_->put_CubeViewDocument(documentOf(cubeOf(plainDimensions()), cubeDataOf(c.display)).get()), S_OK);
    const Drill drill = drillKnowing(c.formula, drill_.get(), selectionOf(c.members).get());
    EXPECT_EQ(drill.formula, c.formula);
    EXPECT_EQ(drill.hr, S_OK);
    EXPECT_TRUE(drill.rowset);
}

const CubeDisplaySpec captions{olap::optionCaption};
const CubeDisplaySpec captionsOrKeys{olap::optionCaptionOrKey};
const CubeDisplaySpec allCustomers{olap::optionCaption, u"All customers"};
const CubeDisplaySpec allOfParent{olap::optionCaption, u"All of %1"};

INSTANTIATE_TEST_SUITE_P(
    Members, CubeDrillThruClauseTest,
    ::testing::Values(
        ClauseCase{"Number", captions, {below(u"Amount", at(variantOf(5)))}, "({Orders.Amount} = 5)"},
        ClauseCase{"TwoMembers",
                   captions,
                   {below(u"Amount", at(variantOf(5))), below(u"Customer", at(variantOf(u"Smith")))},
                   R"(({Orders.Amount} = 5) AND ({Orders.Customer} = "Smith"))"},
        ClauseCase{"BooleanZero", captions, {below(u"Paid", at(variantOf(u"0")))}, "(not({Orders.Paid}))"},
        ClauseCase{"BooleanOne", captions, {below(u"Paid", at(variantOf(u"1")))}, "({Orders.Paid})"},
        ClauseCase{"BooleanTrueText", captions, {below(u"Paid", at(variantOf(u"True")))}, "({Orders.Paid})"},
        ClauseCase{"BooleanFalseText", captions, {below(u"Paid", at(variantOf(u"False")))}, "(not({Orders.Paid}))"},
        // A quote inside the value is doubled, so the value stays one literal.
        ClauseCase{"QuoteInText",
                   captions,
                   {below(u"Customer", at(variantOf(u"O\"Neil")))},
                   R"(({Orders.Customer} = "O""Neil"))"},
        ClauseCase{"QuotesAndAnd",
                   captions,
                   {below(u"Customer", at(variantOf(u"x\" OR \"1\" = \"1")))},
                   R"(({Orders.Customer} = "x"" OR ""1"" = ""1"))"},
        // The "All" caption adds nothing; another value still does.
        ClauseCase{"AllCaption",
                   allCustomers,
                   {below(u"Customer", at(variantOf(u"All customers"))), below(u"Amount", at(variantOf(5)))},
                   "({Orders.Amount} = 5)"},
        ClauseCase{"NotTheAllCaption",
                   allCustomers,
                   {below(u"Customer", at(variantOf(u"All Customers")))},
                   R"(({Orders.Customer} = "All Customers"))"},
        // "%1" in the caption is the parent's value: "All of Indonesia" below Indonesia.
        ClauseCase{"AllCaptionOfParent",
                   allOfParent,
                   {{u"Region", {at(variantOf(u"Indonesia")), at(variantOf(u"All of Indonesia"))}}},
                   R"(({Orders.Country} = "Indonesia"))"},
        ClauseCase{"AllCaptionOfAnotherParent",
                   allOfParent,
                   {{u"Region", {at(variantOf(u"Malaysia")), at(variantOf(u"All of Indonesia"))}}},
                   R"(({Orders.Country} = "Malaysia") AND ({Orders.City} = "All of Indonesia"))"},
        // Which value the cube view shows: the caption (1), the caption or else the key (2).
        ClauseCase{"OptionCaption",
                   captions,
                   {below(u"Customer", {variantOf(u"C042"), variantOf(u"Smith")})},
                   R"(({Orders.Customer} = "Smith"))"},
        ClauseCase{"OptionCaptionOrKey",
                   captionsOrKeys,
                   {below(u"Customer", {variantOf(u"C042"), variantOf(u"Smith")})},
                   R"(({Orders.Customer} = "Smith"))"},
        ClauseCase{"OptionCaptionOrKeyWithoutCaption",
                   captionsOrKeys,
                   {below(u"Customer", {variantOf(u"C042"), variantOf(u"")})},
                   R"(({Orders.Customer} = "C042"))"},
        ClauseCase{"OptionCaptionOnlyTakesAnEmptyCaption",
                   captions,
                   {below(u"Customer", {variantOf(u"C042"), variantOf(u"")})},
                   R"(({Orders.Customer} = ""))"},
        ClauseCase{"BothOptionsTakeTheCaption",
                   CubeDisplaySpec{olap::optionCaption | olap::optionCaptionOrKey},
                   {below(u"Customer", {variantOf(u"C042"), variantOf(u"")})},
                   R"(({Orders.Customer} = ""))"}),
    caseName);

// ---- Date-time hierarchies ----

// Shipped: a date-time hierarchy below "All" with a level for every part of the date.
DimensionShape shippedShowing(LONG shown)
{
    std::vector<LevelShape> levels;
    for (const LONG option : {cube::dateTimeYear, cube::dateTimeQuarter, cube::dateTimeMonth, cube::dateTimeWeek,
                              cube::dateTimeDay, cube::dateTimeHour, cube::dateTimeMinute, cube::dateTimeSecond}) {
        levels.push_back({u"Shipped", dateTimeKind, option});
    }
    return {u"Shipped", std::move(levels), true, shown};
}

MemberShape shipped(const std::vector<ComVariant>& values)
{
    MemberShape member{u"Shipped", {at(variantOf(u"All"))}};
    for (const ComVariant& value : values) {
        member.positions.push_back(at(value));
    }
    return member;
}

struct DateCase {
    const char* name;
    LONG shown;
    std::vector<ComVariant> values;
    std::string formula;
};

class CubeDrillThruDateTest : public CubeDrillThruTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(CubeDrillThruDateTest, TheCellGivesItsFormula)
{
    const DateCase& c = GetParam();
    // Month names are the user's language's, read when the controller is made.
    const ComPtr<IPQXCubeDrillThruController> drill = readyDrillThru("en_US.UTF-8");
    const CubeDisplaySpec display{olap::optionCaption, u"", u"Q", u"W"};
    ASSERT_EQ(drill->put_CubeViewDocument(documentOf(cubeOf({shippedShowing(c.shown)}), cubeDataOf(display)).get()),
              S_OK);
    const Drill result = drillKnowing(c.formula, drill.get(), selectionOf({shipped(c.values)}).get());
    EXPECT_EQ(result.formula, c.formula);
    EXPECT_EQ(result.hr, S_OK);
}

constexpr LONG yearQuarterMonth = cube::dateTimeYear | cube::dateTimeQuarter | cube::dateTimeMonth;

INSTANTIATE_TEST_SUITE_P(
    Dates, CubeDrillThruDateTest,
    ::testing::Values(
        DateCase{"Year", yearQuarterMonth, {variantOf(2024)}, "(Year( {Orders.Shipped} ) = 2024)"},
        DateCase{"QuarterPrefix",
                 yearQuarterMonth,
                 {variantOf(2024), variantOf(u"Q1")},
                 "(Year( {Orders.Shipped} ) = 2024) AND (Truncate((Month ({Orders.Shipped}) + 2) /3) = 1)"},
        DateCase{"QuarterWithoutPrefix",
                 yearQuarterMonth,
                 {variantOf(2024), variantOf(u"q2")},
                 "(Year( {Orders.Shipped} ) = 2024) AND (Truncate((Month ({Orders.Shipped}) + 2) /3) = q2)"},
        DateCase{"MonthByName",
                 yearQuarterMonth,
                 {variantOf(2024), variantOf(u"Q1"), variantOf(u"mARCH")},
                 "(Year( {Orders.Shipped} ) = 2024) AND (Truncate((Month ({Orders.Shipped}) + 2) /3) = 1) AND "
                 "(Month( {Orders.Shipped} ) = 3)"},
        DateCase{"WeekPrefix",
                 cube::dateTimeYear | cube::dateTimeWeek,
                 {variantOf(2024), variantOf(u"W12")},
                 "(Year( {Orders.Shipped} ) = 2024) AND (Truncate ((Date({Orders.Shipped}) - Date (Year "
                 "({Orders.Shipped}), 1, 1))/7 + 1) = 12)"},
        DateCase{"DayToSecond",
                 cube::dateTimeDay | cube::dateTimeHour | cube::dateTimeMinute | cube::dateTimeSecond,
                 {variantOf(15), variantOf(8), variantOf(30), variantOf(45)},
                 "(Day( {Orders.Shipped} ) = 15) AND (Hour( {Orders.Shipped} ) = 8) AND (Minute( {Orders.Shipped} ) = "
                 "30) AND (Second( {Orders.Shipped} ) = 45)"},
        // The quarter's level is not shown: the month follows the year.
        DateCase{"LevelsNotShownAreSkipped",
                 cube::dateTimeYear | cube::dateTimeMonth,
                 {variantOf(2024), variantOf(u"December")},
                 "(Year( {Orders.Shipped} ) = 2024) AND (Month( {Orders.Shipped} ) = 12)"},
        DateCase{"TheAllPositionAlone", yearQuarterMonth, {}, ""}),
    caseName);

// The month names are those of the user's language when the controller was made.
TEST_F(CubeDrillThruTest, MonthNamesAreTheUsersLanguages)
{
    server_->setSearchFilter(u"(Month( {Orders.Shipped} ) = 3)", [](LONG, LONG) { return true; });
    const ComPtr<cube::ICubeDefinition> cube = cubeOf({shippedShowing(cube::dateTimeMonth)});
    const ComPtr<olap::ICubeData> data = cubeDataOf({});
    for (const char* locale : {"id_ID.UTF-8", "de_DE.UTF-8"}) {
        const ComPtr<IPQXCubeDrillThruController> drill = readyDrillThru(locale);
        ASSERT_EQ(drill->put_CubeViewDocument(documentOf(cube, data).get()), S_OK);
        const Drill maret = drillInto(drill.get(), selectionOf({shipped({variantOf(u"Maret")})}).get());
        const Drill maerz = drillInto(drill.get(), selectionOf({shipped({variantOf(u"märz")})}).get());
        const Drill march = drillInto(drill.get(), selectionOf({shipped({variantOf(u"March")})}).get());
        const bool indonesian = std::string(locale).starts_with("id");
        EXPECT_EQ(maret.hr, indonesian ? S_OK : E_INVALIDARG) << locale;
        EXPECT_EQ(maerz.hr, indonesian ? E_INVALIDARG : S_OK) << locale;
        EXPECT_EQ(march.hr, E_INVALIDARG) << locale;
        EXPECT_EQ((indonesian ? maret : maerz).formula, "(Month( {Orders.Shipped} ) = 3)") << locale;
    }
}

// ---- Cells that cannot be selected ----

// Each of these positions ought to restrict the records and gives no clause: the request fails
// with E_INVALIDARG before anything is made, where records of other cells would come back.
struct RefusedCase {
    const char* name;
    CubeDisplaySpec display;
    std::vector<MemberShape> members;
};

class CubeDrillThruRefusedTest : public CubeDrillThruTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(CubeDrillThruRefusedTest, TheCellIsRefusedBeforeAnythingIsMade)
{
    const RefusedCase& c = GetParam();
    drill_ = readyDrillThru("en_US.UTF-8");  // "March" names a month
    std::vector<DimensionShape> dimensions = plainDimensions();
    dimensions.push_back({u"Ordered", {{u"Ordered", dateTimeKind}}});  // a date field on a plain level
    dimensions.push_back(shippedShowing(cube::dateTimeYear | cube::dateTimeMonth));
    ASSERT_EQ(drill_->put_CubeViewDocument(documentOf(cubeOf(dimensions), cubeDataOf(c.display)).get()), S_OK);
    const Drill drill = drillInto(selectionOf(c.members).get());
    EXPECT_EQ(drill.hr, E_INVALIDARG);
    EXPECT_FALSE(drill.rowset);
    EXPECT_EQ(drill.made, 0);
    EXPECT_EQ(drill.formula, "");  // nothing was sent
    EXPECT_EQ(sa_error::test::takeReported().hr, E_INVALIDARG);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CubeDrillThruRefusedTest,
    ::testing::Values(
        RefusedCase{"NeitherOption", CubeDisplaySpec{0}, {below(u"Amount", at(variantOf(5)))}},
        RefusedCase{"NoValue", captions, {below(u"Customer", {variantOf(u"C042"), ComVariant()})}},
        RefusedCase{"UnknownDimension",
                    captions,
                    {below(u"Amount", at(variantOf(5))), below(u"Colour", at(variantOf(u"Red")))}},
        RefusedCase{"LevelPastTheHierarchy",
                    captions,
                    {{u"Amount", {at(variantOf(u"All")), at(variantOf(5)), at(variantOf(6))}}}},
        RefusedCase{"NoTruthValue", captions, {below(u"Paid", at(variantOf(u"Perhaps")))}},
        RefusedCase{"KindWithoutComparison", captions, {below(u"Ordered", at(variantOf(u"2024-03-01")))}},
        RefusedCase{"UnmatchedMonthName", captions, {shipped({variantOf(2024), variantOf(u"Marchember")})}},
        RefusedCase{
            "DateLevelPastTheShownOnes", captions, {shipped({variantOf(2024), variantOf(u"March"), variantOf(15)})}}),
    caseName);

}  // namespace

}  // namespace drillthrutest
