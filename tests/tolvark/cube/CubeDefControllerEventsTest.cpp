// The cube-definition controller's events: every change announces itself before (vetoable) and
// after, with the kind, the index and the object; a veto keeps the cube as it was and hands the
// sink's code and error object to the caller; levels go where AtLevel says; and the controller
// listens to a data-definition controller without being kept alive by it.
#include <functional>
#include <utility>

#include "platform/com/ServerModule.h"
#include "shared/lib/rescommodule.h"
#include "tests/tolvark/cube/CubeDefTestSupport.h"
#include "tolvark/datadefcontroller.h"
#include "tolvark/interfaces/DataDefController.h"

namespace cubedeftest {
namespace {

using CubeDefControllerEventsTest = CubeDefControllerTest;

// One call on the controller and the events expected since the step before it. The call is a
// function so that it runs in its turn, after the earlier steps have changed the cube.
struct EventStep {
    const char* what;
    std::function<HRESULT()> run;
    Names events;
};

// The steps share one cube and build on each other, so their order matters: Zone must be in place
// before Street can land at index 2, and the removals at the end name objects as the earlier
// renames left them.
TEST_F(CubeDefControllerEventsTest, EveryChangeFiresItsPairWithKindIndexAndObject)
{
    const auto qty = databaseField(u"Qty");
    LONG index = -1;
    // Dimensions and measures are looked up when a step runs, because the cube is still empty
    // while the table is being filled.
    const auto dimension = [&](LONG at) { return dimensionAt(at); };
    const auto measure = [&] { return measureAt(0); };
    // For a rename the event before the change already carries the new name, as in OnChanging 1 0
    // Total, so a listener can judge what is about to be set. Changes to the All level and to the
    // date options are reported for the dimension (kind 2), not for a level.
    const EventStep steps[] = {
        {"AddMeasure",
         [&] { return controller_->AddMeasure(qty.get(), qxSummarySum, &index); },
         {"OnAdding 1 0 Sum of Qty", "OnAdded 1 0 Sum of Qty"}},
        {"AddDimensionByField",
         [&] { return controller_->AddDimensionByField(databaseField(u"Region", textKind).get(), &index); },
         {"OnAdding 2 0 Region", "OnAdded 2 0 Region"}},
        {"AddDimension",
         [&] {
             // AddDimension takes a level, and the new dimension bears that level's name.
             return controller_->AddDimension(newLevel(u"City", databaseField(u"City", textKind).get()).get(), &index);
         },
         {"OnAdding 2 1 City", "OnAdded 2 1 City"}},
        {"AddHierarchyLevel",
         [&] {
             // Position 0 puts Zone before Region, the level the dimension was made with.
             return controller_->AddHierarchyLevel(dimension(0).get(), 0, newLevel(u"Zone", qty.get()).get(), &index);
         },
         {"OnAdding 3 0 Zone", "OnAdded 3 0 Zone"}},
        {"AddHierarchyLevelByField",
         [&] {
             // The two events differ in their index. OnAdding repeats the position asked for, -1
             // for the end, and OnAdded gives the place reached: after Zone at 0 and Region at 1,
             // Street is at 2.
             return controller_->AddHierarchyLevelByField(dimension(0).get(), -1,
                                                          databaseField(u"Street", textKind).get(), &index);
         },
         {"OnAdding 3 -1 Street", "OnAdded 3 2 Street"}},
        {"ModifyMeasureName",
         [&] { return controller_->ModifyMeasureName(measure().get(), ComBstr(u"Total").get()); },
         {"OnChanging 1 0 Total", "OnChanged 1 0 Total"}},
        {"ModifyMeasureOperation",
         [&] { return controller_->ModifyMeasureOperation(measure().get(), qxSummaryCount); },
         {"OnChanging 1 0 Total", "OnChanged 1 0 Total"}},
        {"ModifyDimensionName",
         [&] { return controller_->ModifyDimensionName(dimension(1).get(), ComBstr(u"Town").get()); },
         {"OnChanging 2 1 Town", "OnChanged 2 1 Town"}},
        {"ModifyHierarchyLevelName",
         [&] { return controller_->ModifyHierarchyLevelName(dimension(0).get(), 1, ComBstr(u"Area").get()); },
         {"OnChanging 3 1 Area", "OnChanged 3 1 Area"}},
        {"ModifyHierarchyLevelAll",
         [&] { return controller_->ModifyHierarchyLevelAll(dimension(0).get(), VARIANT_FALSE, ComBstr(u"Any").get()); },
         {"OnChanging 2 0 Region", "OnChanged 2 0 Region"}},
        {"AddDimensionDateTimeOptions",
         [&] { return controller_->AddDimensionDateTimeOptions(dimension(0).get(), 8); },
         {"OnChanging 2 0 Region", "OnChanged 2 0 Region"}},
        {"RemoveDimensionDateTimeOptions",
         [&] { return controller_->RemoveDimensionDateTimeOptions(dimension(0).get(), 8); },
         {"OnChanging 2 0 Region", "OnChanged 2 0 Region"}},
        {"RemoveHierarchyLevel",
         [&] { return controller_->RemoveHierarchyLevel(dimension(0).get(), 0); },
         {"OnRemoving 3 0 Zone", "OnRemoved 3 0 Zone"}},
        {"RemoveMeasure",
         [&] { return controller_->RemoveMeasure(0); },
         {"OnRemoving 1 0 Total", "OnRemoved 1 0 Total"}},
        {"RemoveDimension",
         [&] { return controller_->RemoveDimension(1); },
         {"OnRemoving 2 1 Town", "OnRemoved 2 1 Town"}},
        {"look-ups and names change nothing",
         [&] {
             // These calls only read, so the results are dropped except the last one, which the
             // loop checks; what matters is that no event follows.
             LONG found = -1;
             ComBstr name;
             VARIANT_BOOL flag = VARIANT_FALSE;
             controller_->FindDimensionByName(ComBstr(u"Region").get(), &found);
             controller_->FindHierarchyLevelByName(dimension(0).get(), ComBstr(u"Area").get(), &found);
             controller_->CanUseAsMeasureField(qty.get(), &flag);
             return controller_->MakeMeasureDefaultName(qxSummarySum, qty.get(), name.receive());
         },
         {}},
        {"a rename to the same name",
         [&] { return controller_->ModifyDimensionName(dimension(0).get(), ComBstr(u"region").get()); },
         {}},
    };
    for (const EventStep& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.run(), S_OK) << takeErrorText();
        // Reading the events after each step also keeps them from being counted in the next one.
        EXPECT_EQ(takeEvents(), step.events);
    }
    // Putting Zone in front shifted Region from 0 to 1, and the removals shifted items back, yet
    // such shifts must not be reported as moves.
    for (const testsupport::SinkCall& call : sink_->calls()) {
        EXPECT_NE(call.dispId, cube_events::OnMoved);
        EXPECT_NE(call.dispId, cube_events::OnMoving);
    }
}

// The caller gets the listener's own code and its own error object, not ones made by the
// controller.
TEST_F(CubeDefControllerEventsTest, AVetoedRenameKeepsTheNameAndHandsBackTheSinksCodeAndError)
{
    addDimension(databaseField(u"Region", textKind));
    constexpr HRESULT refused = static_cast<HRESULT>(0x80041234);
    // The error object carries the same code as the veto and is handed to the sink, so that its
    // identity can be compared later.
    const ComPtr<IErrorInfo> reason = sa_error::MakeErrorInfo(refused, u"not now", "sink", 1, S_OK, nullptr);
    sink_->vetoOn(cube_events::OnChanging, refused, reason.get());
    takeEvents();

    EXPECT_EQ(controller_->ModifyDimensionName(dimensionAt(0).get(), ComBstr(u"Area").get()), refused);
    const ComPtr<IErrorInfo> published = sa_error::test::takeThreadError();
    // In COM only the IUnknown pointers of an object may be compared for identity, so both sides
    // are queried for it first.
    EXPECT_TRUE(testsupport::query<IUnknown>(published.get()).get() ==
                testsupport::query<IUnknown>(reason.get()).get());
    EXPECT_EQ(dimensionNames(), (Names{"Region"}));
    // A refused change has no second event: OnChanged is left out.
    EXPECT_EQ(takeEvents(), (Names{"OnChanging 2 0 Region"}));
}

// The cases run on one dimension that starts with level A, and each list is the result of all
// insertions so far.
TEST_F(CubeDefControllerEventsTest, ALevelGoesBeforeAtLevelOrAtTheEnd)
{
    addDimension(databaseField(u"A", textKind));
    const auto dimension = dimensionAt(0);
    struct Case {
        LONG atLevel;
        const char* name;
        LONG index;
        Names levels;
    };
    // Position 3 equals the number of levels at that point and therefore also means the end, while
    // 1 pushes A and everything after it one place on.
    const Case cases[] = {
        {0, "B", 0, {"B", "A"}},
        {-1, "C", 2, {"B", "A", "C"}},
        {3, "D", 3, {"B", "A", "C", "D"}},
        {1, "E", 1, {"B", "E", "A", "C", "D"}},
    };
    takeEvents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atLevel);
        // The start value -9 is no index a level could have, so an unwritten result shows.
        LONG index = -9;
        // Widens the name character by character, which is enough because the names are plain
        // ASCII letters.
        const std::u16string name(c.name, c.name + 1);
        // A level without a field is accepted; its name comes from the level itself.
        ASSERT_EQ(controller_->AddHierarchyLevel(dimension.get(), c.atLevel, newLevel(name, nullptr).get(), &index),
                  S_OK);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(levelNames(0), c.levels);
        EXPECT_EQ(takeEvents(), (Names{"OnAdding 3 " + std::to_string(c.atLevel) + " " + c.name,
                                       "OnAdded 3 " + std::to_string(c.index) + " " + c.name}));
    }
}

