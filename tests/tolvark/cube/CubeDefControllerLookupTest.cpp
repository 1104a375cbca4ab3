// The cube-definition controller's look-ups (by object, by name without case, by date-time option),
// which fields may be measures or levels, its stored properties, and its dispatch table as a
// scripting client reaches it.
#include "platform/com/UndoInterfaces.h"
#include "platform/com/UndoManager.h"
#include "tests/tolvark/cube/CubeDefTestSupport.h"

namespace cubedeftest {
namespace {

// Asks questions of a cube with two measures and two dimensions that SetUp builds through the
// controller, so index 1 means Sum of Price among the measures and Shipped among the dimensions. A
// look-up that finds nothing still succeeds and answers -1, which is why the tests check the
// HRESULT and the index separately. Tests that change something, such as the locale or the "All"
// level, do not disturb the others, because the fixture is built anew for each.
class CubeDefControllerLookupTest : public CubeDefControllerTest {
protected:
    void SetUp() override
    {
        // Must come first: it gives the controller its cube, and without one AddMeasure fails with
        // E_POINTER.
        CubeDefControllerTest::SetUp();
        addMeasure(databaseField(u"Qty").get());
        addMeasure(databaseField(u"Price").get());
        addDimension(databaseField(u"Region", textKind));
        // A date field gives a date-time hierarchy of several levels, with the month at index 2
        // and the second at 7, while Region's text field gives a single level.
        addDimension(databaseField(u"Shipped", dateKind));
    }
};

TEST_F(CubeDefControllerLookupTest, MeasuresAndDimensionsAreFoundByObjectAndByNameWithoutCase)
{
    struct Case {
        const char* what;
        // Both finders share this signature, so one table and one loop can drive them through a
        // member pointer.
        HRESULT (IPQXCubeDefController::*byName)(BSTR, LONG*);
        std::u16string_view name;
        LONG index;
    };
    // "Sum of" begins both measure names and still gives -1, so a name has to match as a whole.
    const Case cases[] = {
        {"measure", &IPQXCubeDefController::FindMeasureByName, u"sum of PRICE", 1},
        {"no measure", &IPQXCubeDefController::FindMeasureByName, u"Sum of", -1},
        {"dimension", &IPQXCubeDefController::FindDimensionByName, u"SHIPPED", 1},
        {"no dimension", &IPQXCubeDefController::FindDimensionByName, u"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // -9 is neither a valid index nor the -1 of a miss, so a call that leaves it unwritten is
        // noticed.
        LONG index = -9;
        EXPECT_EQ((controller_.get()->*c.byName)(ComBstr(c.name).get(), &index), S_OK);
        EXPECT_EQ(index, c.index);
    }
    LONG index = -9;
    EXPECT_EQ(controller_->FindMeasure(measureAt(1).get(), &index), S_OK);
    EXPECT_EQ(index, 1);
    // A new measure is of the right class but no member of this cube, so it is a miss and not an
    // error.
    EXPECT_EQ(controller_->FindMeasure(create<cube::ICubeMeasure>(CLSID_CubeMeasure).get(), &index), S_OK);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(controller_->FindDimension(dimensionAt(1).get(), &index), S_OK);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(controller_->FindDimension(create<cube::ICubeDimension>(CLSID_CubeDimension).get(), &index), S_OK);
    EXPECT_EQ(index, -1);
}

TEST_F(CubeDefControllerLookupTest, LevelsAreFoundByIdentityByNameAndByDateTimeOption)
{
    const auto region = dimensionAt(0);
    const auto shipped = dimensionAt(1);
    const auto month = itemOf<cube::ICubeHierarchyLevel>(levelsOf(shipped.get()).get(), 2);
    LONG index = -9;
    EXPECT_EQ(controller_->FindHierarchyLevel(shipped.get(), month.get(), &index), S_OK);
    EXPECT_EQ(index, 2);
    // The same level asked of the wrong dimension is a miss: the search stays within the dimension
    // it is given.
    EXPECT_EQ(controller_->FindHierarchyLevel(region.get(), month.get(), &index), S_OK);
    EXPECT_EQ(index, -1);
    // This level has the name of one in the list but is another object, which shows that the
    // look-up compares identity and not names.
    EXPECT_EQ(controller_->FindHierarchyLevel(shipped.get(), newLevel(u"Month", nullptr).get(), &index), S_OK);
    EXPECT_EQ(index, -1);

    struct Case {
        cube::ICubeDimension* dimension;
        LONG option;
        LONG index;
    };
    // The option is looked up among the levels, not used as an index: the month is found at 2 and
    // option 3 finds nothing, although the list has an index 3. Region's level comes from a text
    // field, so it answers no option.
    for (const Case& c : {Case{shipped.get(), cube::dateTimeMonth, 2}, Case{shipped.get(), cube::dateTimeSecond, 7},
                          Case{shipped.get(), 3, -1}, Case{region.get(), 0, -1}}) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(controller_->FindDateTimeHierarchyLevel(c.dimension, c.option, &index), S_OK);
        EXPECT_EQ(index, c.index);
    }
    EXPECT_EQ(controller_->FindHierarchyLevelByName(shipped.get(), ComBstr(u"WEEK").get(), &index), S_OK);
    EXPECT_EQ(index, 3);
    // The "All" level is described by properties of the hierarchy and has no entry in the level
    // list, so its name finds nothing here.
    EXPECT_EQ(controller_->FindHierarchyLevelByName(shipped.get(), ComBstr(u"All").get(), &index), S_OK);
    EXPECT_EQ(index, -1);

    // A new dimension has no hierarchy. The look-up takes that as a plain miss, whereas
    // RemoveHierarchyLevel refuses such a dimension with message 16937.
    const auto bare = create<cube::ICubeDimension>(CLSID_CubeDimension);
    ASSERT_EQ(dimensionsOf(cube_.get())->Add(bare.get()), S_OK);
    EXPECT_EQ(controller_->FindHierarchyLevel(bare.get(), month.get(), &index), S_OK);
    EXPECT_EQ(index, -1);
}

TEST_F(CubeDefControllerLookupTest, WhichFieldsMayBeMeasuresAndWhichLevels)
{
    const auto customer = databaseField(u"Customer", textKind);
    struct Case {
        const char* what;
        ComPtr<sa::IPQXField> field;
        VARIANT_BOOL measure;
        VARIANT_BOOL level;
    };
    // The two answers are independent: a summary of a number may be a measure but no level, and a
    // group's name a level but no measure. A summary also depends on what it summarizes, so the
    // sum of the parameter Rate is refused just as Rate is.
    const Case cases[] = {
        {"a number", databaseField(u"Qty"), VARIANT_TRUE, VARIANT_TRUE},
        {"a text", customer, VARIANT_TRUE, VARIANT_TRUE},
        {"a binary field", databaseField(u"Picture", 14), VARIANT_FALSE, VARIANT_FALSE},
        {"a formula", formulaField(u"{@Margin}"), VARIANT_TRUE, VARIANT_TRUE},
        {"a summary of a number", summaryOf(databaseField(u"Qty").get(), qxSummarySum), VARIANT_TRUE, VARIANT_FALSE},
        {"a summary of a parameter", summaryOf(plainField(u"Rate").get(), qxSummarySum), VARIANT_FALSE, VARIANT_FALSE},
        {"a group's name", groupNameOf(groupOn(customer.get()).get()), VARIANT_FALSE, VARIANT_TRUE},
        {"a parameter", plainField(u"Rate"), VARIANT_FALSE, VARIANT_FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 5 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so the first check fails if the
        // call writes nothing.
        VARIANT_BOOL answer = 5;
        EXPECT_EQ(controller_->CanUseAsMeasureField(c.field.get(), &answer), S_OK);
        EXPECT_EQ(answer, c.measure);
        EXPECT_EQ(controller_->CanUseAsHierarchyLevelField(c.field.get(), &answer), S_OK);
        EXPECT_EQ(answer, c.level);
    }
}

TEST_F(CubeDefControllerLookupTest, TheStoredPropertiesComeBackAsPut)
{
    LONG localeId = 0;
    EXPECT_EQ(controller_->get_LocaleID(&localeId), S_OK);
    EXPECT_EQ(localeId, 1024);
    EXPECT_EQ(controller_->put_LocaleID(1031), S_OK);
    EXPECT_EQ(controller_->get_LocaleID(&localeId), S_OK);
    EXPECT_EQ(localeId, 1031);

    ComPtr<IUnknown> held;
    EXPECT_EQ(controller_->get_UndoManager(held.put()), S_OK);
    EXPECT_FALSE(held);
    ComPtr<IOleUndoManager> manager;
    ASSERT_EQ(platform::com::createUndoManager(nullptr, IOleUndoManager::iid, manager.putVoid()), S_OK);
    EXPECT_EQ(controller_->put_UndoManager(manager.get()), S_OK);
    EXPECT_EQ(controller_->get_UndoManager(held.put()), S_OK);
    // COM promises one pointer per object just for IUnknown, and other interfaces of the same
    // object may differ in address, so both sides are queried for it before they are compared.
    EXPECT_EQ(testsupport::query<IUnknown>(held.get()).get(), testsupport::query<IUnknown>(manager.get()).get());
    // Something that is no undo manager, like null, leaves none held.
    EXPECT_EQ(controller_->put_UndoManager(cube_.get()), S_OK);
    EXPECT_EQ(controller_->get_UndoManager(held.put()), S_OK);
    EXPECT_FALSE(held);

    ComPtr<cube::ICubeDefinition> definition;
    EXPECT_EQ(controller_->get_CubeDefinition(definition.put()), S_OK);
    EXPECT_EQ(definition.get(), cube_.get());
    // No remote agent was ever put, and reading it then succeeds with null.
    EXPECT_EQ(controller_->get_RemoteAgent(held.put()), S_OK);
    EXPECT_FALSE(held);
}

TEST_F(CubeDefControllerLookupTest, AScriptingClientReachesEveryMemberByName)
{
    testsupport::expectSoundTable(tolvark::CSACubeDefController::dispatchTable());
    const auto region = dimensionAt(0);
    // The arguments stand in the method's own order (dimension, flag, name), although DISPPARAMS
    // itself holds them last to first.
    ASSERT_EQ(testsupport::callByName(controller_.get(), u"ModifyHierarchyLevelAll", DISPATCH_METHOD,
                                      {testsupport::variantOf(region.get()), testsupport::boolVariant(false),
                                       testsupport::variantOf(u"Any")}),
              S_OK)
        << takeErrorText();
    // Read back from the model and not through the controller, which shows that the scripted call
    // reached the cube.
    const auto hierarchy = itemOf<cube::ICubeHierarchy>(hierarchiesOf(region.get()).get(), 0);
    VARIANT_BOOL hasAll = VARIANT_TRUE;
    EXPECT_EQ(hierarchy->get_HasLevelAll(&hasAll), S_OK);
    EXPECT_EQ(hasAll, VARIANT_FALSE);

    ComVariant canUse;
    ASSERT_EQ(testsupport::callByName(controller_.get(), u"CanUseAsMeasureField", DISPATCH_METHOD,
                                      {testsupport::variantOf(databaseField(u"Qty").get())}, &canUse),
              S_OK);
    EXPECT_EQ(canUse.get().vt, VT_BOOL);
    EXPECT_EQ(canUse.get().boolVal, VARIANT_TRUE);

    // The method's out parameter arrives as the result of the call, so the index is read from this
    // variant.
    ComVariant index;
    ASSERT_EQ(testsupport::callByName(controller_.get(), u"FindDimensionByName", DISPATCH_METHOD,
                                      {testsupport::variantOf(u"shipped")}, &index),
              S_OK);
    EXPECT_EQ(index.get().lVal, 1);
}

}  // namespace
}  // namespace cubedeftest
