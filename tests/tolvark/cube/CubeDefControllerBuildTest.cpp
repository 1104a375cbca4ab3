// The cube-definition controller over a whole data definition: the default cube (dimensions from
// the groups, or the text fields without groups; measures from the summaries, mapped to Sum or
// Count, else from the numbers; never the same measure twice) and Fix, which drops what the data
// definition no longer uses.
#include <functional>

#include "tests/tolvark/cube/CubeDefTestSupport.h"

namespace cubedeftest {
namespace {

using CubeDefControllerBuildTest = CubeDefControllerTest;

// One data definition and the cube expected from it. The definition is a function, so it is built
// only when its case runs; the lambdas capture the test's fields by reference, so a case must not
// outlive them. Both name lists are compared in order, so they also fix the order in which
// dimensions and measures are added.
struct DefaultCase {
    const char* what;
    std::function<ComPtr<sa::IPQXDataDefinition>()> definition;
    Names dimensions;
    Names measures;
};

// Each row starts from a controller of its own, so no row sees another's names or measures. The
// rows cover which source wins: groups before text fields for the dimensions, summaries before
// numbers for the measures.
TEST_F(CubeDefControllerBuildTest, TheDefaultCubeFollowsTheGroupsAndTheSummaries)
{
    // The fields are made once and shared, so a summary or a group refers to the very field object
    // that a row lists beside it.
    const auto customer = databaseField(u"Customer", textKind);
    const auto shipped = databaseField(u"Shipped", dateKind);
    const auto qty = databaseField(u"Qty");
    const auto price = databaseField(u"Price");
    const DefaultCase cases[] = {
        {"groups on their condition fields, a summary as its measure",
         [&] {
             // Qty stands in the list both as a field and under a summary, yet gives one measure:
             // with a summary present the plain numbers are not summed as well.
             return dataDefinition({customer, qty, summaryOf(qty.get(), qxSummarySum)},
                                   {groupOn(customer.get()), groupOn(shipped.get())});
         },
         {"Customer", "Shipped"},
         {"Sum of Qty"}},
        {"a group with named groups by its name",
         [&] {
             // The flag gives the group named groups. There is no summary here, so the measure
             // comes from the number Qty.
             return dataDefinition({customer, qty}, {groupOn(customer.get(), true)});
         },
         {"Customer"},
         {"Sum of Qty"}},
        {"no groups: the text fields, and the numbers summed",
         [&] {
             // Only Customer and Region become dimensions and only Qty and Price measures. The
             // memo, the boolean and the plain field give neither, although they stand between the
             // others, and what remains keeps the order of the list.
             return dataDefinition({customer, databaseField(u"Notes", memoKind), qty,
                                    databaseField(u"Region", textKind), price, plainField(u"Rate"),
                                    databaseField(u"Paid", booleanKind)});
         },
         {"Customer", "Region"},
         {"Sum of Qty", "Sum of Price"}},
        {"operations mapped to Sum for numbers, Count for the rest, none twice",
         [&] {
             // Five summaries come down to three measures. The average of Qty becomes Sum of Qty,
             // the maximum of the text field Customer becomes Count of Customer, and the count of
             // Qty stays a count. The sum and the minimum of Qty both map to Sum of Qty, which is
             // there already, so they add nothing.
             return dataDefinition({summaryOf(qty.get(), qxSummaryAverage), summaryOf(customer.get(), qxSummaryMaximum),
                                    summaryOf(qty.get(), qxSummaryCount), summaryOf(qty.get(), qxSummarySum),
                                    summaryOf(qty.get(), qxSummaryMinimum)},
                                   {groupOn(customer.get())});
         },
         {"Customer"},
         {"Sum of Qty", "Count of Customer", "Count of Qty"}},
        {"groups without summaries: the numbers summed",
         [&] {
             // The groups decide the dimensions alone; the numbers still become measures because
             // no summary is given.
             return dataDefinition({customer, qty, price}, {groupOn(customer.get())});
         },
         {"Customer"},
         {"Sum of Qty", "Sum of Price"}},
        {"a group on a field no level takes",
         [&] { return dataDefinition({qty}, {groupOn(plainField(u"Rate").get())}); },
         {},
         {"Sum of Qty"}},
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        // No cube is put into this controller, so the call itself has to leave one that
        // get_CubeDefinition can hand out.
        const auto made = testsupport::makeObject<tolvark::CSACubeDefController, IPQXCubeDefController>();
        // The text of the last error is printed on failure, as the result code alone would not say
        // which field or name was at fault.
        ASSERT_EQ(made->MakeDefaultCubeDefinition(c.definition().get()), S_OK) << takeErrorText();
        ComPtr<cube::ICubeDefinition> definition;
        ASSERT_EQ(made->get_CubeDefinition(definition.put()), S_OK);
        ASSERT_TRUE(definition);
        EXPECT_EQ(namesIn<cube::ICubeDimension>(dimensionsOf(definition.get()).get()), c.dimensions);
        EXPECT_EQ(namesIn<cube::ICubeMeasure>(measuresOf(definition.get()).get()), c.measures);
    }
}

// Here the fixture's cube and its listening sink are used, so both the additions and their order
// can be seen. In each event text the first number is the kind (1 a measure, 2 a dimension, 3 a
// level), the second the index, and then comes the object's name.
TEST_F(CubeDefControllerBuildTest, TheDefaultCubeGoesIntoTheHeldCubeWithEventsAndAddsNoMeasureTwice)
{
    const auto customer = databaseField(u"Customer", textKind);
    const auto qty = databaseField(u"Qty");
    const auto definition = dataDefinition({customer, summaryOf(qty.get(), qxSummarySum)}, {groupOn(customer.get())});
    ASSERT_EQ(controller_->MakeDefaultCubeDefinition(definition.get()), S_OK) << takeErrorText();
    // Dimensions go in before measures. The first level of the new dimension has no event of its
    // own; it comes with the dimension.
    EXPECT_EQ(takeEvents(), (Names{"OnAdding 2 0 Customer", "OnAdded 2 0 Customer", "OnAdding 1 0 Sum of Qty",
                                   "OnAdded 1 0 Sum of Qty"}));
    // A second run over the same definition treats the two kinds differently. Sum of Qty is
    // recognised as the same measure and left out, while the dimension is added again and only its
    // name is made unique, as Customer1.
    ASSERT_EQ(controller_->MakeDefaultCubeDefinition(definition.get()), S_OK) << takeErrorText();
    EXPECT_EQ(measureNames(), (Names{"Sum of Qty"}));
    EXPECT_EQ(dimensionNames(), (Names{"Customer", "Customer1"}));
}

// There is no rollback: additions agreed before the refusal stay in the cube, and nothing after it
// is tried.
TEST_F(CubeDefControllerBuildTest, ADefaultCubeStoppedPartWayKeepsWhatWasAdded)
{
    // The cast is needed because the literal does not fit a signed LONG. Its top bit is set, which
    // makes it a failure code, and its odd value shows that the result comes from the sink.
    constexpr LONG refused = static_cast<LONG>(0x80040777);
    // The first addition goes through; every one after it is refused.
    sink_->onInvoke([](testsupport::RecordingSink& sink, const testsupport::SinkCall& call) {
        // The veto is set from within OnAdded, so it cannot touch the addition that is just
        // ending. Customer gets through, and the next OnAdding, for Sum of Qty, is the first to be
        // refused.
        if (call.dispId == cube_events::OnAdded) {
            sink.vetoOn(cube_events::OnAdding, refused);
        }
    });
    const auto customer = databaseField(u"Customer", textKind);
    const auto definition = dataDefinition({customer, databaseField(u"Qty")}, {groupOn(customer.get())});
    EXPECT_EQ(controller_->MakeDefaultCubeDefinition(definition.get()), refused);
    EXPECT_EQ(dimensionNames(), (Names{"Customer"}));
    EXPECT_TRUE(measureNames().empty());
}

// One data definition handed to Fix and what must be left of the same starting cube. The value in
// fixed says whether Fix had anything to drop, and levelsOfFirst is compared only where a
// dimension remains.
struct FixCase {
    const char* what;
    std::function<ComPtr<sa::IPQXDataDefinition>()> after;
    VARIANT_BOOL fixed;
    Names dimensions;
    Names levelsOfFirst;
    Names measures;
};

// Each case builds the cube afresh, because Fix changes it: Customer with the levels Customer and
// City, then Shipped, then Band, and two measures.
TEST_F(CubeDefControllerBuildTest, FixDropsWhatTheDataDefinitionNoLongerUses)
{
    const auto customer = databaseField(u"Customer", textKind);
    const auto city = databaseField(u"City", textKind);
    const auto shipped = databaseField(u"Shipped", dateKind);
    const auto qty = databaseField(u"Qty");
    const auto price = databaseField(u"Price");
    // This group is made once, outside the cases, because the Band dimension is built on its
    // group-name field and the data definitions that keep Band must hold the same group.
    const auto named = groupOn(databaseField(u"Band", textKind).get(), true);
    const FixCase cases[] = {
        {"everything in use",
         [&] {
             // City is used only by the second level of Customer, and Band only through the named
             // group; both count as in use.
             return dataDefinition({customer, city, shipped, qty, price}, {named});
         },
         VARIANT_FALSE,
         {"Customer", "Shipped", "Band"},
         {"Customer", "City"},
         {"Sum of Qty", "Count of Price"}},
        {"fields in use through a summary and a group's condition",
         [&] {
             // No database field is listed here. Qty and Price are reached through their
             // summaries, and the other fields through the condition fields of the groups, which
             // is enough to keep everything.
             return dataDefinition({summaryOf(qty.get(), qxSummarySum), summaryOf(price.get(), qxSummaryCount)},
                                   {groupOn(customer.get()), groupOn(city.get()), groupOn(shipped.get()), named});
         },
         VARIANT_FALSE,
         {"Customer", "Shipped", "Band"},
         {"Customer", "City"},
         {"Sum of Qty", "Count of Price"}},
        {"a measure's field gone",
         [&] {
             // Qty is missing, so its sum goes while the count of Price stays.
             return dataDefinition({customer, city, shipped, price}, {named});
         },
         VARIANT_TRUE,
         {"Customer", "Shipped", "Band"},
         {"Customer", "City"},
         {"Count of Price"}},
        {"one level's field gone",
         [&] {
             // Without City the Customer dimension loses its second level but keeps its first, so
             // the dimension itself stays.
             return dataDefinition({customer, shipped, qty, price}, {named});
         },
         VARIANT_TRUE,
         {"Customer", "Shipped", "Band"},
         {"Customer"},
         {"Sum of Qty", "Count of Price"}},
        {"every level's field gone, the date gone, the named groups plain",
         [&] {
             // Customer and City are both gone, and a dimension left without levels goes too. A
             // group on Band is still there, but without named groups, so it does not keep the
             // dimension that stands on a group-name field.
             return dataDefinition({qty, price}, {groupOn(databaseField(u"Band", textKind).get())});
         },
         VARIANT_TRUE,
         {},
         {},
         {"Sum of Qty", "Count of Price"}},
    };
    for (const FixCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto made = testsupport::makeObject<tolvark::CSACubeDefController, IPQXCubeDefController>();
        const auto definition = create<cube::ICubeDefinition>(CLSID_CubeDefinition);
        ASSERT_EQ(made->put_CubeDefinition(definition.get()), S_OK);
        LONG index = -1;
        ASSERT_EQ(made->AddDimensionByField(customer.get(), &index), S_OK);
        const auto first = itemOf<cube::ICubeDimension>(dimensionsOf(definition.get()).get(), 0);
        // The level index -1 puts City after the level that Customer already has.
        ASSERT_EQ(made->AddHierarchyLevelByField(first.get(), -1, city.get(), &index), S_OK);
        ASSERT_EQ(made->AddDimensionByField(shipped.get(), &index), S_OK);
        ASSERT_EQ(made->AddDimensionByField(groupNameOf(named.get()).get(), &index), S_OK);
        ASSERT_EQ(made->AddMeasure(qty.get(), qxSummarySum, &index), S_OK);
        ASSERT_EQ(made->AddMeasure(price.get(), qxSummaryCount, &index), S_OK);
        // Band's dimension is named after the group's condition field.
        ASSERT_EQ(namesIn<cube::ICubeDimension>(dimensionsOf(definition.get()).get()),
                  (Names{"Customer", "Shipped", "Band"}));

        // The start value 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so the comparison below
        // fails if Fix leaves its result unwritten.
        VARIANT_BOOL fixed = 7;
        ASSERT_EQ(made->Fix(c.after().get(), &fixed), S_OK) << takeErrorText();
        EXPECT_EQ(fixed, c.fixed);
        EXPECT_EQ(namesIn<cube::ICubeDimension>(dimensionsOf(definition.get()).get()), c.dimensions);
        // The last case leaves no dimension, so there is no first one to fetch.
        if (!c.dimensions.empty()) {
            const auto kept = itemOf<cube::ICubeDimension>(dimensionsOf(definition.get()).get(), 0);
            EXPECT_EQ(namesIn<cube::ICubeHierarchyLevel>(levelsOf(kept.get()).get()), c.levelsOfFirst);
        }
        EXPECT_EQ(namesIn<cube::ICubeMeasure>(measuresOf(definition.get()).get()), c.measures);
    }
}

// Going from the last item down keeps the indexes of those still to be looked at valid: removing
// measure 1 does not shift measure 0.
TEST_F(CubeDefControllerBuildTest, FixAnnouncesEachRemovalFromTheLastDown)
{
    const auto customer = databaseField(u"Customer", textKind);
    addMeasure(databaseField(u"Qty").get());
    addMeasure(databaseField(u"Price").get());
    addDimension(customer.get());
    addDimension(databaseField(u"Region", textKind).get());
    // Empties the record of the four additions, so that only what Fix announces is compared.
    takeEvents();
    VARIANT_BOOL fixed = VARIANT_FALSE;
    ASSERT_EQ(controller_->Fix(dataDefinition({customer}).get(), &fixed), S_OK) << takeErrorText();
    EXPECT_EQ(fixed, VARIANT_TRUE);
    // Measures are dealt with before dimensions. Region loses its only level (kind 3, index 0
    // within the dimension) before the dimension itself goes at index 1; Customer at index 0 is
    // still used and fires nothing.
    EXPECT_EQ(takeEvents(), (Names{"OnRemoving 1 1 Sum of Price", "OnRemoved 1 1 Sum of Price",
                                   "OnRemoving 1 0 Sum of Qty", "OnRemoved 1 0 Sum of Qty", "OnRemoving 3 0 Region",
                                   "OnRemoved 3 0 Region", "OnRemoving 2 1 Region", "OnRemoved 2 1 Region"}));
}

// Without a listener a default cube reads the cube's names once and keeps them for the run; with one
// (which may edit the cube between two additions) it reads them again before each addition. Both
// name the additions alike, skipping every name taken wherever it stands.
TEST_F(CubeDefControllerBuildTest, TheDefaultCubeNamesItsAdditionsAlikeWithAndWithoutAListener)
{
    const auto customer = databaseField(u"Customer", textKind);
    const auto qty = databaseField(u"Qty");
    const auto price = databaseField(u"Price");
    for (const bool listened : {false, true}) {
        SCOPED_TRACE(listened ? "a listener connected" : "no listener");
        const auto made = testsupport::makeObject<tolvark::CSACubeDefController, IPQXCubeDefController>();
        const auto definition = create<cube::ICubeDefinition>(CLSID_CubeDefinition);
        ASSERT_EQ(made->put_CubeDefinition(definition.get()), S_OK);
        // Two measures of Price already carry the names a sum of Qty would take, in the order that
        // a single pass over the names would miss, and a dimension is named Customer.
        LONG index = -1;
        ASSERT_EQ(made->AddMeasure(price.get(), qxSummarySum, &index), S_OK);
        ASSERT_EQ(made->AddMeasure(price.get(), qxSummaryCount, &index), S_OK);
        const auto measures = measuresOf(definition.get());
        // With these names a sum of Qty must become Sum of Qty2. Sum of Qty is taken by the second
        // measure, whatever its case, and the next try, Sum of Qty1, by the first. A search that
        // went on from the second measure without starting over would wrongly settle on Sum of
        // Qty1.
        ASSERT_EQ(
            made->ModifyMeasureName(itemOf<cube::ICubeMeasure>(measures.get(), 0).get(), ComBstr(u"Sum of Qty1").get()),
            S_OK);
        ASSERT_EQ(
            made->ModifyMeasureName(itemOf<cube::ICubeMeasure>(measures.get(), 1).get(), ComBstr(u"sum of qty").get()),
            S_OK);
        ASSERT_EQ(made->AddDimensionByField(customer.get(), &index), S_OK);

        const auto sink = testsupport::makeSink(DIID__IPQXCubeDefControllerEvents);
        // The sink is made in both rounds but connected in one only, so the cookie 0 is never
        // handed to unadvise.
        const DWORD cookie =
            listened ? testsupport::advise(made.get(), DIID__IPQXCubeDefControllerEvents, sink.get()) : 0;
        ASSERT_EQ(made->MakeDefaultCubeDefinition(
                      dataDefinition({summaryOf(qty.get(), qxSummarySum), summaryOf(price.get(), qxSummarySum)},
                                     {groupOn(customer.get())})
                          .get()),
                  S_OK)
            << takeErrorText();
        if (listened) {
            testsupport::unadvise(made.get(), DIID__IPQXCubeDefControllerEvents, cookie);
        }
        // Price's sum is there already (under another name): it is not added again.
        EXPECT_EQ(namesIn<cube::ICubeMeasure>(measures.get()), (Names{"Sum of Qty1", "sum of qty", "Sum of Qty2"}));
        // Dimensions are not matched with those already there: Customer is added once more under
        // the next free name.
        EXPECT_EQ(namesIn<cube::ICubeDimension>(dimensionsOf(definition.get()).get()),
                  (Names{"Customer", "Customer1"}));
    }
}

}  // namespace
}  // namespace cubedeftest