// A missing hierarchy is made on the way, and that too has to wait for the listener's consent;
// otherwise a refused call would leave an empty hierarchy behind.
TEST_F(CubeDefControllerEventsTest, ADimensionWithoutHierarchyGetsOneOnlyWhenTheAdditionIsAgreed)
{
    const auto bare = create<cube::ICubeDimension>(CLSID_CubeDimension);
    ASSERT_EQ(bare->put_Name(ComBstr(u"Bare").get()), S_OK);
    // The dimension goes straight into the cube's collection and not through the controller, which
    // is how it comes to have no hierarchy.
    ASSERT_EQ(dimensionsOf(cube_.get())->Add(bare.get()), S_OK);
    constexpr LONG refused = static_cast<LONG>(0x80040888);
    sink_->vetoOn(cube_events::OnAdding, refused);
    LONG index = -1;
    EXPECT_EQ(controller_->AddHierarchyLevel(bare.get(), 0, newLevel(u"L", nullptr).get(), &index), refused);
    EXPECT_EQ(countOf(hierarchiesOf(bare.get()).get()), 0);

    // The refusing sink gone, the addition goes through.
    testsupport::unadvise(controller_.get(), DIID__IPQXCubeDefControllerEvents, std::exchange(cookie_, 0));
    ASSERT_EQ(controller_->AddHierarchyLevel(bare.get(), 0, newLevel(u"L", nullptr).get(), &index), S_OK);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(countOf(hierarchiesOf(bare.get()).get()), 1);
    EXPECT_EQ(levelNames(0), (Names{"L"}));
}

