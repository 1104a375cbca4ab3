// The cube-definition controller at its edges: unsupported operations, default measure names
// (numbered, without apostrophes, unique however the names already taken lie), the levels of a
// date or time dimension, bad indexes, renames that change nothing, a vetoed addition and a
// dimension asked for with no field.
#include "tests/tolvark/cube/CubeDefTestSupport.h"

namespace cubedeftest {
namespace {

using CubeDefControllerEdgeTest = CubeDefControllerTest;

// A refused operation leaves the cube unchanged, and the error text names the operation by its
// word, not its number.
TEST_F(CubeDefControllerEdgeTest, AverageIsRefusedWithItsNameAndCountIsTaken)
{
    const auto qty = databaseField(u"Qty");
    LONG index = -1;
    EXPECT_EQ(controller_->AddMeasure(qty.get(), qxSummaryAverage, &index), cubeError(16945));
    EXPECT_EQ(takeErrorText(), "The measure operation \"Average\" is not supported.");
    EXPECT_TRUE(measureNames().empty());

    // Index 0 for the count on the same field shows that the refused average left no entry behind.
    EXPECT_EQ(addMeasure(qty.get(), qxSummaryCount), 0);
    EXPECT_EQ(measureNames(), (Names{"Count of Qty"}));
}

// Two separate fields share the name Qty. The first measure keeps the plain default name and
// numbering starts at 1 with the second.
TEST_F(CubeDefControllerEdgeTest, DefaultMeasureNamesAreNumberedAndLoseTheirApostrophes)
{
    addMeasure(databaseField(u"Qty").get());
    addMeasure(databaseField(u"Qty").get());
    addMeasure(databaseField(u"O'Neil").get());
    EXPECT_EQ(measureNames(), (Names{"Sum of Qty", "Sum of Qty1", "Sum of ONeil"}));
}

// Names are compared without regard to case, and each new candidate has to be checked against the
// whole list again, since a lower number may stand before the name that clashed.
TEST_F(CubeDefControllerEdgeTest, AUniqueNameSkipsEveryNameTakenWhereverItStands)
{
    // Measures named A1 and A, in that order: A is taken, then A1 is, so the new one is A2.
    addMeasure(databaseField(u"x").get());
    addMeasure(databaseField(u"y").get());
    ASSERT_EQ(controller_->ModifyMeasureName(measureAt(0).get(), ComBstr(u"A1").get()), S_OK);
    ASSERT_EQ(controller_->ModifyMeasureName(measureAt(1).get(), ComBstr(u"a").get()), S_OK);
    ComBstr name;
    // With -1 for the operation the suggestion is built from the field's name alone, without a
    // prefix such as "Sum of". Nothing is added to the cube by asking.
    ASSERT_EQ(controller_->MakeMeasureDefaultName(-1, databaseField(u"A").get(), name.receive()), S_OK);
    EXPECT_EQ(name.toUtf8(), "A2");

    // The same among dimensions, and among levels, whose "All" level's name counts as taken.
    addDimension(databaseField(u"Region1", textKind));
    addDimension(databaseField(u"Region", textKind));
    EXPECT_EQ(addDimension(databaseField(u"Region", textKind)), 2);
    EXPECT_EQ(dimensionNames(), (Names{"Region1", "Region", "Region2"}));
    const auto dimension = dimensionAt(0);
    // The All level takes City and the first level takes City2, so City1 is still free for the
    // next level. The one after it asks for City and finds City, City1 and City2 all taken, which
    // leaves City3. If the All name were not counted, it would be called City.
    ASSERT_EQ(controller_->ModifyHierarchyLevelAll(dimension.get(), VARIANT_TRUE, ComBstr(u"City").get()), S_OK);
    ASSERT_EQ(controller_->ModifyHierarchyLevelName(dimension.get(), 0, ComBstr(u"City2").get()), S_OK);
    LONG index = -1;
    ASSERT_EQ(
        controller_->AddHierarchyLevelByField(dimension.get(), -1, databaseField(u"City1", textKind).get(), &index),
        S_OK);
    ASSERT_EQ(
        controller_->AddHierarchyLevelByField(dimension.get(), -1, databaseField(u"City", textKind).get(), &index),
        S_OK);
    EXPECT_EQ(levelNames(0), (Names{"City2", "City1", "City3"}));
}

// The levels are the same for all three kinds of field; only the options, one bit each, tell which
// of them are shown.
TEST_F(CubeDefControllerEdgeTest, ADateDimensionHasEightLevelsAndShowsYearToDayATimeOneShowsHours)
{
    struct Case {
        LONG valueKind;
        std::vector<LONG> shown;
    };
    const Case cases[] = {
        {dateKind, {1, 2, 4, 16}},
        {dateTimeKind, {1, 2, 4, 16}},
        {timeKind, {32}},
    };
    // All cases add to the same cube, so the expected index moves on with each of them, and the
    // repeated field name ends up as Shipped, Shipped1 and Shipped2.
    LONG dimension = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valueKind);
        ASSERT_EQ(addDimension(databaseField(u"Shipped", c.valueKind)), dimension);
        EXPECT_EQ(levelNames(dimension),
                  (Names{"Year", "Quarter", "Month", "Week", "Day", "Hour", "Minute", "Second"}));
        const auto hierarchy = itemOf<cube::ICubeHierarchy>(hierarchiesOf(dimensionAt(dimension).get()).get(), 0);
        std::vector<LONG> shown;
        // Tries the eight single bits from 1 to 128 one by one, so a bit set beyond the expected
        // ones is noticed too.
        for (LONG bit = 1; bit <= 128; bit <<= 1) {
            // Compared with S_OK itself, as a success test would also accept S_FALSE.
            if (hierarchy->HasDateTimeOption(bit) == S_OK) {
                shown.push_back(bit);
            }
        }
        EXPECT_EQ(shown, c.shown);
        VARIANT_BOOL hasAll = VARIANT_FALSE;
        ComBstr allName;
        EXPECT_EQ(hierarchy->get_HasLevelAll(&hasAll), S_OK);
        EXPECT_EQ(hierarchy->get_AllLevelName(allName.receive()), S_OK);
        EXPECT_EQ(hasAll, VARIANT_TRUE);
        EXPECT_EQ(allName.toUtf8(), "All");
        ++dimension;
    }
    EXPECT_EQ(dimensionNames(), (Names{"Shipped", "Shipped1", "Shipped2"}));
}

