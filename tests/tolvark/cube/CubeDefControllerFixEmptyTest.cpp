// Fix over a date-time hierarchy the model hands back without levels (a cube read from an older
// file may hold one): it groups by nothing, so its dimension goes, and no level 0 is read.
#include "tests/shared/lib/modelTestSupport.h"
#include "tests/tolvark/cube/CubeDefTestSupport.h"

namespace cubedeftest {
namespace {

using model::test::DispatchStub;

// Runs Fix against two stub COM objects that stand in the cube like the model's own hierarchy and
// level list. The test puts a dimension with the stub hierarchy after an ordinary Region
// dimension, calls Fix with a data definition that still has Region, and then reads the remaining
// dimension names, the events and the level list's read counter. Since the list counts its reads,
// the test also sees a read whose error was swallowed on the way.
class NoLevels final : public platform::com::ComObject<NoLevels, DispatchStub<cube::ICubeHierarchyLevels>> {
public:
    using Primary = DispatchStub<cube::ICubeHierarchyLevels>;

    HRESULT get_Count(LONG* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT get_Item(LONG, cube::ICubeHierarchyLevel**) override
    {
        // Counted before the error goes back, so that the attempt itself is what the test sees.
        ++itemReads;
        return DISP_E_BADINDEX;
    }
    HRESULT Add(cube::ICubeHierarchyLevel*) override { return E_NOTIMPL; }
    HRESULT Insert(LONG, cube::ICubeHierarchyLevel*) override { return E_NOTIMPL; }
    HRESULT Remove(LONG) override { return E_NOTIMPL; }

    int itemReads = 0;
};

// Says it is a date-time hierarchy, and has no level.
class EmptyDateTimeHierarchy final
    : public platform::com::ComObject<EmptyDateTimeHierarchy, DispatchStub<cube::ICubeHierarchy>> {
public:
    using Primary = DispatchStub<cube::ICubeHierarchy>;

    HRESULT get_Levels(cube::ICubeHierarchyLevels** levels) override
    {
        return ComPtr<cube::ICubeHierarchyLevels>(static_cast<NoLevels::Primary*>(levels_.get())).copyTo(levels);
    }
    HRESULT get_HasLevelAll(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_HasLevelAll(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_AllLevelName(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_AllLevelName(BSTR) override { return E_NOTIMPL; }
    HRESULT get_IsDateTime(VARIANT_BOOL* isDateTime) override
    {
        *isDateTime = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT AddDateTimeOptions(LONG) override { return E_NOTIMPL; }
    HRESULT RemoveDateTimeOptions(LONG) override { return E_NOTIMPL; }
    // S_FALSE is a success code, so this answers "no" where the E_NOTIMPL methods would report a
    // failure.
    HRESULT HasDateTimeOption(LONG) override { return S_FALSE; }

    // Held by its concrete class so that the test can reach itemReads; get_Levels hands out this
    // one list, so the count covers every caller.
    const ComPtr<NoLevels> levels_ = model::test::make<NoLevels>();
};

using CubeDefControllerFixEmptyTest = CubeDefControllerTest;

TEST_F(CubeDefControllerFixEmptyTest, ADateTimeHierarchyWithoutLevelsIsRemovedWithoutReadingALevel)
{
    const auto qty = databaseField(u"Qty");
    addDimension(databaseField(u"Region", textKind));
    const auto empty = create<cube::ICubeDimension>(CLSID_CubeDimension);
    ASSERT_EQ(empty->put_Name(ComBstr(u"Shipped").get()), S_OK);
    const auto hierarchy = model::test::make<EmptyDateTimeHierarchy>();
    ASSERT_EQ(hierarchiesOf(empty.get())->Add(hierarchy.get()), S_OK);
    ASSERT_EQ(dimensionsOf(cube_.get())->Add(empty.get()), S_OK);
    // Drops what the set-up fired, so that the lines checked at the end come from Fix alone.
    takeEvents();

    VARIANT_BOOL fixed = VARIANT_FALSE;
    ASSERT_EQ(controller_->Fix(dataDefinition({databaseField(u"Region", textKind), qty}).get(), &fixed), S_OK)
        << takeErrorText();
    EXPECT_EQ(fixed, VARIANT_TRUE);
    EXPECT_EQ(dimensionNames(), (Names{"Region"}));
    EXPECT_EQ(hierarchy->levels_->itemReads, 0);
    // Shipped stood second, so both events carry index 1, and its name can still be read after it
    // has left the cube.
    EXPECT_EQ(takeEvents(), (Names{"OnRemoving 2 1 Shipped", "OnRemoved 2 1 Shipped"}));
}

}  // namespace
}  // namespace cubedeftest