// If the data-definition controller held the cube controller itself, a controller released while
// still advised would stay alive. The module's lock count shows whether it was freed.
TEST(CubeDefControllerLifetimeTest, AControllerListeningToADataDefinitionControllerIsFreedWhenReleased)
{
    CubeServerClasses classes;
    // Read once the class registrations are in place, so that they count in every reading alike.
    const long before = _Module().lockCount();
    ComPtr<IUnknown> source = testsupport::makeObject<tolvark::CDataDefController, IUnknown>();
    const long withSource = _Module().lockCount();
    ComPtr<IPQXCubeDefController> controller =
        testsupport::makeObject<tolvark::CSACubeDefController, IPQXCubeDefController>();
    // A plain pointer to the class, used to read the cookie. It holds no reference and must not be
    // used once the controller is released.
    auto* const object = static_cast<tolvark::CSACubeDefController*>(controller.get());
    // This value stands for no connection: it is there before Advise and comes back after
    // Unadvise.
    EXPECT_EQ(object->dataDefCookie(), 0xFEFEFEFEu);
    ASSERT_EQ(controller->Advise(source.get()), S_OK);
    EXPECT_NE(object->dataDefCookie(), 0xFEFEFEFEu);
    ASSERT_EQ(controller->Unadvise(source.get()), S_OK);
    EXPECT_EQ(object->dataDefCookie(), 0xFEFEFEFEu);
    // Advised again and left so on purpose, since the release below must work without a call to
    // Unadvise.
    ASSERT_EQ(controller->Advise(source.get()), S_OK);

    controller = nullptr;  // still advised: the source holds the sink, not the controller
    // The count is back at its value from before the controller was made, although the source is
    // still alive and still connected.
    EXPECT_EQ(_Module().lockCount(), withSource);
    source = nullptr;
    // Releasing the source frees what it still held for the connection, so nothing of either
    // object remains.
    EXPECT_EQ(_Module().lockCount(), before);
}

}  // namespace
}  // namespace cubedeftest