// With one measure in the cube, -1 and 1 are the nearest indexes on either side of the valid 0.
// Here -1 does not mean the end, as it does when a level is added.
TEST_F(CubeDefControllerEdgeTest, RemovingMeasureMinusOneOrCountIsABadIndex)
{
    addMeasure(databaseField(u"Qty").get());
    for (LONG index : {-1L, 1L}) {
        EXPECT_EQ(controller_->RemoveMeasure(index), cubeError(16942));
        EXPECT_EQ(takeErrorText(), "The index " + std::to_string(index) + " is not valid.");
    }
    // The cube has no dimension, so even 0 is out of range.
    EXPECT_EQ(controller_->RemoveDimension(0), cubeError(16942));
    EXPECT_EQ(measureNames(), (Names{"Sum of Qty"}));
}

// The names count as equal, so the call succeeds early: no event is fired and the stored spelling
// stays Region.
TEST_F(CubeDefControllerEdgeTest, RenamingADimensionToItsNameInAnotherCaseFiresNothing)
{
    addDimension(databaseField(u"Region", textKind));
    takeEvents();
    EXPECT_EQ(controller_->ModifyDimensionName(dimensionAt(0).get(), ComBstr(u"REGION").get()), S_OK);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(dimensionNames(), (Names{"Region"}));
}

// The announcement comes before the change, so a refusal needs no undoing: the new measure never
// enters the list.
TEST_F(CubeDefControllerEdgeTest, AVetoOfAnAdditionLeavesTheMeasuresAndReturnsTheSinksCode)
{
    addMeasure(databaseField(u"Qty").get());
    constexpr LONG refused = static_cast<LONG>(0x80040999);
    sink_->vetoOn(cube_events::OnAdding, refused);
    LONG index = -1;
    EXPECT_EQ(controller_->AddMeasure(databaseField(u"Price").get(), qxSummarySum, &index), refused);
    EXPECT_EQ(measureNames(), (Names{"Sum of Qty"}));
}

// A missing field and a missing place for the index are both answered with S_OK and no change. The
// index keeps its 7, so a caller cannot tell from the result alone that a dimension was added.
TEST_F(CubeDefControllerEdgeTest, ADimensionByNoFieldIsDoneWithNothingDone)
{
    LONG index = 7;
    EXPECT_EQ(controller_->AddDimensionByField(nullptr, &index), S_OK);
    EXPECT_EQ(controller_->AddDimensionByField(databaseField(u"Region", textKind).get(), nullptr), S_OK);
    EXPECT_EQ(index, 7);
    EXPECT_TRUE(dimensionNames().empty());
    EXPECT_TRUE(takeEvents().empty());
}

}  // namespace
}  // namespace cubedeftest
